/*
 * Guards every replacement of a curve table and keeps two things derived from it in step: the key
 * range and the owner's locked flag. setEntries rejects unchanged, NaN-holding or oversized
 * tables, stores the rest, then recomputes the range and the flag in that order. Loading from XML
 * goes through the same path, so a file's table meets the same checks. Writing applies the same
 * size limit and throws where setEntries only logs.
 */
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

namespace {

// The bytes of a table's stream form before compression: the entry count, then per
// entry its key, point count, points and value. The reader takes at most
// maxCurveTableBytes of them.
quint64 keyedcurvetableStreamBytes(const CurveTable& table)
{
    // Four bytes hold the entry count. An entry with 3 points adds 8 + 4 + 48 + 8 = 68, so a table
    // of that single entry needs 72 bytes.
    quint64 bytes = 4;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        bytes += 8 + 4 + 16 * quint64(it.value().points().size()) + 8;
    return bytes;
}

QString keyedcurvetableTooLargeText(const QString& path, quint64 bytes)
{
    return QStringLiteral("%1: the curve table needs %2 bytes, more than the %3 a file may hold; it is refused")
        .arg(path)
        .arg(bytes)
        .arg(maxCurveTableBytes);
}

} // namespace

bool KeyedCurveTable::setEntries(const CurveTable& table)
{
    ParamSysLocker locker;
    // An equal table ends here, so neither the range nor the flag is touched and the caller learns
    // that nothing changed.
    if (table == value())
        return false;
    // A NaN key stands for every key of a map, and a file could not give such an entry back.
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (std::isnan(it.key()) || std::isnan(it.value().value())) {
            logError(path() + QStringLiteral(": a curve table entry without a number is refused"));
            return false;
        }
    }
    // What could not be read back from a file is not taken.
    const quint64 bytes = keyedcurvetableStreamBytes(table);
    if (bytes > maxCurveTableBytes) {
        logError(keyedcurvetableTooLargeText(path(), bytes));
        return false;
    }
    if (isDestroying())
        logWarning(QStringLiteral("A curve table changes while it is being destroyed: %1 %2")
                       .arg(stackTrace(10).join(QLatin1Char('\n')), path()));
    if (!setValue(table))
        return false;
    // Both updates read value(), so they must follow the store. The flag comes last because it
    // throws without an owner, and by then the table and its range already agree.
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
    // An empty table leaves the previous range in place, which is why the range means something
    // only while there are entries.
    const CurveTable& table = value();
    if (table.isEmpty())
        return;
    // Keys within the tolerance of zero never count; a table of such keys only keeps
    // its first key as both ends.
    m_maximumKey = table.firstKey();
    m_minimumKey = m_maximumKey;
    // Tells whether a key away from zero has been seen. With keys 0, 3 and 7 both ends start at 0;
    // key 3 replaces both because found is still false, and 7 then raises the maximum, giving 3 to
    // 7. Without it the minimum would stay at 0.
    bool found = false;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const double key = it.key();
        if (fuzzyIsZero(key, defaultTolerance))
            continue;
        if (!found || key < m_minimumKey)
            m_minimumKey = key;
        if (!found || key > m_maximumKey)
            m_maximumKey = key;
        found = true;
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
    // The flag is normally protected, so it is opened for this one write and closed again on both
    // the normal and the throwing way out.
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
    // The base call changes the value without passing through setEntries, so the range has to be
    // derived again afterwards.
    ModelNode::revert();
    updateKeyRange();
}

QDomElement KeyedCurveTable::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    const quint64 bytes = keyedcurvetableStreamBytes(value());
    if (bytes > maxCurveTableBytes)
        throw Exception(keyedcurvetableTooLargeText(path(), bytes), FileError);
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
    // An element without text stands for an empty table, not for an unreadable one, so it clears
    // the entries before the decoder is asked.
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
