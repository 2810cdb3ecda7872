// The generic XML element of a node: see XmlContext for the levels of detail.

#include "base/logger.h"
#include "base/versioncheck.h"
#include "param/numbertext.h"
#include "param/param.h"
#include "param/param_p.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QHash>
#include <QMetaEnum>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace hmi::param {

namespace {

// Up to this many children, a node looks each child's element up in the element itself.
constexpr int paramxmlDirectLookupLimit = 16;

// The names of a node's children seen so far, in an open-addressed table of child
// positions and name hashes: no allocation per name, and a name is compared only with
// names of the same hash.
class ParamxmlChildNames
{
public:
    explicit ParamxmlChildNames(int count)
    {
        const size_t size = halfFullTableSize(size_t(std::max(count, 0)));
        m_shift = 64 - __builtin_ctzll(size);
        m_slots.assign(size, Slot{0, -1});
    }

    // Adds the name of the next child; true when an earlier child has that name.
    bool insert(const QString& name, const QList<Param*>& children)
    {
        const uint hash = qHash(name);
        const size_t mask = m_slots.size() - 1;
        // Numbered siblings have hashes that follow one another: a multiplied hash's high
        // bits pick the slot, so that they do not crowd into neighbouring slots.
        for (size_t slot = fibonacciSlot(hash, m_shift);; slot = (slot + 1) & mask) {
            Slot& entry = m_slots[slot];
            if (entry.position < 0) {
                entry = Slot{hash, m_next++};
                return false;
            }
            if (entry.hash == hash && children.at(entry.position)->objectName() == name) {
                ++m_next;
                return true;
            }
        }
    }

private:
    struct Slot
    {
        uint hash;
        int position;
    };
    std::vector<Slot> m_slots;
    int m_shift = 60;
    int m_next = 0;
};

QString hexIdentities(const QVector<const Param*>& nodes)
{
    QStringList texts;
    for (const Param* node : nodes)
        texts << QString::number(node->identity(), 16);
    return texts.join(QLatin1Char(','));
}

QString sortedAbsolutePaths(const QVector<Param*>& nodes)
{
    QStringList paths;
    for (const Param* node : nodes)
        paths << node->path();
    paths.sort();
    return paths.join(QLatin1Char(','));
}

QString boolText(bool value)
{
    return QVariant(value).toString();
}

// Read for every child element.
const QString& versionName()
{
    static const QString name = QLatin1String(xml::versionAttribute);
    return name;
}

} // namespace

int Param::readXmlVersion(const QDomElement& element)
{
    return element.hasAttribute(versionName()) ? readStoredXmlVersion(element) : 1;
}

int Param::readStoredXmlVersion(const QDomElement& element)
{
    if (!element.hasAttribute(versionName()))
        return 0;
    const QString text = element.attribute(versionName());
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const int version = text.toInt(&ok);
    if (!ok) {
        logError(QStringLiteral("The element %1 has an unreadable version \"%2\"; read as version 1")
                     .arg(element.tagName(), text));
        return 1;
    }
    return version;
}

void Param::setXmlVersionAttribute(QDomElement& element, int version)
{
    element.setAttribute(QLatin1String(xml::versionAttribute), version);
}

