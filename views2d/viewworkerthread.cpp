/*
 * Runs a view's stage chain on a thread of its own and brings the results into the view. Requests
 * are queued to this thread's event loop, where the chain and the held result are used without a
 * lock of their own. Frames go in at the first stage, the last stage's output comes back through
 * applyResults(), and an owned copy stays held for later refreshes. Counters let a burst of equal
 * requests do its work once. Changed parameters mark the held copy out of date, so that the next
 * refresh recomputes.
 */
#include "views2d/viewworkerthread.h"

#include "views2d/samples/bufferstage.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/samples/stagecreators.h"
#include "views2d/samples/stagepipeline.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/handover.h"
#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "model/worker/framelayout.h"
#include "param/paramsys.h"

#include <QMetaObject>
#include <QtEndian>
#include <QStringList>

#include <exception>

namespace hmi::views2d {

StageFactory::~StageFactory() = default;

NamedStageFactory::NamedStageFactory(const QString& stageName, int code)
    : m_stageName(stageName)
    , m_code(code)
{
}

BufferStage* NamedStageFactory::create() const
{
    return createStage(m_stageName, nullptr);
}

namespace {

// Handles one pairing of stage class and record type. The done flag is carried from call to call,
// so the first match wins; a record meant for another stage class changes nothing and leaves done
// false.
template <typename Stage, typename Record>
bool applyIf(BufferStage* stage, const StageRecord& record, bool& done)
{
    if (done || record.userType() != qMetaTypeId<Record>())
        return done;
    if (auto* typed = qobject_cast<Stage*>(stage)) {
        typed->setParameters(record.value<Record>());
        done = true;
    }
    return done;
}

} // namespace

bool applyStageRecord(BufferStage* stage, const StageRecord& record)
{
    if (!stage || !record.isValid())
        return false;
    bool done = false;
    applyIf<SourceStage, SourceSettings>(stage, record, done);
    applyIf<DecoderStage, DecoderSettings>(stage, record, done);
    applyIf<AccumulatorStage, AccumulatorSettings>(stage, record, done);
    applyIf<AmplitudeStage, AmplitudeSettings>(stage, record, done);
    return done;
}

void registerViewWorkerTypes()
{
    // The static's initializer runs once, however many workers are created. The names must match
    // those in the slot signatures, since Qt looks up queued argument types by name.
    static const bool registered = [] {
        qRegisterMetaType<SourceSettings>("hmi::views2d::SourceSettings");
        qRegisterMetaType<AccumulatorSettings>("hmi::views2d::AccumulatorSettings");
        qRegisterMetaType<AmplitudeSettings>("hmi::views2d::AmplitudeSettings");
        DecoderSettings::registerType();
        qRegisterMetaType<SampleBuffer>("hmi::views2d::SampleBuffer");
        qRegisterMetaType<QList<SampleBuffer>>("QList<hmi::views2d::SampleBuffer>");
        qRegisterMetaType<hmi::model::ChainHandle>("hmi::model::ChainHandle");
        return true;
    }();
    Q_UNUSED(registered)
}

ViewWorkerThread::ViewWorkerThread(ViewBase* view, const QList<StageFactory*>& factories, bool leadStageMode)
    : m_view(view)
    , m_factories(factories)
    , m_leadStageMode(leadStageMode)
{
    registerViewWorkerTypes();
    // The object moves into the thread it runs, so its queued slots execute in run()'s event loop
    // and not on the creating thread.
    moveToThread(this);
}

ViewWorkerThread::~ViewWorkerThread() = default;

void ViewWorkerThread::stop()
{
    // Listeners are cut off first, so a result finishing during the wait no longer reaches them.
    // Call this from another thread: a thread cannot wait for itself.
    disconnect();
    // Qt's quit and join are invisible to the thread sanitizer: what this thread did
    // before is marked as seen by the end of run(), and what run() left as seen here.
    handOverRelease(this);
    quit();
    wait();
    handOverAcquire(this);
}

bool ViewWorkerThread::postChainParameters(QVariant lead, QVariant first, QVariant middle, QVariant last)
{
    {
        // The four records form one entry, so they are applied together. Two posts before the
        // thread wakes queue two calls: the first applies both entries in order, the second finds
        // the list empty.
        std::lock_guard<std::mutex> lock(m_parametersMutex);
        m_pendingParameters.push_back({std::move(lead), std::move(first), std::move(middle), std::move(last)});
    }
    return QMetaObject::invokeMethod(this, "takeChainParameters", Qt::QueuedConnection);
}

void ViewWorkerThread::takeChainParameters()
{
    std::vector<ChainParameters> taken;
    {
        std::lock_guard<std::mutex> lock(m_parametersMutex);
        taken.swap(m_pendingParameters);
    }
    for (const ChainParameters& records : taken) {
        if (m_leadStageMode)
            setLeadChainParameters(records.lead, records.first, records.middle, records.last);
        else
            setChainParameters(records.first, records.middle, records.last);
    }
}

bool ViewWorkerThread::connectListener(QObject* host, const char* slot)
{
    return host && connect(this, SIGNAL(resultApplied()), host, slot);
}

void ViewWorkerThread::disconnectListener(QObject* host)
{
    if (host)
        disconnect(this, SIGNAL(resultApplied()), host, nullptr);
}

void ViewWorkerThread::run()
{
    // The chain is built here and not in the constructor, so that its stages belong to this
    // thread.
    auto* chain = new StagePipeline;
    if (m_leadStageMode)
        chain->append(new SourceStage(nullptr));
    for (const StageFactory* factory : m_factories) {
        if (BufferStage* stage = factory->create())
            chain->append(stage);
        else
            logError(QStringLiteral("View worker %1: a stage factory made no stage").arg(objectName()));
    }
    if (BufferStage* last = chain->last()) {
        // A plain chain always hands one buffer per result; a lead-stage chain by its last
        // stage's port.
        if (!m_leadStageMode || last->outputPort() == BufferStage::BufferPort)
            chain->connectOutput(this, SLOT(applyResult(hmi::views2d::SampleBuffer)));
        else if (last->outputPort() == BufferStage::BuffersPort)
            chain->connectOutput(this, SLOT(applyResultList(QList<hmi::views2d::SampleBuffer>)));
    }
    if (!chain->link())
        logError(QStringLiteral("View worker %1: the stages of its chain do not fit").arg(objectName()));
    m_chain = chain;
    m_stageCount = chain->count();
    exec();
    handOverAcquire(this);
    m_stageCount = 0;
    // The pointer is null and the held buffers are let go before the stages that produced them are
    // deleted.
    m_chain = nullptr;
    m_held.clear();
    delete chain;
    handOverRelease(this);
}

bool ViewWorkerThread::post(std::atomic<int>& counter, const char* slot)
{
    // Counted before queuing, as the slot may run and count down at once. Three posts in a burst
    // give 3; the slots bring it to 2, 1 and 0, and only the one that reaches 0 does the work. A
    // request that could not be queued is taken back, or the count would never return to 0.
    ++counter;
    if (QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection))
        return true;
    --counter;
    logError(QStringLiteral("View worker %1: the request %2 could not be queued").arg(objectName(), QLatin1String(slot)));
    return false;
}

