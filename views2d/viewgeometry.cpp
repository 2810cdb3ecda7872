// The view's geometry: its size and painter context, the orientation and its mirroring,
// the styles, units and value ranges of the screen axes, the current position, the
// outline overlay and the scan information.

#include "views2d/viewbase.h"

#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/linesegment2d.h"
#include "base/logger.h"
#include "model/config/displaylookups.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace hmi::views2d {

using hmi::model::StyleHandle;
using hmi::model::StyleKind;
using hmi::param::ParamSysLocker;

namespace {

// Whether the view shows the orientation mirrored in x; the painter context mirrors x
// for orientation 1 only, and so do the pixels.
constexpr bool mirrorsXByOrientation[4] = {false, true, false, false};

// The type codes whose vertical style mode-2 axis is the scan's own geometry.
bool showsScanGeometry(int typeCode)
{
    // axisValueSource asks this for whichever screen axis shows ZAxis, the horizontal one
    // included, since an orientation can swap the two styles.
    return typeCode == 23 || typeCode == 27 || typeCode == 31;
}

// The scan's children the scan information hands on for a line scan: the range's end
// and the extent's two ends.
enum LineScanChild { RangeEnd = 35, ExtentLow = 93, ExtentHigh = 94 };

// StyleHandle hands its kind out as an int, so each comparison with a StyleKind goes through this
// cast; unitCodeOf casts the other way.
int kindOf(StyleKind kind)
{
    return int(kind);
}

} // namespace

// Takes the tree lock itself, and resize calls it with the view lock held, so the order is view
// lock, then tree lock. A failure is logged and answered with 0, black with zero alpha, so that a
// resize still runs to its end.
QRgb ViewBase::preferenceForeground() const
{
    try {
        ParamSysLocker locker;
        return hmi::model::foregroundColor();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1: no foreground colour: %2").arg(m_viewId, QString::fromLocal8Bit(e.what())));
    }
    return 0;
}

// --- size ---------------------------------------------------------------------------------

void ViewBase::resize(int width, int height, QWidget* owner)
{
    // Held through the whole relayout, so that the size, the painter context and what is derived
    // from them change together for a worker that takes the same lock.
    ViewLocker locker(this);
    if (!owner)
        owner = m_host.data();
    // The request is stored before any early return. While it differs from the size in m_image, or
    // the pending flag is set, relayoutIfNeeded can replay it. A size below 2 in either direction
    // is remembered but not laid out, and the picture keeps its former size.
    m_requestedWidth = width;
    m_requestedHeight = height;
    if (width < 2 || height < 2)
        return;
    // The host is a widget, so its state may be read only on the thread this view lives in; a
    // relayout started on another thread goes on with the state taken before.
    if (QThread::currentThread() == thread())
        takeHostDisplayState();
    // Without data, or while the host has its updates disabled, the work is put off: m_image keeps
    // the old size and the flag makes the next relayoutIfNeeded try again.
    if (m_dataState == 0 || (m_host && m_host->testAttribute(Qt::WA_UpdatesDisabled))) {
        m_relayoutPending = true;
        return;
    }
    // From here on the new size is in force. The painter context, the hooks and the cursor update
    // below come after it, as pixel positions are computed from these two fields.
    m_image.width = width;
    m_image.height = height;
    // With neither an owner nor a host there is no widget to paint for: an existing context keeps
    // its size, and a missing one stays missing.
    if (owner) {
        if (!m_image.painter)
            m_image.painter = std::make_unique<PainterContext>(owner, width, height);
        else
            m_image.painter->resize(owner, width, height);
    }
    if (PainterContext* painter = m_image.painter.get()) {
        painter->setBackground(preferenceForeground());
        painter->clear();
        // These pairs must agree with mirrorsX and mirrorsY: orientation 1 mirrors x, 3 mirrors y,
        // 0 and 2 neither. An unknown orientation leaves the mirroring the context already has.
        switch (m_image.orientation) {
        case 0:
        case 2: painter->setMirror(false, false); break;
        case 1: painter->setMirror(true, false); break;
        case 3: painter->setMirror(false, true); break;
        default: break;
        }
    }
    afterResize();
    m_cursors.updateCursors();
    if ((m_grid.scanKind == 0 || m_grid.scanKind == 1) && (m_typeCode == 0 || m_typeCode == 9))
        updateOutline();
    // A view still initialising is laid out but not refreshed, and so is one that has neither
    // acquisition data nor data state 2.
    if ((m_grid.hasAcquisitionData || m_dataState == 2) && !m_initialising.load())
        refresh();
    // Cleared only on a completed layout; the early returns above leave the flag as it was or set
    // it.
    m_relayoutPending = false;
    // A result held back for want of a painter, or while the host resized, can be shown now.
    showHeldResult();
}

