#pragma once
// The worker node of an open file: it binds the processing unit the configuration's
// device names, pushes the configuration to it when it changes (the update cycle),
// pulls the frames the unit produces (the pump runs in the unit's thread) and hands them
// out as chain handles: to receivers of its own thread as posted events, to receivers of
// other threads as queued calls, to its recorder through the recorder's own queue, each
// frame once and in order. A frame handed back by its last holder is released to the
// unit. It owns the file's recorder thread, the item lists of the file's cursors and
// views, and the position of the newest frame.
//
// Nothing here waits on another thread while holding the tree lock: the update cycle
// reads the configuration under the lock and calls the unit after it; the pump and the
// frame releases never take the tree lock; the recorder never takes it either.

#include "model/config/modelnode.h"
#include "model/worker/fileworkerinterface.h"
#include "model/worker/framechain.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

#include <QByteArray>
#include <QEvent>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hmi {
class ValueStore;
}

namespace hmi::model {

class ConfigNode;
class FileNode;
class InspectionNode;
class ModelWorkerThread;
class PeakIntervalMeter;
class UnitPort;

// Carries a frame to a receiver of the worker node's thread.
class FrameEvent : public QEvent
{
public:
    static const QEvent::Type frameEventType = QEvent::Type(5329);
    // The handle is taken last: its count's change orders the event's other fields
    // before the receiving thread's copy of it.
    FrameEvent(const ChainHandle& frame, const QByteArray& member)
        : QEvent(frameEventType), member(member.constData(), member.size()), frame(frame)
    {
    }
    const QByteArray member;
    const ChainHandle frame;
};

class FileWorkerNode : public ModelNode<FileWorkerNode>, public FileWorkerInterface, public FrameChainOwner
{
    Q_OBJECT
public:
    // The values of the data-state leaf.
    enum DataState { NothingLoaded = 0, DataArriving = 1, DataAvailable = 2, NoFurtherAction = 3 };
    static constexpr char storedClassName[] = "model::FileWorkerNode";
    static constexpr int storedVersion = 1;
    // The run states: 0 stopped, 1 and 2 running, 3 running and recording.
    enum RunState { Stopped = 0, Running = 1, RunningAlternative = 2, Recording = 3 };
    // Ticks of the unit's timing per second.
    static constexpr float timeUnit = 1000.0f;
    // The rate a triggered (mode 1) run is given: its frames are paced by their releases.
    static constexpr float triggeredRate = 10000.0f;
    static const int cycleIntervalMs = 15;
    static const int idleWaitLimitMs = 30000;

    FileWorkerNode(hmi::param::Param* parent, const QString& name);
    ~FileWorkerNode() override;

    // The interface's update request: restart(0), which never throws here.
    void requestUpdate(bool immediate) noexcept;
    // The file is about to be removed; later requests are ignored.
    void closing(bool closing) noexcept;
    bool isClosing() const noexcept { return m_closing.load(); }
    // How many restarts were asked for (a change of the file's configuration asks).
    quint64 updateRequests() const noexcept { return m_requests.load(); }
    // How many update cycles ran.
    quint64 cycleCount() const noexcept { return m_cycles.load(); }
    // The state node of a cursor by its id; null when there is none.
    hmi::param::Param* findCursorNode(const QString& cursorId) const;

    // GUI thread, without the tree lock. Binds the unit (attaching it to this file;
    // Exception code 4 when another file holds it) and pumps its frames as it announces
    // them; null unbinds, releasing the unit first. The update cycle binds through it.
    void bindUnit(std::unique_ptr<UnitPort> unit, const QString& fileId);
    UnitPort* boundUnit() const override;

    // How the update cycle finds a device's unit by name; by default the base library's
    // registry of threaded objects. Raises Exception (code 5) when there is none.
    using UnitFinder = std::function<std::unique_ptr<UnitPort>(const QString& name)>;
    static void setUnitFinder(UnitFinder finder);

    // FileWorkerInterface.
    bool connectFrameReceiver(QObject* receiver, const char* member) override;
    bool disconnectFrameReceiver(QObject* receiver, const char* member) override;
    ChainHandle currentFrame() const override { return m_head.current(); }
    void stop(bool keepUnbound) override;
    void restart(int unused) override;
    bool isIdle() const override;
    void requestQueued() override;
    void armRecorder() override;
    double measuredRate() const override;
    void setCurrentPosition(const int* which, const double* first, const double* second) override;
    void setUnitFlag(bool flag) override;

