#pragma once
// The third law range of a scan (child 88): its mode, its flags and levels. The forced
// flag stays on for scans that need it; the mode and the option flag read the values
// the first format version stored.

#include "model/config/modelnode.h"
#include "model/config/scanmemberleaves.h"
#include "model/definitions/scansettingsdefinitions.h"

#include <memory>

namespace hmi::model {

class ScanNode;

namespace thirdrange {
constexpr double levelDefault = 0.0;
constexpr double levelBDefault = 100.0;
constexpr double limitCDefault = 50.0;
constexpr double limitDDefault = 1.0;
constexpr qint32 modeCount = 3;
} // namespace thirdrange

// On (not 0) while its scan is of kind 2 or 3 or the scan's flag is set.
class ForcedFlagLeaf : public hmi::param::IntLeaf
{
public:
    ForcedFlagLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    qint32 defaultValue() const override;
    bool accepts(const qint32& value) const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    bool needsFlag() const;
    ScanNode* m_scan;
};

// The mode of the third range, 0 to 2.
class RangeCModeLeaf : public hmi::param::IntLeaf
{
public:
    RangeCModeLeaf(hmi::param::Param* parent, const QString& name);
    int version() const override;
    qint32 defaultValue() const override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return thirdrange::modeCount - 1; }
    void fromXml(const QDomElement& element) override;
    // Mode 1 is kept for configurations that hold it (older files read as it), but no
    // longer chosen: editors are offered the other modes only.
    bool isValueAllowed(qint32 value) const { return value != 1; }
    // The three modes; those isValueAllowed refuses are left out of the choices offered.
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
};

// Off while the scan's switch is not 0.
class OptionFlagLeaf : public hmi::param::BoolValueLeaf
{
public:
    OptionFlagLeaf(hmi::param::Param* parent, const QString& name, hmi::param::IntLeaf* switchLeaf);
    int version() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    void fromXml(const QDomElement& element) override;

private:
    hmi::param::IntLeaf* m_switch;
};

// Where a bound of one of the range's limits comes from: the leaf's own constant, 0, the
// scan's setting limit as a time at the scan's velocity, or the reach of the scan's axis.
enum class RangeLimitSource { Plain, Zero, SettingTime, AxisReach };

// The setting limit the inspection gives the scan's family (the first block's for kinds
// 0 and 1, the second's otherwise; the fallback without an inspection) over the scan's
// velocity; no bound (the double's highest) while that is not a finite number.
double settingTimeLimit(const ScanNode& scan);

// A limit of the range whose bounds follow its scan; outside a scan the constants hold.
class RangeLimitLeaf : public ConstantDefaultLeaf
{
public:
    RangeLimitLeaf(hmi::param::Param* parent, const QString& name, double defaultValue, int holderKind,
                   ScanNode* scan, RangeLimitSource low, RangeLimitSource high);
    // Both throw the common exception (code 3) for a leaf without parent.
    double minimum() const override;
    double maximum() const override;

private:
    double bound(RangeLimitSource kind, double plain) const;

    ScanNode* m_scan;
    RangeLimitSource m_low;
    RangeLimitSource m_high;
};

// The range's linked state: held by the range node, it belongs to the scan above it.
using RangeLinkedLeaf = ScanMemberLink;

// The members' definitions, laid over their rule classes.
namespace thirdrangedef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ThirdRangeDefinitions, ThirdRangeDefinitions::Name>;
VORLAN_THIRD_RANGE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace thirdrangedef

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, ThirdRangeDefinitions, ThirdRangeDefinitions::Name)
VORLAN_THIRD_RANGE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

class ThirdRangeNode : public ModelNode<ThirdRangeNode>
{
public:
    static constexpr char storedClassName[] = "model::ThirdRangeNode";
    static constexpr int storedVersion = 1;
    // `scan` may be null (a node outside a scan); `switchLeaf` the scan's switch, if any.
    ThirdRangeNode(hmi::param::Param* parent, const QString& name, ScanNode* scan = nullptr,
                   hmi::param::IntLeaf* switchLeaf = nullptr);

    // 2 (accept) while the linked state is 0, else the node's plain answer.
    int validityMode(QString& message) const override;

    thirdrangedef::KindChoice forcedFlag;
    std::unique_ptr<hmi::param::BoolValueLeaf> heapFlag;
    thirdrangedef::StateChoice rangeCMode;
    thirdrangedef::Switch2 optionFlag;
    thirdrangedef::Value1 offsetValue{this, QStringLiteral("offsetValue"), 0.0};
    thirdrangedef::Switch3 flagB{this, QStringLiteral("flagB"), false};
    thirdrangedef::Switch4 flagC{this, QStringLiteral("flagC"), false};
    thirdrangedef::Value2 levelA{this, QStringLiteral("levelA"), 0.0, hmi::param::PlainHolder};
    thirdrangedef::Value3 levelB{this, QStringLiteral("levelB"), thirdrange::levelBDefault, hmi::param::LengthHolder};
    std::unique_ptr<RangeLinkedLeaf> linkedState;
    thirdrangedef::Quantity1 limitA;
    thirdrangedef::Quantity2 limitB;
    thirdrangedef::Quantity3 limitC{this, QStringLiteral("limitC"), thirdrange::limitCDefault, hmi::param::LengthHolder};
    thirdrangedef::Quantity4 limitD{this, QStringLiteral("limitD"), thirdrange::limitDDefault, hmi::param::PlainHolder};
};

} // namespace hmi::model
