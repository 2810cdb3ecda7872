/*
 * Stores a reference to a child of a container as that child's name and resolves the name to the
 * object on demand. Two names are kept: the stored text and the last requested name, which differ
 * while a requested child is missing from the list. Writes go through setValue() to
 * setChildName(), lookups through findTarget() with its cached result, and dependencyChanged()
 * reconciles both names when the list changes. The binding registry is refreshed along with these
 * changes. Lockers take true in methods that read and false in those that write, and they nest.
 */
#include "param/paramref.h"

#include "base/exception.h"
#include "base/logger.h"

#include "param/bindingregistry.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::param {

namespace {

QString refText(const char* text)
{
    return QCoreApplication::translate("hmi::param::ParamRef", text);
}

// Runs while the base class is being constructed, before m_container and m_mayBeEmpty exist, so it
// takes both as arguments. The first child's name is the start value unless the reference may be
// empty or the list has no children.
QString initialName(Param* container, bool mayBeEmpty)
{
    if (mayBeEmpty || !container)
        return QString();
    ParamSysLocker locker(true);
    return container->children().isEmpty() ? QString() : container->children().first()->objectName();
}

} // namespace

ParamRef::ParamRef(Param* parent, const QString& name)
    : TextLeaf(parent, name, QString())
{
}

ParamRef::ParamRef(Param* parent, const QString& name, Param* container, bool mayBeEmpty, bool acceptMissing)
    : TextLeaf(parent, name, initialName(container, mayBeEmpty))
    , m_container(container)
    , m_mayBeEmpty(mayBeEmpty)
    , m_acceptMissing(acceptMissing)
{
    // Both names start equal; otherwise checkRange() would report the requested one as missing.
    m_requestedName = storedValue();
    if (container)
        addDependency(container);
}

ParamRef::~ParamRef()
{
    BindingRegistry::removeReference(this);
}

// Throws where tryTarget() returns null; the reason set by findTarget() picks the message.
Param* ParamRef::target() const
{
    ParamSysLocker locker(true);
    Miss miss = Miss::None;
    if (Param* found = findTarget(miss))
        return found;
    switch (miss) {
    case Miss::ListGone:
        throw ParamNotFoundException(path() + refText(": the referenced list is gone"));
    case Miss::ElementGoing:
        throw ParamNotFoundException(path() + refText(": the referenced element is being removed"));
    default:
        throw ParamNotFoundException(m_container.data(), storedValue());
    }
}

Param* ParamRef::tryTarget() const
{
    ParamSysLocker locker(true);
    Miss miss = Miss::None;
    return findTarget(miss);
}

// Returns the cached target while it can still be relied on, else null. Takes no lock itself;
// target() and tryTarget() hold one when they get here.
Param* ParamRef::currentTarget() const
{
    Param* container = m_container.data();
    if (!container || container->notificationsBlocked())
        return nullptr;
    Param* cached = m_cachedTarget.data();
    // The comparison is strict: with a cached serial of 12, a container at 11 keeps the cache, and
    // one at 12 or above forces a new lookup.
    if (cached && container->latestSerial(false, false) < m_cachedSerial && !cached->notificationsBlocked() &&
        !cached->isDestroying())
        return cached;
    return nullptr;
}

Param* ParamRef::findTarget(Miss& miss) const
{
    if (Param* cached = currentTarget())
        return cached;
    Param* container = m_container.data();
    if (!container || container->notificationsBlocked()) {
        miss = Miss::ListGone;
        return nullptr;
    }
    Param* found = container->tryChild(storedValue());
    if (!found) {
        miss = Miss::NoElement;
        return nullptr;
    }
    // Taken after the lookup, so that only later changes to the list outdate the cache. When the
    // element is going, the target is cleared below and the next call searches again.
    m_cachedSerial = nextSerial();
    if (found->notificationsBlocked() || found->isDestroying()) {
        m_cachedTarget = nullptr;
        miss = Miss::ElementGoing;
        return nullptr;
    }
    m_cachedTarget = found;
    return found;
}

