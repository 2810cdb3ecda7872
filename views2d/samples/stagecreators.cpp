/*
 * Maps stage names to functions that create the stages. createStage scans stagecreatorsTable for
 * the name and calls that row's function, while stageNames lists the same rows, so each name it
 * returns can be created. A new stage is added with one row.
 */
#include "views2d/samples/stagecreators.h"

#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/amplitudestages.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/samples/gridmergestage.h"
#include "views2d/samples/sourcestage.h"

namespace hmi::views2d {

namespace {

struct StagecreatorsRow
{
    const char* name;
    BufferStage* (*create)(QObject* parent);
};

// Gives each class a function of one common signature, which the table can store; Stage needs a
// constructor that takes just the parent.
template <typename Stage>
BufferStage* stagecreatorsMake(QObject* parent)
{
    return new Stage(parent);
}

// This name has no class of its own: it is a CollectAccumulator built with true as its third
// argument, which the template cannot pass.
BufferStage* stagecreatorsSkipCollect(QObject* parent)
{
    return new CollectAccumulator(parent, AccumulatorSettings(), true);
}

// The row order is the order of stageNames, and the first row with a matching name wins.
const StagecreatorsRow stagecreatorsTable[] = {
    {"SourceStage", &stagecreatorsMake<SourceStage>},
    {"AscanDecoder", &stagecreatorsMake<AscanDecoder>},
    {"BeamLineDecoder", &stagecreatorsMake<BeamLineDecoder>},
    {"EnvelopeDecoder", &stagecreatorsMake<EnvelopeDecoder>},
    {"FrameDecoder", &stagecreatorsMake<FrameDecoder>},
    {"GateDistanceDecoder", &stagecreatorsMake<GateDistanceDecoder>},
    {"GatePeakDecoder", &stagecreatorsMake<GatePeakDecoder>},
    {"ParallelPeakDecoder", &stagecreatorsMake<ParallelPeakDecoder>},
    {"LatestAccumulator", &stagecreatorsMake<LatestAccumulator>},
    {"CollectAccumulator", &stagecreatorsMake<CollectAccumulator>},
    {"SkipCollectAccumulator", &stagecreatorsSkipCollect},
    {"RollingAccumulator", &stagecreatorsMake<RollingAccumulator>},
    {"GridMergeStage", &stagecreatorsMake<GridMergeStage>},
    {"RectifierStage", &stagecreatorsMake<RectifierStage>},
    {"GainStage", &stagecreatorsMake<GainStage>},
    {"BatchAverageStage", &stagecreatorsMake<BatchAverageStage>},
};

} // namespace

BufferStage* createStage(const QString& name, QObject* parent)
{
    for (const StagecreatorsRow& row : stagecreatorsTable) {
        // The comparison is exact and case-sensitive.
        if (name == QLatin1String(row.name))
            return row.create(parent);
    }
    return nullptr;
}

QStringList stageNames()
{
    QStringList names;
    for (const StagecreatorsRow& row : stagecreatorsTable)
        names.append(QLatin1String(row.name));
    return names;
}

} // namespace hmi::views2d