void ViewWorkerThread::postRefresh()
{
    post(m_pendingRefreshes, "doRefresh");
}

void ViewWorkerThread::postRecompute()
{
    post(m_pendingRecomputes, "doRecompute");
}

void ViewWorkerThread::postCursorRefresh()
{
    post(m_pendingCursorRefreshes, "doCursorRefresh");
}

void ViewWorkerThread::doRefresh()
{
    if (--m_pendingRefreshes != 0)
        return;
    ++m_refreshesRun;
    // The held result is the last stage's output: shown again unless it is out of date.
    if (m_heldStale || !m_chain) {
        postRecompute();
        return;
    }
    applyResults(m_held, m_heldSingle);
}

void ViewWorkerThread::doCursorRefresh()
{
    if (--m_pendingCursorRefreshes != 0)
        return;
    // A result on its way reaches the cursors as they stand when it comes.
    if (m_pendingRefreshes.load() > 0 || m_pendingRecomputes.load() > 0)
        return;
    if (!m_chain || m_heldStale || m_held.isEmpty()) {
        // Nothing up to date to measure on: what a refresh would bring.
        if (!m_leadStageMode && m_chain && !m_heldStale) {
            // The request reads the host widget: it is made on the view's thread.
            ViewBase* view = m_view;
            QMetaObject::invokeMethod(view, [view] { view->requestRefresh(); }, Qt::QueuedConnection);
            return;
        }
        // doRefresh() counts down first, so this direct call needs its own request counted. If
        // another refresh is posted in between, the count stays above 0 and the queued call does
        // the work instead.
        ++m_pendingRefreshes;
        doRefresh();
        return;
    }
    ViewLocker locker(m_view);
    if (!m_view->isStarted())
        return;
    int bytes = 0;
    for (const SampleBuffer& buffer : m_held)
        bytes += int(buffer.count()) * 2;
    // Samples take two bytes each, so 512 samples make 1024 bytes. An expected size of 0 fits any
    // result, and a list of buffers is not checked.
    const bool sized = !m_heldSingle || m_view->expectedBlockBytes() == 0 || m_view->expectedBlockBytes() == bytes;
    if (!sized || !m_view->image().painter || m_view->isHostDisplaySuspended() || m_view->isHostResizing()
        || m_view->isRenderPlanSuspended()) {
        // Kept back or laid out again as a result would be.
        applyResults(m_held, m_heldSingle);
        return;
    }
    ++m_cursorRefreshesRun;
    // Only the cursors get the samples again; the image layers are not run.
    m_view->redeliverCursorData(m_held);
    m_view->requestRepaint();
}

