/*
 * Supplies free numeric helpers: tolerant comparison and rounding, polynomial and bracketed root
 * solvers, and plane and space vector geometry. They share constants but no mutable state, so no
 * call depends on an earlier one. The quartic solver gets one real root from the cubic solver and
 * splits the problem into two root pairs. The bracketing solver and the chord functions throw on
 * input they reject, while refraction returns a default result. Angles are in radians, and several
 * plane functions rely on the caller passing unit vectors.
 */
#include "base/numeric.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace hmi {

namespace {

// An absolute cut, not scaled to the coefficients: cubic and quartic intermediates this small
// count as zero.
constexpr double solverThreshold = 1e-12;

// Fitted near-field factor k(r) = c1 r^p - c2 r^2 + c3 r + c4: 1 for a slit, 1.37 for a square.
constexpr double nearFieldC1 = 0.56;
constexpr double nearFieldP = 3.0;
constexpr double nearFieldC2 = 0.30;
constexpr double nearFieldC3 = 0.11;
constexpr double nearFieldC4 = 1.0;

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
// first: -8 gives -2.
double realCubeRoot(double x)
{
    return x < 0 ? -std::pow(-x, 1.0 / 3.0) : std::pow(x, 1.0 / 3.0);
}

// Two roots centred on `centre` from the square of their half spread times two.
void rootPair(double centre, double spreadSquared, ComplexRoot& first, ComplexRoot& second)
{
    // The roots lie spread / 2 either side of the centre: centre 3 with spreadSquared 4 gives 4
    // and 2, with -4 it gives 3 + i and 3 - i.
    if (spreadSquared >= 0) {
        // The square root would magnify rounding noise, 1e-14 becoming 1e-7, so a tiny value
        // yields a double root.
        const double spread = std::abs(spreadSquared) <= solverThreshold ? 0.0 : std::sqrt(spreadSquared);
        first = {centre + spread / 2, 0};
        second = {centre - spread / 2, 0};
    } else {
        const double spread = std::abs(spreadSquared) <= solverThreshold ? 0.0 : std::sqrt(-spreadSquared);
        first = {centre, spread / 2};
        second = {centre, -spread / 2};
    }
}

} // namespace

// The tolerance is absolute and inclusive; a NaN operand, or two equal infinities, compare as
// unequal.
bool fuzzyEqual(double a, double b, double eps)
{
    return std::abs(a - b) <= eps;
}

bool fuzzyIsZero(double a, double eps)
{
    return std::abs(a) <= eps;
}

// The smaller magnitude sets the tolerance, so argument order does not matter and only zero equals
// zero. At 0.01, 100 matches 101 but not 102.
bool fuzzyEqualRelative(double a, double b, double relativeTolerance)
{
    return std::abs(a - b) <= std::min(std::abs(a * relativeTolerance), std::abs(b * relativeTolerance));
}

double roundToMultiple(double value, double step)
{
    if (step == 0)
        return value;
    // Halves round away from zero. For 7.4 and step 0.5, 14.8 rounds to 15 and gives 7.5.
    return step * std::round(value / step);
}

// Negative decimals round to the left of the point: 1250 at -2 scales to 12.5, rounds to 13 and
// gives 1300.
double roundToDecimals(double value, int decimals)
{
    // From 2^52 on every double is a whole number.
    constexpr double firstWholeOnly = 4503599627370496.0;
    // Scaling by the power of ten itself (exact up to 10^22) rather than dividing by
    // the inexact 10^-decimals keeps exact halves such as 1.125 at two decimals.
    const double scale = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? value * scale : value / scale;
    // Written as a negated comparison so that NaN and an overflowed product also return the value
    // unchanged.
    if (!(std::abs(scaled) < firstWholeOnly))
        return value;
    const double whole = std::round(scaled);
    if (decimals >= 0)
        return whole / scale;
    return whole == 0 ? whole : whole * scale; // 0 times an infinite step is no number
}

bool lessThan(const double& a, const double& b)
{
    return a < b;
}

