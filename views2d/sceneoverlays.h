#pragma once
// The two items that lie over the true-geometry view's beams, children of its beam
// image item: the part's outline (dashed blue lines and arcs) and the beam-angle labels.
// Each follows the configuration through a private flag node that depends on what it
// draws from; a change reaches it queued and rebuilds it on the GUI thread.
//
//     auto* outline = new GeometryOverlayItem(beams);
//     outline->configure(fileId, scanId, viewId);
//     outline->setArea(content);

#include <QGraphicsObject>

namespace hmi::views2d {

struct GeometryOverlayPrivate;
struct LabelOverlayPrivate;

class GeometryOverlayItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit GeometryOverlayItem(QGraphicsItem* parent = nullptr);
    ~GeometryOverlayItem() override;

    void configure(const QString& fileId, const QString& scanId, const QString& viewId);
    // The content rectangle: the item reaches one content size beyond it on every side.
    void setArea(const QRectF& content);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

    QVector<QLineF> lines() const;
    int arcCount() const;

public slots:
    // Reads the configuration again and shows the item when there is something to draw.
    void refresh();

private:
    bool recompute();

    GeometryOverlayPrivate* d;
};

class LabelOverlayItem : public QGraphicsObject
{
    Q_OBJECT
public:
    // Labels stand this many viewport pixels beyond the far end of their beam.
    static constexpr double labelGapPixels = 14.0;

    explicit LabelOverlayItem(QGraphicsItem* parent = nullptr);
    ~LabelOverlayItem() override;

    void configure(const QString& fileId, const QString& scanId, const QString& viewId);
    // Scene units per viewport pixel; 0 makes no labels. The same scale again changes nothing.
    void setSceneScale(double ratio);
    double sceneScale() const;
    // The smallest rectangle holding the labels' positions.
    QRectF labelsRect() const;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

signals:
    // The labels were made again.
    void labelsRebuilt();

private:
    friend struct LabelOverlayPrivate;
    void rebuild();

    LabelOverlayPrivate* d;
};

} // namespace hmi::views2d
