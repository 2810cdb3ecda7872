// The view base's cursors, pointer and key input, painting, outline and palette.

#include "views2d/viewbase.h"
#include "views2d/gridlineflags.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/viewbase_p.h"
#include "views2d/viewlocker.h"

#include "base/logger.h"
#include "base/numeric.h"
#include "base/planegeometry.h"
#include "base/viewdrawing.h"
#include "base/exception.h"
#include "model/config/scannodecommon.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "model/state/viewrolesettings.h"
#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The window of the range ends over the colour table: the ends run 0 to 10000 over one
// half of the table (the codes from 0 up), so a window over the whole range spans half
// the gradient's unit range. A signed view's gradient starts in the middle, at code 0,
// moved by the view node's reference value.
constexpr double paletteWindowScale = 20000.0;     // K1
constexpr double paletteReferenceScale = 40000.0;  // K2
// The last pixel of the gradient row.
constexpr double paletteGradientEnd = ViewBase::paletteSteps - 1;  // K3
// Windows closer than this count as unchanged.
constexpr double paletteWindowTolerance = 1e-9;

// The step of a highlight-mode arrow key.
constexpr double highlightStepFactor = 5.0;
// The wheel step of one plus or minus key in highlight mode.
constexpr int wheelStep = 120;

const QColor& outlineColour()
{
    static const QColor colour(0, 255, 0, 64);
    return colour;
}

// What a view shows when even the default palette is missing from the store: a grey ramp.
hmi::model::Palette greyRamp()
{
    hmi::model::Palette palette;
    palette.name = QLatin1String(ViewBase::defaultPaletteName);
    palette.stops = {{0.0, Qt::black}, {1.0, Qt::white}};
    palette.noDataColor = Qt::black;
    palette.noIftColor = Qt::magenta;
    palette.filteredColor = Qt::gray;
    return palette;
}

// What makes a cursor of each kind code, 0 to 16; Own is the view's own cursor, which is
// numbered anew rather than made.
enum class CursorMaker {
    Cartesian,
    Point,
    Angular,
    Own,
    Freehand,
    Gate,
    RectBox,
    AngularBox,
    Hyperbolic,
    ExtraKind,
    FrameExtractor,
    DefaultPoint,
    Default,
    Annotation
};

// Indexed by the cursor kind code a layout record names its cursor by (its name there is
// the kind's own), so that each code makes a cursor of that kind.
constexpr CursorMaker cursorMakers[] = {
    CursorMaker::Own,            // 0: no cursor class has it; the view's own cursor
    CursorMaker::Cartesian,      // 1
    CursorMaker::Point,          // 2: the segment line
    CursorMaker::Angular,        // 3
    CursorMaker::Freehand,       // 4
    CursorMaker::Gate,           // 5
    CursorMaker::RectBox,        // 6
    CursorMaker::AngularBox,     // 7
    CursorMaker::ExtraKind,      // 8: no cursor class has it
    CursorMaker::Hyperbolic,     // 9
    CursorMaker::FrameExtractor, // 10
    CursorMaker::DefaultPoint,   // 11
    CursorMaker::Default,        // 12
    CursorMaker::Default,        // 13
    CursorMaker::Default,        // 14
    CursorMaker::Annotation,     // 15
    CursorMaker::Default,        // 16
};

// The kinds of a view's one-point cursors, which stay linked to their view.
bool isViewPointKind(int kind)
{
    return kind == 10 || kind == 11;
}

// The kind-7 style every link of two one-point cursors runs along.
constexpr int pointLinkStyleKind = 7;
// Axis style kinds that count as the same axis when two views' cursors are linked.
bool isPlainAxisKind(int kind)
{
    return kind == 0 || kind == 2 || kind == 4;
}

bool axisKindsMatch(int kind, int otherHorizontal, int otherVertical)
{
    return kind == otherHorizontal || kind == otherVertical
        || (isPlainAxisKind(kind) && (isPlainAxisKind(otherHorizontal) || isPlainAxisKind(otherVertical)));
}

