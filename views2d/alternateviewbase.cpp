/*
 * Lays out a 2D view in which scan positions take one pixel each along one screen axis and the
 * samples of a line spread over the other. Orientations 0 and 1 run the positions along x, 2 and 3
 * along y. setLineShape stores only the wanted shape; the index map follows at the next cursor
 * data, resize or orientation change. The row fillers give the stages the frames of one index row
 * and the matching line shape. Methods that lock the view call one another, so the view lock has
 * to be re-entrant.
 */
#include "views2d/alternateviewbase.h"

#include "views2d/layers/curvelayers.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/valuestore.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The routines by layout mode (rows) and by whether the lines run along x (column 0, the
// orientations 0 and 1) or along y (column 1).
constexpr RenderLayer orientationRoutines[2][2] = {
    {&rowBandLayer, &columnBandLayer},
    {&stripChartRowsLayer, &stripChartColumnsLayer},
};

} // namespace

AlternateViewBase::AlternateViewBase(int typeCode, const QString& fileId, const QString& scanId,
                                     bool cursorStyleFlag, const hmi::model::StyleHandle& firstAxis,
                                     const hmi::model::StyleHandle& secondAxis, const QString& nodeName,
                                     const QList<StageFactory*>& stages)
    : ViewBase(typeCode, fileId, scanId, false, cursorStyleFlag, firstAxis, secondAxis, nodeName, stages)
    , m_record(std::make_unique<RenderRecord>())
{
}

AlternateViewBase::~AlternateViewBase()
{
    // The members of this class, m_record among them, still exist here; they are gone once the
    // ViewBase destructor runs.
    shutdown();
}

RenderLayer AlternateViewBase::orientationRoutine(int orientation, int mode)
{
    // Guards the table lookup. addLineRoutines takes the null as no line layer and adds nothing.
    if (mode < 0 || mode > 1 || orientation < 0 || orientation > 3)
        return nullptr;
    return orientationRoutines[mode][orientation < 2 ? 0 : 1];
}

void AlternateViewBase::addDataRoutines(RenderPlan& plan)
{
    if (m_twoByteSamples)
        plan.layers << &thresholdStripLayer;
}

void AlternateViewBase::addLineRoutines(RenderPlan& plan)
{
    if (const RenderLayer routine = orientationRoutine(orientation(), layoutMode()))
        plan.layers << routine;
}

void AlternateViewBase::addOverlayRoutines(RenderPlan& plan)
{
    plan.layers << &positionLinesLayer;
}

void AlternateViewBase::updateRenderRecord()
{
    // An orientation outside 0 to 3 keeps the previous record. With orientation 0, an 800 by 400
    // image and 100 lines, the extent is 800, the step 4 pixels and the fraction 0.25.
    const int o = orientation();
    if (o < 0 || o > 3)
        return;
    const ViewImage& im = image();
    const int along = o < 2 ? im.width : im.height;
    const int across = o < 2 ? im.height : im.width;
    const int lines = std::max(0, grid().lineCount);
    RenderRecord& r = *m_record;
    r.scaledExtent = along;
    r.lineCount = lines;
    // An image or a grid without lines leaves no step and no share to speak of.
    r.lineStep = lines > 0 ? double(across) / lines : 0.0;
    r.fraction = across > 0 ? double(lines) / across : 0.0;
}


void AlternateViewBase::resetLineValues()
{
    ViewLocker locker(this);
    const int o = orientation();
    // The extent across the positions: an 800 by 400 image gets 400 values in orientation 0 and
    // 800 in orientation 2.
    const int extent = (o == 2 || o == 3) ? image().width : image().height;
    applyBufferSizeRule();
    m_lineValues.fill(0, std::max(0, extent));
}

void AlternateViewBase::resetPixelLayout()
{
    ViewLocker locker(this);
    resetLineValues();
    ViewImage& im = image();
    layOutLineSlice(im, m_shapeLines, m_shapeLength);
    // Remembers what this layout was built from. The size must be worked out exactly as in
    // beforeCursorData, or the comparison there would differ each time and rebuild the map for
    // every cursor record.
    m_laidLines = m_shapeLines;
    m_laidLength = m_shapeLength;
    m_laidSize = im.painter ? QSize(frontWidth(im), frontHeight(im)) : QSize(im.width, im.height);
    m_laidOrientation = im.orientation;
}

