#pragma once
// The sub-settings group every scan owns (the scan's child 18): eighteen members in a
// fixed order. A switch that holds only for one selector and level, and the five members
// that apply while it is on; plain flags and values, some shown in the display unit;
// a copy of one probe value; a value derived from the probe's scale and size; a count
// with the value it enables; a list of three entries and the group's linked state.
// Members reach their scan through the group's parent (the scan entry); those that read
// the probe are bound to the scan's probe references and fall back when a reference does
// not resolve.

#include "model/config/modelnode.h"
#include "model/config/scanmemberleaves.h"
#include "model/definitions/scansettingsdefinitions.h"
#include "param/derivedleaf.h"
#include "param/listparam.h"

namespace hmi::model {

class ProbeNode;
class ScanNode;
class ScanSubSettings;

namespace subsettings {
// The fixed constants of the members.
constexpr double unitValueAInitial = 10.0;
constexpr double linkedUnitValueInitial = 0.0;
constexpr qint32 switchedIntAInitial = 2;
// The probe-copied value's maximum while the wedge is used.
constexpr double probeCopyMaximum = 100.0;
// derivedValue = 2 * sqrt(unitValueA * derivedFactor / scale * size).
constexpr double derivedFactor = 1.0;
// linkedUnitValue's limits: without application, and as factors of derivedValue.
constexpr double linkedUpperConstant = 1000.0;
constexpr double linkedLowerFactor = 0.0;
constexpr double linkedUpperFactor = 2.0;
// countedUnitValue's limits under write protection (factors of derivedValue), and
// its upper limit otherwise.
constexpr double countedLowerFactor = 0.5;
constexpr double countedUpperFactor = 4.0;
constexpr double countedUpperConstant = 1000.0;
// The axis-bound limits.
constexpr double axisCap = 1000.0;
constexpr double axisFloor = 0.0;
constexpr double axisReach = 0.0;
constexpr double wedgeBoundMaximum = 90.0;
// The element list's three entries: the prefix and their number from 1.
constexpr char elementPrefix[] = "entry";
constexpr int elementCount = 3;
constexpr double tolerance = 1e-9;
// The selector and level at which the switch holds.
constexpr qint32 switchSelector = 2;
} // namespace subsettings

// A member of the group: it keeps its scan (null outside one) so that what it reads
// can be reached, and while its group goes, too.
template <typename Base>
class SubSettingsMember : public Base
{
public:
    template <typename... Args>
    SubSettingsMember(ScanSubSettings* group, const QString& name, Args&&... args);
    ScanNode* scan() const { return m_scan; }
    ScanSubSettings* group() const { return this->template parentAs<ScanSubSettings>(); }

protected:
    // The scan's first (or second) probe; null when the scan has none or the reference
    // does not resolve (ParamNotFoundException is caught).
    ProbeNode* probe(bool second = false) const;

private:
    ScanNode* m_scan;
};

// 1: on only while the scan's selector is 2 and its level 1; off otherwise. Refused while
// on when the second probe's element size applies and is 0.
class SubSwitchLeaf : public SubSettingsMember<hmi::param::BoolValueLeaf>
{
public:
    SubSwitchLeaf(ScanSubSettings* group, const QString& name);
    ~SubSwitchLeaf() override;
    void dependencyChanged(hmi::param::Param* source) override;
    int checkRange(QString& message) const override;
    static const QList<QStringList>& boundPaths();
};

// 2, 13, 14, 15, 18: apply while the switch is on.
template <typename Base>
class SwitchedLeaf : public SubSettingsMember<Base>
{
public:
    using SubSettingsMember<Base>::SubSettingsMember;
    bool isChildActive(const hmi::param::Param* child) const override;
};

extern template class SwitchedLeaf<hmi::param::BoolValueLeaf>;
extern template class SwitchedLeaf<hmi::param::IntLeaf>;
extern template class SwitchedLeaf<hmi::param::DoubleLeaf>;

// 4 to 7: values whose limits follow the scan's axis (its range and start).
class AxisBoundLeaf : public SubSettingsMember<hmi::param::DoubleLeaf>
{
public:
    enum Rule { AxisMaximum, AxisRemainder, AxisReachMinimum, WedgeMaximum };
    AxisBoundLeaf(ScanSubSettings* group, const QString& name, Rule rule, int holderKind = hmi::param::NoHolder);
    double minimum() const override;
    double maximum() const override;

private:
    Rule m_rule;
};

// 8: the probe's second element size while the scan uses the wedge and that size applies.
class ProbeCopyLeaf : public SubSettingsMember<hmi::param::DoubleLeaf>
{
public:
    ProbeCopyLeaf(ScanSubSettings* group, const QString& name);
    ~ProbeCopyLeaf() override;
    // The value it starts with.
    double initialValue() const;
    // Whether the value may be chosen now.
    bool valuePermitted() const;
    double minimum() const override { return 0.0; }
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    static const QList<QStringList>& boundPaths();

private:
    hmi::param::Param* linkedParam(const ProbeNode* probe) const;
};

// 9: 2 * sqrt(unitValueA * k / scale * size) from the scan's probe.
class SubDerivedLeaf : public SubSettingsMember<hmi::param::DerivedLeaf<double>>
{
public:
    SubDerivedLeaf(ScanSubSettings* group, const QString& name);
    ~SubDerivedLeaf() override;
    static const QList<QStringList>& boundPaths();

protected:
    // Fails (value kept, still dirty) without a probe, with a zero scale, or when the
    // root's argument is negative or not finite.
    bool recompute() const override;
};

// 11: applies while the count is not 0; follows it.
class CountedUnitLeaf : public SubSettingsMember<hmi::param::DoubleLeaf>
{
public:
    CountedUnitLeaf(ScanSubSettings* group, const QString& name);
    bool isChildActive(const hmi::param::Param* child) const override;
    double minimum() const override { return limit(false); }
    double maximum() const override { return limit(true); }
    void dependencyChanged(hmi::param::Param* source) override;

private:
    double limit(bool upper) const;
};

// 12: limits from the probe's wedge link, else from the derived value.
class LinkedUnitLeaf : public SubSettingsMember<hmi::param::DoubleLeaf>
{
public:
    LinkedUnitLeaf(ScanSubSettings* group, const QString& name);
    ~LinkedUnitLeaf() override;
    double minimum() const override { return limit(false); }
    double maximum() const override { return limit(true); }

private:
    double limit(bool upper) const;
};

// 13: reset to 0 while the switch is off; its own setter marks the file modified.
class SwitchedValueLeaf : public SwitchedLeaf<hmi::param::DoubleLeaf>
{
public:
    using SwitchedLeaf::SwitchedLeaf;
    bool setValue(const double& value) override;
    void dependencyChanged(hmi::param::Param* source) override;
};

// 16: three entries, "entry1" to "entry3".
class SubElementList : public hmi::param::ListParam
{
public:
    SubElementList(hmi::param::Param* parent, const QString& name);
};

// The members' definitions, laid over their rule classes.
namespace subsettingsdef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, SubSettingsDefinitions, SubSettingsDefinitions::Name>;
VORLAN_SUB_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace subsettingsdef

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, SubSettingsDefinitions, SubSettingsDefinitions::Name)
VORLAN_SUB_SETTINGS_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// 2: also answers the group's first switch.
class FirstSwitchReader : public subsettingsdef::Switch2
{
public:
    using subsettingsdef::Switch2::Switch2;
    // The value of the group's first member; the common exception (code 3) without a
    // parent.
    bool firstSwitchValue() const;
};