QString exceptionText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// --- cursors ------------------------------------------------------------------------------

void ViewBase::deleteCursor(const QString* id)
{
    if (id)
        m_cursors.deleteCursor(*id);
    else
        m_cursors.deleteSelected();
}

QString ViewBase::boundCursorId() const
{
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    return node ? node->followedCursor.requestedName() : m_boundCursorId;
}

QList<AnalysisDescriptor> ViewBase::cursorAnalysisDescriptors(std::initializer_list<int> kinds) const
{
    QString layoutId;
    try {
        ParamSysLocker locker;
        layoutId = QString::number(boundCursorNode()->cursorId.value());
    } catch (const Exception&) {
        // A view without a cursor has no position to step through.
        return {};
    }
    QList<AnalysisDescriptor> descriptors;
    for (int kind : kinds) {
        AnalysisDescriptor descriptor;
        descriptor.kind = kind;
        descriptor.fileId = m_fileId;
        descriptor.cursorId = layoutId;
        descriptors << descriptor;
    }
    return descriptors;
}

hmi::model::CursorNode* ViewBase::boundCursorNode() const
{
    hmi::model::ViewNode* node = viewNode();
    if (!node)
        throw Exception(QStringLiteral("View %1 has no node in file %2").arg(m_viewId, m_fileId), 2);
    auto* cursor = dynamic_cast<hmi::model::CursorNode*>(node->followedCursor.targetOrNull());
    if (!cursor)
        throw Exception(QStringLiteral("View %1 follows no cursor").arg(m_viewId), 2);
    return cursor;
}

QString ViewBase::createCursorByKind(int kind, const QDomElement& saved, int number)
{
    if (kind < 0 || kind >= int(std::size(cursorMakers)))
        return QString();
    QString id;
    switch (cursorMakers[kind]) {
    case CursorMaker::Cartesian: id = addCartesianCursor(number); break;
    case CursorMaker::Point: id = addPointCursor(number); break;
    case CursorMaker::Angular: id = addAngularCursor(number); break;
    case CursorMaker::Freehand: id = addFreehandCursor(number); break;
    case CursorMaker::Gate: id = addGateCursor(number); break;
    case CursorMaker::RectBox: id = addRectBoxCursor(number, false); break;
    case CursorMaker::Annotation: id = addRectBoxCursor(number, true); break;
    case CursorMaker::AngularBox: id = addAngularBoxCursor(number); break;
    case CursorMaker::Hyperbolic: id = addHyperbolicCursor(number); break;
    case CursorMaker::ExtraKind: id = addExtraKindCursor(number); break;
    case CursorMaker::FrameExtractor: id = addFrameExtractorCursor(number); break;
    case CursorMaker::DefaultPoint: id = addDefaultPointCursor(number); break;
    case CursorMaker::Default: id = addDefaultCursor(number); break;
    case CursorMaker::Own:
        try {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = boundCursorNode();
            cursor->cursorId.setValue(number);
            id = cursor->objectName();
        } catch (const std::exception& e) {
            logError(QStringLiteral("View %1: its own cursor cannot be numbered: %2").arg(m_viewId, exceptionText(e)));
        }
        break;
    }
    if (!saved.isNull() && !id.isEmpty()) {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        if (auto* cursor = file ? dynamic_cast<hmi::model::CursorNode*>(file->worker()->itemsA->tryChild(id)) : nullptr) {
            cursor->fromXml(saved);
            // The saved state holds the number the cursor had when it was saved; the layout
            // that makes it again numbers it anew, and the views bound to it look for that.
            if (number >= 0)
                cursor->cursorId.setValue(number);
        }
    }
    return id;
}

