#include "param/paramsys.h"
#include "param/unlockedwork.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/param.h"
#include "param/param_p.h"

#include <mutex>
#include <QThread>

#include <atomic>
#include <vector>

namespace hmi::param {

// The nodes changed in the running transaction, in the order they changed. Each node
// keeps its own place in the list, so that queueing, leaving and the question whether a
// node is pending touch only the node and the list's end. A node that leaves empties its
// place: places are never given to another node before the list is cleared, so a pass
// over the list finds a place's node gone (or still there) without ever reading a node
// that may have been deleted.
//
// A node whose commit is plain and that nobody hears at its commit may wait apart instead,
// with the parent it had: its commit is then the marking of that parent's ancestors, and
// its leaving is the clearing of the list, neither of which reads the node. Its place
// keeps naming it only while the list has not been cleared: the node's own record of the
// place is left as it is and checked against the list.
class PendingChanges
{
public:
    // False when the node waits apart (or waited apart already).
    bool insert(Param* node, bool mayWaitApart)
    {
        if (node->h.pendingPosition >= 0)
            return true;
        if (waitsApart(node))
            return false;
        if (m_nodes.empty() && m_apart.empty())
            m_layout = validationLayout();
        const bool validated = validatedAtDelivery(node);
        if (mayWaitApart && !validated && node->h.plainCommit
            && node->h.connectedSignals.load(std::memory_order_relaxed) == 0) {
            // The children that waited apart just before it need not mark it: its own
            // commit marks from its parent (a leaf's coordinate set, its point).
            for (size_t k = m_apart.size(); k-- > 0 && m_apart[k].parent == node;)
                m_apart[k].parentPlace = m_apart.size();
            node->h.pendingPosition = apartPlace(m_apart.size());
            m_apart.push_back({node, node->h.parent, noPlace});
            ++m_live;
            return false;
        }
        if (validated)
            m_checked.push_back(m_nodes.size());
        node->h.pendingPosition = int(m_nodes.size());
        m_nodes.push_back(node);
        ++m_live;
        return true;
    }

    bool remove(Param* node)
    {
        const int position = node->h.pendingPosition;
        if (position < 0) {
            if (!waitsApart(node))
                return false;
            m_apart[apartIndex(position)].node = nullptr;
            node->h.pendingPosition = -1;
            --m_live;
            return true;
        }
        m_nodes[size_t(position)] = nullptr;
        node->h.pendingPosition = -1;
        --m_live;
        return true;
    }

    // Only for a live node.
    bool contains(const Param* node) const { return node->h.pendingPosition >= 0 || waitsApart(node); }
    bool waitsApart(const Param* node) const
    {
        const int position = node->h.pendingPosition;
        if (position > -2)
            return false;
        const size_t index = apartIndex(position);
        return index < m_apart.size() && m_apart[index].node == node;
    }
    // Makes a node that waits apart an ordinary pending change, marked changed.
    void joinOrdinary(Param* node)
    {
        if (!remove(node))
            return;
        insert(node, false);
        node->h.changed = true;
    }
    // Makes every node that waits apart an ordinary pending change: before a rollback,
    // which reverts each node, and before a validation pass that asks every node anew.
    void joinAllOrdinary()
    {
        for (size_t i = 0; i < m_apart.size(); ++i)
            if (Param* node = m_apart[i].node)
                joinOrdinary(node);
        m_apart.clear();
    }
    // The commit of the nodes waiting apart, those of this moment (up to end): their
    // parents' ancestors are marked, and each is added to the committed nodes. Stops when
    // a receiver of the marking delivered the changes itself (generation).
    template <typename Committed>
    void commitApart(size_t end, quint64 generation, Committed& committed)
    {
        const Param* lastParent = nullptr;
        const Param* lastAhead = nullptr;
        for (size_t i = 0; i < end && i < m_apart.size() && m_generation == generation; ++i) {
            // The parents lie apart from each other, as their nodes do. The parent of a
            // node that left may have gone with it.
            if (i + prefetchDistance < m_apart.size() && m_apart[i + prefetchDistance].node) {
                const Param* ahead = m_apart[i + prefetchDistance].parent;
                if (ahead && ahead != lastAhead) {
                    lastAhead = ahead;
                    ahead->prefetch();
                }
            }
            const Apart entry = m_apart[i];
            if (!entry.node)
                continue;
            committed.push_back({entry.node, entry.parent});
            // Siblings wait one after another: their parent is marked once.
            if (entry.parent && entry.parent != lastParent && !parentCommitsApart(entry, end)) {
                lastParent = entry.parent;
                entry.parent->markAncestors();
            }
        }
    }
    // The places handed out so far among the nodes waiting apart.
    size_t apartEnd() const { return m_apart.size(); }
    // What the nodes waiting apart beyond a place add to the committed nodes.
    template <typename Committed>
    void appendApart(size_t from, Committed& committed) const
    {
        for (size_t i = from; i < m_apart.size(); ++i)
            if (m_apart[i].node)
                committed.push_back({m_apart[i].node, m_apart[i].parent});
    }
    bool isEmpty() const { return m_live == 0; }
    int size() const { return m_live; }

