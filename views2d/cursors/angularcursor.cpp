/*
 * Shows one grid point as a target mark, a ray along its line and an arc across the lines, and
 * lets the ray be dragged from law to law. The node holds the point as line and sample;
 * computeGeometry reads it under the view lock, the tree lock and the mutex, taken in that order,
 * and fills the pixel, arc and hit fields. draw refreshes those fields, copies them under the
 * mutex and paints from the copies. Changes come in through dragTo and prepareRefresh, which write
 * to the node. A separate flag leaf turns changes in the cursor list and in drawn gates into
 * repaint requests.
 */
#include "views2d/cursors/angularcursor.h"

#include "views2d/cursors/positionlabel.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/viewdrawing.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/gatecolours.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QLine>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>

namespace hmi::views2d {

// Shared with the angular box, so a change to the axis pair here changes both cursors.
hmi::model::StylePair AngularCursor::lawPathStyles(bool mirrorX, bool mirrorY)
{
    using hmi::model::StyleHandle;
    using hmi::model::StyleKind;
    return hmi::model::StylePair(StyleHandle(StyleKind::FocalLawAxis), StyleHandle(StyleKind::MetalPathAxis), true,
                                 mirrorX, mirrorY);
}

using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;
using hmi::model::StylePair;
using hmi::param::ParamSysLocker;

namespace {


int angularLineWidth()
{
    return int(hmi::model::DisplayPreferences::instance().cursorLineWidth);
}

} // namespace

AngularCursor::AngularCursor(int cursorNumber, ViewBase* view, bool annotation)
    : CursorBase(cursorNumber, view, AngularCursor::lawPathStyles(false, false), AngularKind,
                 hmi::model::cursorKindRow(AngularKind).points, annotation)
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    hmi::model::FileNode* file = fileNode();
    // Thrown before the flag leaf is allocated: the destructor does not run for an object whose
    // constructor throws, so a leaf made earlier would leak.
    if (!cursor || !file)
        throw Exception(QStringLiteral("Angular cursor %1: its node is gone").arg(id()), 2);
    // The leaf has no parent in the tree, so this object owns it and the destructor deletes it.
    m_changedFlag = new hmi::param::BoolLeaf(nullptr, QLatin1String(changedFlagName), false);
    cursor->repositionFlag.setValue(true);
    // Ties the flag to the file's cursor list; drawGateLines later adds the leaves of the gates it
    // draws.
    m_changedFlag->addDependencyOnce(file->worker()->itemsA);
    m_changedFlag->connectChanged(this, SLOT(requestRepaint()));
}

AngularCursor::~AngularCursor()
{
    // The leaf depends on nodes of the tree, so it is deleted while the tree is locked.
    ParamSysLocker locker;
    delete m_changedFlag;
    m_changedFlag = nullptr;
}

void AngularCursor::requestRepaint()
{
    // Also reached as a slot from the changed flag, so the view is tested before use.
    if (view())
        view()->requestRepaint();
}

// --- placement, styles, step ------------------------------------------------------------------

void AngularCursor::prepareRefresh()
{
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        // A cursor already placed keeps its position; the initial one is written just once.
        if (!cursor || cursor->placed.value() || cursor->points->elementCount() == 0)
            return;
        hmi::model::ScanNode* scan = cursor->scan();
        // With a range starting at 10 and 50 wide the point starts at a sound path of 10 + 0.5 *
        // 50 = 35.
        const double path = scan->rangeStart().value() + initialPathFactor * scan->range().value();
        const int line = scan->beamCount() / 2;
        hmi::model::CursorMeasurements* point = cursor->point(0);
        StyleHandle(StyleKind::FocalLawAxis).setCoordinate(point, double(line));
        StyleHandle(StyleKind::MetalPathAxis).setCoordinate(point, path);
    } catch (const Exception& e) {
        logError(QStringLiteral("Angular cursor %1 could not be placed: %2").arg(id(), e.message()));
    }
}

void AngularCursor::setStyles(const StylePair& styles)
{
    // Of the pair offered, the mirror flags alone are taken over; the axes stay focal law and
    // metal path.
    CursorBase::setStyles(AngularCursor::lawPathStyles(styles.flag2, styles.flag3));
}

void AngularCursor::stepAlongScan(bool forward)
{
    nudge(forward ? 1 : -1, 1);
}

