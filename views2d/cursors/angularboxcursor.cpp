/*
 * Keeps a box bounded by two beams and two depths, and turns it into pixels, hit regions and drag
 * moves. Placement and dragging write points 0 and 3; linkCorners then ties points 1 and 2 to
 * them, so a drag runs it before the move is finished. updatePixelPositions turns the four points
 * into corner pixels, two arcs and the hit regions, and draw paints from those fields. A drag goes
 * the other way: gridPointAt maps the pointer to a beam and a sample, beginDrag remembers where
 * the drag started, and dragTo writes new indices into the points.
 */
#include "views2d/cursors/angularboxcursor.h"

#include "views2d/cursors/angularcursor.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/displaypreferences.h"
#include "model/state/linkableleaf.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::model::CursorMeasurements;
using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

// The view is dereferenced for its mirror flags before the base is built, so it must not be null.
AngularBoxCursor::AngularBoxCursor(int cursorNumber, ViewBase* view)
    : BoxCursorBase(cursorNumber, view,
                    AngularCursor::lawPathStyles(view->cursors().mirrorsX(), view->cursors().mirrorsY()),
                    AngularBoxKind, false)
{
}

void AngularBoxCursor::setStyles(const hmi::model::StylePair& offered)
{
    // The offered axes are dropped; flag2 and flag3 go in as the X and Y mirror flags of a fresh
    // focal law and metal path pair.
    CursorBase::setStyles(AngularCursor::lawPathStyles(offered.flag2, offered.flag3));
}

void AngularBoxCursor::setPositionFromPixel(int, int)
{
    logError(QStringLiteral("Box %1: an angular box is not placed by a click").arg(id()));
}

void AngularBoxCursor::placeDefault()
{
    logError(QStringLiteral("Box %1: an angular box has no default placement").arg(id()));
}

// Writes the two diagonal corners, point 0 at the near depth on beam 0 and point 3 at the far
// depth on the last beam. Points 1 and 2 are left to the links of linkCorners.
void AngularBoxCursor::placeOverAperture()
{
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        // A box already placed is left alone, so a later refresh does not move it back over the
        // whole aperture.
        if (!cursor || cursor->placed.value() || cursor->points->elementCount() < 4)
            return;
        hmi::model::ScanNode* scan = cursor->scan();
        const double start = scan->rangeStart().value();
        const double width = scan->range().value();
        const int count = hmi::model::ScanValuesRecord::of(scan)->intMember(hmi::model::ScanValuesRecord::RecordCount).value();
        CursorMeasurements* first = cursor->point(0);
        CursorMeasurements* last = cursor->point(3);
        // With a range starting at 10 and 50 wide, the near edge lies at 10 + 50 * 0.1 = 15 and
        // the far edge at 10 + 50 * 0.9 = 55.
        cursor->styles.second.setCoordinate(first, start + width * nearFraction);
        cursor->styles.second.setCoordinate(last, start + width * farFraction);
        cursor->styles.first.setCoordinate(first, 0.0);
        // Beams count from 0, so 32 records put the corner on beam 31; an empty scan gives beam 0
        // instead of -1.
        cursor->styles.first.setCoordinate(last, double(std::max(0, count - 1)));
    } catch (const Exception& e) {
        logError(QStringLiteral("Box %1: it is not placed: %2").arg(id(), e.message()));
    }
}

void AngularBoxCursor::linkCorners()
{
    // Runs before this method takes the tree lock, and also when the box turns out to have fewer
    // than four points.
    applyViewLinks();
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 4)
            return;
        CursorMeasurements* p0 = cursor->point(0);
        CursorMeasurements* p1 = cursor->point(1);
        CursorMeasurements* p2 = cursor->point(2);
        CursorMeasurements* p3 = cursor->point(3);
        // The arcs keep one sound path each, the radial edges one beam each.
        hmi::model::linkValueTo(p2->pathDistance, p0->pathDistance);
        hmi::model::linkValueTo(p1->pathDistance, p3->pathDistance);
        hmi::model::linkValueTo(p1->pathIndex, p0->pathIndex);
        hmi::model::linkValueTo(p2->pathIndex, p3->pathIndex);
    } catch (const Exception& e) {
        logError(QStringLiteral("Box %1: its corners are not linked: %2").arg(id(), e.message()));
    }
}

