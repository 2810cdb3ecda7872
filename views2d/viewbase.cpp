/*
 * Connects one view to three partners: its file's parameter tree, a worker thread that computes
 * its picture, and the host widget that shows it. A change in the tree raises a collector flag,
 * the flag's slot copies the settings into m_grid and m_image, and where a count changed the
 * buffer-size rule sizes the line storage again before the worker is asked for a new result. A
 * result the host cannot show yet is held and asked for again later. The view lock guards the grid
 * and the image, the tree lock the nodes; a method here that needs both takes the view lock first.
 * The constructor makes the nodes and the worker, registerDependencies joins the flags to their
 * sources, start needs a sized image, and shutdown stops the worker before the nodes are removed.
 */
#include "views2d/viewbase.h"
#include "views2d/viewbase_p.h"

#include "views2d/partoverlay.h"
#include "views2d/pixelconversions.h"
#include "views2d/gridlineflags.h"
#include "views2d/viewlocker.h"
#include "views2d/viewpartoverlay.h"
#include "views2d/viewwidget.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/viewenums.h"
#include "model/config/displaylookups.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/lawrangegroup.h"
#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/changeflag.h"
#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <QMetaObject>
#include <QtMath>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <cmath>
#include <exception>
#include <initializer_list>

namespace hmi::views2d {

using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// A private flag that turns true when one of its sources changes; the view reads the
// group behind it and sets it back to false.
using ChangeCollector = hmi::param::ChangeFlag;

// The factors of the buffer-size rules; F is the view's frame count (frameCount).
enum Factor : char { One, N, S, C0, C1, L, F };

// One row says how a rule sizes the line storage, as products of two factors. ImageSamples with 64
// lines of 500 samples gives b1 x b2 = 32000, so 64000 bytes; its colour factors are both One, so
// applyBufferSizeRule leaves the line colours alone.
struct RuleRow
{
    BufferSizeRule rule;
    Factor b1, b2;  // bytes per line = 2 x b1 x b2
    Factor r1, r2;  // line colours; r1 == One and r2 == One: none sized
    bool recomputesLength;
    // Takes effect only together with recomputesLength: the sample count is then set to the line
    // length that recomputeLayout has just produced.
    bool samplesFollowLength;
    // The line colours start in the preference foreground instead of 0.
    bool foregroundColour;
    bool callsColoursResized;
    // The two follow flags are not read while sizing. They tell applyConfiguration, through
    // ruleFollowsLines and ruleFollowsSamples, whether a changed line or sample count makes the
    // sizing due again.
    bool followsLines;
    bool followsSamples;
    bool callsBufferResized;
};

// clang-format off
const RuleRow ruleRows[] = {
    {BufferSizeRule::ImageSamples,     N,  S,  One, One, false, false, false, false, true,  true,  true },
    {BufferSizeRule::LinesAxis1,       C1, N,  C1,  N,   false, false, false, false, true,  false, false},
    {BufferSizeRule::LinesAxis0,       C0, N,  C0,  N,   false, false, false, false, true,  false, false},
    {BufferSizeRule::SamplesPerLine,   S,  One, S,  N,   false, false, false, true,  false, true,  false},
    {BufferSizeRule::AllSamples,       N,  S,  N,   S,   false, false, false, true,  true,  true,  false},
    {BufferSizeRule::SamplesAxis0,     C0, S,  C0,  S,   false, false, false, true,  false, true,  false},
    {BufferSizeRule::SamplesAxis1,     C1, S,  C1,  S,   false, false, false, true,  false, true,  false},
    {BufferSizeRule::FrameSamples,     F,  S,  F,   S,   false, false, false, true,  false, true,  true },
    {BufferSizeRule::ScanLines,        S,  One, C0, S,   false, false, true,  true,  false, false, false},
    {BufferSizeRule::SamplesAxis1Only, S,  One, S,  C1,  false, false, false, true,  false, false, false},
    {BufferSizeRule::BytesFromLines,   N,  One, One, One, false, false, false, false, false, false, false},
    {BufferSizeRule::ViewLineAxis0,    L,  C0, L,   C0,  true,  true,  false, true,  false, false, false},
    {BufferSizeRule::ViewLineByLines,  L,  One, N,  L,   true,  false, false, true,  false, false, false},
    {BufferSizeRule::ViewLineCount,    L,  One, L,  C0,  true,  true,  false, true,  false, false, false},
};
// clang-format on

const RuleRow* ruleRow(BufferSizeRule rule)
{
    // BufferSizeRule::None has no row, so a view without a rule gets null here, and the callers
    // take that as nothing to size and nothing to follow.
    for (const RuleRow& row : ruleRows)
        if (row.rule == rule)
            return &row;
    return nullptr;
}

// The most line colours or sample bytes a view sizes: counts from a file beyond it are
// refused before anything is allocated.
constexpr qint64 maxLineStorage = qint64(1) << 28;

// Returns 64 bits although the counts are ints: the product of two factors is formed before it is
// compared with maxLineStorage, and 100000 x 100000 would already overflow an int.
qint64 factorValue(Factor factor, const DataGrid& grid, const ViewImage& image, int frames)
{
    switch (factor) {
    case N: return grid.lineCount;
    case S: return grid.samplesPerLine;
    case C0: return grid.count0;
    case C1: return grid.count1;
    case L: return image.viewLineLength;
    case F: return frames;
    case One: break;
    }
    // One lands here: the neutral factor, which leaves the other one of its pair as the whole
    // product.
    return 1;
}

// Type codes whose views set the type-set flag on a full reload.
constexpr int typeSetCodes[] = {5, 6, 7, 18, 20, 21, 22, 24, 26, 28, 29, 41, 42};

// The fallback stands for an absent node only. A node whose value does not convert to an integer
// gives 0, as QVariant::toInt does.
int intOf(const Param* node, int fallback)
{
    return node ? node->toVariant().toInt() : fallback;
}

// Looks the setting up by its tag among the node's settings. The result can be null when the node
// has no such setting, so the callers test it or pass it to intOf with a fallback.
Param* roleSetting(hmi::model::ViewNode* node, hmi::model::ViewRoleDefinitions::Row row)
{
    return node->settings.tryChild(QLatin1String(hmi::model::ViewRoleDefinitions::tags[row]));
}

} // namespace

