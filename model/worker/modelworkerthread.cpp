#include "model/worker/modelworkerthread.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/valuestore.h"
#include "model/document/fileworkernode.h"
#include "model/worker/framelayout.h"

#include <QCoreApplication>
#include <QtEndian>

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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_store = store;
    m_ended = false;
    m_grid = grid;
    m_skipLogged = false;
    m_writeFailureLogged = false;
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_store && m_store->isOpen())
            m_store->close(true);
        m_store = nullptr;
        m_ended = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_ownerMutex);
        if (m_owner)
            m_owner->disconnectFrameReceiver(this, "slotRecordFrame");
    }
    // Deleted by the main thread once the thread has ended.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    quit();
}

void ModelWorkerThread::slotRecordFrame(ChainHandle frame)
{
    // The lock is not held across the write: only this thread ends a recording or lets
    // go of its store (a new store is prepared only once the recording has ended), and
    // the store guards itself, so the GUI thread's questions never wait behind the disk.
    ValueStore* store = nullptr;
    const char* bytes = *frame.frameSlot();
    qint64 index = -1;
    qint64 length = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_store || m_ended || !m_store->isOpen())
            return;
        if (bytes) {
            const qint64 available = frame.frameBytes();
            if (available < frameHeaderBytes || bytes[frameCompleteOffset] == 0)
                return;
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
                return;
            }
            if (m_grid.encoded) {
                index = m_grid.storageIndex(qFromLittleEndian<qint32>(bytes + frameScanPositionOffset),
                                            qFromLittleEndian<qint32>(bytes + frameIndexPositionOffset));
                if (index < 0)
                    return;
            }
        }
        store = m_store;
    }
    if (!bytes) {
        finishRecording();
        return;
    }
    // The frame's bytes as they are: the handle holds them until the write has returned.
    const QByteArray data = QByteArray::fromRawData(bytes, int(length));
    try {
        if (index < 0)
            index = store->blockCount();
        store->writeBlock(index, data);
        m_recorded.fetch_add(1);
    } catch (const Exception& e) {
        // A full disk or a store closed under the recording: the frame is lost, the
        // recording goes on with the next one, and the first loss is told once.
        m_skipped.fetch_add(1);
        if (!m_writeFailureLogged.exchange(true)) {
            logWarning(QStringLiteral("%1: frame %2 was not recorded: %3; later failures of this recording are "
                                      "not logged")
                           .arg(m_fileId)
                           .arg(frame.id())
                           .arg(e.message()));
        }
    }
}

void ModelWorkerThread::finishRecording()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (!m_owner)
        return; // closed saved as the thread ends
    m_owner->disconnectFrameReceiver(this, "slotRecordFrame");
    // The worker writes the file's values and saves the store in its own thread.
    QMetaObject::invokeMethod(m_owner, "slotRecordingEnded", Qt::QueuedConnection);
}

} // namespace hmi::model
