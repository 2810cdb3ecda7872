// The law refresh of a 3D scan assembly: a sectorial sweep of a 64-element array on a
// rotated wedge over a plate, 181 laws (30 to 75 degrees by 0.25), the middle 32 elements
// firing (a sweep's most), rays of at most 30 points. The refresh converts the scan's laws and traces one ray per
// element through the part, placing the points through the wedge's frames. Anchor, in
// the same run: the part's tracer alone over the same rays, a law's rays side by side as
// the refresh traces them, into new paths. Expected: the refresh within
// about 1.5 times its anchor, the frames being looked up once per pass and not per point.
// Prints the median of the rounds, processor time of the thread.
//
// usage: bench_scanassembly [rounds]

#include "geometry/focallaws.h"
#include "geometry/raytracer.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "view3d/beamframes.h"
#include "view3d/lawgeometry.h"
#include "view3d/scanassembly.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

constexpr int elementCount = 64;
// A sweep fires at most 32 elements: the middle ones.
constexpr int firingCount = int(geometry::focal::sweepElementLimit);
constexpr int firstFiring = (elementCount - firingCount) / 2;
constexpr int lawCount = 181;
constexpr int pointLimit = 30;

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The plate, the array on its wedge and the sweep; the scan, or null.
ScanNodeVariantB* makePlate(FileNode* file)
{
    ConfigNode* config = file->config();
    ParamSysLocker locker(false);
    PartNode* part = config->part();
    part->thickness()->setFromVariant(25.0);
    part->definition(PartDefinitions::ShearVelocity)->setFromVariant(3240.0);
    ProbeNode* probe = arrayscantest::replaceWithLinearArray(config);
    if (!probe)
        return nullptr;
    probe->definition(ProbeDefinitions::ElementCountPrimary)->setFromVariant(elementCount);
    arrayscantest::putOnRotatedWedge(probe, 2330.0, 60.0, 40.0, 5.0);
    auto* scan = dynamic_cast<ScanNodeVariantB*>(
        scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(0)))));
    if (!scan)
        return nullptr;
    scan->probeRef().setChildName(probe->objectName());
    scan->ScanNode::child(13)->setFromVariant(1);
    scan->rangeStep.setValue(0.25);
    scan->rangeEnd.setValue(75.0);
    scan->rangeStart.setValue(30.0);
    scan->ScanNode::child(52)->setFromVariant(firstFiring);
    scan->ScanNode::child(53)->setFromVariant(firstFiring + firingCount - 1);
    // The same probe receives: its range is the second's too.
    scan->ScanNode::child(54)->setFromVariant(firstFiring);
    scan->ScanNode::child(55)->setFromVariant(firstFiring + firingCount - 1);
    ParamSys::commitPending();
    return scan;
}

// The rays the refresh traces, as it makes them: one batch per law.
std::vector<std::vector<geometry::tracing::TraceRay>> raysOf(view3d::ScanAssembly& assembly)
{
    std::vector<std::vector<geometry::tracing::TraceRay>> batches;
    const view3d::BeamFrames frames(assembly.fileId(), assembly.scanName());
    ParamSysLocker locker;
    view3d::ResolvedBeamFrames resolved = frames.resolve();
    for (int i = 0; i < assembly.lawCount(); ++i) {
        const view3d::BeamLawGeometry law = assembly.lawAt(i);
        const Vector3f exit = resolved.mapFromWedge(law.exitPoint, false);
        std::vector<geometry::tracing::TraceRay>& rays = batches.emplace_back();
        for (const view3d::BeamElementGeometry& element : law.elements) {
            if (!element.active)
                continue;
            const Vector3f start = resolved.mapFromWedge(element.position, false);
            if (law.focused) {
                const double length = view3d::focusedRayLength(law.direction, law.sourcePointFirst, element.position,
                                                               assembly.scanValueB());
                const Vector3f aim = resolved.mapFromWedge(
                    toFloat3(toDouble3(element.position) + toDouble3(law.direction) * length), false);
                rays.push_back(geometry::tracing::RayTracer::makeRay(start, aim, float(length)));
            } else {
                rays.push_back(geometry::tracing::RayTracer::makeRay(start, exit, (start - exit).norm()));
            }
        }
    }
    return batches;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    registerParamCore();
    installFilesSection();
    initParamSys();
    registerModelTypes();

    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    ScanNodeVariantB* scan = makePlate(file);
    if (!scan) {
        std::fprintf(stderr, "the plate's scan could not be made\n");
        return 1;
    }
    QString probeName;
    {
        ParamSysLocker locker;
        probeName = scan->probeRef().target()->objectName();
    }
    view3d::ScanAssembly assembly(probeName, scan->entry()->objectName(), file->objectName(), false);
    const int laws = assembly.lawCount();
    if (laws != lawCount) {
        std::fprintf(stderr, "the sweep has %d laws, not %d\n", laws, lawCount);
        return 1;
    }
    const int elements = int(assembly.lawAt(0).elements.size());
    const std::vector<std::vector<geometry::tracing::TraceRay>> batches = raysOf(assembly);
    size_t rayCount = 0;
    for (const auto& batch : batches)
        rayCount += batch.size();
    geometry::tracing::RayTracer tracer;
    {
        ParamSysLocker locker;
        tracer = file->config()->part()->geometry()->tracer();
    }
    std::vector<double> refresh;
    std::vector<double> anchor;
    std::vector<int> counts;
    std::vector<view3d::PathPolyline> paths;
    for (int round = 0; round < rounds; ++round) {
        assembly.invalidateLaws();
        double t0 = threadMs();
        assembly.lawCount();
        refresh.push_back(threadMs() - t0);
        t0 = threadMs();
        for (const auto& batch : batches) {
            counts.assign(batch.size(), pointLimit);
            paths.assign(batch.size(), view3d::PathPolyline());
            tracer.traceRays(batch.data(), int(batch.size()), counts.data(), paths.data());
        }
        anchor.push_back(threadMs() - t0);
    }
    const double refreshMs = median(refresh);
    const double anchorMs = median(anchor);
    std::printf("median of %d rounds, processor time of the thread; %d laws x %d elements of a %d-element array, "
                "%zu rays of at most %d points\n",
                rounds, laws, elements, elementCount, rayCount, pointLimit);
    std::printf("law refresh %9.2f ms\ntracer alone %8.2f ms\nratio %15.2f x (expected at most 1.5)\n", refreshMs,
                anchorMs, refreshMs / anchorMs);
    std::fflush(stdout);
    std::_Exit(0);
}
