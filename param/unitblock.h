#pragma once
// One of the two blocks of a base-library unit in the "dev" subtree (UnitEntry): the
// block's size, limits, channel map, timing table, texts, limit lists and counters.

#include "param/derivednodes.h"
#include "param/devnodes.h"
#include "param/unitlistelement.h"

#include <QHash>

namespace hmi::param {

// The pairs of a block's table. A change of the block's high limit or scale reaches
// the list's observers, since the pairs are read against them.
class ValuePairList : public SubtreeList<ValuePair>
{
public:
    // The list lies in a UnitBlockTable inside a UnitBlock (code 3 otherwise).
    ValuePairList(Param* parent, const QString& name);

    // The value of the first pair whose key equals key (within a tolerance); 0 when
    // none does.
    int valueFor(int key) const;
};

class UnitBlockTable : public SubtreeNode<UnitBlockTable>
{
public:
    using SubtreeNode::SubtreeNode;

    DoubleLeaf minTime{this, QStringLiteral("minTime"), double(devdefaults::sampleTime)};
    DoubleLeaf minRatio{this, QStringLiteral("minRatio"), double(devdefaults::lowRatio)};
    DoubleLeaf maxTime{this, QStringLiteral("maxTime"), double(devdefaults::longTime)};
    DoubleLeaf reference{this, QStringLiteral("reference"), double(devdefaults::reserveBytes)};
    DoubleLeaf maxRatio{this, QStringLiteral("maxRatio"), double(devdefaults::highRatio)};
    ValuePairList pairs{this, QStringLiteral("pairs")};
};

// The channel numbers of a block by channel name, read from its map text
// ("name=number" items separated by commas).
class ChannelTable : public DerivedParam
{
public:
    ChannelTable(Param* parent, const QString& name, TextLeaf& map);

    // -1 for a name the map does not hold or while the map cannot be read.
    int channel(const QString& name);
    QHash<QString, int> channels();

protected:
    // False for a map text that is not a list of name=number items.
    bool recompute() override;

private:
    TextLeaf& m_map;
    QHash<QString, int> m_channels;
};

class UnitBlock : public SubtreeNode<UnitBlock>
{
public:
    using SubtreeNode::SubtreeNode;

    static const char defaultChannelMap[];

    UIntLeaf rows{this, QStringLiteral("rows"), 1};
    UIntLeaf columns{this, QStringLiteral("columns"), 1};
    BoolValueLeaf enabled{this, QStringLiteral("enabled"), false};
    DoubleLeaf gainMax{this, QStringLiteral("gainMax"), devdefaults::upperBound};
    DoubleLeaf lowLimit{this, QStringLiteral("lowLimit"), devdefaults::lowerBound};
    DoubleLeaf highLimit{this, QStringLiteral("highLimit"), devdefaults::upperBound};
    DoubleLeaf scale{this, QStringLiteral("scale"), 1.0};
    TextLeaf channelMap{this, QStringLiteral("channelMap"), QLatin1String(defaultChannelMap)};
    ChannelTable* const channels{new ChannelTable(this, QStringLiteral("channels"), channelMap)};
    DoubleLeaf sampleTime{this, QStringLiteral("sampleTime"), double(devdefaults::sampleTime)};
    UnitBlockTable table{this, QStringLiteral("table")};
    SubtreeList<TextItem> tags{this, QStringLiteral("tags")};
    UnitElementList limits{this, QStringLiteral("limits")};
    // rows times columns
    CombinedLeaf<qint32, quint32, quint32>* const cellCount{new CombinedLeaf<qint32, quint32, quint32>(
        this, QStringLiteral("cellCount"), rows, columns,
        [](const quint32& rowCount, const quint32& columnCount) { return qint32(rowCount * columnCount); })};
    DoubleLeaf headroom{this, QStringLiteral("headroom"), 0.0};
    UnitCounters counters{this, QStringLiteral("counters")};
    TextLeaf firmware{this, QStringLiteral("firmware")};
};

} // namespace hmi::param