QString ViewBase::unlinkCursor(const QString& id)
{
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        auto* cursor = file ? dynamic_cast<hmi::model::CursorNode*>(file->worker()->itemsA->tryChild(id)) : nullptr;
        if (!cursor)
            throw Exception(QStringLiteral("There is no cursor %1").arg(id), 2);
        if (isViewPointKind(cursor->kindValue()))
            return QCoreApplication::translate("hmi::views2d::ViewBase",
                                               "The point cursor of a view cannot be unlinked from it.");
        for (int i = 0; i < cursor->points->elementCount(); ++i)
            hmi::model::unlinkAllMembers(cursor->point(i));
    } catch (const std::exception& e) {
        return QCoreApplication::translate("hmi::views2d::ViewBase", "The cursor could not be unlinked: %1")
            .arg(exceptionText(e), 0, QLatin1Char(' '));
    }
    // The view side of the cursor hears of it with the tree lock left: what it does then
    // may take the view lock, which never comes after the tree lock.
    for (int i = m_cursors.count() - 1; i >= 0; --i) {
        if (m_cursors.at(i)->id() == id) {
            m_cursors.at(i)->pointsUnlinked();
            break;
        }
    }
    return QString();
}

void ViewBase::deliverCursorData(const CursorDataRecord& record)
{
    beforeCursorData(record);
    m_cursors.deliverData(record, m_plan.firstStageCode, m_plan.lastStageCode);
}

void ViewBase::deliverCursorData(const QList<SampleBuffer>& items)
{
    deliverCursorData(CursorDataRecord{items, 0, 0});
}

void ViewBase::redeliverCursorData(const QList<SampleBuffer>& items)
{
    m_cursors.deliverData(CursorDataRecord{items, 0, 0}, m_plan.firstStageCode, m_plan.lastStageCode);
}

void ViewBase::linkCursors(ViewBase* other, const QString& first, const QString& second)
{
    if (!other)
        return;
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        auto* cursors = file ? file->worker()->itemsA : nullptr;
        auto* a = cursors ? dynamic_cast<hmi::model::CursorNode*>(cursors->tryChild(first)) : nullptr;
        auto* b = cursors ? dynamic_cast<hmi::model::CursorNode*>(cursors->tryChild(second)) : nullptr;
        if (!a || !b) {
            logError(QStringLiteral("View %1: cursors %2 and %3 cannot be linked: not both are in the file")
                         .arg(m_viewId, first, second));
            return;
        }
        const int kindA = a->kindValue();
        const int kindB = b->kindValue();
        if (a->points->elementCount() == 1 && b->points->elementCount() == 1) {
            if (a->viewRef.requestedName() == b->viewRef.requestedName() && !isViewPointKind(kindA)
                && !isViewPointKind(kindB))
                return;
            hmi::param::Param* pointA = a->point(0);
            hmi::param::Param* pointB = b->point(0);
            if (kindA != hmi::model::CursorNode::AngularKind && kindB != hmi::model::CursorNode::AngularKind) {
                const int otherH = other->horizontalStyle().kind();
                const int otherV = other->verticalStyle().kind();
                if (axisKindsMatch(m_horizontalStyle.kind(), otherH, otherV))
                    m_horizontalStyle.linkCursors(pointA, pointB);
                if (axisKindsMatch(m_verticalStyle.kind(), otherH, otherV))
                    m_verticalStyle.linkCursors(pointA, pointB);
            }
            hmi::model::StyleHandle(pointLinkStyleKind).linkCursors(pointA, pointB);
            return;
        }
        // A gate and a box: the box's first and last points are to follow the gate's two,
        // through values the cursor points do not offer yet; only their counts are checked.
        const bool gateAndBox = (kindA == hmi::model::CursorNode::GateKind && kindB == hmi::model::CursorNode::RectBoxKind)
            || (kindA == hmi::model::CursorNode::RectBoxKind && kindB == hmi::model::CursorNode::GateKind);
        if (!gateAndBox)
            return;
        hmi::model::CursorNode* gate = kindA == hmi::model::CursorNode::GateKind ? a : b;
        hmi::model::CursorNode* box = gate == a ? b : a;
        // A file can hold cursors whose point lists do not fit their kind: refused, not asserted.
        if (gate->points->elementCount() != 2 || box->points->elementCount() != 4) {
            logError(QStringLiteral("View %1: gate %2 (%3 points) and box %4 (%5 points) cannot be linked")
                         .arg(m_viewId, gate->objectName())
                         .arg(gate->points->elementCount())
                         .arg(box->objectName())
                         .arg(box->points->elementCount()));
            return;
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1: cursors %2 and %3 could not be linked: %4")
                     .arg(m_viewId, first, second, exceptionText(e)));
    }
}

