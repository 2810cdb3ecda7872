#include "param/flagsandvalues.h"

#include "param/xmlcontext.h"

namespace hmi::param {

namespace {

// The stored bound as a whole number, as the older documents' middle was computed;
// a text that is not one counts as 0.
int storedWholeValue(const QDomElement& element, const QString& tag, double fallback)
{
    const QString text = element.firstChildElement(tag).attribute(QLatin1String(xml::valueAttribute),
                                                                   QString::number(fallback, 'g', 6));
    return text.toInt();
}

} // namespace

void FlagsAndValues::fromXml(const QDomElement& element)
{
    QDomElement copy = element.cloneNode(true).toElement();
    if (copy.firstChildElement(middle.objectName()).isNull()) {
        // 64 bits, so that bounds of opposite signs cannot overflow; the midpoint fits in 32.
        const qint64 a = storedWholeValue(copy, low.objectName(), devdefaults::lowerBound);
        const qint64 b = storedWholeValue(copy, high.objectName(), devdefaults::upperBound);
        QDomElement added = copy.ownerDocument().createElement(middle.objectName());
        added.setAttribute(QLatin1String(xml::valueAttribute), a + (b - a) / 2);
        copy.appendChild(added);
    }
    SubtreeNode::fromXml(copy);
}

} // namespace hmi::param
