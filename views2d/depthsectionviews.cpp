/*
 * Shows scan data with the sample axis along one side of the picture and turns measured points
 * into pixels of it. Each view asks for the frames it needs and tells the decoder how many lines
 * of what length come from them. The free functions hold the axis arithmetic: a value becomes a
 * fraction of the sample axis, and the orientation turns that into a pixel or a polygon edge. The
 * depth kinds' measurementToPixel relies on the scale updateRenderScale last left. Where the view
 * lock and the tree lock are held together, the view lock is taken first.
 */
#include "views2d/depthsectionviews.h"

#include "views2d/axisranges.h"
#include "views2d/cursorframe.h"
#include "views2d/layers/curvelayers.h"
#include "views2d/measurementmapping.h"
#include "views2d/topendviews.h"
#include "views2d/tracetime.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/document/valuerecord.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QPointF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;
using Roles = hmi::model::ViewRoleDefinitions;

namespace {

// The depth kinds' chains: the frames asked for (the lead stage the worker adds), one law
// of each frame and the composer of the picture's lines.
QList<StageFactory*> depthStages()
{
    // Static, because the returned list holds its address: the factory has to outlive this call,
    // and the views of both depth kinds share it.
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

QList<StageFactory*> frameStages()
{
    static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

// A value truncated toward zero into an int; false for no number or beyond the range.
bool truncatedInt(double value, int& out)
{
    // Tested before the cast, since converting a double beyond the int range is undefined. The
    // bounds lie one past the int limits because truncation pulls fractions inward: INT_MAX + 0.9
    // still becomes INT_MAX, while INT_MAX + 1.0 is refused.
    if (!std::isfinite(value) || value <= double(INT_MIN) - 1.0 || value >= double(INT_MAX) + 1.0)
        return false;
    out = int(std::trunc(value));
    return true;
}

// The trace position of a window end in the view's samples, as the band's fraction takes it.
int windowSample(const DepthBandSettings& s, double value)
{
    // A position that does not fit an int becomes sample 0. With A = 1000, B = 0 and 1000 samples,
    // the value 250 gives the fraction 0.25 and sample 250.
    int sample = 0;
    return truncatedInt(referenceFraction(s, value) * double(s.samples), sample) ? sample : 0;
}

} // namespace

double referenceFraction(const DepthBandSettings& settings, double value)
{
    // The segment from (0, B) to (1, A), read backwards: the fraction at which it reaches v.
    const double span = settings.referenceA - settings.referenceB;
    if (span == 0.0 || !std::isfinite(span) || !std::isfinite(value))
        return 0.0;
    // The result is not clamped: values outside the pair give fractions below 0 or above 1. A
    // descending pair works too: A = 0, B = 100 and value 25 give (25 - 100) / -100 = 0.75.
    return (value - settings.referenceB) / span;
}

// The band covers the full image across the sample axis. For W = 200, H = 100, fractions 0.25 and
// 0.5, orientation 2 gives the columns from x = 50 to 100 and orientation 0 the rows from y = 25
// to 50.
void appendBandPolygon(QList<QPolygonF>& polygons, double f1, double f2, double width, double height,
                       int orientation)
{
    QPolygonF band;
    if (orientation == 2 || orientation == 3)
        band << QPointF(width * f1, 0.0) << QPointF(width * f1, height) << QPointF(width * f2, height)
             << QPointF(width * f2, 0.0);
    else if (orientation == 0 || orientation == 1)
        band << QPointF(0.0, height * f1) << QPointF(width, height * f1) << QPointF(width, height * f2)
             << QPointF(0.0, height * f2);
    else
        return;
    // Repeating the first corner makes five points, so an outline drawn point to point closes too.
    band << band.first();
    polygons << band;
}

void fillDepthBands(const DepthBandSettings& s, int orientation, double width, double height,
                    DataLayoutRecord& record, QList<QPolygonF>& polygons, QList<QColor>& colours)
{
    // Both lists are refilled on each call; without the clearing, fills of an earlier call would
    // pile up. For orientations 0 to 3 a colour and its polygon are appended together, so equal
    // indexes belong together.
    polygons.clear();
    colours.clear();
    GateSlot window;
    window.present = s.windowStored;
    window.mode = GateSlot::Peak;
    window.absolute = false;
    if (s.windowStored) {
        const double c = s.windowCentre;
        const double h = s.windowHalfWidth;
        // Centre 500 and half width 250 on a 1000-sample axis running from B = 0 to A = 1000 give
        // start 250, end 750 and centre 500. The polygon below takes the untruncated fractions
        // instead, so its edges can fall between samples.
        window.start = windowSample(s, c - h);
        window.end = windowSample(s, c + h);
        window.centre = windowSample(s, c);
        window.level = s.polarity == 0 ? -1 : 1;
        if (s.windowShown) {
            colours << depthWindowColour;
            appendBandPolygon(polygons, referenceFraction(s, c - h), referenceFraction(s, c + h), width, height,
                              orientation);
        }
    }
    // Assigned even when no window is stored, so that a window left in the record from an earlier
    // read does not survive.
    record.window = window;
    // The band does not depend on the window: it is filled even when no window is stored, and it
    // comes after the window in the lists.
    if (s.bandSwitch && s.bandShown) {
        colours << depthBandColour;
        appendBandPolygon(polygons, referenceFraction(s, s.bandStart), referenceFraction(s, s.bandStart + s.bandWidth),
                          width, height, orientation);
    }
}

bool pixelOfDepthSection(double d, double scale, double fraction, int orientation, int width, int height, int& x,
                         int& y)
{
    if (orientation < 0 || orientation > 3)
        return false;
    int across = 0;
    int along = 0;
    const int extent = orientation < 2 ? height : width;
    // The && chain stops at the first failure and placeByOrientation comes last, so a refused
    // value never reaches x and y. With d = 3 and scale 10 the scan-axis pixel is (3 + 0.5) x 10 +
    // 0.5 = 35.5, truncated to 35.
    return truncatedInt((d + depthPixelConstant) * scale + depthPixelConstant, across)
           && fractionPixel(extent, fraction, ValueInterval{0.0, 1.0}, along)
           && placeByOrientation(orientation, across, along, x, y);
}

// An Exception from the value source counts as "no depth" and is only logged at debug level. The
// output is written on success alone, so callers may preset it.
bool depthFractionOf(const ViewBase& view, double depth, int samples, double& fraction)
{
    hmi::model::ValueRecordPtr mapping = hmi::model::makeValueRecord();
    bool found = false;
    try {
        hmi::model::makeFileValueSource2(mapping, view.fileId(), view.scanId(), false);
        if (!mapping->isEmpty()) {
            // A line scan's segment reads a depth back into a fraction of the line; a
            // scan's depth source into a trace position.
            const double value = mapping->isScan() ? mapping->valueAt3(depth) / double(samples) : mapping->valueAt2(depth);
            // The sample count matters only for a scan source, whose trace position is divided by
            // it: position 250 of 1000 gives 0.25. The finite check also drops the result of a
            // division by zero.
            found = (!mapping->isScan() || samples > 0) && std::isfinite(value);
            if (found)
                fraction = value;
        }
    } catch (const Exception& e) {
        logDebug(QStringLiteral("View %1 places no depth: %2").arg(view.viewId(), e.message()));
    }
    // Stands after the try block so that the source is released on success and after a caught
    // Exception alike.
    hmi::model::releaseValueSourcePtr(mapping);
    return found;
}

// --- DepthBandView, FilledDepthView ---------------------------------------------------------

template <int Code>
DepthSectionView<Code>::DepthSectionView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : Base(Code, fileId, scanId, nodeName, depthStages())
    , m_follower(this)
{
    if (Code == 27) {
        // The filled view's own render parameters: only the scales differ from the base's.
        typename Base::RenderParams& params = this->renderParams();
        params.unset4 = 0;
        // The third scale is only a starting value: updateRenderScale replaces it with pixels per
        // line once the picture has lines and a valid orientation.
        const float scales[4] = {1.0f, 1.0f / 3.0f, 3.0f, 1.0f};
        std::copy(std::begin(scales), std::end(scales), std::begin(params.scales));
    }
    this->setSecondAxisRange(&sampleAxisRange);
}

template <int Code>
DepthSectionView<Code>::~DepthSectionView()
{
    // Called from this destructor because m_follower and this class's overrides still exist here;
    // once the body has ended, virtual calls reach only the base versions.
    this->shutdown();
}

// Returns false before writing anything when the node or its scan is missing. The role settings
// may be null, so each is tested before use and a missing one leaves its band fields at their
// defaults.
template <int Code>
bool DepthSectionView<Code>::readBandSettings(DepthBandSettings& s)
{
    hmi::model::ViewNode* node = this->viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    if (!scan)
        return false;
    // The sample axis is counted in the views' samples: the reference pair spans them,
    // so the window and the band are sample positions.
    s.samples = scan->child(40) ? scan->child(40)->toVariant().toInt() : 0;
    // If the sample count is missing, both ends are 0 and referenceFraction answers 0 for any
    // value instead of dividing by zero.
    s.referenceA = double(s.samples);
    s.referenceB = 0.0;
    const GateSlot window = ViewBase::dataWindowOf(*scan);
    // The scan keeps one switch for its window: stored and shown alike.
    s.windowStored = s.windowShown = window.present;
    // Kept as doubles so that half samples survive: a window from 300 to 401 has centre 350.5 and
    // half width 50.5, from which fillDepthBands gets back 300 and 401.
    s.windowCentre = (double(window.start) + double(window.end)) / 2.0;
    s.windowHalfWidth = (double(window.end) - double(window.start)) / 2.0;
    // Only the sign of the level is kept, with 0 counted as positive; fillDepthBands turns it back
    // into a level of 1 or -1.
    s.polarity = window.level >= 0 ? 1 : 0;
    const auto* band = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings, Roles::Band);
    const auto* start = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandStart);
    const auto* width = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandWidth);
    s.bandSwitch = band && band->isSwitchedOn();
    s.bandShown = band && band->value();
    if (start && width) {
        const double perMicrosecond = traceSamplesPerMicrosecond(*scan);
        s.bandStart = traceSamplesOf(start->value(), perMicrosecond);
        // The width is the difference of two converted ends, so that bandStart + bandWidth leads
        // back to the converted end of the band.
        s.bandWidth = traceSamplesOf(start->value() + width->value(), perMicrosecond) - s.bandStart;
    }
    return true;
}