    // The places handed out so far; a pass over the changes of a moment runs up to it.
    size_t end() const { return m_nodes.size(); }
    // The node at a place, or null when it left.
    Param* at(size_t position) const { return position < m_nodes.size() ? m_nodes[position] : nullptr; }
    // Counts the clears: a hook that delivers the changes itself ends the pass it ran in,
    // whose places then belong to other nodes.
    quint64 generation() const { return m_generation; }

    // Asks for the memory of the node some places ahead of a pass. Tens of thousands of
    // nodes do not stay in the cache from one pass to the next, so a pass that asks ahead
    // waits for many at once instead of one after the other: far enough ahead for the
    // memory to arrive in time, near enough for it to be still there when its turn comes.
    void prefetchAhead(size_t position, size_t end) const
    {
        const size_t ahead = position + prefetchDistance;
        if (ahead < end && ahead < m_nodes.size())
            if (const Param* node = m_nodes[ahead])
                node->prefetch();
    }
    // The same for a pass over the nodes to validate (checkedAt), at its index-th.
    void prefetchCheckedAhead(size_t index, size_t end) const
    {
        const size_t ahead = index + prefetchDistance;
        if (ahead < m_checked.size() && m_checked[ahead] < end)
            if (const Param* node = m_nodes[m_checked[ahead]])
                node->prefetch();
    }

    // Whether the places of the nodes to validate, taken as each node was queued, still
    // name exactly those: no validation mode was set and no node changed its parent since
    // the first node of the transaction was queued.
    bool checksHold() const { return m_layout == validationLayout(); }
    // The places of the nodes whose validation was enabled when they were queued, in
    // their order.
    size_t checkedCount() const { return m_checked.size(); }
    size_t checkedAt(size_t index) const { return m_checked[index]; }

    // Leaves every node, unmarked so that its next change queues it again. The nodes
    // waiting apart are left without being read.
    void dropAll()
    {
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (Param* node = m_nodes[i]) {
                prefetchAhead(i, m_nodes.size());
                node->h.pendingPosition = -1;
                node->clearChanged();
            }
        }
        clear();
    }

    // Starts over once nothing is left (the places of the nodes that left are free again).
    void clear()
    {
        m_nodes.clear(); // keeps its capacity for the next transaction
        m_checked.clear();
        m_apart.clear();
        m_memoParent = nullptr;
        m_live = 0;
        ++m_generation;
    }

private:
    static constexpr size_t prefetchDistance = 24;

    struct Apart
    {
        Param* node;
        Param* parent;
        // Where the parent waits apart, queued right after its children; noPlace when
        // it does not.
        size_t parentPlace;
    };
    static constexpr size_t noPlace = ~size_t(0);

    // Whether the parent's own entry, in this pass, marks from the parent's parent: what
    // marking from the parent adds is then only the parent's own stamp, which nobody
    // hears (it waits apart only without receivers).
    bool parentCommitsApart(const Apart& entry, size_t end) const
    {
        return entry.parentPlace < end && entry.parentPlace < m_apart.size()
            && m_apart[entry.parentPlace].node == entry.parent;
    }
    static int apartPlace(size_t index) { return -2 - int(index); }
    static size_t apartIndex(int place) { return size_t(-2 - place); }

