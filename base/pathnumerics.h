#pragma once
// Small formulas of the sound-path geometry: clamped slopes, a rotation about an axis
// through a pivot, cosine ratios of angles in degrees, the near-field length of round
// and rectangular apertures, a refraction-corrected remainder and the distance from a
// point to a ray. Angles in degrees unless a name says otherwise.

#include "base/numeric.h"

#include <QtGlobal>

#include <array>

namespace hmi {

inline constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;
// Steeper slopes are reported as slopeCap, whatever their sign.
inline constexpr double maxSlope = 1.0e6;
inline constexpr float slopeCap = 1.0e6f;
// Near-field length N = D^2 / (4 lambda).
inline constexpr float squareRatioDivisor = 4.0f;
// rayFootDistance drops a perpendicular onto the ray.
inline constexpr float angleOffset = 90.0f;

double clampedSlope(const double& x1, const double& x2, const double& y1, const double& y2);
double clampedSlope2(const Vector2& a, const Vector2& b);

// Column-major 4x4 matrix of the rotation by `angle` radians about the unit axis through
// `pivot`; the axis is not normalised here.
std::array<float, 16> rotationAboutAxis(float angle, const Vector3f& axis, const Vector3f& pivot);

// n a + (n - 1)(b - a): the extent of n items of size a spaced at pitch b; for n >= 1.
double countedSpan(quint32 n, double a, double b);
// c cos(a) / cos(b).
double cosineRatio(double a, double b, double c);
// max(0, x^2 / (squareRatioDivisor y)); NaN passes through.
double scaledSquareRatio(double x, double y);
// The same for a rectangle (a, b), with the near-field factor of its side ratio.
double scaledSquareRatioRect(const Vector2& size, double y);
// The part of d beyond the refracted e, projected back along the refracted angle;
// NaN beyond the critical angle.
double refractedRemainder(double d, double c1, double c2, double e, double angle);
// Distance from (x0 - x1, 0) to the line through (0, h) at `angle`; throws
// std::logic_error when the two lines are parallel.
double rayFootDistance(double x0, double x1, double angle, double h);

} // namespace hmi