double product(double a, double b)
{
    return a * b;
}

// Solves a x^2 + b x + c = 0; a must not be zero, since both branches divide by it. Coefficients
// 1, -3, 2 give 2 and 1.
void solveQuadratic(double a, double b, double c, ComplexRoot& root1, ComplexRoot& root2)
{
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        const double imaginary = std::sqrt(-discriminant) / (2 * a);
        root1 = {-b / (2 * a), imaginary};
        root2 = {-b / (2 * a), -imaginary};
    } else {
        const double root = std::sqrt(discriminant);
        root1 = {(-b + root) / (2 * a), 0};
        root2 = {(-b - root) / (2 * a), 0};
    }
}

// Returns one real root of x^3 + a x^2 + b x + c by Cardano's method; the leading coefficient is
// taken as 1.
double solveCubicRealRoot(double a, double b, double c)
{
    const double q = (3 * b - a * a) / 9;
    const double r = (9 * a * b - 27 * c - 2 * a * a * a) / 54;
    const double discriminant = q * q * q + r * r;
    if (discriminant < 0) {
        // q is negative here, and when it is this small the three roots lie within 2e-6 of -a / 3.
        if (std::abs(q) <= solverThreshold)
            return -a / 3;
        // A negative discriminant means r^2 < -q^3, which keeps the acos argument in range. theta
        // / 3 is at most pi / 3, so the largest of the three roots is returned: -6, 11, -6 has
        // roots 1, 2, 3 and gives 3.
        const double theta = std::acos(r / std::sqrt(-q * q * q));
        return 2 * std::sqrt(-q) * std::cos(theta / 3) - a / 3;
    }
    const double root = std::sqrt(discriminant);
    const double w = std::abs(discriminant) > solverThreshold ? root : 0.0;
    const double s = std::abs(r + w) <= solverThreshold ? 0.0 : realCubeRoot(r + w);
    const double t = std::abs(r - root) < solverThreshold ? 0.0 : realCubeRoot(r - root);
    return s + t - a / 3;
}

// Ferrari's method for x^4 + a x^3 + b x^2 + c x + d. For x^4 - 5x^2 + 4, y is 4, r is 3 and both
// squared spreads are 1, so the pairs are 2, 1 and -1, -2.
void solveQuartic(double a, double b, double c, double d, ComplexRoot roots[4])
{
    const double y = solveCubicRealRoot(-b, a * c - 4 * d, 4 * b * d - c * c - a * a * d);
    const double rSquared = a * a / 4 - b + y;
    const double r = std::abs(rSquared) > solverThreshold ? std::sqrt(rSquared) : 0.0;
    double dSquared;
    double eSquared;
    // The general formula for t divides by r, so a vanishing r takes its spreads from y and d
    // instead.
    if (std::abs(r) <= solverThreshold) {
        const double w = std::sqrt(y * y - 4 * d);
        dSquared = 3 * a * a / 4 - 2 * b + 2 * w;
        eSquared = 3 * a * a / 4 - 2 * b - 2 * w;
    } else {
        const double t = (4 * a * b - 8 * c - a * a * a) / (4 * r);
        dSquared = 3 * a * a / 4 - rSquared - 2 * b + t;
        eSquared = 3 * a * a / 4 - rSquared - 2 * b - t;
    }
    rootPair(-a / 4 + r / 2, dSquared, roots[0], roots[1]);
    rootPair(-a / 4 - r / 2, eSquared, roots[2], roots[3]);
}