void AngularCursor::stylesChanged()
{
    // The old labels go first, so a missing node or an exception leaves empty slots rather than
    // labels for the former styles. draw tests each slot before using it.
    m_labels[2].reset();
    m_labels[0].reset();
    m_labels[1].reset();
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() == 0)
            return;
        hmi::param::Param* point = cursor->point(0);
        // The third axis is the amplitude the cursor measured, shown beside the target after
        // the name.
        m_labels[2] = std::make_unique<PositionLabel>(this, id(), cursor->thirdAxisNode(), PositionLabel::BesidePoint,
                                                      int(StyleKind::AmplitudeAxis), true);
        // Labels 0 and 1 read the same point, one for its focal law at the bottom edge and one for
        // its sound path at the left edge.
        m_labels[0] = std::make_unique<PositionLabel>(this, id(), point, PositionLabel::BottomEdge,
                                                      int(StyleKind::FocalLawAxis), false);
        m_labels[1] = std::make_unique<PositionLabel>(this, id(), point, PositionLabel::LeftEdge,
                                                      int(StyleKind::MetalPathAxis), false);
    } catch (const Exception& e) {
        logError(QStringLiteral("Angular cursor %1: its labels could not be made: %2").arg(id(), e.message()));
    }
}

void AngularCursor::dragTo(const int& part, int x, int y, int pointIndex)
{
    // The ray is the one part handled here, because the base's drag does not know about fanned
    // lines.
    if (part != rayPart) {
        CursorBase::dragTo(part, x, y, pointIndex);
        return;
    }
    if (!hasDrawableView("a drag"))
        return;
    // The laws fan out from their exit points in the view's picture: neither screen axis
    // runs along them, so the law is the one whose ray, seen from its own start, points
    // nearest the pointer.
    int nearest = -1;
    {
        // The view lock covers the search alone and is released before the tree lock is taken
        // below.
        ViewLocker viewLock(view());
        const int lineCount = view()->grid().lineCount;
        const int samples = view()->grid().samplesPerLine;
        double smallest = std::numeric_limits<double>::infinity();
        for (int line = 0; line < lineCount && samples > 0; ++line) {
            const QPoint start = view()->pixelOfGridPoint(line, 0);
            const QPoint end = view()->pixelOfGridPoint(line, samples - 1);
            // A line whose first and last sample fall on one pixel has no direction to compare.
            if (start == end)
                continue;
            const double ray = std::atan2(double(end.y() - start.y()), double(end.x() - start.x()));
            const double pointer = std::atan2(double(y - start.y()), double(x - start.x()));
            // The remainder folds the difference into the range from -pi to pi. A pointer at 179
            // degrees and a ray at -179 degrees differ by 358, which becomes -2, so they count as
            // 2 degrees apart and not as nearly a full turn.
            const double apart = std::abs(std::remainder(pointer - ray, 2.0 * M_PI));
            if (apart < smallest) {
                smallest = apart;
                nearest = line;
            }
        }
    }
    // Still -1 when the grid is empty or no line has a direction; the cursor then stays where it
    // is.
    if (nearest < 0)
        return;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() == 0)
            return;
        clearStoredMeasurements(cursor);
        // Just the law is written, so the point keeps its sound path while it turns.
        StyleHandle(StyleKind::FocalLawAxis).setCoordinate(cursor->point(0), double(nearest));
    }
    // Called after the block above has released the tree lock.
    afterMove();
}

// --- geometry -------------------------------------------------------------------------------

int AngularCursor::arcStep(int lineCount)
{
    // A step of at least 1 keeps the division in arcLines valid.
    if (lineCount <= 0)
        return 1;
    // 120 lines give 120 / 50 + 0.5 = 2.9, truncated to a step of 2; 130 lines give 3.1 and a step
    // of 3.
    int step = int(std::trunc(double(unsigned(lineCount)) / arcStepDivisor + arcStepRounding));
    // From 75 lines on the formula would already give 2; the limit holds the step at 1 up to 99
    // lines.
    if (lineCount <= arcEveryLineLimit || step <= 0)
        step = 1;
    return std::min(step, lineCount);
}

QVector<int> AngularCursor::arcLines(int lineCount)
{
    QVector<int> lines;
    if (lineCount <= 0)
        return lines;
    const int step = arcStep(lineCount);
    const int count = lineCount / step;
    for (int k = 1; k <= count - 2; ++k)
        lines.append(k * step - 1);
    // Added separately because the step need not divide the line count; the arc thus reaches the
    // edge of the grid.
    lines.append(lineCount - 1);
    return lines;
}