// Throws code 3 without a stage and code 1 when the file is not open. An unknown scan is no error:
// the view is then made without one. The chain's mode is fixed here for the view's life, by
// whether the file holds data at this moment.
ViewBase::ViewBase(int typeCode, const QString& fileId, const QString& scanId, bool scanAxisEncoded,
                   bool cursorStyleFlag, const hmi::model::StyleHandle& horizontalStyle,
                   const hmi::model::StyleHandle& verticalStyle, const QString& boundCursorId,
                   const QList<StageFactory*>& stages)
    : m_typeCode(typeCode)
    , m_cursorStyleFlag(cursorStyleFlag)
    , m_horizontalStyle(horizontalStyle)
    , m_verticalStyle(verticalStyle)
    , m_cursors(this, cursorStyleFlag, horizontalStyle, verticalStyle)
    , m_scanId(scanId)
    , m_fileId(fileId)
    , m_scanAxisEncoded(scanAxisEncoded)
{
    // Tested before the collectors are made, because this throw lies outside the try block whose
    // handler deletes them. Further down the first and last stage are read without another test.
    if (stages.isEmpty())
        throw Exception(QStringLiteral("A view needs at least one processing stage"), 3);
    {
        // The view owns these flags. They are deleted under the tree lock, in the destructor or in
        // the handler below when the construction fails.
        ParamSysLocker locker;
        for (int i = 0; i < CollectorCount; ++i)
            m_collectors.append(new ChangeCollector(nullptr, QLatin1String(collectorNames[i]), false));
    }
    m_image.width = -1;
    m_image.height = -1;
    m_plan.timer = new QTimer(this);
    m_plan.timer->setSingleShot(true);
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        if (!file)
            throw Exception(QStringLiteral("No open file %1 for a view").arg(fileId), 1);
        // Stays null for an id the scan list does not have; the node then gets no scan, and the
        // readers below find scanNode() null and keep the grid's placeholder values.
        hmi::model::ScanEntry* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->tryChild(scanId));
        auto* list = file->worker()->itemsC;
        const QString nodeName = list->uniqueChildName(QStringLiteral("view"));
        // The true-geometry view keeps its zoom and scroll positions in a node of its own.
        auto* node = typeCode == 0 ? new hmi::model::TrueGeometryViewNode(list, nodeName)
                                   : new hmi::model::ViewNode(list, nodeName);
        // The id is read back from the node and must stand before resolveBoundCursor runs, which
        // builds the own cursor's name from it. viewNode() and removeOwnNodes find the node by
        // this id too.
        m_viewId = node->objectName();
        {
            hmi::model::ViewItemWriteLock write(node);
            node->viewType.setValue(typeCode);
            node->view = this;
            if (entry)
                node->setScan(entry);
            // The caller's wish alone is not enough: the scan axis counts as encoded only when the
            // file's encoder setup is in mode 1 or 2 as well.
            m_scanAxisEncoded = scanAxisEncoded && file->config()->encoderSetup()->mode()->isValue1or2();
            m_boundCursorId = resolveBoundCursor(file, node, boundCursorId);
        }
        // The own cursor is placed after the write lock on the view's node has been given back.
        // placeOwnBox answers false when it did not place the cursor, and the cursor's point is
        // placed instead.
        if (m_ownsBoundCursor) {
            auto* own = dynamic_cast<hmi::model::CursorNode*>(file->worker()->itemsA->tryChild(m_boundCursorId));
            if (!placeOwnBox(own))
                placeOwnPoint(own);
        }
        // Decides how the worker is fed. With data in the file the chain begins with a lead stage
        // that gets its own record; without it the worker subscribes to the file's frames and is
        // handed the current one on a refresh.
        m_leadStageMode = file->config()->hasData()->value();
        node->followedCursor.connectChanged(this, SLOT(onBoundCursorChanged()));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the nodes and flags are taken down
        // here. removeOwnNodes logs a standard exception of its own instead of passing it on, so
        // the caller receives the one that stopped the construction.
        removeOwnNodes();
        ParamSysLocker locker;
        qDeleteAll(m_collectors);
        m_collectors.clear();
        throw;
    }
    // Runs after the ids are known, since it copies the file, scan and view id into the grid.
    resetState();
    m_grid.hasAcquisitionData = m_leadStageMode;
    m_worker = new ViewWorkerThread(this, stages, m_leadStageMode);
    m_worker->setObjectName(m_viewId);
    m_plan.firstStageCode = stages.first()->stageCode();
    m_plan.lastStageCode = stages.last()->stageCode();
    // A plain chain subscribes to the file's frames once its thread runs.
    if (!m_leadStageMode)
        connect(m_worker, &QThread::started, m_worker, &ViewWorkerThread::subscribeToFrames, Qt::QueuedConnection);
}

// The order matters: the worker is stopped by shutdown before the image, the flags, the cursors
// and the nodes it may read are taken away. The worker object itself goes last, because shutdown
// still calls it. An earlier shutdown by the owner does no harm, as the second call returns at
// once.
ViewBase::~ViewBase()
{
    shutdown();
    m_image.painter.reset();
    delete m_image.positionLines;
    m_image.positionLines = nullptr;
    {
        ParamSysLocker locker;
        qDeleteAll(m_collectors);
        m_collectors.clear();
    }
    m_cursors.clear();
    removeOwnNodes();
    delete m_worker;
    m_worker = nullptr;
}

// Gives the view a cursor to follow: one of its own when no id is passed, otherwise the named one.
// The caller holds the tree lock and the write lock of the view's node. The returned id is the
// requested one even when no such cursor exists, so m_boundCursorId may name a missing cursor;
// checkBoundCursor tests for that.
QString ViewBase::resolveBoundCursor(hmi::model::FileNode* file, hmi::model::ViewNode* node,
                                     const QString& boundCursorId)
{
    using hmi::model::CursorNode;
    auto* cursors = file->worker()->itemsA;
    CursorNode* cursor = nullptr;
    if (boundCursorId.isEmpty()) {
        QString name;
        // The empty name forces the first pass. For a view view3 whose file already has
        // view3_cursor1, the first pass makes that name, the test finds it taken, and the second
        // pass ends with view3_cursor2.
        for (int n = 1; name.isEmpty() || cursors->tryChild(name); ++n)
            name = QStringLiteral("%1_cursor%2").arg(m_viewId).arg(n);
        // A view that shows the strongest samples of a box follows a box of its own (its
        // corners in x and z); the others follow a point.
        const bool box = hmi::model::isBoxViewType(m_typeCode);
        const hmi::model::StylePair styles =
            box ? hmi::model::StylePair(hmi::model::StyleHandle(hmi::model::StyleKind::XAxis),
                                        hmi::model::StyleHandle(hmi::model::StyleKind::ZAxis), false, false, false)
                : hmi::model::defaultStylePair();
        cursor = new CursorNode(cursors, name, -1, box ? CursorNode::RectBoxKind : CursorNode::GateKind, styles,
                                m_viewId);
        m_ownsBoundCursor = true;
        // The view follows the cursor's first point, which a new point takes from the view
        // at (0, 0); a box has four corners, placed over the beams once they are known
        // (placeOwnBox).
        cursor->pointCount.setCount(box ? 4u : 1u);
        // A tree that cannot deliver what the new node set off is inconsistent: refuse the
        // view rather than go on with it.
        if (!ParamSys::deliverNotifications())
            throw Exception(QStringLiteral("The cursor %1 of view %2 could not be set up").arg(name, m_viewId), 5);
    } else {
        // Null when the id is unknown or names something that is not a cursor; the view's
        // reference then stays unset.
        cursor = dynamic_cast<CursorNode*>(cursors->tryChild(boundCursorId));
        m_ownsBoundCursor = false;
    }
    // The view's own cursor names the view itself, which followCursor would take for a
    // cycle: the reference is set directly.
    if (cursor)
        node->followedCursor.setChildName(cursor->objectName());
    return cursor ? cursor->objectName() : boundCursorId;
}

// Moves the view from its own cursor to an existing one that already refers to this view, and
// removes the own one. It answers false when the view owns no cursor, when the id is empty or
// already followed, for box view types, and when the other cursor does not fit.
bool ViewBase::followHeldCursor(const QString& cursorId)
{
    using hmi::model::CursorNode;
    // A saved record of the view's own cursor (which numbers it again) names the cursor
    // it already follows.
    if (!m_ownsBoundCursor || cursorId.isEmpty() || cursorId == m_boundCursorId || hmi::model::isBoxViewType(m_typeCode))
        return false;
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        hmi::model::ViewNode* node = viewNode();
        auto* held = file ? dynamic_cast<CursorNode*>(file->worker()->itemsA->tryChild(cursorId)) : nullptr;
        // The cursor must name this view in its own reference and have exactly one point, since
        // the view follows a first point and box views were turned away above.
        if (!node || !held || held->viewRef.requestedName() != m_viewId || held->points->elementCount() != 1)
            return false;
        const QString own = m_boundCursorId;
        // The id goes first: the reference's change asks whether the followed cursor still
        // exists.
        m_boundCursorId = cursorId;
        {
            hmi::model::ViewItemWriteLock write(node);
            node->followedCursor.setChildName(cursorId);
        }
        // The reference is read back, because setting a name does not prove that it leads to the
        // wanted cursor. If it does not, the old id returns and the view goes on owning its
        // cursor.
        if (node->followedCursor.targetOrNull() != held) {
            m_boundCursorId = own;
            return false;
        }
        // Ownership ends before the own cursor is removed: from here removeOwnNodes must not
        // delete the followed cursor, which the view did not make. The own cursor goes only now
        // that the reference no longer points to it.
        m_ownsBoundCursor = false;
        if (Param* made = file->worker()->itemsA->tryChild(own))
            file->worker()->itemsA->removeElement(made);
        return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 cannot follow its cursor %2: %3").arg(m_viewId, cursorId, QString::fromLocal8Bit(e.what())));
        return false;
    }
}

