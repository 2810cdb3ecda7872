/*
 * Holds the forced flag's rules and the conversion of values stored by an older format version, as
 * plain functions that know no node or leaf. The caller passes in the need, the names and the
 * checks. currentVersionElement decides whether to convert at all, and the two text converters are
 * meant to run inside it as its callback.
 */
#include "model/config/thirdrangerules.h"

#include "param/param.h"
#include "param/xmlcontext.h"

namespace hmi::model {

qint32 forcedFlagDefault(bool needsFlag)
{
    return needsFlag ? 1 : 0;
}

bool isForcedFlagAllowed(qint32 value, bool needsFlag)
{
    // Any nonzero value satisfies the need, not just 1.
    return !needsFlag || value != 0;
}

qint32 followedForcedFlag(qint32 value, bool needsFlag)
{
    return isForcedFlagAllowed(value, needsFlag) ? value : forcedFlagDefault(needsFlag);
}

QDomElement currentVersionElement(const QDomElement& element, int currentVersion,
                                  const std::function<QString(const QString&)>& convert)
{
    if (element.isNull() || hmi::param::Param::readXmlVersion(element) >= currentVersion)
        return element;
    // The stored document is not the reader's to change.
    QDomElement copy = element.cloneNode(true).toElement();
    const QLatin1String value(hmi::param::xml::valueAttribute);
    copy.setAttribute(value, convert(copy.attribute(value)));
    hmi::param::Param::setXmlVersionAttribute(copy, currentVersion);
    return copy;
}

QString convertedRangeCModeText(const QString& text, const QStringList& modeNames,
                                const std::function<bool(int)>& allowed)
{
    int mode = modeNames.indexOf(text);
    if (text == QLatin1String(thirdrange::legacyModeText))
        mode = 1;
    // Unknown text leaves the index at -1 and ends as mode 2, whereas "Legacy" became 1 above. The
    // default itself is not put to `allowed`.
    if (mode < 0 || mode >= modeNames.size() || !allowed(mode))
        mode = thirdrange::rangeCModeDefault;
    return modeNames.value(mode);
}

QString convertedOptionFlagText(const QString& text, const QString& thirdValueText)
{
    return text == QLatin1String(thirdrange::legacyOptionText) ? thirdValueText : text;
}

} // namespace hmi::model
