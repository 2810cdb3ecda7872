/*
 * Turns a scan's beams into the data of a law chart. readLawChartSettings collects one group's
 * range, window and beam outlines into a settings record, and lawChartSources lists nodes whose
 * changes affect it. From such data lawIndexRoutine chooses how a value is located on a law,
 * intervalToLawIndices applies that choice to each law, and lawGeometry builds the trimmed
 * segments to draw. Results follow the order of the beam table, and a law the value does not reach
 * answers -1 so that positions stay aligned.
 */
#include "model/config/lawchartgeometry.h"

#include "model/config/scannodecommon.h"

#include <algorithm>
#include <cmath>

namespace hmi::model {

namespace {

// The beam angle's place in a beam table's record.
constexpr int beamAngleField = 18;

// The sample of the one crossing a routine finds on a law's path; -1 without one.
qint32 sampleAtCrossing(const LawSegment& law, const PointList2D& crossing, int n)
{
    // Anything other than exactly one crossing counts as none, so first() is never called on an
    // empty list.
    return crossing.size() == 1 ? sampleAtShare(shareAtPoint(law, crossing.first()), n) : -1;
}

qint32 sampleAtReachedShare(double share, int n)
{
    // A NaN share, such as 0 / 0 on a law without length, fails both comparisons and also gives
    // -1.
    return share >= 0.0 && share <= 1.0 ? sampleAtShare(share, n) : -1;
}

} // namespace

// The mode decides first: 1 always shares the path, and modes other than 0 and 2 measure along
// each law's own path. Only modes 0 and 2 look at the option, and the curved flag matters only for
// option 0.
LawIndexRoutine lawIndexRoutine(int mode, int option, bool curved)
{
    if (mode == 1)
        return LawIndexRoutine::SharedPath;
    if (mode != 0 && mode != 2)
        return LawIndexRoutine::OwnPath;
    switch (option) {
    case 0:
        return curved ? LawIndexRoutine::CurvedDepth : LawIndexRoutine::Depth;
    case 1:
        return LawIndexRoutine::NearestDepth;
    default:
        return LawIndexRoutine::OwnPath;
    }
}

// Answers one sample per law, in the order of the laws. For SharedPath, a value of 30 with origin
// 10 and a first law 40 long gives a share of 0.5, which is then used for every law whatever its
// own length.
QVector<qint32> intervalToLawIndices(LawIndexRoutine routine, const LawSegmentList& laws, double value,
                                     const LawIndexInputs& inputs)
{
    const int n = inputs.samplesPerLaw;
    QVector<qint32> samples;
    samples.reserve(laws.size());
    // Every law shares the first law's share of the path.
    const double shared =
        laws.isEmpty() ? 0.0 : (value - double(inputs.origin)) / laws.first().length();
    for (const LawSegment& law : laws) {
        // The crossing routines take a list; handing them one law at a time ties each crossing to
        // its law.
        const LawSegmentList one{law};
        switch (routine) {
        case LawIndexRoutine::OwnPath:
            // With a path start of 10 and a law 60 long, value 25 lies at share 15 / 60 = 0.25. A
            // value of 80 gives a share above 1 and so -1.
            samples << sampleAtReachedShare((value - inputs.pathStart) / law.length(), n);
            break;
        case LawIndexRoutine::Depth:
            samples << sampleAtCrossing(law, depthCrossing(one, value), n);
            break;
        case LawIndexRoutine::NearestDepth:
            // A value that is not finite has no nearest depth, so an empty crossing list stands in
            // and the law gets -1.
            samples << sampleAtCrossing(law, std::isfinite(value) ? nearestCrossing(one, value) : PointList2D(), n);
            break;
        case LawIndexRoutine::CurvedDepth:
            samples << sampleAtCrossing(law, curvedCrossing(one, value, inputs.radius), n);
            break;
        case LawIndexRoutine::SharedPath:
            samples << sampleAtReachedShare(shared, n);
            break;
        }
    }
    return samples;
}

LawSegmentList beamSegments(const QVector<BeamOutlineRecord>& table)
{
    LawSegmentList laws;
    laws.reserve(table.size());
    for (const BeamOutlineRecord& record : table) {
        // The pointer starts two fields before the Z field, so indices 0, 1 and 2 are x, y and z.
        // The segment takes 0 and 2 and drops y.
        const double* near = &record.values[BeamOutlineRecord::NearZ - 2];
        const double* far = &record.values[BeamOutlineRecord::FarZ - 2];
        laws.append({near[0], near[2], far[0], far[2]});
    }
    return laws;
}

// Shortens a law at both ends by the same fraction k of its x and z extent, while each end keeps
// its own y. With k = 0.1 and x running from 0 to 10, the ends become 1 and 9. A sample count
// below 1 gives k = 0 and leaves the law whole, which also avoids dividing by zero.
StVectorPair trimmedLawSegment(double value, const hmi::param::Point3& entry, const hmi::param::Point3& exit, int n)
{
    StVectorPair pair;
    pair.scalar = value;
    const double k = n >= 1 ? lawTrimSteps / n : 0.0;
    pair.first = {entry.x + (exit.x - entry.x) * k, entry.y, entry.z + (exit.z - entry.z) * k};
    pair.second = {exit.x - (exit.x - entry.x) * k, exit.y, exit.z - (exit.z - entry.z) * k};
    return pair;
}

QList<StVectorPair> lawGeometry(const LawChartSettings& settings, int n)
{
    QList<StVectorPair> pairs;
    if (settings.geometryMode != 0 && settings.geometryMode != 1)
        return pairs;
    // Stops at the shortest of the three lists, so lists of unequal length are never read past
    // their end.
    const int laws = std::min({settings.lawEntries.size(), settings.lawExits.size(), settings.lawValues.size()});
    for (int i = 0; i < laws; ++i) {
        // Mode 0 gives each law its own value, the beam angle when the settings come from
        // readLawChartSettings; mode 1 gives all laws the common modeValue.
        const double value = settings.geometryMode == 0 ? settings.lawValues[i] : settings.modeValue;
        pairs << trimmedLawSegment(value, settings.lawEntries[i], settings.lawExits[i], n);
    }
    return pairs;
}

bool readLawChartSettings(const ScanNode& node, LawChartGroup group, LawChartSettings& settings)
{
    const auto* scan = dynamic_cast<const ScanNodeCommon*>(&node);
    // A scan of another kind answers false and leaves the caller's settings untouched, as the
    // values are gathered in a local record and copied over only at the end.
    if (!scan)
        return false;
    LawChartSettings read;
    const LawRangeGroup* range = nullptr;
    switch (group) {
    case LawChartGroup::Level:
        range = &scan->rangeA;
        read.geometryMode = scan->rangeModeA.modeValue();
        read.windowCentre = scan->referenceLevel().value();
        read.windowHalfWidth = scan->levelTolerance.value();
        break;
    case LawChartGroup::Position:
        range = &scan->rangeB;
        read.geometryMode = scan->rangeModeB.modeValue();
        read.windowCentre = scan->positionReference.value();
        read.windowHalfWidth = scan->positionTolerance.value();
        break;
    case LawChartGroup::Third: {
        const ThirdRangeNode& third = scan->thirdRange();
        range = &scan->rangeC;
        read.geometryMode = third.rangeCMode.value();
        read.windowCentre = scan->referenceLevel().value();
        read.windowHalfWidth = third.levelA.value();
        read.level = third.levelB.value();
        break;
    }
    }
    // How the group combines its laws' ranges: the intersection (every law reaches the
    // interval) finds each law's own crossing, the union lets a law that stops short
    // answer its nearer end.
    read.option = int(lawRangeRows[int(group)].combination);
    read.intervalStart = range->start.value();
    read.intervalWidth = range->length.value();
    read.firstLaw = range->first.value();
    read.lawCount = range->count.value();
    read.modeValue = scan->pathOffset.value();
    read.curved = scan->isCurved();
    read.radius = read.curved ? scan->partRadius() : 0.0;
    read.pathStart = scan->rangeStart().value();
    BeamOutlineTable& table = scan->beamTable();
    // Refreshed before the records are taken, so the laws, values, entries and exits all come from
    // one current set of records and share their indices.
    table.refresh();
    const QVector<BeamOutlineRecord> records = table.first();
    read.laws = beamSegments(records);
    read.lawValues.reserve(records.size());
    for (const BeamOutlineRecord& record : records) {
        read.lawValues << record.values[beamAngleField];
        const double* near = &record.values[BeamOutlineRecord::NearZ - 2];
        const double* far = &record.values[BeamOutlineRecord::FarZ - 2];
        read.lawEntries << hmi::param::Point3{near[0], near[1], near[2]};
        read.lawExits << hmi::param::Point3{far[0], far[1], far[2]};
    }
    settings = read;
    return true;
}

QList<hmi::param::Param*> lawChartSources(const ScanNode& node, LawChartGroup group)
{
    // The const is cast away because the caller receives mutable nodes; nothing is changed here.
    auto* scan = const_cast<ScanNodeCommon*>(dynamic_cast<const ScanNodeCommon*>(&node));
    if (!scan)
        return {};
    QList<hmi::param::Param*> sources;
    LawRangeGroup* range = nullptr;
    // Each case lists the same mode, centre and tolerance leaves that readLawChartSettings reads
    // for that group, so a leaf added there belongs here too.
    switch (group) {
    case LawChartGroup::Level:
        range = &scan->rangeA;
        sources << &scan->rangeModeA << &scan->referenceLevel() << &scan->levelTolerance;
        break;
    case LawChartGroup::Position:
        range = &scan->rangeB;
        sources << &scan->rangeModeB << &scan->positionReference << &scan->positionTolerance;
        break;
    case LawChartGroup::Third: {
        ThirdRangeNode& third = scan->thirdRange();
        range = &scan->rangeC;
        sources << &third.rangeCMode << &scan->referenceLevel() << &third.levelA << &third.levelB;
        break;
    }
    }
    sources << &range->start << &range->length << &range->first << &range->count << &scan->pathOffset
            << &scan->flagLeaf() << &scan->beamTable();
    return sources;
}

} // namespace hmi::model
