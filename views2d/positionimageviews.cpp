/*
 * Supplies the shared behaviour of views that show one band per scan position or a slice at a
 * cursor. A configuration change sizes the sample array from the grid, sliceRoutine copies each
 * result into it, and a resize or orientation change rebuilds the per-pixel tables. A BoxFollower
 * turns cursor changes into a marker update and a queued refresh. The array, its count, stride and
 * row count describe one another and must change together under the view lock.
 */
#include "views2d/positionimageviews.h"

#include "views2d/layers/imagelayers.h"
#include "views2d/levelmarker.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"

#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

// --- BoxFollower ---------------------------------------------------------------------------

BoxFollower::BoxFollower(ViewBase* view, std::function<void()> onChange)
    : m_view(view)
    , m_onChange(std::move(onChange))
{
}

// Leaves are gathered first and connected last, so an exception while gathering connects none of
// them.
void BoxFollower::follow(bool allFive)
{
    try {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = m_view->boundCursorNode();
        QList<hmi::param::Param*> leaves;
        if (hmi::model::CursorMeasurements* first = cursor ? cursor->point(0) : nullptr) {
            leaves << first->scanPoint->source(0) << first->scanPoint->source(2) << first->extractionLevel;
            // A box of three points has no fourth to follow.
            const bool hasFourth = allFive && cursor->points->elementCount() > 3;
            if (hmi::model::CursorMeasurements* fourth = hasFourth ? cursor->point(3) : nullptr)
                leaves << fourth->scanPoint->source(0) << fourth->scanPoint->source(2);
        }
        followLeaves(leaves);
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1 follows no cursor box: %2").arg(m_view->viewId(), e.message()));
    }
}

void BoxFollower::followLeaves(const QList<hmi::param::Param*>& leaves)
{
    for (hmi::param::Param* leaf : leaves)
        if (leaf)
            leaf->connectChanged(this, SLOT(changed()));
}

void BoxFollower::changed()
{
    // A queued notice can still arrive after the release, so this test comes before the callback
    // touches the view.
    if (m_view->isReleased())
        return;
    if (m_onChange) {
        ViewLocker locker(m_view);
        m_onChange();
    }
    // The view lock is already released here. The queued call runs from the event loop, and Qt
    // drops it if the view is destroyed first.
    QMetaObject::invokeMethod(m_view, "refresh", Qt::QueuedConnection);
}

// --- PositionImageView ---------------------------------------------------------------------

PositionImageView::PositionImageView(int typeCode, const QString& fileId, const QString& scanId,
                                     const QString& nodeName, const QList<StageFactory*>& stages)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, stages)
{
    setZoomCapable(false);
}

PositionImageView::~PositionImageView()
{
    // For a CursorSliceView this is the third call, after those of the two derived destructors, so
    // shutdown() must tolerate repetition. Each level calls it while its own members still exist.
    shutdown();
}

RenderLayer PositionImageView::orientationRoutine(int orientation)
{
    if (orientation == 0 || orientation == 1)
        return &rowBandAxis1Layer;
    if (orientation == 2 || orientation == 3)
        return &columnBandAxis1Layer;
    return nullptr;
}

void PositionImageView::setDataState(int state)
{
    ViewBase::setDataState(state);
    if (dataState() == 3) {
        // The lock covers only the clearing and is released before the refresh. m_sampleCount must
        // match the array, as it bounds the write.
        ViewLocker locker(this);
        if (qint16* samples = renderParams().samples)
            std::fill_n(samples, m_sampleCount, qint16(0));
    }
    if (!isReleased())
        refreshUnlessInitialising();
}

void PositionImageView::orientationChanging(int)
{
    // The call is virtual, so the tables of derived classes are rebuilt too.
    resetPixelLayout();
}

void PositionImageView::resetPixelLayout()
{
    // Overrides hold the view lock when they call this one, so the lock has to be re-entrant on
    // one thread.
    ViewLocker locker(this);
    clearPixelValues();
    const int o = orientation();
    // A 640 x 480 image gets 480 entries in orientation 0 and 640 in orientation 2. Without a size
    // argument, fill() keeps the length.
    if (o >= 0 && o <= 3)
        m_scanAxisValues.fill(0, std::max(0, o < 2 ? image().height : image().width));
    else
        m_scanAxisValues.fill(0);
    m_lineFlags.fill(true, std::max(0, grid().lineCount));
}

// --- BufferedPositionImageView ---------------------------------------------------------------

BufferedPositionImageView::~BufferedPositionImageView()
{
    shutdown();
}

void BufferedPositionImageView::allocateSamples()
{
    ViewLocker locker(this);
    RenderParams& params = renderParams();
    // Everything is reset before the size is judged, so an early return or a failed allocation
    // leaves a consistent empty state, not a dangling pointer.
    delete[] params.samples;
    params.samples = nullptr;
    params.counters[0] = 0;
    params.stride = 0;
    setSampleCount(0);
    // The product is 64-bit because 70000 positions of 40000 samples already exceed an int. Below
    // maxSamples the later narrowing to int loses nothing.
    const qint64 n = qint64(grid().count0) * grid().samplesPerLine;
    // Counts from a damaged configuration must not size the array.
    if (n <= 0 || n > maxSamples)
        return;
    params.samples = new qint16[size_t(n)]();
    params.counters[0] = grid().count0;
    params.stride = grid().samplesPerLine;
    setSampleCount(int(n));
}

