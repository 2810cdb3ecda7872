// The cost of the focal-law calculator's inner step: the least-time entry of every
// element's path through a flat wedge contact, for a sweep of 98 laws over a 64-element
// aperture (one law set of a typical sectorial scan). This is the anchor the whole
// computation's figures are set against: a computation cannot be cheaper than finding
// its entry points. The figure is the best of a few rounds.
//
// usage: bench_focallaws [rounds]

#include "geometry/interfacemodel.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using hmi::Vector3;
using namespace hmi::geometry;

namespace {

constexpr int elementCount = 64;
constexpr int lawCount = 98;
constexpr double elementPitch = 0.6;
constexpr double wedgeAngle = 36 * M_PI / 180;
constexpr double focalDepth = 40;

struct EntryRun
{
    double seconds = 0;
    double checksum = 0;
};

EntryRun planarEntries(const std::vector<Vector3>& elements, const std::vector<Vector3>& focalPoints)
{
    const InterfaceModelPointer model = makeInterfaceModel(0);
    const InterfaceMedia media{2.33, 5.92, 0};
    EntryRun run;
    QElapsedTimer timer;
    timer.start();
    for (const Vector3& focus : focalPoints) {
        for (const Vector3& element : elements) {
            // The calculator turns source and target into one vertical plane first.
            const Vector3 target(focus.x(), element.y(), focus.z());
            Vector3 entry = Vector3::Zero();
            if (model->minimumTimeEntry(element, media, entry, target, Vector3::Zero()) == EntryStatus::Found)
                run.checksum += entry.x();
        }
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // Elements along the wedge's slope, focal points of a 25 to 73 degree sweep at one depth.
    std::vector<Vector3> elements;
    for (int i = 0; i < elementCount; ++i)
        elements.emplace_back(i * elementPitch * std::cos(wedgeAngle), 0, -8 - i * elementPitch * std::sin(wedgeAngle));
    std::vector<Vector3> focalPoints;
    for (int law = 0; law < lawCount; ++law) {
        const double angle = (25 + 0.5 * law) * M_PI / 180;
        focalPoints.emplace_back(20 + focalDepth * std::tan(angle), 0, focalDepth);
    }

    EntryRun best;
    for (int round = 0; round < rounds; ++round) {
        const EntryRun run = planarEntries(elements, focalPoints);
        if (round == 0 || run.seconds < best.seconds)
            best = run;
    }
    const int entries = elementCount * lawCount;
    std::printf("%-34s %8.3f ms %8.1f ns/entry (checksum %.6f)\n", "planar least-time entries", best.seconds * 1e3,
                best.seconds * 1e9 / entries, best.checksum);
    return 0;
}
