#include "param/listparam.h"

#include "base/logger.h"
#include "base/versioncheck.h"
#include "param/param_p.h"
#include "param/paramsys.h"
#include "param/storednames.h"
#include "param/typeregistry.h"
#include "param/xmlcontext.h"

#include <QSet>

#include <algorithm>

namespace hmi::param {

namespace {

const char removedElementsTag[] = "removedElements";
const char typeSeparator[] = "::";
const QChar typeSeparatorReplacement = QLatin1Char('_');

// Shared by all lists and touched only under the tree lock.
quint64 elementCounter = 0;

// The element that holds the removed elements of a diagnostic document is no element
// of the list: readers pass over it.
bool isRemovedElements(const QDomElement& element)
{
    return element.tagName() == QLatin1String(removedElementsTag)
           && XmlContext::levelOf(element) == XmlContext::Diagnostic;
}

QDomElement skipRemovedElements(QDomElement element)
{
    while (!element.isNull() && isRemovedElements(element))
        element = element.nextSiblingElement();
    return element;
}

QDomElement firstElementOf(const QDomElement& list)
{
    return skipRemovedElements(list.firstChildElement());
}

QDomElement nextElementOf(const QDomElement& element)
{
    return skipRemovedElements(element.nextSiblingElement());
}

// Searched from both ends: removals are mostly of the last or the first element.
int listparamPositionOf(const QList<Param*>& elements, const Param* element)
{
    for (int front = 0, back = elements.size() - 1; front <= back; ++front, --back) {
        if (elements.at(back) == element)
            return back;
        if (elements.at(front) == element)
            return front;
    }
    return -1;
}

QString translate(const char* text)
{
    return QCoreApplication::translate("hmi::param::ListParam", text);
}

Exception notAnElement(const ListParam* list, const Param* node)
{
    return Exception(list->path() + translate(": ") + node->objectName() + translate(" is not an element of the list"),
                     InternalError);
}

} // namespace

ListParam::ListParam(Param* parent, const QString& name, uint minimumCount, uint maximumCount)
    : Param(parent, name)
    , m_maximumCount(maximumCount)
    , m_minimumCount(minimumCount)
{
    ParamSysLocker locker;
    fillToMinimum();
    notifyObservers();
}

void ListParam::fillToMinimum()
{
    ParamSysLocker locker;
    while (uint(elementCount()) < m_minimumCount)
        if (!appendElement())
            break;
}

ListParam::~ListParam()
{
    m_destroying = true;
    detachDependencies();
    while (!m_committed.isEmpty())
        delete m_committed.takeLast();
    m_snapshot.clear();
}

QString ListParam::staticClassName()
{
    return storedClassName<ListParam>();
}

QString ListParam::typeName() const
{
    return storedTypeName<ListParam, Param>();
}

QString ListParam::elementTypeName() const
{
    return typeTagName();
}

TypeRegistry* ListParam::elementRegistry() const
{
    return paramRegistry();
}

QString ListParam::newElementTypeName() const
{
    return elementTypeName();
}

QString ListParam::longLabel() const
{
    return QStringLiteral("%1 (%2)").arg(objectName(), translate("list of %1").arg(elementTypeName()));
}

bool ListParam::checkCount(bool checkAccess, QString* message) const
{
    ParamSysLocker locker;
    const uint count = uint(elementCount());
    if (m_minimumCount <= count && count <= m_maximumCount) {
        if (!checkAccess)
            return true;
        QString none;
        return isAccessible(message ? *message : none);
    }
    if (!message || message->isNull())
        return false;
    *message = longLabel() + QStringLiteral(": ")
               + translate("%1 elements, but at least %2 and at most %3 are allowed")
                     .arg(count)
                     .arg(m_minimumCount)
                     .arg(m_maximumCount);
    return false;
}

void ListParam::snapshotElements()
{
    // The state before the first change of the transaction.
    const quint64 transaction = ParamSys::transactionId();
    if (transaction != 0 && transaction == m_snapshotTransaction)
        return;
    m_snapshotTransaction = transaction;
    m_snapshotTaken = true;
    m_snapshotChanges = m_structureChanges;
    m_snapshotCount = elementCount();
    m_snapshot.clear();
    m_snapshotCopied = false;
}

void ListParam::commitElements()
{
    if (differsFromSnapshot())
        setSerial(nextSerial());
    if (!m_quiet)
        notifyObservers();
}

bool ListParam::differsFromSnapshot() const
{
    if (!m_snapshotTaken)
        return elementCount() != 0;
    if (m_snapshotCopied)
        return children() != m_snapshot;
    // Added and removed elements keep the others' order: equal counts with changes in
    // between mean a new element, or a direct addition and deletion that cancelled out,
    // which is counted as a change too.
    return elementCount() != m_snapshotCount || m_structureChanges != m_snapshotChanges;
}

void ListParam::forgetSnapshot()
{
    m_snapshotTransaction = 0;
    m_snapshotTaken = false;
    m_snapshot.clear();
    m_snapshotCopied = false;
}

QList<Param*>& ListParam::childList()
{
    noteReorder();
    return Param::childList();
}

void ListParam::childMovedToEnd(int from)
{
    ParamSysLocker locker;
    noteReorder(from);
    // The commit must take the new order, whether or not the caller tells anyone.
    notifyObservers(true);
}

void ListParam::noteReorder(int from)
{
    // The order before the first reorder is the snapshot's while nothing else changed.
    if (m_snapshotTaken && !m_snapshotCopied && m_structureChanges == m_snapshotChanges) {
        m_snapshot = children();
        if (from >= 0)
            m_snapshot.move(m_snapshot.size() - 1, from);
        m_snapshotCopied = true;
    }
    ++m_structureChanges;
    m_wholeListChanged = true;
    m_changes.clear();
}

void ListParam::rebuildNameIndex() const
{
    m_nameIndex.clear();
    m_nameIndex.reserve(elementCount());
    for (Param* element : children())
        m_nameIndex.insert(element->objectName(), element);
    m_nameIndexValid = true;
}

void ListParam::dropNameIndexEntry(const QString& name, Param* element)
{
    // QMultiHash::remove(key, value) compares the key of the entry after each one it
    // erases: an entry of another element, elsewhere in memory.
    for (auto it = m_nameIndex.find(name); it != m_nameIndex.end() && it.key() == name; ++it) {
        if (it.value() == element) {
            m_nameIndex.erase(it);
            return;
        }
    }
}

Param* ListParam::elementNamed(const QString& name) const
{
    // An element renamed without a word to the list is under its old name: a removal
    // then leaves its entry behind, and the sizes differ.
    if (!m_nameIndexValid || m_nameIndex.size() != elementCount())
        rebuildNameIndex();
    auto found = m_nameIndex.constFind(name);
    if (found == m_nameIndex.constEnd())
        return nullptr;
    Param* element = found.value();
    if (element->objectName() != name) {
        rebuildNameIndex();
        found = m_nameIndex.constFind(name);
        if (found == m_nameIndex.constEnd())
            return nullptr;
        element = found.value();
    }
    if (++found == m_nameIndex.constEnd() || found.key() != name)
        return element;
    // Two elements of one name exist only for a moment (an element changing its class).
    for (Param* candidate : children())
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

void ListParam::noteChange(Param* element, int position, bool added)
{
    if (m_wholeListChanged)
        return;
    // Past the length of the list before and after, a copy of the whole list is cheaper
    // than the record.
    if (m_changes.size() > m_committed.size() + elementCount() + 64) {
        m_wholeListChanged = true;
        m_changes.clear();
        return;
    }
    m_changes.append(ElementChange{element, position, added});
}

void ListParam::forgetChanges()
{
    m_changes.clear();
    m_added.clear();
    m_removedCommitted.clear();
    m_wholeListChanged = false;
}

// Applies the recorded appends and removals to the committed elements; false when they
// do not lead to the current elements.
bool ListParam::replayChanges()
{
    for (const ElementChange& change : qAsConst(m_changes)) {
        if (change.added) {
            if (change.position != m_committed.size())
                return false;
            m_committed.append(change.element);
        } else {
            if (m_committed.value(change.position) != change.element)
                return false;
            m_committed.removeAt(change.position);
        }
    }
    return m_committed.size() == elementCount()
           && (m_committed.isEmpty() || m_committed.constLast() == children().constLast());
}

void ListParam::deleteRemoved(Param* element)
{
    element->detachDependencies();
    Param* const outer = m_ownRemoval;
    m_ownRemoval = element;
    deleteChildOutsideList(element);
    m_ownRemoval = outer;
}

void ListParam::childAdded(Param* child)
{
    ++m_structureChanges;
    m_added.insert(child);
    // A new child always comes last.
    noteChange(child, elementCount() - 1, true);
    if (m_nameIndexValid)
        m_nameIndex.insert(child->objectName(), child);
    Param::childAdded(child);
}

void ListParam::childRemoved(Param* child)
{
    ++m_structureChanges;
    if (child != m_ownRemoval && !m_destroying) {
        m_wholeListChanged = true;
        m_changes.clear();
    }
    m_added.remove(child);
    dropNameIndexEntry(child->objectName(), child);
    Param::childRemoved(child);
}

void ListParam::childRenamed(Param* child, const QString& oldName)
{
    if (!m_nameIndexValid)
        return;
    dropNameIndexEntry(oldName, child);
    m_nameIndex.insert(child->objectName(), child);
}

bool ListParam::isCommitted(Param* element) const
{
    // Every element comes in through childAdded, and the record starts anew at each
    // commit and rollback.
    return !m_added.contains(element);
}

QString ListParam::storedType(const QDomElement& element, const QString& fallback)
{
    if (element.hasAttribute(QLatin1String(xml::typeAttribute)))
        return element.attribute(QLatin1String(xml::typeAttribute));
    // A kind-coded node writes its class at every level: without it, a list read from
    // a plain document would create the family's abstract class and drop the fields.
    return element.attribute(QLatin1String(xml::classAttribute), fallback);
}

Param* ListParam::addElement(const QString& name, const QString& typeName)
{
    ParamSysLocker locker;
    if (name.isNull()) {
        logError(QStringLiteral("%1: %2").arg(path(), QStringLiteral("an element without a name cannot be added")));
        return nullptr;
    }
    TypeRegistry* registry = elementRegistry();
    if (!registry) {
        logError(QStringLiteral("%1: %2 (%3)")
                     .arg(path(), QStringLiteral("an element without a name cannot be added"), name));
        return nullptr;
    }
    const QString type = typeName.isNull() ? newElementTypeName() : typeName;
    Param* const element = registry->create(this, name, type);
    // A new element always changes the list.
    if (element)
        setSerial(nextSerial());
    if (!m_quiet)
        notifyObservers();
    if (!element)
        throw Exception(path() + translate(": the element ") + name + translate(" could not be created"), InternalError);
    return element;
}

Param* ListParam::appendElement(const QString& typeName)
{
    const QString resolved = typeName.isEmpty() ? elementTypeName() : typeName;
    ParamSysLocker locker;
    return addElement(uniqueElementName(resolved), typeName);
}

QString ListParam::uniqueElementName(QString typeName) const
{
    typeName.replace(QLatin1String(typeSeparator), typeSeparatorReplacement, Qt::CaseSensitive);
    return uniqueChildName(typeName);
}

QString ListParam::uniqueChildName(const QString& prefix) const
{
    static const QString format = QStringLiteral("%1%2");
    while (true) {
        const QString candidate = format.arg(prefix, QStringLiteral("%1").arg(elementCounter, 3, 10, QLatin1Char('0')));
        // By exact name, not as a path: a type name from a file that starts like a path
        // part ("@...") would otherwise resolve to the list itself for ever.
        if (!elementNamed(candidate)) {
            ++elementCounter;
            return candidate;
        }
        ++elementCounter;
    }
}

void ListParam::removeElement(Param* element)
{
    ParamSysLocker locker;
    if (elementCount() == 0)
        throw Exception(path() + translate(": an element was removed from an empty list"), InternalError);
    if (!element)
        element = children().last();
    int at = listparamPositionOf(children(), element);
    if (at < 0)
        throw notAnElement(this, element);
    element->prepareRemoval();
    // The observers told by prepareRemoval may have changed the list meanwhile.
    if (children().value(at) != element)
        at = listparamPositionOf(children(), element);
    if (at < 0)
        throw notAnElement(this, element);
    dropCachedChild(element->objectName());
    Param::childList().removeAt(at);
    ++m_structureChanges;
    dropNameIndexEntry(element->objectName(), element);
    setSerial(nextSerial());
    noteChange(element, at, false);
    if (isCommitted(element)) {
        // Lives until the commit; a rollback puts it back.
        m_removedCommitted.append(element);
    } else {
        m_added.remove(element);
        deleteRemoved(element);
    }
    if (!m_quiet)
        notifyObservers();
}

void ListParam::clearElements()
{
    ParamSysLocker locker;
    while (elementCount() > 0)
        removeElement(nullptr);
}

bool ListParam::resize(uint count, const QString& typeName)
{
    ParamSysLocker locker;
    bool changed = false;
    while (uint(elementCount()) > count) {
        removeElement(nullptr);
        changed = true;
    }
    while (uint(elementCount()) < count) {
        if (m_maximumCount != noMaximum && quint64(elementCount()) > 2 * quint64(m_maximumCount))
            break;
        if (!appendElement(typeName)) {
            logError(QStringLiteral("%1: cannot grow to %2 elements of type %3")
                         .arg(path())
                         .arg(count)
                         .arg(typeName.isEmpty() ? elementTypeName() : typeName));
            return changed;
        }
        changed = true;
    }
    return changed;
}

Param* ListParam::changeElementType(Param* element, const QString& typeName)
{
    ParamSysLocker locker;
    if (elementCount() == 0)
        throw Exception(path() + translate(": the type of an element of an empty list cannot change"), InternalError);
    if (!element)
        throw Exception(translate("%1: no element was given to change its type").arg(path()), InternalError);
    if (element->typeTag() == typeName)
        return element;
    const int index = children().indexOf(element);
    if (index < 0)
        throw notAnElement(this, element);
    Param* replacement = addElement(element->objectName(), typeName);
    if (!replacement)
        return element;
    m_wholeListChanged = true;
    childList().swapItemsAt(index, children().size() - 1);
    try {
        const XmlContext state(element, XmlContext::StateCopy, 0);
        state.restore(replacement);
    } catch (...) {
        // The old element stays in its place; the half-read one goes.
        childList().swapItemsAt(index, children().size() - 1);
        removeElement(replacement);
        throw;
    }
    removeElement(element);
    return replacement;
}

void ListParam::adoptElement(Param* node)
{
    if (!node)
        throw Exception(path() + translate(": no node was given to adopt"), InternalError);
    if (node->parentParam())
        throw Exception(node->path() + translate(" already has a parent and cannot join ") + path()
                            + translate(" as an element"),
                        InternalError);
    if (node->isDestroying())
        throw Exception(node->path() + translate(" is being destroyed and cannot join ") + path()
                            + translate(" as an element"),
                        InternalError);
    ParamSysLocker locker;
    node->setParent(this);
    setSerial(nextSerial());
    if (!m_quiet)
        notifyObservers();
}

Param* ListParam::readElementAs(const QDomElement& holder, Param* element)
{
    QDomElement copy = holder.firstChildElement().cloneNode(true).toElement();
    copy.setTagName(element->objectName());
    return readElement(copy, element);
}

void ListParam::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    // In a document of this process the tags are the names of its elements: each
    // element is read into the element of its name or re-created under it. Elsewhere
    // names mean nothing, and elements are matched by position: their tags are
    // renamed for the read and given back after it, however it ends, so the caller's
    // document is left as it was without a copy of it.
    if (XmlContext::isFromThisProcess(element)) {
        readElements(element);
        return;
    }
    struct StoredTags
    {
        QVector<QPair<QDomElement, QString>> renamed;
        ~StoredTags()
        {
            for (auto& entry : renamed)
                entry.first.setTagName(entry.second);
        }
        void rename(QDomElement& child, const QString& name)
        {
            renamed.append(qMakePair(child, child.tagName()));
            child.setTagName(name);
        }
    } stored;
    QDomElement child = firstElementOf(element);
    for (int i = 0; !child.isNull() && i < elementCount(); ++i, child = nextElementOf(child))
        stored.rename(child, children().at(i)->objectName());
    for (; !child.isNull(); child = nextElementOf(child)) {
        Param* added = appendElement(storedType(child, elementTypeName()));
        if (added)
            stored.rename(child, added->objectName());
    }
    readElements(element);
}

void ListParam::readElements(const QDomElement& element)
{
    ParamSysLocker locker;
    m_quiet = true;
    bool changed = false;
    try {
        QSet<Param*> kept;
        int i = 0;
        for (QDomElement child = firstElementOf(element); !child.isNull(); child = nextElementOf(child), ++i) {
            // Tags are names here (XML names never take the form of a path part).
            Param* existing = elementNamed(child.tagName());
            Param* result = readElement(child, existing);
            if (result != existing)
                changed = true;
            if (children().value(i) != result) {
                const int at = children().indexOf(result);
                if (at >= 0 && i < elementCount()) {
                    m_wholeListChanged = true;
                    childList().swapItemsAt(at, i);
                    changed = true;
                }
            }
            kept.insert(result);
        }
        // The elements not read stand last: removed from the end, each removal is one step.
        const QList<Param*> current = children();
        for (auto it = current.crbegin(); it != current.crend(); ++it) {
            if (!kept.contains(*it)) {
                removeElement(*it);
                changed = true;
            }
        }
    } catch (...) {
        // Whatever was read stays read; the list is recorded in the transaction
        // and the caller learns that the read did not complete.
        m_quiet = false;
        notifyObservers(true);
        throw;
    }
    m_quiet = false;
    if (changed) {
        setSerial(nextSerial());
        notifyObservers();
    }
    readXmlAttributes(element);
}

Param* ListParam::readElement(const QDomElement& element, Param* existing)
{
    TypeRegistry* registry = elementRegistry();
    if (!registry)
        throw Exception(path() + translate(": the list has no element registry"), InternalError);
    const QString type = storedType(element, existing ? existing->typeTag() : newElementTypeName());
    const int storedVersion = readXmlVersion(element);

    int oldPosition = -1;
    Param* result = existing;
    if (existing) {
        if (existing->version() != storedVersion) {
            oldPosition = children().indexOf(existing);
            removeElement(existing);
            result = nullptr;
        } else if (existing->typeTag() != type && registry->findCreator(existing->typeTag()) != registry->findCreator(type)) {
            result = changeElementType(existing, type);
        }
    }
    if (!result) {
        result = addElement(element.tagName(), type);
        if (oldPosition >= 0) {
            const int at = children().lastIndexOf(result);
            if (at >= 0 && at != oldPosition) {
                m_wholeListChanged = true;
                childList().move(at, oldPosition);
            }
        }
    }
    // The path names the element only in the refusal: it is not made for every element read.
    if (uint(storedVersion) != uint(result->version()))
        checkVersion(result->path(), uint(storedVersion), uint(result->version()), 0);
    result->fromXml(element);
    return result;
}

QDomElement ListParam::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = Param::toXml(context);
    if (context.level() == XmlContext::Diagnostic) {
        QDomElement removed = context.document().createElement(QLatin1String(removedElementsTag));
        const QSet<Param*> current(children().begin(), children().end());
        for (Param* old : m_committed)
            if (!current.contains(old))
                removed.appendChild(old->toXml(context));
        element.appendChild(removed);
    }
    return element;
}

