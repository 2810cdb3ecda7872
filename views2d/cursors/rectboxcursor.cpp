#include "views2d/cursors/rectboxcursor.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/style.h"
#include "model/state/stylecoordinates.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::param::ParamSysLocker;

namespace {

QPolygon boxRegionPolygon(int left, int top, int right, int bottom)
{
    return QPolygon(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// An edge strip, normalised so that it stays valid when the box is mirrored or dragged
// inside out.
QPolygon edgeStrip(int x0, int y0, int x1, int y1)
{
    return QPolygon(QRect(QPoint(x0, y0), QPoint(x1, y1)).normalized());
}

// The style kinds whose coordinates the corners link: each addresses one coordinate of a
// point (axis styles 0 x, 2 z, 3 focal law, 4 metal path, 5 amplitude, 6 y, 7 second x,
// 8 the y in frames).
bool isLinkableStyleKind(int kind)
{
    return kind == 0 || (kind >= 2 && kind <= 8);
}

// The position coordinate neither axis shows, which all four corners share: the first of
// x, y and z that no axis addresses (the focal-law axis links z, as the z axis does, and
// the plain axis y); -1 when both axes leave none.
int sharedCoordinateKind(int first, int second)
{
    const auto covers = [](int axis, int kind) {
        return axis == kind || (kind == 2 && axis == 3) || (kind == 6 && axis == 8);
    };
    for (int kind : {0, 6, 2}) {
        if (!covers(first, kind) && !covers(second, kind))
            return kind;
    }
    return -1;
}

// The style whose links join the coordinate a corner is drawn at.
StyleHandle cornerLinkStyle(const StyleHandle& axis)
{
    if (axis.kind() != int(hmi::model::StyleKind::YAxis))
        return axis;
    const hmi::model::Style& style = axis.style();
    return StyleHandle(hmi::model::CoordinateStyle(hmi::model::CoordinateSet::F, style.styleKind, style.color,
                                                   style.penWidth, style.stepSize));
}

} // namespace

// --- the name label -------------------------------------------------------------------------------

BoxNameLabel::BoxNameLabel(RectBoxCursor* box, const QString& cursorId)
    : m_box(box)
    , m_cursorId(cursorId)
{
}

QPoint BoxNameLabel::textOrigin(const QPoint& p0, const QPoint& p3)
{
    const int left = std::max(0, std::max(p0.x(), p3.x()) - RectBoxCursor::nameLabelShiftX);
    const int upper = std::min(p0.y(), p3.y());
    int top = upper - RectBoxCursor::nameLabelRaise;
    if (top < 0)
        top = RectBoxCursor::nameLabelTopLimit;
    else if (top < RectBoxCursor::nameLabelTopLimit)
        top = upper + RectBoxCursor::nameLabelBelow;
    return QPoint(left + RectBoxCursor::nameTextShiftX, top - RectBoxCursor::nameLabelRaise);
}

void BoxNameLabel::draw(QPainter* painter)
{
    QString name;
    QPoint origin;
    {
        ParamSysLocker locker;
        CursorNode* cursor = m_box->node();
        if (!cursor || cursor->objectName() != m_cursorId)
            return;
        if (cursor->kind.value() == RectBoxKind)
            origin = textOrigin(m_box->pixel(1), m_box->pixel(2));
        name = cursor->primaryTextLeaf.value();
    }
    PositionLabel::drawTextBox(painter, origin.x(), origin.y(), name);
}

// --- the box ----------------------------------------------------------------------------------------

RectBoxCursor::RectBoxCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles,
                             bool isAnnotation)
    : BoxCursorBase(cursorNumber, view, styles, RectBoxKind, isAnnotation)
    , m_nameLabel(new BoxNameLabel(this, id()))
{
}

RectBoxCursor::~RectBoxCursor()
{
    delete m_nameLabel;
}

void RectBoxCursor::ensurePlaced()
{
    readAxisSpans();
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor)
            return;
        if (cursor->placed.value() && !isUnmapped())
            return;
    }
    if (isAnnotation())
        placeDefault();
    else
        setPositionFromPixel(0, 0);
}

