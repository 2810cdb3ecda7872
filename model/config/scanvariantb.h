#pragma once
// The range scan (the scan of ScanItemB): its beams described by a start, an end and a
// step, from which it derives the end snapped to the step grid, the first and last
// values, the value of the current beam and the span of the current beam group. A scan
// driven by its law table (the table flag set on a kind 0 or 1 scan) takes these values
// from the table. It also fills the range part of the scan-setup record, with a block
// for curved parts.
//
// Like the common scan it extends, it is no node: its eleven members are nodes of the
// scan's entry, built after the common scan's in the order below and destroyed in the
// reverse order.
//
// The table: record i of the scan's law table; its table value is the record's second
// position column, element k its position column k.

#include "model/config/scandescriptor.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvaluenodes.h"
#include "model/definitions/scanvariantdefinitions.h"

namespace hmi::model {

class ScanNodeVariantB;

namespace rangescan {
// The initial start, end and arc step, and the step's default.
constexpr double startDefault = 0.0;
constexpr double endDefault = 10.0;
constexpr double stepDefault = RangeScanDefinitions::stepDefault;
constexpr double arcStepDefault = RangeScanDefinitions::arcStepDefault;
// The upper bound of the arc step (also held below the part's extent), the step's
// minimum (taken for the curved-part code; a step must be positive), the start of the
// smallest-step search, the tolerance of table matching and the share of the step under
// which a change of the group's span is ignored.
constexpr double arcStepMaximum = 100.0;
constexpr double stepMinimum = RangeScanDefinitions::stepLowest;
constexpr double stepSearchStart = 1.0e9;
constexpr double tableTolerance = 1.0e-6;
constexpr double extentThreshold = 0.5;
// The settings' comparison tolerance.
constexpr double settingTolerance = 1.0e-9;
// The unit conversion of the record's values: the range is the sweep's angles in
// degrees, and the record holds angles in radians (what the focal-law set-up reads).
constexpr double recordFactorNumerator = 3.14159265358979323846;
constexpr double recordFactorDenominator = 180.0;
// The common scan's code of the curved-part case, and the codes that restore the step's
// default.
constexpr int curvedCode = 4;
// The wedge contact shape curved along the wedge's length to the part's outer surface.
constexpr int outerChordContactShape = 2;

// The snapped end: start + n·step with n = ceil(|end − start| / step); false for a step
// that is not positive and finite, or a count beyond the int range.
bool snappedEnd(double start, double end, double step, double& snapped);
// The index of the value nearest to q steps (halves upward); false when q is not finite
// or beyond the int range.
bool roundedIndex(double q, int& index);
} // namespace rangescan

// Members 1 to 5: settings of the range. A value equal to the current one (within the
// settings' tolerance) or a refused write stores nothing and leaves the file untouched;
// a stored value marks the owning file as changed.
class RangeSettingLeaf : public hmi::param::DoubleLeaf
{
public:
    // gatedByCurvedCode: the setting applies only while the common scan's code is the
    // curved-part code.
    RangeSettingLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner, double initial,
                     bool gatedByCurvedCode = false);
    bool setValue(const double& value) override;
    bool isChildActive(const hmi::param::Param* child) const override;
    ScanNodeVariantB* owner() const { return m_owner; }

private:
    ScanNodeVariantB* m_owner;
    bool m_gated;
};

// Member 2: the step. Positive: its minimum is above 0. With the table flag set, the
// curved-part code takes the minimum and codes 1, 2 and 5 the default. Under the
// curved-part code the arc step governs, so the step is not offered for editing then
// (nor when the code cannot be read); it is still stored, so it comes back with another
// code.
class RangeStepLeaf : public RangeSettingLeaf
{
public:
    // Its default and limits are its definition's (BeamStepLeaf).
    RangeStepLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner);
    bool isEditable() const override;
    void dependencyChanged(hmi::param::Param* source) override;
};

// Member 3: the step along the arc of a curved part, at most the part's extent.
class ArcStepLeaf : public RangeSettingLeaf
{
public:
    // Its default and lower limit are its definition's (ArcStepDefinition).
    ArcStepLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner);
    double maximum() const override;
};

// Members 4 and 5: the start and the end; they step by the range's step (by 1 in a
// table-driven scan), and the end does not go below the start.
class RangeBoundLeaf : public RangeSettingLeaf
{
public:
    RangeBoundLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner, double initial, bool end);
    double step() const override;
    double minimum() const override;

private:
    bool m_end;
};

