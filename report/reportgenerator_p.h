#pragma once
// What the report's source files share and nobody else needs.

#include "base/unitlabels.h"
#include "model/state/cursornode.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/valuetraits.h"
#include "report/reporttexts.h"

#include <QBrush>
#include <QColor>
#include <QRect>
#include <QString>

#include <QVariant>

#include <algorithm>
#include <cmath>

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

// The room a cell's text may take: the PDF's glyphs run up to some three percent wider
// than the screen metrics the cells are measured with, so a cell keeps that much and two
// pixels free at either side.
inline QRect reportTextRoom(const QRect& box)
{
    const int inset = 2 + box.width() / 64;
    return box.adjusted(inset, 0, -inset, 0);
}

// A cursor's name as its views show it (its primary text), its node's label where it has none.
inline QString reportCursorName(const hmi::model::CursorNode& cursor)
{
    const QString shown = cursor.primaryTextLeaf.value();
    return shown.isEmpty() ? cursor.label() : shown;
}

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

// The most decimals the report writes of a number whose leaf keeps every digit it is given
// (a leaf that names no decimals of its own keeps ten).
inline constexpr int reportMostDecimals = 4;

// A leaf's value as the report writes it: rounded to the decimals its holder shows, with
// the holder's unit; a number whose leaf keeps every digit with at most reportMostDecimals,
// its trailing zeros dropped; the largest number, which stands for a bound nothing sets,
// as words.
inline QString reportValueText(const hmi::param::Leaf& owner)
{
    // The value as the user is shown it: in the unit and with the decimals of its holder.
    const auto* holder = dynamic_cast<const hmi::param::Leaf*>(owner.holder());
    const hmi::param::Leaf& leaf = holder ? *holder : owner;
    const QVariant value = leaf.toVariant();
    if (value.userType() != QMetaType::Double)
        return hmi::param::leafValueText(&leaf);
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) >= hmi::param::ValueTraits<double>::highest())
        return reportText(NoLimitWord);
    if (leaf.decimals() <= reportMostDecimals)
        return hmi::param::leafValueText(&leaf);
    QString text = QString::number(number, 'f', reportMostDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return leaf.unit() != 0 ? text + labelTableText(leaf.unit(), true) : text;
}

} // namespace hmi::report
