#pragma once
// The worker node of an open file: it takes update requests from any thread (the
// configuration changed), hears that its file is closing, and holds the containers of
// the file's view and cursor state nodes. It binds a processing unit, pulls the frames
// the unit produces (the pump runs in the unit's thread) and hands them out as chain
// handles: to receivers of its own thread as posted events, to receivers of other
// threads as queued calls, each frame once and in order. A frame handed back by its
// last holder is released to the unit.

#include "model/config/modelnode.h"
#include "model/worker/framechain.h"

#include <QByteArray>
#include <QEvent>
#include <QHash>
#include <QMetaObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace hmi::model {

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

class FileWorkerNode : public ModelNode<FileWorkerNode>, public FrameChainOwner
{
public:
    static constexpr char storedClassName[] = "model::FileWorkerNode";
    static constexpr int storedVersion = 1;

    FileWorkerNode(hmi::param::Param* parent, const QString& name);
    ~FileWorkerNode() override;

    // From any thread; never blocks and never throws.
    void requestUpdate(bool immediate) noexcept;
    // The file is about to be removed; later requests are ignored.
    void closing(bool closing) noexcept;
    bool isClosing() const noexcept { return m_closing.load(); }
    quint64 updateRequests() const noexcept { return m_requests.load(); }
    // The state node of a cursor by its id; null when there is none.
    hmi::param::Param* findCursorNode(const QString& cursorId) const;

    // GUI thread. Binds the unit (attaching it to this file; Exception code 4 when
    // another file holds it) and pumps its frames as it announces them; null unbinds,
    // releasing the unit first. Raises nothing once the binding is made.
    void bindUnit(std::unique_ptr<UnitPort> unit, const QString& fileId);
    UnitPort* boundUnit() const override;
    bool isIdle() const;

    // The member (a slot or invokable taking a ChainHandle, given by name or by SLOT())
    // gets every frame from now on. A receiver is dropped as it is destroyed.
    bool connectFrameReceiver(QObject* receiver, const char* member);
    bool disconnectFrameReceiver(QObject* receiver, const char* member);
    ChainHandle currentFrame() const { return m_head.current(); }
    quint64 releasedUpTo() const;

    // Unit thread as a rule; one pump at a time.
    void pumpFrames();
    // How many frames one pump takes at most, so that a unit that keeps counting cannot
    // hold its own thread in the pump.
    static const int maxFramesPerPump = 4096;
    void releaseFrame(quint64 id) override;

    hmi::param::Param views{this, QStringLiteral("views")};
    hmi::param::Param cursors{this, QStringLiteral("cursors")};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publishFrame(const ChainHandle& frame);
    void unbindUnitLocked();
    void pumpLocked();
    void dropReceiver(QObject* receiver);

    std::atomic<quint64> m_requests{0};
    std::atomic<bool> m_closing{false};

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
    QMetaObject::Connection m_pumpConnection;
    // Taken last: the unit as releases and handles see it, and the release mark.
    mutable std::mutex m_unitMutex;
    std::shared_ptr<UnitPort> m_unit;
    quint64 m_releasedUpTo = 0;
    // Receiver to member names; guarded, since the pump publishes from the unit's thread.
    mutable std::mutex m_receiversMutex;
    QHash<QObject*, QList<QByteArray>> m_receivers;
    QHash<QObject*, QMetaObject::Connection> m_receiverWatch;
};

} // namespace hmi::model