// Looks up the snapshot's name rather than the stored one and bypasses the cache, which belongs to
// the stored name.
Param* ParamRef::committedTarget() const
{
    ParamSysLocker locker(true);
    Param* container = m_container.data();
    if (!container || container->notificationsBlocked())
        throw ParamNotFoundException(path() + refText(": the list of the committed reference is gone"));
    return container->child(snapshotValue());
}

void ParamRef::setContainer(Param* container)
{
    ParamSysLocker locker(false);
    if (m_container.data() != container) {
        m_container = container;
        m_cachedTarget = nullptr;
    }
    if (container)
        addDependency(container);
    // The default is filled in only when nothing is stored or requested, so a requested name still
    // waiting for its child is not overwritten.
    if (storedValue().isEmpty() && m_requestedName.isEmpty() && !m_mayBeEmpty)
        setValue(defaultValue());
}

QString ParamRef::requestedName() const
{
    ParamSysLocker locker(true);
    return m_requestedName;
}

// Example: the list holds A and B, the reference is at A, and C is requested. Unless missing names
// are accepted, the stored text becomes empty, C stays in m_requestedName and the result is true;
// once C joins the list, dependencyChanged() stores it.
bool ParamRef::setChildName(const QString& name)
{
    ParamSysLocker locker(false);
    const bool changed = name != m_requestedName;
    // Repeating the same name is skipped only if a text is stored; with an empty one the lookup is
    // tried again.
    if (!changed && !storedValue().isEmpty() && m_container)
        return false;
    BindingRegistry::refresh(this, false);
    m_requestedName = name;
    m_cachedTarget = nullptr;
    Param* container = m_container.data();
    if (!container) {
        logError(refText("%1: no list to find \"%2\" in%3")
                     .arg(path(), name, QStringLiteral("\n  ") + stackTrace(10).join(QStringLiteral("\n  "))));
        return storeName(QString());
    }
    if (m_acceptMissing || container->hasChild(name)) {
        const bool stored = storeName(name);
        BindingRegistry::refresh(this, true);
        return stored;
    }
    // If storing the empty text reports false, observers still have to learn that the requested
    // name is a different one.
    if (!storeName(QString()) && changed)
        notifyObservers(false);
    return changed;
}

bool ParamRef::setValue(const QString& value)
{
    ParamSysLocker locker(false);
    if (isWriteProtected())
        return false;
    // A reference read before it is given its container keeps the name for later.
    if (!m_container) {
        m_requestedName = value;
        m_cachedTarget = nullptr;
        return storeName(value);
    }
    return setChildName(value);
}

// values(), isAcceptableName() and checkRange() all ask here, and defaultChildName() does through
// values().
bool ParamRef::acceptsTarget(Param* child) const
{
    return child != nullptr;
}

bool ParamRef::isAcceptableName(const QString& name) const
{
    ParamSysLocker locker(true);
    Param* container = m_container.data();
    if (m_acceptMissing || !container)
        return true;
    // An empty name also passes when the list has nothing to choose from.
    if (name.isEmpty())
        return m_mayBeEmpty || container->children().isEmpty();
    return container->hasChild(name) && acceptsTarget(container->child(name));
}

NamedValueList ParamRef::values(bool onlyAccepted) const
{
    ParamSysLocker locker(true);
    NamedValueList list;
    Param* container = m_container.data();
    if (!container)
        return list;
    // Each pair holds the label first and the object name second; the name is what gets stored.
    for (Param* child : container->children())
        if (!onlyAccepted || acceptsTarget(child))
            list.append({child->label(), QVariant(child->objectName())});
    return list;
}

// With children A and B of which only B is accepted, this gives B; if neither is accepted it falls
// back to A, the first child.
QString ParamRef::defaultChildName() const
{
    ParamSysLocker locker(true);
    Param* container = m_container.data();
    if (!container || container->children().isEmpty())
        return QString();
    const NamedValueList accepted = values(true);
    return accepted.isEmpty() ? container->children().first()->objectName() : accepted.first().second.toString();
}

