#include "geometry/interfacemodel.h"

#include "geometry/vectorhelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hmi::geometry {

namespace {

// Spans shorter than this have their least-time entry straight below the source.
constexpr double interfaceModelStraightBelowSpan = 1e-9;
// Where a span too short to search is crossed, as a fraction of it.
constexpr double interfaceModelShortSpanFraction = 0.5;
// The final window of the cylinder search is entered in its middle.
constexpr double interfaceModelWindowFraction = 0.5;
// Bounds the cylinder search on windows that never shrink below the tolerance.
constexpr int interfaceModelSearchRounds = 4096;
constexpr int interfaceModelNewtonRounds = 200;
constexpr double interfaceModelQuarterTurn = M_PI / 2;

// A travel-time table of the cylinder search, rows along the axis, columns around it.
using InterfaceModelTravelTimeGrid = std::vector<std::vector<double>>;

bool interfaceModelUsableSpeeds(const InterfaceMedia& media)
{
    return std::isfinite(media.wedgeVelocity) && std::isfinite(media.partVelocity) && media.wedgeVelocity > 0
        && media.partVelocity > 0;
}

bool interfaceModelFinite(const Vector3& point)
{
    return point.allFinite();
}

// n / d, taking 0 for the direction cosine of a path of no length.
double interfaceModelCosine(double n, double d)
{
    return d > 0 ? n / d : 0.0;
}

// The travel time of the planar path through the entry offset x, and its derivatives.
struct InterfaceModelPlanarPath
{
    double span;
    double height;
    double depth;
    double wedgeVelocity;
    double partVelocity;

