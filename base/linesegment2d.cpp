/*
 * Evaluates the line through two points in both directions, y from x and x from y. The points only
 * fix the line and do not bound it, so arguments beyond them extrapolate.
 */
#include "base/linesegment2d.h"

#include <stdexcept>

namespace hmi {

namespace {
// Below this the segment counts as vertical (valueAt) or horizontal (inverseAt).
constexpr double degenerateExtent = 1e-12;
} // namespace

LineSegment2D::LineSegment2D(const Vector2& p1, const Vector2& p2)
    : m_p1(p1)
    , m_p2(p2)
{
}

LineSegment2D::LineSegment2D(double x1, double x2, double y1, double y2)
    : m_p1(x1, y1)
    , m_p2(x2, y2)
{
}

double LineSegment2D::valueAt(double x) const
{
    const double dx = m_p2.x() - m_p1.x();
    if (fuzzyIsZero(dx, degenerateExtent))
        throw std::logic_error("LineSegment2D::valueAt: the segment is vertical");
    // For the points (0, 0) and (2, 4), x = 3 gives 4 / 2 * 3 + 0 = 6.
    return (m_p2.y() - m_p1.y()) / dx * (x - m_p1.x()) + m_p1.y();
}

double LineSegment2D::inverseAt(double y) const
{
    const double dy = m_p2.y() - m_p1.y();
    if (fuzzyIsZero(dy, degenerateExtent))
        throw std::logic_error("LineSegment2D::inverseAt: the segment is horizontal");
    // The same line solved for x: with those points, y = 6 gives 2 / 4 * 6 + 0 = 3.
    return (m_p2.x() - m_p1.x()) / dy * (y - m_p1.y()) + m_p1.x();
}

double LineSegment2D::derivativeAt(double /*x*/) const
{
    return (m_p2.y() - m_p1.y()) / (m_p2.x() - m_p1.x());
}

bool LineSegment2D::equals(const Curve2D* other) const
{
    // A null pointer or another curve class fails the cast and compares unequal.
    const auto* segment = dynamic_cast<const LineSegment2D*>(other);
    if (!segment)
        return false;
    return m_p1.x() == segment->m_p1.x() && m_p1.y() == segment->m_p1.y() && m_p2.x() == segment->m_p2.x()
           && m_p2.y() == segment->m_p2.y();
}

} // namespace hmi