bool RectBoxCursor::isUnmapped()
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 4)
        return true;
    for (int index : {0, 2, 1, 3}) {
        int x = 0;
        int y = 0;
        pixelOf(cursor->point(index), x, y);
        if (x >= 0)
            return false;
    }
    return true;
}

void RectBoxCursor::placeDefault()
{
    float fromX = 0.0f;
    float toX = 0.0f;
    float fromY = 0.0f;
    float toY = 0.0f;
    rangeX(fromX, toX);
    rangeY(fromY, toY);
    const auto corners = [](float from, float to, double& low, double& high) {
        const double centre = from + (to - from) * defaultCentre;
        const double reach = (to - from) * defaultHalfSize;
        low = std::min(centre - reach, centre + reach);
        high = std::max(centre - reach, centre + reach);
    };
    double x0 = 0.0;
    double x1 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
    corners(fromX, toX, x0, x1);
    corners(fromY, toY, y0, y1);
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 4)
        return;
    makeRelative(cursor, x0, y0);
    makeRelative(cursor, x1, y1);
    placeCorners(cursor, QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1)));
}

void RectBoxCursor::placeCorners(CursorNode* cursor, const QPointF& first, const QPointF& last)
{
    // Opened at point 3: no group move, and the point ordering finds the corners in place.
    hmi::model::CursorUpdateScope scope(*cursor, 3);
    const StyleHandle& x = cursor->styles.first;
    const StyleHandle& y = cursor->styles.second;
    const QPointF corners[4] = {first, {first.x(), last.y()}, {last.x(), first.y()}, last};
    for (int i : {0, 3, 1, 2}) {
        x.setCoordinate(cursor->point(i), corners[i].x());
        y.setCoordinate(cursor->point(i), corners[i].y());
    }
}

void RectBoxCursor::setPositionFromPixel(int, int)
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 4)
        return;
    if (!isAnnotation()) {
        // The whole data the view shows: the lateral and depth extent of the first and the
        // last beam, within the view's own ranges (the beams run on past the part's far
        // wall, where the view shows nothing and a corner there could not be taken).
        float shownX[2] = {0.0f, 0.0f};
        float shownY[2] = {0.0f, 0.0f};
        rangeX(shownX[0], shownX[1]);
        rangeY(shownY[0], shownY[1]);
        double viewLow[2] = {std::min(shownX[0], shownX[1]), std::min(shownY[0], shownY[1])};
        double viewHigh[2] = {std::max(shownX[0], shownX[1]), std::max(shownY[0], shownY[1])};
        makeRelative(cursor, viewLow[0], viewLow[1]);
        makeRelative(cursor, viewHigh[0], viewHigh[1]);
        const QVector<hmi::model::LawRecord> laws = cursor->scan()->lawTable().records();
        if (laws.isEmpty())
            return;
        const hmi::model::LawRecord* ends[2] = {&laws.first(), &laws.last()};
        double lateral[2] = {laws.first().exitPoint[0], laws.first().exitPoint[0]};
        double depth[2] = {laws.first().exitPoint[2], laws.first().exitPoint[2]};
        for (const hmi::model::LawRecord* law : ends) {
            for (const double* point : {law->exitPoint, law->endPoint}) {
                lateral[0] = std::min(lateral[0], point[0]);
                lateral[1] = std::max(lateral[1], point[0]);
                depth[0] = std::min(depth[0], point[2]);
                depth[1] = std::max(depth[1], point[2]);
            }
        }
        // An axis of another kind keeps its range.
        double ranges[2][2] = {};
        int axis = 0;
        for (const StyleHandle* style : {&cursor->styles.first, &cursor->styles.second}) {
            const double* range = style->kind() == 0 ? lateral : style->kind() == 2 ? depth : nullptr;
            ranges[axis][0] = range ? range[0] : style->coordinateOf(cursor->point(0));
            ranges[axis][1] = range ? range[1] : style->coordinateOf(cursor->point(3));
            // A view without a range of its own yet keeps the beams' extent.
            const double low = std::min(viewLow[axis], viewHigh[axis]);
            const double high = std::max(viewLow[axis], viewHigh[axis]);
            if (range && high > low && ranges[axis][0] < high && ranges[axis][1] > low) {
                ranges[axis][0] = std::max(ranges[axis][0], low);
                ranges[axis][1] = std::min(ranges[axis][1], high);
            }
            ++axis;
        }
        placeCorners(cursor, QPointF(ranges[0][0], ranges[1][0]), QPointF(ranges[0][1], ranges[1][1]));
        return;
    }
    // An annotation box moves its view's linked crosshair to its maximum.
    auto& box = dynamic_cast<hmi::model::AnnotationCursorNode&>(*cursor);
    CursorBase* crosshair = view()->cursors().findByKind(LinkedCrosshairKind);
    CursorNode* target = crosshair ? crosshair->node() : nullptr;
    if (!target || target->points->elementCount() == 0)
        return;
    // The maximum is the second record on depth views.
    hmi::model::CursorMeasurements* maximum =
        view()->isDepthData() ? &box.evalMeasurements2 : box.firstMeasurementNode();
    target->styles.second.setCoordinate(target->point(0), box.styles.second.coordinateOf(maximum));
    target->styles.first.setCoordinate(target->point(0), box.styles.first.coordinateOf(maximum));
}

