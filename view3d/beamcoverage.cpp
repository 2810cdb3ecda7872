/*
 * Turns the beam spread at the source into four coverage corners and keeps the last usable set.
 * The calculation runs in long double, takes one of two routes by the origin's y and the scan
 * kind, and lets impossible angles run on as NaN until the finite check at the end rejects them. A
 * rejected input leaves the kept corners as they were and is logged once per run of failures.
 */
#include "view3d/beamcoverage.h"

#include "base/logger.h"
#include "view3d/lawgeometry.h"

#include <cmath>

namespace hmi::view3d {

bool computeCoverageCorners(const CoverageInputs& in, std::array<Vector3f, 4>& corners)
{
    using R = long double;
    if (in.coverageIndex < 0 || in.coverageIndex >= int(coverage::spreadCoefficients.size()))
        return false;
    const R k = coverage::spreadCoefficients[size_t(in.coverageIndex)];
    const R F = R(beam::centerFraction);
    const R Px = in.origin.x(), Py = in.origin.y();
    const R Sx = in.source.x(), Sy = in.source.y(), Sz = in.source.z();
    const R Xx = in.exit.x(), Xy = in.exit.y(), Xz = in.exit.z();
    const R wedge = in.wedgeValue, a = in.probeValueA, b = in.probeValueB, c = in.scanValueC;
    const R R_ = std::fabs(Sy - Xy);

    std::array<R, 12> out{};
    if (Py == 0 && in.scanKind == 4) {
        // The aperture lies on the part: a trapezoid about the origin.
        const R alpha = std::asin(k * c / (b * a));
        const R H = F * b;
        const R A = Px - H, B = Px + H;
        const R W = R_ * std::tan(alpha);
        out = {A - W, Xy, Xz, B + W, Xy, Xz, A, Sy, Sz, B, Sy, Sz};
    } else {
        const R v = in.wedgeFlag ? 0 : std::atan2(std::fabs(Px - Sx), std::fabs(Py - Sy));
        // The wavelength in the wedge is wedge / a. With k 1, a wavelength of 3 and b 2 the sine
        // is 1.5: alpha becomes NaN, A and B follow, and the finite check fails.
        const R alpha = std::asin(k * (wedge / a) / b);
        const R I = in.wedgeFlag ? Px - F * b : Px;
        const R J = in.wedgeFlag ? Px + F * b : Px;
        const R K = Py - Sy;
        const R A = std::tan(v - alpha) * K + I;
        const R B = std::tan(v + alpha) * K + J;
        const R theta1 = std::atan2(std::fabs(I - A), std::fabs(K));
        const R theta2 = std::atan2(std::fabs(J - B), std::fabs(K));
        // Snell's law for the far edge: above 1 there is no refracted angle, and C and D keep
        // their defaults.
        const R sine2 = std::sin(theta2) / wedge * c;
        R C = Xx, D = 0, theta = theta1;
        if (in.wedgeFlag) {
            if (!(sine2 > 1)) {
                C = B + std::tan(theta2) * R_;
                D = Xy;
            }
        } else {
            theta = coverage::rightAngle - std::asin(std::sin(theta1) / wedge * c);
            if (!(sine2 > 1)) {
                // The far edge stops at y 0: Xy -10, R_ 15 and a product of 2 give 3, which is cut
                // to 0.
                D = std::min<R>(Xy + (R_ - std::tan(coverage::rightAngle - std::asin(sine2)) * std::fabs(B - Xx)), 0);
                C = Xx;
            }
        }
        R c0x, c0y;
        // Both ends are excluded: with wedgeFlag and coverage index 0, alpha and theta are 0, so
        // the near start falls at A.
        if (coverage::mirrorLow < theta && theta < coverage::mirrorHigh) {
            c0x = 2 * Xx - C;
            c0y = 2 * Xy - D;
        } else if (in.wedgeFlag) {
            c0x = A - std::tan(theta) * R_;
            c0y = Xy;
        } else {
            const R s = std::tan(theta) * std::fabs(A - Xx) - Sy;
            c0x = s < 0 ? A : Xx;
            c0y = s < 0 ? s : -s;
        }
        out = {c0x, c0y, Xz, C, D, Xz, A, Sy, Sz, B, Sy, Sz};
    }
    std::array<Vector3f, 4> made;
    for (int i = 0; i < 4; ++i) {
        made[size_t(i)] = Vector3f(float(out[size_t(3 * i)]), float(out[size_t(3 * i + 1)]), float(out[size_t(3 * i + 2)]));
        // Checked after narrowing, since a finite long double can still overflow a float.
        if (!made[size_t(i)].allFinite())
            return false;
    }
    corners = made;
    return true;
}

CoverageCorners::CoverageCorners(QString scanName)
    : m_scanName(std::move(scanName))
{
}

bool CoverageCorners::update(const CoverageInputs& inputs)
{
    if (computeCoverageCorners(inputs, m_corners)) {
        m_failureLogged = false;
        return true;
    }
    if (!m_failureLogged)
        logWarning(QStringLiteral("The 3D view keeps the beam coverage of scan %1: its probe and wedge values give "
                                  "no spread of the beam")
                       .arg(m_scanName));
    m_failureLogged = true;
    return false;
}

} // namespace hmi::view3d
