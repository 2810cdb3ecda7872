#pragma once
// The one lock that guards the whole parameter tree. Every reader and writer of the
// tree holds a ParamSysLocker on its stack. The lock is recursive for its owner
// thread: only the outermost acquisition takes the mutex and opens a transaction,
// and only the outermost release delivers the changes collected meanwhile
// (validated, then committed or rolled back as one unit).

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <vector>

namespace hmi::param {

class Param;
class ParamSysLocker;

// What every acquire and release of the lock reads, kept where the locker's inline
// members see it: a tree read takes the lock tens of times per node it touches. The owner
// is read without the mutex: a thread can only ever find its own token there if it wrote
// it itself while holding the mutex. Only the owner writes the depth.
namespace lockstate {
extern std::atomic<const void*> ownerToken;
extern std::atomic<int> depth;
// Its address identifies the calling thread, faster than QThread::currentThread().
extern __thread char threadToken __attribute__((tls_model("initial-exec")));

inline bool ownedHere()
{
    return ownerToken.load(std::memory_order_relaxed) == &threadToken;
}
} // namespace lockstate

class ParamSys : public QObject
{
    Q_OBJECT
public:
    enum LockState {
        Unlocked = 0,
        Locked = 2,
        ReplacingFileEntry = 3, // node removal then does not notify the removed nodes' observers
        Validating = 4,
        Committing = 5,
        RollingBack = 6
    };

    // The QObject that sends signalStatusMessage.
    static ParamSys* instance();

    // Slow path of the acquire; called by the locker.
    static void lock(const ParamSysLocker& locker);
    // Called on the calling thread before every outermost acquisition (null: none), so
    // that code holding locks of its own can check their order; answers the one replaced.
    using AcquireHook = void (*)();
    static AcquireHook setAcquireHook(AcquireHook hook);
    // Outermost release: delivers pending changes, then frees the lock.
    static void unlock();
    // Releases the lock whatever the nesting, so that a worker thread can let posted
    // events run; reacquire() takes it again as a new transaction at the same depth.
    // Parked depths are kept per thread as a stack: what runs between a park and its
    // reacquire may take the lock and park it again, and each reacquire takes back the
    // latest park of its thread.
    static void releaseAll();
    static void reacquire();

    static int state();
    static void setState(int state);
    static bool isLocked();
    static bool ownsLock();
    static int depth();
    static quint64 transactionId();
    static bool lockerFlag();

    static Param* rootNode();
    static void setRootNode(Param* root);
    // The root "System" (RootParam), built and deleted under the lock by the start-up
    // and shut-down of the parameter system; deleting a missing root only clears it.
    static void createRoot();
    static void destroyRoot();
    static bool hasRoot() { return rootNode() != nullptr; }

    // Status-bar style receivers, called on their own thread after the release.
    static bool connectQueued(const QObject* receiver, const char* member);
    static bool disconnectQueued(const QObject* receiver, const char* member);

    // Pending changes of the running transaction (owner thread only). With mayWaitApart,
    // a node whose commit is plain (Param::setPlainCommit), that no receiver of its
    // signals hears and that is not validated at delivery waits apart from the others:
    // its commit is only the marking of its ancestors, done from its parent, so that a
    // change of tens of thousands of such nodes does not read each of them again. The
    // answer is false for such a node: it stays unmarked (isChanged() still answers
    // true). A rollback reverts it with the others.
    static bool queueChange(Param* node, bool mayWaitApart = false);
    // Whether the node waits apart in the running transaction (owner thread only).
    static bool isQueuedApart(const Param* node);
    // Makes a node that waits apart an ordinary pending change (marked changed): for what
    // reads the node at its commit after all (a new parent, a receiver, its removal, a
    // commit that does more than touch the transaction).
    static void queueInOrder(Param* node);
    static void dropPending(Param* node);
    // Removes the node from the pending changes if it is there, without a word: a node
    // that goes away must never be left behind in them.
    static void forgetPending(Param* node);
    static bool isChangePending(Param* node);
    static bool hasPendingNotifications();
    static int pendingCount();

    // Delivery, on the owner thread under the lock. Callers that must know the
    // outcome before they go on use these instead of waiting for the release.
    static bool validatePending(QString& message);
    static bool pendingValid();
    static bool deliverNotifications();
    static void commitPending();
    static void discardPending();

    // Change journals: the undo history of a subtree, see ParamJournal.
    static void openJournal(Param* root);
    static void closeJournal(Param* root);
    static int journalSize(Param* root);
    // Whether the subtree differs from the state of the last open or reset.
    static bool isJournalModified(Param* root);
    static bool connectJournal(Param* root, const QObject* receiver, const char* member);
    static void resetJournal(Param* root);
    static Param* setJournalPaused(Param* node, bool paused, bool searchAncestors);
    static bool undo(Param* root);
    // ParamJournal::replay; throws (code 5) when root has no journal.
    static bool replayJournal(Param* root);
    static void setJournalsSuspended(bool suspended);
    // Removes the entry at index of the "files" section and appends a fresh one,
    // without telling the removed nodes' observers.
    static void replaceFileEntry(int index);

    // A committed node and its parent as they were at its commit, so that the journals'
    // look at the changes reads no node a second time.
    struct CommittedNode
    {
        const Param* node;
        const Param* parent;
    };

signals:
    void signalStatusMessage(const QString& message, int timeout);

private:
    ParamSys() = default;
    static void recordJournals(const std::vector<CommittedNode>& committed);
};

// The scoped guard of the tree lock. The flag is recorded by the outermost
// acquisition; nothing reads it back.
class ParamSysLocker
{
public:
    explicit ParamSysLocker(bool flag = true)
        : m_flag(flag)
    {
        if (!lockstate::ownedHere())
            ParamSys::lock(*this);
        lockstate::depth.store(lockstate::depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    ~ParamSysLocker()
    {
        const int depth = lockstate::depth.load(std::memory_order_relaxed);
        // A release the acquisitions do not balance would unlock another thread's lock or
        // leave the mutex held for good.
        Q_ASSERT(depth >= 1 && lockstate::ownedHere());
        if (depth == 1)
            ParamSys::unlock();
        else if (depth > 1)
            lockstate::depth.store(depth - 1, std::memory_order_relaxed);
    }
    ParamSysLocker(const ParamSysLocker&) = delete;
    ParamSysLocker& operator=(const ParamSysLocker&) = delete;

    bool flag() const { return m_flag; }
    // The tree root; null before the tree is built and after it is gone.
    Param* root() const;

private:
    bool m_flag;
};

// Parks the tree lock for a scope when the calling thread owns it (releaseAll), and takes
// it back when the scope ends, also by an exception (reacquire): for a wait on a thread
// that itself takes the lock.
class ParamSysParking
{
public:
    ParamSysParking()
        : m_parked(ParamSys::ownsLock())
    {
        if (m_parked)
            ParamSys::releaseAll();
    }
    ~ParamSysParking()
    {
        if (m_parked)
            ParamSys::reacquire();
    }
    ParamSysParking(const ParamSysParking&) = delete;
    ParamSysParking& operator=(const ParamSysParking&) = delete;

private:
    bool m_parked;
};

} // namespace hmi::param