void Param::writeXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const
{
    // Asked of every node a text is written of, under the lock its writer holds.
    const LockUnlessHeld locker;
    if (const int stored = version(); stored != 1) {
        char text[numberTextCapacity];
        const int size = integerText(stored, text);
        attributes.setPlain(QLatin1String(xml::versionAttribute), text, size);
    }
    const int level = context.level();
    if (level == XmlContext::Persistent) {
        // Most nodes have no record of texts and flags: nothing to read then.
        if (d.exists()) {
            const ParamPrivate* texts = std::as_const(d).operator->();
            if (!texts->textKey.isNull())
                attributes.set(QLatin1String(xml::textKeyAttribute), texts->textKey);
            if (texts->flags != NoFlags)
                attributes.set(QLatin1String(xml::flagsAttribute),
                               QString::fromLatin1(QMetaEnum::fromType<Flags>().valueToKeys(int(texts->flags))));
        }
        if (!h.enabled)
            attributes.set(QLatin1String(xml::enabledAttribute), QLatin1String(xml::disabledMarker));
        if (h.parent && h.parent->kind() == ListKind)
            attributes.set(QLatin1String(xml::typeAttribute), typeTag());
    } else if (level >= XmlContext::StateCopy) {
        // Observers inside the copied subtree are written only for diagnostics.
        QVector<const Param*> written;
        for (const Param* observer : h.observers.items()) {
            const bool inside = context.scope() && observer->isSelfOrAncestor(context.scope());
            if (!inside || level == XmlContext::Diagnostic)
                written << observer;
        }
        if (level == XmlContext::Diagnostic)
            std::sort(written.begin(), written.end(),
                      [](const Param* a, const Param* b) {
                          return QString::number(a->identity(), 16) < QString::number(b->identity(), 16);
                      });
        attributes.set(QLatin1String(xml::observersAttribute), hexIdentities(written));
        attributes.set(QLatin1String(xml::serialAttribute), QString::number(latestSerial(false, false)));
        if (level == XmlContext::Diagnostic) {
            attributes.set(QLatin1String(xml::identityAttribute), QString::number(identity(), 16));
            attributes.set(QLatin1String(xml::typeAttribute), typeTag());
            attributes.set(QLatin1String(xml::validAttribute), boolText(isValid()));
            attributes.set(QLatin1String(xml::blockedAttribute), boolText(h.notificationsBlocked));
            attributes.set(QLatin1String(xml::destroyingAttribute), boolText(h.destroying));
            attributes.set(QLatin1String(xml::observerPathsAttribute), sortedAbsolutePaths(h.observers.items()));
            attributes.set(QLatin1String(xml::dependencyPathsAttribute), sortedAbsolutePaths(d->dependencies.items()));
        }
    }
}

bool Param::writesPersistentMarks() const
{
    // The same fields as the persistent level of writeXmlAttributes reads.
    if (!h.enabled)
        return true;
    if (!d.exists())
        return false;
    const ParamPrivate* texts = std::as_const(d).operator->();
    return !texts->textKey.isNull() || texts->flags != NoFlags;
}

void Param::addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const
{
    Q_UNUSED(attributes);
    Q_UNUSED(context);
}

QDomElement Param::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = plainXml(context);
    XmlAttributes attributes;
    addXmlAttributes(attributes, context);
    attributes.applyTo(element);
    return element;
}

QDomElement Param::plainXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomDocument document = context.document();
    QDomElement element = document.createElement(objectName());
    XmlAttributes attributes;
    writeXmlAttributes(attributes, context);
    attributes.applyTo(element);

    // A child element that would carry nothing is left out.
    const int level = context.level();
    for (const Param* c : d->children) {
        const QDomElement childElement = c->toXml(context);
        const int ownAttributes = c->version() != 1 ? 1 : 0;
        if (level >= XmlContext::StateCopy || childElement.hasChildNodes() || kind() == ListKind
            || c->kind() == ListKind || childElement.attributes().count() > ownAttributes)
            element.appendChild(childElement);
    }
    return element;
}

void Param::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    readXmlAttributes(element);
    const auto readChild = [](Param* c, const QDomElement& childElement) {
        if (childElement.isNull())
            return;
        // The path is spelled out only for a version that may be refused.
        const int stored = readXmlVersion(childElement);
        if (stored != c->version())
            checkVersion(c->path(), uint(stored), uint(c->version()), 0);
        c->fromXml(childElement);
    };
    const QList<Param*>& children = std::as_const(d)->children;
    if (children.size() <= paramxmlDirectLookupLimit) {
        for (Param* c : children)
            readChild(c, element.firstChildElement(c->objectName()));
        return;
    }
    // A search per child would cost the node's fan-out squared. Each child reads the first
    // element of its name, a later one of the same name is passed over. A stored element
    // lists its children in their order: each child takes the element at the cursor when
    // it bears the child's name and no earlier child has that name (every element before
    // the cursor was then taken by an earlier child of another name, so this one is the
    // first of its name). Any other child is looked up in an index of the first element of
    // each name, made at the first such child; the cursor stays where it is.
    ParamxmlChildNames earlierNames(children.size());
    QDomElement cursor = element.firstChildElement();
    QHash<QString, QDomElement> firstOfName;
    bool indexed = false;
    for (Param* c : children) {
        const QString name = c->objectName();
        const bool repeated = earlierNames.insert(name, children);
        if (!repeated && !cursor.isNull() && cursor.tagName() == name) {
            readChild(c, cursor);
            cursor = cursor.nextSiblingElement();
            continue;
        }
        if (!indexed) {
            indexed = true;
            firstOfName.reserve(children.size());
            for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                const QString tag = e.tagName();
                if (!firstOfName.contains(tag))
                    firstOfName.insert(tag, e);
            }
        }
        readChild(c, firstOfName.value(name));
    }
}

