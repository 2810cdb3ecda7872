/*
 * Places a one-point cursor on its view and draws a line through the point, a square around it and
 * a curve of path lengths to both sides. prepareRefresh gives an unplaced point its start
 * coordinates from the value sources of the two axes. draw sets the handle size, lets
 * updatePixelPositions refresh the pixel and the hit regions, and then builds the curve:
 * computeCurve fills m_curve with pixel positions, the mirror step flips them where the view does,
 * and curveStrokes turns neighbouring entries into lines.
 */
#include "views2d/cursors/hyperboliccursor.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "model/document/valuerecord.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

HyperbolicCursor::HyperbolicCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : CursorBase(cursorNumber, view, styles, HyperbolicKind, 1, false)
{
}

void HyperbolicCursor::prepareRefresh()
{
    try {
        int earlier = 0;
        {
            ParamSysLocker locker;
            CursorNode* cursor = node();
            if (!cursor || cursor->placed.value() || cursor->points->elementCount() == 0)
                return;
        }
        // The hyperbolic cursors before this one in its view's list.
        const CursorList& list = view()->cursors();
        // The walk stops at this cursor, so only those ahead of it count. With none ahead f is
        // 1/2, with one 2/3, with two 3/4: cursors added one after another start at different
        // places, and f stays below 1.
        for (int i = 0; i < list.count() && list.at(i) != this; ++i)
            earlier += list.at(i)->kind() == HyperbolicKind ? 1 : 0;
        const double f = placementFraction(earlier);
        const hmi::model::ValueRecordPtr first = view()->axisValueSource(1);
        const hmi::model::ValueRecordPtr second = view()->axisValueSource(2);
        // The first lock ended before the list and the value sources were read, so the node is
        // looked up again here; the earlier pointer may be stale by now.
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || !first || !second)
            return;
        cursor->styles.first.setCoordinate(cursor->point(0), first->valueAt(f));
        cursor->styles.second.setCoordinate(cursor->point(0), second->valueAt(f));
    } catch (...) {
        // Not placed: the next refresh tries again.
    }
}

void HyperbolicCursor::updatePixelPositions()
{
    readAxisSpans();
    {
        // The tree lock comes first and the cursor's mutex second, as in FrameExtractorCursor;
        // opposite orders in two threads could block each other. Both are released before the
        // repaint request.
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        if (!placedPointPixel())
            return;
        const int x = m_pixel[0].x();
        const int y = m_pixel[0].y();
        const int h = m_handleHalfSize;
        const int width = view()->image().width;
        const int height = view()->image().height;
        m_hitRegions.clear();
        // QRect counts both corners as inside: h = 5 gives a square 11 pixels wide, and
        // lineTolerance gives a band of 2 x 3 + 1 = 7 pixels.
        m_hitRegions.append({11, QPolygon(QRect(QPoint(x - h, y - h), QPoint(x + h, y + h))), 0});
        if (view()->orientation() < 2)
            m_hitRegions.append(
                {6, QPolygon(QRect(QPoint(x - lineTolerance, 0), QPoint(x + lineTolerance, height - 1))), 0});
        else
            m_hitRegions.append(
                {5, QPolygon(QRect(QPoint(0, y - lineTolerance), QPoint(width - 1, y + lineTolerance))), 0});
    }
    view()->requestRepaint();
}

void HyperbolicCursor::computeCurve(QVector<int>& curve, int c, int across, int along, double scale,
                                    double apexPath, const std::function<double(double)>& fraction)
{
    curve.resize(2 * halfWidth + 1);
    for (int i = -halfWidth; i <= halfWidth; ++i) {
        // Columns outside the view keep their old entries; curveStrokes leaves them out by testing
        // the same bounds.
        if (c + i < 0 || c + i >= across)
            continue;
        // With scale 0.5 and apexPath 40, i = 60 gives legs of 30 and 40 and r = 50; if
        // fraction(50) is 0.25 and along is 400, the entry is 100. At i = 0 r equals the apex's
        // own path length, so the curve meets the apex.
        const double r = std::sqrt((i * scale) * (i * scale) + apexPath * apexPath);
        const double value = along * fraction(r);
        // A value beyond the int range (a source without extent) is no pixel.
        curve[halfWidth + i] = std::isfinite(value) && std::abs(value) < 1.0e9 ? int(value) : 0;
    }
}