// The result holds the corner and then one pixel for each beam, both ends included: beams 7 and 4
// give the corner followed by beams 4, 5, 6 and 7, which is five entries and matches the reserve
// of 7 - 4 + 2.
QVector<QPoint> AngularBoxCursor::arcPixels(ViewBase* view, const QPoint& cornerPixel, int startBeam, int endBeam,
                                            int sample)
{
    // A drag may leave the end beam below the start beam: the arc runs between the lower
    // and the higher of the two.
    const int low = std::min(startBeam, endBeam);
    const int high = std::max(startBeam, endBeam);
    QVector<QPoint> arc;
    arc.reserve(high - low + 2);
    arc.append(cornerPixel);
    for (int beam = low; beam <= high; ++beam)
        arc.append(view->pixelOfGridPoint(beam, sample));
    return arc;
}

// Projects the pointer onto the straight line between the first and last sample of each beam and
// keeps the beam whose foot point is closest. For a ray from (0, 0) to (0, 100) and a pointer at
// (3, 40) the share is 4000 / 10000 = 0.4 and the distance 3; with 51 samples that is sample 20.
QPoint AngularBoxCursor::gridPointAt(ViewBase* view, int x, int y)
{
    ViewLocker viewLock(view);
    const int lineCount = view->grid().lineCount;
    const int samples = view->grid().samplesPerLine;
    QPoint nearest(-1, -1);
    double smallest = std::numeric_limits<double>::infinity();
    for (int line = 0; line < lineCount && samples > 0; ++line) {
        const QPointF start = view->pixelOfGridPoint(line, 0);
        const QPointF end = view->pixelOfGridPoint(line, samples - 1);
        const QPointF ray = end - start;
        const double length = QPointF::dotProduct(ray, ray);
        // The clamp keeps a pointer beyond either end of the ray on its first or last sample. A
        // ray of no length would divide by zero, so it counts as its start point.
        const double share = length > 0.0
                                 ? std::clamp(QPointF::dotProduct(QPointF(x, y) - start, ray) / length, 0.0, 1.0)
                                 : 0.0;
        const QPointF foot = start + share * ray;
        const double distance = std::hypot(foot.x() - x, foot.y() - y);
        // The strict comparison lets the lower beam win a tie, and the infinite start value lets
        // the first beam in.
        if (distance < smallest) {
            smallest = distance;
            nearest = QPoint(line, int(std::lround(share * (samples - 1))));
        }
    }
    return nearest;
}

void AngularBoxCursor::beginDrag(int x, int y, int grabDetail)
{
    BoxCursorBase::beginDrag(x, y, grabDetail);
    // The grab point and the two corners are kept for the whole drag, so dragTo works from the
    // total distance moved and rounding does not add up from one mouse move to the next.
    m_grabGridPoint = gridPointAt(view(), x, y);
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 4) {
        // Marks the grab as unusable, which makes dragTo refuse to move the whole box.
        m_grabGridPoint = QPoint(-1, -1);
        return;
    }
    const auto gridPointOf = [](CursorMeasurements* point) {
        return QPoint(point->pathIndex->value(), point->stepIndex->value());
    };
    m_grabFirst = gridPointOf(cursor->point(0));
    m_grabLast = gridPointOf(cursor->point(3));
}

void AngularBoxCursor::dragTo(const int& part, int x, int y, int pointIndex)
{
    // These two numbers must match the part ids that updatePixelPositions puts into the hit
    // regions.
    constexpr int wholePart = 2;
    constexpr int cornerPart = 10;
    if (part != wholePart && part != cornerPart) {
        BoxCursorBase::dragTo(part, x, y, pointIndex);
        return;
    }
    if (!hasDrawableView("a drag"))
        return;
    const QPoint at = gridPointAt(view(), x, y);
    // A corner drag needs just the pointer's grid point; moving the whole box also needs a valid
    // grab to measure from.
    if (at.x() < 0 || (part == wholePart && m_grabGridPoint.x() < 0))
        return;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 4)
            return;
        clearStoredMeasurements(cursor);
        const auto place = [](CursorMeasurements* point, const QPoint& gridPoint) {
            point->pathIndex->setValue(gridPoint.x());
            point->stepIndex->setValue(gridPoint.y());
        };
        if (part == cornerPart) {
            // Moving point 3 is enough: the links carry its beam to point 2 and its depth to point
            // 1.
            place(cursor->point(3), at);
        } else {
            // The box keeps its size in beams and samples: the move stops at the grid's edges.
            int lines = 0;
            int samples = 0;
            {
                ViewLocker viewLock(view());
                lines = view()->grid().lineCount;
                samples = view()->grid().samplesPerLine;
            }
            // Point 3 may have been dragged past point 0, so the lower and higher beam and sample
            // are sorted out first.
            const QPoint low(std::min(m_grabFirst.x(), m_grabLast.x()), std::min(m_grabFirst.y(), m_grabLast.y()));
            const QPoint high(std::max(m_grabFirst.x(), m_grabLast.x()), std::max(m_grabFirst.y(), m_grabLast.y()));
            // A box on beams 5 to 12 of a 32-line grid, grabbed at beam 8 and pulled to beam 30,
            // asks for +22; the limits are -5 and 31 - 12 = 19, so it stops at beams 24 to 31.
            const int dx = std::clamp(at.x() - m_grabGridPoint.x(), -low.x(), lines - 1 - high.x());
            const int dy = std::clamp(at.y() - m_grabGridPoint.y(), -low.y(), samples - 1 - high.y());
            place(cursor->point(0), m_grabFirst + QPoint(dx, dy));
            place(cursor->point(3), m_grabLast + QPoint(dx, dy));
        }
    }
    // Called once the tree lock above is released, and before afterMove, so that points 1 and 2
    // have followed the move by then.
    linkCorners();
    afterMove();
}

