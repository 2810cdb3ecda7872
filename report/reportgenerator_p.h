#pragma once
// What the report's source files share and nobody else needs.

#include "param/leaf.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <algorithm>

namespace hmi::report::reportbrushes {

// The solid fills of the tables: group rows, heading rows and cells.
inline const QBrush& grey()
{
    static const QBrush brush(QColor(128, 128, 128));
    return brush;
}
inline const QBrush& midGrey()
{
    static const QBrush brush(QColor(160, 160, 160));
    return brush;
}
inline const QBrush& lightGrey()
{
    static const QBrush brush(QColor(224, 224, 224));
    return brush;
}

} // namespace hmi::report::reportbrushes

namespace hmi::report {

// The node as a value leaf; null for anything else.
inline hmi::param::Leaf* reportLeafOf(hmi::param::Param* node)
{
    return dynamic_cast<hmi::param::Leaf*>(node);
}

// "12.50": a value with the leaf's decimals, as the report writes computed values.
inline QString reportFixedText(double value, const hmi::param::Leaf& leaf)
{
    return QString::number(value, 'f', std::clamp(leaf.decimals(), 0, 9));
}

} // namespace hmi::report
