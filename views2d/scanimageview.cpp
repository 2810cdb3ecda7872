/*
 * Shows a window of consecutive scan positions as a picture and turns mouse, wheel, pinch, pan and
 * step input into moves of that window. Input handlers convert pixels to scan positions and call
 * scrollBy or zoomAt, which write the settings leaves of the view node; windowChanged then queues
 * a refresh once the window's start or length really differs. For sample data, setLineShape stores
 * the line count and length, layOutLines builds a pixel-to-sample map, and beforeCursorData fills
 * the pixel values through it. Orientations 0 and 1 put the scan axis along x, 2 and 3 along y,
 * and other values are refused.
 */
#include "views2d/scanimageview.h"

#include "views2d/layers/edgeimages.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/unitlabels.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPanGesture>
#include <QPinchGesture>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// Rounded to the nearest integer, halves upward (also below 0).
qint64 positionRounded(double value)
{
    // Adding one half and flooring gives 3 for 2.5 and -2 for -2.5, where std::round would give
    // -3. Steps between neighbouring positions therefore stay even across zero.
    return qint64(std::floor(value + 0.5));
}

// The program's own Exception carries its message as a QString; for other exceptions the bytes of
// what() are read in the local 8-bit encoding.
QString navigationErrorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

ScanImageView::ScanImageView(int typeCode, const QString& fileId, const QString& scanId, bool scanAxisEncoded,
                             bool cursorStyleFlag, const hmi::model::StyleHandle& firstAxis,
                             const hmi::model::StyleHandle& secondAxis, const QString& nodeName,
                             const QList<StageFactory*>& stages)
    : ViewBase(typeCode, fileId, scanId, scanAxisEncoded, cursorStyleFlag, firstAxis, secondAxis, nodeName, stages)
    , m_params(std::make_unique<RenderParams>())
{
    // The highlight mode is the scan image's navigation: its arrow keys scroll the scan
    // positions and its plus and minus keys zoom, the edge markers showing it.
    setZoomCapable(true);
    setSupportsHighlightMode(true);
    requestRangeBar(true);
}

// Without a view node the request is dropped and not kept for later.
void ScanImageView::requestRangeBar(bool requested)
{
    ParamSysLocker locker;
    if (hmi::model::ViewNode* node = viewNode())
        node->rangeBarRequested = requested;
}

ScanImageView::~ScanImageView()
{
    // shutdown comes first, while m_params still exists, because beforeCursorData dereferences
    // m_params without a check.
    shutdown();
    if (m_params) {
        // The render parameters hold the sample array as a raw pointer that this destructor
        // releases, so whatever is stored there must come from new[].
        delete[] m_params->samples;
        m_params->samples = nullptr;
    }
    m_params.reset();
}

void ScanImageView::installRecordRoutine(int)
{
    // A null routine makes beforeCursorData skip its last step, so the pixel values come from the
    // index map alone.
    m_params->routine = nullptr;
}

