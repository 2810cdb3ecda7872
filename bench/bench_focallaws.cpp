// The cost of a scan's focal laws and their delays, as the path geometry computes them
// when a scan changes, against the calculator's inner step:
//   (1) aperture stepping: 64 elements on an angled wedge over a flat part, aperture 16
//       with half steps (98 laws), laws and delays;
//   (2) an angle sweep from -45 to 45 degrees by 0.5 (181 laws) with 32 elements on a
//       flat-faced wedge over a flat part, laws and delays;
//   (3) the same sweep on a wedge riding a circumferential cylinder;
//   anchor: the least-time entries of case (1)'s active elements alone (a computation
//       cannot be cheaper than finding its entry points); case (1) should stay within
//       ten times it;
//   (4) the pipe section's ray tracer: 40 arc and 20 depth targets, 32 elements;
//   (5) a pipe section sweep at a sound path, 181 laws, 32 elements;
//   each of (4) and (5) within 10 ms (it runs under the tree lock), and its count of
//       ray-function evaluations within its root searches' bound: three searches per
//       target and one per active element and law for (4), two per law and one per
//       active element and law for (5), each at most 100 iterations and its two ends.
// Each figure is the median of a number of runs of the thread's processor time (and of
// the wall clock), printed with its goal.
//
// usage: bench_focallaws [runs [case]] (case 1 to 5 times that case alone)

#include "geometry/delaylaws.h"
#include "geometry/focallaws.h"
#include "geometry/interfacemodel.h"
#include "geometry/sectionrays.h"
#include "geometry/tests/focalfixtures.h"

#include <QElapsedTimer>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using hmi::Vector3;
using namespace hmi::geometry;

