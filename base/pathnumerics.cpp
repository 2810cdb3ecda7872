/*
 * Evaluates closed formulas for the sound path, each from its arguments alone and without shared
 * state. Angles in degrees are converted inside the functions, while rotationAboutAxis() takes
 * radians. Results that must not be negative pass through clampAtZero(), which lets a NaN through.
 */
#include "base/pathnumerics.h"

#include "base/planegeometry.h"

#include <algorithm>
#include <cmath>

namespace hmi {

namespace {

// max(0, value) that keeps a NaN, which std::max would turn into 0.
double clampAtZero(double value)
{
    return value < 0 ? 0.0 : value;
}

// Equal x values give an infinite slope, which becomes the positive cap too. Coincident points
// give 0/0; that NaN fails the comparison and is returned.
double clamped(double slope)
{
    return std::abs(slope) > maxSlope ? double(slopeCap) : slope;
}

} // namespace

double clampedSlope(const double& x1, const double& x2, const double& y1, const double& y2)
{
    return clamped((y2 - y1) / (x2 - x1));
}

double clampedSlope2(const Vector2& a, const Vector2& b)
{
    return clamped((b.y() - a.y()) / (b.x() - a.x()));
}

std::array<float, 16> rotationAboutAxis(float angle, const Vector3f& axis, const Vector3f& pivot)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x();
    const float y = axis.y();
    const float z = axis.z();
    Eigen::Matrix3f rotation;
    rotation << t * x * x + c, t * x * y - s * z, t * x * z + s * y, //
        t * x * y + s * z, t * y * y + c, t * y * z - s * x,         //
        t * x * z - s * y, t * y * z + s * x, t * z * z + c;
    // Makes rotation * pivot + translation equal pivot, so the pivot stays fixed.
    const Vector3f translation = pivot - rotation * pivot;

    std::array<float, 16> m{};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            m[size_t(4 * column + row)] = rotation(row, column);
    }
    m[12] = translation.x();
    m[13] = translation.y();
    m[14] = translation.z();
    m[15] = 1.0f;
    return m;
}

// Three items of size 2 at pitch 5 span 3 * 2 + 2 * 3 = 12. For n = 0 the unsigned n - 1 would
// wrap to 4294967295.
double countedSpan(quint32 n, double a, double b)
{
    return double(n) * a + double(quint32(n - 1)) * (b - a);
}

double cosineRatio(double a, double b, double c)
{
    return c * std::cos(a * degreesToRadians) / std::cos(b * degreesToRadians);
}

double scaledSquareRatio(double x, double y)
{
    return clampAtZero(x * x / (double(squareRatioDivisor) * y));
}

double scaledSquareRatioRect(const Vector2& size, double y)
{
    const double shorter = std::min(size.x(), size.y());
    const double longer = std::max(size.x(), size.y());
    // Shorter over longer keeps the ratio at or below 1 whichever side comes first.
    const double k = polynomialOfPower(shorter / longer);
    return clampAtZero(k * longer * longer / (double(squareRatioDivisor) * y));
}

double refractedRemainder(double d, double c1, double c2, double e, double angle)
{
    const double r = c1 / c2;
    const double theta = angle * degreesToRadians;
    // Snell's law: a sine above 1 has no refracted angle, and asin returns NaN.
    const double phi = std::asin(r * std::sin(theta));
    return clampAtZero((d - r * e) * std::cos(theta) / std::cos(phi));
}

double rayFootDistance(double x0, double x1, double angle, double h)
{
    // With x0 - x1 = 3, h = 4 and angle 0, the foot is (3, 4) and the distance 4.
    const Vector2 p(x0 - x1, 0);
    const Vector2 q(0, h);
    const double theta = angle * degreesToRadians;
    const double theta2 = (angle + double(angleOffset)) * degreesToRadians;
    const Vector2 direction(std::cos(theta), std::sin(theta));
    const Vector2 direction2(std::cos(theta2), std::sin(theta2));
    const Vector2 foot = checkedValue(lineIntersection(p + direction2, p, q, q + direction));
    return (p - foot).norm();
}

} // namespace hmi