template <int Code>
void DepthSectionView<Code>::readDataLayout(DataLayoutRecord& record)
{
    if (Code == 31) {
        DepthBandSettings settings;
        {
            // The inner scope gives the tree lock back before the view lock is taken. Holding it
            // on would reverse the order measurementToPixel uses, view lock then tree lock, and
            // two threads could block each other.
            ParamSysLocker locker;
            if (!readBandSettings(settings))
                return;
        }
        ViewLocker locker(this);
        ViewImage& im = this->image();
        // While a painter exists, the size comes from the front image, so the polygons are laid
        // out for the same extent updateRenderScale and measurementToPixel work with.
        const int w = im.painter ? frontWidth(im) : im.width;
        const int h = im.painter ? frontHeight(im) : im.height;
        fillDepthBands(settings, im.orientation, w, h, record, im.overlayPolygons, im.overlayColours);
        return;
    }
    ViewBase::readDataLayout(record);
    if (!record.window.present)
        return;
    // The window's echo is looked for where the sample axis starts.
    double fraction = 0.0;
    // The size limit keeps the rounded result inside the int range. A fraction of 0.0126 over a
    // stride of 1000 gives 12.6, and floor(12.6 + 0.5) makes it 13. If the depth cannot be placed,
    // the centre stays as the base read it.
    if (depthFractionOf(*this, 0.0, 1, fraction) && std::isfinite(fraction * record.stride)
        && std::abs(fraction * record.stride) < double(INT_MAX / 2))
        record.window.centre = int(std::floor(fraction * record.stride + 0.5));
}

