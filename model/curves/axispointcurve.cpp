/*
 * Holds a curve as points along an axis, edits them, and reads them back as single values,
 * limit-clipped points or a display polyline. Moves and steps put the wanted index or value to the
 * host's rules, rebuild the point through the axis and then level the first point with the second
 * unless the host lets the start differ. A display is built from freshly read limits, the clipped
 * points and a start segment, and cached beside its inputs. Clipping relies on the limits last
 * read, which clearCache sets back to zero. Nested calls take ParamSysLocker again, so it must
 * allow that.
 */
#include "model/curves/axispointcurve.h"

#include "base/basicvalues.h"
#include "model/curves/axismapping.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::model {

namespace {

// Truncation that never converts what an int cannot hold (no number: 0).
int axisPointCurveTruncated(double value)
{
    if (std::isnan(value))
        return 0;
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined: 1e12 gives 2147483647. Truncation goes towards zero, so 2.7 gives 2 and -2.7
    // gives -2.
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// The crossings of the limits lo and hi strictly inside the segment p1 → p2, in the order
// the segment meets them.
void axisPointCurveCrossings(const AxisPoint& p1, const AxisPoint& p2, double lo, double hi, AxisPointList& out)
{
    const double a = p1.value;
    const double b = p2.value;
    if (a == b)
        return;
    auto crossing = [&](double limit) {
        const double t = (limit - a) / (b - a);
        // Ends that lie exactly on a limit (t of 0 or 1) are left to the caller, which adds the
        // points themselves. The negated test also drops a NaN.
        if (!(t > 0.0 && t < 1.0))
            return;
        out.append(AxisPoint{p1.position + (p2.position - p1.position) * t,
                             axisPointCurveTruncated(p1.index + (double(p2.index) - p1.index) * t), limit});
    };
    // A rising segment meets lo first and a falling one hi first. From -5 to 15 with limits 0 and
    // 10, t is 0.25 and then 0.75.
    if (b > a) {
        crossing(lo);
        crossing(hi);
    } else {
        crossing(hi);
        crossing(lo);
    }
}

} // namespace

AxisCurveHost::~AxisCurveHost() = default;

bool AxisCurveHost::stepPoint(const AxisPoint& point, const AxisPoint* /*previous*/, const AxisPoint* /*next*/,
                              int steps, double lower, double upper, int& index, double& value) const
{
    const double step = valueStep();
    // std::clamp is undefined when its lower bound exceeds its upper one, so such limits are
    // refused before it runs.
    if (!std::isfinite(step) || lower > upper)
        return false;
    index = point.index;
    // With a step of 0.5, three steps down from 1.0 give -0.5, which a lower limit of 0 raises to
    // 0.
    value = std::clamp(point.value + double(steps) * step, lower, upper);
    return std::isfinite(value);
}

// The host is a plain pointer that the curve does not delete, so it must outlive the calls made
// through it. It may be null; the editing methods test for that.
AxisPointCurve::AxisPointCurve(int id, QSharedPointer<AxisMapping> axis, AxisCurveHost* host)
    : OwnedItemList(id, std::move(axis), nullptr)
    , m_host(host)
{
}

AxisPointCurve::~AxisPointCurve() = default;

double AxisPointCurve::interpolate(const AxisPoint& p1, const AxisPoint& p2, int n)
{
    // Two points on one index would make the division below divide by zero.
    if (p1.index == p2.index)
        return p2.value;
    // The indices are widened to double before subtracting, so distant ones cannot overflow an
    // int. Between index 10 with value 2 and index 20 with value 6, n = 15 gives t = 0.5 and value
    // 4. An n outside the two points extrapolates the same line.
    const double t = (double(n) - p1.index) / (double(p2.index) - p1.index);
    return p1.value + (p2.value - p1.value) * t;
}

double AxisPointCurve::valueAtIndex(int n) const
{
    const AxisPointList& list = points();
    if (list.isEmpty())
        return 0.0;
    // The curve runs on flat beyond both ends, so only an n between the first and last index
    // reaches the interpolation.
    if (n > list.last().index)
        return list.last().value;
    if (n <= list.first().index)
        return list.first().value;
    const int at = lowerBound(n);
    if (at == 0)
        return list.first().value;
    return interpolate(list.at(at - 1), list.at(at), n);
}

AxisPoint AxisPointCurve::makePoint(int index, double value) const
{
    return AxisPoint{axis()->valueAt(index), index, value};
}

AxisPoint AxisPointCurve::pointAtIndex(int i, int n, double fallback) const
{
    const AxisPointList& list = points();
    // Here i names the segment that ends at point i. 0 stands for the stretch before the first
    // point and takes that point's value, while an i past the list takes the fallback. With fewer
    // than two points there is no segment, and a default point comes back.
    if (i != 0 && list.size() < 2)
        return AxisPoint{};
    double value = fallback;
    if (i == 0)
        value = list.isEmpty() ? fallback : list.first().value;
    else if (i < list.size())
        value = interpolate(list.at(i - 1), list.at(i), n);
    return makePoint(n, value);
}

AxisPoint AxisPointCurve::firstPointClamped() const
{
    AxisPoint point = points().first();
    // The list must not be empty here. Unlike std::clamp, this min-then-max form is defined for
    // crossed limits too, where the lower one wins.
    point.value = std::max(std::min(point.value, m_upper), m_lower);
    return point;
}

AxisPoint AxisPointCurve::lastPointClamped() const
{
    AxisPoint point = points().last();
    point.value = std::max(std::min(point.value, m_upper), m_lower);
    return point;
}

void AxisPointCurve::readLimits()
{
    hmi::param::ParamSysLocker locker;
    axis()->gainLimits(id(), &m_lower, &m_upper);
}

void AxisPointCurve::clearCache()
{
    m_lower = 0.0;
    m_upper = 0.0;
    m_display.clear();
    m_displaySource.clear();
    m_displayCount = 0;
    m_displayLastIndex = 0;
    m_displayLower = 0.0;
    m_displayUpper = 0.0;
    m_displayStart = 0;
}

AxisPointList AxisPointCurve::clippedPoints()
{
    if (isEmpty())
        return {};
    readLimits();
    return clippedWithinLimits();
}

AxisPointList AxisPointCurve::clippedWithinLimits() const
{
    const AxisPointList& list = points();
    if (list.isEmpty())
        return {};
    AxisPointList clipped;
    // With limits 0 and 10, the points (0, -5) and (10, 15), given as index and value, become (0,
    // 0), (2, 0), (7, 10) and (10, 10): both ends are clamped, and the crossings at 2.5 and 7.5
    // are truncated to whole indices.
    clipped.append(firstPointClamped());
    for (int i = 1; i < list.size(); ++i) {
        axisPointCurveCrossings(list.at(i - 1), list.at(i), m_lower, m_upper, clipped);
        if (m_lower <= list.at(i).value && list.at(i).value <= m_upper)
            clipped.append(list.at(i));
    }
    clipped.append(lastPointClamped());
    // Of neighbours on one index the earlier survives. This removes the last point's second copy,
    // which arises when it lies within the limits, and crossings truncated onto the point before
    // them. Going backwards keeps the positions still to be visited unchanged.
    for (int i = clipped.size() - 1; i > 0; --i) {
        if (clipped.at(i).index == clipped.at(i - 1).index)
            clipped.removeAt(i);
    }
    while (clipped.size() > clippedLimit)
        clipped.removeLast();
    return clipped;
}

int AxisPointCurve::appendPoint()
{
    const AxisPointList& list = points();
    if (list.size() >= pointLimit)
        return -1;
    AxisPoint point;
    {
        hmi::param::ParamSysLocker locker;
        // The points ascend along the axis: a new one goes after the last, towards the end.
        const double maximum = axis()->maximum();
        // Each new point goes halfway from the last one to the axis maximum. On an axis from 0 to
        // 100 the first lands at 50, the next at 75 and then 87.5. The first has value 0, later
        // ones repeat the last value.
        if (list.isEmpty()) {
            const double minimum = axis()->minimum();
            point.position = maximum + (minimum - maximum) * double(appendShare);
            point.value = 0.0;
        } else {
            const AxisPoint& last = list.last();
            if (last.index >= axis()->count())
                return -1;
            point.position = last.position + (maximum - last.position) * double(appendShare);
            point.value = last.value;
        }
        point.index = axis()->indexOf(point.position);
    }
    // A second point on the last one's index would have no slope to it.
    if (!list.isEmpty() && point.index == list.last().index)
        return -1;
    mutablePoints().append(point);
    if (m_host)
        m_host->pointListChanged(id());
    clearCache();
    return size() - 1;
}

void AxisPointCurve::applyFlatStart()
{
    // Only the first point's value changes, never the second's. The cache is not cleared here;
    // displayPoints notices the edit because it compares the points with those it was built from.
    if (size() < 2 || hasFlatStart() || !m_host || m_host->startMayDiffer())
        return;
    AxisPoint first = points().first();
    first.value = points().at(1).value;
    setPointAt(0, first);
    m_host->pointChanged(id(), 0);
}

void AxisPointCurve::movePoint(int i, int delta)
{
    if (i <= 0 || i >= size())
        return;
    hmi::param::ParamSysLocker locker;
    readLimits();
    const int least = displayStartIndex();
    // This is a copy, since the list entry is replaced below while the old value is still needed.
    const AxisPoint point = points().at(i);
    // Adding as doubles keeps a large delta from overflowing an int. The sum is then held at or
    // above the first index the display shows.
    double target = double(point.index) + double(delta);
    if (target < least)
        target = least;
    const AxisPoint* previous = i > 1 ? &points().at(i - 1) : nullptr;
    const AxisPoint* next = i + 1 < size() ? &points().at(i + 1) : nullptr;
    if (!m_host || !m_host->acceptMove(point, previous, next, target))
        return;
    const int index = axisPointCurveTruncated(target);
    setPointAt(i, makePoint(index, point.value));
    applyFlatStart();
    if (m_host)
        m_host->pointChanged(id(), 0);
    clearCache();
}

void AxisPointCurve::stepPoint(int i, int steps)
{
    if (i <= 0 || i >= size() || !m_host)
        return;
    hmi::param::ParamSysLocker locker;
    const double step = m_host->valueStep();
    if (fuzzyEqualDefault(step, 0.0))
        return;
    readLimits();
    const AxisPoint point = points().at(i);
    const AxisPoint* previous = &points().at(i - 1);
    const AxisPoint* next = i + 1 < size() ? &points().at(i + 1) : nullptr;
    // Both results start from the point's present state, so a host rule that sets only one of them
    // leaves the other as it was.
    int index = point.index;
    double value = point.value;
    if (!m_host->stepPoint(point, previous, next, steps, m_lower, m_upper, index, value))
        return;
    setPointAt(i, makePoint(index, value));
    applyFlatStart();
    m_host->pointChanged(id(), 0);
    clearCache();
}

int AxisPointCurve::insertPoint(const AxisPoint& point)
{
    int at = OwnedItemList::insertPoint(point);
    if (size() > 1 && m_host) {
        // The new point wins over neighbours that are too close: with a spacing of 5, inserting at
        // 17 removes a point at 20 but keeps one at 10. The loop stops at position 1, so it does
        // not pick the first point for removal, and each removal below the new point shifts the
        // returned position down.
        const qint64 spacing = m_host->minimumSpacing();
        for (int i = size() - 1; i >= 1; --i) {
            if (i == at)
                continue;
            if (std::abs(qint64(points().at(i).index) - point.index) < spacing) {
                removeAt(i);
                if (i < at)
                    --at;
            }
        }
    }
    return at;
}

void AxisPointCurve::insertPointAt(double coordinate, double value)
{
    hmi::param::ParamSysLocker locker;
    const double step = m_host ? m_host->valueStep() : 0.0;
    if (step == 0.0 || !std::isfinite(step)) {
        value = unsteppedValue;
    } else {
        // Rounds to the nearest multiple of the step, with halves going away from zero. With a
        // step of 0.5, 1.3 gives (0.25 + 1.3) / 0.5 = 3.1, so 3 steps and 1.5; -1.3 gives -1.5.
        const double sign = value < 0.0 ? -1.0 : 1.0;
        // Clamped before the truncation: no conversion sees what it cannot hold.
        const double steps = std::trunc(std::min((step * stepRounding + std::abs(value)) / step,
                                                 double(std::numeric_limits<qint64>::max())));
        value = sign * steps * step;
    }
    const int at = insertPoint(makePoint(axis()->indexOf(coordinate), value));
    // Thinning out close neighbours can empty the list through removeAt, so the returned position
    // may no longer exist.
    if (at < 0 || at >= size())
        return;
    const AxisPoint point = points().at(at);
    const AxisPoint* previous = at > 0 ? &points().at(at - 1) : nullptr;
    const AxisPoint* next = at + 1 < size() ? &points().at(at + 1) : nullptr;
    double target = point.index;
    // Here a refusal by the host leaves the inserted point where it is; only an accepted target on
    // another index moves it.
    if (m_host && m_host->acceptMove(point, previous, next, target) && axisPointCurveTruncated(target) != point.index)
        setPointAt(at, makePoint(axisPointCurveTruncated(target), point.value));
    applyFlatStart();
}

void AxisPointCurve::removeAt(int i)
{
    if (i < 0 || i >= size())
        return;
    OwnedItemList::removeAt(i);
    // A single remaining point is removed as well, so a removal leaves either no points or at
    // least two.
    if (size() == 1)
        OwnedItemList::removeAt(0);
    // Removing the second point gives the first a new neighbour, whose value it may have to take
    // over.
    if (i == 1)
        applyFlatStart();
    notifySizeChanged();
}

void AxisPointCurve::removeRange(int a, int b)
{
    // Both bounds are inclusive and the first point is not tested. With points at 0, 10, 20 and
    // 30, the range 10 to 20 leaves 0 and 30, while 0 to 30 empties the curve, because removeAt
    // drops the last one left. The size is tested again since one call can remove two points.
    for (int i = size() - 1; i >= 1; --i) {
        if (i < size() && points().at(i).index >= a && points().at(i).index <= b)
            removeAt(i);
    }
}

bool AxisPointCurve::hasFlatStart() const
{
    return size() >= 2 && fuzzyEqualDefault(points().at(0).value, points().at(1).value);
}

int AxisPointCurve::firstIndexNotNegative() const
{
    const AxisPointList& list = points();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).index >= 0)
            return i;
    }
    // 0 is also the answer for an empty list or one with only negative indices, so it does not
    // prove that such a point exists.
    return 0;
}