    // Asked while the node is at hand, as it is queued: a change of tens of thousands of
    // nodes below a part of the tree that is not validated (a file's cursors) then leaves
    // them alone in the validation pass. Siblings are queued one after another: their
    // parent's chain is asked once.
    bool validatedAtDelivery(const Param* node)
    {
        const int mode = node->h.validationMode;
        if (mode != Param::InheritValidation)
            return mode == Param::ValidationOn;
        const Param* parent = node->h.parent;
        if (!parent)
            return true;
        if (parent != m_memoParent || m_memoLayout != validationLayout()) {
            m_memoParent = parent;
            m_memoLayout = validationLayout();
            m_memoEnabled = parent->isValidationEnabled();
        }
        return m_memoEnabled;
    }

    std::vector<Param*> m_nodes;
    std::vector<size_t> m_checked;
    std::vector<Apart> m_apart;
    int m_live = 0;
    quint64 m_generation = 0;
    quint64 m_layout = 0;
    const Param* m_memoParent = nullptr;
    quint64 m_memoLayout = 0;
    bool m_memoEnabled = true;
};

namespace lockstate {
// Constant-initialised, so they exist before any static initialiser of any library runs.
std::atomic<const void*> ownerToken{nullptr};
std::atomic<int> depth{0};
__thread char threadToken __attribute__((tls_model("initial-exec")));
} // namespace lockstate