// Replays the last requested size with no owner, which makes resize fall back on the host. A
// request below 2 pixels never matches m_image, so it is tried, and turned down, on each call
// until a usable size is requested.
void ViewBase::relayoutIfNeeded()
{
    if (m_relayoutPending || m_requestedWidth != m_image.width || m_requestedHeight != m_image.height)
        resize(m_requestedWidth, m_requestedHeight, nullptr);
}

// --- orientation --------------------------------------------------------------------------

void ViewBase::setOrientation(int orientation, bool force)
{
    ViewLocker locker(this);
    const bool changed = orientation != m_image.orientation;
    // Must be stored before the axis styles and mirrorsX or mirrorsY are asked for below, since
    // they all read it from m_image.
    m_image.orientation = orientation;
    orientationChanging(orientation);
    if (!force && !changed && !m_initialising.load())
        return;
    StyleHandle vertical = verticalAxisStyle();
    StyleHandle horizontal = horizontalAxisStyle();
    bool exchange = false;
    {
        // The tree lock is taken inside the view lock. Taking the two in the opposite order on
        // another thread could deadlock.
        ParamSysLocker treeLocker;
        if (hmi::model::ViewNode* node = viewNode()) {
            // A view node without this setting, or no view node, counts as no exchange.
            const hmi::param::Param* flag = node->settings.tryChild(
                QLatin1String(hmi::model::ViewRoleDefinitions::tags[hmi::model::ViewRoleDefinitions::StyleExchange]));
            exchange = flag && flag->toVariant().toBool();
        }
    }
    // Where an axis shows depth the cursors move along the metal path: one axis at most.
    if (m_image.axisStyleMode == 1 && exchange) {
        if (vertical.kind() == kindOf(StyleKind::ZAxis))
            vertical = StyleHandle(StyleKind::MetalPathAxis);
        else if (horizontal.kind() == kindOf(StyleKind::ZAxis))
            horizontal = StyleHandle(StyleKind::MetalPathAxis);
    }
    m_cursors.setStylePair(hmi::model::StylePair(horizontal, vertical, m_cursorStyleFlag, mirrorsX(), mirrorsY()));
    if (changed && !m_initialising.load()) {
        notifyHost(LayoutChanged);
        notifyHost(OrientationChanged);
    }
}

// Changes the mode, then has the style pair rebuilt. The view lock is released in between, as
// setOrientation takes it for itself.
void ViewBase::setAxisStyleMode(int mode)
{
    {
        ViewLocker locker(this);
        m_image.axisStyleMode = mode;
    }
    // Force is needed because the orientation is the same as before; without it setOrientation
    // would return before rebuilding the pair. For the same reason it sends no notification, so
    // LayoutChanged is sent here.
    setOrientation(m_image.orientation, true);
    if (!m_initialising.load())
        notifyHost(LayoutChanged);
}

bool ViewBase::mirrorsX() const
{
    const int orientation = m_image.orientation;
    // The range check guards the table index: any orientation outside 0 to 3 counts as not
    // mirrored.
    return orientation >= 0 && orientation < 4 && mirrorsXByOrientation[orientation];
}

bool ViewBase::mirrorsY() const
{
    return m_image.orientation == 3;
}

// Works in both directions, as a second call undoes the first: in orientation 1 with a width of
// 640, x = 10 becomes 630, and 630 becomes 10 again. y changes in orientation 3 only.
void ViewBase::mirrorPixel(int& x, int& y) const
{
    if (mirrorsX())
        x = m_image.width - x;
    if (mirrorsY())
        y = m_image.height - y;
}

// --- axes ---------------------------------------------------------------------------------

StyleHandle ViewBase::screenAxisStyle(bool horizontal) const
{
    const int orientation = m_image.orientation;
    const bool swapped = orientation == 2 || orientation == 3;
    // An orientation the table does not know shows a plain x axis in the exchanging mode.
    if (m_image.axisStyleMode != 0 && (orientation < 0 || orientation > 3))
        return StyleHandle(StyleKind::XAxis);
    // Orientations 2 and 3 exchange the axes. In orientation 2 the horizontal axis gives true !=
    // true, which is false, so it shows m_verticalStyle; in orientation 0 it gives true != false
    // and shows m_horizontalStyle.
    const StyleHandle& shown = horizontal != swapped ? m_horizontalStyle : m_verticalStyle;
    if (m_grid.axisMode == 0 && shown.kind() == kindOf(StyleKind::YAxis))
        return StyleHandle(StyleKind::PlainAxis);
    if (m_image.axisStyleMode != 0 && shown.kind() == kindOf(StyleKind::MetalPathAxis))
        return StyleHandle(StyleKind::ZAxis);
    return shown;
}