// Shared by the destructor and the failed constructor, so it copes with a file that is closed and
// with a node or cursor that was not made. Standard exceptions end in the log, since neither
// caller could pass them on.
void ViewBase::removeOwnNodes()
{
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        if (!file)
            return;
        if (m_ownsBoundCursor) {
            if (Param* cursor = file->worker()->itemsA->tryChild(m_boundCursorId))
                file->worker()->itemsA->removeElement(cursor);
            m_ownsBoundCursor = false;
        }
        if (hmi::model::ViewNode* node = viewNode()) {
            // The back pointer is cleared before the removal, so that code reached while the node
            // is taken out does not find a view that is going away.
            node->view = nullptr;
            file->worker()->itemsC->removeElement(node);
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1: its nodes could not be removed: %2").arg(m_viewId, QString::fromLocal8Bit(e.what())));
    }
}

// Looked up by id on each call instead of being kept, so a closed file gives null and not a stale
// pointer. The callers in this file hold the tree lock for as long as they use the result.
hmi::model::FileNode* ViewBase::fileNode() const
{
    return dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(m_fileId));
}

// Null while the id is still empty, which is the case when the construction fails before the node
// is made, and null again once the node has left the file's list.
hmi::model::ViewNode* ViewBase::viewNode() const
{
    hmi::model::FileNode* file = fileNode();
    if (!file || m_viewId.isEmpty())
        return nullptr;
    return dynamic_cast<hmi::model::ViewNode*>(file->worker()->itemsC->tryChild(m_viewId));
}

hmi::model::ScanNode* ViewBase::scanNode() const
{
    hmi::model::ViewNode* node = viewNode();
    return node ? node->scan() : nullptr;
}

// Puts placeholders in place until the settings are read. Counts, steps and the line length start
// at 1, so a size computed too early is small but not zero, while the image's width and height of
// 0 make start() return without starting the worker.
void ViewBase::resetState()
{
    ViewLocker locker(this);
    DataGrid& g = m_grid;
    g.sampleStart = 0.0f;
    g.sampleEnd = 1.0f;
    g.velocity = 1.0;
    g.lineCount = g.samplesPerLine = g.count1 = g.indexAxisCount = 1;
    g.count0 = 1;
    g.signedAmplitude = 1;
    g.sampleDivisor = 1;
    g.fullScaleCode = 16377;
    g.units = 0;
    g.axisStepSetting = 2;
    g.axisMode = 0;
    // The conversion wraps to 65535, which differs from the 1 that readScanAxes stores for an
    // encoded axis.
    g.modeFlag = quint16(-1);
    g.first0 = g.first1 = 0.0;
    g.last0 = g.last1 = 1.0;
    g.step0 = g.step1 = 1.0;
    g.position0 = g.position1 = g.position2 = 0.0;
    g.scanKind = 0;
    g.fileId = m_fileId;
    g.scanId = m_scanId;
    g.viewId = m_viewId;
    g.extraValue1 = g.extraValue2 = 0.0;
    g.positionFromLength = g.flaggedScanKind = false;

    ViewImage& im = m_image;
    im.width = im.height = 0;
    im.offsetX = im.offsetY = 0;
    im.firstLine = 0;
    im.lastLine = 1;
    im.firstSample = 0;
    im.lastSample = 1;
    im.firstCode = 0;
    im.lastCode = 16376;
    im.layout.reset();
    im.painter.reset();
    im.freshlyReset = true;
    im.layerSwitchA = im.layerSwitchB = im.outlineFlag = false;
    im.paletteName = QLatin1String(defaultPaletteName);
    im.reservedValue = 0;
    // A raw pointer the view owns: the former flags are deleted before new ones take their place,
    // and the destructor deletes the last ones.
    delete im.positionLines;
    im.positionLines = new GridLineFlags;
    im.valueWindowStart = im.valueWindowExtent = 0.0;
    im.reservedCount1 = im.reservedCount2 = 0;
    im.viewLineLength = 1;
    im.horizontalScale = im.extraScale = im.verticalScale = 0.0;
    im.overlayPainting = false;
    im.highlightMode = false;
    m_requestedWidth = m_requestedHeight = 0;
}

// --- life cycle ------------------------------------------------------------------------

void ViewBase::start()
{
    {
        // Without a sized image nothing is started, not even the worker, so start has to be called
        // again once the size is known. The readers called below take the view lock a second time
        // on this thread, so the lock has to nest.
        ViewLocker locker(this);
        if (m_image.width <= 0 || m_image.height <= 0)
            return;
        // The scan axes are read again only when their sources change: a view that starts
        // on a file whose encoder and window never change would keep the grid's first
        // frame as its whole scan axis.
        readScanAxes();
        // So is the sound velocity that turns the sample axis's paths into times: a file
        // whose part never changes would keep the grid's placeholder velocity.
        readDisplaySettings();
        // The routines are collected after the axes and the velocity have been read, so the view
        // kinds add their layers with the file's values in the grid.
        rebuildImageRoutines();
        onStartLayers();
        onStartReady();
        // Until the first read of the node's palette the colour table is empty and the
        // image layers draw nothing; later changes of those settings read it again.
        if (m_image.colourTable.isEmpty())
            readPaletteSettings();
        // Set before the refresh: resetImage and showHeldResult do nothing while the view has not
        // started.
        m_started = true;
        refresh();
        notifyHost(LayoutChanged);
    }
    // Started after the view lock is released, so the worker's first steps need not wait for this
    // thread.
    m_worker->start(workerPriority());
}

// Runs once, whoever calls first. It blocks until the worker's thread has stopped and the busy
// mark is gone, or until the time limit has passed. From the first line on hostIsClosing answers
// true, so new requests are dropped.
void ViewBase::shutdown()
{
    if (m_released.exchange(true))
        return;
    if (m_plan.timer)
        m_plan.timer->stop();
    if (ViewWidget* widget = viewWidget())
        widget->markClosing();
    // The worker's frame and result steps take the tree lock: a wait for the worker by a
    // thread that holds it would never end. The lock is parked for the wait.
    const hmi::param::ParamSysParking parking;
    // Does nothing for a lead-stage chain, which is not connected to the file's frames.
    // takeSubscription tells whether there is a subscription to end, so the second call below acts
    // only on one made after the first.
    const auto takeWorkerOffFrames = [this] {
        if (m_leadStageMode)
            return;
        ParamSysLocker locker;
        if (!m_worker->takeSubscription())
            return;
        hmi::model::FileNode* file = fileNode();
        if (file && !file->worker()->disconnectFrameReceiver(m_worker, SLOT(takeFrame(hmi::model::ChainHandle))))
            logError(QStringLiteral("View %1: its worker could not be taken off the file's frames").arg(m_viewId));
    };
    takeWorkerOffFrames();
    m_worker->stop();
    // A worker that had not yet subscribed may have done so before its thread ended.
    takeWorkerOffFrames();
    disconnect(this, nullptr, nullptr, nullptr);
    QElapsedTimer clock;
    clock.start();
    bool warned = false;
    bool gaveUp = false;
    // Waits first without the view lock, so that a result step that needs the lock can finish. The
    // second wait, under the lock, covers a step that began in between. Clock and flags are
    // shared, so both waits together keep to one time limit and one warning.
    waitWhileBusy(clock, warned, gaveUp);
    {
        ViewLocker locker(this);
        waitWhileBusy(clock, warned, gaveUp);
    }
}

