#include "model/config/elementmask.h"

#include "model/config/probenode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

#include <algorithm>
#include <typeinfo>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr MaskWords allSelected{~0u, ~0u, ~0u, ~0u};
using MaskRows = ElementMaskDefinitions;

QString maskRowText(const char* text)
{
    return QCoreApplication::translate(MaskRows::rows[MaskRows::Mask].translationContext(), text);
}
constexpr int legacyWordCount = 4;

bool bitOf(const MaskWords& mask, int index)
{
    return (mask[size_t(index / 32)] >> (index % 32)) & 1u;
}

void setBit(MaskWords& mask, int index, bool selected)
{
    const quint32 bit = 1u << (index % 32);
    quint32& word = mask[size_t(index / 32)];
    word = selected ? (word | bit) : (word & ~bit);
}

} // namespace

ElementMask::ElementMask(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , m_selection(allSelected)
    , m_committed(allSelected)
{
    ParamSysLocker locker;
    for (int i = 0; i < elementCount; ++i)
        new ElementFlag(this, QLatin1String(flagPrefix) + QString::number(i + 1), i);
}

QString ElementMask::label() const
{
    return maskRowText(MaskRows::rows[MaskRows::Mask].longText);
}

QString ElementMask::infoText() const
{
    return maskRowText(MaskRows::rows[MaskRows::Mask].info);
}

bool ElementMask::validate(QString& message) const
{
    ParamSysLocker locker(true);
    if (m_selection != MaskWords{})
        return ModelNode::validate(message);
    if (!message.isNull())
        message += QCoreApplication::translate(MaskRows::rows[MaskRows::Mask].translationContext(),
                                               "No element of the probe is selected.");
    return false;
}

bool ElementMask::isSelected(int index) const
{
    ParamSysLocker locker(true);
    return index >= 0 && index < elementCount && bitOf(m_selection, index);
}

MaskWords ElementMask::selection() const
{
    ParamSysLocker locker(true);
    return m_selection;
}

DerivedLeaf<bool>* ElementMask::flag(int index) const
{
    return static_cast<DerivedLeaf<bool>*>(childAt(uint(index)));
}

bool ElementMask::setSelected(int index, bool selected)
{
    if (index < 0 || index >= elementCount)
        throw Exception(path() + QStringLiteral(": no element %1").arg(index + 1), ValueError);
    ParamSysLocker locker;
    if (bitOf(m_selection, index) == selected)
        return false;
    touchOwningFile(this);
    MaskWords mask = m_selection;
    setBit(mask, index, selected);
    store(mask);
    return true;
}

void ElementMask::store(const MaskWords& mask)
{
    m_selection = mask;
    setSerial(nextSerial());
    notifyObservers();
}

void ElementMask::commit()
{
    m_committed = m_selection;
    ModelNode::commit();
}

void ElementMask::revert()
{
    if (isChanged() && m_selection != m_committed) {
        m_selection = m_committed;
        setSerial(nextSerial());
        // The flags show the restored bits at their next read.
        for (int i = 0; i < elementCount; ++i)
            flag(i)->invalidate();
    }
    ModelNode::revert();
}

QString ElementMask::maskText(const MaskWords& mask)
{
    QString text(elementCount, QLatin1Char('0'));
    for (int i = 0; i < elementCount; ++i)
        if (bitOf(mask, i))
            text[elementCount - 1 - i] = QLatin1Char('1');
    return text;
}

QDomElement ElementMask::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    // The flags are the mask's view: the text is the stored form. While the flags are all
    // the children there are, their elements are not made at all: 128 elements made and
    // taken out again were most of what a configuration's masks cost a save.
    // The flags are known by their class: comparing 128 names per mask cost a save more
    // than the mask's whole element.
    const QList<Param*>& flags = children();
    const bool onlyFlags = std::all_of(flags.begin(), flags.end(), [](const Param* child) {
        return typeid(*child) == typeid(ElementFlag);
    });
    QDomElement element;
    if (onlyFlags) {
        // The generic element without children, its attributes set in the generic order.
        element = context.document().createElement(objectName());
        XmlAttributes attributes;
        writeXmlAttributes(attributes, context);
        attributes.applyTo(element);
        XmlAttributes added;
        addXmlAttributes(added, context);
        added.applyTo(element);
    } else {
        element = ModelNode::toXml(context);
        for (QDomElement child = element.firstChildElement(); !child.isNull();) {
            const QDomElement next = child.nextSiblingElement();
            if (child.tagName().startsWith(QLatin1String(flagPrefix)))
                element.removeChild(child);
            child = next;
        }
    }
    element.appendChild(context.document().createTextNode(maskText(m_selection)));
    return element;
}

