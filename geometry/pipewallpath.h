#pragma once
// Depths under the outer surface of a pipe wall as sound paths along a straight beam
// that enters the outer circle (radius R) at angle theta to its normal, and the
// unfolding of a list of such paths over the beam's legs between the outer and the
// inner wall (radius R - t). The document model builds one per beam for the depth
// readouts of a curved part; as a line it keeps the base's two points, and its value is
// 0 everywhere (it converts lists, not single abscissas).

#include "base/linesegment2d.h"

#include <QVector>

namespace hmi::geometry {

class PipeWallPath : public LineSegment2D
{
public:
    // The two further values are the maker's and kept as given.
    PipeWallPath(double wallThickness, double outerRadius, double theta, double extra1, double extra2,
                 const Vector2& p1, const Vector2& p2);

    // The path from the entry point to the first crossing with the circle of each depth;
    // the list unchanged when a depth lies beyond the deepest the beam reaches.
    QVector<double> depthsToPaths(const QVector<double>& depths) const;
    // A sequence of first-leg paths (down, up, back at the surface, down again ...) turned
    // into the distance run along the unfolded beam.
    void unfold(QVector<double>& paths) const;

    double valueAt(double x) const override;
    bool equals(const Curve2D* other) const override;

    double wallThickness() const { return m_wallThickness; }
    double outerRadius() const { return m_outerRadius; }
    double theta() const { return m_theta; }
    double criticalAngle() const { return m_criticalAngle; }
    bool reachesInnerWall() const { return m_reachesInnerWall; }
    double extra1() const { return m_extra1; }
    double extra2() const { return m_extra2; }
    double maximumDepth() const { return m_maximumDepth; }
    // From the entry point to the inner wall, or to the beam's deepest point.
    double legLength() const;

private:
    double m_wallThickness;
    double m_outerRadius;
    double m_theta;
    double m_criticalAngle;
    bool m_reachesInnerWall;
    double m_extra1;
    double m_extra2;
    double m_maximumDepth;
};

} // namespace hmi::geometry