// An empty list means nothing to show: no cursor, a cursor without points, a negative row or a
// failed read. fillDecoder takes its line count from the size of this list.
template <int Code>
QList<qint64> DepthSectionView<Code>::neededFrames()
{
    if (Code == 27)
        return this->cursorRowFrames();
    qint64 row = 0;
    try {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = this->boundCursorNode();
        if (!cursor || cursor->points->elementCount() == 0)
            return {};
        row = cursor->point(0)->xIndex->value();
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1 asks for no frames: %2").arg(this->viewId(), e.message()));
        return {};
    }
    // Every frame of the cursor's index step, whatever the shown window.
    const qint64 stride = std::min<qint64>(this->layoutStride(), ScanImageView::maxShownFrames);
    // The frames of one index row lie next to each other: row 2 with a stride of 5 gives frames 10
    // to 14.
    QList<qint64> frames;
    if (row < 0)
        return frames;
    frames.reserve(int(stride));
    for (qint64 i = 0; i < stride; ++i)
        frames << row * stride + i;
    return frames;
}

template <int Code>
void DepthSectionView<Code>::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    if (Code == 31) {
        // The band view's record carries the window alone: the counts come from the scan.
        DataLayoutRecord counts;
        // Read into a record of its own, because the base read may set a window too and would
        // overwrite the one already in the caller's record. The base version is named outright,
        // since this class's override returns before reading any counts for the band view.
        ViewBase::readDataLayout(counts);
        record.hasData = counts.hasData;
        record.lineCount = counts.lineCount;
        record.stride = counts.stride;
        record.totalSamples = counts.totalSamples;
    }
    record.selectedBeam = quint32(this->boundLaw(record.lineCount));
    record.maxBeams = quint32(std::max(0, record.lineCount));
    // One law is shown per frame, so there are as many lines as frames asked for: 100 frames with
    // a stride of 500 make 100 lines of 500 samples. Without laws or frames both outputs are 0.
    lines = record.lineCount > 0 ? int(neededFrames().size()) : 0;
    lineLength = lines > 0 ? std::max(0, record.stride) : 0;
}