namespace {

constexpr double benchDegree = M_PI / 180.0;
constexpr double wedgeSpeed = 2330;
constexpr double shearSpeed = 3240;
constexpr double longitudinalSpeed = 5920;

// A 1 x n linear array on a wedge; `angle` 0 is a flat-faced wedge.
focal::ProbeSetup wedgeArray(quint32 count, double angle, int shape, double radius)
{
    focal::ProbeSetup probe = focalfixture::onWedge(focalfixture::linearArray(count), 10 + 60 * std::tan(angle), 10,
                                                    angle, 60, 30);
    probe.frequency = 5;
    probe.surfaceShape = shape;
    probe.gridOffsetX = 5;
    probe.gridOffsetY = 15;
    probe.partRadius = radius;
    probe.wedgeVelocity = wedgeSpeed;
    return probe;
}

struct Case
{
    const char* name;
    focal::ProbeSetup probe;
    focal::LawSetup setup;
    double goalMs;
};

Case steppingCase()
{
    focal::LawSetup setup = focalfixture::allElements(1, 2, 20, shearSpeed, 63);
    setup.apertureSize = 16;
    setup.halfStep = true;
    setup.angleStart = setup.angleEnd = 55 * benchDegree;
    return {"(1) stepping, 64 el., ap. 16, half", wedgeArray(64, 36 * benchDegree, 0, 0), setup, 10};
}

Case sweepCase(int shape)
{
    focal::LawSetup setup = focalfixture::allElements(0, 1, 40, longitudinalSpeed, 31);
    setup.angleStart = -45 * benchDegree;
    setup.angleEnd = 45 * benchDegree;
    setup.angleStep = 0.5 * benchDegree;
    setup.outerRadius = 150;
    return {shape == 0 ? "(2) sweep -45..45 by 0.5, flat" : "(3) sweep -45..45 by 0.5, cylinder",
            wedgeArray(32, 0, shape, 150), setup, shape == 0 ? 10.0 : 25.0};
}

// A 1 x 32 array on a 40 mm wedge over a pipe of outer radius 100 mm and wall 20 mm.
focal::ProbeSetup pipeArray()
{
    focal::ProbeSetup probe = focalfixture::onWedge(focalfixture::linearArray(32), 25, 8, 0.6, 40, 30);
    probe.wedgeVelocity = wedgeSpeed;
    probe.partRadius = 100;
    probe.frequency = 5;
    return probe;
}

focal::LawSetup pipeSetup(int focusMode)
{
    focal::LawSetup setup = focalfixture::allElements(0, focusMode, 15, shearSpeed, 31);
    setup.sectionMode = true;
    setup.outerRadius = 100;
    setup.wallThickness = 20;
    return setup;
}

Case tracerCase()
{
    focal::LawSetup setup = pipeSetup(4);
    setup.angleStart = 0.01;
    setup.angleEnd = 1.56;
    setup.sectionArcCount = 40;
    setup.sectionDepthCount = 20;
    setup.sectionPitch = 1;
    setup.arcOffset = 80;
    setup.arcWidth = 40;
    return {"(4) pipe ray tracer, 40 arc, 20 depth", pipeArray(), setup, 10};
}

Case pipeSweepCase()
{
    focal::LawSetup setup = pipeSetup(1);
    setup.angleStart = 30 * benchDegree;
    setup.angleEnd = 75 * benchDegree;
    setup.angleStep = 0.25 * benchDegree;
    return {"(5) pipe sweep 30..75 by 0.25", pipeArray(), setup, 10};
}

// The most ray-function evaluations a section solve of the case may make: each root
// search evaluates its two ends and one point per iteration, at most 100.
quint64 evaluationBound(const Case& c, const focal::LawTable& table)
{
    const quint64 perSearch = 102;
    quint64 activeElements = 0;
    for (const focal::LawRecord& law : table)
        for (const focal::ElementPath& element : law.sides[1].elements)
            activeElements += element.active ? 1 : 0;
    if (c.setup.focusMode == 4) {
        const quint64 depthPoints = quint64(qMax(0, c.setup.sectionDepthCount - 2));
        const quint64 targets = 2 * (quint64(c.setup.sectionArcCount) + depthPoints) + 1;
        return perSearch * (3 * targets + activeElements);
    }
    return perSearch * (2 * quint64(focal::lawCount(c.setup)) + activeElements);
}

struct Run
{
    focal::LawStatus status;
    int laws = 0;
    double checksum = 0;
};

double delaysOf(const Case& c, const focal::LawTable& table)
{
    DelaySettings settings;
    settings.wedgeSide0 = settings.wedgeSide1 = c.probe.hasWedge;
    settings.partVelocity = c.setup.partVelocity;
    settings.wedgeVelocity0 = settings.wedgeVelocity1 = c.probe.wedgeVelocity;
    DelayTable delays;
    DelayLawJob(table, delays, settings).run();
    double checksum = 0;
    for (const DelayLawRecord& law : delays)
        for (const DelayEntry& entry : law.halves[1].elements)
            checksum += entry.delay;
    return checksum;
}

Run lawsAndDelays(const Case& c)
{
    focal::LawTable table;
    Run run;
    run.status = focal::computeFocalLaws(c.setup, c.probe, c.probe, table, false);
    run.laws = table.size();
    if (run.status.code == focal::Success)
        run.checksum = delaysOf(c, table);
    return run;
}

// The thread's processor time, in milliseconds: on a shared machine the wall clock also
// counts the time others hold the processor.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Figure
{
    double cpuMs = 0;
    double wallMs = 0;
};

template <typename Work>
Figure medianMs(int runs, Work work)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        const double started = threadMs();
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadMs() - started);
    }
    const auto median = [runs](std::vector<double>& figures) {
        std::nth_element(figures.begin(), figures.begin() + runs / 2, figures.end());
        return figures[size_t(runs / 2)];
    };
    return {median(cpu), median(wall)};
}

// Case (1)'s entries alone: every active element of every law to its focal point, the
// pair put into the element's vertical plane first as the calculator does.
struct EntryJob
{
    std::vector<Vector3> sources;
    std::vector<Vector3> targets;
};

