/*
 * Draws two cursors that appear as lines across the view: one that marks a single frame, and one
 * that shows a segment with an optional full-length line. For the frame cursor, frameAxis decides
 * which screen axis carries the frames, and the drawing, the hit region and the stepping all
 * depend on its answer. stepAlongScan passes a step to nudge, which moves by whole frames on the
 * plain frame axis and leaves other moves to CursorBase. The segment cursor only overrides the
 * drawing and uses the pixel points it finds in m_pixel.
 */
#include "views2d/cursors/linecursors.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/positionlabel.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/pointleaves.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

// --- the frame extractor ------------------------------------------------------------------------

FrameExtractorCursor::FrameExtractorCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : CursorBase(cursorNumber, view, styles, FrameExtractorKind, 1, false)
{
    // Set outside the try block, so it holds even when the node is missing and the reposition flag
    // cannot be set.
    m_singleLine = true;
    // The point model keeps the point in the scan: a position given outside the scan's
    // region is moved back onto its edge instead of leaving the data.
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor)
            throw Exception(QStringLiteral("its node is gone"), NotFoundError);
        // The exception thrown above is caught in this constructor, so a missing node is logged
        // and the cursor object still comes into being.
        cursor->repositionFlag.setValue(true);
    } catch (const std::exception& e) {
        logPrintfError("[%s] frame extractor %s: %s", currentThreadName(), qPrintable(id()), e.what());
    }
}

int FrameExtractorCursor::frameAxis() const
{
    CursorNode* cursor = node();
    if (!cursor)
        return 0;
    // While the scan is not encoded the view shows the frames' axis as the plain axis.
    const auto showsFrames = [](int kind) { return kind == frameAxisKind || kind == plainFrameAxisKind; };
    // The first axis wins if both styles show frames.
    if (showsFrames(cursor->styles.first.kind()))
        return 1;
    return showsFrames(cursor->styles.second.kind()) ? 2 : 0;
}

void FrameExtractorCursor::prepareRefresh()
{
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        hmi::model::FileNode* file = fileNode();
        if (!cursor || !file || cursor->placed.value() || cursor->points->elementCount() == 0)
            return;
        // The encoder's first axis from its start to its end; the recorded frames while
        // the scan is not encoded. The cursor marks one frame: it starts on the step
        // nearest the fraction.
        const hmi::model::CoordinateBounds axis = hmi::model::pointYBounds(cursor->point(0));
        // The offset is counted from the lower bound, so rounding lands on a step of the axis and
        // not on a multiple of the step itself. Bounds 10 and 25 with step 2 give 7.5, which is
        // 3.75 steps, rounded to 4: the offset is 8 and the cursor starts at 18. A zero step, or
        // one so small that the quotient overflows, leaves the offset unrounded.
        double offset = initialFraction * (axis.upper - axis.lower);
        if (axis.step > 0.0 && std::isfinite(offset / axis.step))
            offset = axis.step * std::round(offset / axis.step);
        // The coordinate is set through the frame axis kind itself, not through the cursor's own
        // styles, so it does not matter which screen axis shows the frames.
        const hmi::model::StyleHandle frames(frameAxisKind);
        frames.setCoordinate(cursor->point(0), axis.lower + offset);
    } catch (...) {
        // Not placed: the next refresh tries again.
    }
}

void FrameExtractorCursor::stepAlongScan(bool forward)
{
    int axis = 0;
    {
        ParamSysLocker locker;
        // Only the axis is read under this lock. nudge takes the lock itself and compares the axis
        // with frameAxis again, so a change in between sends the step to the base class.
        axis = frameAxis();
    }
    if (axis != 0)
        nudge(forward ? 1 : -1, axis);
}