void ListParam::sortElements()
{
    snapshotElements();
    std::sort(childList().begin(), childList().end(),
              [](const Param* a, const Param* b) { return a->objectName() < b->objectName(); });
    commitElements();
}

void ListParam::commit()
{
    if (!m_wholeListChanged && replayChanges()) {
        for (Param* old : qAsConst(m_removedCommitted))
            deleteRemoved(old);
    } else {
        // The committed elements as they were, unless the replay got part of the way;
        // those that are no elements any more go, in their committed order.
        const QList<Param*> before = m_wholeListChanged ? m_committed : QList<Param*>();
        const QSet<Param*> current(children().begin(), children().end());
        QSet<Param*> gone;
        for (Param* old : before)
            if (!current.contains(old))
                gone.insert(old);
        for (Param* old : qAsConst(m_removedCommitted))
            if (!current.contains(old))
                gone.insert(old);
        for (Param* old : before)
            if (gone.remove(old))
                deleteRemoved(old);
        for (Param* old : qAsConst(m_removedCommitted))
            if (gone.remove(old))
                deleteRemoved(old);
        m_committed = children();
    }
    forgetChanges();
    forgetSnapshot();
    touchTransaction();
}

void ListParam::revert()
{
    const QList<Param*> current = children();
    for (Param* added : current) {
        if (!isCommitted(added)) {
            added->detachDependencies();
            setSerial(nextSerial());
            delete added;
        }
    }
    Param::childList() = m_committed;
    ++m_structureChanges;
    forgetChanges();
    invalidateNameIndex();
    forgetSnapshot();
    dropCachedChild(QString());
    setSerial(nextSerial());
    for (Param* element : m_committed)
        element->unblockSubtree();
    clearChanged();
}

} // namespace hmi::param
