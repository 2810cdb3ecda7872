#include "param/param.h"
#include "param/param_p.h"

#include "base/keyedtext.h"
#include "base/logger.h"
#include "base/typename.h"
#include "param/enumcatalogue.h"
#include "param/nodearena_p.h"
#include "param/orderedset.h"
#include "param/paramsys.h"
#include "param/transformset.h"

#include <QHash>
#include <QMetaMethod>
#include <atomic>
#include <mutex>
#include <QRegExp>
#include <QVarLengthArray>

#include <utility>

namespace hmi::param {

namespace {

const char defaultObjectName[] = "unnamed";
const char rootPathText[] = "";
const QChar labelSeparatorFrom = QLatin1Char('_');
const QChar labelSeparatorTo = QLatin1Char(' ');


// Every change takes a serial, often dozens per node a user moves: no lock around it.
std::atomic<quint64> serialCounter{0};

// Counts the changes of validation modes and of parents (see validationLayout()).
std::atomic<quint64> validationLayoutCounter{0};

// Counts the changes of children lists (see childListsLayout()).
std::atomic<quint64> childListsCounter{0};

// The live nodes that were asked for their identity, by identity, so that identities
// read back from a state copy are only ever resolved to nodes that still exist. A node
// enters when it gets its identity and leaves as its destruction begins; the many nodes
// whose identity nobody asks for cost the table nothing.
std::atomic<quint64> identityCounter{0};
std::mutex liveNodesMutex;
QHash<quint64, Param*>& liveNodes()
{
    static QHash<quint64, Param*> nodes;
    return nodes;
}

// The innermost deletion watch of this thread; each watch links to the one it encloses.
// Every node's destruction reads it, so it takes the cheapest access there is.
thread_local NodeDeletionWatch* paramInnermostWatch __attribute__((tls_model("initial-exec"))) = nullptr;

} // namespace

quint64 nextIdentity()
{
    return ++identityCounter;
}

quint64 validationLayout()
{
    return validationLayoutCounter.load(std::memory_order_relaxed);
}

quint64 childListsLayout()
{
    return childListsCounter.load(std::memory_order_relaxed);
}

quint64 nextSerial()
{
    return ++serialCounter;
}

namespace {
struct NotedSubtreeSerial
{
    const Param* root = nullptr;
    quint64 latest = 0;
    quint64 issued = 0;
};
thread_local NotedSubtreeSerial notedSubtreeSerial;
} // namespace

quint64 serialsIssued()
{
    return serialCounter.load();
}

void noteSubtreeLatestSerial(const Param* root, quint64 latest, quint64 issued)
{
    notedSubtreeSerial = {root, latest, issued};
}

quint64 subtreeLatestSerial(const Param* root)
{
    // Every counted serial comes from the counter: while it stands, no node of the subtree
    // took a newer one, and a node that joined it would have taken one.
    const NotedSubtreeSerial& noted = notedSubtreeSerial;
    if (root && noted.root == root && noted.issued == serialCounter.load())
        return noted.latest;
    return root ? root->latestSerial(true, true) : 0;
}

// --- exceptions -------------------------------------------------------------------

namespace {
QString notFoundMessage(const Param* node, const QString& name)
{
    if (!node || name.isNull())
        return ParamNotFoundException::tr("A parameter was not found.");
    return ParamNotFoundException::tr("%1 has no child named \"%2\".").arg(node->path(), name);
}
} // namespace

ParamNotFoundException::ParamNotFoundException(const Param* node, const QString& name)
    : Exception(notFoundMessage(node, name), NotFoundError)
    , m_node(node)
    , m_name(name)
{
}

ParamNotFoundException::ParamNotFoundException(const QString& message)
    : Exception(message, NotFoundError)
{
}

ParamCastException::ParamCastException(const Param* node, const QString& text, const QString& message,
                                       const QString& extra)
    : Exception(tr("%1: parameter \"%2\" %3 %4")
                    .arg(message, node ? node->objectName() : QString(), text, extra),
                InternalError)
{
}

// --- construction -------------------------------------------------------------------

Param::Param(Param* parent, const QString& name)
    : QObject(nullptr)
{
    h.serial = nextSerial();
    QObject::setObjectName(name.isNull() ? QString::fromLatin1(defaultObjectName) : name);
    setParent(parent);
}

Param::~Param()
{
    if (const quint64 identity = h.identity.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> locker(liveNodesMutex);
        liveNodes().remove(identity);
    }
    NodeDeletionWatch::nodeDestroyed(this);
    detachDependencies();
    while (!children().isEmpty())
        delete children().last();
    detachFromParent();
}

Param::LazyPrivate::~LazyPrivate()
{
    // What still reads the node after its members are gone finds the empty record.
    delete m_record.exchange(nullptr, std::memory_order_acq_rel);
}

ParamPrivate* Param::LazyPrivate::make() const
{
    if (ParamPrivate* record = m_record.load(std::memory_order_acquire))
        return record;
    auto* made = new ParamPrivate;
    ParamPrivate* expected = nullptr;
    if (m_record.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return expected;
}

const ParamPrivate* Param::LazyPrivate::empty()
{
    // Never destroyed: nodes of static lifetime may be deleted after every other static.
    static const ParamPrivate* const record = new ParamPrivate;
    return record;
}

NodeDeletionWatch::NodeDeletionWatch(const Param* node)
    : m_node(node)
    , m_outer(paramInnermostWatch)
{
    paramInnermostWatch = this;
}

NodeDeletionWatch::~NodeDeletionWatch()
{
    paramInnermostWatch = m_outer;
}

void NodeDeletionWatch::nodeDestroyed(const Param* node)
{
    for (NodeDeletionWatch* watch = paramInnermostWatch; watch; watch = watch->m_outer)
        if (watch->m_node == node)
            watch->m_node = nullptr;
}

void* Param::operator new(std::size_t size)
{
    return NodeArena::nodes().allocateNode(size);
}

void Param::operator delete(void* object, std::size_t size) noexcept
{
    NodeArena::nodes().releaseNode(object, size);
}

quint64 Param::identity() const
{
    if (const quint64 identity = h.identity.load(std::memory_order_acquire))
        return identity;
    return registerIdentity();
}

quint64 Param::registerIdentity() const
{
    std::lock_guard<std::mutex> locker(liveNodesMutex);
    // Another thread may have asked first.
    quint64 identity = h.identity.load(std::memory_order_acquire);
    if (identity == 0) {
        identity = nextIdentity();
        liveNodes().insert(identity, const_cast<Param*>(this));
        h.identity.store(identity, std::memory_order_release);
    }
    return identity;
}

void Param::prefetch() const
{
    // The lines of the object up to the end of its hot record (parent, serial, stamps,
    // flags, observers). The QObject private record is read only to emit a signal, which
    // few nodes have receivers for: asking for it would only crowd the cache.
    const auto* object = reinterpret_cast<const char*>(this);
    const auto* end = reinterpret_cast<const char*>(&h + 1);
    for (const char* line = object; line < end; line += NodeArena::cacheLine)
        __builtin_prefetch(line);
    __builtin_prefetch(end - 1);
}

Param* Param::liveNode(quint64 identity)
{
    std::lock_guard<std::mutex> locker(liveNodesMutex);
    return liveNodes().value(identity, nullptr);
}

QList<Param*>& Param::childList()
{
    // The caller may reorder or take children out as it likes.
    childListsCounter.fetch_add(1, std::memory_order_relaxed);
    return d->children;
}

QString Param::typeMismatchClassText()
{
    static const QString name = demangledTypeName<Param>(false);
    return name;
}

QString Param::typeMismatchText(const QString& name, const Param* found) const
{
    return QCoreApplication::translate("hmi::param::Param", "%1 looked for %3 as a %2, but %4 is another kind of node")
        .arg(path(), typeMismatchClassText(), name, found ? found->path() : QString());
}

void Param::throwNoParent() const
{
    throw Exception(path() + QCoreApplication::translate("hmi::param::Param", ": the node ") + objectName()
                        + QCoreApplication::translate("hmi::param::Param", " has no parent"),
                    ValueError);
}

void Param::setObjectName(const QString& name)
{
    const QString oldName = objectName();
    if (name == oldName)
        return;
    // What was found of a parent's children by their names holds no more.
    childListsCounter.fetch_add(1, std::memory_order_relaxed);
    QObject::setObjectName(name);
    if (h.parent)
        h.parent->childRenamed(this, oldName);
}

void Param::childRenamed(Param* /*child*/, const QString& /*oldName*/) {}

void Param::setParent(Param* newParent)
{
    if (newParent == h.parent)
        return;
    validationLayoutCounter.fetch_add(1, std::memory_order_relaxed);
    childListsCounter.fetch_add(1, std::memory_order_relaxed);
    detachFromParent();
    if (!newParent)
        return;
    h.parent = newParent;
    newParent->d->children.append(this);
    newParent->dropCachedChild(objectName());
    newParent->childAdded(this);
}

namespace {
// The node being deleted by deleteChildOutsideList, on this thread.
thread_local const Param* paramChildOutsideList = nullptr;
} // namespace

void Param::detachFromParent()
{
    Param* oldParent = h.parent;
    if (!oldParent)
        return;
    // Also a deletion: a node later made at the same address is another child.
    childListsCounter.fetch_add(1, std::memory_order_relaxed);
    // A change waiting apart is committed through the parent it was queued with.
    if (h.pendingPosition < -1)
        ParamSys::queueInOrder(this);
    oldParent->dropCachedChild(objectName());
    // Also the names it was found under before a rename: they must not answer it any more.
    if (!oldParent->h.destroying)
        oldParent->d->childCache.removeNode(this);
    if (paramChildOutsideList == this) {
        paramChildOutsideList = nullptr;
    } else {
        // Searched from the end: a parent deletes its children last first.
        QList<Param*>& siblings = oldParent->d->children;
        const int at = siblings.lastIndexOf(this);
        if (at >= 0)
            siblings.removeAt(at);
    }
    h.parent = nullptr;
    oldParent->childRemoved(this);
}

void deleteChildOutsideList(Param* child)
{
    // Only the deletion of this node skips the search; whatever it deletes meanwhile
    // searches as usual, and a node deleted later at the same address searches again.
    paramChildOutsideList = child;
    delete child;
    paramChildOutsideList = nullptr;
}

const QList<Param*>& Param::children() const
{
    return d->children;
}

int Param::childCount() const
{
    return d->children.size();
}

void Param::moveChildToEnd(Param* child)
{
    const int index = d->children.indexOf(child);
    if (index < 0) {
        throw Exception(QCoreApplication::translate("hmi::param::Param", "%1: %2 is not a child of %3")
                            .arg(QStringLiteral("moveChildToEnd"), path(), child ? child->path() : QString()),
                        InternalError);
    }
    if (index == d->children.size() - 1)
        return;
    childListsCounter.fetch_add(1, std::memory_order_relaxed);
    d->children.move(index, d->children.size() - 1);
    childMovedToEnd(index);
}

void Param::dropCachedChild(const QString& name)
{
    if (!d.exists()) // nothing was ever looked up
        return;
    if (name.isNull() || h.destroying)
        d->childCache.clear();
    else
        d->childCache.remove(name);
}

// --- lookup -------------------------------------------------------------------------

Param* Param::child(const QString& name) const
{
    if (Param* found = tryChild(name))
        return found;
    throw ParamNotFoundException(this, name);
}

Param* Param::tryChild(const QString& name) const
{
    ParamPrivate* record = d.make();
    if (Param* const* cell = record->childCache.find(name))
        return *cell;
    Param* found = findChild(name, 0);
    record->childCache.insert(name, found);
    return found;
}

bool Param::hasChild(const QString& name) const
{
    return tryChild(name) != nullptr;
}

Param* Param::childAt(const uint& index) const
{
    if (index >= uint(d->children.size()))
        throw ParamNotFoundException(path() + tr(" has no child at index ") + QString::number(index) +
                                     tr(" (index out of range)"));
    return d->children.at(int(index));
}

Param* Param::findChild(const QString& name, int depth) const
{
    for (Param* c : d->children)
        if (c->objectName() == name)
            return c;
    if (depth != 0) {
        for (Param* c : d->children)
            if (Param* found = c->findChild(name, depth == -1 ? -1 : depth - 1))
                return found;
    }
    return nullptr;
}

Param* Param::findInAncestors(const QString& name, int depth) const
{
    const Param* node = this;
    while (true) {
        Param* parent = node->h.parent;
        if (!parent) {
            throw Exception(QCoreApplication::translate("hmi::param::Param",
                                                        "%1: no node named \"%3\" above \"%2\" up to the root")
                                .arg(path(), objectName(), name),
                            ValueError);
        }
        if (Param* found = parent->findChild(name, depth))
            return found;
        if (parent->objectName() == name)
            return parent;
        node = parent;
    }
}

bool Param::isSelfOrAncestor(const Param* node) const
{
    if (!node)
        return false;
    for (const Param* p = this; p; p = p->h.parent)
        if (p == node)
            return true;
    return false;
}

Param* Param::root() const
{
    ParamSysLocker locker;
    const Param* top = this;
    while (top->h.parent)
        top = top->h.parent;
    return const_cast<Param*>(top);
}

int Param::depth(int start) const
{
    ParamSysLocker locker;
    for (const Param* p = h.parent; p; p = p->h.parent)
        ++start;
    return start;
}

QString Param::path() const
{
    ParamSysLocker locker;
    if (!h.parent)
        return QString::fromLatin1(rootPathText);
    // Made in one piece: a file's load asks the paths of tens of thousands of nodes, and
    // joining level by level copied the text once per ancestor.
    QVarLengthArray<const Param*, 16> chain;
    const Param* top = this;
    for (; top->h.parent; top = top->h.parent)
        chain.append(top);
    const QLatin1String root(rootPathText);
    int size = root.size();
    for (const Param* node : chain)
        size += 1 + node->objectName().size();
    QString path;
    path.reserve(size);
    path.append(root);
    for (int i = chain.size() - 1; i >= 0; --i) {
        path.append(QLatin1Char('/'));
        path.append(chain[i]->objectName());
    }
    return path;
}

// --- texts ---------------------------------------------------------------------------

const char* Param::translationContext()
{
    return "hmi::KeyedText";
}

void Param::setTextKey(const QString& key)
{
    if (key.isEmpty()) {
        if (!d.exists()) // the texts are null already
            return;
        d->textKey = QString();
        d->labelText = QByteArray();
        d->longText = QByteArray();
        d->mediumText = QByteArray();
        return;
    }
    d->textKey = key;
    d->labelText = keyedLabelText(key);
    d->longText = keyedLongText(key);
    d->mediumText = keyedMediumText(key);
}

QString Param::textKey() const
{
    return d->textKey;
}

void Param::setEncodedText(const QString& text)
{
    d->labelText = text.toLocal8Bit();
}

QString Param::untranslatedLabel() const
{
    if (!d->labelText.isNull())
        return QString::fromLocal8Bit(d->labelText);
    if (d->derivedLabel.isNull()) {
        QString name = objectName();
        if (name.startsWith(QLatin1Char('_')))
            name.remove(0, 1);
        name.replace(labelSeparatorFrom, labelSeparatorTo);
        d.make()->derivedLabel = name;
    }
    return d->derivedLabel;
}

QString Param::label() const
{
    if (d->labelText.isNull())
        return untranslatedLabel();
    return QCoreApplication::translate(translationContext(), d->labelText.constData());
}

QString Param::infoText() const
{
    if (d->longText.isEmpty())
        return QString();
    return QCoreApplication::translate(translationContext(), d->longText.constData());
}

QString Param::noteText() const
{
    if (d->mediumText.isEmpty())
        return QString();
    return QCoreApplication::translate(translationContext(), d->mediumText.constData());
}

void Param::setEnabled(bool enabled)
{
    h.enabled = enabled;
}

bool Param::isEnabled() const
{
    return h.enabled;
}

Param::Flags Param::flags() const
{
    return d->flags;
}

void Param::setFlags(Flags flags)
{
    if (!d.exists() && flags == NoFlags)
        return;
    d->flags = flags;
}

const QString& Param::typeTagName()
{
    static const QString tag = QStringLiteral("Param");
    return tag;
}

const QString& Param::staticTypeName()
{
    static const QString name = QStringLiteral("Param");
    return name;
}

QString Param::kindName(int kind)
{
    const QStringList& names = enumNames<ParamKindEnum>();
    return kind >= 0 && kind < names.size() ? names.at(kind) : QString();
}

void Param::setLabelFromVariant(const QString& text)
{
    setFromVariant(QVariant(text));
}

// --- the activity memo ------------------------------------------------------------------------

namespace {
__thread ActivityMemo* installedMemo __attribute__((tls_model("initial-exec"))) = nullptr;
} // namespace

ActivityMemo::ActivityMemo(int expected)
    : m_installed(installedMemo == nullptr)
    , m_answers(m_ownAnswers)
{
    if (m_installed)
        installedMemo = this;
    if (expected > 0)
        m_answers.reserve(size_t(expected));
}

ActivityMemo::ActivityMemo(NodeMap<bool>& answers, int expected)
    : m_installed(installedMemo == nullptr)
    , m_answers(answers)
{
    if (m_installed)
        installedMemo = this;
    m_answers.clear(size_t(std::max(expected, 0)));
}

ActivityMemo::~ActivityMemo()
{
    if (m_installed)
        installedMemo = nullptr;
}

ActivityMemo* ActivityMemo::current()
{
    return installedMemo;
}

// --- default virtual operations -----------------------------------------------------------

bool Param::validate(QString& message) const
{
    return isAccessible(message);
}

bool Param::isChildActive(const Param* /*child*/) const
{
    // Only the thread that holds the lock installs a memo.
    if (ActivityMemo* memo = ActivityMemo::current()) {
        // A leaf is asked once per pass; its parent once per leaf. So only parents are
        // remembered, and a leaf does not look itself up in vain.
        const bool isParent = d.exists() && !std::as_const(d)->children.isEmpty();
        if (isParent) {
            const int known = memo->find(this);
            if (known >= 0)
                return known != 0;
        }
        const bool active = h.parent ? h.parent->isChildActive(this) : true;
        if (isParent)
            memo->insert(this, active);
        return active;
    }
    ParamSysLocker locker;
    return h.parent ? h.parent->isChildActive(this) : true;
}

bool Param::isEditable() const
{
    return isChildActive(nullptr) && !isWriteProtected();
}

bool Param::setFromVariant(const QVariant& /*value*/)
{
    return false;
}

void Param::dependencyChanged(Param* /*source*/)
{
    notifyObservers(false);
}

int Param::validityMode(QString& /*message*/) const
{
    return 1;
}

bool Param::checkValidity(QString& /*message*/) const
{
    return true;
}

ParamHandle Param::transformRef(int which) const
{
    return h.parent ? h.parent->transformRef(which) : TransformSet::globalRef();
}

void Param::childAdded(Param* /*child*/) {}

void Param::childRemoved(Param* /*child*/) {}

void Param::revert()
{
    clearChanged();
}

void Param::commit()
{
    touchTransaction();
}

// --- serials and dependencies --------------------------------------------------------------

void Param::setSerial(quint64 serial)
{
    h.serial = serial;
}

quint64 Param::serial() const
{
    return h.serial;
}

quint64 Param::latestSerial(bool recursive, bool filtered) const
{
    quint64 latest = (filtered && !isSerialCounted()) ? 0 : h.serial;
    if (recursive)
        for (const Param* c : d->children)
            latest = qMax(latest, c->latestSerial(true, filtered));
    return latest;
}

void Param::addDependency(Param* source)
{
    ParamSysLocker locker;
    d->dependencies.insert(source);
    if (source->h.observers.insert(this))
        source->observerAdded();
}

void Param::addDependencyOnce(Param* source)
{
    if (std::as_const(d)->dependencies.contains(source))
        return;
    addDependency(source);
}

namespace {

// Counts observers taken off any node. A node telling many observers checks that each is
// still observing only when one went since it started: a reaction that removes observers
// is rare, and the check per observer was a tenth of a wide change.
std::atomic<quint64> observerRemovals{0};

} // namespace

void Param::removeDependency(Param* source)
{
    ParamSysLocker locker;
    const bool linked = d.exists() && d->dependencies.remove(source);
    if (source->h.observers.remove(this))
        observerRemovals.fetch_add(1, std::memory_order_relaxed);
    if (linked)
        sourceUnlinked(source);
}

void Param::sourceUnlinked(Param* /*source*/) {}

void Param::clearDependencies()
{
    ParamSysLocker locker;
    while (Param* source = std::as_const(d)->dependencies.first())
        removeDependency(source);
}

void Param::clearObservers()
{
    ParamSysLocker locker;
    while (Param* observer = h.observers.first())
        observer->removeDependency(this);
}

QVector<Param*> Param::dependencies() const
{
    return d->dependencies.items();
}

QVector<Param*> Param::observers() const
{
    return h.observers.items();
}

QStringList Param::dependencyPaths() const
{
    QStringList paths;
    for (const Param* p : d->dependencies.items())
        paths << relativePathTo(p, this);
    return paths;
}

QStringList Param::observerPaths() const
{
    QStringList paths;
    for (const Param* p : h.observers.items())
        paths << relativePathTo(p, this);
    return paths;
}

// --- change marking -------------------------------------------------------------------------

namespace {

// Below this many observers a change does not ask for the next observers' memory ahead.
constexpr int wideFanOut = 4;

} // namespace

void Param::notifyObservers(bool silent)
{
    if (h.notificationsBlocked)
        return;
    if (!h.changed && ParamSys::queueChange(this, true))
        h.changed = true;
    if (!silent)
        tellObservers();
}

void Param::notifyObserversThroughParent()
{
    if (h.notificationsBlocked)
        return;
    Param* parent = h.parent;
    if (h.changed || !parent || parent->h.notificationsBlocked || h.connectedSignals.load(std::memory_order_relaxed) != 0
        || !h.observers.contains(parent)) {
        notifyObservers(false);
        return;
    }
    // The parent's commit marks the ancestors, its revert makes it compute again: a third
    // of the nodes of a change of many derived leaves need not be validated and committed.
    // A parent that goes takes this node with it: as notifyObservers assumes of the node
    // itself, both are still there once the observers are told.
    tellObservers();
    if (!h.changed && !parent->isChanged()) {
        ParamSys::queueChange(this);
        h.changed = true;
    }
}

void Param::tellEachObserver()
{
    // An observer may remove (and delete) other observers while it reacts: only the
    // ones still observing are told.
    QVarLengthArray<Param*, 16> observers;
    h.observers.appendItemsTo(observers);
    const int count = observers.size();
    const quint64 removalsBefore = observerRemovals.load(std::memory_order_relaxed);
    const auto stillObserving = [&](Param* observer) {
        return observerRemovals.load(std::memory_order_relaxed) == removalsBefore
            || h.observers.contains(observer);
    };
    for (int i = 0; i < count; ++i) {
        // Many observers of one node (points following their view, say) each start a
        // change of their own nodes, which are not in the cache by the time it comes.
        // A hint reads nothing of the node; the next one's asks the node itself, which
        // must still be there.
        if (count > wideFanOut) {
            if (i + 1 < count && stillObserving(observers[i + 1]))
                observers[i + 1]->prefetchWorkingSet();
            if (i + 2 < count)
                observers[i + 2]->prefetch();
        }
        Param* observer = observers[i];
        if (stillObserving(observer))
            observer->dependencyChanged(this);
    }
}

void Param::setPlainCommit(bool plain)
{
    h.plainCommit = plain;
    if (!plain && h.pendingPosition < -1)
        ParamSys::queueInOrder(this);
}

bool Param::isQueuedApart() const
{
    return ParamSys::isQueuedApart(this);
}

bool Param::isPending() const
{
    ParamSysLocker locker;
    return ParamSys::isChangePending(const_cast<Param*>(this));
}

bool Param::isDestroying() const
{
    return h.destroying;
}

bool Param::notificationsBlocked() const
{
    return h.notificationsBlocked;
}

namespace {

enum ConnectedSignal : quint8 { ChangedSignal = 1, SubtreeChangedSignal = 2 };

bool hasReceiver(const std::atomic<quint8>& connected, ConnectedSignal signal)
{
    return (connected.load(std::memory_order_relaxed) & signal) != 0;
}

} // namespace

void Param::connectNotify(const QMetaMethod& signal)
{
    // Never cleared: a signal whose receivers all left is only emitted to nobody.
    if (signal == QMetaMethod::fromSignal(&Param::signalChanged))
        h.connectedSignals.fetch_or(ChangedSignal, std::memory_order_relaxed);
    else if (signal == QMetaMethod::fromSignal(&Param::signalSubtreeChanged))
        h.connectedSignals.fetch_or(SubtreeChangedSignal, std::memory_order_relaxed);
    else
        return;
    // A change waiting apart is committed without its signals: it joins the others, which
    // emit them. A receiver connected on another thread hears the next change.
    if (ParamSys::ownsLock() && h.pendingPosition < -1)
        ParamSys::queueInOrder(this);
    changeSignalConnected();
}

void Param::markSelf()
{
    const quint64 transaction = ParamSys::transactionId();
    if (h.selfStamp == transaction)
        return;
    h.selfStamp = transaction;
    if (hasReceiver(h.connectedSignals, ChangedSignal))
        emit signalChanged();
}

void Param::markAncestors()
{
    const quint64 transaction = ParamSys::transactionId();
    for (Param* n = this; n; n = n->h.parent) {
        if (n->h.subtreeStamp == transaction)
            return;
        n->h.subtreeStamp = transaction;
        if (hasReceiver(n->h.connectedSignals, SubtreeChangedSignal))
            emit n->signalSubtreeChanged();
    }
}

void Param::touchTransaction()
{
    markSelf();
    markAncestors();
    h.changed = false;
}

void Param::prepareRemoval()
{
    // The whole subtree stops taking notifications before any observer hears of the
    // removal. Blocked one node after another, a node not yet blocked would react to its
    // removed neighbours (references to the removed probes of its own file, say) and
    // tell its own observers, which were removed as well: a chain through the whole
    // subtree for every node in it. A node found blocked was blocked with its subtree by
    // the removal of an ancestor.
    if (!h.notificationsBlocked) {
        const auto block = [](Param* top, const auto& blockBelow) -> void {
            top->h.notificationsBlocked = true;
            // As an ordinary pending change it leaves them now, and joins them again
            // if the subtree is unblocked.
            if (top->h.pendingPosition < -1)
                ParamSys::queueInOrder(top);
            if (top->h.changed)
                ParamSys::dropPending(top);
            for (Param* c : std::as_const(top->d)->children)
                blockBelow(c, blockBelow);
        };
        block(this, block);
    }
    for (Param* c : std::as_const(d)->children)
        c->prepareRemoval();
    // Only the observers that stay hear of it: the removed ones are on their way out.
    if (ParamSys::state() != ParamSys::ReplacingFileEntry)
        for (Param* observer : h.observers.items())
            if (h.observers.contains(observer) && !observer->h.notificationsBlocked)
                observer->dependencyChanged(this);
}

void Param::unblockSubtree()
{
    h.notificationsBlocked = false;
    if (h.changed)
        ParamSys::queueChange(this);
    for (Param* c : std::as_const(d)->children)
        c->unblockSubtree();
}

void Param::detachDependencies()
{
    if (h.destroying)
        return;
    h.destroying = true;
    const QList<Param*> children = std::as_const(d)->children;
    for (Param* c : children)
        c->detachDependencies();
    if (h.changed) {
        if (!h.notificationsBlocked)
            ParamSys::dropPending(this);
        h.changed = false;
    }
    // Only the lock's owner can hold the node in its pending changes.
    if (ParamSys::ownsLock())
        ParamSys::forgetPending(this);
    clearDependencies();
    clearObservers();
}

// --- protection, validation, activity -------------------------------------------------------

void Param::setProtectionMode(int mode)
{
    h.protectionMode = qint8(mode);
    if (d.exists())
        d->protectionStamp = 0;
}

int Param::protectionMode() const
{
    return h.protectionMode;
}

void Param::unprotectForTransaction()
{
    // Only the lock's owner runs a transaction; anyone else would stamp the owner's.
    d->protectionStamp = ParamSys::ownsLock() ? ParamSys::transactionId() : 0;
}

bool Param::isWriteProtected() const
{
    // Under the lock, so that the transaction compared is the caller's own: with the
    // lock free it would be 0, the value of a cleared stamp. Transactions count from 1.
    ParamSysLocker locker;
    const quint64 transaction = ParamSys::transactionId();
    for (const Param* p = this; p; p = p->h.parent) {
        if (p->h.protectionMode == Protected)
            return p->d->protectionStamp != transaction;
        if (p->h.protectionMode == Writable)
            return false;
    }
    return false;
}

void Param::setValidationMode(int mode)
{
    validationLayoutCounter.fetch_add(1, std::memory_order_relaxed);
    h.validationMode = qint8(mode);
}

bool Param::isValidationEnabled() const
{
    for (const Param* p = this; p; p = p->h.parent) {
        if (p->h.validationMode == ValidationOn)
            return true;
        if (p->h.validationMode == ValidationOff)
            return false;
    }
    return true;
}

bool Param::isValid() const
{
    QString noMessage;
    return validate(noMessage);
}

bool Param::isActive() const
{
    return isChildActive(nullptr) && h.enabled;
}

bool Param::isAccessible(QString& message) const
{
    ParamSysLocker locker;
    if (h.notificationsBlocked)
        return true;
    const int mode = validityMode(message);
    if (mode == 0)
        return false;
    if (mode == 2)
        return true;
    return checkValidity(message);
}

bool Param::connectChanged(QObject* receiver, const char* slot)
{
    ParamSysLocker locker;
    return bool(connect(this, SIGNAL(signalChanged()), receiver, slot,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection)));
}

bool Param::connectSubtreeChanged(QObject* receiver, const char* slot)
{
    ParamSysLocker locker;
    return bool(connect(this, SIGNAL(signalSubtreeChanged()), receiver, slot,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection)));
}

} // namespace hmi::param
