/*
 * Gives the dev nodes their behaviour on top of children declared as members. Those leaves exist
 * before the constructor bodies run, so the bodies only adjust them, while the other methods work
 * from the leaves' current values. RangeEntry leans on its derived leaf ordered, whose verdict
 * validate() turns into a refusal.
 */
#include "param/devnodes.h"

namespace hmi::param {

namespace {
const char devNodesContext[] = "hmi::param::DevNodes";
} // namespace

DevEntrySettings::DevEntrySettings(Param* parent, const QString& name)
    : SubtreeNode(parent, name)
{
    // Fixed for the life of the entry: set once, then no longer writable.
    ParamSysLocker locker(false);
    enabled.setValue(true);
    enabled.setProtectionMode(Protected);
    mode.setValue(2);
    mode.setProtectionMode(Protected);
}

DevRecord::DevRecord(Param* parent, const QString& name)
    : SubtreeNode(parent, name)
{
    deviceName.setEncodedText(QLatin1String(QT_TRANSLATE_NOOP("hmi::KeyedText", "Device")));
    model.setEncodedText(QLatin1String(QT_TRANSLATE_NOOP("hmi::KeyedText", "Model")));
    serialNumber.setEncodedText(QLatin1String(QT_TRANSLATE_NOOP("hmi::KeyedText", "Serial number")));
}

bool DevRecordList::firstFlag() const
{
    return first()->calibrated.value();
}

const char DevNamedList::primaryName[] = "primary";

Param* DevNamedList::namedChild() const
{
    ParamSysLocker locker;
    return child(QLatin1String(primaryName));
}

double UnitCounters::elapsed(double rate) const
{
    // The sum wraps at 32 bits: counts 4294967295 and 2 give 1 tick. With 5000 ticks, a rate of
    // 1000000 and a first time of 3, the result is 5 + 3 = 8.
    const quint32 ticks = firstCount.value() + secondCount.value();
    return double(ticks) / rate * double(devdefaults::elapsedScale) + firstTime.value();
}

double UnitCounters::secondValueIf(bool flag) const
{
    return flag ? secondTime.value() : 0.0;
}

RangeEntry::RangeEntry(Param* parent, const QString& name)
    : SubtreeNode(parent, name)
    , m_reversedText(QCoreApplication::translate(devNodesContext, "The lower bound of %1 lies above its upper bound"))
{
}

bool RangeEntry::validate(QString& message) const
{
    if (enabled.value() && !ordered.value()) {
        // A null message means no text is written; a caller that wants the reason must pass a
        // non-null string, which may be empty.
        if (!message.isNull())
            message = m_reversedText.arg(path());
        return false;
    }
    return SubtreeNode::validate(message);
}

} // namespace hmi::param