QVector<QLine> HyperbolicCursor::curveStrokes(const QVector<int>& curve, int c, int across, bool vertical)
{
    QVector<QLine> lines;
    if (curve.size() != 2 * halfWidth + 1)
        return lines;
    const auto stroke = [&](int column, int from, int to) {
        lines.append(vertical ? QLine(from, column, to, column) : QLine(column, from, column, to));
    };
    // Each stroke stays in its own column but ends at the next entry's position, so steep parts
    // join without gaps. The loop stops at 59 because it also reads entry i + 1.
    for (int i = 0; i <= halfWidth - 1; ++i) {
        if (c + i >= 0 && c + i + 1 < across)
            stroke(c + i, curve[halfWidth + i], curve[halfWidth + i + 1]);
    }
    for (int i = 0; i >= -(halfWidth - 1); --i) {
        if (c + i - 1 >= 0 && c + i < across)
            stroke(c + i, curve[halfWidth + i], curve[halfWidth + i - 1]);
    }
    return lines;
}

void HyperbolicCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a hyperbolic cursor drawing"))
        return;
    painter->save();
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    // Has to be set before updatePixelPositions, which sizes the handle's hit region with it.
    m_handleHalfSize = int(preferences.targetPixelSize);
    updatePixelPositions();
    const bool vertical = view()->orientation() >= 2;
    // The curve runs through the apex's value on the axis along the sound path, read
    // and placed as the apex itself is (the pair's depths along the trace where the view
    // shows them).
    const AxisSpan& pathSpan = vertical ? spanX() : spanY();
    double apexPath = 0.0;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (cursor && cursor->points->elementCount() > 0)
            apexPath = (vertical ? cursor->styles.first : cursor->styles.second).coordinateOf(cursor->point(0));
    }
    painter->setPen(QPen(QColor::fromRgba(m_color), int(preferences.cursorLineWidth), Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const int x = m_pixel[0].x();
    const int y = m_pixel[0].y();
    const int width = view()->image().width;
    const int height = view()->image().height;
    QVector<QLine> lines;
    lines.append(vertical ? QLine(0, y, width, y) : QLine(x, 0, x, height));
    const int h = m_handleHalfSize;
    painter->drawRect(QRect(x - h, y - h, 2 * h - 1, 2 * h - 1));
    float from = 0.0f;
    float to = 0.0f;
    if (vertical)
        rangeY(from, to);
    else
        rangeX(from, to);
    const int across = vertical ? height : width;
    const int along = vertical ? width : height;
    // A range that runs backwards gives a negative scale, which computeCurve squares away. With no
    // pixels across, 0 avoids the division.
    const double scale = across > 0 ? (double(to) - double(from)) / across : 0.0;
    const int c = vertical ? y : x;
    computeCurve(m_curve, c, across, along, scale, apexPath, [&pathSpan](double r) { return pathSpan.shareOf(r); });
    // The view mirrors the path axis as it mirrors the apex.
    const bool mirrored = vertical ? view()->mirrorsX() : view()->mirrorsY();
    // Entry 100 on an axis of 400 pixels becomes 300. This has to follow computeCurve, which
    // writes unmirrored positions at every drawing.
    if (mirrored)
        for (int& row : m_curve)
            row = along - row;
    lines += curveStrokes(m_curve, c, across, vertical);
    painter->drawLines(lines);
    if (isCurrent() && preferences.autoShowPosition)
        drawPositionLabels(painter, true, true);
    painter->restore();
}

} // namespace hmi::views2d
