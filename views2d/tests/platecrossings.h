#pragma once
// Where the sample recording's laws meet the plate's side-drilled holes, from the plate's
// table alone (not from the program's laws), and the C-scan gated over those echoes.

#include "viewtestsupport.h"

#include <algorithm>
#include <cmath>

namespace viewtest {

inline constexpr double pi = 3.14159265358979323846;

// Where a law's own ray meets a hole, from the plate's table alone: the ray leaves the
// array's middle (height h above the part, c along the plate from the probe's position p)
// at the incidence sin a = (cw / cS) sin b, enters the part at p + c + h tan a and runs at
// the law's angle b.
struct Crossing
{
    int law = 0;
    int hole = 0;
    double position = 0.0; // of the probe, mm
    double time = 0.0;     // round trip in the part at the nearest recorded position, us
};

inline double incidence(const sampledata::PlateSetup& setup, double angleDeg)
{
    return std::asin(setup.wedgeVelocity / setup.shearVelocity * std::sin(angleDeg * pi / 180.0));
}

inline double lawAngle(const sampledata::PlateSetup& setup, int law)
{
    return setup.firstAngle + law * setup.angleStep;
}

inline Crossing crossing(int law, int hole)
{
    const sampledata::PlateSetup setup = plate();
    const sampledata::SideDrilledHole& h = setup.holes.at(size_t(hole));
    const double beta = lawAngle(setup, law) * pi / 180.0;
    const double alpha = incidence(setup, lawAngle(setup, law));
    Crossing c;
    c.law = law;
    c.hole = hole;
    c.position = h.x - h.depth * std::tan(beta) - setup.wedgeHeight * std::tan(alpha) - setup.arrayCentreX;
    const double p = std::round(c.position / setup.positionStep) * setup.positionStep;
    const double entry = p + setup.arrayCentreX + setup.wedgeHeight * std::tan(alpha);
    // Each law's window starts at its exit point: the time is the echo's in the part.
    const double part = std::hypot(h.x - entry, h.depth) - setup.holeRadius();
    c.time = 2.0 * part / setup.shearVelocity;
    return c;
}

inline int sampleOfTime(double time)
{
    const sampledata::PlateSetup setup = plate();
    return int(std::lround((time - setup.windowStart) * setup.samplingRate));
}

inline int positionCount()
{
    return plate().positions;
}

// The C-scan's gate from just before the shallowest hole echo to just after the deepest.
inline void gateOverTheHoles(CScanView& cScan)
{
    const int holes = int(plate().holes.size());
    double earliest = 1e9;
    double latest = 0.0;
    for (int law = 0; law < lawCount(); ++law) {
        for (int hole = 0; hole < holes; ++hole) {
            earliest = std::min(earliest, crossing(law, hole).time);
            latest = std::max(latest, crossing(law, hole).time);
        }
    }
    cScan.setGate(sampleOfTime(earliest - 0.5), sampleOfTime(latest + 0.5));
}

} // namespace viewtest