// Polls the worker's busy mark every 2 ms. After m_shutdownLimitMs it logs the call stack and sets
// gaveUp, which lets the caller continue although the mark is still set and makes a later call
// return at once.
void ViewBase::waitWhileBusy(QElapsedTimer& clock, bool& warned, bool& gaveUp)
{
    while (m_busy.load() && !gaveUp) {
        if (!warned) {
            warned = true;
            logWarning(QStringLiteral("View %1 waits for its worker to finish a result").arg(m_viewId));
        }
        if (clock.elapsed() > m_shutdownLimitMs) {
            gaveUp = true;
            logWarning(QStringLiteral("View %1 gave up waiting for its worker after %2 ms: %3")
                           .arg(m_viewId)
                           .arg(m_shutdownLimitMs)
                           .arg(stackTrace(30).join(QStringLiteral(" <- "))));
            return;
        }
        QThread::msleep(2);
    }
}

// The host's display state is taken at once, so that the first request finds it current. The
// worker is joined to the host's update slot and can have it repainted without going through the
// view.
void ViewBase::setHost(QWidget* host)
{
    m_host = host;
    takeHostDisplayState();
    if (host && !m_worker->connectListener(host, SLOT(update())))
        logError(QStringLiteral("View %1 could not join its worker to the host").arg(m_viewId));
}

// A view without a host counts as closing, so refresh requests made before setHost are dropped. A
// host that is not a ViewWidget has no closing mark and counts as open while it exists.
bool ViewBase::hostIsClosing() const
{
    if (m_released.load() || !m_host)
        return true;
    ViewWidget* widget = viewWidget();
    return widget && widget->isClosing();
}

// Keeps the widget's state in a member that can be read without touching the widget. It reads the
// widget itself, so the request methods call it only after checking that they run on the view's
// own thread. Without a host the display counts as not suspended.
bool ViewBase::takeHostDisplayState()
{
    QWidget* host = m_host.data();
    const bool suspended = host && (!host->updatesEnabled() || host->property("displaySuspended").toBool());
    m_hostDisplaySuspended = suspended;
    return suspended;
}

void ViewBase::setHostResizing(bool resizing)
{
    m_hostResizing = resizing;
    if (!resizing)
        showHeldResult();
}

// Only a change to held queues a try; repeating the state does nothing. The call is queued, so it
// runs from the event loop after the present caller has given the view lock back.
void ViewBase::setResultHeld(bool held)
{
    ViewLocker locker(this);
    if (held == m_resultHeld)
        return;
    m_resultHeld = held;
    // The state that kept it back may already have ended, with nobody left to ask again.
    if (held)
        QMetaObject::invokeMethod(this, "showHeldResult", Qt::QueuedConnection);
}

// Has the held result shown as soon as nothing stands in its way. A call from another thread is
// queued to the view's own thread, since the host widget is read here.
void ViewBase::showHeldResult()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "showHeldResult", Qt::QueuedConnection);
        return;
    }
    if (m_released.load() || !m_started.load())
        return;
    ViewLocker locker(this);
    // No retry is needed for these states: the end of a host's resizing and resumeRenderPlan both
    // call this method again by themselves.
    if (!m_resultHeld || m_hostResizing.load() || m_plan.suspended || !m_image.painter)
        return;
    // Nothing tells the view when the host's display comes back, so it is asked again after
    // heldResultRetryMs. The flag keeps a single timer waiting however often this point is
    // reached.
    if (takeHostDisplayState()) {
        if (!m_heldResultRetryQueued) {
            m_heldResultRetryQueued = true;
            QTimer::singleShot(heldResultRetryMs, this, [this] {
                m_heldResultRetryQueued = false;
                showHeldResult();
            });
        }
        return;
    }
    // Cleared before the worker is asked, so that a result held back once more counts as a change
    // in setResultHeld and queues a new try.
    m_resultHeld = false;
    // The worker shows its held result again, or computes a new one when it is out of date.
    if (!QMetaObject::invokeMethod(m_worker, "postRefresh", Qt::QueuedConnection))
        logError(QStringLiteral("View %1 could not ask its worker for its held result").arg(m_viewId));
}

ViewWidget* ViewBase::viewWidget() const
{
    return qobject_cast<ViewWidget*>(m_host.data());
}

// Gives -1 when there is no host or the host is not a ViewWidget.
int ViewBase::viewNumber() const
{
    ViewWidget* widget = viewWidget();
    return widget ? widget->viewNumber() : -1;
}

void ViewBase::requestRepaint()
{
    // A request from the paint itself would paint again without end; the worker's
    // requests during a paint bring new data and stay.
    if (QThread::currentThread() == thread() && m_painting)
        return;
    // Queued, so the worker may call this too: the widget's update slot then runs on the widget's
    // own thread.
    if (m_host)
        QMetaObject::invokeMethod(m_host.data(), "update", Qt::QueuedConnection);
}

// Shares the view lock with callChangeCallback, so a callback is not replaced while another thread
// is running it. The callback therefore runs with the view lock held and must not wait for a
// thread that needs that lock.
void ViewBase::setChangeCallback(std::function<void(int, int)> callback)
{
    ViewLocker locker(this);
    m_changeCallback = std::move(callback);
}

void ViewBase::callChangeCallback(int first, int second)
{
    ViewLocker locker(this);
    if (m_changeCallback && !m_released.load())
        m_changeCallback(first, second);
}

void ViewBase::notifyHost(int code)
{
    if (!m_notifier)
        return;
    // The host is a widget: the worker's notices reach it on the view's own thread, and
    // not at all once the view is gone.
    if (QThread::currentThread() != thread()) {
        // The notifier is tested again inside the queued call, because it may have been taken away
        // between the posting and the delivery.
        QMetaObject::invokeMethod(
            this, [this, code] { if (m_notifier) m_notifier(code); }, Qt::QueuedConnection);
        return;
    }
    m_notifier(code);
}

// --- configuration ----------------------------------------------------------------------

