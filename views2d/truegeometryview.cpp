/*
 * Shows the one frame under the cursor with each beam drawn where it runs in the (x, z) plane. Two
 * paths feed the picture: rebuildGeometry turns the beam outlines into a grid of points and sizes
 * the colour image, while the cursor data path names the frame, receives its samples in
 * beforeCursorData and colours that image in copyColours. They share the grid, the image and the
 * samples under the view lock, which is taken before the tree lock where both are held.
 * updateScene keeps content rectangle, fit, zoom and scroll in step, and saves them once the first
 * paint has brought the saved state back.
 */
#include "views2d/truegeometryview.h"

#include "views2d/beamimageitem.h"
#include "views2d/cursorframe.h"
#include "views2d/layers/edgeimages.h"
#include "views2d/measurementmapping.h"
#include "views2d/beamimagerenderer.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/sceneoverlays.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "ui/csvdataexporter.h"
#include "base/messagebox.h"
#include "model/state/truegeometryviewnode.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

#include <cmath>
#include <algorithm>
#include <limits>

namespace hmi::views2d {

namespace {

QList<StageFactory*> trueGeometryStages()
{
    // Static, so the pointer in the returned list outlives the call and is the same for every view
    // built.
    static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 0);
    return {&decoder};
}

} // namespace

// The caller holds the tree lock, as rebuildGeometry does. A null scan gives the default record;
// otherwise the table is refreshed before its outlines are copied, so that they are current.
ScanBeams scanBeamsOf(hmi::model::ScanNode* scan)
{
    ScanBeams beams;
    if (!scan)
        return beams;
    scan->beamTable().refresh();
    beams.outlines = scan->beamTable().first();
    beams.start = scan->rangeStart().value();
    beams.end = scan->childAs<hmi::param::DerivedLeaf<double>>(35)->value();
    return beams;
}

// Gives the points row by row, each row holding one point per column. N beams make N + 1 rows,
// since neighbours share a boundary: row k is the first boundary of beam k, and the last row is
// the second boundary of the last beam. Three beams with 100 columns give 400 points. No outlines,
// no columns or a range that is not finite give an empty list.
QVector<QVector3D> beamBoundaryPoints(const QVector<hmi::model::BeamOutlineRecord>& outlines, double start,
                                      double end, int columns)
{
    QVector<QVector3D> points;
    if (outlines.isEmpty() || columns < 1 || !std::isfinite(start) || !std::isfinite(end))
        return points;
    using Record = hmi::model::BeamOutlineRecord;
    points.reserve((outlines.size() + 1) * columns);
    for (int row = 0; row <= outlines.size(); ++row) {
        const bool last = row == outlines.size();
        const double* boundary = outlines[last ? row - 1 : row].values + (last ? Record::Boundary2X : Record::Boundary1X);
        // x, y, z, angle, cosine, sine: the boundary runs along (sine, cosine) in (x, z).
        const double across = boundary[5];
        const double down = boundary[4];
        for (int column = 0; column < columns; ++column) {
            // The columns divide the range evenly with both ends included: 10 to 20 in 5 columns
            // gives 10, 12.5, 15, 17.5 and 20. A single column would divide by zero, so it stands
            // at the start.
            const double along = columns > 1 ? start + (end - start) * column / (columns - 1) : start;
            points << QVector3D(float(boundary[0] + along * across), 0.0f, float(boundary[2] + along * down));
        }
    }
    return points;
}

