/*
 * Answers two lookups for a block: values by numeric key and channel numbers by name. The pair
 * list scans its elements on each call, while ChannelTable parses the map text in recompute() and
 * answers from the stored hash once refresh() has run.
 */
#include "param/unitblock.h"

#include "base/numeric.h"

namespace hmi::param {

ValuePairList::ValuePairList(Param* parent, const QString& name)
    : SubtreeList(parent, name)
{
    // highLimit and scale are declared before the table in UnitBlock, so they already exist when
    // this constructor registers them.
    auto* block = checkedParent<UnitBlock>(checkedParent<UnitBlockTable>(this));
    addDependency(&block->highLimit);
    addDependency(&block->scale);
}

int ValuePairList::valueFor(int key) const
{
    const double wanted = key;
    for (Param* element : elements()) {
        const auto* pair = dynamic_cast<const ValuePair*>(element);
        if (pair && fuzzyEqual(pair->key.value(), wanted, devdefaults::pairKeyTolerance))
            return pair->value.value();
    }
    return 0;
}

ChannelTable::ChannelTable(Param* parent, const QString& name, TextLeaf& map)
    : DerivedParam(parent, name)
    , m_map(map)
{
    addSource(&map);
}

int ChannelTable::channel(const QString& name)
{
    return channels().value(name, -1);
}

QHash<QString, int> ChannelTable::channels()
{
    ParamSysLocker locker;
    refresh();
    // Still dirty after refresh() means the map text was refused; the empty hash makes channel()
    // answer -1.
    return isDirty() ? QHash<QString, int>() : m_channels;
}

bool ChannelTable::recompute()
{
    // Filled apart from m_channels, so a bad item leaves the stored table alone. "in=0, out=1"
    // gives in 0 and out 1; "in" or "in=x" fails the whole text, and a repeated name keeps its
    // last number.
    QHash<QString, int> channels;
    for (const QString& item : m_map.value().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        bool ok = false;
        const int number = parts.size() == 2 ? parts.at(1).trimmed().toInt(&ok) : 0;
        if (!ok || parts.at(0).trimmed().isEmpty())
            return false;
        channels.insert(parts.at(0).trimmed(), number);
    }
    m_channels = channels;
    return true;
}

const char UnitBlock::defaultChannelMap[] = "in=0,out=1";

} // namespace hmi::param