// --- input ---------------------------------------------------------------------------------

void ViewBase::pointerPressed(QWidget* host, QMouseEvent* event)
{
    setHighlightMode(false);
    if (m_cursors.mousePressed(host, event)) {
        m_interactionMode = 2;
    } else if (event->button() == Qt::RightButton) {
        m_interactionMode = 0;
    } else {
        m_interactionMode = 1;
        m_pressPosition = event->pos();
    }
}

void ViewBase::pointerMoved(QWidget* host, QMouseEvent* event)
{
    if (m_dataState != 0 && m_interactionMode != 1)
        m_cursors.mouseMoved(host, event);
}

void ViewBase::pointerReleased(QWidget* host, QMouseEvent* event)
{
    setHighlightMode(false);
    m_pressPosition = QPoint(-1, -1);
    m_cursors.mouseReleased(host, event);
    m_interactionMode = 0;
}

void ViewBase::pointerDoubleClicked(QWidget* host, QMouseEvent* event)
{
    m_cursors.mouseDoubleClicked(host, event);
}

void ViewBase::pointerLeft(QWidget* host, QEvent* event)
{
    Q_UNUSED(host)
    Q_UNUSED(event)
    m_cursors.pointerLeft();
}

void ViewBase::wheelTurned(QWidget* host, QWheelEvent* event)
{
    Q_UNUSED(host)
    Q_UNUSED(event)
}

