#include "model/worker/modelworkerthread.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/valuestore.h"
#include "model/document/fileworkernode.h"
#include "model/worker/framelayout.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>

namespace hmi::model {

ModelWorkerThread::ModelWorkerThread(FileWorkerNode* owner, const QString& fileId)
    : m_owner(owner), m_fileId(fileId)
{
    setObjectName(fileId + QLatin1String(threadSuffix));
    start(QThread::LowestPriority);
    moveToThread(this);
}

ModelWorkerThread::~ModelWorkerThread()
{
    shutdown();
}

void ModelWorkerThread::prepare(ValueStore* store, const EncoderGrid& grid)
{
    std::vector<ChainHandle> earlier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_store = store;
        m_ended = false;
        m_grid = grid;
        m_skipLogged = false;
        m_writeFailureLogged = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_feedMutex);
        // Not yet drained, from before the recording: not its frames.
        earlier.swap(m_feed);
        m_feeding = true;
    }
}

void ModelWorkerThread::offerFrame(const ChainHandle& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_feedMutex);
        if (!m_feeding)
            return;
        m_feed.push_back(frame);
        if (m_drainQueued)
            return;
        m_drainQueued = true;
    }
    // By name: Qt then makes the call's event itself. A functor made here would be written
    // in this thread and read in the recorder's through Qt's hand-over, which the thread
    // sanitizer cannot see into, and be reported as a race.
    QMetaObject::invokeMethod(this, "slotDrainFeed", Qt::QueuedConnection);
}

void ModelWorkerThread::slotDrainFeed()
{
    std::vector<ChainHandle> batch;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_feedMutex);
            if (m_feed.empty()) {
                m_drainQueued = false;
                return;
            }
            batch.swap(m_feed);
        }
        // At most half of what was queued at a time: a queue that holds all the unit's
        // ring would otherwise leave the unit idle until the last frame of it is written.
        const size_t chunk = std::clamp<size_t>(batch.size() / 2, 1, size_t(framesPerRelease));
        for (size_t done = 0; done < batch.size();) {
            const size_t end = std::min(batch.size(), done + chunk);
            recordFrames(batch.data() + done, end - done);
            // Newest first: the oldest one's drop then frees the written frames in one go,
            // and the unit hears of them once.
            for (size_t k = end; k > done; --k)
                batch[k - 1].reset();
            done = end;
        }
        batch.clear();
    }
}

void ModelWorkerThread::stopFeed()
{
    std::vector<ChainHandle> left;
    std::lock_guard<std::mutex> lock(m_feedMutex);
    m_feeding = false;
    left.swap(m_feed);
}

bool ModelWorkerThread::isUnprepared() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_store == nullptr || m_ended;
}

ValueStore* ModelWorkerThread::takeEndedStore()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ended)
        return nullptr;
    m_ended = false;
    return std::exchange(m_store, nullptr);
}

ValueStore* ModelWorkerThread::openStore() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_store && m_store->isOpen() ? m_store : nullptr;
}

void ModelWorkerThread::run()
{
    exec();
    // What the thread did is ordered before the owner's return from shutdown() also for
    // tools that do not see the wait inside QThread.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void ModelWorkerThread::detachOwner()
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    m_owner = nullptr;
}

void ModelWorkerThread::requestShutdown()
{
    if (m_quitQueued)
        return;
    m_quitQueued = true;
    // Behind every frame already queued.
    QMetaObject::invokeMethod(this, "slotDrainAndQuit", Qt::QueuedConnection);
}

void ModelWorkerThread::shutdown()
{
    requestShutdown();
    wait();
    std::lock_guard<std::mutex> lock(m_mutex);
}

void ModelWorkerThread::slotDrainAndQuit()
{
    // What was queued before the end is recorded; nothing is taken after it.
    slotDrainFeed();
    stopFeed();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_store && m_store->isOpen())
            m_store->close(true);
        m_store = nullptr;
        m_ended = false;
    }
    // Deleted by the main thread once the thread has ended.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    quit();
}