// Maps a widget pixel to a scan position by its share of the image's extent along the scan axis.
// With first position 100, 50 positions shown and a width of 500, pixel 250 gives 100 + 250 × 50 /
// 500 = 125. Returns -1 for an unknown orientation, which the wheel, pinch and pan handlers test
// before they act.
int ScanImageView::positionAtPixel(int x, int y)
{
    mirrorPixel(x, y);
    const ViewImage& im = image();
    const int orientation = im.orientation;
    if (orientation < 0 || orientation > 3)
        return -1;
    const qint64 first = grid().lineAxisPixelOffset;
    const qint64 shown = std::max(0, grid().count0);
    const bool alongX = orientation < 2;
    const int extent = alongX ? im.width : im.height;
    const int pixel = alongX ? x : y;
    // An image without extent shows every position at its start.
    const qint64 offset = extent > 0 ? positionRounded(double(pixel) * double(shown) / double(extent)) : 0;
    // Pixels outside the image stick to the ends of the window. The upper end is first + shown,
    // one past the last shown position, so a pixel at the far edge can yield it.
    const qint64 position = std::clamp(first + offset, first, first + shown);
    return int(std::clamp<qint64>(position, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Moves the window's first position by delta, in scan positions. Input handlers end here, directly
// or through zoomAt, so the limits of the window are enforced in one place. Errors are logged and
// not passed on, since the callers are event handlers.
void ScanImageView::scrollBy(int delta)
{
    try {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (!node)
            return;
        // The write lock is taken inside the parameter system lock, in the same order as in
        // zoomAt; keep that order in new code that needs both.
        hmi::model::ViewItemWriteLock write(node);
        hmi::model::RangeInputRefLeaf& first = node->settings.rangeInputRef;
        // The start may go no further than the smaller of the leaf's maximum and its remaining
        // count. The floor of 0 keeps the clamp bounds in order when either is negative.
        const qint64 highest = std::max(0, std::min(first.maximum(), first.remainingCount()));
        // The sum is formed in 64 bits, so a delta at the edge of the int range, which zoomAt can
        // pass, does not overflow before it is clamped.
        const qint64 wanted = std::clamp<qint64>(qint64(first.value()) + delta, 0, highest);
        if (wanted != first.value())
            first.setValue(int(wanted));
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 could not scroll: %2").arg(viewId(), navigationErrorText(e)));
    }
}

// Zooms by one fixed step and then scrolls so that the given position keeps its relative place in
// the window. Only the side of 1.0 on which factor lies matters: above it zooms in, otherwise out,
// so callers must leave out a factor of exactly 1.0 themselves.
void ScanImageView::zoomAt(int position, double factor)
{
    qint64 first = 0;
    qint64 shownBefore = 0;
    qint64 shownAfter = 0;
    try {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (!node)
            return;
        auto* enabled = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
            node->settings, hmi::model::ViewRoleDefinitions::ZoomEnabled);
        // A view role without the zoom setting counts as switched off.
        if (!enabled || !enabled->value())
            return;
        hmi::model::ViewItemWriteLock write(node);
        // The window's start and length must be read before the zoom leaf is set, and the length
        // again afterwards, because the correction below compares the two lengths.
        shownBefore = node->settings.rangeInputIndex.value();
        first = node->settings.rangeInputRef.value();
        hmi::model::RangeInputLeaf& zoom = node->settings.rangeInput;
        const double before = zoom.value();
        const double after = factor > 1.0 ? before + zoomStep : before - zoomStep;
        if (std::abs(after - before) > zoomTolerance)
            zoom.setValue(after);
        shownAfter = node->settings.rangeInputIndex.value();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 could not zoom: %2").arg(viewId(), navigationErrorText(e)));
        // After a failure the new length is not known, so no scroll correction may follow.
        return;
    }
    // Before any zoom the window shows no position: nothing to keep in place.
    if (shownBefore <= 0)
        return;
    // Example: first 100, length 50 before and 25 after, position 120. kept is 20 × 25 / 50 = 10
    // and delta is 120 - 10 - 100 = 10, so the window starts at 110. Position 120 then lies 10 of
    // 25 into it, the same 40 percent as 20 of 50 before.
    const qint64 kept = positionRounded(double(position - first) * double(shownAfter) / double(shownBefore));
    const qint64 delta = (position - kept) - first;
    scrollBy(int(std::clamp<qint64>(delta, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void ScanImageView::clearPixelValues()
{
    ViewLocker locker(this);
    const qint64 count = qint64(std::max(0, image().width)) * std::max(0, image().height);
    m_pixelValues.fill(0, int(std::min<qint64>(count, std::numeric_limits<int>::max())));
}

// Only stores the shape, with negative counts taken as 0. The map is not rebuilt here:
// beforeCursorData notices the difference from the laid-out shape and calls layOutLines.
void ScanImageView::setLineShape(int lines, int lineLength)
{
    ViewLocker locker(this);
    m_shapeLines = std::max(0, lines);
    m_shapeLength = std::max(0, lineLength);
}

// Rebuilds the index map, which gives for each pixel the index line × length + value into the
// sample buffer, and sets the pixel values to 0. With a painter present the front size counts,
// otherwise the image size.
void ScanImageView::layOutLines()
{
    ViewLocker locker(this);
    ViewImage& im = image();
    const int w = im.painter ? frontWidth(im) : std::max(0, im.width);
    const int h = im.painter ? frontHeight(im) : std::max(0, im.height);
    const qint64 pixels = qint64(w) * h;
    // The laid-out state is recorded before the early returns below. A shape that cannot be mapped
    // thus counts as laid out too, and beforeCursorData does not try again for every record.
    m_laidLines = m_shapeLines;
    m_laidLength = m_shapeLength;
    m_laidSize = QSize(w, h);
    m_laidOrientation = im.orientation;
    // Qt containers are indexed by int here. With both arrays empty, the fill loop in
    // beforeCursorData has nothing to do.
    if (pixels > std::numeric_limits<int>::max()) {
        im.indexMap.clear();
        m_pixelValues.clear();
        return;
    }
    m_pixelValues.fill(0, int(pixels));
    // Pixels start unmapped and stay so if the shape is empty, too large or the orientation
    // unknown; beforeCursorData shows them as no data.
    im.indexMap.fill(unmappedPixel, int(pixels));
    const int orientation = im.orientation;
    const qint64 lines = m_shapeLines;
    const qint64 length = m_shapeLength;
    if (orientation < 0 || orientation > 3 || lines == 0 || length == 0
        || lines * length > std::numeric_limits<int>::max())
        return;
    // The painter context mirrors the picture as it shows it: the map is unmirrored.
    const bool alongX = linesAlongX(orientation);
    int* map = im.indexMap.data();
    // The doubled integers avoid fractions: for 2 lines over a width of 4, x = 1 gives 3 × 2 / 8 =
    // 0 and x = 2 gives 5 × 2 / 8 = 1. As 2x + 1 stays below 2w, the line never reaches the line
    // count, and the same holds for the value.
    for (qint64 y = 0; y < h; ++y) {
        for (qint64 x = 0; x < w; ++x) {
            // Each pixel shows the value its centre falls on.
            const qint64 line = alongX ? (2 * x + 1) * lines / (2 * w) : (2 * y + 1) * lines / (2 * h);
            const qint64 value = alongX ? (2 * y + 1) * length / (2 * h) : (2 * x + 1) * length / (2 * w);
            map[qint64(y) * w + x] = int(line * length + value);
        }
    }
}

namespace {

// The pixel whose centre falls in the middle of band `index` of `count` bands over
// `extent` pixels: floor((index + 1/2) × extent / count).
qint64 bandMiddlePixel(qint64 index, qint64 count, qint64 extent)
{
    // For index 0 of 4 bands over 10 pixels this is 10 / 8 = 1. C++ division truncates toward
    // zero, so index -1 gives -10 / 8 = -1 with remainder -2, and the correction below makes it
    // -2, the true floor.
    const qint64 numerator = (2 * index + 1) * extent;
    const qint64 denominator = 2 * count;
    const qint64 quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

} // namespace

// The way back from a line and value to a widget pixel. Indices outside the shape are not refused
// and land outside the picture. QPoint() is returned for an empty shape or an unknown orientation.
QPoint ScanImageView::pixelOfLineValue(int line, int value)
{
    ViewLocker locker(this);
    const ViewImage& im = image();
    const qint64 w = im.painter ? frontWidth(im) : std::max(0, im.width);
    const qint64 h = im.painter ? frontHeight(im) : std::max(0, im.height);
    const qint64 lines = m_shapeLines;
    const qint64 length = m_shapeLength;
    const int orientation = im.orientation;
    if (orientation < 0 || orientation > 3 || lines <= 0 || length <= 0)
        return QPoint();
    const bool alongX = linesAlongX(orientation);
    const qint64 across = bandMiddlePixel(line, lines, alongX ? w : h);
    const qint64 along = bandMiddlePixel(value, length, alongX ? h : w);
    const auto toInt = [](qint64 v) {
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    };
    int x = toInt(alongX ? across : along);
    int y = toInt(alongX ? along : across);
    // The bands are computed on the unmirrored picture, as in layOutLines, so mirroring comes
    // last.
    mirrorPixel(x, y);
    return QPoint(x, y);
}

// The line count is matched to the picture side the lines are spread along, and the line length to
// the other side. For an unknown orientation the result is false and scales is left untouched.
bool ScanImageView::pictureScales(LineScales& scales)
{
    const ViewImage& im = image();
    const int w = im.painter ? frontWidth(im) : std::max(0, im.width);
    const int h = im.painter ? frontHeight(im) : std::max(0, im.height);
    const int orientation = im.orientation;
    if (orientation < 0 || orientation > 3)
        return false;
    const bool alongX = linesAlongX(orientation);
    return composedLineScales(m_shapeLines, m_shapeLength, alongX ? w : h, alongX ? h : w, scales);
}

// Lists consecutive frames from the window's first position. A count of 0 or more replaces the
// window's own length, so with first position 10 a count of 3 gives 10, 11 and 12, while a
// negative count keeps the window. Without a view node the list is empty.
QList<qint64> ScanImageView::shownFrames(int count) const
{
    qint64 first = 0;
    qint64 shown = 0;
    {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (!node)
            return {};
        first = std::max(0, node->settings.rangeInputRef.value());
        shown = std::max(0, node->settings.rangeInputIndex.value());
    }
    if (count >= 0)
        shown = count;
    // One frame per scan position: never more than a picture can hold.
    shown = std::min<qint64>(shown, maxShownFrames);
    QList<qint64> frames;
    frames.reserve(int(shown));
    for (qint64 k = 0; k < shown; ++k)
        frames << first + k;
    return frames;
}

// Shifts the shown frames to the index row of the bound cursor's first point, one row being
// layoutStride() frames. With row 2 and a stride of 1000, frames 10 and 11 become 2010 and 2011.
// No cursor, or a cursor without points, means row 0.
QList<qint64> ScanImageView::cursorRowFrames() const
{
    qint64 row = 0;
    try {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = boundCursorNode();
        if (cursor && cursor->points->elementCount() > 0)
            row = std::max(0, cursor->point(0)->xIndex->value());
    } catch (const Exception& e) {
        // The request comes from the event loop or the worker: a view whose cursor is gone
        // shows the first row.
        logWarning(QStringLiteral("View %1 shows the first index row: %2").arg(viewId(), e.message()));
    }
    const qint64 offset = row * layoutStride();
    QList<qint64> frames = shownFrames();
    for (qint64& frame : frames)
        frame += offset;
    return frames;
}

void ScanImageView::registerDependencies()
{
    ViewBase::registerDependencies();
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    if (!node)
        return;
    hmi::model::ViewSettingsNode& settings = node->settings;
    // The current window is remembered before the signals are connected, so that windowChanged
    // compares against the state the view started with.
    m_seenFirst = settings.rangeInputRef.value();
    m_seenShown = settings.rangeInputIndex.value();
    for (hmi::param::Param* leaf : {static_cast<hmi::param::Param*>(&settings.rangeInput),
                                    static_cast<hmi::param::Param*>(&settings.rangeInputRef),
                                    static_cast<hmi::param::Param*>(&settings.rangeInputIndex)})
        leaf->connectChanged(this, SLOT(windowChanged()));
    // The cast gives null both for a missing child and for one of another type; the defect zone
    // settings are then not followed, but the window still is.
    auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
    if (!file)
        return;
    for (hmi::param::Param* leaf : defectZoneSettings(*file->config()->inspection()))
        leaf->connectChanged(this, SLOT(defectZoneSettingChanged()));
}

// The inspection settings whose change calls for a refresh. registerDependencies connects each of
// them, so a further setting only needs an entry here.
QList<hmi::param::Param*> ScanImageView::defectZoneSettings(const hmi::model::InspectionNode& inspection)
{
    return {inspection.bondingRatioReference(), inspection.annotationMinDepth(), inspection.annotationMaxDepth(),
            inspection.annotationDetectionMode(), inspection.annotationMinAmpl(),  inspection.annotationMaxAmpl(),
            inspection.annotationAmplAbsolute(), inspection.annotationDbAtt(),     inspection.annotationDbInverted()};
}

void ScanImageView::defectZoneSettingChanged()
{
    // The refresh is queued, so it runs from the event loop and not inside the setter that raised
    // the change. The method is found by its name in a string, so renaming refresh would fail only
    // at run time.
    if (!isReleased())
        QMetaObject::invokeMethod(this, "refresh", Qt::QueuedConnection);
}

// Serves the zoom, start and length leaves together. One zoom can signal several times, so a
// refresh is queued only if the start or the length differs from the pair seen last.
void ScanImageView::windowChanged()
{
    if (isReleased())
        return;
    int first = 0;
    int shown = 0;
    {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (!node)
            return;
        first = node->settings.rangeInputRef.value();
        shown = node->settings.rangeInputIndex.value();
    }
    if (first == m_seenFirst && shown == m_seenShown)
        return;
    m_seenFirst = first;
    m_seenShown = shown;
    QMetaObject::invokeMethod(this, "refresh", Qt::QueuedConnection);
}

void ScanImageView::drawEdgeImages(QPainter* painter)
{
    if (!edgeImages())
        return;
    // The images sit at the two ends of the scan axis: left and right when it runs along x, top
    // and bottom when it runs along y.
    const int orientation = image().orientation;
    if (orientation == 0 || orientation == 1)
        drawLeftRightImages(painter);
    else if (orientation == 2 || orientation == 3)
        drawTopBottomImages(painter);
}

// Fills the pixel values from the first buffer of the record through the index map, laying the
// lines out again first if shape, size or orientation has changed since.
void ScanImageView::beforeCursorData(const CursorDataRecord& record)
{
    const QList<SampleBuffer>& result = record.buffers;
    ViewLocker locker(this);
    const ViewImage& im = image();
    const QSize size = im.painter ? QSize(frontWidth(im), frontHeight(im)) : QSize(im.width, im.height);
    if (m_laidLines != m_shapeLines || m_laidLength != m_shapeLength || m_laidSize != size
        || m_laidOrientation != im.orientation)
        layOutLines();
    const int n = m_pixelValues.size();
    // clearPixelValues can size the pixel values by the image alone, so the map may be shorter;
    // reading on would run past its end.
    if (im.indexMap.size() < n)
        return;
    // The map's indices are valid only for a buffer of exactly lines × length samples. With
    // another count, or no buffer, every pixel is set to the no-data value.
    const bool fits = !result.isEmpty() && qint64(result.constFirst().count()) == qint64(m_shapeLines) * m_shapeLength;
    const qint16* codes = fits ? result.constFirst().constData() : nullptr;
    const int* map = im.indexMap.constData();
    const int noData = noDataSample;
    for (int i = 0; i < n; ++i)
        m_pixelValues[i] = codes && map[i] != unmappedPixel ? int(codes[map[i]]) : noData;
    if (m_params->routine && !result.isEmpty())
        m_params->routine(*m_params, result.constFirst().constData(), qint64(result.constFirst().count()));
}

// Asks the range function of the axis that runs in the given direction. low and high keep the
// caller's values if the orientation is unknown or no second-axis range is set.
void ScanImageView::rangeByOrientation(bool horizontal, float& low, float& high)
{
    ViewLocker locker(this);
    const int orientation = image().orientation;
    if (orientation < 0 || orientation > 3)
        return;
    // The scan axis runs along x for orientations 0 and 1.
    const bool scanAxis = horizontal == (orientation < 2);
    // The comparison above covers both directions: for orientation 2 the vertical call gives false
    // == false, so the scan axis is vertical and the horizontal call gets the second axis.
    const AxisRange range = scanAxis ? &axisValueRange : m_secondAxisRange;
    if (range)
        range(grid(), image(), low, high);
}

bool ScanImageView::showsSecondAxis(bool horizontal) const
{
    const int orientation = const_cast<ScanImageView*>(this)->image().orientation;
    // The scan axis runs along x for orientations 0 and 1.
    return orientation >= 0 && orientation <= 3 && horizontal != (orientation < 2);
}

bool ScanImageView::showsLaws(bool horizontal) const
{
    // The second axis counts as a law axis exactly when its range function is lineBandRange, so
    // the choice of that function also decides units and law texts.
    return showsSecondAxis(horizontal) && m_secondAxisRange == &lineBandRange;
}

int ScanImageView::secondAxisUnit(bool horizontal, int unit) const
{
    if (!showsLaws(horizontal))
        return unit;
    return lineAxisUnit(const_cast<ScanImageView*>(this)->grid());
}

int ScanImageView::lawsAlong(bool horizontal) const
{
    return showsLaws(horizontal) ? std::max(0, const_cast<ScanImageView*>(this)->grid().lineCount) : 0;
}

// Label of one law, counted from 0. With a scanKind other than 0, law 0 reads as 1; otherwise its
// entry in lineValues is used. Degrees get one decimal, other units none, and an index without a
// value gives an empty text.
QString ScanImageView::lawText(int law) const
{
    const DataGrid& shown = const_cast<ScanImageView*>(this)->grid();
    if (law < 0 || law >= shown.lineCount)
        return QString();
    // As lineBandRange reads the laws: their beam angles, else their numbers from 1.
    double value = law + 1.0;
    if (!shown.scanKind) {
        if (law >= shown.lineValues.size())
            return QString();
        value = shown.lineValues.at(law);
    }
    const int unit = lineAxisUnit(shown);
    return QString::number(value, 'f', unit == hmi::Degrees ? 1 : 0) + labelTableText(unit, true);
}

int ScanImageView::horizontalAxisUnit() const
{
    return secondAxisUnit(true, ViewBase::horizontalAxisUnit());
}

int ScanImageView::verticalAxisUnit() const
{
    return secondAxisUnit(false, ViewBase::verticalAxisUnit());
}

void ScanImageView::horizontalValueRange(float& low, float& high)
{
    rangeByOrientation(true, low, high);
}

void ScanImageView::verticalValueRange(float& low, float& high)
{
    rangeByOrientation(false, low, high);
}

bool ScanImageView::fileHasData() const
{
    ParamSysLocker locker;
    auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
    return file && file->config()->hasData()->value();
}

// Starts a drag on a left press with Control as the sole modifier. The base class sees the event
// first in any case.
void ScanImageView::pointerPressed(QWidget* host, QMouseEvent* event)
{
    ViewBase::pointerPressed(host, event);
    if (interactionMode() != 1 || !fileHasData())
        return;
    // Only the position along the scan axis counts for a drag.
    m_lastPointer = event->pos();
    if (orientation() < 2)
        m_lastPointer.setY(0);
    else
        m_lastPointer.setX(0);
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ControlModifier) {
        // Override cursors form a stack in Qt. Pushing one only at the start of a drag matches the
        // single restore in pointerReleased.
        if (!m_dragging)
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        m_dragging = true;
    }
}

void ScanImageView::pointerMoved(QWidget* host, QMouseEvent* event)
{
    if (dataState() == 0)
        return;
    ViewBase::pointerMoved(host, event);
    if (interactionMode() != 1 || !m_dragging || !fileHasData())
        return;
    const QPoint now = event->pos();
    // The picture follows the pointer: moving from position 120 to 125 scrolls by -5. Both
    // positions are read before the scroll, so they refer to the same window and its start cancels
    // out.
    scrollBy(positionAtPixel(m_lastPointer.x(), m_lastPointer.y()) - positionAtPixel(now.x(), now.y()));
    m_lastPointer = now;
}

void ScanImageView::pointerReleased(QWidget* host, QMouseEvent* event)
{
    ViewBase::pointerReleased(host, event);
    // Neither mode nor file data is tested here, so a drag ends and the cursor returns even if
    // they changed meanwhile. Releasing whichever button ends the drag.
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
    m_dragging = false;
}

void ScanImageView::wheelTurned(QWidget* host, QWheelEvent* event)
{
    ViewBase::wheelTurned(host, event);
    // Qt reports eighths of a degree and a usual wheel notch is 15 degrees, so 120 gives 1 step. A
    // turn of 60 gives 7 / 15 = 0 and does not zoom; 240 gives 2, yet zooms one step, as only the
    // sign is used.
    const int steps = (event->angleDelta().y() / 8) / 15;
    const QPoint at = event->position().toPoint();
    const int position = positionAtPixel(at.x(), at.y());
    if (position != -1 && steps != 0)
        zoomAt(position, steps > 0 ? wheelZoomIn : wheelZoomOut);
}

void ScanImageView::pinchGesture(QPinchGesture* gesture)
{
    const double scale = gesture->property("scaleFactor").toDouble();
    const QPointF centre = gesture->centerPoint();
    const int position = positionAtPixel(int(centre.x()), int(centre.y()));
    // zoomAt would treat a scale of exactly 1.0 as zooming out, so an unchanged pinch is left out
    // here.
    if (position != -1 && scale != 1.0)
        zoomAt(position, scale);
}

void ScanImageView::panGesture(QPanGesture* gesture)
{
    QPoint from = gesture->lastOffset().toPoint();
    QPoint to = gesture->offset().toPoint();
    if (QWidget* widget = host()) {
        from = widget->mapFromGlobal(from);
        to = widget->mapFromGlobal(to);
    }
    const int a = positionAtPixel(from.x(), from.y());
    const int b = positionAtPixel(to.x(), to.y());
    // Same sign as the mouse drag: old position minus new one, so the picture moves with the
    // gesture.
    if (a != -1 && b != -1)
        scrollBy(a - b);
}

// Acts only when the scan axis is vertical; stepHorizontal covers the other two orientations. The
// amount is cut toward zero, so 0.9 does not scroll.
void ScanImageView::stepVertical(double amount)
{
    if (orientation() == 2 || orientation() == 3)
        scrollBy(int(amount));
}

void ScanImageView::stepHorizontal(double amount)
{
    if (orientation() == 0 || orientation() == 1)
        scrollBy(int(amount));
}

} // namespace hmi::views2d
