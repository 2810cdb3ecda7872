/*
 * Turns a row-major array of points into beam outlines, bounds and hit tests. The setters only
 * store data and mark caches dirty, and the const queries rebuild them on demand, bounds and
 * outlines separately. A hit test runs from the cached outlines to a beam, then along that beam's
 * first boundary to a sample. Size and points arrive through separate calls, so the grid can be
 * inconsistent in between; the consistency check guards the indexed reads for that reason.
 */
#include "views2d/beamgeometrygrid.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

namespace {

// How far from an edge, as a share of the edge's length, a point still lies on it: the
// points are floats, the scene point a double, and a point meant to lie on the edge two
// beams share must not fall between them.
constexpr double onEdgeShare = 1e-9;

// The cross product is the edge's length times the point's distance from the edge's line, so
// comparing it with a share of the squared length bounds the distance by that share of the length:
// an edge 10 long accepts points up to 1e-8 away. The ends get no such tolerance.
bool liesOnSegment(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF edge = b - a;
    const QPointF offset = p - a;
    const double lengthSquared = QPointF::dotProduct(edge, edge);
    // Without this case a zero-length edge would accept every point, since cross, along and the
    // squared length would all be 0.
    if (lengthSquared == 0.0)
        return offset.x() == 0.0 && offset.y() == 0.0;
    const double cross = edge.x() * offset.y() - edge.y() * offset.x();
    if (std::abs(cross) > onEdgeShare * lengthSquared)
        return false;
    const double along = QPointF::dotProduct(offset, edge);
    return along >= 0.0 && along <= lengthSquared;
}

// The odd-even rule with a ray towards +x; a point on an edge is decided by the caller.
bool oddEvenContains(const QPolygonF& polygon, const QPointF& p)
{
    bool inside = false;
    for (int i = 0, j = int(polygon.size()) - 1; i < polygon.size(); j = i++) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at(j);
        // Skips edges whose ends lie on the same side of the ray. Horizontal edges fall under
        // this, so the division below never has a zero divisor, and a corner exactly at the ray's
        // height is not counted twice where the outline passes through it.
        if ((a.y() > p.y()) == (b.y() > p.y()))
            continue;
        const double crossingX = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        if (p.x() < crossingX)
            inside = !inside;
    }
    return inside;
}

// The edges are tested first because the ray rule alone takes points on some edges and drops them
// on others: a point on a right-hand edge is not left of the crossing.
bool outlineContains(const QPolygonF& outline, const QPointF& p)
{
    for (int i = 0, j = int(outline.size()) - 1; i < outline.size(); j = i++) {
        if (liesOnSegment(outline.at(j), outline.at(i), p))
            return true;
    }
    return oddEvenContains(outline, p);
}

} // namespace

// The caches are not copied; the dirty flags start out true, so the copy builds its own at the
// first query.
BeamGeometryGrid::BeamGeometryGrid(const BeamGeometryGrid& other)
    : m_columns(other.m_columns)
    , m_rows(other.m_rows)
    , m_points(other.m_points)
{
}

BeamGeometryGrid& BeamGeometryGrid::operator=(const BeamGeometryGrid& other)
{
    if (this != &other) {
        m_columns = other.m_columns;
        m_rows = other.m_rows;
        m_points = other.m_points;
        m_boundsDirty = true;
        m_outlinesDirty = true;
    }
    return *this;
}

BeamGeometryGrid::~BeamGeometryGrid() = default;

void BeamGeometryGrid::setSize(int columns, int rows)
{
    // An unchanged size keeps the cached outlines. The bounds stay valid even when the size
    // changes, as they depend on the points alone.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    // The same points make other beams under another size.
    m_outlinesDirty = true;
}

void BeamGeometryGrid::setPoints(const QVector<QVector3D>& points)
{
    m_points = points;
    m_boundsDirty = true;
    m_outlinesDirty = true;
}

bool BeamGeometryGrid::isConsistent() const
{
    // The product is taken in 64 bits so that large sizes cannot overflow an int. The sign checks
    // matter too: the unset size (-1, -1) has the product 1 and would otherwise match a single
    // point.
    return m_columns >= 0 && m_rows >= 0 && qint64(m_columns) * qint64(m_rows) == qint64(m_points.size());
}

void BeamGeometryGrid::updateBounds() const
{
    if (!m_boundsDirty)
        return;
    m_boundsDirty = false;
    if (m_points.isEmpty()) {
        m_minimum = m_maximum = QVector3D();
        return;
    }
    m_minimum = m_maximum = m_points.first();
    for (const QVector3D& point : m_points) {
        m_minimum = QVector3D(std::min(m_minimum.x(), point.x()), std::min(m_minimum.y(), point.y()),
                              std::min(m_minimum.z(), point.z()));
        m_maximum = QVector3D(std::max(m_maximum.x(), point.x()), std::max(m_maximum.y(), point.y()),
                              std::max(m_maximum.z(), point.z()));
    }
}

