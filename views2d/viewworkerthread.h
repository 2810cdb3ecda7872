#pragma once
// A view's worker thread: it owns the view's sample path (its stages, built on the worker
// thread from the view kind's stage factories) and applies each result to the view under
// the view lock. Without data the path is a plain chain fed by the file's frame source;
// with data (a stored file) a source stage leads it and reads the frames the view asks
// for. Requests arrive as queued calls; bursts of refreshes or recomputes cost one run.
//
//     auto* worker = new ViewWorkerThread(view, factories, leadStageMode);
//     worker->start();
//     QMetaObject::invokeMethod(worker, "postRefresh", Qt::QueuedConnection);
//     worker->stop();                      // then delete it

#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/amplitudestages.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/samples/sourcestage.h"

#include "model/worker/framechain.h"
#include "model/worker/unitrecords.h"

#include <QList>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <mutex>
#include <vector>

namespace hmi::model {
class ViewNode;
}

namespace hmi::views2d {

class BufferStage;
class StagePipeline;
class ViewBase;

// What the integer scan and index positions of frames and results are divided by before
// they become positions of the view node or the view: counts per unit.
inline constexpr float frameScaleFactor = float(hmi::model::countsPerUnit);

// Makes one stage of a view kind's sample path; the view kinds hand a list of them to the
// view base. stageCode() is the value the view keeps from its first and last factory.
class StageFactory
{
public:
    virtual ~StageFactory();
    virtual BufferStage* create() const = 0;
    virtual int stageCode() const = 0;
};

// A factory over the stage table (stagecreators.h).
class NamedStageFactory : public StageFactory
{
public:
    NamedStageFactory(const QString& stageName, int code);
    BufferStage* create() const override;
    int stageCode() const override { return m_code; }

private:
    QString m_stageName;
    int m_code;
};

// The parameter record of one stage: a SourceSettings, DecoderSettings,
// AccumulatorSettings or AmplitudeSettings, handed to the stage that takes that type;
// an empty variant leaves the stage as it is.
using StageRecord = QVariant;
// False when the stage takes no record of that type.
bool applyStageRecord(BufferStage* stage, const StageRecord& record);

class ViewWorkerThread : public QThread
{
    Q_OBJECT
public:
    // The factories stay the caller's and must outlive the worker.
    ViewWorkerThread(ViewBase* view, const QList<StageFactory*>& factories, bool leadStageMode);
    // Does not stop the thread: the owner calls stop() first.
    ~ViewWorkerThread() override;

    // Cuts every connection of the worker, ends its event loop after the slot that runs
    // and waits for the thread. Queued calls not yet served are dropped.
    void stop();
    // resultApplied to the host's slot (SLOT() text); false when refused.
    bool connectListener(QObject* host, const char* slot);
    void disconnectListener(QObject* host);
    // Any thread: the stage records of one request, which the worker applies in their
    // order (the lead record only on a lead-stage chain, as setLeadChainParameters);
    // false when the call could not be queued.
    bool postChainParameters(QVariant lead, QVariant first, QVariant middle, QVariant last);