// Brent's method. f(a) and f(b) keep opposite signs until a root is hit exactly, b is the end with
// the smaller residual, c is the previous b and d the previous c. An end that is itself a root is
// rejected too, because the product must be negative.
double findRootBrent(const RootFunction& f, double a, double b, double tolerance, int maximumIterations)
{
    double fa = f(a);
    double fb = f(b);
    if (fa * fb >= 0)
        throw std::logic_error("findRootBrent: the root is not bracketed");
    if (std::abs(fa) < std::abs(fb)) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    double c = a;
    double fc = fa;
    // Never read before it is assigned: the tests using d need bisected to be false, and it starts
    // true.
    double d = 0;
    bool bisected = true;
    for (int round = 0;; ++round) {
        if (round >= maximumIterations)
            throw std::logic_error("findRootBrent: no convergence within the iteration limit");
        // The same tolerance limits both the residual and the bracket width; meeting either one
        // ends the search.
        if (std::abs(fb) <= tolerance || std::abs(b - a) <= tolerance)
            return b;

        double s;
        // Inverse quadratic interpolation divides by differences of the three function values, so
        // they must be distinct. The first round has fc equal to fa and takes the secant step.
        if (!fuzzyEqual(fa, fc, tolerance) && !fuzzyEqual(fb, fc, tolerance)) {
            s = a * fb * fc / ((fa - fb) * (fa - fc)) + b * fa * fc / ((fb - fa) * (fb - fc))
                + c * fa * fb / ((fc - fa) * (fc - fb));
        } else {
            s = b - fb * (b - a) / (fb - fa);
        }

        // An interpolated point must fall in the three quarters of the bracket next to b: with a =
        // 0 and b = 4, between 1 and 4. It must also move less than half as far as an earlier
        // step, otherwise the bracket is halved.
        const double bound = (3 * a + b) / 4;
        const bool outside = !((s > bound && s < b) || (s < bound && s > b));
        if (outside || (bisected && std::abs(s - b) >= std::abs(b - c) / 2)
            || (!bisected && std::abs(s - b) >= std::abs(c - d) / 2) || (bisected && std::abs(b - c) < tolerance)
            || (!bisected && std::abs(c - d) < tolerance)) {
            s = (a + b) / 2;
            bisected = true;
        } else {
            bisected = false;
        }

        const double fs = f(s);
        // The history shifts before b may be overwritten, d first, or the older estimate would be
        // lost.
        d = c;
        c = b;
        fc = fb;
        // An exact hit, fs == 0, goes to a; the swap below then moves it to b, and the next
        // convergence test accepts it.
        if (fa * fs < 0) {
            b = s;
            fb = fs;
        } else {
            a = s;
            fa = fs;
        }
        if (std::abs(fa) < std::abs(fb)) {
            std::swap(a, b);
            std::swap(fa, fb);
        }
    }
}

// At 0.5 the terms are 0.07 - 0.075 + 0.055 + 1, which gives 1.05.
double polynomialOfPower(double x)
{
    return nearFieldC1 * std::pow(x, nearFieldP) - nearFieldC2 * x * x + nearFieldC3 * x + nearFieldC4;
}

double arcLengthOfChord(double radius, double chord)
{
    if (chord > 2 * radius)
        throw std::range_error("arcLengthOfChord: the chord is longer than the diameter");
    // The half angle is asin(chord / diameter), so this is the shorter arc, at most half the
    // circle: radius 1 and chord 1 give pi / 3.
    return 2 * radius * std::asin(chord / (2 * radius));
}

// The point is at the radius from both ends only if direction is perpendicular to the chord; its
// length is irrelevant but must not be zero. Ends (0,0,0) and (6,0,0), radius 5 and direction
// (0,2,0) give (3,4,0).
Vector3 chordCentreOffset(const Vector3& p1, const Vector3& p2, double radius, const Vector3& direction)
{
    const Vector3 middle = (p1 + p2) / 2;
    const double halfChord = (p2 - p1).norm() / 2;
    if (halfChord > radius)
        throw std::range_error("chordCentreOffset: the points are farther apart than the diameter");
    return middle + direction / direction.norm() * std::sqrt(radius * radius - halfChord * halfChord);
}