// The order of the steps counts: the renderer exists before the beam item takes its bare pointer,
// and the beam item before the overlays that are built on it. The item also gets the view's mutex,
// the lock under which the grid and the colour image change.
TrueGeometryView::TrueGeometryView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : ViewBase(typeCode, fileId, scanId, ViewKindArgs(typeCode).scanAxisEncoded, ViewKindArgs(typeCode).cursorStyleFlag,
               ViewKindArgs(typeCode).firstAxis, ViewKindArgs(typeCode).secondAxis, nodeName, trueGeometryStages())
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
    setSupportsHighlightMode(true);
    m_scene = new QGraphicsScene;
    m_sceneView = new BeamSceneView(this, m_scene);
    // A new fit, zoom or scroll moves the scene under the rulers: they read it again.
    connect(m_sceneView, &BeamSceneView::transformChanged, this, [this] {
        requestRepaint();
        notifyHost(LayoutChanged);
    }, Qt::DirectConnection);
    for (QScrollBar* bar : {m_sceneView->horizontalScrollBar(), m_sceneView->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { notifyHost(LayoutChanged); });
    // Chosen once from the scan's kind as it stands now; rebuildGeometry changes the grid but
    // keeps the renderer.
    if (isLinearScan())
        m_renderer = std::make_unique<LinearBeamImageRenderer>();
    else
        m_renderer = std::make_unique<BeamImageRenderer>();
    m_beamItem = new BeamImageItem(m_renderer.get(), &viewMutex);
    m_scene->addItem(m_beamItem);
    m_geometryOverlay = new GeometryOverlayItem(m_beamItem);
    m_geometryOverlay->configure(fileId, scanId, viewId());
    m_horizontalScroll = std::make_unique<ScrollBarAdapter>(m_sceneView->horizontalScrollBar());
    m_verticalScroll = std::make_unique<ScrollBarAdapter>(m_sceneView->verticalScrollBar());
    m_labelOverlay = new LabelOverlayItem(m_beamItem);
    m_labelOverlay->configure(fileId, scanId, viewId());
    // Queued, because updateScene hands the labels a new scale through centreOnContent: it runs
    // after the overlay's signal has returned, not inside it.
    connect(m_labelOverlay, &LabelOverlayItem::labelsRebuilt, this, [this] { updateScene(false); }, Qt::QueuedConnection);
    m_frames = std::make_unique<CursorFrameFollower>(this, [this] { return CursorFrameKey{boundCursorFrame(*this), -1}; });
}

// shutdown runs first, while the scene, its items and the renderer still exist. The widget goes
// before the scene it shows, and the scene deletes its items before the renderer they point to is
// released with the members.
TrueGeometryView::~TrueGeometryView()
{
    shutdown();
    delete m_sceneView;
    delete m_scene;
}

// Null when the view has no node. The scan belongs to the parameter tree, so callers hold the tree
// lock from before the call until they are done with the pointer.
hmi::model::ScanNode* TrueGeometryView::viewScan() const
{
    hmi::model::ViewNode* node = viewNode();
    return node ? node->scan() : nullptr;
}

bool TrueGeometryView::isLinearScan() const
{
    // applyConfiguration calls this with the tree lock already held, so the lock has to allow the
    // same thread in twice.
    hmi::param::ParamSysLocker locker;
    hmi::model::ScanNode* scan = viewScan();
    return scan && scan->isKind1();
}

// Null for a missing node and also for a node of another type, so each caller tests the result
// before use.
hmi::model::TrueGeometryViewNode* TrueGeometryView::viewStateNode() const
{
    return dynamic_cast<hmi::model::TrueGeometryViewNode*>(viewNode());
}

// A null host goes to the base and no further. Otherwise the scene view fills the host without
// margins, and adding it to the layout makes the host its Qt parent.
void TrueGeometryView::setHost(QWidget* host)
{
    ViewBase::setHost(host);
    if (!host)
        return;
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sceneView, 0);
}

void TrueGeometryView::registerDependencies()
{
    ViewBase::registerDependencies();
    try {
        hmi::param::ParamSysLocker locker;
        // The slot is named by text: renaming rebuildGeometry without this line still compiles,
        // but the view would no longer follow its beams.
        if (hmi::model::ScanNode* scan = viewScan())
            scan->beamTable().connectChanged(this, SLOT(rebuildGeometry()));
    } catch (const Exception& e) {
        // The failure is logged and not passed on, so the frame follower below starts even when
        // the beams can't be followed.
        logError(QStringLiteral("View %1 could not follow its beams: %2").arg(viewId(), e.message()));
    }
    m_frames->follow();
}

void TrueGeometryView::applyConfiguration()
{
    ViewBase::applyConfiguration();
    rebuildGeometry();
    bool keep = true;
    {
        hmi::param::ParamSysLocker locker;
        // The saved choice counts for linear scans alone; for the others, and without a state
        // node, the aspect ratio stays fixed.
        if (hmi::model::TrueGeometryViewNode* node = viewStateNode(); node && isLinearScan())
            keep = node->fixedAspectRatio.value();
    }
    m_sceneView->setKeepAspectRatio(keep);
}

