#include "views2d/cursors/positionlabel.h"

#include "views2d/cursors/cursorbase.h"
#include "views2d/axisranges.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/logger.h"
#include "base/unitlabels.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/style.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramsys.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <optional>

namespace hmi::views2d {

namespace {

// The decimals of a sound path read as its ruler reads it.
constexpr int rulerDecimals = 2;
// The box's text stands this far right of and above the reference point.
constexpr int textShiftX = 7;
constexpr int textShiftY = 5;

bool isAxisQuantity(int quantity)
{
    return quantity == 0 || (quantity >= 2 && quantity <= 7);
}

} // namespace

PositionLabel::PositionLabel(CursorBase* cursor, const QString& cursorId, hmi::param::Param* record, int placement,
                             int quantity, bool showName)
    : m_cursor(cursor)
    , m_cursorId(cursorId)
    , m_record(record)
    , m_placement(placement)
    , m_quantity(quantity)
    , m_showName(showName)
{
    Q_ASSERT(placement >= 0 && placement <= 2);
    Q_ASSERT(quantity >= 0 && quantity < quantityCount);
}

QString PositionLabel::leafText(hmi::param::Param* node)
{
    auto* leaf = dynamic_cast<hmi::param::Leaf*>(node);
    return leaf ? hmi::param::leafValueText(leaf) : QString();
}

QString PositionLabel::quantityText(int quantity, int axisUnit, const DataGrid* pathRuler) const
{
    hmi::param::Param* record = m_record.data();
    if (pathRuler && quantity == int(hmi::model::StyleKind::MetalPathAxis) && m_placement != BesidePoint) {
        // The sample axis' ruler reads the sound path as its round trip or its time.
        auto* path = dynamic_cast<hmi::param::ValueLeaf<double>*>(hmi::model::StyleHandle(quantity).coordinateLeafOf(record));
        double value = path ? path->value() : 0.0;
        if (path && sampleAxisValue(*pathRuler, value))
            return QString::number(value, 'f', rulerDecimals) + labelTableText(axisUnit, true);
    }
    if (isAxisQuantity(quantity)) {
        // The metal path relative to a view's path reference: the views that keep one
        // answer it; with none (0) the metal path itself is shown.
        const hmi::model::StyleHandle style(quantity);
        // At a view's edge the label reads as the ruler beside it: the point's x and z in
        // the scan's plane, which the view's axes lay out, not the same point in the frame
        // the measurements are given in (the wedge's length along x away); along the scan
        // its position, not its frame's.
        const bool planeAxis = quantity == int(hmi::model::StyleKind::XAxis) || quantity == int(hmi::model::StyleKind::ZAxis)
                               || quantity == int(hmi::model::StyleKind::YAxis) || quantity == int(hmi::model::StyleKind::PlainAxis);
        hmi::param::Param* coordinate =
            planeAxis && m_placement != BesidePoint ? style.sourceNodeOf(record) : style.coordinateLeafOf(record);
        // A coordinate of no unit of its own (the B-scan's law across, an angle or a law
        // number) reads as the ruler beside it does.
        auto* leaf = dynamic_cast<hmi::param::Leaf*>(coordinate);
        if (leaf && leaf->unit() == hmi::NoUnit && axisUnit != hmi::NoUnit)
            return leaf->roundedText() + labelTableText(axisUnit, true);
        return leafText(coordinate);
    }
    auto* point = dynamic_cast<hmi::model::CursorMeasurements*>(record);
    switch (quantity) {
    case 1:
        if (m_cursor->kind() == FreehandKind) {
            if (hmi::model::CursorNode* cursor = m_cursor->node())
                return leafText(&cursor->length);
        }
        return QLatin1String(placeholderText);
    case 8:
        return point ? leafText(point->stepIndex) : QString();
    default:
        // The point reading: what the measurement wrote; nothing measured shows no value.
        return QString();
    }
}

bool PositionLabel::compute(QString& text, int& x, int& y) const
{
    // An edge label on an axis that lays out the laws reads as that axis' ruler does: the
    // law's angle or number, not the coordinate the cursor's style binds there.
    const QString lawValue = m_placement == BesidePoint ? QString() : m_cursor->lawAxisText(m_placement == BottomEdge);
    // Read before the tree lock, as the rulers read it.
    int axisUnit = hmi::NoUnit;
    std::optional<DataGrid> pathRuler;
    if (m_placement != BesidePoint) {
        ViewBase* view = m_cursor->view();
        ViewLocker viewLocker(view);
        const bool bottom = m_placement == BottomEdge;
        axisUnit = bottom ? view->horizontalAxisUnit() : view->verticalAxisUnit();
        if ((bottom ? view->horizontalAxisStyle() : view->verticalAxisStyle()).kind()
            == int(hmi::model::StyleKind::MetalPathAxis)) {
            pathRuler.emplace();
            pathRuler->axisStepSetting = view->grid().axisStepSetting;
            pathRuler->velocity = view->grid().velocity;
        }
    }
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = m_cursor->node();
    if (!m_record || !cursor) {
        logError(QStringLiteral("Cursor %1: the record of a position label is gone").arg(m_cursorId));
        return false;
    }
    QString reason;
    const QString value = !lawValue.isEmpty()           ? lawValue
                          : m_record->validate(reason) ? quantityText(m_quantity, axisUnit, pathRuler ? &*pathRuler : nullptr)
                                                       : QString();
    text = value;
    if (m_showName) {
        const QString name = cursor->primaryTextLeaf.value();
        text = value.isEmpty() ? name : name + QLatin1String(nameSeparator) + value;
    }
    const QPoint first = m_cursor->pixel(0);
    const QPoint third = m_cursor->pixel(2);
    placementPoint(m_placement, m_cursor->view()->image().width, m_cursor->view()->image().height, m_cursor->kind(),
                   0, first.x(), first.y(), third.x(), third.y(), x, y);
    return true;
}

void PositionLabel::draw(QPainter* painter)
{
    QString text;
    int x = 0;
    int y = 0;
    if (compute(text, x, y))
        drawTextBox(painter, x + textShiftX, y - textShiftY, text);
}

void PositionLabel::placementPoint(int placement, int width, int height, int cursorKind, int scanKind, int cx, int cy,
                                   int px, int py, int& x, int& y)
{
    switch (placement) {
    case LeftEdge:
        x = 1;
        y = cy + 28 <= height ? cy + 28 : cy - 18;
        break;
    case BesidePoint:
        x = cx + 64 >= width ? cx - 65 : cx + 5;
        y = cy - 5 > 4 ? cy - 5 : cy + 28;
        break;
    default:
        if (cursorKind != AngularKind) {
            x = cx - 60 >= 0 ? cx - 60 : cx + 5;
            y = height - 1;
        } else {
            x = px;
            y = py + 18;
            if (scanKind == 0 && (x < width / 2 || x + 60 >= width))
                x = std::max(0, x - 60);
        }
        break;
    }
}

void PositionLabel::drawTextBox(QPainter* painter, int x, int y, const QString& text)
{
    painter->save();
    QFont font;
    font.setPointSize(textPointSize);
    painter->setFont(font);
    QRect box = painter->fontMetrics().boundingRect(text).translated(x, y);
    box.adjust(-1, 0, 1, 0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(Qt::white);
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter->setOpacity(boxOpacity);
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->setOpacity(1.0);
    painter->drawText(x, y, text);
    painter->restore();
}

} // namespace hmi::views2d
