#include "model/config/keyedcurvetable.h"

#include "base/basicvalues.h"
#include "base/logger.h"
#include "base/pointlistcodec.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

bool KeyedCurveTable::setEntries(const CurveTable& table)
{
    ParamSysLocker locker;
    if (table == value())
        return false;
    // A NaN key stands for every key of a map, and a file could not give such an entry back.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (std::isnan(it.key()) || std::isnan(it.value().value())) {
            logError(path() + QStringLiteral(": a curve table entry without a number is refused"));
            return false;
        }
    }
    if (isDestroying())
        logWarning(QStringLiteral("A curve table changes while it is being destroyed: %1 %2")
                       .arg(stackTrace(10).join(QLatin1Char('\n')), path()));
    if (!setValue(table))
        return false;
    updateKeyRange();
    updateOwnerFlag();
    return true;
}

bool KeyedCurveTable::hasEntries() const
{
    ParamSysLocker locker(true);
    return !value().isEmpty();
}

double KeyedCurveTable::maximumKey() const
{
    ParamSysLocker locker(true);
    return m_maximumKey;
}

double KeyedCurveTable::minimumKey() const
{
    ParamSysLocker locker(true);
    return m_minimumKey;
}

void KeyedCurveTable::updateKeyRange()
{
    const CurveTable& table = value();
    if (table.isEmpty())
        return;
    m_maximumKey = table.firstKey();
    m_minimumKey = m_maximumKey;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const double key = it.key();
        if (fuzzyIsZero(key, defaultTolerance))
            continue;
        if (fuzzyIsZero(m_minimumKey, defaultTolerance) || key < m_minimumKey)
            m_minimumKey = key;
        else if (key > m_maximumKey)
            m_maximumKey = key;
    }
}

void KeyedCurveTable::updateOwnerFlag()
{
    Param* owner = parentParam();
    if (!owner)
        throw Exception(path() + QStringLiteral(": the curve table ") + objectName()
                            + QStringLiteral(" has no owner whose flag it sets"),
                        ValueError);
    auto* flag = dynamic_cast<BoolValueLeaf*>(owner->child(QLatin1String(lockedFlagName)));
    if (!flag)
        throw Exception(owner->path() + QStringLiteral(": no flag for the curve table ") + objectName(), ValueError);
    flag->setProtectionMode(Writable);
    try {
        flag->setValue(!value().isEmpty());
    } catch (...) {
        flag->setProtectionMode(Protected);
        throw;
    }
    flag->setProtectionMode(Protected);
}

void KeyedCurveTable::revert()
{
    ModelNode::revert();
    updateKeyRange();
}

QDomElement KeyedCurveTable::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = ModelNode::toXml(context);
    QDomDocument document = context.document();
    element.appendChild(encodeCurveTable(value(), document));
    return element;
}

void KeyedCurveTable::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    ModelNode::fromXml(element);
    const QString text = element.text();
    if (text.trimmed().isEmpty()) {
        clear();
        return;
    }
    bool ok = false;
    const CurveTable table = decodeCurveTable(text, &ok);
    if (!ok) {
        logError(path() + QStringLiteral(": the stored curve table cannot be read; the table keeps its entries"));
        return;
    }
    setEntries(table);
}

} // namespace hmi::model