void ViewBase::registerDependencies()
{
    // Ties each collector flag to the leaves that its slot reads. The dependencies are cleared
    // first, so a repeated call takes up the present scan's leaves in place of those of an earlier
    // one.
    ParamSysLocker locker;
    for (hmi::param::BoolLeaf* collector : m_collectors)
        collector->clearDependencies();
    // The positions must match the collector indices: each slot reads its group and lowers its own
    // flag. The first collector has no slot; requestCursorData lowers a flag without being called
    // by one.
    static const char* const collectorSlots[CollectorCount] = {nullptr,
                                                               SLOT(readPartGeometry()),
                                                               SLOT(onSecondCollector()),
                                                               SLOT(onThirdCollector()),
                                                               SLOT(readScanAxes()),
                                                               SLOT(updateOutline()),
                                                               SLOT(readPaletteSettings()),
                                                               SLOT(resetImage())};
    for (int i = 0; i < CollectorCount; ++i)
        if (collectorSlots[i])
            m_collectors[i]->connectChanged(this, collectorSlots[i]);
    hmi::model::ViewNode* node = viewNode();
    // A file can lose a view's node (a removed element, a reload): a state the tree can
    // reach is refused, not asserted.
    if (!node) {
        logCritical(QStringLiteral("View %1 has no node in file %2").arg(m_viewId, m_fileId));
        throw Exception(QStringLiteral("The node of view %1 is missing").arg(m_viewId), 5);
    }
    using Roles = hmi::model::ViewRoleDefinitions;
    Param* configurationSources[] = {&node->settings.mode1, &node->settings.mode2, &node->settings.mode3,
                                     &node->settings.mode4, roleSetting(node, Roles::OverlayPainting),
                                     roleSetting(node, Roles::AntiAliasing), roleSetting(node, Roles::AxisStyleMode)};
    // A role setting that this view's node does not have comes as null and is passed over.
    for (Param* source : configurationSources)
        if (source)
            m_collectors[ConfigurationCollector]->addDependency(source);
    hmi::model::FileNode* file = fileNode();
    hmi::model::EncoderSetupNode* setup = file->config()->encoderSetup();
    hmi::model::PartNode* part = file->config()->part();
    for (Param* source : std::initializer_list<Param*>{setup->mode(), part->thickness(), part->radius()})
        m_collectors[PartGeometryCollector]->addDependency(source);
    for (int i : {0, 1}) {
        const hmi::model::EncoderAxisNode* axis = setup->axis(i);
        for (Param* source : std::initializer_list<Param*>{axis->start(), axis->step(), axis->count(), axis->end()})
            m_collectors[ScanAxesCollector]->addDependency(source);
    }
    m_collectors[ScanAxesCollector]->addDependency(setup->mode());
    // The window of recorded frames becomes a source of the scan axes only when the file holds
    // data. Without data readScanAxes does not move the axis start by the window's first index.
    if (file->config()->hasData()->value()) {
        m_collectors[ScanAxesCollector]->addDependency(&node->settings.rangeInputIndex);
        m_collectors[ScanAxesCollector]->addDependency(&node->settings.rangeInputRef);
    }
    Param* paletteSources[] = {&node->settings.paletteName, &node->settings.rangeLow, &node->settings.rangeHigh,
                               roleSetting(node, Roles::PaletteReference)};
    for (Param* source : paletteSources)
        if (source)
            m_collectors[PaletteCollector]->addDependency(source);
    if (hmi::model::ScanNode* scan = node->scan()) {
        for (int mode : {1, 2, 3})
            if (hmi::model::LawRangeOutline* outline = scanOutline(scan, mode))
                m_collectors[OutlineCollector]->addDependency(outline);
        // Child 40 is what applyConfiguration reads as the samples per line. The velocity belongs
        // to the display group instead, because readDisplaySettings reads it.
        for (int child : {2, 33, 34, 40, int(hmi::model::SignedAmplitudeChild), int(hmi::model::SampleDivisorChild)})
            m_collectors[ConfigurationCollector]->addDependency(scan->child(child));
        m_collectors[DisplayCollector]->addDependency(&scan->velocity());
    }
    // The file's data state: taken now while the view is being built (it refreshes
    // nothing then), else from the event loop, where no lock is held.
    if (!m_partOverlay && drawsPartOverlay(m_typeCode)) {
        m_partOverlay = new PartOverlay(this);
        connect(m_partOverlay, &PartOverlay::linesChanged, this, [this] { requestRepaint(); });
    }
    if (m_partOverlay)
        m_partOverlay->setIds(m_fileId, m_scanId, m_viewId);
    hmi::param::IntLeaf* dataState = file->worker()->dataState();
    dataState->connectChanged(this, SLOT(onDataStateChanged()));
    if (m_initialising.load())
        setDataState(dataState->value());
    else
        QMetaObject::invokeMethod(this, "onDataStateChanged", Qt::QueuedConnection);
}

void ViewBase::onSecondCollector()
{
    // applyConfiguration is virtual, so a view kind that overrides it has its own version run on a
    // change of these settings.
    applyConfiguration();
}

void ViewBase::onThirdCollector()
{
    readDisplaySettings();
}

void ViewBase::onBoundCursorChanged()
{
    checkBoundCursor();
}

// Whether a changed line count makes this rule's sizing due. ImageSamples answers true and
// SamplesPerLine false; a view without a rule answers false.
bool ViewBase::ruleFollowsLines(BufferSizeRule rule)
{
    const RuleRow* row = ruleRow(rule);
    return row && row->followsLines;
}

bool ViewBase::ruleFollowsSamples(BufferSizeRule rule)
{
    const RuleRow* row = ruleRow(rule);
    return row && row->followsSamples;
}

void ViewBase::applyConfiguration()
{
    // Works in two steps: the settings are copied under the tree lock, then applied after it is
    // released, so that resizing and switching the modes do not keep other threads from the tree.
    ViewLocker locker(this);
    if (m_bufferSizeRule == BufferSizeRule::None)
        logError(QStringLiteral("View %1 applies its configuration without a buffer-size rule").arg(m_viewId));
    bool resizeDue = false;
    bool haveNode = false;
    int orientation = 0, modeA = 0, modeB = 0, modeC = 0, axisStyleMode = 0;
    bool overlay = false, antiAliasing = false;
    // Both values are taken before the scan and the modes are read, so that the comparison at the
    // end can tell whether the colour table was made for other ones.
    const int signedBefore = m_grid.signedAmplitude;
    const bool gatedBefore = m_image.displayModeC;
    {
        ParamSysLocker treeLocker;
        // Lowered before the values are read: the flag signals by turning true, so left up it
        // could not report the next change.
        m_collectors[ConfigurationCollector]->setValue(false);
        hmi::model::ViewNode* node = viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (scan) {
            m_grid.scanKind = intOf(&scan->kind(), 4);
            m_grid.flaggedScanKind = scan->isKind0or1();
            const double start = scan->rangeStart().value();
            // The scan gives a start and a length, the grid keeps a start and an end: a start of
            // 10 with a range of 50 becomes 10 to 60.
            m_grid.sampleStart = float(start);
            m_grid.sampleEnd = float(start + scan->range().value());
            readLineAngles(scan);
            // The present count is the fallback, so a scan without this child changes nothing and
            // makes no sizing due.
            const int samples = intOf(scan->child(40), m_grid.samplesPerLine);
            if (samples != m_grid.samplesPerLine) {
                m_grid.samplesPerLine = samples;
                // The shown sample window opens again to the whole trace, because the old limits
                // may lie beyond the new one: 500 samples give 0 to 499.
                m_image.firstSample = 0;
                m_image.lastSample = samples - 1;
                resizeDue = resizeDue || ruleFollowsSamples(m_bufferSizeRule);
            }
            const int lines = scan->beamCount();
            if (lines != m_grid.lineCount) {
                m_grid.lineCount = lines;
                m_image.firstLine = 0;
                m_image.lastLine = lines - 1;
                resizeDue = resizeDue || ruleFollowsLines(m_bufferSizeRule);
            }
            m_grid.signedAmplitude = scan->signedAmplitude().value();
            m_grid.sampleDivisor = scan->sampleDivisor().value();
        }
        if (m_grid.sampleDivisor == 1) {
            // A setting of 0 selects the two-sided code range -16376 to 16376; other values start
            // the range at 0. The full-scale code is one above the last code.
            m_image.firstCode = m_grid.signedAmplitude == 0 ? -16376 : 0;
            m_image.lastCode = 16376;
            m_grid.fullScaleCode = 16377;
        } else {
            logError(QStringLiteral("View %1: sample divisor %2 is not supported").arg(m_viewId).arg(m_grid.sampleDivisor));
        }
        notifyHost(LayoutChanged);
        if (m_image.painter)
            m_image.painter->setBackground(preferenceForeground());
        m_relayoutPending = true;
        if (node) {
            using Roles = hmi::model::ViewRoleDefinitions;
            haveNode = true;
            overlay = intOf(roleSetting(node, Roles::OverlayPainting), 0) != 0;
            antiAliasing = intOf(roleSetting(node, Roles::AntiAliasing), 0) != 0;
            orientation = intOf(&node->settings.mode1, 0);
            modeA = intOf(&node->settings.mode2, 0);
            modeB = intOf(&node->settings.mode3, 0);
            modeC = intOf(&node->settings.mode4, 0);
            axisStyleMode = intOf(roleSetting(node, Roles::AxisStyleMode), 0);
        }
    }
    // The sizing comes before the modes, whose setters call resize and should find the new counts
    // in the grid.
    if (resizeDue)
        applyBufferSizeRule();
    if (haveNode) {
        setOrientation(orientation, false);
        m_image.overlayPainting = overlay;
        m_image.antiAliasing = antiAliasing;
        setDisplayModeA(modeA);
        setDisplayModeB(modeB);
        setDisplayModeC(modeC);
        setAxisStyleMode(axisStyleMode);
        notifyHost(LayoutChanged);
    }
    // The colour table places code 0 by the sample format and the display mode; a table
    // made for the old ones would colour the codes otherwise than the colour scale.
    if (!m_image.colourTable.isEmpty()
        && (m_grid.signedAmplitude != signedBefore || m_image.displayModeC != gatedBefore)) {
        readPaletteSettings();
        return;
    }
    requestRefresh();
}