template <int Code>
QList<MeasurementBinding> DepthSectionView<Code>::boundMeasurements() const
{
    static constexpr int band[1] = {7};
    static constexpr int filled[2] = {3, 7};
    return Code == 31 ? this->measurementBindings(band) : this->measurementBindings(filled);
}

template <int Code>
QString DepthSectionView<Code>::addExtraKindCursor(int number)
{
    return this->cursors().addPointCursor(number);
}

template <int Code>
QString DepthSectionView<Code>::addHyperbolicCursor(int number)
{
    // The band view's menu offers the hyperbola of a diffraction's path lengths, and a
    // saved one is made again through here when its layout is read back.
    if constexpr (Code == 31)
        return this->cursors().addHyperbolicCursor(number);
    return Base::addHyperbolicCursor(number);
}

// With a bad orientation or no lines yet, the previous scale stays in place, which also avoids a
// division by zero.
template <int Code>
void DepthSectionView<Code>::updateRenderScale()
{
    ViewLocker locker(this);
    const ViewImage& im = this->image();
    const int o = im.orientation;
    const int lines = this->shapeLines();
    if (o < 0 || o > 3 || lines <= 0)
        return;
    const int w = im.painter ? frontWidth(im) : im.width;
    const int h = im.painter ? frontHeight(im) : im.height;
    // An image 800 pixels wide with 100 lines gives 8 pixels per line in orientations 0 and 1. The
    // extent is made a double first, since an integer division would drop the fraction.
    this->renderParams().scales[2] = float(double(o < 2 ? w : h) / lines);
}

template <int Code>
void DepthSectionView<Code>::beforeCursorData(const CursorDataRecord& record)
{
    Base::beforeCursorData(record);
    // Runs ahead of the cursor data so that points are placed with the scale of the current image
    // size and line count.
    updateRenderScale();
}

// Placement is all or nothing: if the depth has no fraction or the pixel does not fit, x and y
// keep the caller's values.
template <int Code>
void DepthSectionView<Code>::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    const MeasurementValues m = readMeasurementValues(point);
    int first = 0;
    {
        ParamSysLocker treeLocker;
        if (hmi::model::ViewNode* node = this->viewNode())
            first = node->settings.rangeInputRef.value();
    }
    double fraction = 0.0;
    if (!depthFractionOf(*this, m.second, this->grid().samplesPerLine, fraction))
        return;
    const ViewImage& im = this->image();
    const int w = im.painter ? frontWidth(im) : im.width;
    const int h = im.painter ? frontHeight(im) : im.height;
    // Works on copies, because mirrorPixel has to follow the unmirrored placement and the outputs
    // change only once both are done. Position 12 with first shown position 10 and scale 8 lands
    // at (2 + 0.5) x 8 + 0.5 = 20.5, so pixel 20, inside the third line's band of 16 to 23.
    int px = x;
    int py = y;
    if (!pixelOfDepthSection(double(m.scanIndex) - first, this->renderParams().scales[2], fraction, im.orientation,
                             w, h, px, py))
        return;
    this->mirrorPixel(px, py);
    x = px;
    y = py;
}

template <int Code>
RenderLayer DepthSectionView<Code>::secondListRoutine(bool modeOn, int orientation)
{
    return SliceTopView::secondListRoutine(modeOn, orientation);
}

template <int Code>
void DepthSectionView<Code>::addOverlayRoutines(RenderPlan& plan)
{
    Base::addOverlayRoutines(plan);
    // Added after the base's layers. In these kinds only the band view's readDataLayout fills the
    // overlay polygons and colours.
    if (Code == 31)
        plan.layers << &polygonsLayer;
}

template <int Code>
void DepthSectionView<Code>::addFinalRoutines(RenderPlan& plan)
{
    Base::addFinalRoutines(plan);
    if (Code != 27)
        return;
    QList<RenderLayer> second;
    if (const RenderLayer routine = secondListRoutine(!this->isModeBOff(), this->orientation()))
        second << routine;
    // Replaces whatever second list the base left, even with an empty one when there is no routine
    // for this mode and orientation.
    plan.secondList = second;
}