void Param::readXmlAttributes(const QDomElement& element)
{
    ParamSysLocker locker;
    // Every node of a document reads these: names converted at each read would cost an
    // allocation per name and node.
    static const QString observersName = QLatin1String(xml::observersAttribute);
    static const QString textKeyName = QLatin1String(xml::textKeyAttribute);
    static const QString flagsName = QLatin1String(xml::flagsAttribute);
    static const QString enabledName = QLatin1String(xml::enabledAttribute);
    static const QString labelName = QLatin1String(xml::labelAttribute);
    // Most elements carry none of these names, or one or two: a few attributes are read by
    // name once, and only the names present are looked up.
    enum : unsigned { Observers = 1, TextKey = 2, FlagsPresent = 4, Enabled = 8, Label = 16 };
    unsigned present = Observers | TextKey | FlagsPresent | Enabled | Label;
    const QDomNamedNodeMap attributes = element.attributes();
    constexpr int fewAttributes = 4;
    if (attributes.count() <= fewAttributes) {
        present = 0;
        for (int i = 0; i < attributes.count(); ++i) {
            const QString name = attributes.item(i).nodeName();
            if (name == observersName)
                present |= Observers;
            else if (name == textKeyName)
                present |= TextKey;
            else if (name == flagsName)
                present |= FlagsPresent;
            else if (name == enabledName)
                present |= Enabled;
            else if (name == labelName)
                present |= Label;
        }
    }
    const auto attribute = [&element, present](unsigned bit, const QString& name) {
        return present & bit ? element.attribute(name) : QString();
    };
    const QString observerText = attribute(Observers, observersName);
    const QStringList observers =
        observerText.isEmpty() ? QStringList() : observerText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Identities are resolved only for documents this process made, and only to live nodes:
    // a number read from a file or from another process's data never becomes a node.
    if (!observers.isEmpty() && XmlContext::isFromThisProcess(element)) {
        for (const QString& text : observers) {
            bool ok = false;
            const quint64 id = text.toULongLong(&ok, 16);
            if (!ok || id == 0 || id == h.identity)
                continue;
            if (Param* observer = liveNode(id))
                observer->addDependency(this);
        }
        // The stored serial is not taken back: a serial that went back, or far ahead,
        // would hide this change from journals and reference caches. The node moves on.
        setSerial(nextSerial());
        notifyObservers();
    }
    // An element without any of the persistent attributes leaves a node that holds none
    // of them as it is, at every level: the document's level is not asked.
    if (present == 0 && h.enabled) {
        if (!d.exists())
            return;
        const ParamPrivate* texts = std::as_const(d).operator->();
        if (texts->textKey.isNull() && texts->labelText.isNull() && texts->longText.isNull()
            && texts->mediumText.isNull() && texts->flags == NoFlags)
            return;
    }
    if (XmlContext::levelOf(element) != XmlContext::Persistent)
        return;
    setTextKey(attribute(TextKey, textKeyName));
    const QString flags = attribute(FlagsPresent, flagsName);
    bool known = false;
    const int bits = flags.isEmpty() ? 0 : QMetaEnum::fromType<Flags>().keysToValue(flags.toLatin1().constData(), &known);
    setFlags(known ? Flags(bits) : NoFlags);
    if (!flags.isEmpty() && !known)
        logError(QStringLiteral("%1: unknown flags \"%2\" were ignored").arg(path(), flags));
    h.enabled = attribute(Enabled, enabledName) != QLatin1String(xml::disabledMarker);
    if ((present & Label) && element.hasAttribute(labelName))
        setEncodedText(element.attribute(labelName));
}

} // namespace hmi::param