// Stores each law's beam angle twice, in degrees for lineValues and in radians for lineAngles: 45
// degrees becomes 45 and about 0.785. The caller holds the view lock and the tree lock and has set
// scanKind already.
void ViewBase::readLineAngles(hmi::model::ScanNode* scan)
{
    // Beams of a sectorial or linear scan: one line per law, at the law's beam angle.
    const int kind = m_grid.scanKind;
    if (kind != 0 && kind != 1 && kind != 2)
        return;
    const QVector<hmi::model::LawRecord> laws = scan->lawTable().records();
    // A scan of kind 2 without laws keeps the angles it had; for kinds 0 and 1 an empty law table
    // empties both lists.
    if (kind == 2 && laws.isEmpty())
        return;
    m_grid.lineValues.resize(laws.size());
    m_grid.lineAngles.resize(laws.size());
    for (int i = 0; i < laws.size(); ++i) {
        m_grid.lineValues[i] = float(laws[i].beamAngle);
        m_grid.lineAngles[i] = float(qDegreesToRadians(laws[i].beamAngle));
    }
}

void ViewBase::readDisplaySettings()
{
    ViewLocker locker(this);
    {
        ParamSysLocker treeLocker;
        m_collectors[DisplayCollector]->setValue(false);
        if (hmi::model::ScanNode* scan = scanNode()) {
            const double velocity = scan->velocity().value();
            // A velocity that is infinite or not a number is passed over and the last usable one
            // stays, since the sample axis's times are computed with it. An unchanged velocity
            // asks for no new layout.
            if (velocity != m_grid.velocity && std::isfinite(velocity)) {
                m_relayoutPending = true;
                m_grid.velocity = velocity;
            }
        }
    }
    notifyHost(LayoutChanged);
}

// Without an open file the former thickness and radius stay in the grid.
void ViewBase::readPartGeometry()
{
    ViewLocker locker(this);
    ParamSysLocker treeLocker;
    m_collectors[PartGeometryCollector]->setValue(false);
    if (hmi::model::FileNode* file = fileNode()) {
        hmi::model::PartNode* part = file->config()->part();
        m_grid.extraValue1 = part->thickness()->value();
        m_grid.extraValue2 = part->radius()->value();
    }
}

// Fills the scan axis in one of two ways, by recorded frame or by encoder position, and then sizes
// the line storage if the number of shown positions changed. Without the file or the view's node
// it returns early, with the flag lowered and the grid as it was.
void ViewBase::readScanAxes()
{
    ViewLocker locker(this);
    bool countChanged = false;
    const int axisModeBefore = m_grid.axisMode;
    {
        ParamSysLocker treeLocker;
        m_collectors[ScanAxesCollector]->setValue(false);
        hmi::model::FileNode* file = fileNode();
        hmi::model::ViewNode* node = viewNode();
        if (!file || !node)
            return;
        hmi::model::EncoderSetupNode* setup = file->config()->encoderSetup();
        const bool hasData = file->config()->hasData()->value();
        // The window of the recorded frames: its first position and how many it shows.
        const int firstIndex = node->settings.rangeInputRef.value();
        const int scanCount = node->settings.rangeInputIndex.value();
        DataGrid& g = m_grid;
        if (!setup->mode()->isValue1or2()) {
            // Positions by frame: the view's own window of the recorded frames.
            if (!hasData)
                return;
            g.lineAxisPixelOffset = firstIndex;
            // An axis that was encoded before shows frames now.
            g.axisMode = 0;
            // A window that begins at frame 20 and shows 5 frames runs from 20 to 24. An empty
            // window is held to a last position equal to its first, not one step before it.
            g.step0 = 1.0;
            g.first0 = firstIndex * g.step0;
            g.count1 = 1;
            // The window's last frame: the picture's columns are the frames, one cell each.
            g.last0 = std::max(0, scanCount - 1) * g.step0 + g.first0;
            g.indexAxisCount = file->config()->inspection()->entryCount()->value();
        } else {
            const hmi::model::EncoderAxisNode* scanAxis = setup->axis(0);
            const double start = scanAxis->start()->value();
            const int count = scanAxis->count()->value();
            g.step0 = scanAxis->step()->value();
            g.lineAxisPixelOffset = hasData ? firstIndex : 0;
            // The window's first index becomes a position: a start of 100, a step of 0.5 and a
            // first index of 20 give 110. With 5 shown positions last0 is then 4 x 0.5 + 110 =
            // 112.
            g.first0 = hasData ? firstIndex * g.step0 + start : start;
            // The window's last position: the picture's columns are its positions, one
            // cell each (the whole axis while nothing is recorded).
            const int shownPositions = hasData ? scanCount : count;
            g.last0 = std::max(0, shownPositions - 1) * g.step0 + g.first0;
            g.modeFlag = 1;
            g.count1 = 1;
            const hmi::model::EncoderAxisNode* indexAxis = setup->axis(1);
            g.indexAxisCount = indexAxis->count()->value();
            g.axisMode = 1;
            // Only mode 2 has a second encoded axis. In mode 1 the first, last and step values of
            // that axis stay as they were, and axisMode 1 tells the two cases apart.
            if (setup->mode()->toVariant().toInt() == 2) {
                g.first1 = indexAxis->start()->value();
                g.step1 = indexAxis->step()->value();
                g.last1 = indexAxis->end()->value();
                g.axisMode = 2;
            }
        }
        // Compared before count0 is overwritten. The sizing itself waits until the tree lock is
        // released, since applyBufferSizeRule can call into the view kind.
        countChanged = scanCount != g.count0;
        g.count0 = scanCount;
    }
    // The cursors' axis styles follow the scan axis's kind (frames or encoder positions),
    // which the orientation's styles were taken from before these axes were read.
    if (m_grid.axisMode != axisModeBefore)
        setOrientation(m_image.orientation, true);
    if (countChanged)
        applyBufferSizeRule();
    // A zoom or a scroll moves the window the scan axis spans: the rulers read it again.
    notifyHost(LayoutChanged);
}

// Reads the groups directly instead of waiting for their flags. The three base readers each lower
// their own flag, so a later change is signalled again.
void ViewBase::reloadAllSettings()
{
    reloadKindSettings();
    readPartGeometry();
    readScanAxes();
    readDisplaySettings();
    if (std::find(std::begin(typeSetCodes), std::end(typeSetCodes), m_typeCode) != std::end(typeSetCodes))
        m_image.reservedValue = 1;
}

// Without a scan only hasData is written, and the other fields keep what the caller put there.
void ViewBase::readDataLayout(DataLayoutRecord& record)
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileNode();
    record.hasData = file && file->config()->hasData()->value();
    hmi::model::ScanNode* scan = scanNode();
    if (!scan)
        return;
    const int samples = intOf(scan->child(40), 0);
    record.lineCount = scan->beamCount();
    record.stride = samples;
    // Multiplied in 64 bits and held to 2^28, so that the total fits an int: 128 lines of 4000000
    // samples would be 512000000 and are given as 268435456.
    record.totalSamples = int(std::min<qint64>(qint64(record.lineCount) * samples, maxLineStorage));
    record.window = dataWindowOf(*scan);
}

