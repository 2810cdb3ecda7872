#pragma once
// Small numerics shared by the path geometry, the probe and wedge models and the
// views: tolerant comparisons, rounding to a step, polynomial roots up to degree
// four, a bracketing root finder, circle and chord geometry and 2D/3D vector
// helpers. Dense matrix work goes to Eigen directly.
//
// Failures: findRootBrent raises std::logic_error; the circle geometry raises
// std::range_error when it has no solution. Neither is hmi::Exception.

#include <Eigen/Core>

#include <QString>

#include <complex>

class QDebug;

namespace hmi {

using Vector2 = Eigen::Vector2d;
using Vector3 = Eigen::Vector3d;
using Vector2f = Eigen::Vector2f;
using Vector3f = Eigen::Vector3f;
using ComplexRoot = std::complex<double>;

struct Refraction
{
    bool valid = false;
    Vector2 direction = Vector2::Zero();
};

// A function of one variable for findRootBrent.
class RootFunction
{
public:
    virtual ~RootFunction() = default;
    virtual double operator()(double x) const = 0;
};

bool fuzzyEqual(double a, double b, double eps);
bool fuzzyIsZero(double a, double eps);
bool fuzzyEqualRelative(double a, double b, double relativeTolerance);
// step * round(value / step), halves away from zero; the value itself for step 0.
double roundToMultiple(double value, double step);
// value to the nearest whole multiple of 10^-decimals (hundreds for -2), exact halves
// away from zero, with no error of its own: 2^52 + 1 stays itself and
// 0.49999999999999994 goes to 0, where adding one half first would round both up. A
// value with no digit below the step (a huge or non-finite one) is returned unchanged;
// a step too large to be a double rounds everything finite to zero.
double roundToDecimals(double value, int decimals);
bool lessThan(const double& a, const double& b);
double product(double a, double b);

// a x^2 + b x + c = 0.
void solveQuadratic(double a, double b, double c, ComplexRoot& root1, ComplexRoot& root2);
// One real root of x^3 + a x^2 + b x + c = 0 (Cardano).
double solveCubicRealRoot(double a, double b, double c);
// x^4 + a x^3 + b x^2 + c x + d = 0 (Ferrari).
void solveQuartic(double a, double b, double c, double d, ComplexRoot roots[4]);
// Brent's method on [a, b]; f(a) and f(b) must have strictly opposite signs.
double findRootBrent(const RootFunction& f, double a, double b, double tolerance, int maximumIterations);
// The near-field factor of a rectangular aperture as a function of its side ratio.
double polynomialOfPower(double x);

double arcLengthOfChord(double radius, double chord);
Vector3 chordCentreOffset(const Vector3& p1, const Vector3& p2, double radius, const Vector3& direction);
Vector2 fromPolar(double angle, double radius);

// z component of the cross product of two plane vectors.
inline double cross2d(const Vector2& a, const Vector2& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot3(const Vector3& a, const Vector3& b);
double dot2(const Vector2& a, const Vector2& b);
Vector3 difference3(const Vector3& a, const Vector3& b);
Vector2 difference2(const Vector2& a, const Vector2& b);
double angleBetween3(const Vector3& a, const Vector3& b);
double angleBetween2(const Vector2& a, const Vector2& b);
Vector2 reflect2(const Vector2& direction, const Vector2& normal);
// Snell refraction of a direction at a surface whose unit normal faces the incoming ray.
Refraction refract2(const Vector2& direction, const Vector2& normal, double indexRatio);
bool isInBox2(const Vector2& p, const Vector2& low, const Vector2& high);
double distanceToLine2(const Vector2& p, const Vector2& q, const Vector2& v);
bool isOnLeftOfLine2(const Vector2& p, const Vector2& q, const Vector2& v);
bool isCounterClockwise2(const Vector2& a, const Vector2& b, const Vector2& c);
Vector3 to3D(const Vector2& v);
Vector2 to2D(const Vector3& v);
Vector3f toFloat3(const Vector3& v);
Vector2f toFloat2(const Vector2& v);
Vector3 toDouble3(const Vector3f& v);
Vector2 toDouble2(const Vector2f& v);

// Label of a measurement kind, 0 to 16; empty for any other index.
QString shortLabel(int index);

} // namespace hmi

QDebug operator<<(QDebug debug, const hmi::Vector3& point);
