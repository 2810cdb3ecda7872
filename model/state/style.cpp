/*
 * Gives axis styles their neutral base behaviour and wraps each in a handle that owns it. Shifting
 * and clamping are built from the virtual read and write of the coordinate, so a derived style
 * that overrides those two gets both operations. Handles forward to their style without a null
 * check and rely on their constructors never leaving the pointer empty.
 */
#include "model/state/style.h"

#include "model/state/stylecoordinates.h"

#include "base/exception.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

Style::Style(int styleKind, quint32 color, int penWidth, double stepSize)
    : styleKind(styleKind), color(color), penWidth(penWidth), stepSize(stepSize)
{
}

Style::~Style() = default;

std::unique_ptr<Style> Style::clone() const
{
    // Plain new because the copy constructor is protected and out of std::make_unique's reach. A
    // derived class that doesn't override this is cut down to a base Style.
    return std::unique_ptr<Style>(new Style(*this));
}

void Style::linkCursors(hmi::param::Param* /*a*/, hmi::param::Param* /*b*/) const {}

QPointF Style::rotated(const QPointF& value, double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Counter-clockwise with y pointing up: (1, 0) turned by pi/2 gives (0, 1), up to rounding.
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

QColor Style::darkColor() const
{
    return QColor::fromRgba(color).darker(200);
}

void Style::setRange(double a, double b)
{
    // Tested before any field changes; comparisons with NaN are false, so the ordering below would
    // store it unnoticed.
    if (std::isnan(a) || std::isnan(b))
        throw Exception(QCoreApplication::translate("hmi::model::Style", "A range bound must be a number"),
                        ValueError);
    rangeMin = b > a ? a : b;
    rangeMax = b > a ? b : a;
    clampToRange = true;
}

void Style::clampCoordinate(hmi::param::Param* node) const
{
    const double value = coordinateOf(node);
    if (!clampToRange)
        return;
    if (rangeMin > value)
        setCoordinate(node, rangeMin);
    else if (value > rangeMax)
        setCoordinate(node, rangeMax);
}

Style& Style::assign(const Style& other)
{
    *this = other;
    return *this;
}

StyleHandle::StyleHandle(int kind)
    : m_style(createStyle(kind))
{
    // Throwing here keeps the pointer non-null for every finished handle.
    if (!m_style)
        throw Exception(QCoreApplication::translate("hmi::model::Style", "No axis style is of kind %1").arg(kind),
                        ValueError);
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
    // If clone throws, this line isn't reached and the handle keeps its old style.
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

void StyleHandle::shiftCoordinate(hmi::param::Param* node, double delta) const
{
    if (delta == 0.0)
        return;
    m_style->shiftCoordinate(node, delta);
}

StylePair defaultStylePair()
{
    // Wraps a plain Style, bypassing createStyle: kind() is 0, yet no coordinate is bound. The
    // pair clones it twice, so changing one axis leaves the other alone.
    const StyleHandle handle(Style(0, 0xff000000u, 1, 1.0));
    return StylePair(handle, handle, false, false, false);
}

} // namespace hmi::model