void ViewWorkerThread::doRecompute()
{
    if (--m_pendingRecomputes != 0)
        return;
    if (!m_chain || m_chain->count() == 0)
        return;
    ++m_recomputesRun;
    m_chain->last()->process();
    m_chain->first()->process();
    // The source stage reads the frames the view asked for.
    if (m_leadStageMode)
        m_chain->first()->takeRequest();
}

void ViewWorkerThread::setChainParameters(const QVariant& first, const QVariant& middle, const QVariant& last)
{
    if (!m_chain)
        return;
    // Nothing is recomputed here: the mark turns the next refresh into a recompute instead of
    // showing the held result.
    m_heldStale = true;
    const int n = m_chain->count();
    // Position decides the record: four stages get first, middle, middle, last. A single stage
    // takes first, as index 0 is tested before the end, and with two stages middle goes unused.
    for (int i = 0; i < n; ++i)
        applyStageRecord(m_chain->stage(i), i == 0 ? first : (i == n - 1 ? last : middle));
}

void ViewWorkerThread::setLeadChainParameters(const QVariant& lead, const QVariant& first, const QVariant& middle,
                                              const QVariant& last)
{
    if (!m_chain)
        return;
    m_heldStale = true;
    const int n = m_chain->count();
    // Here four stages get lead, first, middle, last, and three get lead, first, last. With two,
    // index 1 takes first and last goes unused.
    for (int i = 0; i < n; ++i)
        applyStageRecord(m_chain->stage(i), i == 0 ? lead : (i == 1 ? first : (i == n - 1 ? last : middle)));
}

void ViewWorkerThread::subscribeToFrames()
{
    using namespace hmi::model;
    try {
        hmi::param::ParamSysLocker locker;
        auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(m_view->fileId()));
        const bool subscribed = file && file->worker()
            && file->worker()->connectFrameReceiver(this, SLOT(takeFrame(hmi::model::ChainHandle)));
        m_subscribed = subscribed;
        if (!subscribed)
            logError(QStringLiteral("View worker %1: ").arg(objectName())
                     + QStringLiteral("the file's frame source refused the subscription"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("View worker %1: subscribing to frames failed: %2; it runs without frames")
                     .arg(objectName(), QString::fromLocal8Bit(e.what())));
    }
}