QString ParamRef::targetLabel() const
{
    if (Param* found = tryTarget())
        return found->label();
    return displayText();
}

// Returns 2 when the reference is in order and 0 when it is not. A null message means the caller
// wants no text; an empty but non-null one is appended to.
int ParamRef::checkRange(QString& message) const
{
    Param* container = m_container.data();
    if (container && container->notificationsBlocked())
        return TextLeaf::checkRange(message);
    ParamSysLocker locker(true);
    if (!container || m_acceptMissing)
        return 2;
    const QString value = storedValue();
    if (value.isEmpty() && (m_mayBeEmpty || container->children().isEmpty()))
        return 2;
    const auto notAnElement = [&] {
        if (!message.isNull())
            message += refText("\"%1\" is not an element of %2")
                           .arg(value.isEmpty() ? m_requestedName : value, container->path());
        return 0;
    };
    try {
        // Tested before the lookup, because an unmet request leaves the stored text empty and the
        // user should see the name that was asked for.
        if (!m_requestedName.isEmpty() && m_requestedName != value) {
            if (!message.isNull())
                message += refText("\"%1\" does not exist").arg(m_requestedName);
            return 0;
        }
        Param* t = tryTarget();
        if (!t)
            return notAnElement();
        if (acceptsTarget(t))
            return 2;
        if (!message.isNull())
            message += refText("\"%1\" cannot be chosen here").arg(t->label());
        return 0;
    } catch (const ParamNotFoundException&) {
        return notAnElement();
    }
}

void ParamRef::dependencyChanged(Param* source)
{
    Param* container = m_container.data();
    if (container && source->kind() == ListKind) {
        m_cachedTarget = nullptr;
        // A name requested earlier takes precedence as soon as the list contains it, replacing
        // whatever is stored now.
        if (m_requestedName != storedValue() && container->hasChild(m_requestedName)) {
            storeName(m_requestedName);
            BindingRegistry::refresh(this, true);
            return;
        }
        const bool has = container->hasChild(storedValue());
        if (!m_acceptMissing) {
            if (!has) {
                BindingRegistry::refresh(this, false);
                // Observers are notified below only if storing the empty text reported false.
                if (storeName(QString()))
                    return;
            } else {
                BindingRegistry::refresh(this, true);
            }
        } else {
            // Where missing names are accepted the text stays as it is, and only the registry
            // learns whether the child exists.
            BindingRegistry::refresh(this, has);
        }
    }
    notifyObservers(false);
}

void ParamRef::revert()
{
    BindingRegistry::refresh(this, false);
    TextLeaf::revert();
    // Drops a request that was never met, so a later list change cannot bring it back over the
    // reverted value.
    m_requestedName = storedValue();
    m_cachedTarget = nullptr;
    BindingRegistry::refresh(this, true);
}

void ParamRef::bind(Param* bound, const QList<QStringList>& paths)
{
    ParamSysLocker locker(false);
    // A reference may bind itself, but must not become its own dependency.
    if (bound != this)
        bound->addDependency(this);
    BindingRegistry::add(this, bound, paths);
}

void ParamRef::bindPaths(Param* bound, const QStringList& paths)
{
    bind(bound, splitParamPaths(paths));
}

void ParamRef::unbind(Param* bound)
{
    ParamSysLocker locker(false);
    BindingRegistry::remove(this, bound);
    if (bound != this)
        bound->removeDependency(this);
}

// Removes only the given paths; unlike unbind(), it leaves the dependency in place.
void ParamRef::unbindPaths(Param* bound, const QList<QStringList>& paths)
{
    ParamSysLocker locker(false);
    BindingRegistry::removePaths(this, bound, paths);
}

// Empty parts are skipped, so "/a//b" gives the two parts a and b.
QList<QStringList> ParamRef::splitParamPaths(const QStringList& paths)
{
    QList<QStringList> split;
    for (const QString& path : paths)
        split.append(path.split(QLatin1Char('/'), Qt::SkipEmptyParts, Qt::CaseSensitive));
    return split;
}

} // namespace hmi::param