QVector3D BeamGeometryGrid::minimumPoint() const
{
    updateBounds();
    return m_minimum;
}

QVector3D BeamGeometryGrid::maximumPoint() const
{
    updateBounds();
    return m_maximum;
}

QRectF BeamGeometryGrid::boundingRect() const
{
    updateBounds();
    // The scene's vertical axis is the points' z. The differences are taken in double to avoid a
    // further float rounding.
    return QRectF(m_minimum.x(), m_minimum.z(), double(m_maximum.x()) - m_minimum.x(),
                  double(m_maximum.z()) - m_minimum.z());
}

// Does no size check of its own: callers first make sure that the grid is consistent and has at
// least one column.
QPointF BeamGeometryGrid::scenePoint(int row, int column) const
{
    const QVector3D& point = m_points.at(row * m_columns + column);
    return QPointF(point.x(), point.z());
}

void BeamGeometryGrid::updateOutlines() const
{
    if (!m_outlinesDirty)
        return;
    m_outlinesDirty = false;
    // Cleared before the check, so a grid that has become inconsistent gives no outlines instead
    // of the earlier ones.
    m_outlines.clear();
    if (!isConsistent() || m_columns < 1)
        return;
    const int last = m_columns - 1;
    for (int row = 0; row + 1 < m_rows; ++row) {
        // The corners run round the beam, not row by row, so that the polygon does not cross
        // itself. With 4 columns, beam 1 takes points 4, 7, 11 and 8.
        m_outlines.append(QPolygonF({scenePoint(row, 0), scenePoint(row, last), scenePoint(row + 1, last),
                                     scenePoint(row + 1, 0)}));
    }
}

QVector<QPolygonF> BeamGeometryGrid::outlines() const
{
    updateOutlines();
    return m_outlines;
}

int BeamGeometryGrid::beamAt(const QPointF& p) const
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return -1;
    updateOutlines();
    for (int k = 0; k < m_outlines.size(); ++k) {
        if (outlineContains(m_outlines.at(k), p))
            return k;
    }
    return -1;
}

int BeamGeometryGrid::sampleIndexAt(const QPointF& p) const
{
    const int beam = beamAt(p);
    if (beam < 0)
        return -1;
    const int lastSample = beam * m_columns + m_columns - 1;
    const QLineF line = boundaryLine(beam);
    const QPointF direction = line.p2() - line.p1();
    const double lengthSquared = QPointF::dotProduct(direction, direction);
    // Written as a negation so that a length that is no number also ends here, before the
    // division.
    if (!(lengthSquared > 0.0))
        return lastSample;
    // The distance from the boundary's start to the foot of the perpendicular through p,
    // over the boundary's length.
    const double ratio = std::abs(QPointF::dotProduct(p - line.p1(), direction)) / lengthSquared;
    if (ratio > 1.0)
        return lastSample;
    // Within half a sample of the far end the rounding reaches one past the beam.
    return beam * m_columns + std::min(qRound(m_columns * ratio), m_columns - 1);
}

QLineF BeamGeometryGrid::boundaryLine(int k) const
{
    // The column check is needed besides consistency: 0 columns with no points is consistent, yet
    // the last column would be -1. The index k may reach the last row, one more than the last
    // beam.
    if (!isConsistent() || m_columns < 1 || k < 0 || k >= m_rows)
        return QLineF();
    return QLineF(scenePoint(k, 0), scenePoint(k, m_columns - 1));
}

QVector3D BeamGeometryGrid::nearestPoint(const QVector3D& point) const
{
    QVector3D nearest;
    double best = std::numeric_limits<double>::infinity();
    // Squared distances order the points as true distances do, so no root is needed. A candidate
    // with a coordinate that is no number fails the comparison and is passed over.
    for (const QVector3D& candidate : m_points) {
        const double dx = double(candidate.x()) - point.x();
        const double dy = double(candidate.y()) - point.y();
        const double dz = double(candidate.z()) - point.z();
        const double distance = dx * dx + dy * dy + dz * dz;
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

bool BeamGeometryGrid::operator==(const BeamGeometryGrid& other) const
{
    // The caches are left out, so a grid whose outlines are not yet rebuilt can still equal one
    // that has them.
    return m_columns == other.m_columns && m_rows == other.m_rows && m_points == other.m_points;
}

} // namespace hmi::views2d