void ModelWorkerThread::slotRecordFrame(ChainHandle frame)
{
    recordFrames(&frame, 1);
}

void ModelWorkerThread::recordFrames(const ChainHandle* frames, size_t count)
{
    // The lock is not held across the write: only this thread ends a recording or lets
    // go of its store (a new store is prepared only once the recording has ended), and
    // the store guards itself, so the GUI thread's questions never wait behind the disk.
    PendingWrites pending;
    for (size_t k = 0; k < count; ++k) {
        const ChainHandle& frame = frames[k];
        ValueStore* store = nullptr;
        const char* bytes = *frame.frameSlot();
        // -1: appended behind the blocks written so far.
        qint64 index = -1;
        qint64 length = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_store || m_ended || !m_store->isOpen())
                break;
            if (bytes) {
                const qint64 available = frame.frameBytes();
                if (available < frameHeaderBytes || bytes[frameCompleteOffset] == 0)
                    continue;
                m_restartRequested.store(false);
                length = recordedFrameLength(bytes, available);
                if (length < 0) {
                    m_skipped.fetch_add(1);
                    if (!m_skipLogged) {
                        m_skipLogged = true;
                        logWarning(QStringLiteral("%1: a frame whose block headers do not fit its %2 bytes was not "
                                                  "recorded; later ones of this recording are skipped without a word")
                                       .arg(m_fileId)
                                       .arg(available));
                    }
                    continue;
                }
                if (m_grid.encoded) {
                    index = m_grid.storageIndex(qFromLittleEndian<qint32>(bytes + frameScanPositionOffset),
                                                qFromLittleEndian<qint32>(bytes + frameIndexPositionOffset));
                    if (index < 0)
                        continue;
                }
            }
            store = m_store;
        }
        if (!bytes) {
            writePending(pending);
            finishRecording();
            break;
        }
        if (pending.store != store)
            writePending(pending);
        pending.store = store;
        // The frame's bytes as they are: the handle holds them until the write has returned.
        pending.blocks.push_back({index, QByteArray::fromRawData(bytes, int(length))});
        pending.frameIds.push_back(frame.id());
        pending.appended.push_back(index < 0);
    }
    writePending(pending);
}

void ModelWorkerThread::writePending(PendingWrites& pending)
{
    ValueStore* store = pending.store;
    std::vector<ValueStore::Block>& blocks = pending.blocks;
    for (size_t from = 0; from < blocks.size();) {
        // Frames without a cell follow the blocks in the store, also after a lost one.
        const qint64 next = store->blockCount();
        for (size_t k = from; k < blocks.size(); ++k) {
            if (pending.appended[k])
                blocks[k].id = next + qint64(k - from);
        }
        int written = 0;
        try {
            store->writeBlocks(blocks.data() + from, int(blocks.size() - from), &written);
            m_recorded.fetch_add(qint64(blocks.size() - from));
            break;
        } catch (const Exception& e) {
            // A full disk or a store closed under the recording: the frame is lost, the
            // recording goes on with the next one, and the first loss is told once.
            m_recorded.fetch_add(written);
            const size_t lost = from + size_t(written);
            m_skipped.fetch_add(1);
            if (!m_writeFailureLogged.exchange(true)) {
                logWarning(QStringLiteral("%1: frame %2 was not recorded: %3; later failures of this recording are "
                                          "not logged")
                               .arg(m_fileId)
                               .arg(pending.frameIds[lost])
                               .arg(e.message()));
            }
            from = lost + 1;
        }
    }
    blocks.clear();
    pending.frameIds.clear();
    pending.appended.clear();
    pending.store = nullptr;
}

void ModelWorkerThread::finishRecording()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    stopFeed();
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (!m_owner)
        return; // closed saved as the thread ends
    // The worker writes the file's values and saves the store in its own thread.
    QMetaObject::invokeMethod(m_owner, "slotRecordingEnded", Qt::QueuedConnection);
}

} // namespace hmi::model