void AlternateViewBase::setLineShape(int lines, int lineLength)
{
    ViewLocker locker(this);
    // Negative counts become 0, and a zero in either one makes the next layout leave every pixel
    // unmapped.
    m_shapeLines = std::max(0, lines);
    m_shapeLength = std::max(0, lineLength);
}

void AlternateViewBase::beforeCursorData(const CursorDataRecord&)
{
    ViewLocker locker(this);
    const ViewImage& im = image();
    const QSize size = im.painter ? QSize(frontWidth(im), frontHeight(im)) : QSize(im.width, im.height);
    // Rebuilds only when the shape, the size or the orientation has moved on since the last
    // layout, because a rebuild visits each pixel.
    if (m_laidLines != m_shapeLines || m_laidLength != m_shapeLength || m_laidSize != size
        || m_laidOrientation != im.orientation)
        resetPixelLayout();
}

void AlternateViewBase::afterResize()
{
    ViewLocker locker(this);
    updateRenderRecord();
    resetPixelLayout();
}

void AlternateViewBase::orientationChanging(int)
{
    ViewLocker locker(this);
    updateRenderRecord();
    resetPixelLayout();
}


// Multiplies the cursor's row by the layout stride to get the first frame, then collects
// consecutive frames while the store has them. With a stride of 100, row 2 starts at frame 200; if
// 230 is not stored, the list ends at 229, even if 231 is.
QList<qint64> AlternateViewBase::rowPositionFrames() const
{
    qint64 row = 0;
    QList<qint64> stored;
    try {
        // The tree lock ends with the try block, before the view lock is taken, so this method
        // does not hold the two together.
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = boundCursorNode();
        // Without a cursor or a point on it, row 0 is shown; a negative index is raised to 0 as
        // well.
        if (cursor && cursor->points->elementCount() > 0)
            row = std::max(0, cursor->point(0)->xIndex->value());
        auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
        if (file && file->store())
            stored = file->store()->blockIds();
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1 shows no positions: %2").arg(viewId(), e.message()));
        return {};
    }
    auto* self = const_cast<AlternateViewBase*>(this);
    ViewLocker locker(self);
    const ViewImage& im = self->image();
    const int o = im.orientation;
    if (o < 0 || o > 3)
        return {};
    const int along = o < 2 ? (im.painter ? frontWidth(im) : im.width) : (im.painter ? frontHeight(im) : im.height);
    // The positions of one index row up to the first that was not recorded: pixel k shows
    // position k.
    const qint64 stride = layoutStride();
    const qint64 offset = row * stride;
    const qint64 shown = std::min<qint64>({stride, qint64(std::max(0, along)), qint64(maxRowFrames)});
    // The binary search below needs ascending ids, and the order the store returns them in is not
    // relied on.
    std::sort(stored.begin(), stored.end());
    QList<qint64> frames;
    for (qint64 k = 0; k < shown && std::binary_search(stored.cbegin(), stored.cend(), offset + k); ++k)
        frames << offset + k;
    return frames;
}

void AlternateViewBase::fillRowSource(StageRecord& record)
{
    SourceSettings settings;
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
        if (file)
            settings.store = file->store();
    }
    // Stays outside the block above: rowPositionFrames takes the view lock, which would otherwise
    // be acquired while the tree lock is held.
    settings.keys = rowPositionFrames();
    record = QVariant::fromValue(settings);
}

void AlternateViewBase::fillRowRequest(StageRecord& record)
{
    // One line of the composer per frame.
    AccumulatorSettings settings;
    // Both numbers must be positive; otherwise the accumulator gets its default settings.
    if (shapeLines() > 0 && shapeLineLength() > 0) {
        settings.limit = shapeLines();
        settings.lineLength = double(shapeLineLength());
    }
    record = QVariant::fromValue(settings);
}

void AlternateViewBase::setRowAxisRanges(AxisRange across)
{
    ViewLocker locker(this);
    // From here on the axis ranges no longer come from ViewBase. A null across function leaves the
    // caller's low and high unchanged on that axis.
    m_rowRanges = true;
    m_acrossRange = across;
}

void AlternateViewBase::horizontalValueRange(float& low, float& high)
{
    rangeOfScreenAxis(true, low, high);
}