void TrueGeometryView::rebuildGeometry()
{
    // The scene items belong to the view's thread, so a call from any other thread returns before
    // touching them.
    if (QThread::currentThread() != thread())
        return;
    {
        // View lock first, tree lock inside it: peakPerLaw nests them the same way, and the
        // reverse order on another thread could deadlock with this one.
        ViewLocker locker(this);
        ScanBeams beams;
        {
            hmi::param::ParamSysLocker treeLocker;
            beams = scanBeamsOf(viewScan());
        }
        const int beamCount = beams.outlines.size();
        // A column per sample of the traces the frames hold, as the base lays them out:
        // each beam's row of the colour image is its law's trace.
        const int samples = ViewBase::grid().samplesPerLine;
        // One boundary row more than beams: beam k lies between rows k and k + 1.
        m_grid.setSize(samples, beamCount > 0 ? beamCount + 1 : 0);
        // With 64 beams and 500 samples the grid is 65 rows of 500, so 32500 points are expected
        // here, in the row order beamBoundaryPoints gives.
        m_grid.setPoints(beamBoundaryPoints(beams.outlines, beams.start, beams.end, samples));
        m_beamItem->setBeams(&m_grid, m_grid.outlines());
        const QSize size(m_grid.samplesPerBeam(), m_grid.beamCount());
        // The image has one row per beam and one column per sample. Without beams or samples none
        // is made, and copyColours then has nothing to write to. A new image is filled with 0,
        // which is fully transparent, until a frame is coloured.
        if (!m_colourImage && size.width() > 0 && size.height() > 0) {
            m_colourImage = std::make_unique<QImage>(size, QImage::Format_ARGB32);
            m_colourImage->fill(0);
            m_beamItem->setImage(m_colourImage.get());
        } else if (m_colourImage && m_colourImage->size() != size) {
            // The brushes refer to the old rows: released first, the next rebuild makes one.
            m_beamItem->setImage(nullptr);
            m_colourImage.reset();
        }
    }
    // Not forced: a zoom or scroll of the user survives a rebuild that leaves the outlines where
    // they were.
    updateScene(false);
}

// The rectangle the scene view fits and scrolls over: the beams, widened by the labels while these
// are visible and have a rectangle.
QRectF TrueGeometryView::contentRect() const
{
    QRectF r = m_beamItem->boundingRect();
    const QRectF labels = m_labelOverlay->labelsRect();
    if (m_labelOverlay->isVisible() && !labels.isNull()) {
        // The labels' room is taken at the scale that fits the beams alone: taken at the shown
        // scale every zoom would change the content, and a changed content refits, undoing
        // the zoom; taken at the fitted one the content would move with every fit.
        const QSize port = m_sceneView->viewport()->size();
        // Pixels per scene unit, with four pixels kept free; the smaller ratio fits both
        // directions. Beams of 100 by 100 in a port of 404 by 204 give min(4, 2) = 2.
        double scale = std::min((port.width() - 4) / r.width(), (port.height() - 4) / r.height());
        // Beams without extent make the ratio infinite or undefined, and a port of four pixels or
        // less makes it zero or negative. A scale of 1 keeps the divisions below finite.
        if (!std::isfinite(scale) || scale <= 0.0)
            scale = 1.0;
        // The margins are in pixels and the rectangle in scene units, hence the division: at a
        // scale of 2, a margin of 10 pixels takes 5 units.
        r = r.united(labels.adjusted(-labelMarginX / scale, -labelMarginY / scale, labelMarginX / scale,
                                     labelMarginY / scale));
    }
    return r;
}

// A stored rectangle without width or height counts as never fitted. The comparison is with the
// last rectangle stored, not the last one seen, so a slow drift adds up and is caught once it
// passes the tolerance.
bool TrueGeometryView::needsRefit(bool force, const QRectF& r) const
{
    return m_contentRect.width() <= 0.0 || force || m_contentRect.height() <= 0.0
           || std::fabs(r.height() - m_contentRect.height()) > refitTolerance
           || std::fabs(r.width() - m_contentRect.width()) > refitTolerance
           || std::fabs(r.x() - m_contentRect.x()) > refitTolerance
           || std::fabs(r.y() - m_contentRect.y()) > refitTolerance;
}

// False until the saved state is restored, so the first passes don't take the saved size for a
// change.
bool TrueGeometryView::contentSizeChanged(const QRectF& r) const
{
    if (!m_initialised)
        return false;
    hmi::param::ParamSysLocker locker;
    hmi::model::TrueGeometryViewNode* node = viewStateNode();
    if (!node)
        return false;
    const auto saved = node->contentSize.value();
    // The saved pair holds the height in x and the width in y, the order saveViewState writes; the
    // two have to change together.
    return std::fabs(saved.x - r.height()) > refitTolerance || std::fabs(saved.y - r.width()) > refitTolerance;
}

