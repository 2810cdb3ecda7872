/*
 * Holds reference A-scans as list elements and carries their samples through XML as base64 text,
 * with the display name in an attribute. The list creates and fills elements and returns their
 * object name, which is the id that reference() takes. Methods working on nodes lock the tree; the
 * two sample converters use only their arguments and need no lock.
 */
#include "model/document/referenceascanlist.h"

#include "base/exception.h"
#include "param/leaf.h" // composeTypeName
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QtEndian>

namespace hmi::model {

using namespace hmi::param;

const QString& ReferenceAScan::staticClassName()
{
    static const QString name = QString::fromLatin1(storedClassName);
    return name;
}

const QString& ReferenceAScan::staticTypeName()
{
    static const QString name = composeTypeName(ValueNode::staticTypeName(), staticClassName());
    return name;
}

QString ReferenceAScan::displayName() const
{
    ParamSysLocker locker;
    return untranslatedLabel();
}

void ReferenceAScan::setDisplayName(const QString& name)
{
    ParamSysLocker locker;
    setEncodedText(name);
}

// The fixed little-endian order makes the text independent of the host. A single sample of 1
// becomes the bytes 01 00 and the text AQA=. The buffer may start uninitialized because the loop
// writes every byte.
QByteArray ReferenceAScan::encodedSamples(const QVector<short>& samples)
{
    QByteArray bytes(samples.size() * int(sizeof(qint16)), Qt::Uninitialized);
    for (int i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples.at(i), bytes.data() + i * int(sizeof(qint16)));
    return bytes.toBase64();
}

QVector<short> ReferenceAScan::decodedSamples(const QByteArray& base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64);
    // The division drops an odd trailing byte: 5 bytes give 2 samples. Empty text gives none.
    QVector<short> samples(bytes.size() / int(sizeof(qint16)));
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(bytes.constData() + i * int(sizeof(qint16)));
    return samples;
}

QDomElement ReferenceAScan::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = ValueNode::toXml(context);
    // Without samples, neither the text nor the display name attribute is added here.
    if (!m_value.isEmpty()) {
        element.appendChild(context.document().createTextNode(QString::fromLatin1(encodedSamples(m_value))));
        element.setAttribute(QLatin1String(displayNameAttribute), untranslatedLabel());
    }
    return element;
}

void ReferenceAScan::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    ValueNode::fromXml(element);
    // Without the attribute, this step leaves the name alone.
    if (element.hasAttribute(QLatin1String(displayNameAttribute)))
        setEncodedText(element.attribute(QLatin1String(displayNameAttribute)));
    // An element without text decodes to an empty list and so clears samples held before. Equal
    // samples are not set again.
    const QVector<short> samples = decodedSamples(element.text().toLatin1());
    if (samples != m_value)
        setValue(samples);
}

QString ReferenceAScanList::addReference(const QString& name, const QVector<short>& samples)
{
    ParamSysLocker locker;
    auto* element = dynamic_cast<ReferenceAScan*>(appendElement());
    if (!element)
        throw Exception(path() + QCoreApplication::translate("hmi::model::ReferenceAScanList",
                                                             ": no reference A-scan could be added"),
                        InternalError);
    element->setDisplayName(name);
    element->setValue(samples);
    return element->objectName();
}

QString ReferenceAScanList::addUnnamedReference(const QVector<short>& samples)
{
    // Held until the new element is added, so the number found free below cannot be taken in
    // between.
    ParamSysLocker locker;
    QStringList names;
    for (const Param* element : children())
        names << element->untranslatedLabel();
    const QString pattern = QCoreApplication::translate("hmi::model::ReferenceAScanList", "Reference A-Scan %1");
    // The search starts one above the element count. With 2 elements, one of them already named
    // with number 3, it tries 3 and settles on 4. Lower numbers freed by a removal are not looked
    // for.
    int n = elementCount();
    do
        ++n;
    while (names.contains(pattern.arg(n)));
    return addReference(pattern.arg(n), samples);
}

ReferenceAScan* ReferenceAScanList::reference(const QString& id) const
{
    ParamSysLocker locker;
    return dynamic_cast<ReferenceAScan*>(elementNamed(id));
}

} // namespace hmi::model