void AxisPointCurve::anchorStart()
{
    if (isEmpty())
        return;
    normalise();
    const int start = axis()->indexOf(0.0);
    // A curve that begins after coordinate 0 gets an extra point there with the first point's
    // value, which makes the added stretch flat.
    if (start < points().first().index)
        insertPoint(makePoint(start, points().first().value));
    applyFlatStart();
}

int AxisPointCurve::displayStartIndex() const
{
    hmi::param::ParamSysLocker locker;
    const int count2 = axis()->count2();
    // The cast avoids integer division, which would lose the fraction before ceil: a current index
    // of 25 with a second count of 10 gives 3.
    return count2 > 0 ? axisPointCurveTruncated(std::ceil(double(axis()->currentIndex()) / count2)) : 0;
}

AxisPointList AxisPointCurve::resampleUpTo(const AxisPointList& list, int& position, int n) const
{
    position = std::max(position, 0);
    double value = 0.0;
    if (position < list.size())
        value = list.at(position).value;
    else if (!list.isEmpty())
        value = list.last().value;
    // Each pass overwrites the value, so the segment that holds n decides. For points (0, 0) and
    // (10, 10) with n = 5, the result is (0, 5) and (5, 5), and position ends at 1. Past the last
    // point its value is carried on.
    while (position < list.size() && list.at(position).index < n) {
        value = position + 1 < list.size() ? interpolate(list.at(position), list.at(position + 1), n)
                                           : list.at(position).value;
        ++position;
    }
    AxisPointList out{makePoint(0, value)};
    if (position >= list.size() || list.at(position).value != value)
        out.append(makePoint(n, value));
    return out;
}

