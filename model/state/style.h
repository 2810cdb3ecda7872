#pragma once
// The drawing style of one axis of a view or cursor, and the handle that owns one. A
// style is also the descriptor of one coordinate of a cursor point: it reads, writes,
// moves, clamps and links that coordinate. The base style names no coordinate (it reads
// 0 and writes nothing); the style kinds that bind a coordinate derive from it. A handle
// owns its style by value: copying a handle copies the style, nothing is shared.
//
//     StyleHandle depth(StyleKind::ZAxis);        // the kind's colour, unit and step
//     StyleHandle copy = depth;                   // a style of its own
//     copy.setRange(5.0, 2.0);                    // [2, 5], clamping on
//     copy.clampCoordinate(point);

#include <QColor>
#include <QPointF>

#include <memory>

namespace hmi::param {
class Param;
}

namespace hmi::model {

// The axis kinds of the views and cursors. 1 names no axis: no style is made for it.
enum class StyleKind : int {
    XAxis = 0,
    ZAxis = 2,
    FocalLawAxis = 3,
    MetalPathAxis = 4,
    AmplitudeAxis = 5,
    YAxis = 6,
    SecondXAxis = 7,
    PlainAxis = 8
};

class Style
{
public:
    Style(int styleKind, quint32 color, int penWidth, double stepSize);
    virtual ~Style();

    // A new style of the same class with the same fields.
    virtual std::unique_ptr<Style> clone() const;
    // Links b's value of this style's kind to a's: b joins a's chain and takes a's value
    // (nothing for points on different scans, logged). The base style links nothing.
    virtual void linkCursors(hmi::param::Param* a, hmi::param::Param* b) const;
    // The value turned by the angle (radians) about the origin.
    virtual QPointF rotated(const QPointF& value, double angle) const;
    // The coordinate of a point node this style describes.
    virtual double coordinateOf(hmi::param::Param* node) const;
    virtual void setCoordinate(hmi::param::Param* node, double value) const;
    // The two point children that carry the coordinate (none for the base style).
    virtual hmi::param::Param* sourceNodeOf(hmi::param::Param* node) const;
    virtual hmi::param::Param* coordinateLeafOf(hmi::param::Param* node) const;
    // The coordinate's step: the style's stepSize unless the style knows better.
    virtual double step(hmi::param::Param* node) const;
    // Moves the coordinate by a delta.
    virtual void shiftCoordinate(hmi::param::Param* node, double delta) const;
    // The least move shiftCoordinate makes of a coordinate that moves in whole cells (an
    // index, a focal law): one cell; 0 for a coordinate that moves by any amount.
    virtual double wholeCell(hmi::param::Param* /*node*/) const { return 0.0; }

    // The colour at half its value (QColor::darker with factor 200).
    QColor darkColor() const;
    // Clamping on, between the smaller and the larger of the two; a bound that is no
    // number is refused (code 3) and the range is left as it was.
    void setRange(double a, double b);
    // With clampToRange, a coordinate below rangeMin becomes rangeMin, one above rangeMax
    // becomes rangeMax; a coordinate on a bound, or no number, is left alone.
    void clampCoordinate(hmi::param::Param* node) const;
    // Takes every field of the other style (the class stays this one's).
    Style& assign(const Style& other);

    int styleKind;
    // ARGB.
    quint32 color;
    // The unit code of the axis (for the styles of the view kinds; see createStyle).
    int penWidth;
    double stepSize;
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    bool clampToRange = false;
    // Whether the drawing code shows the values of this axis.
    bool auxFlag = true;
    bool viewOffsetFlag = false;

protected:
    Style(const Style&) = default;
    Style& operator=(const Style&) = default;
};

class StyleHandle
{
public:
    // The style createStyle makes for the kind; code 3 for 1 and kinds outside 0 to 8.
    explicit StyleHandle(int kind);
    explicit StyleHandle(StyleKind kind)
        : StyleHandle(int(kind))
    {
    }
    explicit StyleHandle(const Style& style);
    StyleHandle(const StyleHandle& other);
    StyleHandle& operator=(const StyleHandle& other);
    virtual ~StyleHandle();

    const Style& style() const { return *m_style; }
    Style& style() { return *m_style; }

    int kind() const { return m_style->styleKind; }
    QColor color() const { return QColor::fromRgba(m_style->color); }
    QColor darkColor() const { return m_style->darkColor(); }
    int unit() const { return m_style->penWidth; }
    bool isVisible() const { return m_style->auxFlag; }
    void setViewFlag(bool on) { m_style->viewOffsetFlag = on; }
    bool viewFlag() const { return m_style->viewOffsetFlag; }
    void setRange(double a, double b) { m_style->setRange(a, b); }

    // The value itself for an angle of exactly 0 (either sign), else the style's rotation.
    QPointF rotated(const QPointF& value, double angle) const;
    double coordinateOf(hmi::param::Param* node) const { return m_style->coordinateOf(node); }
    void setCoordinate(hmi::param::Param* node, double value) const { m_style->setCoordinate(node, value); }
    // Nothing for a delta of exactly 0 (either sign): the point is not touched.
    void shiftCoordinate(hmi::param::Param* node, double delta) const;
    void clampCoordinate(hmi::param::Param* node) const { m_style->clampCoordinate(node); }
    void linkCursors(hmi::param::Param* a, hmi::param::Param* b) const { m_style->linkCursors(a, b); }
    hmi::param::Param* sourceNodeOf(hmi::param::Param* node) const { return m_style->sourceNodeOf(node); }
    hmi::param::Param* coordinateLeafOf(hmi::param::Param* node) const { return m_style->coordinateLeafOf(node); }
    double step(hmi::param::Param* node) const { return m_style->step(node); }
    double wholeCell(hmi::param::Param* node) const { return m_style->wholeCell(node); }

private:
    std::unique_ptr<Style> m_style;
};

// The two styles a cursor is drawn and moved under, one per axis of its view, with three
// flags (the first is the initial value of the cursor's repositioning switch).
struct StylePair
{
    StylePair(const StyleHandle& first, const StyleHandle& second, bool flag1, bool flag2, bool flag3)
        : first(first), second(second), flag1(flag1), flag2(flag2), flag3(flag3)
    {
    }

    QPointF firstRotated(const QPointF& value, double angle) const { return first.rotated(value, angle); }
    QPointF secondRotated(const QPointF& value, double angle) const { return second.rotated(value, angle); }
    void clampCoordinates(hmi::param::Param* node) const
    {
        first.clampCoordinate(node);
        second.clampCoordinate(node);
    }
    // first for 1, second for any other value.
    const StyleHandle& handle(int which) const { return which == 1 ? first : second; }

    StyleHandle first;
    StyleHandle second;
    bool flag1;
    bool flag2;
    bool flag3;
};

// A pair of two base styles, none of the flags set.
StylePair defaultStylePair();

} // namespace hmi::model