template <int Code>
void DepthSectionView<Code>::windowReport(int& first, int& shown, int& stride)
{
    {
        // The tree lock covers only the two node settings and is released before layoutStride is
        // called. Without a node both read as 0.
        ParamSysLocker locker;
        hmi::model::ViewNode* node = this->viewNode();
        first = node ? node->settings.rangeInputRef.value() : 0;
        shown = node ? node->settings.rangeInputIndex.value() : 0;
    }
    stride = this->layoutStride();
}

template <int Code>
void DepthSectionView<Code>::registerDependencies()
{
    Base::registerDependencies();
    ParamSysLocker locker;
    hmi::model::ViewNode* node = this->viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    if (!scan)
        return;
    // These leaves belong to the inputs of readDataLayout. The level is followed for the band view
    // alone, which takes its polarity from it. A new setting read in readBandSettings needs an
    // entry here as well, or changes to it go unnoticed.
    QList<hmi::param::Param*> leaves{&scan->dataWindowFlag(), &scan->dataWindowStart(), &scan->dataWindowWidth()};
    if (Code == 31)
        leaves << &scan->dataWindowLevel()
               << hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings, Roles::Band)
               << hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandStart)
               << hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandWidth);
    m_follower.followLeaves(leaves);
}

template <int Code>
void DepthSectionView<Code>::applyConfiguration()
{
    if (Code != 27) {
        Base::applyConfiguration();
        return;
    }
    ViewLocker locker(this);
    // Skips the configuration step of the direct base on purpose of the qualified call; the band
    // view above goes through its own base instead.
    ViewBase::applyConfiguration();
}

// The member templates are defined in this source file, so other sources can link only the kinds
// instantiated here. A further type code needs its own line.
template class DepthSectionView<27>;
template class DepthSectionView<31>;

// --- FocalLawFrameView ---------------------------------------------------------------------

FocalLawFrameView::FocalLawFrameView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, frameStages())
{
    setSecondAxisRange(&sampleAxisRange);
    // Its first axis is the metal path: the samples run along x in orientations 0 and 1.
    setLinesAlongFirstAxis(true);
}

FocalLawFrameView::~FocalLawFrameView()
{
    shutdown();
}

QList<qint64> FocalLawFrameView::neededFrames()
{
    try {
        // A negative frame number becomes frame 0. The list is empty only after an Exception, and
        // fillDecoder then reports no lines.
        return {std::max<qint64>(0, boundCursorFrame(*this))};
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1 asks for no frame: %2").arg(viewId(), e.message()));
        return {};
    }
}

void FocalLawFrameView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    // Every law of the frame: the lines are the laws.
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, record.totalSamples));
    const qint64 laws = std::max(0, record.lineCount);
    const qint64 length = laws > 0 ? std::max(0, record.stride) : 0;
    // The frame is taken only if laws times samples match the record's total exactly, as 64 x 1000
    // = 64000 do, and stay within the composer's limit. The products are 64-bit, so large counts
    // cannot overflow before the comparison.
    if (laws * length != record.totalSamples || laws * length > maxComposedSamples || neededFrames().isEmpty()) {
        lines = lineLength = 0;
        return;
    }
    lines = int(laws);
    lineLength = int(length);
}

// One comparison serves both axes. In orientation 0 the lines do not run side by side along x, so
// linesAlongX is false: the vertical query gets the law range and the horizontal one the sample
// range.
void FocalLawFrameView::rangeOf(bool horizontal, float& low, float& high)
{
    ViewLocker locker(this);
    const int o = orientation();
    if (o < 0 || o > 3)
        return;
    // The composed lines are the laws, side by side along y in orientations 0 and 1.
    const bool lawAxis = horizontal == linesAlongX(o);
    (lawAxis ? lineBandRange : sampleAxisRange)(grid(), image(), low, high);
}

void FocalLawFrameView::horizontalValueRange(float& low, float& high)
{
    rangeOf(true, low, high);
}

void FocalLawFrameView::verticalValueRange(float& low, float& high)
{
    rangeOf(false, low, high);
}

void FocalLawFrameView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    // Without a composed picture there is no line or sample to point at, so the outputs stay as
    // they were.
    if (shapeLines() <= 0 || shapeLineLength() <= 0 || orientation() < 0 || orientation() > 3)
        return;
    const MeasurementValues m = readMeasurementValues(point);
    // The measurement's line can be used directly because fillDecoder makes one line per law.
    const QPoint pixel = pixelOfLineValue(m.line, m.flaggedSample());
    x = pixel.x();
    y = pixel.y();
}

} // namespace hmi::views2d