    double time(double x) const
    {
        return std::hypot(x, height) / wedgeVelocity + std::hypot(span - x, depth) / partVelocity;
    }
    double slope(double x) const
    {
        return interfaceModelCosine(x, std::hypot(x, height)) / wedgeVelocity
            - interfaceModelCosine(span - x, std::hypot(span - x, depth)) / partVelocity;
    }
    double curvature(double x) const
    {
        const double p = std::hypot(x, height);
        const double q = std::hypot(span - x, depth);
        const double wedgeTerm = p > 0 ? height * height / (wedgeVelocity * p * p * p) : 0.0;
        const double partTerm = q > 0 ? depth * depth / (partVelocity * q * q * q) : 0.0;
        return wedgeTerm + partTerm;
    }
};

// The travel time is convex in x with its minimum inside the span, so the slope changes
// sign there: Newton steps from the guess, falling back to halving the bracket whenever a
// step would leave it.
double interfaceModelRefinePlanarEntry(const InterfaceModelPlanarPath& path, double guess)
{
    double low = std::min(0.0, path.span);
    double high = std::max(0.0, path.span);
    double x = std::clamp(guess, low, high);
    for (int round = 0; round < interfaceModelNewtonRounds; ++round) {
        const double slope = path.slope(x);
        if (slope == 0)
            break;
        if (slope < 0)
            low = x;
        else
            high = x;
        const double curvature = path.curvature(x);
        double next = curvature > 0 ? x - slope / curvature : std::nan("");
        if (!(next > low && next < high))
            next = 0.5 * (low + high);
        if (next == x || high - low <= 4 * std::numeric_limits<double>::epsilon() * std::abs(path.span))
            break;
        x = next;
    }
    return x;
}

// The entry offset from Snell's law squared, x^2 ((s - x)^2 + b^2) k = (s - x)^2 (x^2 + a^2):
// the real roots inside the span only (the quartic also has roots of the reflected
// geometry and of the sign-flipped law outside it), the one of least time.
double interfaceModelQuarticGuess(const InterfaceModelPlanarPath& path)
{
    const double s = path.span;
    const double a = path.height;
    const double b = path.depth;
    const double ratio = path.partVelocity / path.wedgeVelocity;
    const double k = ratio * ratio;
    const double fallback = a + b > 0 ? s * a / (a + b) : interfaceModelShortSpanFraction * s;
    // Equal speeds: the straight line, which the monic form cannot express.
    if (std::abs(k - 1) < 1e-12)
        return fallback;

    const double d = k - 1;
    ComplexRoot roots[4];
    solveQuartic(2 * s * (1 - k) / d, (k * (s * s + b * b) - s * s - a * a) / d, 2 * a * a * s / d,
                 -a * a * s * s / d, roots);
    const double low = std::min(0.0, s);
    const double high = std::max(0.0, s);
    const double imaginaryLimit = 1e-6 * std::max(1.0, std::abs(s));
    double best = fallback;
    double bestTime = path.time(fallback);
    for (const ComplexRoot& root : roots) {
        const double x = root.real();
        if (!std::isfinite(x) || std::abs(root.imag()) > imaginaryLimit || x < low || x > high)
            continue;
        const double time = path.time(x);
        if (time < bestTime) {
            best = x;
            bestTime = time;
        }
    }
    return best;
}

// Grid refinement of the least-time crossing of a cylinder about an axis through the
// centre, along y (circumferential) or x (axial).
Vector3 interfaceModelCylinderEntry(const InterfaceModel& model, const Vector3& source, const Vector3& target,
                                    const InterfaceMedia& media, const Vector3& centre, bool axisAlongY)
{
    const double radius = media.partRadius;
    const auto polarAngle = [&](const Vector3& p) {
        return axisAlongY ? std::atan2(p.z() - centre.z(), p.x() - centre.x())
                          : std::atan2(p.z() - centre.z(), p.y() - centre.y());
    };
    const auto surfacePoint = [&](double angle, double axial) {
        return axisAlongY
            ? Vector3(centre.x() + radius * std::cos(angle), axial, centre.z() + radius * std::sin(angle))
            : Vector3(axial, centre.y() + radius * std::cos(angle), centre.z() + radius * std::sin(angle));
    };

    double a0 = polarAngle(source);
    double a1 = polarAngle(target);
    // Lay the window along the shorter arc between the two angles.
    if (std::abs(a1 - a0) > M_PI) {
        if (a0 < a1)
            a0 += 2 * M_PI;
        else
            a1 += 2 * M_PI;
    }
    double s0 = axisAlongY ? source.y() : source.x();
    double s1 = axisAlongY ? target.y() : target.x();

    const int n = std::max(model.gridSize, 3);
    double angleStep = (a1 - a0) / (n - 1);
    double axialStep = (s1 - s0) / (n - 1);
    InterfaceModelTravelTimeGrid time(n, std::vector<double>(n));
    std::vector<double> columnCosine(static_cast<size_t>(n));
    std::vector<double> columnSine(static_cast<size_t>(n));
    for (int round = 0; round < interfaceModelSearchRounds
         && (std::abs(angleStep) > model.tolerance || std::abs(axialStep) > model.tolerance);
         ++round) {
        // The surface points of one column share their angle: its sine and cosine are
        // taken once. Source and target in one section (no axial window) make every row
        // the same as the first, which alone is timed; ties keep the first row either way.
        for (int j = 0; j < n; ++j) {
            const double angle = a0 + j * angleStep;
            columnCosine[size_t(j)] = std::cos(angle);
            columnSine[size_t(j)] = std::sin(angle);
        }
        const int rows = axialStep == 0.0 ? 1 : n;
        for (int i = 0; i < rows; ++i) {
            const double axial = s0 + i * axialStep;
            for (int j = 0; j < n; ++j) {
                const double across = radius * columnCosine[size_t(j)];
                const Vector3 q = axisAlongY
                    ? Vector3(centre.x() + across, axial, centre.z() + radius * columnSine[size_t(j)])
                    : Vector3(axial, centre.y() + across, centre.z() + radius * columnSine[size_t(j)]);
                time[i][j] = (source - q).norm() / media.wedgeVelocity + (target - q).norm() / media.partVelocity;
            }
        }
        int bestRow = 0;
        int bestColumn = 0;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < n; ++j) {
                if (time[i][j] < time[bestRow][bestColumn]) {
                    bestRow = i;
                    bestColumn = j;
                }
            }
        }
        bestRow = std::clamp(bestRow, 1, n - 2);
        bestColumn = std::clamp(bestColumn, 1, n - 2);
        s0 += (bestRow - 1) * axialStep;
        s1 = s0 + 2 * axialStep;
        a0 += (bestColumn - 1) * angleStep;
        a1 = a0 + 2 * angleStep;
        axialStep = (s1 - s0) / (n - 1);
        angleStep = (a1 - a0) / (n - 1);
    }
    return surfacePoint((a0 + a1) * interfaceModelWindowFraction, (s0 + s1) * interfaceModelWindowFraction);
}

} // namespace

InterfaceModel::~InterfaceModel() = default;

Vector3 PlanarInterface::traceExitPoint(Vector3 origin, const InterfaceMedia& media, const Vector3& direction,
                                        double& tilt, const Vector3& /*centre*/) const
{
    // Turn the frame about the depth axis until the wanted direction has no y component.
    const double skew = std::atan2(direction.y(), direction.x());
    rotateAboutZ(origin, -skew);
    // Rounding can put the cosine of a unit vector just past 1.
    const double refracted = std::acos(std::clamp(direction.z() / direction.norm(), -1.0, 1.0));
    const double incidence = std::asin(std::sin(refracted) * media.wedgeVelocity / media.partVelocity);
    Vector3 result(origin.x() - std::tan(incidence) * origin.z(), origin.y(), 0.0);
    rotateAboutZ(result, skew);
    tilt = 0;
    return result;
}