void BufferedPositionImageView::resetPixelLayout()
{
    ViewLocker locker(this);
    m_positionValues.fill(0, std::max(0, grid().count0));
    PositionImageView::resetPixelLayout();
}

// --- CursorSliceView -------------------------------------------------------------------------

void sliceRoutine(ScanImageView::RenderParams& params, const qint16* codes, qint64 codeCount)
{
    const qint64 rows = params.counters[0];
    const qint64 rowLength = params.stride;
    if (!params.samples || rows <= 0 || rowLength <= 0)
        return;
    // Zeroing comes first, so a refused result, a short line and a row without a line all show 0,
    // not the previous slice.
    std::fill_n(params.samples, rows * rowLength, qint16(0));
    const qint64 lines = params.count;
    if (!codes || lines <= 0 || codeCount <= 0 || codeCount % lines != 0)
        return;
    const qint64 length = codeCount / lines;
    // Six codes in 2 lines give length 3. With rows of 4, codes 3 to 5 go to indices 4 to 6 and
    // index 7 stays 0; with rows of 2, codes 2 and 5 are dropped.
    const qint64 kept = std::min(length, rowLength);
    for (qint64 k = 0; k < std::min(lines, rows); ++k)
        std::copy_n(codes + k * length, kept, params.samples + k * rowLength);
}

CursorSliceView::CursorSliceView(int typeCode, const QString& fileId, const QString& scanId,
                                 const QString& nodeName, const QList<StageFactory*>& stages)
    : BufferedPositionImageView(typeCode, fileId, scanId, nodeName, stages)
    , m_follower(this, [this] { readLevelMarker(*this, m_marker); })
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
    // Virtual calls do not reach derived classes during construction; the qualified name makes
    // that plain.
    CursorSliceView::installRecordRoutine(0);
}

void CursorSliceView::installRecordRoutine(int)
{
    ViewLocker locker(this);
    renderParams().routine = &sliceRoutine;
}

void CursorSliceView::resetPixelLayout()
{
    ViewLocker locker(this);
    BufferedPositionImageView::resetPixelLayout();
    layOutLines();
}

void CursorSliceView::fillCursorRequest(StageRecord& record)
{
    ViewLocker locker(this);
    const RenderParams& params = renderParams();
    // The array must fit before the request is made. After a refused size the row count is 0, so a
    // grid with positions tries again on each request.
    if (params.counters[0] != grid().count0 || params.stride != grid().samplesPerLine)
        allocateSamples();
    BufferedPositionImageView::fillCursorRequest(record);
}

CursorSliceView::~CursorSliceView()
{
    shutdown();
}

void CursorSliceView::registerDependencies()
{
    ScanImageView::registerDependencies();
    m_follower.follow(false);
}

void CursorSliceView::applyConfiguration()
{
    ViewLocker locker(this);
    ViewBase::applyConfiguration();
    applyBufferSizeRule();
    // Sized from the grid only after the base's step and the buffer rule have run.
    allocateSamples();
    const DataGrid& g = grid();
    const double steps = g.step0 != 0.0 ? (g.last0 - g.first0) / g.step0 : 0.0;
    // From 0 to 100 in steps of 0.5 gives [0, 200]. A zero step, a step against the direction or a
    // quotient too large for an int gives [0, 0]; the tests precede the cast, which is undefined
    // out of range.
    m_scanRange = QPoint(0, std::isfinite(steps) && steps > 0.0 && steps < double(INT_MAX) ? int(steps) : 0);
    m_lateralRange = QPoint(0, std::max(0, extent() - 1));
    readLevelMarker(*this, m_marker);
}

// --- LineSliceView ---------------------------------------------------------------------------

LineSliceView::LineSliceView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                             const QList<StageFactory*>& stages, bool readsLevel)
    : AlternateViewBase(typeCode, fileId, scanId, false, hmi::model::StyleHandle(hmi::model::StyleKind::YAxis),
                        ViewKindArgs(typeCode).secondAxis, nodeName, stages)
    , m_follower(this, [this] {
        // Evaluated when a notice arrives, not during construction, where m_readsLevel is
        // initialised after m_follower. No leaves are connected here; that takes a call to
        // follow() or followLeaves().
        if (m_readsLevel)
            readLevelMarker(*this, m_marker);
    })
    , m_readsLevel(readsLevel)
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
}

LineSliceView::~LineSliceView()
{
    shutdown();
}

void LineSliceView::applyConfiguration()
{
    ViewLocker locker(this);
    ViewBase::applyConfiguration();
    if (m_readsLevel)
        readLevelMarker(*this, m_marker);
}

} // namespace hmi::views2d