// Keeps three holders of the rectangle equal: the copy needsRefit compares with, the scene's
// scroll area and the overlay's area.
void TrueGeometryView::storeContentRect(const QRectF& r)
{
    m_contentRect = r;
    m_sceneView->setSceneRect(r);
    m_geometryOverlay->setArea(r);
}

void TrueGeometryView::centreOnContent(const QRectF& r)
{
    // Before the widget has a usable size there is nothing to fit to, and the port's sides below
    // could be zero divisors.
    if (!m_sceneView->hasUsableSize())
        return;
    m_sceneView->centerOn(r.center());
    m_sceneView->fitToScene();
    // Taken from the beams alone: the labels stand by the scale and the content holds the
    // labels, so a scale taken from the content would move them at every fit.
    const QRectF beams = m_beamItem->boundingRect();
    const QSize port = m_sceneView->viewport()->size();
    // Scene units per pixel, the inverse of the scale in contentRect, so here the larger ratio is
    // the one that fits both directions: beams of 100 by 60 in a port of 400 by 300 give max(0.25,
    // 0.2) = 0.25.
    m_labelOverlay->setSceneScale(std::max(beams.width() / port.width(), beams.height() / port.height()));
}

// Called after a change of content, zoom, scroll or size. The new rectangle is stored before the
// fit, which works on the scene area set there. A zoom of the user gives way only when the
// content's size differs from the saved one; without such a zoom every call fits again.
void TrueGeometryView::updateScene(bool force)
{
    const QRectF r = contentRect();
    if (needsRefit(force, r)) {
        // Asked before saveViewState below, which overwrites the saved size this compares with.
        const bool follow = contentSizeChanged(r);
        storeContentRect(r);
        if (follow)
            centreOnContent(r);
    }
    if (!m_sceneView->isZoomedByUser())
        centreOnContent(r);
    // Saving earlier would replace the saved zoom and scroll positions with those of the first fit
    // before restoreViewState has read them.
    if (m_initialised)
        saveViewState();
    m_sceneView->setMirrored(orientation() == 1);
}

// Writes back only what changed, so the many calls from updateScene leave equal leaves untouched.
// Write-protected leaves are skipped, and an exception is logged here and not passed on to the
// mouse or resize handling that led to the call.
void TrueGeometryView::saveViewState()
{
    try {
        hmi::param::ParamSysLocker locker;
        hmi::model::TrueGeometryViewNode* node = viewStateNode();
        if (!node)
            return;
        hmi::model::ViewItemWriteLock write(node);
        // Values and leaves are paired by index: a new entry goes at the same place in both
        // arrays, and the loop's count grows with them.
        const double values[] = {m_horizontalScroll->position(), m_verticalScroll->position(),
                                 m_sceneView->zoomFactor(), m_sceneView->minViewportSide()};
        hmi::param::DoubleLeaf* leaves[] = {&node->horizontalPosition, &node->verticalPosition, &node->zoomFactor,
                                            &node->zoomBase};
        for (int i = 0; i < 4; ++i)
            if (!leaves[i]->isWriteProtected() && !fuzzyEqual(leaves[i]->value(), values[i], saveTolerance))
                leaves[i]->setValue(values[i]);
        const auto saved = node->contentSize.value();
        // The size is compared exactly, unlike the tolerance used above, so that the saved pair
        // ends up equal to the stored rectangle.
        if (!node->contentSize.isWriteProtected()
            && (saved.x != m_contentRect.height() || saved.y != m_contentRect.width())) {
            auto size = saved;
            size.x = m_contentRect.height();
            size.y = m_contentRect.width();
            node->contentSize.setValue(size);
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1 could not save its zoom: %2").arg(viewId(), e.message()));
    }
}

// Copies the saved values out under the tree lock and applies them to the widgets after releasing
// it. Without a state node zoom and scroll stay as they are.
void TrueGeometryView::restoreViewState()
{
    double factor = -1.0;
    double base = -1.0;
    double horizontal = 0.0;
    double vertical = 0.0;
    {
        hmi::param::ParamSysLocker locker;
        hmi::model::TrueGeometryViewNode* node = viewStateNode();
        if (!node)
            return;
        factor = node->zoomFactor.value();
        base = node->zoomBase.value();
        horizontal = node->horizontalPosition.value();
        vertical = node->verticalPosition.value();
    }
    // Zoom before scroll: the scroll range depends on the zoom, and positions set first would
    // refer to the wrong range.
    m_sceneView->setZoom(factor, base);
    m_horizontalScroll->setPosition(horizontal);
    m_verticalScroll->setPosition(vertical);
}

// Not a plain question: a pending resize answers true once, whatever the size, and is used up by
// the call. It makes the first resize after the restore a forced one.
bool TrueGeometryView::imageSizeChanged(int width, int height)
{
    if (m_pendingResize) {
        m_pendingResize = false;
        return true;
    }
    return width != image().width || height != image().height;
}

void TrueGeometryView::resize(int width, int height, QWidget* owner)
{
    // Comes before the base's resize, because imageSizeChanged compares the new size with the
    // image's old one.
    updateScene(imageSizeChanged(width, height));
    ViewBase::resize(width, height, owner ? owner : m_sceneView->viewport());
}

void TrueGeometryView::drawSceneForeground(QPainter* painter)
{
    ViewBase::paint(painter);
    if (!m_initialised && !m_initialisePending && m_sceneView->hasUsableSize()) {
        // Set at once and not cleared, so further paints that arrive before the queued step has
        // run don't queue it again.
        m_initialisePending = true;
        // After this paint: the first fit makes the labels, the second takes them into the
        // content, so the saved scroll positions are applied to the scroll range they were
        // saved with; nothing is saved before the saved state is back.
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateScene(false);
                updateScene(false);
                // Set after both passes, since updateScene starts saving as soon as it is true.
                m_initialised = true;
                m_pendingResize = true;
                restoreViewState();
            },
            Qt::QueuedConnection);
    }
}

