#pragma once
// The drawing style of one axis of a cursor, and the handle that owns one. A style is
// also the descriptor of one coordinate of a cursor point: it reads, writes and clamps
// that coordinate. The base style names no coordinate (it reads 0 and writes nothing);
// the style kinds that bind a coordinate derive from it. A handle owns its style by
// value: copying a handle copies the style.
//
//     StyleHandle first(Style(0, 0xffff0000u, 1, 0.5));
//     StyleHandle copy = first;                   // a style of its own
//     copy.clampCoordinate(point);

#include <QPointF>

#include <memory>

namespace hmi::param {
class Param;
}

namespace hmi::model {

class Style
{
public:
    Style(int styleKind, quint32 color, int penWidth, double stepSize);
    virtual ~Style();

    // A new style of the same class with the same fields.
    virtual std::unique_ptr<Style> clone() const;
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

    int styleKind;
    // ARGB.
    quint32 color;
    int penWidth;
    double stepSize;
    double rangeMin = 0.0;
    double rangeMax = 0.0;
    bool clampToRange = false;
    bool auxFlag = true;
    bool viewOffsetFlag = false;

protected:
    Style(const Style&) = default;
    Style& operator=(const Style&) = default;
};

class StyleHandle
{
public:
    explicit StyleHandle(const Style& style);
    StyleHandle(const StyleHandle& other);
    StyleHandle& operator=(const StyleHandle& other);
    ~StyleHandle();

    const Style& style() const { return *m_style; }
    Style& style() { return *m_style; }

    // The value itself for an angle of exactly 0 (either sign), else the style's rotation.
    QPointF rotated(const QPointF& value, double angle) const;
    double coordinateOf(hmi::param::Param* node) const { return m_style->coordinateOf(node); }
    void setCoordinate(hmi::param::Param* node, double value) const { m_style->setCoordinate(node, value); }
    // With clampToRange, a coordinate below rangeMin becomes rangeMin, one above rangeMax
    // becomes rangeMax.
    void clampCoordinate(hmi::param::Param* node) const;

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