class ScanSubSettings : public ModelNode<ScanSubSettings>
{
public:
    static constexpr char storedClassName[] = "model::ScanSubSettings";
    static constexpr int storedVersion = 1;

    ScanSubSettings(hmi::param::Param* parent, const QString& name);
    ~ScanSubSettings() override;

    // The scan part of the entry the group belongs to; null outside a scan.
    ScanNode* scan() const { return m_scan; }
    // Called by the scan once its children are all built: the members that observe
    // later children (the selector, the level, the axis) follow them from then on.
    void followScan();

    // The scan's settings the members read (null outside a scan).
    hmi::param::IntLeaf* selectorSetting() const;
    hmi::param::BoolValueLeaf* levelSetting() const;
    hmi::param::ValueLeaf<qint32>* wedgeUsage() const;
    hmi::param::DoubleLeaf* axisSource() const;
    hmi::param::DoubleLeaf* axisOffset() const;

private:
    ScanNode* m_scan;

public:
    // In construction order.
    subsettingsdef::Switch1 subSwitch;
    FirstSwitchReader switchedFlagA;
    subsettingsdef::Switch3 plainFlag;
    subsettingsdef::Value1 plainValueA;
    subsettingsdef::RangedValue1 unitValueA;
    subsettingsdef::RangedValue2 unitValueB;
    subsettingsdef::Value2 plainValueB;
    subsettingsdef::Value3 probeCopyValue;
    subsettingsdef::DerivedValue derivedValue;
    subsettingsdef::ModeChoice subCount;
    subsettingsdef::Quantity1 countedUnitValue;
    subsettingsdef::Quantity2 linkedUnitValue;
    subsettingsdef::Value4 switchedValue;
    subsettingsdef::Count switchedIntA;
    subsettingsdef::StateChoice switchedIntB;
    subsettingsdef::List elementList;
    subsettingsdef::LinkedValue linkedEntry;
    subsettingsdef::Switch4 switchedFlagB;
};

} // namespace hmi::model