// Writes the frame under the cursor with all laws of the scan. What the exporter needs is gathered
// under the tree lock, which ends with the try block, so neither the messages nor the writing of
// the file holds up the tree.
bool TrueGeometryView::exportToCsv(const QString& fileName)
{
    qint64 frame = 0;
    int group = 0;
    int laws = 0;
    try {
        frame = boundCursorFrame(*this);
        // The largest int is refused too, since frame + 1 is passed on below as an int and would
        // overflow.
        if (frame < 0 || frame >= std::numeric_limits<int>::max())
            throw Exception(QStringLiteral("the cursor stands on no recorded frame"), 3);
        hmi::param::ParamSysLocker locker;
        hmi::model::ScanNode* scan = viewScan();
        if (!scan)
            throw Exception(QStringLiteral("the view shows no scan"), 2);
        laws = scan->beamCount();
        const auto scans = scan->config()->scans()->children();
        // The exporter takes the scan by its place in the configuration's list: a scan named third
        // in the list gives group 2. Without a match the group stays 0.
        for (int i = 0; i < scans.size(); ++i)
            if (scans.at(i)->objectName() == scanId())
                group = i;
    } catch (const Exception& error) {
        showCritical(QCoreApplication::translate("hmi::views2d::TrueGeometryView", "The view's data could not be exported: %1")
                         .arg(error.message()));
        return false;
    }
    // The frame and the one after it bound the range: a cursor on frame 41 passes 41 and 42.
    hmi::ui::CsvDataExporter exporter(host(), group, int(frame), int(frame) + 1, 0, laws, false);
    if (exporter.save(fileName))
        return true;
    showCritical(QCoreApplication::translate("hmi::views2d::TrueGeometryView", "The view's data could not be written to %1.")
                     .arg(QDir::toNativeSeparators(fileName)));
    return false;
}

void TrueGeometryView::fillCursorBuffer1(StageRecord& record)
{
    // The one frame the followed cursor stands on.
    m_frames->noteRequested();
    record = boundCursorFrameSource(*this);
}

// Gives the decoder its settings for the frame named by fillCursorBuffer1. When the layout can't
// be read the record is left as it came in.
void TrueGeometryView::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    try {
        readDataLayout(layout);
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 keeps its decoder's record: %2").arg(viewId(), error.message()));
        return;
    }
    // Every law of the frame.
    layout.maxBeams = quint32(std::max(0, layout.lineCount));
    // Held at 0 before the cast, because a negative count would turn into a huge unsigned one: -1
    // becomes 4294967295.
    layout.expectedSamples = quint32(std::max(0, layout.totalSamples));
    {
        // beforeCursorData reads the stride under the same lock when the samples arrive, to find
        // each law's trace in them.
        ViewLocker locker(this);
        m_frameStride = layout.stride;
    }
    // Only the DecoderSettings part of the layout is copied into the record. Without the cast the
    // variant would hold the whole layout under another type, and a reader asking for
    // DecoderSettings would not find it.
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