QPolygon AngularCursor::rayHitPolygon(const QPoint& p, const QPoint& q)
{
    constexpr int h = hitHalfWidth;
    // A level ray would divide by zero below, so its band is built straight from the half width. A
    // ray shrunk to one pixel also lands here and gets a small square.
    if (p.y() == q.y())
        return QPolygon({QPoint(p.x() - h, p.y() + h), QPoint(p.x() - h, p.y() - h), QPoint(q.x() + h, q.y() - h),
                         QPoint(q.x() + h, q.y() + h)});
    // The angle is measured from the vertical, so an upright ray has 0. For a ray from (100, 0)
    // down to (100, 200), 5.67 * cos(45 degrees) is 4.009 and truncates to 4, which gives the
    // corners (104, -4), (96, -4), (96, 204) and (104, 204).
    const double theta = std::atan(double(q.x() - p.x()) / double(q.y() - p.y()));
    auto corner = [theta](const QPoint& at, double offset) {
        return QPoint(at.x() + int(hitRadius * std::cos(theta + offset)),
                      at.y() - int(hitRadius * std::sin(theta + offset)));
    };
    return QPolygon({corner(p, hitAngleBehindLeft), corner(p, hitAngleBehindRight), corner(q, hitAngleAheadRight),
                     corner(q, hitAngleAheadLeft)});
}

bool AngularCursor::computeGeometry()
{
    try {
        ViewLocker viewLock(view());
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        m_changedFlag->setValue(false);
        CursorNode* cursor = node();
        if (!cursor)
            return false;
        // Read before the placement test, so the flag is current even when the update stops there.
        m_annotation = cursor->annotationType.value();
        if (!cursor->placed.value() || cursor->points->elementCount() == 0)
            return false;
        hmi::model::CursorMeasurements* point = cursor->point(0);
        if (point->validFlag()) {
            // A valid point arms the message again, so a later invalid spell is logged once more.
            m_invalidLogged = false;
        } else if (!m_invalidLogged) {
            m_invalidLogged = true;
            logError(QStringLiteral("Angular cursor %1: its point is not valid; it is drawn where it was stored")
                         .arg(id()));
        }
        const int line = point->pathIndex->value();
        const int sample = point->stepIndex->value();
        const int lineCount = view()->grid().lineCount;
        const int samples = view()->grid().samplesPerLine;
        m_pixel[0] = view()->pixelOfGridPoint(line, sample);
        m_hitRegions.clear();
        m_arc.clear();
        // A line without samples has no last sample: no ray, nothing to hit.
        m_hasRay = samples > 0;
        if (!m_hasRay) {
            // Ray start and end collapse onto the target, so the three pixels stay defined without
            // a ray.
            m_pixel[1] = m_pixel[2] = m_pixel[0];
            return true;
        }
        m_pixel[1] = view()->pixelOfGridPoint(line, 0);
        m_pixel[2] = view()->pixelOfGridPoint(line, samples - 1);
        // For an annotation the arc was cleared above and stays empty.
        if (!m_annotation) {
            for (int arcLine : arcLines(lineCount))
                m_arc.append(view()->pixelOfGridPoint(arcLine, sample));
        }
        // Registered under rayPart, the id that dragTo looks for.
        m_hitRegions.append({rayPart, rayHitPolygon(m_pixel[1], m_pixel[2]), 0});
        return true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Angular cursor %1: its geometry could not be read: %2").arg(id(), e.message()));
        return false;
    }
}

void AngularCursor::updatePixelPositions()
{
    // The repaint is asked for here and not in computeGeometry, because draw calls that method too
    // and would otherwise request a new repaint from within each one.
    if (computeGeometry())
        requestRepaint();
}

// --- drawing --------------------------------------------------------------------------------