void AlternateViewBase::verticalValueRange(float& low, float& high)
{
    rangeOfScreenAxis(false, low, high);
}

int AlternateViewBase::horizontalAxisUnit() const
{
    return acrossAxisUnit(true, ViewBase::horizontalAxisUnit());
}

int AlternateViewBase::verticalAxisUnit() const
{
    return acrossAxisUnit(false, ViewBase::verticalAxisUnit());
}

int AlternateViewBase::acrossAxisUnit(bool horizontal, int unit) const
{
    auto* self = const_cast<AlternateViewBase*>(this);
    const int o = orientation();
    // The unit is replaced only on the axis across the positions, which is the vertical one for
    // orientations 0 and 1, and only while lineBandRange supplies its range.
    if (!m_rowRanges || o < 0 || o > 3 || horizontal == (o < 2) || m_acrossRange != &lineBandRange)
        return unit;
    return lineAxisUnit(self->grid());
}

void AlternateViewBase::rangeOfScreenAxis(bool horizontal, float& low, float& high)
{
    ViewLocker locker(this);
    if (!m_rowRanges) {
        if (horizontal)
            ViewBase::horizontalValueRange(low, high);
        else
            ViewBase::verticalValueRange(low, high);
        return;
    }
    const int o = orientation();
    if (o < 0 || o > 3)
        return;
    // The positions run along x for orientations 0 and 1.
    const AxisRange range = horizontal == (o < 2) ? &rowPositionRange : m_acrossRange;
    if (range)
        range(grid(), image(), low, high);
}

// With first0 10, step0 0.5 and a pixel offset of 4, the row starts at 8. An extent of 100 pixels
// then spans 50 units; the margin shifts both ends down equally and leaves the span as it is.
void rowPositionRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const int o = image.orientation;
    if (o < 0 || o > 3)
        return;
    const double extent = o < 2 ? (image.painter ? frontWidth(image) : image.width)
                                : (image.painter ? frontHeight(image) : image.height);
    // The grid's first position is the shown window's; the row starts that many steps before.
    const double start = grid.first0 - grid.lineAxisPixelOffset * grid.step0;
    const double low = start - axisRangeMargin * grid.step0;
    const double high = start + (std::max(0.0, extent) - axisRangeMargin) * grid.step0;
    const float l = float(low);
    const float h = float(high);
    // A large double can become infinite as a float. Both ends are checked before either is
    // written, so the caller never gets a half-updated range.
    if (!std::isfinite(l) || !std::isfinite(h))
        return;
    lower = l;
    upper = h;
}

// Fills the index map with, for each pixel, the index of its sample in a buffer holding the lines
// one after another, each lineLength long.
void layOutLineSlice(ViewImage& image, int lines, int lineLength)
{
    const int w = image.painter ? frontWidth(image) : std::max(0, image.width);
    const int h = image.painter ? frontHeight(image) : std::max(0, image.height);
    const qint64 pixels = qint64(w) * h;
    // The map is sized and indexed by int, so a larger image gets an empty map.
    if (pixels > std::numeric_limits<int>::max()) {
        image.indexMap.clear();
        return;
    }
    // Done before the checks below, so that an early return or a pixel beyond the last line leaves
    // unmappedPixel and no stale index.
    image.indexMap.fill(unmappedPixel, int(pixels));
    const int orientation = image.orientation;
    const qint64 length = std::max(0, lineLength);
    if (orientation < 0 || orientation > 3 || lines <= 0 || length == 0
        || qint64(lines) * length > std::numeric_limits<int>::max())
        return;
    const bool alongX = orientation < 2;
    const qint64 across = alongX ? h : w;
    int* map = image.indexMap.data();
    for (qint64 y = 0; y < h; ++y) {
        for (qint64 x = 0; x < w; ++x) {
            // One pixel per scan position: the position's index is the pixel itself.
            const qint64 line = alongX ? x : y;
            // With 300 lines in an image 800 pixels wide, columns 300 to 799 stay unmapped.
            if (line >= lines)
                continue;
            const qint64 a = alongX ? y : x;
            map[y * w + x] = int(line * length + (2 * a + 1) * length / (2 * across));
        }
    }
}

} // namespace hmi::views2d