void TrueGeometryView::beforeCursorData(const CursorDataRecord& record)
{
    ViewBase::beforeCursorData(record);
    // Held to the end, so that the kept samples and the colours change as one frame for readers
    // under the lock. copyColours takes it again, so it has to be recursive.
    ViewLocker locker(this);
    const qint16* samples = nullptr;
    qsizetype count = 0;
    // A result without buffers, or with a null first one, leaves the pointer null and the count 0:
    // the kept samples are then emptied and the colour job gets no data.
    if (!record.buffers.isEmpty() && !record.buffers.constFirst().isNull()) {
        samples = record.buffers.constFirst().constData();
        count = record.buffers.constFirst().count();
    }
    // The result may point into frame bytes that go with the result: the samples are kept.
    m_sampleImage = samples ? QVector<qint16>(samples, samples + count) : QVector<qint16>();
    copyColours(beamColourJob(samples, count, m_frameStride, image().colourTable));
}

void TrueGeometryView::copyColours(const BeamColourJob& job)
{
    ViewLocker locker(this);
    // No image yet, or its size has just changed: the colours of this frame are skipped, while its
    // samples are already kept.
    if (!m_colourImage)
        return;
    // The painter's context, where there is one, is locked inside the view lock and only around
    // the writing of the pixels.
    PainterContext* context = image().painter.get();
    if (context)
        context->lock();
    writeBeamColours(job, *m_colourImage);
    if (context)
        context->unlock();
    image().uniformCode = job.uniformCode;
    // Queued and by name: the widgets are touched on the view's thread, whichever thread brings
    // the data, and repaintBeams has to stay callable by that name.
    QMetaObject::invokeMethod(this, "repaintBeams", Qt::QueuedConnection);
}

LawPeaks TrueGeometryView::peakPerLaw(double start, double end)
{
    ViewLocker locker(this);
    hmi::param::ParamSysLocker treeLocker;
    // The qualified name picks the free function, which the member of the same name hides here.
    // Both locks are held throughout, as it reads the scan and the samples through bare pointers.
    return hmi::views2d::peakPerLaw(viewScan(), m_sampleImage.constData(), m_sampleImage.size(), start, end);
}

void TrueGeometryView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    const MeasurementValues values = readMeasurementValues(point);
    // Without both values x and y keep what the caller put in them.
    if (!std::isfinite(values.first) || !std::isfinite(values.second))
        return;
    const QPoint pixel = m_sceneView->mapFromScene(QPointF(values.first, values.second));
    x = pixel.x();
    y = pixel.y();
}

// The pixel in the middle of a beam at one sample: the mean of the points on the beam's two
// boundaries. An unknown line gives defaultPixel, but a sample outside the trace is moved to its
// nearest end.
QPoint TrueGeometryView::pixelOfGridPoint(const int& line, const int& sample)
{
    const int samples = m_grid.samplesPerBeam();
    if (line < 0 || line >= m_grid.beamCount() || samples < 1)
        return defaultPixel;
    const int column = std::clamp(sample, 0, samples - 1);
    const QVector<QVector3D>& points = m_grid.points();
    const qsizetype first = qsizetype(line) * samples + column;
    const qsizetype second = first + samples;
    // The points can be fewer than the grid's size tells: beamBoundaryPoints gives none for a
    // range that is not finite.
    if (second >= points.size())
        return defaultPixel;
    const QVector3D middle = (points.at(first) + points.at(second)) / 2.0f;
    return m_sceneView->mapFromScene(QPointF(middle.x(), middle.z()));
}

// The rulers run along the scene view's viewport, from the near edge of its first pixel to
// the far edge of its last: the view's image buffer is sized by its own rule and may differ
// from what the scene view shows.
void TrueGeometryView::horizontalValueRange(float& low, float& high)
{
    const QWidget* port = m_sceneView->viewport();
    low = float(m_sceneView->mapToScene(QPoint(0, 0)).x());
    high = float(m_sceneView->mapToScene(QPoint(port->width(), 0)).x());
}

