/*
 * Prepares a closed path and a texture brush for each beam. Setting the beams computes bounds,
 * trimmed paths and centre lines; setting either the beams or the image rebuilds the brushes, so
 * the two may come in either order. Brushes exist only while image, grid and centre lines agree in
 * size. The grid and image are kept as pointers and read again at later rebuilds, so they must
 * outlive their use here.
 */
#include "views2d/beamimagerenderer.h"

#include "base/planegeometry.h"
#include "views2d/beamgeometrygrid.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

namespace {

QRectF boundsOfOutlines(const QVector<QPolygonF>& outlines)
{
    // The first point seeds all four sides; starting from zeros would stretch the bounds to the
    // origin. Without points the rectangle is empty.
    bool first = true;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    for (const QPolygonF& outline : outlines) {
        for (const QPointF& point : outline) {
            if (first) {
                left = right = point.x();
                top = bottom = point.y();
                first = false;
                continue;
            }
            left = std::min(left, point.x());
            right = std::max(right, point.x());
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
    }
    return QRectF(left, top, right - left, bottom - top);
}

// The formats whose rows read as premultiplied ARGB pixels of four bytes each.
bool hasArgbRows(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

int signOf(double value)
{
    return (value > 0.0) - (value < 0.0);
}

} // namespace

BeamImageRenderer::BeamImageRenderer(double trimFraction)
    : m_trimFraction(trimFraction)
{
}

BeamImageRenderer::~BeamImageRenderer() = default;

void BeamImageRenderer::setBeams(const BeamGeometryGrid* source, const QVector<QPolygonF>& outlines)
{
    m_source = source;
    // Taken from the outlines as given, before any trimming.
    m_bounds = boundsOfOutlines(outlines);
    m_paths.clear();
    m_centreLines.clear();
    for (const QPolygonF& outline : outlines) {
        if (outline.size() != 4) {
            // Empty entries keep paths and centre lines at their beam's index, which the image
            // rows and the painting rely on.
            m_paths.append(QPainterPath());
            m_centreLines.append(QLineF());
            continue;
        }
        QPainterPath path;
        path.addPolygon(trimOutline(outline));
        path.closeSubpath();
        m_paths.append(path);
        // Runs from the near edge to the far edge of the untrimmed outline, so trimming a path
        // does not shift the samples along the beam.
        m_centreLines.append(QLineF(outline.at(0) + (outline.at(3) - outline.at(0)) * centreLineShare,
                                    outline.at(1) + (outline.at(2) - outline.at(1)) * centreLineShare));
    }
    rebuildBrushes();
}

void BeamImageRenderer::setImage(const QImage* image)
{
    m_image = image;
    rebuildBrushes();
}

bool BeamImageRenderer::canBuildBrushes() const
{
    // The rows are wrapped as they stand, so the format, width and height must match exactly; the
    // last condition also keeps the centre line lookup in range.
    return m_image && m_source && !m_image->isNull() && hasArgbRows(*m_image)
           && m_image->width() == m_source->samplesPerBeam() && m_image->height() == m_source->beamCount()
           && m_centreLines.size() == m_image->height();
}

void BeamImageRenderer::rebuildBrushes()
{
    m_brushes.clear();
    if (!canBuildBrushes())
        return;
    const int width = m_image->width();
    for (int i = 0; i < m_image->height(); ++i) {
        // constScanLine: the image is never detached here, so the row stays the one the
        // owner writes into.
        const QImage row(m_image->constScanLine(i), width, 1, m_image->bytesPerLine(),
                         QImage::Format_ARGB32_Premultiplied);
        const QLineF& line = m_centreLines.at(i);
        QTransform transform;
        transform.translate(line.x1(), line.y1());
        transform.rotate(-line.angle());
        transform.scale(line.length() / width, 1.0);
        QBrush brush(row);
        brush.setTransform(transform);
        m_brushes.append(brush);
    }
}

// Pulls the two far corners towards the near ones and leaves the near corners in place: a fraction
// of 0.9 keeps nine tenths of both long sides.
QPolygonF BeamImageRenderer::trimOutline(const QPolygonF& o) const
{
    if (o.size() != 4)
        return o;
    const double t = m_trimFraction;
    return QPolygonF({o.at(0), o.at(0) + (o.at(1) - o.at(0)) * t, o.at(3) + (o.at(2) - o.at(3)) * t, o.at(3)});
}

// Starts from the basic trim, then moves two opposite corners by equal and opposite offsets, so
// the midpoint between them stays where it was. Which pair moves depends on whether the second
// boundary starts at a smaller y than the first. Without a valid crossing the basic trim stands.
QPolygonF LinearBeamImageRenderer::trimOutline(const QPolygonF& outline) const
{
    const QPolygonF q = BeamImageRenderer::trimOutline(outline);
    if (q.size() != 4)
        return q;
    const QPointF& q0 = q.at(0);
    const QPointF& q1 = q.at(1);
    const QPointF& q2 = q.at(2);
    const QPointF& q3 = q.at(3);
    const bool mirrored = q3.y() < q0.y();
    const PointRecord crossing =
        intersectSegments({q0.x(), q0.y(), q0.x() + 1.0, q0.y() + surfaceSlope}, {q2.x(), q2.y(), q3.x(), q3.y()});
    if (!crossing.valid)
        return q;
    const double sign = mirrored ? 1.0 : -1.0;
    // The difference between the distance from q0 to the crossing and the horizontal step from q0
    // to q3. With 5 and 4, unmirrored, dx is -1: q0 moves to x - 1 and q2 to x + 1.
    const double dx = sign * (std::hypot(crossing.x - q0.x(), crossing.y - q0.y()) - (q3.x() - q0.x()));
    const double nearDepth = q0.y() + depthShare * (q3.y() - q0.y());
    const double farDepth = q1.y() + depthShare * (q2.y() - q1.y());
    // The size comes from the far edge's height, the sign from whether y grows along the beam;
    // equal depths give 0. With q1.y = 10, q2.y = 12 and growing y, dy is 2.
    const double dy = std::abs(q2.y() - q1.y()) * signOf(farDepth - nearDepth);
    if (!mirrored)
        return QPolygonF({QPointF(q0.x() + dx, q0.y() + dy), q1, QPointF(q2.x() - dx, q2.y() - dy), q3});
    return QPolygonF({q0, QPointF(q1.x() - dx, q1.y() - dy), q2, QPointF(q3.x() + dx, q3.y() + dy)});
}

} // namespace hmi::views2d
