#pragma once
// The straight member of the plane curves: the line through two points, evaluated
// as y over x. A vertical segment has no value and a horizontal one no inverse;
// both raise std::logic_error, which the path geometry catches like a failed root.

#include "base/curve2d.h"
#include "base/numeric.h"

namespace hmi {

class LineSegment2D : public Curve2D
{
public:
    LineSegment2D(const Vector2& p1, const Vector2& p2);
    // The coordinates come as both x, then both y.
    LineSegment2D(double x1, double x2, double y1, double y2);

    const Vector2& first() const { return m_p1; }
    const Vector2& second() const { return m_p2; }

    double valueAt(double x) const override;
    double inverseAt(double y) const override;
    // The slope, unchecked: a vertical segment gives an infinity or NaN.
    double derivativeAt(double x) const override;
    // Same class and exactly the same points in the same order.
    bool equals(const Curve2D* other) const override;

private:
    Vector2 m_p1;
    Vector2 m_p2;
};

} // namespace hmi