    quint64 releasedUpTo() const;
    // Unit thread as a rule; one pump at a time.
    void pumpFrames();
    // How many frames one pump takes at most, so that a unit that keeps counting cannot
    // hold its own thread in the pump.
    static const int maxFramesPerPump = 4096;
    void releaseFrame(quint64 id) override;
    void releaseFrames(quint64 first, quint64 last) override;

    // The run state (not stored with the configuration) and the binding switch.
    hmi::param::IntLeaf* runState() const { return m_runState; }
    // The file's data state, which the views follow (`DataState`). The file sets it as
    // it loads.
    hmi::param::IntLeaf* dataState() const { return m_dataState; }
    hmi::param::BoolValueLeaf* bindingEnabled() const { return m_bindingEnabled; }
    int mode() const { return m_mode.load(); }
    double period() const { return m_period; }
    // Reports the rate that the period gives when it changes.
    void setPeriod(double period);
    double periodRate() const;
    PeakIntervalMeter* peakMeter() const { return m_peakMeter.get(); }
    QTimer* cycleTimer() const { return m_cycleTimer; }
    ModelWorkerThread* recorder() const { return m_recorder.get(); }
    hmi::param::StampParam* setupStamp() const { return m_setupStamp; }
    hmi::param::StampParam* scanStamp() const { return m_scanStamp; }
    hmi::param::StampParam* runStamp() const { return m_runStamp; }
    hmi::param::StampParam* inspectionStampA() const { return m_inspectionStampA; }
    hmi::param::StampParam* inspectionStampB() const { return m_inspectionStampB; }

    // Runs the update cycle, then waits, with the tree lock let go, until the unit is
    // idle; gives up after idleWaitLimitMs with a warning.
    void waitUntilIdle();
    // The file node's destructor calls it first: the unit is let go, the file's values
    // are written into an open recording, and the recorder is told to record what is
    // queued, save and end. Its thread is joined once the calling thread has let the
    // tree lock go (at once without it); the scratch store lives until then.
    void shutdownRecorder();

    // The acquisition setup cannot change while the unit works.
    bool validate(QString& message) const override;
    void dependencyChanged(hmi::param::Param* source) override;

signals:
    void signalConfigured();
    void signalNewFrame(hmi::model::ChainHandle frame);
    void signalRelay();
    void signalMessage(const QString& title, const QString& text);
    void signalRateChanged(double rate);

public slots:
    void slotCycleTimeout();
    void slotToggleCycle();
    // Values for the bound unit: the first and the last are taken by no unit; the middle
    // two are handed as they are to the unit's mode and to its mode value (the update
    // cycle sets both again when it starts the unit). Nothing without a bound unit.
    void slotUnitValue1(int value);
    void slotForwardA(int value);
    void slotForwardB(int value);
    void slotUnitValue2(int value);
    void slotPumpFrames();
    void slotReportMessage(const QString& text);
    void slotUpdate(bool force);
    void slotUpdate();
    void slotRelay();
    void slotPushMode();
    // The recorder met the end of the data: the file's values go into the recording,
    // which is saved and closed.
    void slotRecordingEnded();
    void slotApplyPosition();
    // Lets a triggered run make a frame for each frame handed back meanwhile.
    void slotContinueRun();
    // A restart asked for by another thread.
    void slotRestart();
    // The device's option was locked: a recording cannot go on and is stopped.
    void slotInspectionValueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using UnitActions = std::vector<std::function<void()>>;

    FileNode* file() const;
    void restartHere();
    bool planCycle(UnitActions& actions);
    void planStart(UnitActions& actions, FileNode* file, int runState);
    void planRunning(UnitActions& actions, int runState);
    // The acquisition mode: 4 or 3 encoded, else 5 for one scan that runs alone or a
    // timing value that fails, else 1.
    int chooseMode(ConfigNode* config) const;
    // Modes 4 and 5 run at the first scan's timing; the others have no period.
    void updatePeriod(ConfigNode* config);
    void planScans(UnitActions& actions, ConfigNode* config);
    void planScanSettings(UnitActions& actions, ConfigNode* config);
    void planRunSettings(UnitActions& actions, ConfigNode* config);
    void watchInspection(InspectionNode* inspection);
    void unwatchInspection();
    void prepareRecording(FileNode* file);
    void runUnitActions(UnitActions& actions);
    void reportFailure(const QString& text);
    void finishStoreLocked(ValueStore* store);
    void publishFrame(const ChainHandle& frame);
    void unbindUnitLocked();
    void pumpLocked();
    void dropReceiver(QObject* receiver);
    void notePosition(const char* frame);
    std::shared_ptr<UnitPort> unit() const;