AxisPointList AxisPointCurve::startSegment(const AxisPointList& list, int& position) const
{
    position = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).index >= 0) {
            position = i;
            break;
        }
    }
    const int first = displayStartIndex();
    // If the first point with an index of 0 or more is already at or beyond the display's start,
    // one point at index 0 with its value is enough; the line to it is flat.
    if (position >= list.size() || list.at(position).index >= first)
        return {makePoint(0, position < list.size() ? list.at(position).value : 0.0)};
    return resampleUpTo(list, position, first);
}

AxisPointList AxisPointCurve::displayPoints(int n)
{
    if (n <= 0 || isEmpty())
        return {};
    hmi::param::ParamSysLocker locker;
    readLimits();
    const int start = displayStartIndex();
    // The limits and start index are read again before this test, since they can change without an
    // edit to the curve.
    if (!m_display.isEmpty() && m_displayCount == n && m_displayLastIndex == points().last().index
        && m_displayLower == m_lower && m_displayUpper == m_upper && m_displayStart == start
        && m_displaySource == points())
        return m_display;
    const AxisPointList clipped = clippedWithinLimits();
    int position = 0;
    // The start segment holds at least one point, so the calls to last() below are valid. Clipped
    // points that do not lie beyond it are skipped, which keeps the indices strictly ascending.
    AxisPointList display = startSegment(clipped, position);
    for (; position < clipped.size() && clipped.at(position).index < n; ++position) {
        if (clipped.at(position).index > display.last().index)
            display.append(clipped.at(position));
    }
    // A display that starts beyond its own end shows no more than its first point.
    while (display.size() > 1 && display.last().index >= n)
        display.removeLast();
    if (display.last().index < n - 1) {
        // The curve's own value there (what pointAtIndex gives on the segment holding it,
        // and also on a curve of one point), within the limits like the clipped points.
        AxisPoint end = makePoint(n - 1, valueAtIndex(n - 1));
        end.value = std::max(std::min(end.value, m_upper), m_lower);
        display.append(end);
    }
    m_display = display;
    m_displaySource = points();
    m_displayCount = n;
    m_displayLastIndex = points().last().index;
    m_displayLower = m_lower;
    m_displayUpper = m_upper;
    m_displayStart = start;
    return display;
}

void AxisPointCurve::notifySizeChanged()
{
    // The cache goes first, so a host that asks for the display while being told gets a rebuilt
    // one.
    clearCache();
    if (m_host)
        m_host->sizeChanged(id());
}

} // namespace hmi::model
