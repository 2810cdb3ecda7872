#pragma once
// The four corners of a scan's beam coverage in the first law's plane: the beam spread at
// the source, refracted (or not) into the part, kept in the probe's wedge frame:
//
//     CoverageCorners coverage;
//     coverage.update(inputs);        // the previous corners stay if these give none
//     const Vector3f nearEnd = coverage.corners()[1];

#include "base/numeric.h"

#include <QString>

#include <array>

namespace hmi::view3d {

namespace coverage {
// Beam-spread coefficients k of sin α = k·λ/D (λ the wavelength, D the aperture), by the
// coverage index: 0 draws no coverage; then the edges at -1, -3, -6, -10, -12 and -20 dB
// below the beam's axis and the first null of a rectangular aperture. The wave mode enters
// through the velocity alone, so one table serves both modes.
inline constexpr std::array<long double, 8> spreadCoefficients = {0.0L, 0.15L, 0.26L, 0.37L, 0.46L,
                                                                    0.50L, 0.60L, 1.0L};
// Turns a refracted angle into the angle from the surface.
inline constexpr long double rightAngle = 1.57079632679489661923L;
// The near edge is mirrored about the exit while its angle lies strictly inside this window.
inline constexpr long double mirrorLow = 0.0L;
inline constexpr long double mirrorHigh = rightAngle;
} // namespace coverage

struct CoverageInputs
{
    // Law 0's exit point, origin and the own role's source point.
    Vector3f exit = Vector3f::Zero();
    Vector3f origin = Vector3f::Zero();
    Vector3f source = Vector3f::Zero();
    // The wedge's velocity, the probe's frequency (scaled), its aperture, the part's
    // velocity.
    double wedgeValue = 0.0;
    double probeValueA = 0.0;
    double probeValueB = 0.0;
    double scanValueC = 0.0;
    bool wedgeFlag = false;
    int scanKind = 0;
    int coverageIndex = 0;
};

// The corners c0 near start, c1 near end, c2 far start, c3 far end; false, with `corners`
// untouched, when the inputs give a corner that is not finite (a spread past 90°, a zero
// frequency or aperture) or the coverage index is outside the table.
bool computeCoverageCorners(const CoverageInputs& in, std::array<Vector3f, 4>& corners);

// The corners a scan assembly keeps: inputs that give no corners keep the previous ones
// and are logged once until corners can be made again.
class CoverageCorners
{
public:
    explicit CoverageCorners(QString scanName = QString());
    // True when the corners were made from these inputs.
    bool update(const CoverageInputs& inputs);
    const std::array<Vector3f, 4>& corners() const { return m_corners; }

private:
    QString m_scanName;
    std::array<Vector3f, 4> m_corners{Vector3f::Zero(), Vector3f::Zero(), Vector3f::Zero(), Vector3f::Zero()};
    bool m_failureLogged = false;
};

} // namespace hmi::view3d