StyleHandle ViewBase::horizontalAxisStyle() const
{
    return screenAxisStyle(true);
}

StyleHandle ViewBase::verticalAxisStyle() const
{
    return screenAxisStyle(false);
}

// Answers that no laws lie along either axis; lawText matches it with an empty text for any index.
int ViewBase::lawsAlong(bool /*horizontal*/) const
{
    return 0;
}

QString ViewBase::lawText(int /*law*/) const
{
    return QString();
}

int ViewBase::unitCodeOf(const StyleHandle& style) const
{
    // Unit codes: 2 millimetres, 8 inches, 21 the sound path's time, 44 scan steps.
    const int metricOrImperial = m_grid.units == 1 ? 8 : 2;
    switch (StyleKind(style.kind())) {
    case StyleKind::YAxis:
        return m_grid.axisMode == 0 ? 44 : metricOrImperial;
    case StyleKind::MetalPathAxis:
        // Time applies only to a style that is still MetalPathAxis. With step setting 2 and style
        // mode 0 the answer is 21; in another style mode screenAxisStyle has made the axis a
        // ZAxis, which gets 2 or 8.
        return m_grid.axisStepSetting == 2 || m_grid.axisStepSetting == 3 ? 21 : metricOrImperial;
    case StyleKind::XAxis:
    case StyleKind::ZAxis:
    case StyleKind::SecondXAxis:
        return metricOrImperial;
    case StyleKind::FocalLawAxis:
        return lineAxisUnit(m_grid);
    default:
        // Kind 1 names no axis: never made, but answered as the metric axes are.
        return style.kind() == 1 ? metricOrImperial : style.unit();
    }
}

int ViewBase::horizontalAxisUnit() const
{
    return unitCodeOf(horizontalAxisStyle());
}

int ViewBase::verticalAxisUnit() const
{
    return unitCodeOf(verticalAxisStyle());
}

bool ViewBase::isScreenAxisUnencoded(const StyleHandle& style) const
{
    return style.kind() == kindOf(StyleKind::YAxis) && m_grid.axisMode == 0;
}

bool ViewBase::isVerticalAxisUnencoded() const
{
    return isScreenAxisUnencoded(verticalAxisStyle());
}

bool ViewBase::isHorizontalAxisUnencoded() const
{
    return isScreenAxisUnencoded(horizontalAxisStyle());
}

void ViewBase::screenAxisInfo(bool horizontal, double& high, double& low, int& extent, bool& isHorizontal,
                              const PainterContext* context)
{
    // Both ends start at 0 because the range methods leave them untouched when no range function
    // is set; such an axis reports 0 to 0.
    float lower = 0.0f, upper = 0.0f;
    if (horizontal)
        horizontalValueRange(lower, upper);
    else
        verticalValueRange(lower, upper);
    low = lower;
    high = upper;
    // Without a painter context the pixel extent is 0, so a caller must not divide by it
    // unchecked.
    const QSize size = context ? context->size() : QSize(0, 0);
    extent = horizontal ? size.width() : size.height();
    isHorizontal = horizontal;
}

void ViewBase::verticalAxisInfo(double& high, double& low, int& extent, bool& isHorizontal, PainterContext* context)
{
    screenAxisInfo(false, high, low, extent, isHorizontal, context);
}

void ViewBase::horizontalAxisInfo(double& high, double& low, int& extent, bool& isHorizontal, PainterContext* context)
{
    screenAxisInfo(true, high, low, extent, isHorizontal, context);
}

// Sets the functions that compute the value ranges. They are replaced under the view lock, the
// lock they are also called under, so a function cannot be exchanged while it runs.
void ViewBase::setAxisRanges(AxisRange horizontal, AxisRange vertical)
{
    ViewLocker locker(this);
    m_horizontalRange = horizontal;
    m_verticalRange = vertical;
}

void ViewBase::horizontalValueRange(float& low, float& high)
{
    ViewLocker locker(this);
    // With no function set, low and high keep the caller's values, so callers must initialise
    // them.
    if (m_horizontalRange)
        m_horizontalRange(m_grid, m_image, low, high);
}

void ViewBase::verticalValueRange(float& low, float& high)
{
    ViewLocker locker(this);
    if (m_verticalRange)
        m_verticalRange(m_grid, m_image, low, high);
}

