#pragma once
// The recorder of one open file: a thread with its own event loop that receives every
// frame the file's worker publishes while a recording runs and writes the frame's
// bytes into the recording store, appended or at the encoder cell of the frame's
// positions. It never takes the tree lock: the worker reads the configuration (in the
// GUI thread) and hands over the store and a copy of the encoder grid, so that the
// worker may wait for the recorder's queue to drain whatever it holds.
//
// The worker's pump offers each frame to the recorder's own queue; the recorder is woken
// once for whatever arrives until it has taken it, writes every queued frame in a row
// and hands the frames back to the unit a batch at a time. Frames that came one event
// each would cost the pump an event and a wake-up per frame, and the unit a wake-up per
// frame handed back, which takes the processor from the recorder each time.

#include "base/valuestore.h"
#include "model/worker/framechain.h"
#include "model/worker/unitrecords.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>


namespace hmi::model {

class FileWorkerNode;

class ModelWorkerThread : public QThread
{
    Q_OBJECT
public:
    static constexpr char threadSuffix[] = ":recorder";

    // Starts the thread at the lowest priority; the object lives in it.
    ModelWorkerThread(FileWorkerNode* owner, const QString& fileId);
    // Shuts down first when that was not done.
    ~ModelWorkerThread() override;

    // GUI thread. Records into store from the next frame offered on; encoded frames go
    // to the grid's cells. Frames offered before are dropped.
    void prepare(ValueStore* store, const EncoderGrid& grid);
    // Any thread; the worker's pump, in frame order. Queues the frame while a recording
    // takes frames (from prepare() to the end of the data or the shutdown), else does
    // nothing. Never waits for the recorder.
    void offerFrame(const ChainHandle& frame);
    bool isUnprepared() const;
    // The store of a recording that has ended and still waits to be saved; null else.
    ValueStore* takeEndedStore();
    // The store being recorded into, or that waits to be saved; null else.
    ValueStore* openStore() const;
    void setRestartRequested(bool requested) { m_restartRequested.store(requested); }
    bool restartRequested() const { return m_restartRequested.load(); }
    qint64 recordedFrames() const { return m_recorded.load(); }
    qint64 skippedFrames() const { return m_skipped.load(); }

    // The owner goes: the recorder calls it no more. A recording that ends after this is
    // saved by the recorder itself (the owner has written the file's values already).
    void detachOwner();
    // Queues the end behind every frame already queued: what is queued is recorded, an
    // open store is closed saved and the thread ends. Returns at once.
    void requestShutdown();
    // requestShutdown(), then waits until the thread has ended. The caller has stopped
    // the frames first and holds no lock the queued frames' senders may need.
    void shutdown();

    // How many queued frames are written together and then handed back to the unit at
    // most; at most half of those queued.
    static const int framesPerRelease = ValueStore::maxBlocksPerWrite;

public slots:
    // Records one frame outside the queue.
    void slotRecordFrame(hmi::model::ChainHandle frame);

protected:
    void run() override;

private slots:
    void slotDrainAndQuit();
    // Records the queue's frames until it is empty.
    void slotDrainFeed();

private:
    // The frames of one batch on their way to the store.
    struct PendingWrites
    {
        ValueStore* store = nullptr;
        std::vector<ValueStore::Block> blocks;
        std::vector<quint64> frameIds;
        // Appended behind the blocks in the store, rather than at an encoder cell.
        std::vector<bool> appended;
    };
    // Recorder thread: records the frames in order, writing those that go to the store
    // together; an end of the data ends the recording and the frames after it are left.
    void recordFrames(const ChainHandle* frames, size_t count);
    void writePending(PendingWrites& pending);
    void stopFeed();
    void finishRecording();

    // Cleared by detachOwner(); the owner is called under the lock only.
    std::mutex m_ownerMutex;
    FileWorkerNode* m_owner;
    const QString m_fileId;
    mutable std::mutex m_mutex;
    ValueStore* m_store = nullptr; // guarded
    bool m_ended = false;          // guarded: the end-of-data element came
    EncoderGrid m_grid;            // guarded
    bool m_skipLogged = false;     // guarded
    std::atomic<bool> m_writeFailureLogged{false};
    std::atomic<bool> m_restartRequested{false};
    std::atomic<qint64> m_recorded{0};
    std::atomic<qint64> m_skipped{0};
    bool m_quitQueued = false; // GUI thread

    std::mutex m_feedMutex;
    std::vector<ChainHandle> m_feed; // guarded by m_feedMutex, like the two below
    bool m_feeding = false;
    // A drain is queued that has not yet found the queue empty.
    bool m_drainQueued = false;
};

} // namespace hmi::model
