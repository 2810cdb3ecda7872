/*
 * Answers level and abscissa queries on a family of curves by linear interpolation along a
 * member's points and between neighbouring members. A parameter or an abscissa is first turned
 * into a fractional index; its floor picks the lower neighbour and its fraction is the weight. The
 * sizing rules build on this: they read the settings under the tree lock, derive a vertical
 * offset, and have shiftedPoints blend, shift, tilt and thin the points. Lookups work on the copy
 * taken at construction, while the sizing rules read the context at the time of the call and throw
 * without one.
 */
#include "model/curves/curvefamilyview.h"

#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/geometryexception.h"
#include "model/curves/sizingconstants.h"
#include "model/curves/sizingsettings.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The error a sizing computation reports when the family gives it nothing to work on.
GeometryException curveFamilyViewError()
{
    return GeometryException(GeometryException::DegenerateGeometry, QString());
}

// The negated test also sends NaN to 0. The upper cap is needed because converting a double beyond
// the int range is undefined. 2.7 gives 2, and -0.5 gives 0.
int curveFamilyViewFloor(double u)
{
    if (!(u > 0.0))
        return 0;
    if (u >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(std::floor(u));
}

} // namespace

// x is not limited to the span of the nodes, so a value outside extrapolates: through (0, 10) and
// (1, 20), x = 1.5 gives 25. Callers that must stay inside check the ends first.
double interpolateLinear(double x1, double x2, double y1, double y2, double x)
{
    if (fuzzyIsZero(x2 - x1, sizing::familyTolerance)) {
        logError(QStringLiteral("interpolateLinear: the nodes %1 and %2 share their abscissa").arg(x1).arg(x2));
        return y1;
    }
    return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

// With the list 0, 10, 20, 40 and start 1, x = 25 stops at element 3 and gives 2 + (25 - 20) / (40
// - 20) = 2.25. x = 4 lies below the first searched element and gives 1, the start itself; x = 50
// gives def.
double fractionalIndexOf(const QList<double>& list, int start, double x, double def)
{
    for (int j = std::max(start, 0); j < list.size(); ++j) {
        // Tested before the comparison below, so a value within tolerance of a node gives its
        // whole index and not a fraction just beside it.
        if (fuzzyEqual(list.at(j), x, sizing::familyTolerance))
            return double(j);
        if (x < list.at(j)) {
            if (j == start)
                return double(start);
            return interpolateLinear(list.at(j - 1), list.at(j), double(j - 1), double(j), x);
        }
    }
    return def;
}

// Both lists must ascend in x. For a = (0, 0), (10, 10) and b with abscissas 2, 5 and 12, points
// (2, 2) and (5, 5) are inserted, 12 is skipped as outside a, and (0, 0) is cut as below b's
// start. That leaves abscissas 2, 5 and 10. Ranges that don't overlap leave an empty list.
QList<Vector2> alignPointLists(const QList<Vector2>& a, const QList<Vector2>& b)
{
    if (a.isEmpty() || b.isEmpty())
        return {};
    QList<Vector2> copy = a;
    for (const Vector2& q : b) {
        if (q.x() < copy.first().x() || q.x() > copy.last().x())
            continue;
        int at = 0;
        while (at < copy.size() && copy.at(at).x() < q.x())
            ++at;
        // An abscissa that a already has fails the last test, so no point is doubled.
        if (at > 0 && at < copy.size() && copy.at(at).x() > q.x()) {
            const Vector2& before = copy.at(at - 1);
            const Vector2& after = copy.at(at);
            copy.insert(at, Vector2(q.x(), interpolateLinear(before.x(), after.x(), before.y(), after.y(), q.x())));
        }
    }
    while (!copy.isEmpty() && copy.first().x() < b.first().x())
        copy.removeFirst();
    while (!copy.isEmpty() && copy.last().x() > b.last().x())
        copy.removeLast();
    return copy;
}

// After aligning both ways, each list holds the abscissas of both inputs within their common
// range, so equal positions in the lists stand for equal abscissas and can be blended pairwise.
// Levels 10 and 20 at w = 0.25 give 12.5.
QList<Vector2> blendPointLists(const QList<Vector2>& a, const QList<Vector2>& b, double w)
{
    const QList<Vector2> first = alignPointLists(a, b);
    const QList<Vector2> second = alignPointLists(b, a);
    if (second.isEmpty())
        return first;
    QList<Vector2> blended;
    blended.reserve(first.size());
    for (int i = 0; i < first.size(); ++i) {
        // Should the second list be shorter, its last point stands in for the rest, which keeps
        // the index valid.
        const Vector2& other = second.at(std::min(i, int(second.size()) - 1));
        blended.append(Vector2(first.at(i).x(), interpolateLinear(0.0, 1.0, first.at(i).y(), other.y(), w)));
    }
    return blended;
}

// The distance is measured from the last kept point, not from the direct predecessor. With spacing
// 2, positions 0, 1, 2.5, 3 and 4.5 keep 0, 2.5 and 4.5. The final point gets no exception and is
// dropped when it is too close.
AxisPointList thinPoints(const AxisPointList& points, double spacing)
{
    AxisPointList kept;
    for (const AxisPoint& point : points) {
        if (kept.isEmpty() || point.position - kept.last().position >= spacing)
            kept.append(point);
    }
    return kept;
}

double abscissaAtPointIndex(const CurveRecord& record, double t)
{
    const QList<Vector2>& points = record.points();
    if (points.isEmpty())
        return 0.0;
    // Answering both ends here and below keeps j + 1 within the points for the interpolation, and
    // a record with a single point never reaches it.
    if (t >= double(points.size() - 1))
        return points.last().x();
    if (t <= 0.0)
        return points.first().x();
    const int j = curveFamilyViewFloor(t);
    return interpolateLinear(double(j), double(j + 1), points.at(j).x(), points.at(j + 1).x(), t);
}

QSharedPointer<CurveFamilyView> CurveFamilyView::make(const SizingContextHolder& holder)
{
    CurveFamily family;
    if (holder.context) {
        ParamSysLocker locker;
        family = holder.context->family();
    }
    return QSharedPointer<CurveFamilyView>::create(holder.context, family);
}

// Keys and members are read from m_family, which is declared before them and so initialised first.
// The lookups rely on key i and member i belonging together.
CurveFamilyView::CurveFamilyView(QSharedPointer<SizingContext> context, CurveFamily family)
    : m_context(std::move(context))
    , m_family(std::move(family))
    , m_keys(m_family.keys())
    , m_members(m_family.values())
{
}

// Index zero does not count as past the last even in a family of one, where the last index is 0
// too. Callers then interpolate with a weight of about zero, which leaves the first member's
// level.
bool CurveFamilyView::isAtOrPastLast(double x) const
{
    return !fuzzyIsZero(x, sizing::familyTolerance) && x >= lastIndex();
}

double CurveFamilyView::parameterAt(int i) const
{
    return i >= 0 && i < size() ? m_keys.at(i) : 0.0;
}

// Counts the keys at or below x, but gives at least 1, even for an empty family. With keys 0, 5
// and 10, x = 7 gives 2, x = 12 gives 3 and x = -1 gives 1.
int CurveFamilyView::countUpTo(double x) const
{
    const int n = size();
    if (n <= 1)
        return 1;
    if (m_keys.at(n - 1) <= x)
        return n;
    int i = n - 1;
    while (i > 0 && x < m_keys.at(i))
        --i;
    return i == 0 ? 1 : i + 1;
}

// With keys 0, 5, 10 and 20, every x from 0 up to 10 gives 1, 15 and 20 give 2, and 25 gives 3.
// Once there are two members, 0 is returned only for x below the first key. Above the third key
// the result is the last key strictly below x.
int CurveFamilyView::indexBelow(double x) const
{
    const int n = size();
    if (n == 0 || x < m_keys.at(0))
        return 0;
    if (n < 3)
        return n - 1;
    if (x <= m_keys.at(2))
        return 1;
    for (int i = 3; i < n; ++i) {
        if (m_keys.at(i) >= x)
            return i - 1;
    }
    return n - 1;
}

CurveRecord CurveFamilyView::curveAt(int i) const
{
    return i >= 0 && i < size() ? m_members.at(i) : CurveRecord();
}

double CurveFamilyView::lastPointIndex(int i) const
{
    if (i < 0 || i >= size() || m_members.at(i).isEmpty())
        return 0.0;
    return double(m_members.at(i).points().size() - 1);
}

Vector2 CurveFamilyView::pointAt(int i, int j) const
{
    if (i < 0 || i >= size() || m_members.at(i).isEmpty())
        return Vector2(0.0, 0.0);
    const QList<Vector2>& points = m_members.at(i).points();
    // The clamp lets callers ask for point j + 1 beyond the end and get the last point again.
    return points.at(std::clamp(j, 0, int(points.size()) - 1));
}

// Finds the first valley, not the lowest point of the whole curve. A rise within the tolerance
// does not end the search: with a tolerance of 1, levels 5, 3, 3.5, 2, 6, 1 give 2, since 6 ends
// the walk before 1 is seen.
double CurveFamilyView::firstMinimumLevel(int i) const
{
    if (i < 0 || i >= size() || m_members.at(i).isEmpty())
        return 0.0;
    const QList<Vector2>& points = m_members.at(i).points();
    double best = points.first().y();
    for (const Vector2& point : points) {
        if (point.y() < best)
            best = point.y();
        else if (point.y() > best + double(sizing::riseTolerance))
            break;
    }
    return best;
}

double CurveFamilyView::firstMinimumLevelAt(double u) const
{
    const int i = curveFamilyViewFloor(u);
    const double level = firstMinimumLevel(i);
    // The last member has no upper neighbour; firstMinimumLevel would give 0 for it and pull the
    // result towards zero.
    if (isAtOrPastLast(u))
        return level;
    return interpolateLinear(double(i), double(i + 1), level, firstMinimumLevel(i + 1), u);
}

double CurveFamilyView::levelAtPointIndex(int i, double t) const
{
    const int j = curveFamilyViewFloor(t);
    const double level = pointAt(i, j).y();
    if (t >= lastPointIndex(i))
        return level;
    return interpolateLinear(double(j), double(j + 1), level, pointAt(i, j + 1).y(), t);
}

// Blends the members at the same fractional point index t, unlike levelAtIndex, which blends them
// at the same abscissa. Below u = 1 the first member is used alone.
double CurveFamilyView::abscissaAt(double u, double t) const
{
    const int n = size();
    if (n == 0)
        return 0.0;
    if (u < 1.0)
        return abscissaAtPointIndex(m_members.at(0), t);
    if (u < double(n - 1)) {
        const int i = curveFamilyViewFloor(u);
        return interpolateLinear(double(i), double(i + 1), abscissaAtPointIndex(m_members.at(i), t),
                                 abscissaAtPointIndex(m_members.at(i + 1), t), u);
    }
    return abscissaAtPointIndex(m_members.at(n - 1), t);
}

// For abscissas 10, 20 and 40, x = 30 gives 1.5. An x beyond either end gives 0, the first point.
double CurveFamilyView::pointIndexOf(int i, double x) const
{
    QList<double> abscissas;
    if (i >= 0 && i < size()) {
        for (const Vector2& point : m_members.at(i).points())
            abscissas.append(point.x());
    }
    return fractionalIndexOf(abscissas, 0, x, 0.0);
}

// With keys 0, 5 and 10, 0 gives 0, 3 gives 1, 7.5 gives 1.5 and 12 gives 0. As the search starts
// at 1, no result lies strictly between 0 and 1, which fits the callers that treat an index below
// 1 as the first member alone.
double CurveFamilyView::parameterIndexOf(double p) const
{
    if (fuzzyIsZero(p, sizing::familyTolerance))
        return 0.0;
    return fractionalIndexOf(m_keys, 1, p, 0.0);
}

void CurveFamilyView::requireMembers() const
{
    if (m_keys.isEmpty())
        throw curveFamilyViewError();
}

double CurveFamilyView::memberLevel(int i, double x) const
{
    return levelAtPointIndex(i, pointIndexOf(i, x));
}

double CurveFamilyView::curveLevelAt(int k, double x) const
{
    requireMembers();
    return memberLevel(k, x);
}

double CurveFamilyView::levelAt(double p, double x) const
{
    requireMembers();
    return levelAtIndex(parameterIndexOf(p), x);
}

double CurveFamilyView::levelAtIndex(double u, double x) const
{
    if (u < 1.0)
        return memberLevel(0, x);
    const int i = curveFamilyViewFloor(u);
    const double level = memberLevel(i, x);
    if (isAtOrPastLast(u))
        return level;
    return interpolateLinear(double(i), double(i + 1), level, memberLevel(i + 1, x), u);
}

// A parameter between two keys takes the start of the lower member, without blending; maxAbscissa
// treats the end the same way.
double CurveFamilyView::minAbscissa(double p) const
{
    return abscissaAt(std::floor(parameterIndexOf(p)), 0.0);
}

double CurveFamilyView::maxAbscissa(double p) const
{
    const int i = curveFamilyViewFloor(parameterIndexOf(p));
    return abscissaAt(double(i), lastPointIndex(i));
}

SizingContext& CurveFamilyView::requiredContext() const
{
    if (!m_context)
        throw Exception(QStringLiteral("The sizing curve's scan is gone"), InternalError);
    return *m_context;
}

// Each point moves left by the shift, and its level drops by dy and gains twice the moved position
// times k. With shift 2, dy 5 and k 0.5, the point (12, 30) lands at 10 with level 25 + 10 = 35.
AxisPointList CurveFamilyView::shiftedPoints(double u, double dy, double k) const
{
    SizingContext& context = requiredContext();
    QList<Vector2> source;
    if (u < 1.0) {
        source = curveAt(0).points();
    } else {
        const int i = curveFamilyViewFloor(u);
        if (isAtOrPastLast(u))
            source = curveAt(i).points();
        else
            source = blendPointLists(curveAt(i).points(), curveAt(i + 1).points(), u - double(i));
    }
    // Read once for the whole list: the points of one curve share one shift.
    const double shift = context.scanOffset() * context.scanVelocity() * double(sizing::offsetFactor);
    AxisPointList points;
    points.reserve(source.size());
    for (const Vector2& point : source) {
        const double x = point.x() - shift;
        points.append(AxisPoint{x, context.indexOf(x), (point.y() - dy) + 2.0 * x * k});
    }
    // Thinning comes last because the spacing applies to the points of the blended curve, which
    // holds the abscissas of both members. It can leave fewer points than the callers demand.
    return thinPoints(points, context.minimumSpacing() * double(sizing::minimumSpacingFactor));
}

AxisPointList CurveFamilyView::computePoints() const
{
    SizingContext& context = requiredContext();
    double parameter = 0.0;
    double offset = 0.0;
    double coefficient = 0.0;
    double referenceCoefficient = 0.0;
    {
        // All four values are read under one lock so that they belong to the same state of the
        // tree.
        ParamSysLocker locker;
        SizingSettingsNode& settings = context.settings();
        parameter = settings.familyParameter.value();
        offset = settings.calibratedOffset.value();
        coefficient = context.partCoefficient();
        referenceCoefficient = settings.referenceCoefficient.value();
    }
    const double u = parameterIndexOf(parameter);
    const double nearField = nearFieldLength();
    const double minimum = firstMinimumLevelAt(u);
    // Stored before the point count is checked, so the reference level changes even when this call
    // ends in the exception.
    context.storeReferenceLevel(2.0 * nearField * coefficient + minimum + offset);
    AxisPointList points = shiftedPoints(u, 2.0 * nearField * referenceCoefficient + minimum, coefficient);
    if (points.size() < 3)
        throw curveFamilyViewError();
    return points;
}

AxisPointList CurveFamilyView::storedPoints(double parameter) const
{
    SizingContext& context = requiredContext();
    double stored = 0.0;
    double offset = 0.0;
    double coefficient = 0.0;
    double referenceCoefficient = 0.0;
    {
        ParamSysLocker locker;
        SizingSettingsNode& settings = context.settings();
        stored = settings.storedLevel.value();
        offset = settings.calibratedOffset.value();
        coefficient = context.partCoefficient();
        referenceCoefficient = settings.referenceCoefficient.value();
    }
    const double nearField = nearFieldLength();
    // The bracket undoes the sum computePoints stores as reference level, to get the minimum back
    // without searching the family. With near field 10, coefficient 0.5, minimum 20 and offset 3
    // that sum is 33, and 33 - 3 - 10 gives 20 again.
    const double dy = 2.0 * nearField * referenceCoefficient + (stored - offset - 2.0 * nearField * coefficient);
    AxisPointList points = shiftedPoints(parameterIndexOf(parameter), dy, coefficient);
    if (points.size() < 3)
        throw curveFamilyViewError();
    return points;
}

double CurveFamilyView::nearFieldLength() const
{
    SizingContext& context = requiredContext();
    const double diameter = context.settings().diameter.current();
    const double frequency = context.probeFrequency();
    const double velocity = context.scanVelocity() * sizing::nearFieldVelocityFactor;
    if (frequency < 0.0)
        return -1.0;
    // A velocity of zero or none would make the near field endless: no value then.
    const double divisor = velocity * sizing::nearFieldDivisor;
    if (!std::isfinite(divisor) || divisor <= 0.0)
        return -1.0;
    const double length = frequency * diameter * diameter / divisor;
    // Catches a product that overflowed. A length of exactly 0, from a zero diameter or frequency,
    // still counts as a result.
    if (!std::isfinite(length) || length < 0.0)
        return -1.0;
    return length;
}

double CurveFamilyView::referenceParameter() const
{
    SizingContext& context = requiredContext();
    const double frequency = context.probeFrequency();
    // Applies to every mode, including the two that don't use the frequency.
    if (frequency < 0.0)
        return -1.0;
    int mode = -1;
    double user = 0.0;
    {
        ParamSysLocker locker;
        mode = context.settings().referenceMode.value();
        user = context.settings().userParameter.value();
    }
    switch (mode) {
    case 0:
        return sizing::fixedReference;
    case 2:
        return user;
    case 1: {
        // A frequency of 0 passes the test above and leaves lambda infinite or no number; the
        // checks on w turn a result that isn't finite into -1.
        const double lambda = context.scanVelocity() * sizing::unitFactor / frequency;
        const double w = computedReferenceParameter(lambda, context.position());
        if (fuzzyEqual(w, -1.0, sizing::familyTolerance) || w < 0.0 || fuzzyIsZero(w, sizing::familyTolerance)
            || !std::isfinite(w))
            return -1.0;
        return w * sizing::unitFactor;
    }
    default:
        return -1.0;
    }
}

// The user parameter must clearly exceed the scaled lambda and the position the minimum spacing,
// else the answer is -1. Written as negated comparisons, both tests also refuse NaN.
double CurveFamilyView::computedReferenceParameter(double lambda, double position) const
{
    SizingContext& context = requiredContext();
    if (!(context.minimumSpacing() < position))
        return -1.0;
    double user = 0.0;
    {
        ParamSysLocker locker;
        user = context.settings().userParameter.value();
    }
    const double scaled = double(sizing::lambdaFactor) * lambda;
    if (!(scaled < user) || fuzzyEqual(scaled, user, sizing::familyTolerance))
        return -1.0;
    // The nested root makes the result grow with the fourth root of user parameter and position,
    // but with the square root of lambda: sixteen times the position doubles it, as does four
    // times lambda.
    return sizing::rootFactor
           * std::sqrt(lambda * std::sqrt((user / sizing::rootDivisor) * (position / sizing::rootDivisor)));
}

} // namespace hmi::model