// Makes a record that maps the axis fraction 0 to 1 linearly onto the value range: for a range of
// 10 to 50, fraction 0.25 stands for 20. It captures the range of this moment and does not follow
// later changes.
hmi::model::ValueRecordPtr ViewBase::linearSource(bool horizontal)
{
    float low = 0.0f, high = 0.0f;
    if (horizontal)
        horizontalValueRange(low, high);
    else
        verticalValueRange(low, high);
    hmi::model::ValueRecordPtr record = hmi::model::makeValueRecord();
    record->setSegment(Vector2(0.0, double(low)), Vector2(1.0, double(high)));
    return record;
}

hmi::model::ValueRecordPtr ViewBase::axisValueSource(int axis)
{
    // Axis 1 is the horizontal one; any other number is taken as the vertical one, for which
    // pairDepthScale passes 2.
    const bool horizontal = axis == 1;
    const int kind = (horizontal ? horizontalAxisStyle() : verticalAxisStyle()).kind();
    if (showsScanGeometry(m_typeCode) && kind == kindOf(StyleKind::ZAxis)) {
        hmi::model::ValueRecordPtr record = hmi::model::makeValueRecord();
        // If the scan's geometry cannot be read, the failure is logged and the record is returned
        // as far as it was filled, so the caller still gets a record and no exception.
        try {
            ParamSysLocker locker;
            hmi::model::makeFileValueSource2(record, m_fileId, m_scanId, false);
        } catch (const std::exception& e) {
            logError(QStringLiteral("View %1: no value source of scan %2: %3")
                         .arg(m_viewId, m_scanId, QString::fromLocal8Bit(e.what())));
        }
        return record;
    }
    return linearSource(horizontal);
}

hmi::model::ValueRecordPtr ViewBase::pairDepthScale(bool vertical, double displayFactor)
{
    const hmi::model::StyleHandle style = vertical ? verticalAxisStyle() : horizontalAxisStyle();
    // Only an axis that shows ZAxis has a depth scale; for the others the caller gets null and
    // must check for it.
    if (style.kind() != kindOf(StyleKind::ZAxis))
        return nullptr;
    // The kinds that show the scan's geometry along this axis answer with its own depths,
    // the others with the linear range, which makes no scale.
    return hmi::model::makePairDepthScale(axisValueSource(vertical ? 2 : 1), displayFactor);
}

// --- positions ----------------------------------------------------------------------------

void ViewBase::setCurrentPosition(double axis1, double axis0, double third)
{
    const QList<OverlayItem> items = overlayItems();
    bool hasKind6 = false;
    bool hasKind7 = false;
    for (const OverlayItem& item : items) {
        hasKind6 = hasKind6 || item.kind == 6;
        hasKind7 = hasKind7 || item.kind == 7;
    }
    // In these views the picture belongs to one cell of encoder axis 1, so it must not stay when
    // the position moves to another cell. An overlay item of kind 6 overrides one of kind 7.
    const bool keepsOnePicturePerCell = (m_typeCode == 40 && m_image.displayModeB == 0) || (hasKind7 && !hasKind6);
    bool clear = false;
    if (keepsOnePicturePerCell) {
        // The worker writes the position too: the old one is read under the view lock.
        double previous = 0.0;
        {
            ViewLocker locker(this);
            previous = m_grid.position1;
        }
        // Read and released before the view lock is taken again: the view lock comes first.
        ParamSysLocker treeLocker;
        if (hmi::model::FileNode* file = fileNode()) {
            const hmi::model::EncoderAxisNode* axis = hmi::model::encoderAxis1OfFile(file);
            // Compares cell indexes, not positions, so a move within one cell keeps the picture.
            // It is also kept when the file has data, or when the file is gone and clear stays
            // false.
            clear = axis->indexOf(previous) != axis->indexOf(axis1) && !file->config()->hasData()->value();
        }
    }
    {
        ViewLocker locker(this);
        if (clear) {
            if (m_image.painter)
                m_image.painter->clear();
            lineColoursResized();
            m_image.background = 0;
            m_image.lineColours.clear();
        }
        m_grid.position1 = axis1;
        m_grid.position0 = axis0;
        m_grid.position2 = third;
    }
    // Sent after both locks are released, so a host that reacts by calling back into the view does
    // not do so inside this method's locks.
    notifyHost(DataChanged);
    notifyHost(LayoutChanged);
}