void ViewWorkerThread::takeFrame(hmi::model::ChainHandle frame)
{
    if (frame.id() == 0 || !*frame.frameSlot() || !frame.ownerUnit())
        return;
    // In this mode a frame that already has a successor is passed over, so a slow chain catches up
    // instead of working through a backlog.
    if (m_newestFrameOnly && frame.hasNext())
        return;
    if (!m_chain || !m_chain->first())
        return;
    try {
        {
            // The view's node must still be there: a frame for a view whose node is gone
            // is dropped.
            hmi::param::ParamSysLocker locker;
            hmi::model::ViewNode* node = m_view->viewNode();
            if (!node)
                throw Exception(QStringLiteral("the view node %1 is gone").arg(m_view->viewId()), 1);
            recordFramePosition(node, frame);
        }
        ++m_framesTaken;
        // The parameter lock is released before the blocks enter the chain. applyResults() takes
        // the view lock first and the parameter lock inside it, so entering the chain with the
        // latter held could take the two in reverse order.
        m_chain->first()->takeBlocks(BlockChain{*frame.frameSlot(), frame.frameBytes()});
    } catch (const std::exception& e) {
        logError(QStringLiteral("View worker %1 dropped a frame: %2\n%3")
                     .arg(objectName(), QString::fromLocal8Bit(e.what()), stackTrace(10).join(QLatin1Char('\n'))));
    }
}

void ViewWorkerThread::recordFramePosition(hmi::model::ViewNode* node, const hmi::model::ChainHandle& frame)
{
    using namespace hmi::model;
    // The positions are the first header's; a frame too short to hold them moves nothing.
    if (frame.frameBytes() < frameIndexPositionOffset + qint64(sizeof(qint32)))
        return;
    const char* bytes = *frame.frameSlot();
    // Both words are little-endian and scaled: a raw value equal to frameScaleFactor reads as 1.0.
    const double scan = qFromLittleEndian<qint32>(bytes + frameScanPositionOffset) / double(frameScaleFactor);
    const double index = qFromLittleEndian<qint32>(bytes + frameIndexPositionOffset) / double(frameScaleFactor);
    {
        ViewItemWriteLock write(node);
        node->position.setValues(scan, index);
    }
    auto* cursor = dynamic_cast<CursorNode*>(node->followedCursor.targetIfSet());
    if (!cursor || !cursor->followsView.value() || cursor->points->elementCount() == 0)
        return;
    // The point takes the snapped pair the way a following point does: the index axis
    // first.
    cursor->point(0)->setClampedPosition(node->position.axis1SnappedPosition->value(),
                                         node->position.axis0SnappedPosition->value());
}

void ViewWorkerThread::followResultPosition(const SampleBuffer& buffer)
{
    using namespace hmi::model;
    // The header words are signed counts.
    double scan = qint32(buffer.attributeA()) / double(frameScaleFactor);
    // Going through qint32 keeps a position below zero negative: a word of 0xFFFFFFFF counts as -1
    // before the division, not as 4294967295.
    const double index = qint32(buffer.attributeB()) / double(frameScaleFactor);
    try {
        {
            hmi::param::ParamSysLocker locker;
            ViewNode* node = m_view->viewNode();
            auto* cursor = node ? dynamic_cast<CursorNode*>(node->followedCursor.targetIfSet()) : nullptr;
            if (!cursor || !cursor->followsView.value())
                return;
            auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(m_view->fileId()));
            if (file && file->config() && file->config()->encoderSetup())
                scan = file->config()->encoderSetup()->wrapScanPosition(scan);
        }
        // The parameter lock is already released here; the view lock taken by applyResults() is
        // still held.
        m_view->setCurrentPosition(index, scan, 0.0);
    } catch (const std::exception& e) {
        logError(QStringLiteral("View worker %1 could not follow a result's position: %2")
                     .arg(objectName(), QString::fromLocal8Bit(e.what())));
    }
}