EntryStatus PlanarInterface::minimumTimeEntry(const Vector3& source, const InterfaceMedia& media, Vector3& entry,
                                              const Vector3& target, const Vector3& /*centre*/) const
{
    if (!interfaceModelUsableSpeeds(media) || !interfaceModelFinite(source) || !interfaceModelFinite(target))
        return EntryStatus::NotFound;
    const InterfaceModelPlanarPath path{target.x() - source.x(), std::abs(source.z()), std::abs(target.z()),
                          media.wedgeVelocity, media.partVelocity};
    double x = 0;
    if (std::abs(path.span) >= interfaceModelStraightBelowSpan) {
        const bool tooShortToSearch = (gridSize - 1) * tolerance > std::abs(path.span);
        const double guess =
            tooShortToSearch ? interfaceModelShortSpanFraction * path.span : interfaceModelQuarticGuess(path);
        x = interfaceModelRefinePlanarEntry(path, guess);
    }
    entry = Vector3(source.x() + x, source.y(), 0.0);
    return EntryStatus::Found;
}

Vector3 AxialCylinderInterface::traceExitPoint(Vector3 origin, const InterfaceMedia& media,
                                               const Vector3& direction, double& tilt, const Vector3& centre) const
{
    // In the beam plane the cylinder's top (convex) or bottom (concave) line is flat:
    // trace on the plane through it.
    const double shift = (isConvex() ? media.partRadius : -media.partRadius) - centre.z();
    origin.z() += shift;
    Vector3 result = PlanarInterface().traceExitPoint(origin, media, direction, tilt, centre);
    result.z() -= shift;
    tilt = 0;
    return result;
}

Vector3 CircumferentialCylinderInterface::traceExitPoint(Vector3 origin, const InterfaceMedia& media,
                                                         const Vector3& direction, double& tilt,
                                                         const Vector3& centre) const
{
    const double radius = media.partRadius;
    const double refracted = std::atan2(direction.x(), direction.z());
    const double incidenceSine = std::sin(refracted) * media.wedgeVelocity / media.partVelocity;
    const Vector3 sectionCentre(centre.x(), origin.y(), centre.z());
    const double distance = (origin - sectionCentre).norm();
    const double incidence = std::asin(incidenceSine);
    // Law of sines in the triangle origin, crossing, centre.
    const double atOrigin = std::asin(incidenceSine * radius / distance);
    const double originAngle = std::atan2(origin.z() - centre.z(), origin.x() - centre.x());
    const double crossingAngle = originAngle + incidence - atOrigin;
    // The normal into the part is turned by the tilt from the depth axis; it vanishes on
    // the circle's point nearest the wedge.
    tilt = isConvex() ? -crossingAngle - interfaceModelQuarterTurn : interfaceModelQuarterTurn - crossingAngle;
    return Vector3(centre.x() + radius * std::cos(crossingAngle), origin.y(),
                   centre.z() + radius * std::sin(crossingAngle));
}

EntryStatus CylinderInterface::minimumTimeEntry(const Vector3& source, const InterfaceMedia& media, Vector3& entry,
                                                const Vector3& target, const Vector3& centre) const
{
    if (!interfaceModelUsableSpeeds(media))
        return EntryStatus::NotFound;
    const Vector3 found = interfaceModelCylinderEntry(*this, source, target, media, centre, m_axisAlongY);
    if (!interfaceModelFinite(found))
        return EntryStatus::NotFound;
    entry = found;
    return EntryStatus::Found;
}

bool isKnownSurfaceShape(int surfaceShape)
{
    return surfaceShape >= 0 && surfaceShape <= 4;
}

InterfaceModelPointer makeInterfaceModel(int surfaceShape)
{
    switch (surfaceShape) {
    case 0:
        return QSharedPointer<PlanarInterface>::create();
    case 1:
        return QSharedPointer<AxialCylinderInterface>::create(true);
    case 2:
        return QSharedPointer<CircumferentialCylinderInterface>::create(true);
    case 3:
        return QSharedPointer<AxialCylinderInterface>::create(false);
    case 4:
        return QSharedPointer<CircumferentialCylinderInterface>::create(false);
    default:
        return {};
    }
}

} // namespace hmi::geometry
