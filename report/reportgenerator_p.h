#pragma once
// What the report's source files share and nobody else needs.

#include <QBrush>
#include <QColor>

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