void FrameExtractorCursor::nudge(int steps, int axis)
{
    bool moved = false;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        // The null and count tests have to come before the style and point accesses. A step of
        // zero, another axis or an encoded frame axis fails the test and goes to CursorBase::nudge
        // below.
        if (steps != 0 && cursor && cursor->points->elementCount() > 0 && axis == frameAxis()
            && cursor->styles.handle(axis).kind() == plainFrameAxisKind) {
            // Cleared under the same lock that covers the shift, so a reader holding the tree lock
            // does not meet the moved point together with the old measurements.
            clearStoredMeasurements(cursor);
            const hmi::model::StylePair* viewStyles = view()->cursors().stylePair();
            const bool mirrored = viewStyles && (axis == 1 ? viewStyles->flag2 : viewStyles->flag3);
            const hmi::model::StyleHandle& style = cursor->styles.handle(axis);
            const double frame = style.step(cursor->point(0));
            // On a mirrored axis the sign is turned so that a key press keeps its direction on
            // screen: two steps forward with a frame of 1 shift the coordinate by -2.
            style.shiftCoordinate(cursor->point(0), (mirrored ? -steps : steps) * frame);
            moved = true;
        }
    }
    // Both branches run after the tree lock above has been released.
    if (moved)
        afterMove();
    else
        CursorBase::nudge(steps, axis);
}

void FrameExtractorCursor::updatePixelPositions()
{
    readAxisSpans();
    {
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        if (!placedPointPixel())
            return;
        if (!node()->point(0)->isValid())
            logError(QStringLiteral("Cursor %1: its point is not valid").arg(id()));
        const int x = m_pixel[0].x();
        const int y = m_pixel[0].y();
        const int width = view()->image().width;
        const int height = view()->image().height;
        m_hitRegions.clear();
        // The regions were cleared just before, so a cursor whose view shows no frame axis ends up
        // with none and gets no line in draw either.
        const int axis = frameAxis();
        if (axis == 1)
            m_hitRegions.append(
                {6, QPolygon(QRect(QPoint(x - lineTolerance, 0), QPoint(x + lineTolerance, height - 1))), 0});
        else if (axis == 2)
            m_hitRegions.append(
                {5, QPolygon(QRect(QPoint(0, y - lineTolerance), QPoint(width - 1, y + lineTolerance))), 0});
    }
    view()->requestRepaint();
}

void FrameExtractorCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a frame extractor drawing"))
        return;
    painter->save();
    // Refreshes m_pixel before the line is placed from it below.
    updatePixelPositions();
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    const int width = int(preferences.cursorLineWidth) * (isCurrent() ? 2 : 1);
    painter->setPen(QPen(QColor::fromRgba(m_color), width, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    int axis = 0;
    {
        ParamSysLocker locker;
        axis = frameAxis();
    }
    const int x = m_pixel[0].x();
    const int y = m_pixel[0].y();
    if (axis == 1)
        painter->drawLine(x, 0, x, view()->image().height);
    else if (axis == 2)
        painter->drawLine(0, y, view()->image().width, y);
    if (isCurrent() && preferences.autoShowPosition && positionLabel(0))
        positionLabel(0)->draw(painter);
    painter->restore();
}

// --- the segment line ---------------------------------------------------------------------------

SegmentLineCursor::SegmentLineCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : CursorBase(cursorNumber, view, styles, SegmentLineKind, 1, false)
{
}

void SegmentLineCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a segment line drawing"))
        return;
    painter->save();
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    m_handleHalfSize = int(preferences.targetPixelSize);
    const int width = int(preferences.cursorLineWidth) * (isCurrent() ? 2 : 1);
    painter->setPen(QPen(QColor::fromRgba(m_color), width, m_singleLine ? Qt::DashLine : Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const QPoint p0 = m_pixel[0];
    QVector<QLine> lines{QLine(m_pixel[1], m_pixel[2])};
    if (!m_singleLine) {
        // The extra line is horizontal for orientations 0 and 1 and vertical for 2 and 3, the
        // other way round from the hyperbolic cursor's line.
        if (view()->orientation() < 2)
            lines.append(QLine(0, p0.y(), view()->image().width, p0.y()));
        else
            lines.append(QLine(p0.x(), 0, p0.x(), view()->image().height));
    }
    painter->drawLines(lines);
    const int h = m_handleHalfSize;
    // drawRect strokes one pixel beyond the rectangle's size, hence the - 1: with h = 5 and a pen
    // one pixel wide the outline runs from x - 5 to x + 5, centred on the point.
    painter->drawRect(QRect(QPoint(p0.x() - h, p0.y() - h), QPoint(p0.x() + h - 1, p0.y() + h - 1)));
    if (isCurrent() && preferences.autoShowPosition) {
        for (int i = 0; i < 3; ++i) {
            if (positionLabel(i))
                positionLabel(i)->draw(painter);
        }
    }
    painter->restore();
}

} // namespace hmi::views2d
