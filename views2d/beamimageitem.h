#pragma once
// The graphics item of the true-geometry view's beams: paints the renderer's paths with
// its texture brushes, each beam replacing what lies below it. The renderer and the
// view's mutex belong to the view; painting holds the mutex, which the view's worker
// holds while it writes new colours into the image the brushes refer to.
//
//     auto* item = new BeamImageItem(renderer, &view->viewMutex);
//     scene->addItem(item);
//     item->setBeams(&grid, outlines);          // under the view's mutex
//     item->setImage(colours);

#include <QGraphicsItem>

#include <mutex>

class QImage;

namespace hmi::views2d {

class BeamGeometryGrid;
class BeamImageRenderer;

class BeamImageItem : public QGraphicsItem
{
public:
    // Neither the renderer nor the mutex is owned; the mutex is recursive, so a paint
    // inside a view operation that holds it goes on.
    BeamImageItem(BeamImageRenderer* renderer, std::recursive_mutex* mutex, QGraphicsItem* parent = nullptr);
    ~BeamImageItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setBeams(const BeamGeometryGrid* grid, const QVector<QPolygonF>& outlines);
    void setImage(const QImage* image);
    BeamImageRenderer* renderer() const { return m_renderer; }

private:
    BeamImageRenderer* m_renderer;
    std::recursive_mutex* m_mutex;
};

} // namespace hmi::views2d
