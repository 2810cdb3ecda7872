// The item map node of a swept phased-array scan: 1023 beam ids (a sweep of 1023 laws, the
// most a scan takes; the goal names 1024) on an axis of 8192 samples, two key curves of
// five points, interpolation on. Prints the time to rebuild every curve's samples after the
// interpolation was built, the time of one key point moved (re-blended into every
// interpolated curve) with the samples of those curves built again after it (what a redraw
// needs), both parts apart, the node's memory (allocator's in-use bytes) and, as the anchor
// of the same run, a memcpy of 1024 × 8192 doubles (64 MiB). Times are the median of the
// rounds.
//
// Goals: memory ≤ 1.2 × 64 MiB without further curves; full rebuild ≤ 20 × the memcpy;
// one point moved with its redraw ≤ 16 ms.
//
// usage: bench_itemmap [rounds]

#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvariantb.h"
#include "model/config/probenode.h"
#include "model/curves/axismapping.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/snappingcurve.h"
#include "model/definitions/probedefinitions.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

constexpr int beamIds = 1024;
constexpr int samples = 8192;
constexpr double memoryGoal = 1.2;
constexpr double rebuildGoal = 20.0;
constexpr double moveGoalMilliseconds = 16.0;

double nowMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t inUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A kind-0 sweep of 1023 laws, the most a scan takes, over a long range: 8192 samples or
// more (the curves write 8192).
ScanEntry* buildScan(FileNode* file)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = file->config()->scans();
    while (scans->childCount() > 0)
        scans->removeElement(scans->childAt(0));
    auto* entry = dynamic_cast<ScanEntry*>(scans->appendElement(scanClassNameForKind(ScanKind(0))));
    ScanNode* scan = scanOf(entry);
    ProbeNode* probe = scan->probeRef().typedTarget();
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(16);
    scan->childAs<IntLeaf>(52)->setValue(0);
    scan->childAs<IntLeaf>(53)->setValue(7);
    auto* common = dynamic_cast<ScanNodeCommon*>(scan);
    common->scanMode.setValue(ScanModeLeaf::Mode(1));
    common->modeValue.setValue(30.0);
    auto* sweep = dynamic_cast<ScanNodeVariantB*>(scan);
    sweep->rangeStep.setValue(0.05);
    sweep->rangeEnd.setValue(51.1);
    sweep->rangeStart.setValue(0.0);
    scan->range().setValue(5000.0);
    ParamSys::commitPending();
    return entry;
}

AxisPointList keyPoints(const AxisMapping& axis, double scale)
{
    AxisPointList points;
    const int indices[] = {100, 1500, 3000, 5000, 8000};
    for (int i = 0; i < 5; ++i)
        points.append({axis.valueAt(indices[i]), indices[i], scale * (90.0 - 15.0 * i)});
    return points;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
    setLogLevel(LogCritical + 1);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    registerParamCore();
    installFilesSection();
    registerModelTypes();
    initParamSys();
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    ScanEntry* entry = buildScan(file);
    auto axis = QSharedPointer<ScanAxisMapping>::create(entry);
    int ids = 0;
    int count = 0;
    {
        ParamSysLocker locker;
        ids = axis->count3();
        count = axis->count();
    }
    std::printf("scan: %d beam ids, %d samples (wanted %d and at least %d)\n", ids, count, beamIds, samples);

    std::vector<double> rebuilds;
    std::vector<double> moves;
    std::vector<double> resamples;
    std::vector<double> redraws;
    std::vector<double> copies;
    double memoryRatio = 0.0;
    std::vector<double> source(size_t(beamIds) * samples, 1.0);
    std::vector<double> target(size_t(beamIds) * samples, 0.0);
    for (int round = 0; round < rounds; ++round) {
        ParamSysLocker locker;
        const size_t before = inUseBytes();
        auto* node = new ScanItemMapBase(entry, QStringLiteral("benchCurves"), nullptr, axis,
                                         QSharedPointer<SnappingCurveFactory>::create());
        node->map().addItemWithPoints(0, keyPoints(*axis, 1.0));
        node->map().addItemWithPoints(std::min(ids, beamIds) - 1, keyPoints(*axis, 0.5));
        node->map().setInterpolation(true);
        double start = nowMilliseconds();
        for (int id = 0; id < beamIds; ++id) {
            if (CurveHandle curve = node->map().item(id))
                curve.staticCast<SampledCurve>()->rebuildAll();
        }
        rebuilds.push_back(nowMilliseconds() - start);
        memoryRatio = double(inUseBytes() - before) / (double(beamIds) * samples * sizeof(double));

        // One key point moved: the interpolated curves take it and build their samples again.
        start = nowMilliseconds();
        MapItemHandle key = node->map().itemRef(0);
        AxisPoint moved = key->points().at(2);
        moved.value *= 1.1;
        key->setPointAt(2, moved);
        node->pointMoved(0, 2);
        moves.push_back(nowMilliseconds() - start);
        start = nowMilliseconds();
        for (int id = 1; id < beamIds; ++id) {
            if (CurveHandle curve = node->map().item(id))
                curve.staticCast<SampledCurve>()->rebuild();
        }
        resamples.push_back(nowMilliseconds() - start);
        redraws.push_back(moves.back() + resamples.back());
        delete node;

        start = nowMilliseconds();
        std::memcpy(target.data(), source.data(), target.size() * sizeof(double));
        copies.push_back(nowMilliseconds() - start);
        source[size_t(round)] = target[size_t(round) + 1];
    }
    const double rebuild = median(rebuilds);
    const double move = median(moves);
    const double copy = median(copies);
    std::printf("memory: %.2f x 64 MiB (goal %.1f)\n", memoryRatio, memoryGoal);
    std::printf("full rebuild: %.1f ms, memcpy %.2f ms: %.1f x (goal %.0f)\n", rebuild, copy, rebuild / copy,
                rebuildGoal);
    const double redraw = median(redraws);
    std::printf("one point moved with its redraw: %.1f ms (goal %.0f); the move %.2f ms, the moved curves' samples "
                "built again %.1f ms\n",
                redraw, moveGoalMilliseconds, move, median(resamples));
    closeAllFiles();
    deinitParamSys();
    const bool met = memoryRatio <= memoryGoal && rebuild <= rebuildGoal * copy && redraw <= moveGoalMilliseconds;
    return met ? 0 : 2;
}