void TrueGeometryView::verticalValueRange(float& low, float& high)
{
    const QWidget* port = m_sceneView->viewport();
    // The scene's y is the beams' z, so this ruler shows z.
    low = float(m_sceneView->mapToScene(QPoint(0, 0)).y());
    high = float(m_sceneView->mapToScene(QPoint(0, port->height())).y());
}

void TrueGeometryView::followBoundCursor()
{
    ViewBase::followBoundCursor();
    // The worker's source asks for the frame the cursor now stands on.
    refresh();
}

void TrueGeometryView::imageBufferResized()
{
    ViewLocker locker(this);
    // Widened to 64 bits before multiplying: 100000 samples on 100000 lines are 10000000000, more
    // than an int holds.
    const qint64 size = qint64(std::max(0, ViewBase::grid().samplesPerLine)) * std::max(0, ViewBase::grid().lineCount);
    // The counts come from the file: a frame larger than any the views lay out is refused.
    if (size > maxSampleImage) {
        logError(QStringLiteral("View %1: a frame of %2 samples is refused").arg(viewId()).arg(size));
        m_sampleImage.clear();
        return;
    }
    // Zeros stand in at the new size until beforeCursorData puts a frame's samples in their place.
    m_sampleImage.fill(0, int(size));
}

// Returns a copy made under the lock; the vector's data is shared until one side writes, so a
// later frame doesn't change what the caller holds.
QVector<qint16> TrueGeometryView::sampleImage()
{
    ViewLocker locker(this);
    return m_sampleImage;
}

void TrueGeometryView::repaintBeams()
{
    m_sceneView->invalidateScene(QRectF(), QGraphicsScene::ForegroundLayer);
    m_beamItem->update();
}

void TrueGeometryView::drawEdgeImages(QPainter* painter)
{
    if (!isHighlightMode())
        return;
    drawTopBottomImages(painter);
    drawLeftRightImages(painter);
}

void TrueGeometryView::stepHorizontal(double amount)
{
    m_horizontalScroll->scrollBy(amount);
}

void TrueGeometryView::stepVertical(double amount)
{
    m_verticalScroll->scrollBy(amount);
}

void TrueGeometryView::pointerMoved(QWidget* host, QMouseEvent* event)
{
    ViewBase::pointerMoved(host, event);
    // Panning needs mode 1 and the left button alone; a second button held down ends the drag.
    if (interactionMode() != 1 || event->buttons() != Qt::LeftButton) {
        m_panning = false;
        return;
    }
    // The first move only notes the position, so the picture doesn't jump. After that the scroll
    // runs against the pointer: from x 120 to 110 it scrolls by 10, and the picture moves left
    // with the hand.
    if (!m_panning) {
        m_panning = true;
    } else {
        stepHorizontal(m_lastMouse.x() - event->pos().x());
        stepVertical(m_lastMouse.y() - event->pos().y());
        updateScene(false);
    }
    m_lastMouse = event->pos();
}

void TrueGeometryView::pointerReleased(QWidget* host, QMouseEvent* event)
{
    ViewBase::pointerReleased(host, event);
    m_panning = false;
}

void TrueGeometryView::wheelTurned(QWidget* host, QWheelEvent* event)
{
    ViewBase::wheelTurned(host, event);
    const int steps = m_wheel.add(event->angleDelta().y());
    if (steps == 0)
        return;
    const double factor = steps > 0 ? zoomInFactor : zoomOutFactor;
    // One factor per step, so three steps back apply zoomOutFactor three times.
    for (int i = 0; i < std::abs(steps); ++i)
        m_sceneView->zoomBy(factor);
    // After zooming back to the fit there is nothing to follow: updateScene below centres the
    // content itself.
    if (m_sceneView->isZoomedByUser()) {
        const QSize port = m_sceneView->viewport()->size();
        const QPointF at = event->position();
        // Scrolls towards the pointer by a share of its distance in pixels from the
        // wheelFollowCentre point of the port, cut to whole pixels; a pointer on that point
        // scrolls nothing.
        stepHorizontal(std::trunc(wheelFollowShare * (at.x() / port.width() - wheelFollowCentre) * port.width()));
        stepVertical(std::trunc(wheelFollowShare * (at.y() / port.height() - wheelFollowCentre) * port.height()));
    }
    updateScene(false);
}

} // namespace hmi::views2d
