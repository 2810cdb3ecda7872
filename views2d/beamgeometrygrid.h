#pragma once
// The geometry of a phased-array scan as the true-geometry view draws it: grid points in
// part coordinates, one row per beam boundary and one column per sample, from which come
// one outline per beam (beam k between boundary rows k and k + 1), the bounding
// rectangle and the hit tests that turn a scene point back into a beam or a sample. The
// scene plane is (x, z); y is carried but not shown.
//
//     BeamGeometryGrid grid;
//     grid.setSize(samplesPerBeam, beamCount + 1);
//     grid.setPoints(points);                      // row-major, point (r, c) at r * columns + c
//     const int sample = grid.sampleIndexAt(scenePoint);   // beam * columns + sample, or -1
//
// The bounds and outlines are cached and rebuilt by the const queries after a change, so
// one grid is used from one thread (the GUI thread).

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QVector3D>
#include <QVector>

namespace hmi::views2d {

class BeamGeometryGrid
{
public:
    BeamGeometryGrid() = default;
    BeamGeometryGrid(const BeamGeometryGrid& other);
    BeamGeometryGrid& operator=(const BeamGeometryGrid& other);
    virtual ~BeamGeometryGrid();

    // (columns, rows): samples per beam and boundary rows; (-1, -1) until set.
    virtual QSize size() const { return QSize(m_columns, m_rows); }
    void setSize(int columns, int rows);
    // The beams between the boundary rows (rows - 1, at least 0) and their samples (columns).
    int beamCount() const { return m_rows > 1 ? m_rows - 1 : 0; }
    int samplesPerBeam() const { return m_columns; }
    void setPoints(const QVector<QVector3D>& points);
    const QVector<QVector3D>& points() const { return m_points; }
    // Whether the points fill the grid exactly; an inconsistent grid has no outlines.
    bool isConsistent() const;

    // The smallest and largest x, y and z of the points; all zero without points.
    QVector3D minimumPoint() const;
    QVector3D maximumPoint() const;
    // The points' extent in the scene plane (x, z).
    QRectF boundingRect() const;
    // One quadrilateral per beam in scene points: near and far point of boundary k, far
    // and near point of boundary k + 1.
    QVector<QPolygonF> outlines() const;

    // The first beam whose outline holds the point (odd-even rule, its edges included,
    // so a point on the edge two beams share belongs to the lower one); -1 for none.
    int beamAt(const QPointF& scenePoint) const;
    // beam * columns + the sample the point lies at along the beam's first boundary,
    // never past the beam's last sample; -1 outside every beam.
    int sampleIndexAt(const QPointF& scenePoint) const;
    // Boundary k from its first to its last point in scene points; a null line for a
    // boundary the grid does not have.
    QLineF boundaryLine(int k) const;
    // The grid point closest to the given point in three dimensions, the earlier one in
    // row-major order on equal distances; (0, 0, 0) without points.
    virtual QVector3D nearestPoint(const QVector3D& point) const;

    // Equal sizes and equal points.
    bool operator==(const BeamGeometryGrid& other) const;
    bool operator!=(const BeamGeometryGrid& other) const { return !(*this == other); }

private:
    void updateBounds() const;
    void updateOutlines() const;
    QPointF scenePoint(int row, int column) const;

    int m_columns = -1;
    int m_rows = -1;
    QVector<QVector3D> m_points;
    mutable QVector3D m_minimum;
    mutable QVector3D m_maximum;
    mutable bool m_boundsDirty = true;
    mutable QVector<QPolygonF> m_outlines;
    mutable bool m_outlinesDirty = true;
};

} // namespace hmi::views2d