void ElementMask::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    readXmlAttributes(element);
    if (readXmlVersion(element) <= 1) {
        readLegacyXml(element);
        return;
    }
    // A re-indented file puts white space around the text.
    const QByteArray text = element.text().trimmed().toLatin1();
    const int used = std::min(int(text.size()), int(elementCount));
    MaskWords mask{};
    for (int position = 0; position < used; ++position) {
        const char c = text[position];
        if (c != '0' && c != '1')
            throw Exception(path() + QStringLiteral(": the element selection \"%1\" holds a character other than 0 and 1")
                                .arg(QString::fromLatin1(text.left(used))),
                            FileError);
        if (c == '1')
            setBit(mask, used - 1 - position, true);
    }
    // An empty selection in a file means every element of a single-element probe.
    if (mask == MaskWords{} && parentAs<ProbeNode>()->isSingleElement())
        mask = allSelected;
    if (mask != m_selection)
        store(mask);
}

void ElementMask::readLegacyXml(const QDomElement& element)
{
    MaskWords mask = m_selection;
    quint32 word = 0;
    int n = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull() && n < legacyWordCount;
         child = child.nextSiblingElement(), ++n) {
        const QString stored = child.attribute(QLatin1String(xml::valueAttribute)).trimmed();
        bool ok = false;
        quint32 read = stored.toUInt(&ok);
        // The words were written as signed 32-bit numbers too: -1 is all 32 elements.
        if (!ok)
            read = quint32(stored.toInt(&ok));
        // An unreadable value keeps the last one read, as a value leaf would.
        if (ok)
            word = read;
        mask[size_t(n)] = word;
    }
    if (mask != m_selection)
        store(mask);
}

// --- flags --------------------------------------------------------------------------------

ElementFlag::ElementFlag(ElementMask* mask, const QString& name, int index)
    : Defined(mask, name)
    , m_index(index)
{
    addDependency(mask);
}

QString ElementFlag::label() const
{
    return Defined::label().arg(m_index + 1);
}

QString ElementFlag::infoText() const
{
    return Defined::infoText().arg(m_index + 1);
}

bool ElementFlag::isChildActive(const Param* /*child*/) const
{
    qint64 count = 0;
    qint64 offset = 0;
    {
        ParamSysLocker locker(true);
        const auto* probe = parentAs<ElementMask>()->parentAs<ProbeNode>();
        count = probe->elementCountTotal()->value();
        offset = probe->intValue(ProbeDefinitions::ElementOffset);
    }
    // The geometry reads the bits from the probe's first element on. A count or an offset
    // below 0 (a damaged file) selects nothing rather than everything.
    return offset >= 0 && qint64(m_index) >= offset && qint64(m_index) < offset + std::max<qint64>(count, 0);
}

bool ElementFlag::setValue(const bool& value)
{
    return parentAs<ElementMask>()->setSelected(m_index, value);
}

bool ElementFlag::recompute() const
{
    const auto* mask = dynamic_cast<const ElementMask*>(parentParam());
    if (!mask)
        throw Exception(path() + QStringLiteral(": the element flag ") + objectName()
                            + QStringLiteral(" belongs to no element mask"),
                        ValueError);
    store(mask->isSelected(m_index));
    return true;
}

} // namespace hmi::model