void AngularBoxCursor::updatePixelPositions()
{
    {
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        CursorNode* cursor = node();
        if (!cursor || !cursor->placed.value() || cursor->points->elementCount() < 4)
            return;
        const auto pixelOfPoint = [this](CursorMeasurements* point) {
            return view()->pixelOfGridPoint(point->pathIndex->value(), point->stepIndex->value());
        };
        CursorMeasurements* points[4] = {cursor->point(0), cursor->point(1), cursor->point(2), cursor->point(3)};
        const QPoint p0 = pixelOfPoint(points[0]);
        const QPoint p1 = pixelOfPoint(points[1]);
        const QPoint p2 = pixelOfPoint(points[2]);
        const QPoint p3 = pixelOfPoint(points[3]);
        // The order is the near edge's two ends, then the far edge's two ends, not 0 to 3; draw
        // unpacks the array by the same order.
        m_cornerPixels = {p0, p2, p1, p3};
        m_nearArc = arcPixels(view(), p0, points[0]->pathIndex->value(), points[2]->pathIndex->value(),
                              points[0]->stepIndex->value());
        m_farArc = arcPixels(view(), p1, points[1]->pathIndex->value(), points[3]->pathIndex->value(),
                             points[1]->stepIndex->value());
        QPolygon inside;
        for (const QPoint& pixel : m_nearArc)
            inside.append(pixel);
        // The far arc is walked backwards so that the outline goes round the sector: with beams 4
        // to 7 it runs 4 to 7 along the near edge and 7 to 4 back along the far one.
        for (auto it = m_farArc.crbegin(); it != m_farArc.crend(); ++it)
            inside.append(*it);
        const int h = m_handleHalfSize;
        m_hitRegions.clear();
        m_hitRegions.append({2, inside, 0});
        m_hitRegions.append({10, QPolygon(QRect(QPoint(p3.x() - h, p3.y() - h), QPoint(p3.x() + h, p3.y() + h))), 0});
    }
    view()->requestRepaint();
}

void AngularBoxCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("an angular box drawing"))
        return;
    painter->save();
    // Brings the corner pixels and arcs up to date before they are read below.
    updatePixelPositions();
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    const int width = int(preferences.cursorLineWidth) * (isCurrent() ? 2 : 1);
    painter->setPen(QPen(QColor::fromRgba(m_color), width, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const QPoint p0 = m_cornerPixels[0];
    const QPoint p2 = m_cornerPixels[1];
    const QPoint p1 = m_cornerPixels[2];
    const QPoint p3 = m_cornerPixels[3];
    // The two radial edges: points 0 and 1 share one beam, points 3 and 2 the other.
    QVector<QLine> lines{QLine(p0, p1), QLine(p3, p2)};
    // Element 0 of an arc is its corner, which the arc itself does not join.
    for (const QVector<QPoint>* arc : {&m_nearArc, &m_farArc}) {
        // Two entries are the corner and a single beam, which leaves no segment to draw.
        if (arc->size() <= 2)
            continue;
        for (int i = 1; i + 1 < arc->size(); ++i)
            lines.append(QLine(arc->at(i), arc->at(i + 1)));
    }
    painter->drawLines(lines);
    if (isLastPointActive()) {
        const int h = m_handleHalfSize;
        painter->drawRect(QRect(p3.x() - h, p3.y() - h, 2 * h - 1, 2 * h - 1));
    }
    painter->restore();
}

} // namespace hmi::views2d
