/*
 * Turns amplitudes and sample positions into the points, lines and polygons of a curve drawing.
 * The base class holds what does not depend on the orientation: the table lookups and the box of
 * the shown window. The template settles at compile time which image axis carries the amplitudes,
 * so after forOrientation has picked the class no method tests the orientation again.
 */
#include "views2d/curveaxisstrategy.h"

#include "views2d/paintercontext.h"

#include <QLine>
#include <QPoint>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

// The pointers are kept and later used without a test, so none may be null; only the target's
// display may be.
CurveAxisStrategy::CurveAxisStrategy(const CurveTarget* target, const QVector<int>* ampTable,
                                     const QVector<int>* posTable)
    : m_ampTable(ampTable)
    , m_posTable(posTable)
    , m_target(target)
{
}

CurveAxisStrategy::~CurveAxisStrategy() = default;

std::unique_ptr<CurveAxisStrategy> CurveAxisStrategy::forOrientation(int orientation, const CurveTarget* target,
                                                                     const QVector<int>* ampTable,
                                                                     const QVector<int>* posTable)
{
    // No code is refused: negative ones count as 0 and 1 do, those above 3 as 2 and 3 do.
    if (orientation < 2)
        return std::make_unique<AmplitudeAlongYStrategy>(target, ampTable, posTable);
    return std::make_unique<AmplitudeAlongXStrategy>(target, ampTable, posTable);
}

// With a table of 256 entries an amplitude of 300 takes entry 255. The empty table is handled
// first, since its last index would be -1.
int CurveAxisStrategy::ampPixel(ushort amplitude) const
{
    if (m_ampTable->isEmpty())
        return 0;
    return m_ampTable->at(std::min<int>(amplitude, m_ampTable->size() - 1));
}

void CurveAxisStrategy::windowBox(int& ampFirstOut, int& ampLastOut, int& posFirst, int& posLast) const
{
    ampFirstOut = ampFirst();
    ampLastOut = ampLast();
    const int n = m_posTable->size();
    if (n == 0) {
        posFirst = 0;
        posLast = 0;
        return;
    }
    const double d = n - 1;
    const auto index = [n, d](double fraction) {
        // Narrowed to single precision before rounding, as the window's pixels always were.
        const float product = float(d * fraction);
        // NaN must be caught here: it fails both range comparisons and would reach lround, whose
        // result is then unspecified.
        if (std::isnan(product) || product <= 0.0f)
            return 0;
        // Compared in single precision like the product, so that a fraction of 1 meets the limit
        // even where float cannot hold d exactly.
        if (product >= float(d))
            return n - 1;
        // With five entries d is 4, and a fraction of 0.625 gives 2.5, which rounds to index 3.
        return int(std::lround(product));
    };
    const CurveDisplaySettings defaults;
    const CurveDisplaySettings& display = m_target->display ? *m_target->display : defaults;
    // The two are not sorted: a descending table or a reversed window gives a posFirst above
    // posLast.
    posFirst = m_posTable->at(index(display.windowStart));
    posLast = m_posTable->at(index(display.windowEnd));
}

// The corners go round the outline, so the edges do not cross; the first corner is not repeated at
// the end.
QPolygonF CurveAxisStrategy::rectangle(const int& x1, const int& x2, const int& y1, const int& y2) const
{
    return QPolygonF({QPointF(x1, y1), QPointF(x2, y1), QPointF(x2, y2), QPointF(x1, y2)});
}

template <bool AmplitudeAlongX>
void OrientedCurveStrategy<AmplitudeAlongX>::addPoint(QPolygon& polyline, const ushort& amplitude,
                                                      const int& position) const
{
    if constexpr (AmplitudeAlongX)
        polyline.append(QPoint(ampPixel(amplitude), position));
    else
        polyline.append(QPoint(position, ampPixel(amplitude)));
}

template <bool AmplitudeAlongX>
void OrientedCurveStrategy<AmplitudeAlongX>::addSegment(QVector<QLine>& lines, const ushort& a1, const ushort& a2,
                                                        const int& position) const
{
    if constexpr (AmplitudeAlongX)
        lines.append(QLine(ampPixel(a1), position, ampPixel(a2), position));
    else
        lines.append(QLine(position, ampPixel(a2), position, ampPixel(a1)));
}

template <bool AmplitudeAlongX>
int OrientedCurveStrategy<AmplitudeAlongX>::positionAxisLength() const
{
    return AmplitudeAlongX ? height() : width();
}

// The halves share their middle pixel. With the amplitudes along x and a width of 101, the lower
// half is 0 to 50 and the upper 50 to 101; along y the upper half has the smaller pixels.
template <bool AmplitudeAlongX>
int OrientedCurveStrategy<AmplitudeAlongX>::ampFirst() const
{
    if constexpr (AmplitudeAlongX)
        return upperHalf() ? width() / 2 : 0;
    else
        return upperHalf() ? 0 : height() / 2;
}

// The outer end is the full width or height, one past the last pixel index.
template <bool AmplitudeAlongX>
int OrientedCurveStrategy<AmplitudeAlongX>::ampLast() const
{
    if constexpr (AmplitudeAlongX)
        return upperHalf() ? width() : width() / 2;
    else
        return upperHalf() ? height() / 2 : height();
}

template <bool AmplitudeAlongX>
void OrientedCurveStrategy<AmplitudeAlongX>::markerLine(PainterContext& context, const int& position) const
{
    if constexpr (AmplitudeAlongX)
        context.drawLine(0, position, width(), position);
    else
        context.drawLine(position, 0, position, height());
}

template <bool AmplitudeAlongX>
QPolygonF OrientedCurveStrategy<AmplitudeAlongX>::band(const int& p1, const int& p2) const
{
    if constexpr (AmplitudeAlongX)
        return QPolygonF({QPointF(0, p1), QPointF(width(), p1), QPointF(width(), p2), QPointF(0, p2)});
    else
        return QPolygonF({QPointF(p1, 0), QPointF(p2, 0), QPointF(p2, height()), QPointF(p1, height())});
}

// The member templates are defined only in this source, and the header declares both instances
// extern, so users of the strategies link against these two.
template class OrientedCurveStrategy<false>;
template class OrientedCurveStrategy<true>;

} // namespace hmi::views2d