// Member 4, the start, under its definition.
using BeamStartLeaf = Defined<RangeBoundLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStart>;
VORLAN_DEFINED_EXTERN(RangeBoundLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStart)
// Members 2 and 3 under their definitions.
using BeamStepLeaf = Defined<RangeStepLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStep>;
using ArcStepDefinition = Defined<ArcStepLeaf, RangeScanDefinitions, RangeScanDefinitions::ArcStep>;
VORLAN_DEFINED_EXTERN(RangeStepLeaf, RangeScanDefinitions, RangeScanDefinitions::RangeStep)
VORLAN_DEFINED_EXTERN(ArcStepLeaf, RangeScanDefinitions, RangeScanDefinitions::ArcStep)

// Members 6 to 10: derived from the range and the table by one rule each; a rule that
// answers false keeps the leaf dirty. Base is the member's definition.
template <typename Base>
class RangeDerived : public Base
{
public:
    using Rule = bool (*)(const ScanNodeVariantB& scan, double& value);
    RangeDerived(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner, Rule rule);

protected:
    bool recompute() const override;
    ScanNodeVariantB* m_owner;

private:
    Rule m_rule;
};

using RangeDerivedLeaf = RangeDerived<hmi::param::DerivedLeaf<double>>;
extern template class RangeDerived<hmi::param::DerivedLeaf<double>>;
extern template class RangeDerived<rangescan::CurrentValue>;
extern template class RangeDerived<rangescan::GroupExtent>;

// Member 9: the value of the current beam; writing it moves the common scan's beam index.
class CurrentValueLeaf : public RangeDerived<rangescan::CurrentValue>
{
public:
    CurrentValueLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner);
    bool setValue(const double& value) override;
    double minimum() const override;
    double maximum() const override;
    double step() const override;
};

// Member 10: the span of the current beam group; writing it sets the group's beam count.
class GroupExtentLeaf : public RangeDerived<rangescan::GroupExtent>
{
public:
    GroupExtentLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantB* owner);
    bool setValue(const double& value) override;
    double maximum() const override;
    double step() const override;
};

class ScanNodeVariantB : public ScanNodeCommon
{
public:
    // Builds the common scan of entry, then the members in order.
    ScanNodeVariantB(ScanEntry* entry, int kindCode);
    ~ScanNodeVariantB() override;

    // The range's part of the scan-setup record, after the common scan's. False when a
    // value it needs is invalid or, in a table-driven curved scan, the probe's arc
    // position is not positive or the arc cannot be measured (a chord longer than the
    // part's diameter); the fields written so far stay. Nothing is thrown.
    bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const override;
    // The first record whose table value is at or above v (within the table tolerance);
    // the table size when none is; 0 for an empty table.
    int tableLowerBound(double v) const;
    // The table flag set: the smallest difference of element 0 between consecutive
    // records (the search start for fewer than two); else the range's step.
    double smallestStep() const;
    // The curved-part block of the record, from its part radius and extent. Throws when a
    // probe or wedge lookup fails or the arc of a chord cannot be measured.
    void computeArcCounts(ScanDescriptor& record) const;
    // The flag node's answer: the scan works in a pipe's cross-section. It does on a
    // curved part whose probe sits on a wedge curved along its length to the outer
    // surface: the wedge's contact face is then a chord of the outer circle, the frame the
    // section solvers place their laws in. A probe or wedge that cannot be read answers
    // false.
    bool flagSource() const override;

    // Whether the values come from the table (the table flag on a kind 0 or 1 scan).
    bool isTableDriven() const { return isFlaggedKind0or1(); }
    // The common scan's code, value, current beam index and group count.
    int commonCode() const;
    hmi::param::ValueLeaf<qint32>& indexLeaf() const;
    hmi::param::DerivedLeafWithInput<qint32>& countLeaf() const;
    // The table's values, refreshed first.
    QVector<double> tableValues() const;
    QVector<double> elementValues(int element) const;

    // Members, in order; the keys are the members' names.
    RangeSettingLeaf rangeOffset;
    BeamStepLeaf rangeStep;
    ArcStepDefinition arcStep;
    BeamStartLeaf rangeStart;
    RangeBoundLeaf rangeEnd;
    RangeDerivedLeaf rangeEndSnapped;
    RangeDerivedLeaf effectiveFirst;
    RangeDerivedLeaf effectiveLast;
    CurrentValueLeaf currentValue;
    GroupExtentLeaf groupExtent;
    ScanTripleNode pointNode;
};

constexpr int scanVariantBMemberCount = 11;

} // namespace hmi::model