Vector2 fromPolar(double angle, double radius)
{
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

double dot3(const Vector3& a, const Vector3& b)
{
    return a.dot(b);
}

double dot2(const Vector2& a, const Vector2& b)
{
    return dot3(to3D(a), to3D(b));
}

// Points from the first argument to the second, the reverse of reading it as a minus b.
Vector3 difference3(const Vector3& a, const Vector3& b)
{
    return b - a;
}

Vector2 difference2(const Vector2& a, const Vector2& b)
{
    return b - a;
}

namespace {
// Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN. A
// zero-length vector still gives NaN, which fails both comparisons.
double clampedAcos(double cosine)
{
    if (cosine < -1)
        return M_PI;
    if (cosine > 1)
        return 0;
    return std::acos(cosine);
}
} // namespace

double angleBetween3(const Vector3& a, const Vector3& b)
{
    return clampedAcos(a.dot(b) / (a.norm() * b.norm()));
}

double angleBetween2(const Vector2& a, const Vector2& b)
{
    return clampedAcos(a.dot(b) / (a.norm() * b.norm()));
}

// The normal must have unit length, but its sign does not matter: (1,-1) on (0,1) gives (1,1).
Vector2 reflect2(const Vector2& direction, const Vector2& normal)
{
    return direction - 2 * direction.dot(normal) * normal;
}

// Snell's law in vector form for unit vectors; indexRatio is the index on the incoming side over
// that on the far side.
Refraction refract2(const Vector2& direction, const Vector2& normal, double indexRatio)
{
    // A normal that does not face the incoming ray gives no refracted ray.
    const double cosIncidence = -direction.dot(normal);
    if (cosIncidence <= 0)
        return {};
    const double sinSquared = indexRatio * indexRatio * (1 - cosIncidence * cosIncidence);
    // Total internal reflection: ratio 1.5 at cosine 0.6 gives 2.25 * 0.64 = 1.44, and no
    // refracted ray exists.
    if (sinSquared > 1)
        return {};
    const double k = 1 - sinSquared;
    return {true, indexRatio * direction + (indexRatio * cosIncidence - std::sqrt(k)) * normal};
}

// The borders count as inside; low must not exceed high on either axis, or no point qualifies.
bool isInBox2(const Vector2& p, const Vector2& low, const Vector2& high)
{
    return low.x() <= p.x() && p.x() <= high.x() && low.y() <= p.y() && p.y() <= high.y();
}

// Nothing divides by the length of v, so the result is a true distance only for a unit direction.
double distanceToLine2(const Vector2& p, const Vector2& q, const Vector2& v)
{
    return std::abs(cross2d(v, p - q));
}

bool isOnLeftOfLine2(const Vector2& p, const Vector2& q, const Vector2& v)
{
    return cross2d(v, p - q) >= 0;
}

// Collinear points give zero and count as counter-clockwise.
bool isCounterClockwise2(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return cross2d(c - b, a - b) >= 0;
}

Vector3 to3D(const Vector2& v)
{
    return {v.x(), v.y(), 0};
}

Vector2 to2D(const Vector3& v)
{
    return {v.x(), v.y()};
}

Vector3f toFloat3(const Vector3& v)
{
    return v.cast<float>();
}

Vector2f toFloat2(const Vector2& v)
{
    return v.cast<float>();
}

Vector3 toDouble3(const Vector3f& v)
{
    return v.cast<double>();
}

Vector2 toDouble2(const Vector2f& v)
{
    return v.cast<double>();
}

// The index is the position in the table, so reordering entries changes what callers get. Valid
// indices are 0 to 16; others give a null string.
QString shortLabel(int index)
{
    static const char* const labels[] = {"A",  "A%", "dB", "U",  "I",   "S",   "D",   "P",   "T",
                                         "W",  "L",  "H",  "dX", "dY",  "dZ",  "Ang", "Area"};
    if (index < 0 || index >= int(std::size(labels)))
        return QString();
    return QString::fromLatin1(labels[index]);
}

} // namespace hmi

QDebug operator<<(QDebug debug, const hmi::Vector3& point)
{
    const QString text = QStringLiteral("(%1, %2, %3)")
                             .arg(point.x(), 0, 'g', -1)
                             .arg(point.y(), 0, 'g', -1)
                             .arg(point.z(), 0, 'g', -1);
    // QDebug puts quotes around a QString unless the caller has switched them off.
    debug << text;
    return debug;
}
