#include "param/paramsys.h"
#include "param/unlockedwork.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/orderedset.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/param.h"
#include "param/prefetch_p.h"

#include <mutex>
#include <QThread>

#include <atomic>
#include <vector>

namespace hmi::param {

namespace {

// The hot path of every acquire and release: constant-initialised, so they exist
// before any static initialiser of any library runs. The owner is read without the
// mutex: a thread can only ever find its own token there if it wrote it itself
// while holding the mutex. Only the owner writes the depth.
std::atomic<const void*> ownerToken{nullptr};
std::atomic<int> lockDepth{0};
// Its address identifies the calling thread, faster than QThread::currentThread().
thread_local char threadToken __attribute__((tls_model("initial-exec")));

// A node of a delivery's snapshot with its identity: a hook may delete pending nodes
// (which leave the set as they go), and a node built at the same address meanwhile has
// another identity.
struct PendingEntry
{
    Param* node;
    quint64 identity;
};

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
    std::atomic<quint64> transaction{0};
    std::atomic<int> state{ParamSys::Unlocked};
    bool lockerFlag = false;
    OrderedSet<Param> pending;
    // Counts the nodes that left the pending changes outside the delivery's own steps
    // (deleted or removed from the tree), so that a delivery only looks again at its
    // snapshot when a hook took something away.
    quint64 departures = 0;
    std::atomic<Param*> root{nullptr}; // also read without the lock (hasRoot)
    std::vector<QVector<Param*>> spareNodeLists;
    std::vector<std::vector<PendingEntry>> spareEntryLists;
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
    s.transaction.fetch_add(1, std::memory_order_relaxed);
    s.state.store(ParamSys::Locked, std::memory_order_relaxed);
    s.lockerFlag = flag;
    ownerToken.store(&threadToken, std::memory_order_relaxed);
}

void setDepth(int depth)
{
    lockDepth.store(depth, std::memory_order_relaxed);
}

int currentDepth()
{
    return lockDepth.load(std::memory_order_relaxed);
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

// Whether a node of a snapshot taken when departures was the given count is still
// pending and still the same node.
bool isStillPending(const LockData& s, quint64 departuresAtSnapshot, const PendingEntry& entry)
{
    if (s.departures == departuresAtSnapshot)
        return true;
    return s.pending.contains(entry.node) && entry.node->identity() == entry.identity;
}

// Runs one commit or revert hook; a throwing hook (whatever it throws) is logged and
// its node left unchanged-marked, so that one faulty node cannot stop the delivery of
// the others. A hook that deleted its own node before throwing is only logged.
template <typename Hook>
void runHook(const char* name, const PendingEntry& entry, Hook hook)
{
    try {
        hook();
    } catch (...) {
        const QString what = currentExceptionText();
        if (Param::liveNode(entry.identity) == entry.node) {
            logHookFailure(name, entry.node, what);
            entry.node->clearChanged();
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
    LockData& s = lockData();
    ScratchList<QVector<Param*>> nodes(s.spareNodeLists);
    s.pending.appendItemsTo(nodes.list);
    for (int i = 0; i < nodes.list.size(); ++i) {
        prefetchAhead(nodes.list, i, itself);
        nodes.list[i]->clearChanged();
    }
    s.pending.clear();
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

ParamSysLocker::ParamSysLocker(bool flag)
    : m_flag(flag)
{
    if (ownerToken.load(std::memory_order_relaxed) != &threadToken)
        ParamSys::lock(*this);
    setDepth(currentDepth() + 1);
}

ParamSysLocker::~ParamSysLocker()
{
    const int depth = currentDepth();
    // A release the acquisitions do not balance would unlock another thread's lock or
    // leave the mutex held for good.
    Q_ASSERT(depth >= 1 && ParamSys::ownsLock());
    if (depth == 1)
        ParamSys::unlock();
    else if (depth > 1)
        setDepth(depth - 1);
}

Param* ParamSysLocker::root() const
{
    return ParamSys::rootNode();
}

void ParamSys::lock(const ParamSysLocker& locker)
{
    takeMutex(locker.flag());
}

void ParamSys::unlock()
{
    LockData& s = lockData();
    if (!s.pending.isEmpty()) {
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
    return currentDepth() != 0 ? lockData().transaction.load(std::memory_order_relaxed) : 0;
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

void ParamSys::queueChange(Param* node)
{
    lockData().pending.insert(node);
}

void ParamSys::dropPending(Param* node)
{
    LockData& s = lockData();
    if (s.pending.remove(node))
        ++s.departures;
    else
        logError(QStringLiteral("%1 was dropped from the pending changes, but it was not pending").arg(node->objectName()));
}

void ParamSys::forgetPending(Param* node)
{
    LockData& s = lockData();
    if (s.pending.remove(node))
        ++s.departures;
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
    LockData& s = lockData();
    const quint64 departures = s.departures;
    ScratchList<QVector<Param*>> nodes(s.spareNodeLists);
    s.pending.appendItemsTo(nodes.list);
    // Siblings follow one another in the pending list: their parent's answer is asked once.
    const Param* lastParent = nullptr;
    bool lastParentEnabled = true;
    for (int i = 0; i < nodes.list.size(); ++i) {
        // Only while nothing left: a node that left may be gone.
        if (s.departures == departures)
            prefetchAhead(nodes.list, i, itself);
        Param* node = nodes.list[i];
        if (s.departures != departures && !s.pending.contains(node))
            continue;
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
        if (!enabled)
            continue;
        bool valid = true;
        try {
            const auto* list = node->kind() == Param::ListKind ? dynamic_cast<const ListParam*>(node) : nullptr;
            valid = list ? list->checkCount(false, &message) : node->validate(message);
        } catch (const Exception& e) {
            logError(QStringLiteral("Validating %1 failed: %2 (message so far: %3); the change is accepted")
                         .arg(node->path(), e.message(), message));
        }
        if (!valid) {
            emit instance()->signalStatusMessage(message, 0);
            return false;
        }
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
    ScratchList<QVector<Param*>> nodes(s.spareNodeLists);
    s.pending.appendItemsTo(nodes.list);
    ScratchList<std::vector<PendingEntry>> entries(s.spareEntryLists);
    entries.list.reserve(size_t(nodes.list.size()));
    for (int i = 0; i < nodes.list.size(); ++i) {
        prefetchAhead(nodes.list, i, itself);
        entries.list.push_back({nodes.list[i], nodes.list[i]->identity()});
    }
    const quint64 departures = s.departures;
    const auto entryNode = [](const PendingEntry& entry) { return entry.node; };
    for (int i = 0; i < int(entries.list.size()); ++i) {
        const PendingEntry& entry = entries.list[size_t(i)];
        // Only while nothing left: a node that left may be gone.
        if (s.departures == departures)
            prefetchAhead(entries.list, i, entryNode);
        if (isStillPending(s, departures, entry))
            runHook("commit", entry, [node = entry.node] { node->commit(); });
    }
    // Only what is still there is recorded: a hook may have deleted nodes committed before it.
    if (s.departures != departures) {
        nodes.list.clear();
        for (const PendingEntry& entry : entries.list)
            if (isStillPending(s, departures, entry))
                nodes.list.append(entry.node);
    }
    try {
        recordJournals(nodes.list);
    } catch (...) {
        dropAllPending();
        throw;
    }
    // Nodes queued by commit hooks are not delivered in this transaction; they are
    // left unmarked so that their next change queues them again.
    dropAllPending();
}

void ParamSys::discardPending()
{
    LockData& s = lockData();
    const StateScope rollingBack(RollingBack, Locked);
    auto revert = [&s](Param* node) {
        runHook("revert", PendingEntry{node, node->identity()}, [node] { node->revert(); });
        // A node that deleted itself has left the set already; whatever is there now is live.
        if (s.pending.contains(node)) {
            node->clearChanged();
            s.pending.remove(node);
        }
    };

    // Lists first, from the top of the tree down: a revert may add or remove pending nodes.
    while (true) {
        Param* top = nullptr;
        int topDepth = 0;
        for (Param* node : s.pending.items()) {
            if (node->kind() != Param::ListKind)
                continue;
            const int depth = node->depth(0);
            if (!top || depth < topDepth) {
                top = node;
                topDepth = depth;
            }
        }
        if (!top)
            break;
        revert(top);
    }
    // Then everything ordinary, keeping back what must be reverted last.
    for (Param* node : s.pending.items())
        if (s.pending.contains(node) && !isRevertedLast(node))
            revert(node);
    while (Param* node = s.pending.first())
        revert(node);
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
