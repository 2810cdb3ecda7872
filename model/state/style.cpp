#include "model/state/style.h"

#include <cmath>

namespace hmi::model {

Style::Style(int styleKind, quint32 color, int penWidth, double stepSize)
    : styleKind(styleKind), color(color), penWidth(penWidth), stepSize(stepSize)
{
}

Style::~Style() = default;

std::unique_ptr<Style> Style::clone() const
{
    return std::unique_ptr<Style>(new Style(*this));
}

QPointF Style::rotated(const QPointF& value, double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return QPointF(c * value.x() - s * value.y(), s * value.x() + c * value.y());
}

double Style::coordinateOf(hmi::param::Param* /*node*/) const
{
    return 0.0;
}

void Style::setCoordinate(hmi::param::Param* /*node*/, double /*value*/) const {}

hmi::param::Param* Style::sourceNodeOf(hmi::param::Param* /*node*/) const
{
    return nullptr;
}

hmi::param::Param* Style::coordinateLeafOf(hmi::param::Param* /*node*/) const
{
    return nullptr;
}

double Style::step(hmi::param::Param* /*node*/) const
{
    return stepSize;
}

void Style::shiftCoordinate(hmi::param::Param* node, double delta) const
{
    setCoordinate(node, coordinateOf(node) + delta);
}

StyleHandle::StyleHandle(const Style& style)
    : m_style(style.clone())
{
}

StyleHandle::StyleHandle(const StyleHandle& other)
    : m_style(other.m_style->clone())
{
}

StyleHandle& StyleHandle::operator=(const StyleHandle& other)
{
    // The copy is made before the old style goes, so that assigning a handle to itself
    // keeps its style.
    std::unique_ptr<Style> copy = other.m_style->clone();
    m_style = std::move(copy);
    return *this;
}

StyleHandle::~StyleHandle() = default;

QPointF StyleHandle::rotated(const QPointF& value, double angle) const
{
    if (angle == 0.0)
        return value;
    return m_style->rotated(value, angle);
}

void StyleHandle::clampCoordinate(hmi::param::Param* node) const
{
    const Style& style = *m_style;
    const double value = style.coordinateOf(node);
    if (!style.clampToRange)
        return;
    if (style.rangeMin > value)
        style.setCoordinate(node, style.rangeMin);
    else if (value > style.rangeMax)
        style.setCoordinate(node, style.rangeMax);
}

StylePair defaultStylePair()
{
    const StyleHandle handle(Style(0, 0xff000000u, 1, 1.0));
    return StylePair(handle, handle, false, false, false);
}

} // namespace hmi::model