// Turns the scan's window from recorded samples into the samples the views get. With a divisor of
// 4, a start of 1000 and a width of 200 the window runs from 250 to 300; remainders are cut off,
// so 1003 gives 250 too. A window not in use keeps present at its default and carries only the
// mode.
GateSlot ViewBase::dataWindowOf(const hmi::model::ScanNode& scan)
{
    ParamSysLocker locker;
    // The scan holds no detection mode or absolute flag of its window: first crossing of
    // the signed samples, the same as a window not in use.
    GateSlot window;
    window.mode = GateSlot::Crossing;
    if (!scan.dataWindowFlag().value())
        return window;
    // Positions are counted in the recorded trace's samples; the views get every
    // divisor-th one. A file may hold values outside the leaves' ranges: held to them.
    constexpr qint64 highest = std::numeric_limits<qint32>::max();
    // Held to 1 at least, so a 0 from a file cannot lead to a division by zero.
    const qint64 divisor = qBound(1, scan.sampleDivisor().value(), 64);
    const qint64 start = std::max(0, scan.dataWindowStart().value());
    // The sum is formed in 64 bits before it is held to the 32-bit limit, so a large start plus a
    // large width does not wrap to a negative end.
    const qint64 end = std::min(start + std::max(0, scan.dataWindowWidth().value()), highest);
    window.present = true;
    window.start = qint32(start / divisor);
    window.end = qint32(end / divisor);
    window.centre = qint32(std::max(0, scan.dataWindowCentre().value()) / divisor);
    // Held to 16 bits before the conversion: a level of 40000 becomes 32767, where a plain cast
    // would make it negative.
    window.level = qint16(qBound<qint32>(std::numeric_limits<qint16>::min(), scan.dataWindowLevel().value(),
                                         std::numeric_limits<qint16>::max()));
    return window;
}

// Sizes the bytes per line and the line colours by the rule's row, then tells the view kind. False
// means that there is no rule or that a product was refused; the refusal is logged.
bool ViewBase::applyBufferSizeRule()
{
    const RuleRow* row = ruleRow(m_bufferSizeRule);
    if (!row)
        return false;
    ViewLocker locker(this);
    const int frames = frameCount();
    const qint64 b = factorValue(row->b1, m_grid, m_image, frames) * factorValue(row->b2, m_grid, m_image, frames);
    // b counts 16-bit samples, so twice b is compared: up to 134217728 samples pass. The test
    // comes before the narrowing to int, and a negative count from a file is refused as well.
    if (b < 0 || 2 * b > maxLineStorage) {
        logError(QStringLiteral("View %1: a line of %2 samples is refused").arg(m_viewId).arg(b));
        return false;
    }
    if (m_grid.sampleDivisor == 1)
        m_bytesPerLine = int(2 * b);
    if (row->recomputesLength) {
        recomputeLayout();
        if (row->samplesFollowLength)
            m_grid.samplesPerLine = m_image.viewLineLength;
    }
    // Counted after recomputeLayout, so a rule with the factor L uses the new line length.
    if (row->r1 != One || row->r2 != One) {
        const qint64 r = factorValue(row->r1, m_grid, m_image, frames) * factorValue(row->r2, m_grid, m_image, frames);
        if (r < 0 || r > maxLineStorage) {
            logError(QStringLiteral("View %1: %2 line colours are refused").arg(m_viewId).arg(r));
            return false;
        }
        const QRgb colour = row->foregroundColour ? preferenceForeground() : 0;
        m_image.lineColours.fill(colour, int(r));
        m_image.lineColourCount = int(r);
    }
    // The view kind's sample buffer is sized before lineColoursResized runs, so that hook finds
    // the other storage ready.
    if (row->callsBufferResized)
        imageBufferResized();
    if (row->callsColoursResized)
        lineColoursResized();
    return true;
}

// Ignored for a divisor other than 1, the same condition under which applyBufferSizeRule stores
// its own result.
void ViewBase::setBytesPerLine(int bytes)
{
    if (m_grid.sampleDivisor == 1)
        m_bytesPerLine = bytes;
}

// --- refresh -------------------------------------------------------------------------------

void ViewBase::requestRefresh()
{
    // Dropped while the view is being built or its host is closing. Otherwise the chain decides: a
    // lead-stage chain is told to refresh, and a plain one is handed the file's current frame as
    // if it had just arrived.
    if (m_initialising.load() || hostIsClosing())
        return;
    if (QThread::currentThread() == thread())
        takeHostDisplayState();
    if (m_leadStageMode) {
        if (!QMetaObject::invokeMethod(m_worker, "postRefresh", Qt::QueuedConnection))
            logError(QStringLiteral("View %1 could not ask its worker for a refresh").arg(m_viewId));
        return;
    }
    hmi::model::ChainHandle frame;
    {
        ParamSysLocker locker;
        if (hmi::model::FileNode* file = fileNode())
            frame = file->worker()->currentFrame();
    }
    // An empty handle means that there is no frame yet; then nothing is sent and no failure is
    // logged.
    if (!frame.isEmpty()
        && !QMetaObject::invokeMethod(m_worker, "takeFrame", Qt::QueuedConnection,
                                      Q_ARG(hmi::model::ChainHandle, frame)))
        logError(QStringLiteral("View %1 could not hand its worker the current frame").arg(m_viewId));
}

void ViewBase::requestCursorRefresh()
{
    if (m_initialising.load() || hostIsClosing())
        return;
    if (QThread::currentThread() == thread())
        takeHostDisplayState();
    if (!QMetaObject::invokeMethod(m_worker, "postCursorRefresh", Qt::QueuedConnection))
        logError(QStringLiteral("View %1 could not ask its worker for its cursors' data").arg(m_viewId));
}

// For callers that do not hold the view lock yet. The host is tested first, so a closing view does
// not wait for the lock.
void ViewBase::requestRefreshLocked()
{
    if (hostIsClosing())
        return;
    ViewLocker locker(this);
    requestRefresh();
}

void ViewBase::refreshUnlessInitialising()
{
    if (!m_initialising.load())
        refresh();
}

void ViewBase::refresh()
{
    // The chain's records first; a plain chain then takes the newest frame again.
    requestCursorData();
    if (!m_leadStageMode)
        requestRefresh();
}

// The lead stage's default record: the file's store and its block ids in ascending order. Without
// an open file the record carries neither. View kinds that need one frame only override this.
void ViewBase::fillCursorBuffer1(StageRecord& record)
{
    SourceSettings settings;
    {
        ParamSysLocker locker;
        if (hmi::model::FileNode* file = fileNode())
            settings.store = file->store();
    }
    if (settings.store) {
        settings.keys = settings.store->blockIds();
        std::sort(settings.keys.begin(), settings.keys.end());
    }
    record = QVariant::fromValue(settings);
}

// Builds the parameter record of each stage and has the worker compute again. The records are
// complete before they are handed over together, so the worker does not meet a mixture of old and
// new parameters from one request.
void ViewBase::requestCursorData()
{
    if (m_initialising.load() || hostIsClosing())
        return;
    // The view kinds fill the records from the image and the grid, which the worker
    // changes under the view lock.
    ViewLocker locker(this);
    // What the worker makes of the request finds the host as it is now.
    if (QThread::currentThread() == thread())
        takeHostDisplayState();
    {
        ParamSysLocker treeLocker;
        // Lowered before the records are filled, so a change that comes later raises the flag
        // again instead of being lost.
        m_collectors[CursorDataCollector]->setValue(false);
    }
    StageRecord lead, first, middle, last;
    // Only a lead-stage chain has a use for the lead record; a plain one passes it on empty.
    if (m_leadStageMode)
        fillCursorBuffer1(lead);
    fillCursorBuffer2(first);
    fillCursorBuffer3(middle);
    fillCursorRequest(last);
    const bool posted = m_worker->postChainParameters(std::move(lead), std::move(first), std::move(middle),
                                                      std::move(last));
    // The worker is asked to compute only when it has accepted the records; a failure of either
    // step is logged.
    if (!posted || !QMetaObject::invokeMethod(m_worker, "postRecompute", Qt::QueuedConnection))
        logError(QStringLiteral("View %1 could not hand its worker new parameters").arg(m_viewId));
}

