/*
 * Answers where a point may lie between two anchors by intersecting fixed x and y ranges with a
 * cone from each anchor. One query cuts this region at a given x and yields a y range, another
 * cuts it at a given y and yields an x range; clamping, snapping, stepping and the containment
 * test are built on these cuts. An anchor narrows the results only once it has been set, so
 * anchors belong before the queries that should respect them. A range whose lower end exceeds its
 * upper end means that nothing fits.
 */
#include "model/config/slopewindow.h"

#include "base/exception.h"
#include "model/config/encoderaxisnode.h"

#include <algorithm>
#include <cmath>

namespace hmi::model {

SlopeWindow::SlopeWindow(double slope, double margin, const int xRange[2], const double yRange[2])
    : m_slope(slope)
    , m_margin(margin)
    , m_xFirst(xRange[0])
    , m_xLast(xRange[1])
    , m_yLow(yRange[0])
    , m_yHigh(yRange[1])
{
    // Written as a negated comparison so that NaN is rejected too. The slope is later a divisor,
    // so zero must not get through.
    if (!(slope > 0.0))
        throw Exception(QStringLiteral("The slope of a path window must be above 0, not %1").arg(slope), ValueError);
}

// Copies both coordinates, so the caller's array need not outlive the call. A second call moves
// the anchor.
void SlopeWindow::setAnchorA(const double point[2])
{
    m_anchorA[0] = point[0];
    m_anchorA[1] = point[1];
    m_hasAnchorA = true;
}

void SlopeWindow::setAnchorB(const double point[2])
{
    m_anchorB[0] = point[0];
    m_anchorB[1] = point[1];
    m_hasAnchorB = true;
}

// With slope 0.5 and A at (10, 3), x = 14 gives d = 2 and y from 1 to 5. At x = 8, d is -1 and the
// bounds cross as 4 and 2, which marks the wrong side of A. For B the signs are swapped, since d
// is negative to its left.
std::pair<double, double> SlopeWindow::yBoundsAt(double x) const
{
    double low = m_yLow;
    double high = m_yHigh;
    if (m_hasAnchorA) {
        const double d = (x - m_anchorA[0]) * m_slope;
        low = std::max(low, m_anchorA[1] - d);
        high = std::min(high, m_anchorA[1] + d);
    }
    if (m_hasAnchorB) {
        const double d = (x - m_anchorB[0]) * m_slope;
        low = std::max(low, m_anchorB[1] + d);
        high = std::min(high, m_anchorB[1] - d);
    }
    return {low, high};
}

void SlopeWindow::clampY(double point[2], const double& delta) const
{
    const auto [low, high] = yBoundsAt(point[0]);
    // The upper bound is applied last, so it wins when the bounds have crossed.
    point[1] = std::min(std::max(point[1] + delta, low), high);
}

std::pair<int, int> SlopeWindow::xLimits() const
{
    int first = m_xFirst;
    int last = m_xLast;
    if (m_hasAnchorA)
        first = std::max(first, saturatedInt(m_anchorA[0] + m_margin));
    if (m_hasAnchorB)
        last = std::min(last, saturatedInt(m_anchorB[0] - m_margin));
    return {first, last};
}

std::pair<int, int> SlopeWindow::xLimitsAt(double y) const
{
    auto [first, last] = xLimits();
    if (m_hasAnchorA) {
        // The larger of the two candidates counts, whether y lies above or below A. With slope 0.5
        // and A at (10, 3), y = 4.2 gives d = 2.4 and candidates 13 and 8, so x starts at 13; at
        // 12 the cone reaches only 4. Rounding up here and down for B keeps whole positions inside
        // the cones.
        const double d = (y - m_anchorA[1]) / m_slope;
        first = std::max({first, saturatedInt(std::ceil(m_anchorA[0] + d)), saturatedInt(std::ceil(m_anchorA[0] - d))});
    }
    if (m_hasAnchorB) {
        const double d = (y - m_anchorB[1]) / m_slope;
        last = std::min({last, saturatedInt(std::floor(m_anchorB[0] + d)), saturatedInt(std::floor(m_anchorB[0] - d))});
    }
    return {first, last};
}

void SlopeWindow::snapPoint(double point[2]) const
{
    const auto [first, last] = xLimits();
    const int x = saturatedInt(point[0]);
    // Halving before adding keeps the midpoint from overflowing int. An x already within the
    // limits keeps its fraction.
    if (x < first || x > last)
        point[0] = x >= first / 2 + last / 2 ? last : first;
    // Must follow the x correction, because the y bounds depend on the x finally chosen.
    const auto [low, high] = yBoundsAt(point[0]);
    if (point[1] < low || point[1] > high)
        point[1] = point[1] >= snapWeight * low + snapWeight * high ? high : low;
}

bool SlopeWindow::contains(const double point[2]) const
{
    const auto [first, last] = xLimitsAt(point[1]);
    const int x = saturatedInt(point[0]);
    if (x < first || x > last)
        return false;
    const auto [low, high] = yBoundsAt(point[0]);
    return point[1] >= low && point[1] <= high;
}

void SlopeWindow::stepX(double point[2], const int& dx) const
{
    const auto [first, last] = xLimitsAt(point[1]);
    const int x = saturatedInt(point[0] + dx);
    // Leaves y alone and stores a whole x; if the limits have crossed, the last one wins.
    point[0] = std::min(std::max(x, first), last);
}

bool SlopeWindow::insideConeA(const double point[2]) const
{
    // Tests against A's coordinates without asking whether A was set, so callers must make sure of
    // that. The x check also enforces the margin.
    if (point[0] < xLimits().first)
        return false;
    const double d = (point[0] - m_anchorA[0]) * m_slope;
    return m_anchorA[1] - d <= point[1] && point[1] <= m_anchorA[1] + d;
}

bool SlopeWindow::isEmpty() const
{
    // With both anchors the question becomes whether B is reachable from A. For slope 0.5, margin
    // 2 and A at (10, 3), B at (14, 6) leaves the window empty, since y can reach only 5 there.
    if (m_hasAnchorA && m_hasAnchorB)
        return !insideConeA(m_anchorB);
    const auto [first, last] = xLimits();
    return first > last;
}

} // namespace hmi::model