void ViewBase::plusMinusKeyPressed(bool plus)
{
    if (!m_image.highlightMode) {
        m_cursors.plusMinusStep(plus);
        return;
    }
    const QPointF centre(m_image.width / 2, m_image.height / 2);
    QWheelEvent wheel(centre, centre, QPoint(), QPoint(0, plus ? wheelStep : -wheelStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheelTurned(m_host.data(), &wheel);
}

void ViewBase::arrowKeyPressed(int step, Qt::Orientation orientation)
{
    if (!m_image.highlightMode)
        m_cursors.keyStep(step, int(orientation));
    else if (orientation == Qt::Horizontal)
        stepHorizontal(step * highlightStepFactor);
    else
        stepVertical(step * highlightStepFactor);
}

void ViewBase::setHighlightMode(bool on)
{
    if (!m_supportsHighlight)
        return;
    m_image.highlightMode = on;
    requestRepaint();
}

void ViewBase::leaveHighlightOrToggleCursor()
{
    if (m_image.highlightMode)
        setHighlightMode(false);
    else
        m_cursors.toggleCurrent();
}

void ViewBase::leaveHighlightAndInput()
{
    setHighlightMode(false);
    m_pendingInput = false;
}

// --- painting -----------------------------------------------------------------------------

void ViewBase::paint(QPainter* painter)
{
    if (m_dataState == 0)
        return;
    ViewLocker locker(this);
    const QScopedValueRollback<bool> painting(m_painting, true);
    paintData();
    // Types 0 and 9 draw no picture of their own, only what lies over it.
    if (m_image.painter && m_typeCode != 0 && m_typeCode != 9)
        m_image.painter->drawTo(0, 0, m_image.width, m_image.height, painter);
    // A picture of one colour would show the top or the bottom of the palette as if it
    // were data: it says what the one value is instead.
    if (m_image.uniformCode)
        paintOneValueNotice(painter, oneValueText(*m_image.uniformCode, m_grid.fullScaleCode));
    // The grid lies under the cursors.
    if (m_image.positionLines)
        m_image.positionLines->drawPositionLines(m_image.painter.get(), &m_image, painter);
    m_cursors.drawCursors(painter);
    if (m_image.overlayPainting)
        paintOverlay(painter);
    if (m_image.highlightMode) {
        drawEdgeImages(painter);
        paintHighlight(painter);
    }
}

QString ViewBase::oneValueText(qint16 code, int fullScaleCode)
{
    const double percent = fullScaleCode > 0 ? code * 100.0 / fullScaleCode : 0.0;
    // A tenth of a percent at most; adding 0 turns a rounded -0 into 0.
    const double shown = std::round(percent * 10.0) / 10.0 + 0.0;
    return QCoreApplication::translate("hmi::views2d::ViewBase", "All samples are %1 %")
        .arg(QString::number(shown, 'f', shown == std::trunc(shown) ? 0 : 1));
}

void ViewBase::paintOneValueNotice(QPainter* painter, const QString& text)
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    constexpr int marginX = 8;
    constexpr int marginY = 4;
    QRect box = QFontMetrics(font).boundingRect(text).adjusted(-marginX, -marginY, marginX, marginY);
    box.moveCenter(painter->viewport().center());
    painter->fillRect(box, QColor(0, 0, 0, 180));
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

// --- outline --------------------------------------------------------------------------------

void ViewBase::setOutlineMode(int mode)
{
    ViewLocker locker(this);
    m_plan.outlineMode = mode;
    m_image.outlineFlag = mode != 0;
    updateOutline();
}

hmi::model::LawRangeOutline* scanOutline(hmi::model::ScanNode* scan, int mode)
{
    auto* common = dynamic_cast<hmi::model::ScanNodeCommon*>(scan);
    if (!common)
        return nullptr;
    switch (mode) {
    case 1: return &common->rangeA.outline;
    case 2: return &common->rangeB.outline;
    case 3: return &common->rangeC.outline;
    default: return nullptr;
    }
}

void ViewBase::updateOutline()
{
    ViewLocker locker(this);
    ParamSysLocker treeLocker;
    m_collectors[OutlineCollector]->setValue(false);
    const int mode = m_plan.outlineMode;
    if (mode < 0 || mode > 3)
        return;
    QPolygonF points;
    if (mode != 0) {
        // A scan without law ranges, or a range whose outline cannot be computed, has an
        // empty outline: no earlier mode's outline stays on screen.
        if (hmi::model::LawRangeOutline* outline = scanOutline(scanNode(), mode)) {
            const PointList2D polygon = outline->outline();
            points.reserve(polygon.size());
            for (const Vector2& point : polygon)
                points.append(QPointF(point.x(), point.y()));
        }
    }
    if (points.isEmpty()) {
        // An empty outline needs no mapping into pixels.
        m_image.overlayPolygons = {QPolygonF()};
        m_image.overlayColours = {outlineColour()};
        return;
    }
    setOutlinePoints(points, outlineColour());
}

// --- palette --------------------------------------------------------------------------------

namespace {

// The colour of a palette, its stops sorted by position, at a position of its unit range.
QColor paletteColourAt(const QGradientStops& sorted, double position)
{
    auto next = std::find_if(sorted.cbegin(), sorted.cend(),
                             [position](const QGradientStop& stop) { return stop.first >= position; });
    if (next == sorted.cbegin())
        return next->second;
    if (next == sorted.cend())
        return sorted.last().second;
    const QGradientStop& before = *(next - 1);
    const double t = next->first > before.first ? (position - before.first) / (next->first - before.first) : 1.0;
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(before.second.red(), next->second.red()), mix(before.second.green(), next->second.green()),
                  mix(before.second.blue(), next->second.blue()), mix(before.second.alpha(), next->second.alpha()));
}

QGradientStops sortedStops(const QGradientStops& stops)
{
    QGradientStops sorted = stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return sorted;
}

// The palette's upper half, from amplitude 0 to plus full scale, mirrored onto its lower
// half: a code below 0 takes the colour of its magnitude.
QGradientStops magnitudeStops(const QGradientStops& stops)
{
    const QGradientStops sorted = sortedStops(stops);
    const QColor middle = paletteColourAt(sorted, 0.5);
    QGradientStops mirrored;
    for (auto stop = sorted.crbegin(); stop != sorted.crend(); ++stop)
        if (stop->first > 0.5)
            mirrored.append({1.0 - stop->first, stop->second});
    mirrored.append({0.5, middle});
    for (const QGradientStop& stop : sorted)
        if (stop.first > 0.5)
            mirrored.append(stop);
    return mirrored;
}

} // namespace

QGradientStops ViewBase::paletteWindowStops(const QGradientStops& stops, double centre, double low, double high)
{
    if (stops.isEmpty() || !std::isfinite(centre) || !std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return stops;
    const QGradientStops sorted = sortedStops(stops);
    // A palette runs from minus full scale (0) through amplitude 0 (its middle) to plus full
    // scale (1); the window's low end takes the middle colour and its high end the palette's
    // ends, so a sample is coloured by its magnitude within the window.
    const auto place = [&](double position) {
        const double share = std::fabs(2.0 * position - 1.0);
        const double magnitude = low + share * (high - low);
        return std::clamp(centre + (position < 0.5 ? -magnitude : magnitude) / 2.0, 0.0, 1.0);
    };
    QGradientStops fitted;
    const auto append = [&fitted](double at, const QColor& colour) {
        if (fitted.isEmpty() || at > fitted.last().first)
            fitted.append({at, colour});
    };
    for (const QGradientStop& stop : sorted)
        if (stop.first < 0.5)
            append(place(stop.first), stop.second);
    const QColor middle = paletteColourAt(sorted, 0.5);
    append(std::clamp(centre - low / 2.0, 0.0, 1.0), middle);
    append(std::clamp(centre + low / 2.0, 0.0, 1.0), middle);
    for (const QGradientStop& stop : sorted)
        if (stop.first > 0.5)
            append(place(stop.first), stop.second);
    return fitted;
}

QGradientStops ViewBase::shownPaletteStops(const QGradientStops& stops, double low, double high, double reference,
                                           bool signedSamples, bool gatedImage)
{
    // Signed samples are placed by the view node's reference; rectified ones, and the signed
    // peaks of a gated image, have code 0 in the middle of the colour table.
    double centre = paletteWindowScale / paletteReferenceScale;
    if (signedSamples && !gatedImage)
        centre = (paletteWindowScale - reference) / paletteReferenceScale;
    // The colour scale of rectified samples shows the palette's upper half alone; a code
    // below 0 in them (a scan recorded unrectified) takes a colour the scale shows.
    return paletteWindowStops(signedSamples ? stops : magnitudeStops(stops), centre,
                              low / hmi::model::viewrange::rangeEndHighest,
                              high / hmi::model::viewrange::rangeEndHighest);
}

QGradientStops ViewBase::middleShareStops(const QGradientStops& stops, double share)
{
    if (stops.isEmpty() || !std::isfinite(share) || !(share > 0.0) || share >= 1.0)
        return stops;
    const QGradientStops sorted = sortedStops(stops);
    const auto tablePosition = [share](double q) { return 0.5 + (q - 0.5) * share; };
    QGradientStops shown{{0.0, paletteColourAt(sorted, tablePosition(0.0))}};
    for (const QGradientStop& stop : sorted) {
        const double q = 0.5 + (stop.first - 0.5) / share;
        if (q > shown.last().first && q < 1.0)
            shown.append({q, stop.second});
    }
    shown.append({1.0, paletteColourAt(sorted, tablePosition(1.0))});
    return shown;
}

void ViewBase::effectivePaletteWindow(double& low, double& high)
{
    // A node that sets no window (its ends at their defaults, 0 and at most the least gap
    // above it) would squeeze the palette into nothing; it gets the window an untouched view
    // shows, in which the noise of a recording lies low and its echoes high.
    if (!(std::isfinite(low) && std::isfinite(high) && high - low > hmi::model::viewrange::rangeEndGap)) {
        low = hmi::model::viewrange::rangeEndLowest;
        high = defaultPaletteWindowHigh;
    }
}

void ViewBase::readPaletteSettings()
{
    ViewLocker locker(this);
    QString name = m_image.paletteName;
    double low = m_image.paletteLow;
    double high = m_image.paletteHigh;
    double reference = 0.0;
    {
        ParamSysLocker treeLocker;
        m_collectors[PaletteCollector]->setValue(false);
        if (hmi::model::ViewNode* node = viewNode()) {
            name = node->settings.paletteName.toVariant().toString();
            low = node->settings.rangeLow.value();
            high = node->settings.rangeHigh.value();
            effectivePaletteWindow(low, high);
            if (auto* leaf = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(
                    node->settings, hmi::model::ViewRoleDefinitions::PaletteReference))
                reference = leaf->value();
        }
    }
    applyPalette(name, low, high, reference, true);
    requestRefresh();
}

void ViewBase::applyPalette(const QString& name, double low, double high, double reference, bool force)
{
    if (!force && name == m_image.paletteName && fuzzyEqual(low, m_image.paletteLow, paletteWindowTolerance)
        && fuzzyEqual(high, m_image.paletteHigh, paletteWindowTolerance))
        return;
    ViewLocker locker(this);
    const hmi::model::PaletteStore& store = hmi::model::paletteStore();
    auto found = store.constFind(name);
    if (found == store.constEnd()) {
        // A node that names no palette asks for the default one.
        if (!name.isEmpty())
            logError(QStringLiteral("View %1: there is no palette \"%2\"; the default palette is shown").arg(m_viewId, name));
        found = store.constFind(QLatin1String(defaultPaletteName));
        m_image.paletteName = QLatin1String(defaultPaletteName);
    } else {
        m_image.paletteName = name;
    }
    hmi::model::Palette palette;
    if (found != store.constEnd()) {
        palette = found.value();
    } else {
        logCritical(QStringLiteral("View %1: the default palette \"%2\" is missing; a grey ramp is shown")
                        .arg(m_viewId, QLatin1String(defaultPaletteName)));
        palette = greyRamp();
    }
    m_image.paletteLow = low;
    m_image.paletteHigh = high;

    m_image.paletteStops =
        shownPaletteStops(palette.stops, low, high, reference, m_grid.signedAmplitude == 0, m_image.displayModeC);

    // The gradient is sampled here rather than painted: a painted gradient keeps a table of
    // about a thousand colours, too coarse for a window of a few hundredths of the codes,
    // whose colours then step across the window by a third of its span.
    const QGradientStops sorted = sortedStops(m_image.paletteStops);
    QVector<QRgb> table(colourTableSize, qRgb(0, 0, 0));
    if (!sorted.isEmpty())
        for (int i = 0; i < paletteSteps; ++i)
            table[i] = paletteColourAt(sorted, i / paletteGradientEnd).rgb();
    table[paletteSteps] = palette.noDataColor.rgba();
    table[paletteSteps + 1] = palette.noIftColor.rgba();
    table[paletteSteps + 2] = palette.filteredColor.rgba();
    m_image.colourTable = table;
}

// --- logged defaults ---------------------------------------------------------------------

void ViewBase::logDefaultHook(const char* hook) const
{
    logPrintfDebug("thread:\"%s\" - view %s: %s has no body of the view kind", currentThreadName(),
                   qUtf8Printable(m_viewId), hook);
}

void ViewBase::onStartLayers() { logDefaultHook("onStartLayers"); }
void ViewBase::onStartReady() { logDefaultHook("onStartReady"); }
void ViewBase::reloadKindSettings() { logDefaultHook("reloadKindSettings"); }
void ViewBase::afterResize() { logDefaultHook("afterResize"); }
void ViewBase::imageBufferResized() { logDefaultHook("imageBufferResized"); }
void ViewBase::displayFlagRaised() { logDefaultHook("displayFlagRaised"); }
void ViewBase::onHostHidden() { logDefaultHook("onHostHidden"); }
void ViewBase::onHostFocusOut() { logDefaultHook("onHostFocusOut"); }
void ViewBase::paintData() { logDefaultHook("paintData"); }

} // namespace hmi::views2d
