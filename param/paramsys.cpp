#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"
#include "param/orderedset_p.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/param.h"

#include <mutex>
#include <QThread>

#include <atomic>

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

struct LockData
{
    std::mutex mutex; // visible to the thread sanitizer, unlike QMutex
    std::atomic<quint64> transaction{0};
    std::atomic<int> state{ParamSys::Unlocked};
    bool lockerFlag = false;
    OrderedSet<Param> pending;
    std::atomic<Param*> root{nullptr}; // also read without the lock (hasRoot)
};

LockData& lockData()
{
    static LockData data;
    return data;
}

// Per thread, so that two threads parking the lock in turn cannot overwrite each other.
thread_local int parkedDepth = 0;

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

// Runs one commit or revert hook; a throwing hook is logged and its node left
// unchanged-marked, so that one faulty node cannot stop the delivery of the others.
template <typename Hook>
void runHook(const char* name, Param* node, Hook hook)
{
    try {
        hook();
    } catch (const Exception& e) {
        logHookFailure(name, node, e.message());
        node->clearChanged();
    } catch (const std::exception& e) {
        logHookFailure(name, node, QString::fromLocal8Bit(e.what()));
        node->clearChanged();
    }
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
    if (depth == 1)
        ParamSys::unlock();
    else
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
        } catch (const std::exception& e) {
            logCritical(QStringLiteral("Delivering parameter changes failed: %1").arg(QString::fromLocal8Bit(e.what())));
            try {
                discardPending();
            } catch (...) {
                s.pending.clear();
            }
        } catch (...) {
            logCritical(QStringLiteral("Delivering parameter changes failed with an unknown exception"));
            s.pending.clear();
        }
    }
    setDepth(0);
    ownerToken.store(nullptr, std::memory_order_relaxed);
    s.state.store(Unlocked, std::memory_order_relaxed);
    s.mutex.unlock();
}

void ParamSys::releaseAll()
{
    parkedDepth = currentDepth();
    setDepth(1);
    unlock();
}

void ParamSys::reacquire()
{
    takeMutex(false);
    setDepth(parkedDepth);
    parkedDepth = 0;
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
    const int previous = state();
    setState(Validating);
    for (Param* node : lockData().pending.items()) {
        if (!node->isValidationEnabled())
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
            setState(previous);
            return false;
        }
    }
    setState(previous);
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
    setState(Committing);
    const QVector<Param*> committed = s.pending.items();
    for (Param* node : committed)
        runHook("commit", node, [node] { node->commit(); });
    recordJournals(committed);
    // Nodes queued by commit hooks are not delivered in this transaction; they are
    // left unmarked so that their next change queues them again.
    for (Param* node : s.pending.items())
        node->clearChanged();
    s.pending.clear();
    setState(Locked);
}

void ParamSys::discardPending()
{
    LockData& s = lockData();
    setState(RollingBack);
    auto revert = [&s](Param* node) {
        runHook("revert", node, [node] { node->revert(); });
        s.pending.remove(node);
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
    setState(Locked);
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