    std::atomic<quint64> m_requests{0};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_updatePending{false};
    std::atomic<quint64> m_cycles{0};
    std::atomic<bool> m_positionPending{false};
    std::atomic<int> m_continues{0};
    std::atomic<qint32> m_scanCounts{0};
    std::atomic<qint32> m_indexCounts{0};

    // The change stamps the update cycle reads.
    hmi::param::StampParam* m_deviceStamp = nullptr;
    hmi::param::StampParam* m_setupStamp = nullptr;
    hmi::param::StampParam* m_scanStamp = nullptr;
    hmi::param::StampParam* m_runStamp = nullptr;
    hmi::param::StampParam* m_encoderStampA = nullptr;
    hmi::param::StampParam* m_encoderStampB = nullptr;
    hmi::param::StampParam* m_inspectionStampA = nullptr;
    hmi::param::StampParam* m_inspectionStampB = nullptr;
    hmi::param::IntLeaf* m_runState = nullptr;
    hmi::param::IntLeaf* m_dataState = nullptr;
    hmi::param::BoolValueLeaf* m_bindingEnabled = nullptr;

    // GUI thread, under the tree lock.
    QPointer<hmi::param::Param> m_device;
    QPointer<hmi::param::Param> m_watchedOption;
    std::atomic<int> m_unitChannels{32};
    bool m_suspended = false;
    bool m_inCycle = false;
    std::atomic<bool> m_restartPending{false};
    bool m_primed = false;
    // A run this node started has not been stopped by it.
    bool m_runStarted = false;
    // The encoder presets as the unit last had them (GUI thread).
    double m_appliedPresets[2] = {0.0, 0.0};
    // A restart ended the recording under way: its store is kept, not replaced.
    bool m_recordingCut = false;
    double m_period = -1.0;
    std::atomic<int> m_mode{1};
    QTimer* m_cycleTimer = nullptr;
    std::unique_ptr<PeakIntervalMeter> m_peakMeter;
    std::atomic<double> m_rateFactor{1.0};
    std::unique_ptr<ModelWorkerThread> m_recorder;
    QObject* m_companion = nullptr;

    const std::shared_ptr<FrameOwnerBlock> m_frameOwner;
    GuardedFrameHead m_head;
    // What the unit's data signal reaches: the node while it exists. Its lock is the
    // pump's, held by binding changes too; it is never held while waiting for the unit's
    // thread.
    struct PumpLink
    {
        std::mutex mutex;
        FileWorkerNode* node = nullptr;
    };
    const std::shared_ptr<PumpLink> m_pumpLink;
    // The recorder as the pump feeds it; guarded by the pump's lock.
    ModelWorkerThread* m_recorderFeed = nullptr;
    QMetaObject::Connection m_pumpConnection;
    QMetaObject::Connection m_statusConnection;
    // Taken last: the unit as releases and handles see it, and the release mark.
    mutable std::mutex m_unitMutex;
    std::shared_ptr<UnitPort> m_unit;
    quint64 m_releasedUpTo = 0;
    // The end of a run's data was published and has a holder still: the unit's reader
    // stays attached until that holder lets go.
    bool m_endHeld = false;
    // The run's data has ended, though its thread may still be winding down: a cycle
    // meanwhile must not arm a recording, which would replace the one just made.
    bool m_runDataEnded = false;
    // A member of a frame receiver: one of this node's thread is called through a posted
    // event; one of another thread has a queued connection of signalNewFrame, made once,
    // so that publishing a frame looks nothing up by name. A connection that has gone
    // (its receiver destroyed) must not be taken for the posted kind.
    struct ReceiverMember
    {
        QByteArray name;
        QMetaObject::Connection connection;
        bool posted = false;
    };
    // A receiver whose destruction watch has gone (it cut its own signals, or is being
    // destroyed) can be destroyed without telling this node: its record is stale.
    using ReceiverTable = QHash<QObject*, QList<ReceiverMember>>;
    bool isWatchedLocked(QObject* receiver) const;
    ReceiverTable::iterator forgetReceiverLocked(ReceiverTable::iterator entry);
    // Receiver to members; guarded, since the pump publishes from the unit's thread.
    mutable std::mutex m_receiversMutex;
    ReceiverTable m_receivers;
    QHash<QObject*, QMetaObject::Connection> m_receiverWatch;
};

} // namespace hmi::model