    bool isLeadStageMode() const { return m_leadStageMode; }
    int pendingRefreshes() const { return m_pendingRefreshes.load(); }
    int pendingRecomputes() const { return m_pendingRecomputes.load(); }
    int pendingCursorRefreshes() const { return m_pendingCursorRefreshes.load(); }
    // The stages of the running chain, 0 before it is built and after it is gone.
    int stageCount() const { return m_stageCount.load(); }
    // How many frames reached the first stage, and how many refreshes and recomputes ran.
    int framesTaken() const { return m_framesTaken.load(); }
    int refreshesRun() const { return m_refreshesRun.load(); }
    int recomputesRun() const { return m_recomputesRun.load(); }
    // How many times the held result went to the cursors alone, the picture left as it was.
    int cursorRefreshesRun() const { return m_cursorRefreshesRun.load(); }
    // Whether the worker was subscribed to the file's frames, which it is no longer
    // counted as. Caller holds the tree lock, under which the subscription is made.
    bool takeSubscription() { return m_subscribed.exchange(false); }
    // A view that shows only the newest frame skips every frame that has a successor.
    void setNewestFrameOnly(bool newestOnly) { m_newestFrameOnly = newestOnly; }
    // The result table last applied (its samples owned); empty after an empty result.
    // Caller holds the view lock.
    const QList<SampleBuffer>& heldResults() const { return m_held; }

signals:
    // After each result, empty or not, has been applied to the view (worker thread).
    void resultApplied();

public slots:
    void postRefresh();
    void postRecompute();
    // The held result to the view's cursors, then a repaint of the host: no result is
    // applied. Without a held result, or with a chain that has no result of its own, a
    // refresh; while a new result is on its way (the held one is out of date, or a
    // refresh or a recompute waits), nothing: the coming result serves the cursors.
    void postCursorRefresh();
    void doRefresh();
    void doRecompute();
    void doCursorRefresh();
    void setChainParameters(const QVariant& first, const QVariant& middle, const QVariant& last);
    void setLeadChainParameters(const QVariant& lead, const QVariant& first, const QVariant& middle,
                                const QVariant& last);
    void subscribeToFrames();
    void takeFrame(hmi::model::ChainHandle frame);
    void applyResult(const hmi::views2d::SampleBuffer& buffer);
    void applyResultList(const QList<hmi::views2d::SampleBuffer>& buffers);

protected:
    void run() override;

private slots:
    void takeChainParameters();

private:
    struct ChainParameters
    {
        QVariant lead;
        QVariant first;
        QVariant middle;
        QVariant last;
    };
    bool post(std::atomic<int>& counter, const char* slot);
    void applyResults(const QList<SampleBuffer>& buffers, bool single);
    // The frame's positions into the view node, and the followed cursor's first point to
    // them while it follows the view. Caller holds the tree lock.
    void recordFramePosition(hmi::model::ViewNode* node, const hmi::model::ChainHandle& frame);
    // The scan and index positions a result was taken at become the view's current
    // position while the cursor the view follows tracks the positions, the scan position
    // wrapped by the encoder setup. Caller holds the view lock, not the tree lock.
    void followResultPosition(const SampleBuffer& buffer);

    ViewBase* const m_view;
    const QList<StageFactory*> m_factories;
    const bool m_leadStageMode;
    // Worker thread only.
    StagePipeline* m_chain = nullptr;
    QList<SampleBuffer> m_held;
    bool m_heldSingle = true;
    bool m_heldStale = true;

    std::atomic<int> m_pendingRefreshes{0};
    std::atomic<int> m_pendingRecomputes{0};
    std::atomic<int> m_pendingCursorRefreshes{0};
    std::atomic<int> m_stageCount{0};
    std::atomic<int> m_framesTaken{0};
    std::atomic<int> m_refreshesRun{0};
    std::atomic<int> m_recomputesRun{0};
    std::atomic<int> m_cursorRefreshesRun{0};
    std::atomic<bool> m_newestFrameOnly{false};
    std::atomic<bool> m_subscribed{false};
    // The records travel under our own mutex, not as a queued call's arguments: Qt's
    // hand-over of those is invisible to the thread sanitizer. Moved in, so that the
    // worker alone destroys them.
    std::mutex m_parametersMutex;
    std::vector<ChainParameters> m_pendingParameters;
};

// Registers the records the worker's queued calls carry (once per process; the view base
// calls it).
void registerViewWorkerTypes();

} // namespace hmi::views2d

Q_DECLARE_METATYPE(hmi::views2d::SourceSettings)
Q_DECLARE_METATYPE(hmi::views2d::AccumulatorSettings)
Q_DECLARE_METATYPE(hmi::views2d::AmplitudeSettings)
