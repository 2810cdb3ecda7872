#pragma once
// The value set every scan owns (child 81): an enabling flag that follows two settings of
// the scan, flags and a count that follow it, a unit mode, a list of indexed values (one
// at first), each shown in dB (unit mode 0) or as a ratio (any other mode), and the set's
// link. A set whose link holds 0 is accepted without further test.

#include "model/config/scanmemberleaves.h"
#include "model/config/scanvalueitems.h"

#include <memory>

namespace hmi::model {

class ScanNode;
using ScanValueLink = ScanMemberLink;

// True only while both of the scan's enabling settings are 1.
class ScanValueEnabledLeaf : public hmi::param::BoolValueLeaf
{
public:
    ScanValueEnabledLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    void dependencyChanged(hmi::param::Param* source) override;

private:
    ScanNode* m_scan;
};

// The set's level: from 0 up to the reach of its scan's axis group.
class ScanValueLevelLeaf : public hmi::param::DoubleLeaf
{
public:
    using ValueLeaf::ValueLeaf;
    double minimum() const override;
    double maximum() const override;
};

class ScanValueSet : public ModelNode<ScanValueSet>
{
public:
    static constexpr char storedClassName[] = "model::ScanValueSet";
    static constexpr int storedVersion = 1;
    static constexpr char itemClassName[] = "model::ScanValueItem";
    // The first item's name is this prefix followed by 0.
    static constexpr char itemNamePrefix[] = "value";
    static constexpr int unitModeCount = 2;

    // `scan` may be null (a set outside a scan): then nothing follows the scan.
    ScanValueSet(hmi::param::Param* parent, const QString& name, ScanNode* scan = nullptr);
    ~ScanValueSet() override;

    // The owning scan (the parent's scan part); code 3 without a parent.
    ScanNode* scan() const;
    // 2 (accept) while the link holds 0, else the node's plain answer.
    int validityMode(QString& message) const override;

    ScanValueEnabledLeaf enabled;
    EnabledFollowingLeaf<bool, ScanValueSet> followFlag1{this, QStringLiteral("followFlag1"), false};
    EnabledFollowingLeaf<bool, ScanValueSet> followFlag2{this, QStringLiteral("followFlag2"), false};
    hmi::param::BoolValueLeaf flag{this, QStringLiteral("flag"), false};
    ScanValueLevelLeaf level{this, QStringLiteral("level"), 0.0};
    EnabledFollowingLeaf<qint32, ScanValueSet> activeCount{this, QStringLiteral("activeCount"), 2};
    UnitModeLeaf<ScanValueSet, unitModeCount> unitMode{this, QStringLiteral("unitMode")};
    ScanValueList<ScanValueSet> values{this, QStringLiteral("values")};
    std::unique_ptr<ScanValueLink> link;
    EnabledFollowingLeaf<bool, ScanValueSet> lastFlag{this, QStringLiteral("lastFlag"), false};

    // The item rules (scanvalueitems.h).
    QVector<hmi::param::Param*> itemSources() { return {&enabled, &activeCount, &unitMode}; }
    static double itemInitial(qint32 index);
    double itemDefault(qint32 index) const { return itemInitial(index); }
    double itemMinimum(double plain) const { return plain; }
    double itemMaximum(double plain) const { return plain; }
    static int itemUnitCode(int mode);
    static bool resetsItem(int /*oldUnit*/, int /*mode*/) { return false; }
};

extern template class ScanValueItemLeaf<ScanValueSet>;

} // namespace hmi::model