namespace {

using lockstate::ownerToken;
using lockstate::threadToken;

// The number of the running transaction, read by every commit of every node (twice).
std::atomic<quint64> transactionCounter{0};

// A list a delivery fills and empties on every commit, taken from a pool and given back
// with its storage, so that a transaction of many nodes does not hand large blocks back
// to the allocator each time. A hook that delivers again takes another list.
template <typename List>
class ScratchList
{
public:
    explicit ScratchList(std::vector<List>& pool)
        : m_pool(pool)
    {
        if (!pool.empty()) {
            list = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~ScratchList()
    {
        list.clear();
        m_pool.push_back(std::move(list));
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

    List list;

private:
    std::vector<List>& m_pool;
};

struct LockData
{
    std::mutex mutex; // visible to the thread sanitizer, unlike QMutex
    std::atomic<int> state{ParamSys::Unlocked};
    bool lockerFlag = false;
    PendingChanges pending;
    std::atomic<Param*> root{nullptr}; // also read without the lock (hasRoot)
    std::vector<std::vector<ParamSys::CommittedNode>> spareCommittedLists;
};

LockData& lockData()
{
    static LockData data;
    return data;
}

// Per thread, so that two threads parking the lock in turn cannot overwrite each other,
// and a stack, so that a thread may park the lock again while it holds it between a
// park and its reacquire (a worker letting posted events run that take the lock and
// park it themselves).
thread_local std::vector<int> parkedDepths;

// What runUnlocked() was asked for while the thread held the lock.
thread_local std::vector<std::function<void()>> unlockedActions;

void runUnlockedActions()
{
    // An action may take the lock and release it again: that release runs what was
    // queued meanwhile, and this loop the rest.
    while (!unlockedActions.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(unlockedActions);
        for (std::function<void()>& action : actions) {
            try {
                action();
            } catch (const Exception& e) {
                logError(QStringLiteral("Work left for after the tree lock failed: %1").arg(e.message()));
            } catch (const std::exception& e) {
                logError(QStringLiteral("Work left for after the tree lock failed: %1").arg(QString::fromLocal8Bit(e.what())));
            }
        }
    }
}

void takeMutex(bool flag)
{
    LockData& s = lockData();
    s.mutex.lock();
    transactionCounter.fetch_add(1, std::memory_order_relaxed);
    s.state.store(ParamSys::Locked, std::memory_order_relaxed);
    s.lockerFlag = flag;
    ownerToken.store(&threadToken, std::memory_order_relaxed);
}

void setDepth(int depth)
{
    lockstate::depth.store(depth, std::memory_order_relaxed);
}

int currentDepth()
{
    return lockstate::depth.load(std::memory_order_relaxed);
}

void logHookFailure(const char* hook, Param* node, const QString& what)
{
    logError(QStringLiteral("%1 of %2 failed: %3").arg(QLatin1String(hook), node->path(), what));
}

// The text of the exception being handled; call only inside a catch block.
QString currentExceptionText()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

// Runs one commit or revert hook; a throwing hook (whatever it throws) is logged and
// its node left unchanged-marked, so that one faulty node cannot stop the delivery of
// the others. A hook that deleted its own node before throwing is only logged.
template <typename Hook>
void runHook(const char* name, Param* node, Hook hook)
{
    const NodeDeletionWatch watch(node);
    try {
        hook();
    } catch (...) {
        const QString what = currentExceptionText();
        if (!watch.nodeDeleted()) {
            logHookFailure(name, node, what);
            node->clearChanged();
        } else {
            logError(QStringLiteral("%1 of a node that went away failed: %2").arg(QLatin1String(name), what));
        }
    }
}

// The lock state for the duration of one delivery step, and the state it leaves
// behind on every exit, exceptions included.
class StateScope
{
public:
    StateScope(int during, int after)
        : m_after(after)
    {
        ParamSys::setState(during);
    }
    ~StateScope() { ParamSys::setState(m_after); }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    const int m_after;
};

// Drops every pending node, unmarked so that its next change queues it again: the end
// of every commit, and the last resort when even a rollback failed.
void dropAllPending()
{
    lockData().pending.dropAll();
}

bool isRevertedLast(Param* node)
{
    if (node->kind() == Param::DeferredRevertKind)
        return true;
    const auto* leaf = dynamic_cast<const Leaf*>(node);
    return leaf && leaf->attribute() == Leaf::DerivedAttribute;
}

// Created on the main thread during static initialisation, before any tree exists.
[[maybe_unused]] ParamSys* const createdAtStartUp = ParamSys::instance();

} // namespace

ParamSys* ParamSys::instance()
{
    static ParamSys* const instance = new ParamSys;
    return instance;
}

Param* ParamSysLocker::root() const
{
    return ParamSys::rootNode();
}

namespace {
std::atomic<ParamSys::AcquireHook> acquireHook{nullptr};
} // namespace

ParamSys::AcquireHook ParamSys::setAcquireHook(AcquireHook hook)
{
    return acquireHook.exchange(hook);
}

void ParamSys::lock(const ParamSysLocker& locker)
{
    if (const AcquireHook hook = acquireHook.load(std::memory_order_relaxed))
        hook();
    takeMutex(locker.flag());
}

void ParamSys::unlock()
{
    LockData& s = lockData();
    if (s.pending.isEmpty()) {
        s.pending.clear();
    } else {
        // This runs inside a destructor: nothing may leave it, and the mutex must be freed.
        try {
            deliverNotifications();
        } catch (...) {
            logCritical(QStringLiteral("Delivering parameter changes failed: %1").arg(currentExceptionText()));
            try {
                discardPending();
            } catch (...) {
                dropAllPending();
            }
        }
    }
    setDepth(0);
    ownerToken.store(nullptr, std::memory_order_relaxed);
    s.state.store(Unlocked, std::memory_order_relaxed);
    s.mutex.unlock();
    if (!unlockedActions.empty())
        runUnlockedActions();
}

void runUnlocked(std::function<void()> action)
{
    if (!action)
        return;
    unlockedActions.push_back(std::move(action));
    if (!ParamSys::ownsLock())
        runUnlockedActions();
}

void ParamSys::releaseAll()
{
    const int depth = currentDepth();
    Q_ASSERT(depth >= 1 && ownsLock());
    if (depth < 1 || !ownsLock()) {
        logError(QStringLiteral("The tree lock was parked by a thread that does not hold it"));
        return;
    }
    parkedDepths.push_back(depth);
    setDepth(1);
    unlock();
}

void ParamSys::reacquire()
{
    Q_ASSERT(!parkedDepths.empty());
    if (parkedDepths.empty()) {
        // Taking the lock with nobody to release it would block every thread for good.
        logError(QStringLiteral("The tree lock was taken back without having been parked"));
        return;
    }
    const int depth = parkedDepths.back();
    parkedDepths.pop_back();
    takeMutex(false);
    setDepth(depth);
}

int ParamSys::state()
{
    return lockData().state.load(std::memory_order_relaxed);
}

void ParamSys::setState(int state)
{
    lockData().state.store(state, std::memory_order_relaxed);
}

bool ParamSys::isLocked()
{
    return currentDepth() != 0;
}

bool ParamSys::ownsLock()
{
    return ownerToken.load(std::memory_order_relaxed) == &threadToken;
}

int ParamSys::depth()
{
    return ownsLock() ? currentDepth() : 0;
}

quint64 ParamSys::transactionId()
{
    return currentDepth() != 0 ? transactionCounter.load(std::memory_order_relaxed) : 0;
}

bool ParamSys::lockerFlag()
{
    return lockData().lockerFlag;
}

Param* ParamSys::rootNode()
{
    return lockData().root.load();
}

void ParamSys::setRootNode(Param* root)
{
    lockData().root = root;
}

bool ParamSys::connectQueued(const QObject* receiver, const char* member)
{
    return bool(connect(instance(), SIGNAL(signalStatusMessage(QString, int)), receiver, member, Qt::QueuedConnection));
}

bool ParamSys::disconnectQueued(const QObject* receiver, const char* member)
{
    return instance()->disconnect(nullptr, receiver, member);
}

bool ParamSys::queueChange(Param* node, bool mayWaitApart)
{
    return lockData().pending.insert(node, mayWaitApart);
}

bool ParamSys::isQueuedApart(const Param* node)
{
    return ownsLock() && lockData().pending.waitsApart(node);
}

void ParamSys::queueInOrder(Param* node)
{
    if (ownsLock())
        lockData().pending.joinOrdinary(node);
}

void ParamSys::dropPending(Param* node)
{
    if (!lockData().pending.remove(node))
        logError(QStringLiteral("%1 was dropped from the pending changes, but it was not pending").arg(node->objectName()));
}

void ParamSys::forgetPending(Param* node)
{
    lockData().pending.remove(node);
}

bool ParamSys::isChangePending(Param* node)
{
    if (!ownsLock()) {
        throw Exception(QCoreApplication::translate("hmi::param::ParamSys",
                                                    "Thread \"%1\" asked for pending changes without holding the tree lock")
                            .arg(QThread::currentThread()->objectName()),
                        InternalError);
    }
    return lockData().pending.contains(node);
}

bool ParamSys::hasPendingNotifications()
{
    return !lockData().pending.isEmpty();
}

int ParamSys::pendingCount()
{
    return lockData().pending.size();
}

bool ParamSys::validatePending(QString& message)
{
    const StateScope validating(Validating, state());
    PendingChanges& pending = lockData().pending;
    // A validation mode set or a parent changed since the first change: whether a node
    // waiting apart is validated is asked anew, with the others.
    if (!pending.checksHold())
        pending.joinAllOrdinary();
    // The changes of this moment: what a check queues is not asked.
    const size_t end = pending.end();
    const quint64 generation = pending.generation();
    const auto refused = [&message](const Param* node) {
        bool valid = true;
        try {
            const auto* list = node->kind() == Param::ListKind ? dynamic_cast<const ListParam*>(node) : nullptr;
            valid = list ? list->checkCount(false, &message) : node->validate(message);
        } catch (const Exception& e) {
            logError(QStringLiteral("Validating %1 failed: %2 (message so far: %3); the change is accepted")
                         .arg(node->path(), e.message(), message));
        }
        if (!valid)
            emit instance()->signalStatusMessage(message, 0);
        return !valid;
    };
    if (pending.checksHold()) {
        // Only the nodes found validated as they were queued: the others are not read.
        const size_t count = pending.checkedCount();
        for (size_t k = 0; k < count && pending.generation() == generation; ++k) {
            const size_t i = pending.checkedAt(k);
            if (i >= end)
                break;
            pending.prefetchCheckedAhead(k, end);
            if (Param* node = pending.at(i); node && refused(node))
                return false;
        }
        return true;
    }
    // Siblings follow one another in the pending list: their parent's answer is asked once.
    const Param* lastParent = nullptr;
    bool lastParentEnabled = true;
    for (size_t i = 0; i < end && pending.generation() == generation; ++i) {
        Param* node = pending.at(i);
        if (!node)
            continue;
        pending.prefetchAhead(i, end);
        bool enabled = true;
        const int mode = node->validationMode();
        if (mode != Param::InheritValidation) {
            enabled = mode == Param::ValidationOn;
        } else if (const Param* parent = node->parentParam()) {
            if (parent != lastParent) {
                lastParent = parent;
                lastParentEnabled = parent->isValidationEnabled();
            }
            enabled = lastParentEnabled;
        }
        if (enabled && refused(node))
            return false;
    }
    return true;
}

bool ParamSys::pendingValid()
{
    QString message = QCoreApplication::translate("hmi::param::ParamSys", "The change was refused: ");
    return validatePending(message);
}

bool ParamSys::deliverNotifications()
{
    const bool valid = pendingValid();
    if (valid)
        commitPending();
    else
        discardPending();
    return valid;
}

void ParamSys::commitPending()
{
    LockData& s = lockData();
    const StateScope committing(Committing, Locked);
    PendingChanges& pending = s.pending;
    ScratchList<std::vector<CommittedNode>> committed(s.spareCommittedLists);
    // One pass while each node is at hand: its commit, what the journals need of it, and
    // its leaving the pending changes. The changes of this moment only: nodes queued by
    // commit hooks are not delivered in this transaction; they are left unmarked below,
    // so that their next change queues them again. A node that a hook deleted, or took
    // away and queued anew, has left its place and is passed by.
    const size_t end = pending.end();
    const size_t apartEnd = pending.apartEnd();
    const quint64 generation = pending.generation();
    for (size_t i = 0; i < end && pending.generation() == generation; ++i) {
        Param* node = pending.at(i);
        if (!node)
            continue;
        pending.prefetchAhead(i, end);
        runHook("commit", node, [node] { node->commit(); });
        if (pending.generation() != generation || pending.at(i) != node)
            continue;
        committed.list.push_back({node, node->parentParam()});
        node->clearChanged();
        pending.remove(node);
    }
    if (pending.generation() == generation)
        pending.commitApart(apartEnd, generation, committed.list);
    // What the hooks changed is not delivered, yet it is in the tree now: the journals
    // take it with the nodes that were.
    if (pending.generation() == generation)
        pending.appendApart(apartEnd, committed.list);
    for (size_t i = 0; i < pending.end(); ++i)
        if (Param* node = pending.at(i))
            committed.list.push_back({node, node->parentParam()});
    try {
        recordJournals(committed.list);
    } catch (...) {
        dropAllPending();
        throw;
    }
    dropAllPending();
}

void ParamSys::discardPending()
{
    LockData& s = lockData();
    const StateScope rollingBack(RollingBack, Locked);
    PendingChanges& pending = s.pending;
    // The nodes waiting apart are reverted like the others.
    pending.joinAllOrdinary();
    auto revert = [&pending](size_t position) {
        Param* node = pending.at(position);
        runHook("revert", node, [node] { node->revert(); });
        // A node that deleted itself has left its place; whatever is there now is live.
        if (pending.at(position) == node) {
            node->clearChanged();
            pending.remove(node);
        }
    };

    // Lists first, from the top of the tree down: a revert may add or remove pending nodes.
    while (true) {
        size_t top = 0;
        int topDepth = -1;
        for (size_t i = 0; i < pending.end(); ++i) {
            const Param* node = pending.at(i);
            if (!node || node->kind() != Param::ListKind)
                continue;
            const int depth = node->depth(0);
            if (topDepth < 0 || depth < topDepth) {
                top = i;
                topDepth = depth;
            }
        }
        if (topDepth < 0)
            break;
        revert(top);
    }
    // Then everything ordinary, keeping back what must be reverted last; then the rest,
    // those queued by the reverts included.
    for (size_t i = 0; i < pending.end(); ++i)
        if (pending.at(i) && !isRevertedLast(pending.at(i)))
            revert(i);
    for (size_t i = 0; i < pending.end(); ++i)
        if (pending.at(i))
            revert(i);
    pending.dropAll();
}

void ParamSys::replaceFileEntry(int index)
{
    ParamSysLocker locker;
    const int previous = state();
    setState(ReplacingFileEntry);
    try {
        Param* root = rootNode();
        auto* files = root ? dynamic_cast<ListParam*>(root->findChild(QStringLiteral("files"), 0)) : nullptr;
        if (!files || index < 0 || index >= files->elementCount())
            throw Exception(QCoreApplication::translate("hmi::param::ParamSys", "There is no file entry %1 to replace")
                                .arg(index),
                            InternalError);
        files->removeElement(files->children().at(index));
        files->appendElement(QString());
    } catch (...) {
        setState(previous);
        throw;
    }
    setState(previous);
}

} // namespace hmi::param
