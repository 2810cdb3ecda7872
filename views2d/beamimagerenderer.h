#pragma once
// Turns the beam outlines of a scan and a colour image (one row per beam, one pixel per
// sample) into one closed path and one texture brush per beam, each brush the beam's row
// laid along its centre line. The brushes refer to the image's rows without copying them,
// so later writes into the image show at the next paint without a rebuild.
//
//     BeamImageRenderer renderer;
//     renderer.setBeams(&grid, outlines);       // grid: samples per beam, beam count
//     renderer.setImage(colours);               // samples per beam x beam count, 32-bit
//     for (int i = 0; i < renderer.paths().size(); ++i) { ... brushes().at(i) ... }
//
// The image is not owned and must not be reallocated, detached or deleted while the
// renderer refers to it: a new size makes a new image, handed over with setImage() before
// the old one goes (setImage(nullptr) lets go of it). Writes into the image and paints
// are serialised by the owner (the view's mutex).

#include <QBrush>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

class QImage;

namespace hmi::views2d {

class BeamGeometryGrid;

class BeamImageRenderer
{
public:
    // Where along the near and far edges the centre line runs (the midpoints).
    static constexpr double centreLineShare = 0.5;

    // trimFraction: how much of each beam's length its path keeps, from the near end.
    explicit BeamImageRenderer(double trimFraction = 1.0);
    virtual ~BeamImageRenderer();
    BeamImageRenderer(const BeamImageRenderer&) = delete;
    BeamImageRenderer& operator=(const BeamImageRenderer&) = delete;

    // Each outline four points: near and far point of one boundary, far and near point of
    // the next (as BeamGeometryGrid builds them); an outline of another shape gets an
    // empty path and a null centre line. The grid is not owned.
    void setBeams(const BeamGeometryGrid* source, const QVector<QPolygonF>& outlines);
    void setImage(const QImage* image);
    bool hasBrushes() const { return !m_brushes.isEmpty(); }
    // The bounding rectangle of every outline point, untrimmed; zero without outlines.
    QRectF boundingRect() const { return m_bounds; }
    QVector<QPainterPath> paths() const { return m_paths; }
    QVector<QLineF> centreLines() const { return m_centreLines; }
    QVector<QBrush> brushes() const { return m_brushes; }
    double trimFraction() const { return m_trimFraction; }

    // The near part of the beam up to trimFraction of its length.
    virtual QPolygonF trimOutline(const QPolygonF& outline) const;

private:
    // Brushes only for an image of 32-bit pixels whose size is the grid's (samples per
    // beam, beam count), with one centre line per row.
    bool canBuildBrushes() const;
    void rebuildBrushes();

    double m_trimFraction;
    QVector<QPainterPath> m_paths;
    QVector<QLineF> m_centreLines;
    QVector<QBrush> m_brushes;
    QRectF m_bounds;
    const BeamGeometryGrid* m_source = nullptr;
    const QImage* m_image = nullptr;
};

// The renderer of linear scans: each trimmed outline is cut to the band of depth its two
// boundaries share, so beams that start and end at staggered depths tile without overlap.
class LinearBeamImageRenderer : public BeamImageRenderer
{
public:
    // The slope of the line from the near point of the first boundary towards the second
    // (0: along the surface), and where between near and far points the depths compare.
    static constexpr double surfaceSlope = 0.0;
    static constexpr double depthShare = 0.5;

    using BeamImageRenderer::BeamImageRenderer;

    // A beam whose second boundary the surface line does not cross keeps the plain trim.
    QPolygonF trimOutline(const QPolygonF& outline) const override;
};

} // namespace hmi::views2d