void ViewBase::onDataStateChanged()
{
    int state = m_dataState;
    {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        if (!file)
            return;
        state = file->worker()->dataState()->value();
    }
    // Called after the tree lock is released: state 2 starts a refresh, which takes the view lock,
    // and that lock has to come before the tree's.
    setDataState(state);
}

// Acts on changes only. State 1 tells the host that data is arriving and state 2 refreshes the
// view; 0 and 3 are just remembered, which resumeRenderPlan relies on. An unknown state is stored
// and logged.
void ViewBase::setDataState(int state)
{
    if (state == m_dataState)
        return;
    m_dataState = state;
    switch (state) {
    case 1:
        notifyHost(DataArriving);
        break;
    case 2:
        refreshUnlessInitialising();
        break;
    case 0:
    case 3:
        break;
    default:
        logInfo(QStringLiteral("View %1 (thread %2): unknown data state %3")
                    .arg(m_viewId, QThread::currentThread()->objectName())
                    .arg(state));
    }
}

// A closed file, a missing cursor and a lookup that throws all count as gone.
void ViewBase::checkBoundCursor()
{
    bool gone = false;
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileNode();
        gone = !file || !file->worker()->itemsA->tryChild(m_boundCursorId);
    } catch (const std::exception&) {
        gone = true;
    }
    if (gone) {
        emit viewInvalid(true);
        // Blocked after the emit, so that viewInvalid goes out once and further checks stay
        // silent.
        blockSignals(true);
    }
}

void ViewBase::resetImage()
{
    {
        // Lowered even when the view has not started, so that the next setViewFlag(true) is a
        // change again.
        ParamSysLocker locker;
        m_collectors[ViewFlagCollector]->setValue(false);
    }
    if (!m_started.load())
        return;
    ViewLocker locker(this);
    resize(m_image.width, m_image.height, nullptr);
    lineColoursResized();
    m_image.background = 0;
    m_image.lineColours.clear();
    requestRepaint();
}

// Raising the flag leads to resetImage through the collector's slot, which lowers it again.
void ViewBase::setViewFlag(bool on)
{
    ParamSysLocker locker;
    m_collectors[ViewFlagCollector]->setValue(on);
}

// --- image routines -----------------------------------------------------------------------

void ViewBase::rebuildImageRoutines()
{
    // Collects the layers from the view kind's hooks, and the order of the calls is their order in
    // the list: the layers of switch B come before the grid, those of switch A after it. The old
    // list is emptied first, so a repeated call does not double the layers.
    ViewLocker locker(this);
    m_plan.layers.clear();
    // The new routines may not colour codes at all: no earlier pass's one code stays shown.
    m_image.uniformCode.reset();
    addBackgroundRoutines(m_plan);
    addDataRoutines(m_plan);
    addLineRoutines(m_plan);
    addOverlayRoutines(m_plan);
    addMarkerRoutines(m_plan);
    if (m_image.layerSwitchB)
        addSwitchBRoutines(m_plan);
    addGridRoutines(m_plan);
    if (m_image.layerSwitchA)
        addSwitchARoutines(m_plan);
    addFinalRoutines(m_plan);
}

// Builds the list on first use and returns a copy, so the caller can go through it without the
// view lock while a later rebuild fills the view's own list anew.
QList<RenderLayer> ViewBase::imageRoutines()
{
    ViewLocker locker(this);
    if (m_plan.layers.isEmpty())
        rebuildImageRoutines();
    return m_plan.layers;
}

void ViewBase::applyLayerSwitchA(bool on)
{
    if (on == m_image.layerSwitchA)
        return;
    // Set before the rebuild, which reads the switch to decide whether its layers belong in the
    // list. The hook runs only on switching on and finds the new list in place.
    m_image.layerSwitchA = on;
    rebuildImageRoutines();
    if (on)
        onLayerSwitchA();
    refreshUnlessInitialising();
}

void ViewBase::applyLayerSwitchB(bool on)
{
    if (on == m_image.layerSwitchB)
        return;
    m_image.layerSwitchB = on;
    rebuildImageRoutines();
    if (on)
        onLayerSwitchB();
    refreshUnlessInitialising();
}

// The list and its two numbers change together under the view lock, so a reader that holds it does
// not see a new list with old numbers.
void ViewBase::setSecondPlanList(const QList<RenderLayer>& list, int a, int b)
{
    ViewLocker locker(this);
    m_plan.secondList = list;
    m_plan.secondA = a;
    m_plan.secondB = b;
}

void ViewBase::setEntryList(bool horizontal, const QList<int>& list)
{
    ViewLocker locker(this);
    QList<int>& entries = horizontal ? m_image.horizontalGridEntries : m_image.verticalGridEntries;
    if (entries == list)
        return;
    entries = list;
    // New entries show only while some position line is on; otherwise they are kept and no refresh
    // is spent on them.
    if (m_image.positionLines && m_image.positionLines->isAnyOn())
        refreshUnlessInitialising();
}

bool ViewBase::isRenderPlanSuspended() const
{
    return m_plan.suspended;
}

// While this is set showHeldResult returns without asking the worker; resumeRenderPlan makes up
// for it.
void ViewBase::suspendRenderPlan()
{
    ViewLocker locker(this);
    m_plan.suspended = true;
}

void ViewBase::resumeRenderPlan()
{
    {
        ViewLocker locker(this);
        m_plan.suspended = false;
    }
    // In state 1 the refresh is left out, since the later change to state 2 brings one. A result
    // held during the suspension is asked for in either case.
    if (m_dataState != 1 && m_dataState != 3)
        refreshUnlessInitialising();
    showHeldResult();
}

// --- display modes and size ----------------------------------------------------------------

void ViewBase::setDisplayModeA(int mode)
{
    // While the view is being built even an unchanged mode is applied, so that the resize runs at
    // least once. It uses the requested size, not the image's present one.
    if (m_initialising.load() || mode != m_image.displayModeA) {
        m_image.displayModeA = mode;
        resize(m_requestedWidth, m_requestedHeight, nullptr);
    }
}

void ViewBase::setDisplayModeB(int mode)
{
    if (m_initialising.load() || mode != m_image.displayModeB) {
        m_image.displayModeB = mode;
        resize(m_requestedWidth, m_requestedHeight, nullptr);
    }
}

void ViewBase::setDisplayModeC(int mode)
{
    // Only mode 1 switches this on. A change from 0 to 2 leaves the flag false and causes no
    // resize.
    if (m_initialising.load() || (mode == 1) != m_image.displayModeC) {
        m_image.displayModeC = mode == 1;
        resize(m_requestedWidth, m_requestedHeight, nullptr);
    }
}


// --- default view operations ----------------------------------------------------------------

QPoint ViewBase::pixelOfGridPoint(const int& line, const int& sample)
{
    // The default for views whose picture is laid out on the grid; a view kind with another
    // geometry overrides it.
    QPoint pixel;
    gridPointToPixelMirrored(pixel, m_grid, m_image, line, sample);
    return pixel;
}

void ViewBase::measurementToPixel(const hmi::model::CursorMeasurements& /*point*/, int& /*x*/, int& /*y*/)
{
}

QString ViewBase::addAngularBoxCursor(int)
{
    // The empty name tells the caller that no cursor was made. The true-geometry view offers this
    // kind and overrides the method.
    return QString();
}

QString ViewBase::addExtraKindCursor(int)
{
    return QString();
}

QString ViewBase::addHyperbolicCursor(int)
{
    return QString();
}

bool ViewBase::exportToCsv(const QString&)
{
    // False means that nothing was written, the answer of a view kind without an export of its
    // own.
    return false;
}

void ViewBase::saveReferenceAScan(const QString&, bool) {}

void ViewBase::saveEnvelopeToReferenceAScan(QVector<qint16>* target, bool)
{
    // The list is emptied so that the caller does not take samples from an earlier use for this
    // view's envelope.
    if (target)
        target->clear();
}

} // namespace hmi::views2d