// Copies the bound cursor's point 0 into the current position, its X as the axis 1 position and
// its Y as axis 0. Without acquisition data the position stays and only the host is told. A
// missing file, cursor or point throws out of this method, before any position is changed.
void ViewBase::followBoundCursor()
{
    if (m_grid.hasAcquisitionData) {
        double p1 = 0.0, p0 = 0.0;
        {
            // Scoped so that the tree lock is released before setCurrentPosition takes the view
            // lock, which has to come first.
            ParamSysLocker locker;
            hmi::model::FileNode* file = fileNode();
            if (!file)
                throw Exception(QStringLiteral("The file %1 of view %2 is gone").arg(m_fileId, m_viewId), 2);
            auto* cursor = dynamic_cast<hmi::model::CursorNode*>(file->worker()->itemsA->child(m_boundCursorId));
            hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
            if (!point)
                throw Exception(QStringLiteral("The cursor %1 of view %2 has no point").arg(m_boundCursorId, m_viewId), 2);
            p1 = point->pointX->value();
            p0 = point->pointY->value();
        }
        setCurrentPosition(p1, p0, 0.0);
    }
    notifyHost(DataChanged);
}

// Takes the count of encoder axis 0 in setup modes 1 and 2, and the inspection's entry count in
// the others. The result is at least 1, also for a missing file or a count of 0, so it can serve
// as a divisor.
int ViewBase::layoutStride() const
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileNode();
    if (!file)
        return 1;
    hmi::model::EncoderSetupNode* setup = file->config()->encoderSetup();
    if (setup->mode()->isValue1or2())
        return std::max(1, setup->axis(0)->count()->value());
    return std::max(1, file->config()->inspection()->entryCount()->value());
}

// Converts the points from axis values to pixels and replaces the overlay with that one polygon.
// The pixels hold for the current size and ranges only, so the outline has to be set again after
// either changes.
void ViewBase::setOutlinePoints(const QPolygonF& points, const QColor& colour)
{
    const hmi::model::ValueRecordPtr horizontal = linearSource(true);
    const hmi::model::ValueRecordPtr vertical = linearSource(false);
    ViewLocker locker(this);
    QPolygonF polygon;
    polygon.reserve(points.size());
    try {
        // valueAt2 turns a value into its fraction of the axis: on a range of 10 to 50 the value
        // 20 gives 0.25, which is pixel 160 at a width of 640.
        for (const QPointF& point : points)
            polygon.append(QPointF(m_image.width * horizontal->valueAt2(point.x()),
                                   m_image.height * vertical->valueAt2(point.y())));
    } catch (const std::logic_error&) {
        // An axis without extent (no range function, one position, a single line end) has
        // no pixel for any value: the outline is not shown rather than thrown out of a slot.
        polygon.clear();
    }
    // Both lists are replaced together, one colour per polygon; an outline that could not be
    // computed leaves an empty polygon with its colour.
    m_image.overlayPolygons = {polygon};
    m_image.overlayColours = {colour};
}

void ViewBase::fillScanInfo(ScanInfo& info)
{
    // Full scale of 16-bit samples; an unknown amplitude flag leaves the caller's codes.
    switch (m_grid.signedAmplitude) {
    case 0:
        info.highestCode = 32752;
        info.lowestCode = -32752;
        break;
    case 1:
    case 2:
    case 3:
        info.highestCode = 32752;
        info.lowestCode = 0;
        break;
    default: break;
    }
    info.indexAxisCount = m_grid.indexAxisCount;
    ParamSysLocker locker;
    hmi::model::ScanNode* scan = scanNode();
    // Without a scan, the codes and the index axis count above are already filled in, and the
    // remaining fields keep what the caller had in them.
    if (!scan)
        return;
    info.scanValue = scan->velocity().value();
    info.scanValue2 = scan->rangeStart().value();
    info.scanValue3 = scan->range().value();
    if (scan->isKind3()) {
        info.lineScanFlag1 = scan->modeFlag().value();
        info.lineScanFlag2 = scan->flagLeaf().value();
        info.lineScanValue1 = scan->child(RangeEnd)->toVariant().toDouble();
        info.lineScanValue2 = scan->child(ExtentLow)->toVariant().toDouble();
        info.lineScanValue3 = scan->child(ExtentHigh)->toVariant().toDouble();
    } else {
        // Reset explicitly, so that a record reused after a line scan does not carry that scan's
        // values on.
        info.lineScanFlag1 = info.lineScanFlag2 = false;
        info.lineScanValue1 = info.lineScanValue2 = info.lineScanValue3 = 0.0;
    }
}

double ViewBase::viewOffsetAt(int scanCoordinate) const
{
    // The coordinate plays no part here: the offset is 0 at every position.
    Q_UNUSED(scanCoordinate)
    return 0.0;
}

} // namespace hmi::views2d