void RectBoxCursor::setStyles(const hmi::model::StylePair& styles)
{
    CursorBase::setStyles(styles);
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 4)
            return;
        hmi::model::unlinkAllMembers(cursor->point(1));
        hmi::model::unlinkAllMembers(cursor->point(2));
    }
    prepareRefresh();
}

void RectBoxCursor::beginDrag(int, int, int)
{
    logError(QStringLiteral("Box %1: a box takes no grab offset").arg(id()));
}

void RectBoxCursor::updatePixelPositions()
{
    readAxisSpans();
    {
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        CursorNode* cursor = node();
        if (!cursor || !cursor->placed.value() || cursor->points->elementCount() < 4)
            return;
        const int order[4] = {0, 2, 1, 3};
        for (int i = 0; i < 4; ++i) {
            int x = 0;
            int y = 0;
            pixelOf(cursor->point(order[i]), x, y);
            m_cornerPixels[size_t(i)] = QPoint(x, y);
        }
        const QPoint p0 = m_cornerPixels[0];
        const QPoint p2 = m_cornerPixels[1];
        const QPoint p1 = m_cornerPixels[2];
        const QPoint p3 = m_cornerPixels[3];
        m_pixel[1] = p0;
        m_pixel[2] = p3;
        const int h = m_handleHalfSize;
        m_hitRegions.clear();
        m_hitRegions.append({2, QPolygon({p0, p2, p3, p1}), 0});
        m_hitRegions.append({5, edgeStrip(p0.x(), p0.y() - h, p2.x(), p2.y() + h), 0});
        m_hitRegions.append({3, edgeStrip(p1.x(), p1.y() - h, p3.x(), p3.y() + h), 0});
        m_hitRegions.append({4, edgeStrip(p0.x() - h, p0.y(), p1.x() + h, p1.y()), 0});
        m_hitRegions.append({6, edgeStrip(p2.x() - h, p2.y(), p3.x() + h, p3.y()), 0});
        m_hitRegions.append({10, boxRegionPolygon(p3.x() - h, p3.y() - h, p3.x() + h, p3.y() + h), 0});
        m_hitRegions.append({9, boxRegionPolygon(p2.x() - h, p2.y() - h, p2.x() + h, p2.y() + h), 0});
        m_hitRegions.append({7, boxRegionPolygon(p1.x() - h, p1.y() - h, p1.x() + h, p1.y() + h), 0});
        m_hitRegions.append({8, boxRegionPolygon(p0.x() - h, p0.y() - h, p0.x() + h, p0.y() + h), 0});
    }
    view()->requestRepaint();
}

void RectBoxCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a box drawing"))
        return;
    painter->save();
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    m_handleHalfSize = int(preferences.targetPixelSize);
    updatePixelPositions();
    const int width = int(preferences.cursorLineWidth) * (isCurrent() ? 2 : 1);
    QPen pen(QColor::fromRgba(m_color), width, Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPoint p0 = m_cornerPixels[0];
    const QPoint p2 = m_cornerPixels[1];
    const QPoint p3 = m_cornerPixels[3];
    painter->drawRect(QRect(p0.x(), p0.y(), p3.x() - p0.x(), p3.y() - p2.y()));
    if (isAnnotation())
        m_nameLabel->draw(painter);
    if (isLastPointActive()) {
        const int h = m_handleHalfSize;
        pen.setWidth(width * 2);
        painter->setPen(pen);
        painter->drawRect(QRect(p3.x() - h, p3.y() - h, 2 * h - 1, 2 * h - 1));
    }
    {
        ParamSysLocker locker;
        auto* box = dynamic_cast<hmi::model::AnnotationCursorNode*>(node());
        // The maximum's cross; on depth views the minimum's (the third record).
        hmi::model::CursorMeasurements* maximum =
            !box ? nullptr : view()->isDepthData() ? &box->evalMeasurements3 : box->firstMeasurementNode();
        if (maximum && maximum->isValid()) {
            int x = 0;
            int y = 0;
            pixelOf(maximum, x, y);
            pen.setWidth(width * 2);
            painter->setPen(pen);
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter->drawLine(x - 1, y, x + 1, y);
            painter->drawLine(x, y - 1, x, y + 1);
        }
        // The outline through the member cursors' first points, in the list's order.
        const QStringList members = box ? box->memberCursorIds.value() : QStringList();
        if (members.size() > 1) {
            QPolygon polygon;
            for (const QString& memberId : members) {
                const CursorBase* member = view()->cursors().at(view()->cursors().indexOfId(memberId));
                CursorNode* memberNode = member ? member->node() : nullptr;
                if (!memberNode || memberNode->points->elementCount() < 1)
                    continue;
                int x = 0;
                int y = 0;
                pixelOf(memberNode->point(0), x, y);
                polygon << QPoint(x, y);
            }
            painter->setPen(QPen(Qt::yellow, width * 2));
            painter->drawPolygon(polygon);
        }
    }
    painter->restore();
}

void RectBoxCursor::linkCorners()
{
    applyViewLinks();
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 4)
        return;
    const int firstKind = cursor->styles.first.kind();
    const int secondKind = cursor->styles.second.kind();
    // A saved layout may carry an axis style that addresses no coordinate: the corners
    // are then left as they are.
    if (!isLinkableStyleKind(firstKind) || !isLinkableStyleKind(secondKind)) {
        logCritical(QStringLiteral("Box %1: its corners cannot be linked along axis styles of kinds %2 and %3")
                        .arg(id())
                        .arg(firstKind)
                        .arg(secondKind));
        return;
    }
    const bool locked = cursor->locked.value() && !cursor->locked.isWriteProtected();
    if (locked)
        cursor->locked.setValue(false);
    auto* p0 = cursor->point(0);
    auto* p1 = cursor->point(1);
    auto* p2 = cursor->point(2);
    auto* p3 = cursor->point(3);
    // The corners that share y, then those that share x. Each pair shares the coordinate
    // the box is drawn at: the y axis links cursors through their index cell, which a
    // scan along one encoder axis keeps at 0, so two corners apart along the scan would
    // never move together.
    const StyleHandle second = cornerLinkStyle(cursor->styles.second);
    const StyleHandle first = cornerLinkStyle(cursor->styles.first);
    second.linkCursors(p0, p2);
    second.linkCursors(p3, p1);
    first.linkCursors(p0, p1);
    first.linkCursors(p3, p2);
    const int shared = sharedCoordinateKind(firstKind, secondKind);
    if (firstKind != 5 && secondKind != 5 && shared >= 0) {
        const StyleHandle style(shared);
        style.linkCursors(p0, p2);
        style.linkCursors(p3, p2);
        style.linkCursors(p3, p1);
        style.linkCursors(p0, p1);
    }
    if (locked)
        cursor->locked.setValue(true);
}

} // namespace hmi::views2d