void AngularCursor::draw(QPainter* painter)
{
    Q_ASSERT(view());
    painter->save();
    m_handleHalfSize = int(hmi::model::DisplayPreferences::instance().targetPixelSize);
    // The geometry without a repaint request: this is the repaint.
    computeGeometry();
    QPoint target;
    QPoint start;
    QPoint end;
    bool ray = false;
    QVector<QPoint> arc;
    {
        // The fields are copied under the mutex and painted after it is released, so the mutex is
        // not held while the painter works.
        QMutexLocker guard(&mutex());
        target = m_pixel[0];
        start = m_pixel[1];
        end = m_pixel[2];
        ray = m_hasRay;
        arc = m_arc;
    }
    bool annotation = false;
    {
        QMutexLocker guard(&mutex());
        annotation = m_annotation;
    }
    const int width = angularLineWidth();
    QPen pen(QColor::fromRgba(color()));
    pen.setWidth(width * (isCurrent() ? 2 : 1));
    pen.setStyle(annotation ? Qt::DashLine : Qt::SolidLine);
    painter->setPen(pen);

    QVector<QLine> lines;
    if (ray) {
        // The ray can run far outside the visible area, so it is clipped to the painter's window;
        // a result without exactly two points draws no ray.
        const QRect window = painter->window();
        QVector<QPointF> clipped;
        hmi::combinePathPoints(clipped, QPointF(start), QPointF(end), QPointF(window.topLeft()),
                               QPointF(window.bottomRight()));
        if (clipped.size() == 2)
            lines.append(QLine(int(clipped[0].x()), int(clipped[0].y()), int(clipped[1].x()), int(clipped[1].y())));
    }
    if (!annotation)
        for (int i = 1; i < arc.size(); ++i)
            lines.append(QLine(arc[i - 1], arc[i]));
    if (!lines.isEmpty())
        painter->drawLines(lines);

    // The target mark is outlined solid even when an annotation's ray was dashed.
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int s = m_handleHalfSize;
    // An outline rectangle covers its size plus the pen: 2s pixels from (x - s, y - s).
    painter->drawRect(QRect(QPoint(target.x() - s, target.y() - s), QSize(2 * s - 1, 2 * s - 1)));

    if (isCurrent() && hmi::model::DisplayPreferences::instance().autoShowPosition) {
        if (m_labels[0])
            m_labels[0]->draw(painter);
        // An annotation goes without its sound-path label at the left edge.
        if (!annotation && m_labels[1])
            m_labels[1]->draw(painter);
        if (m_labels[2])
            m_labels[2]->draw(painter);
    }
    // Must stay the last painting step: drawGateLines changes the painter's opacity and
    // antialiasing, and the restore below undoes that. It gets the plain line width, not the
    // doubled one of a current cursor.
    if (annotation)
        drawGateLines(painter, width);
    painter->restore();
}

void AngularCursor::drawGateLines(QPainter* painter, int width)
{
    // Works in two steps: find the views that follow this cursor, then draw the gate cursors whose
    // view reference names one of them. Exceptions end here, so draw still reaches its painter
    // restore.
    try {
        ViewLocker viewLock(view());
        ParamSysLocker locker;
        CursorNode* own = node();
        hmi::model::FileNode* file = fileNode();
        if (!own || !file)
            return;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setOpacity(gateLineOpacity);
        QPen pen;
        pen.setWidth(2 * width);
        pen.setStyle(Qt::SolidLine);
        const QList<hmi::param::Param*> cursors = file->worker()->itemsA->children();
        for (hmi::param::Param* child : file->worker()->itemsC->children()) {
            // The list may hold other kinds of node; the cast gives null for those and they are
            // skipped.
            auto* follower = dynamic_cast<hmi::model::ViewNode*>(child);
            // The view's reference resolves in the cursor list only: an annotation is
            // followed by its id.
            if (!follower || follower->followedCursor.isUnset()
                || (follower->followedCursor.targetOrNull() != own
                    && follower->followedCursor.requestedName() != own->objectName()))
                continue;
            for (hmi::param::Param* element : cursors) {
                auto* gate = dynamic_cast<CursorNode*>(element);
                // A gate line needs two end points, so a gate with fewer is passed over, as is one
                // that belongs to another view.
                if (!gate || gate->kindValue() != GateKind || gate->points->elementCount() < 2
                    || gate->viewRef.requestedName() != follower->objectName())
                    continue;
                hmi::model::CursorMeasurements* first = gate->point(0);
                hmi::model::CursorMeasurements* second = gate->point(1);
                const QPoint p0 = view()->pixelOfGridPoint(first->pathIndex->value(), first->stepIndex->value());
                const QPoint p1 = view()->pixelOfGridPoint(second->pathIndex->value(), second->stepIndex->value());
                // The pen is shared by the gates and takes each one's colour just before its line
                // is drawn.
                pen.setColor(QColor::fromRgba(hmi::model::gateColour(gate->color.value())));
                painter->setPen(pen);
                painter->drawLine(p0, p1);
                // Once each: a gate drawn at every repaint must not pile up its leaves.
                for (hmi::param::Param* leaf : {static_cast<hmi::param::Param*>(&gate->color),
                                                static_cast<hmi::param::Param*>(first->pathIndex),
                                                static_cast<hmi::param::Param*>(first->stepIndex),
                                                static_cast<hmi::param::Param*>(second->pathIndex),
                                                static_cast<hmi::param::Param*>(second->stepIndex)})
                    m_changedFlag->addDependencyOnce(leaf);
            }
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Angular cursor %1: its gate lines could not be drawn: %2").arg(id(), e.message()));
    }
}

} // namespace hmi::views2d
