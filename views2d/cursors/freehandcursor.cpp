#include "views2d/cursors/freehandcursor.h"

#include "views2d/cursors/positionlabel.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/filenode.h"
#include "model/document/valuerecord.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "param/listparam.h"
#include "param/noderef.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <memory>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

namespace {

// The corners lie bandMargin across and along the segment from its ends: at this distance
// and at 45 degrees either side of the segment's direction. A hair over 4 * sqrt(2), so
// that truncating the offsets of an axis-parallel segment gives 4, not 3.999...
constexpr double bandRadius = FreehandCursor::bandMargin * 1.4142135623730951 * (1.0 + 1.0e-9);

constexpr double quarterPi = 0.78539816339744830962;

QPolygon squareAround(const QPoint& p, int h)
{
    return QPolygon(QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h, p.y() + h)));
}

} // namespace

FreehandCursor::FreehandCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind)
    : CursorBase(cursorNumber, view, styles, kind, 2, false)
{
    m_handleHalfSize = int(hmi::model::DisplayPreferences::instance().targetPixelSize);
    // The base observed the node before this class was there to put in its label.
    pointsObserved();
}

QPolygon FreehandCursor::band(const QPoint& p1, const QPoint& p2)
{
    const int m = bandMargin;
    const int dx = p2.x() - p1.x();
    const int dy = p2.y() - p1.y();
    if (dy == 0)
        return QPolygon({QPoint(p1.x() - m, p1.y() + m), QPoint(p1.x() - m, p1.y() - m), QPoint(p2.x() + m, p2.y() - m),
                         QPoint(p2.x() + m, p2.y() + m)});
    // The one-argument arc tangent: its angle does not tell a segment running up from one
    // running down, which turns the band of an upward segment inwards at both ends.
    const double theta = std::atan(double(dx) / double(dy));
    auto corner = [theta](const QPoint& end, double offset) {
        return end + QPoint(int(std::trunc(bandRadius * std::cos(theta + offset))),
                            -int(std::trunc(bandRadius * std::sin(theta + offset))));
    };
    return QPolygon({corner(p1, 3 * quarterPi), corner(p1, quarterPi), corner(p2, -quarterPi),
                     corner(p2, -3 * quarterPi)});
}

void FreehandCursor::prepareRefresh()
{
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->placed.value() || cursor->points->elementCount() < 2)
            return;
    }
    // The value sources take the view lock: read before the tree lock.
    const hmi::model::ValueRecordPtr first = view()->axisValueSource(1);
    const hmi::model::ValueRecordPtr second = view()->axisValueSource(2);
    if (!first || !second)
        return;
    const double a = firstPlacementFraction;
    const double b = secondPlacementFraction;
    double x0 = first->valueAt(a);
    double y0 = second->valueAt(b);
    double x1 = first->valueAt(b);
    double y1 = second->valueAt(a);
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->placed.value() || cursor->points->elementCount() < 2)
        return;
    makeRelative(cursor, x0, y0);
    makeRelative(cursor, x1, y1);
    cursor->styles.first.setCoordinate(cursor->point(0), x0);
    cursor->styles.first.setCoordinate(cursor->point(1), x1);
    cursor->styles.second.setCoordinate(cursor->point(0), y0);
    cursor->styles.second.setCoordinate(cursor->point(1), y1);
}

void FreehandCursor::updatePixelPositions()
{
    readAxisSpans();
    {
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        CursorNode* cursor = node();
        if (!cursor || !cursor->placed.value() || cursor->points->elementCount() < 2)
            return;
        int x = 0;
        int y = 0;
        pixelOf(cursor->point(0), x, y);
        const QPoint p1(x, y);
        pixelOf(cursor->point(1), x, y);
        const QPoint p2(x, y);
        m_pixel[1] = p1;
        m_pixel[2] = p2;
        m_pixel[0] = p2 + QPoint(labelShiftX, labelShiftY);
        const int h = m_handleHalfSize;
        m_hitRegions.clear();
        m_hitRegions.append({2, band(p1, p2), 0});
        m_hitRegions.append({11, squareAround(p1, h), 0});
        m_hitRegions.append({11, squareAround(p2, h), 1});
    }
    view()->requestRepaint();
}

void FreehandCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a freehand drawing"))
        return;
    painter->save();
    updatePixelPositions();
    const int lineWidth = int(hmi::model::DisplayPreferences::instance().cursorLineWidth);
    painter->setPen(QPen(QBrush(QColor::fromRgba(m_color)), lineWidth * (isCurrent() ? 2 : 1), Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const QPoint p1 = m_pixel[1];
    const QPoint p2 = m_pixel[2];
    const int h = m_handleHalfSize;
    QVector<QLine> lines{QLine(p1, p2)};
    switch (m_endMarkStyle) {
    case 1:
    case CircleEnds:
        painter->drawEllipse(QRect(p1.x() - h, p1.y() - h, 2 * h, 2 * h));
        painter->drawEllipse(QRect(p2.x() - h, p2.y() - h, 2 * h, 2 * h));
        break;
    case TickEnds: {
        // Ticks run across the scan axis: vertical on the views whose scan axis is
        // horizontal (orientations 0 and 1), horizontal on the turned ones.
        const int orientation = view()->orientation();
        if (orientation < 0 || orientation > 3)
            break;
        const bool vertical = orientation <= 1;
        auto tick = [h, vertical](const QPoint& p) {
            return vertical ? QLine(p.x(), p.y() - h, p.x(), p.y() + h) : QLine(p.x() - h, p.y(), p.x() + h, p.y());
        };
        lines.append(tick(p1));
        // The end the arrow keys move is shown by a square.
        if (isLastPointActive())
            painter->drawRect(QRect(p2.x() - h, p2.y() - h, 2 * h, 2 * h));
        else
            lines.append(tick(p2));
        break;
    }
    default:
        break;
    }
    painter->drawLines(lines);
    if (PositionLabel* label = positionLabel(2))
        label->draw(painter);
    painter->restore();
}

void FreehandCursor::pointsObserved()
{
    for (int slot : {2, 0, 1})
        setPositionLabel(slot, nullptr);
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() == 0)
        return;
    // The label's reference is the first pixel, kept beside the second end.
    setPositionLabel(2, makeReadingLabel(cursor->point(0)));
}

std::unique_ptr<PositionLabel> FreehandCursor::makeReadingLabel(hmi::model::CursorMeasurements* point)
{
    return std::make_unique<PositionLabel>(this, id(), point, PositionLabel::BesidePoint, 9, true);
}

void FreehandCursor::nameChanged()
{
    removeDerivedNodes();
    ParamSysLocker locker;
    hmi::param::ListParam* pool = nullptr;
    bool open = false;
    try {
        CursorNode* cursor = node();
        hmi::model::FileNode* file = fileNode();
        if (!cursor || !file)
            return;
        pool = file->measurementPool();
        pool->snapshotElements();
        open = true;
        const QString name = cursor->primaryTextLeaf.value();
        auto* length = new hmi::param::NodeRef<double>(pool, name + QLatin1String(lengthNameSuffix), &cursor->length,
                                                       name + QLatin1String(lengthLabelSuffix), true, true);
        registerDerivedNode(length);
        open = false;
        pool->commitElements();
        pool->sortElements();
    } catch (const Exception& e) {
        // What was made stays published: the cursor removes it with its next name.
        if (open)
            pool->commitElements();
        logError(QStringLiteral("Freehand cursor %1: its length could not be published: %2").arg(id(), e.message()));
    }
}

} // namespace hmi::views2d