EntryJob entriesOf(const Case& c)
{
    focal::LawTable table;
    EntryJob job;
    if (focal::computeFocalLaws(c.setup, c.probe, c.probe, table, false).code != focal::Success)
        return job;
    for (const focal::LawRecord& law : table) {
        const focal::LawSide& side = law.sides[1];
        for (const focal::ElementPath& element : side.elements) {
            if (!element.active)
                continue;
            job.sources.push_back(element.elementCentre);
            job.targets.emplace_back(side.focalPoint.x(), element.elementCentre.y(), side.focalPoint.z());
        }
    }
    return job;
}

double planarEntries(const EntryJob& job, double partVelocity)
{
    const InterfaceModelPointer model = makeInterfaceModel(0);
    const InterfaceMedia media{wedgeSpeed, partVelocity, 0};
    double checksum = 0;
    for (size_t i = 0; i < job.sources.size(); ++i) {
        Vector3 entry = Vector3::Zero();
        if (model->minimumTimeEntry(job.sources[i], media, entry, job.targets[i], Vector3::Zero()) == EntryStatus::Found)
            checksum += entry.x();
    }
    return checksum;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    const Case cases[] = {steppingCase(), sweepCase(0), sweepCase(2), tracerCase(), pipeSweepCase()};
    std::printf("median of %d runs, processor time of the thread\n", runs);
    double steppingMs = 0;
    bool allMet = true;
    for (const Case& c : cases) {
        if (only > 0 && &c != &cases[only - 1])
            continue;
        const Run first = lawsAndDelays(c);
        if (first.status.code != focal::Success) {
            std::printf("%-36s status %d (side %d, value %d): not timed\n", c.name, first.status.code,
                        first.status.side, first.status.value);
            allMet = false;
            continue;
        }
        const Figure total = medianMs(runs, [&c] { lawsAndDelays(c); });
        const Figure laws = medianMs(runs, [&c] {
            focal::LawTable table;
            focal::computeFocalLaws(c.setup, c.probe, c.probe, table, false);
        });
        focal::LawTable computed;
        focal::computeFocalLaws(c.setup, c.probe, c.probe, computed, false);
        const Figure delays = medianMs(runs, [&c, &computed] { delaysOf(c, computed); });
        if (&c == &cases[0])
            steppingMs = total.cpuMs;
        allMet = allMet && total.cpuMs <= c.goalMs;
        std::printf("%-36s %4d laws %7.3f ms (laws %7.3f, delays %6.3f; wall %7.3f), goal <= %4.1f ms %s\n", c.name,
                    first.laws, total.cpuMs, laws.cpuMs, delays.cpuMs, total.wallMs, c.goalMs,
                    total.cpuMs <= c.goalMs ? "met" : "MISSED");
        if (c.setup.sectionMode) {
            resetRayEvaluationCount();
            focal::LawTable table;
            focal::computeFocalLaws(c.setup, c.probe, c.probe, table, false);
            const quint64 evaluations = rayEvaluationCount();
            const quint64 bound = evaluationBound(c, table);
            allMet = allMet && evaluations <= bound;
            std::printf("%-36s %10llu ray evaluations, bound %llu %s\n", "",
                        static_cast<unsigned long long>(evaluations), static_cast<unsigned long long>(bound),
                        evaluations <= bound ? "met" : "MISSED");
        }
    }

    if (only > 0)
        return allMet ? 0 : 1;
    const EntryJob job = entriesOf(cases[0]);
    const Figure anchor = medianMs(runs, [&job, &cases] { planarEntries(job, cases[0].setup.partVelocity); });
    const double anchorMs = anchor.cpuMs;
    std::printf("%-36s %5zu entries %7.3f ms (wall %7.3f)\n", "anchor: (1)'s planar entries alone", job.sources.size(),
                anchorMs, anchor.wallMs);
    if (anchorMs > 0 && steppingMs > 0) {
        const double ratio = steppingMs / anchorMs;
        allMet = allMet && ratio <= 10;
        std::printf("%-36s %8.1f x, goal <= 10 x %s\n", "(1) / anchor", ratio, ratio <= 10 ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}
