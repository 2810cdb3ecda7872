/*
 * Implements the leaf operations that need no knowledge of the value type: the XML form, the
 * display texts and the lookups in named-value lists. Writing gets the value's text from the
 * virtual toString() by way of setValueAttribute(); reading hands the attribute's text to
 * setFromString() and then runs Param::fromXml(). Both leave out the value of an inactive leaf,
 * except that the diagnostic level writes it regardless. A value chosen by name is looked up in
 * values() and ends in setFromVariant().
 */
#include "param/leaf.h"
#include "param/leafvaluetext.h"

#include "base/unitlabels.h"
#include "param/enumcatalogue.h"
#include "param/listparam.h"
#include "param/param_p.h"
#include "param/paramsys.h"
#include "param/storednames.h"
#include "param/xmlcontext.h"

#include <QDataStream>

namespace hmi::param {

namespace {
const char displayContext[] = "hmi::param::Leaf";
const char snapshotAttribute[] = "snapshot";

// Gives a comparable form of a value whose type is known only by its metatype id. The type needs
// registered stream operators for its values to be told apart.
QByteArray storedBytes(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QMetaType::save(out, value.userType(), value.constData());
    return bytes;
}
} // namespace

Leaf::Leaf(Param* parent, const QString& name)
    : Param(parent, name)
{
}

QString composeTypeName(const QString& baseTypeName, const QString& className)
{
    // Base A and class B give A[B]; passing that result on with class C gives A[B][C], so the text
    // lists the chain from the base down.
    return baseTypeName + QLatin1Char('[') + className + QLatin1Char(']');
}

const QString& Leaf::staticTypeName()
{
    static const QString name = composeTypeName(Param::staticTypeName(), storedClassName<Leaf>());
    return name;
}

int Leaf::traitsMetaTypeId()
{
    static const int id = qRegisterMetaType<Traits>("hmi::param::Leaf::Traits");
    return id;
}

QString Leaf::displayText() const
{
    return paramDisplayText(this);
}

QString Leaf::attributeText(const QString& valueTypeName) const
{
    return enumToString(LeafAttribute(attribute())) + QLatin1Char(':') + valueTypeName;
}

void Leaf::setDisplayUnit(const int& code)
{
    Q_UNUSED(code);
    throw Exception(path() + tr(": the value has no display unit to choose"), InternalError);
}

void Leaf::setValueAttribute(XmlAttributes& attributes, QLatin1String name) const
{
    attributes.set(name, toString());
}

void Leaf::addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const
{
    // As Param::writeXmlAttributes: the writer of a text holds the lock already.
    const LockUnlessHeld locker(true);
    if (context.level() == XmlContext::Diagnostic) {
        setValueAttribute(attributes, QLatin1String(xml::valueAttribute));
        attributes.set(QLatin1String(snapshotAttribute), snapshotToString());
    } else if (isChildActive(nullptr)) {
        setValueAttribute(attributes, QLatin1String(xml::valueAttribute));
    }
}

QDomElement Leaf::valueXml(XmlContext& context) const
{
    ParamSysLocker locker(true);
    QDomElement element = plainXml(context);
    XmlAttributes attributes;
    // The qualified call bypasses a subclass's override, while setValueAttribute() inside it is
    // still dispatched virtually. An inactive leaf gets no value here either, unless the level is
    // diagnostic.
    Leaf::addXmlAttributes(attributes, context);
    attributes.applyTo(element);
    return element;
}

void Leaf::fromXml(const QDomElement& element)
{
    ParamSysLocker locker(false);
    // Read for every leaf of a document: the name is not converted at each read.
    static const QString valueName = QLatin1String(xml::valueAttribute);
    if (isChildActive(nullptr)) {
        // One lookup of the attribute, not a test and then a read (the DOM's lookup of the
        // node is not const: a handle to the same element is).
        const QDomAttr value = QDomElement(element).attributeNode(valueName);
        // A missing attribute keeps the current value; an empty one is still passed to
        // setFromString().
        if (!value.isNull())
            setFromString(value.value());
    }
    Param::fromXml(element);
}

void Leaf::setValueByName(const QString& name)
{
    ParamSysLocker locker(false);
    const QVariant fallback(name);
    const NamedValueList list = values(false);
    // The pointer leads into list or to fallback, so both must live until the call ends. It is
    // never null here: a text that names no value is passed on itself, as a string variant.
    setFromVariant(*findNamedValue(list, name, &fallback));
}

QString paramDisplayText(const Leaf* leaf)
{
    const int code = leaf->unit();
    const QByteArray name = leaf->displayName().toLocal8Bit();
    if (code == NoUnit)
        return QCoreApplication::translate(displayContext, name.constData());
    // With name N and label L, these three units give N(L), the others N (L).
    const bool attached = code == Ratio || code == Degrees || code == Times;
    const QString format = attached ? Leaf::tr("%1(%2)") : Leaf::tr("%1 (%2)");
    // The two-argument arg() fills both places in one pass, so a %2 inside the name stays as it
    // is.
    return format.arg(QString::fromLocal8Bit(name), labelTableText(code, false));
}

QString leafValueText(const Leaf* leaf)
{
    const QString text = leaf->roundedText();
    return leaf->unit() != 0 ? text + labelTableText(leaf->unit(), true) : text;
}

// The first match wins when a name occurs twice. The result points into the list and is valid only
// while the list lives unchanged.
const QVariant* findNamedValue(const NamedValueList& list, const QString& name, const QVariant* fallback)
{
    for (const NamedValue& pair : list)
        if (pair.first == name)
            return &pair.second;
    return fallback;
}

int indexOfNamedValue(const NamedValueList& list, const QVariant& value)
{
    if (value.userType() < QMetaType::User)
        return -1;
    const QByteArray wanted = storedBytes(value);
    // The types are compared first because bytes alone do not identify a value: two enumerations
    // that both hold 2 stream the same four bytes.
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).second.userType() == value.userType() && storedBytes(list.at(i).second) == wanted)
            return i;
    return -1;
}

QString labelText(const NamedValueList& list, const QVariant& value)
{
    const int index = indexOfNamedValue(list, value);
    if (index < 0)
        return QString();
    return QCoreApplication::translate(displayContext, list.at(index).first.toLocal8Bit().constData());
}

QStringList namedValueNames(const NamedValueList& list)
{
    QStringList names;
    for (const NamedValue& pair : list)
        names << pair.first;
    return names;
}

NamedValueList makeNameValueList(const QString& name, const QVariant& value)
{
    return {NamedValue(name, value)};
}

void removeListElement(Param* element, ListParam* list)
{
    list->removeElement(element);
}

bool isTextLengthValid(const Leaf* leaf, const QString& text)
{
    // With the default decimals() of 9999, a text of 9999 characters passes and one of 10000 does
    // not.
    return text.length() <= leaf->decimals();
}

bool isNameLengthValid(const Leaf* leaf, const Param* node)
{
    return node && isTextLengthValid(leaf, node->objectName());
}

bool isListLengthValid(const Leaf* leaf, const QStringList& list)
{
    // Here the limit counts the entries, not their characters.
    return list.size() <= leaf->decimals();
}

QString leafLongLabel(const Leaf* leaf)
{
    return leaf->label() + QStringLiteral(" - ") + leaf->displayText();
}

} // namespace hmi::param
