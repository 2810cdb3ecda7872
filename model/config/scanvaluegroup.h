#pragma once
// The value group every scan owns (child 82): the value set's richer sibling. Besides the
// enabling flag and what follows it, it holds numbers of the scan and a derived value
// with the linked value built on it, a unit mode of three values and a list of indexed
// values (three at first). In unit mode 2 the items mirror `linkedValue` (its value
// becomes their default, its limits theirs); modes 0 and 1 show them in dB and as a ratio.

#include "model/config/scanmemberleaves.h"
#include "model/config/scanvalueitems.h"

#include <memory>

namespace hmi::model {

class ScanNode;

// The part of the wall thickness that `groupValue1` (a percentage) names.
class GroupDerivedLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    // Without a thickness (a group outside a configuration) the share itself.
    GroupDerivedLeaf(hmi::param::Param* parent, const QString& name, hmi::param::DoubleLeaf* share,
                     hmi::param::DoubleLeaf* thickness);

protected:
    bool recompute() const override;

private:
    hmi::param::DoubleLeaf* m_share;
    hmi::param::DoubleLeaf* m_thickness;
};

class ScanValueGroup : public ModelNode<ScanValueGroup>
{
public:
    static constexpr char storedClassName[] = "model::ScanValueGroup";
    static constexpr int storedVersion = 1;
    static constexpr char itemClassName[] = "model::ScanValueGroupItem";
    // The items' names are this prefix followed by 0, 1, 2.
    static constexpr char itemNamePrefix[] = "value";
    static constexpr int unitModeCount = 3;
    static constexpr int initialItemCount = 3;
    static constexpr double groupValue1Default = 100.0;
    static constexpr double linkedValueDefault = 1.0;
    static constexpr double linkedValueMaximum = 1000.0;
    static constexpr double itemDefaultValue = 6.0;
    static constexpr double itemMaximumValue = 80.0;
    // The paths below the scan's probes that `enabled` is bound to.
    static const QList<QStringList>& enabledPaths();

    // `scan` may be null (a group outside a scan): then nothing follows the scan.
    ScanValueGroup(hmi::param::Param* parent, const QString& name, ScanNode* scan = nullptr);
    ~ScanValueGroup() override;

    // Not offered while write-protected in the running transaction.
    bool isChildActive(const hmi::param::Param* child) const override;
    // 2 (accept) while the link holds 0, else the node's plain answer.
    int validityMode(QString& message) const override;

    hmi::param::BoolValueLeaf enabled;
    EnabledFollowingLeaf<bool, ScanValueGroup> followFlag1{this, QStringLiteral("followFlag1"), false};
    hmi::param::BoolValueLeaf flag{this, QStringLiteral("flag"), false};
    hmi::param::DoubleLeaf level{this, QStringLiteral("level"), 0.0};
    ConstantDefaultLeaf groupValue1{this, QStringLiteral("groupValue1"), groupValue1Default, hmi::param::PlainHolder};
    hmi::param::DoubleLeaf groupValue2{this, QStringLiteral("groupValue2"), 0.0, hmi::param::PlainHolder};
    hmi::param::DoubleLeaf groupValue3{this, QStringLiteral("groupValue3"), 0.0};
    hmi::param::DoubleLeaf groupValue4;
    GroupDerivedLeaf derivedValue;
    hmi::param::IntLeaf groupMode{this, QStringLiteral("groupMode"), 0};
    hmi::param::DoubleLeaf groupValue5{this, QStringLiteral("groupValue5"), 0.0, hmi::param::PlainHolder};
    ConstantDefaultLeaf linkedValue{this, QStringLiteral("linkedValue"), linkedValueDefault, hmi::param::PlainHolder,
                                    0.0, linkedValueMaximum};
    hmi::param::DoubleLeaf groupValue6;
    EnabledFollowingLeaf<qint32, ScanValueGroup> activeCount{this, QStringLiteral("activeCount"), 2};
    UnitModeLeaf<ScanValueGroup, unitModeCount> unitMode{this, QStringLiteral("unitMode")};
    ScanValueList<ScanValueGroup> values{this, QStringLiteral("values")};
    std::unique_ptr<ScanMemberLink> link;
    EnabledFollowingLeaf<bool, ScanValueGroup> lastFlag{this, QStringLiteral("lastFlag"), false};

    // The item rules (scanvalueitems.h).
    QVector<hmi::param::Param*> itemSources() { return {&enabled, &activeCount, &unitMode, &linkedValue}; }
    static double itemInitial(qint32 index);
    double itemDefault(qint32 index) const;
    double itemMinimum(double plain) const;
    double itemMaximum(double plain) const;
    static int itemUnitCode(int mode);
    static bool resetsItem(int oldUnit, int mode);

private:
    bool unitModeIsLinked() const;
    ScanNode* m_scan;
};

extern template class ScanValueItemLeaf<ScanValueGroup>;

} // namespace hmi::model