void ViewWorkerThread::applyResult(const SampleBuffer& buffer)
{
    applyResults(buffer.isNull() ? QList<SampleBuffer>() : QList<SampleBuffer>{buffer}, true);
}

void ViewWorkerThread::applyResultList(const QList<SampleBuffer>& buffers)
{
    applyResults(buffers, false);
}

void ViewWorkerThread::applyResults(const QList<SampleBuffer>& buffers, bool single)
{
    // Held to the end of the method. followResultPosition() takes the parameter lock inside it, so
    // the order is view first, then parameters.
    ViewLocker locker(m_view);
    if (!m_view->isStarted())
        return;
    m_view->setBusy(true);
    // Declared after the locker and so destroyed before it: the busy mark is cleared on every
    // return path while the view is still locked.
    struct ClearBusy
    {
        ViewBase* view;
        ~ClearBusy() { view->setBusy(false); }
    } clearBusy{m_view};

    if (buffers.isEmpty()) {
        if (m_view->image().painter)
            m_view->image().painter->clear();
        m_view->deliverCursorData(buffers);
        // An empty result counts as up to date, so a later refresh clears the view again rather
        // than recomputing.
        m_held.clear();
        m_heldStale = false;
        m_view->setResultHeld(false);
        emit resultApplied();
        return;
    }
    // The results may point into frame bytes that die with the emission: the held copy
    // owns its samples.
    if (m_held.isEmpty() || m_held.constFirst().constData() != buffers.constFirst().constData()) {
        // A refresh passes m_held itself, recognised by the shared sample address; it is already
        // owned and needs no second copy.
        m_held = buffers;
        for (SampleBuffer& held : m_held)
            held.makeOwned();
        m_heldSingle = single;
        m_heldStale = false;
    }
    // With data the positions are the lead stage's to give.
    if (single && !m_leadStageMode)
        followResultPosition(buffers.constFirst());
    // Kept back, not dropped: the view asks for it again once the state has passed.
    if (m_view->isHostDisplaySuspended() || m_view->isHostResizing() || m_view->isRenderPlanSuspended()) {
        m_view->setResultHeld(true);
        return;
    }
    int bytes = 0;
    for (const SampleBuffer& buffer : buffers)
        bytes += int(buffer.count()) * 2;
    if (single && m_view->expectedBlockBytes() != 0 && m_view->expectedBlockBytes() != bytes) {
        // The view gets one chance to adapt. If it expects 1024 bytes and 2048 come, the result is
        // drawn only when the rule raises the expectation to 2048; otherwise the picture stays
        // cleared and the samples remain held.
        m_view->applyBufferSizeRule();
        if (m_view->image().painter)
            m_view->image().painter->clear();
        if (m_view->expectedBlockBytes() != bytes)
            return;
    }
    if (!m_view->image().painter) {
        m_view->setResultHeld(true);
        return;
    }
    m_view->setResultHeld(false);
    m_view->deliverCursorData(buffers);
    const void* input = buffers.constFirst().constData();
    int count = int(buffers.constFirst().count());
    // Each layer works on the output of the one before; the first gets only the first buffer of a
    // list. A layer that returns neither data nor a count ends the run, and the layers after it
    // are left out.
    for (RenderLayer layer : m_view->imageRoutines()) {
        const void* output = nullptr;
        int outputCount = 0;
        layer(m_view->grid(), m_view->image(), input, count, &output, &outputCount, nullptr);
        if (!output && outputCount == 0)
            break;
        input = output;
        count = outputCount;
    }
    // A result that was kept back or failed the size check returned earlier, so listeners hear
    // nothing of it here.
    emit resultApplied();
    m_view->repaint();
}

} // namespace hmi::views2d
