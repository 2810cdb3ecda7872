#pragma once
// A text label of a graphics scene that keeps its size on screen whatever the zoom,
// stands centred on its position, and hides at paint time when it would overlap the
// nearest earlier label of its chain that is shown. The true-geometry view's label
// overlay makes one per labelled beam angle, each chained to the one made before it.

#include <QAbstractGraphicsShapeItem>
#include <QFont>

namespace hmi::views2d {

class SceneLabelItem : public QAbstractGraphicsShapeItem
{
public:
    // The share of its size by which the text stands left of and above its position.
    static constexpr double placementFraction = 0.5;

    explicit SceneLabelItem(QGraphicsItem* parent = nullptr, SceneLabelItem* previous = nullptr);
    SceneLabelItem(const QString& text, QGraphicsItem* parent = nullptr, SceneLabelItem* previous = nullptr);

    void setText(const QString& text);
    void setFont(const QFont& font);
    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    // Decided by the last paint.
    bool shown() const { return m_shown; }
    SceneLabelItem* previous() const { return m_previous; }
    // Where the label stood in device pixels at its last paint.
    QRectF screenRect() const { return m_screenRect; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget = nullptr) override;

private:
    void relayout();

    QString m_text;
    QFont m_font;
    QRectF m_textRect;
    QRectF m_screenRect;
    bool m_shown = true;
    SceneLabelItem* m_previous;
};

} // namespace hmi::views2d
