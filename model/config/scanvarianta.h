#pragma once
// The scan class of kind 1 (ScanNodeVariantA): the common scan with six members of its
// own. Two options that apply only while the scan uses its second probe as a kind-1
// scan (the second only while the first applies), cleared whenever what they follow
// changes; a read-only copy of the common value; an angle and an option that apply
// only while the scan counts more than one step; and a pair of extra settings.
//
// Like the scans it extends it is no node: its members are nodes of the item that
// carries it, built after the common scan's and destroyed before them.

#include "model/config/scandescriptor.h"
#include "model/config/scanitems.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvaluenodes.h"
#include "model/definitions/scanvariantdefinitions.h"

namespace hmi::model {

class ScanNodeVariantA;

namespace scanvarianta {

// When a member applies (its activity test, asked with no child).
enum class Activity {
    Gate,        // the scan's mode flag is set, its type is 3 (kind 1 with the flag), and in its parent
    FollowsGate, // the gate applies, and in its parent
    CountAbove1, // the scan's count setting is above 1
    InParent,    // as its parent decides
};

// What a member does when a node it follows changes, before passing the change on.
enum class Reset {
    Clear,            // the value goes back to false through the plain setter (nothing keeps it)
    ZeroWhenInactive, // a count change while it does not apply sets 0.0 through its own setter
    ClearAtCount1,    // with the count setting at 1, false through its own setter
};

// The rules of one member class.
struct MemberRules
{
    Activity activity;
    Reset reset;
    // Its setter tells the owning file when it stores.
    bool touchesFile;
    // True is invalid, and editing refused, while the count setting is 1 or less.
    bool countGated;
    // Its description says when it does not apply.
    const char* description;
};

inline constexpr char textContext[] = "ScanNodeVariantA";

inline constexpr MemberRules primaryOptionRules{
    Activity::Gate, Reset::Clear, false, false,
    QT_TRANSLATE_NOOP("ScanNodeVariantA", "Uses the second probe's beams as a mirror of the first probe's.")};
inline constexpr MemberRules secondaryOptionRules{
    Activity::FollowsGate, Reset::Clear, false, false,
    QT_TRANSLATE_NOOP("ScanNodeVariantA", "Takes the mirrored beams from the second probe's own laws.")};
inline constexpr MemberRules countedValueRules{Activity::CountAbove1, Reset::ZeroWhenInactive, true, false, nullptr};
inline constexpr MemberRules countedOptionRules{Activity::InParent, Reset::ClearAtCount1, true, true, nullptr};

// Appended to a description while the member does not apply.
inline constexpr char inactiveNote[] =
    QT_TRANSLATE_NOOP("ScanNodeVariantA", " (Applies to a scan of type 3 only: kind 1 with the second probe.)");
inline constexpr char countMessage[] =
    QT_TRANSLATE_NOOP("ScanNodeVariantA", "The option needs a scan that counts more than one step.");

// The tolerance values of the scan's doubles are compared with.
constexpr double valueTolerance = 1e-9;
// The descriptor's conversion of the counted angle to radians.
constexpr double angleFactor = 3.14159265358979323846;
constexpr double angleDivisor = 180.0;
// The mirrored value before its first computation.
constexpr double mirroredStart = KindOneScanDefinitions::mirroredDefault;

} // namespace scanvarianta

// A member leaf of the scan over its value leaf Base, following the rules of its row.
template <typename Base, const scanvarianta::MemberRules& Rules>
class ScanAMemberLeaf : public Base
{
public:
    using T = typename Base::ValueType;

    template <typename... Arguments>
    ScanAMemberLeaf(hmi::param::Param* holder, const QString& name, ScanNodeVariantA* owner, Arguments&&... arguments)
        : Base(holder, name, std::forward<Arguments>(arguments)...)
        , m_owner(owner)
    {
    }

    ScanNodeVariantA* owner() const { return m_owner; }
    // The value may be held only where nothing clears it; the options never keep one.
    bool valuePermitted() const { return Rules.reset != scanvarianta::Reset::Clear; }

    bool isChildActive(const hmi::param::Param* child) const override;
    bool isEditable() const override;
    int checkRange(QString& message) const override;
    QString infoText() const override;
    bool setValue(const T& value) override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    ScanNodeVariantA* m_owner;
};

// The copy of the common value: computed only, a write is refused and logged.
class MirroredValueLeaf : public kindonescan::MirroredValue
{
public:
    MirroredValueLeaf(hmi::param::Param* holder, const QString& name, ScanNodeVariantA* owner);
    bool setValue(const double& value) override;

protected:
    bool recompute() const override;

private:
    ScanNodeVariantA* m_owner;
};

using PrimaryOptionLeaf = ScanAMemberLeaf<kindonescan::PrimaryOption, scanvarianta::primaryOptionRules>;
using SecondaryOptionLeaf = ScanAMemberLeaf<kindonescan::SecondaryOption, scanvarianta::secondaryOptionRules>;
using CountedValueLeaf = ScanAMemberLeaf<scanitem::CountedValue, scanvarianta::countedValueRules>;
using CountedOptionLeaf = ScanAMemberLeaf<kindonescan::CountedOption, scanvarianta::countedOptionRules>;
extern template class ScanAMemberLeaf<kindonescan::PrimaryOption, scanvarianta::primaryOptionRules>;
extern template class ScanAMemberLeaf<kindonescan::SecondaryOption, scanvarianta::secondaryOptionRules>;
extern template class ScanAMemberLeaf<scanitem::CountedValue, scanvarianta::countedValueRules>;
extern template class ScanAMemberLeaf<kindonescan::CountedOption, scanvarianta::countedOptionRules>;

class ScanNodeVariantA : public ScanNodeCommon
{
public:
    static constexpr int kindCode = 1;

    // Builds the common scan, then the members in order, each a child of entry; the
    // kind code is the class's.
    explicit ScanNodeVariantA(ScanEntry* entry, int code = kindCode);
    ~ScanNodeVariantA() override;

    // Run by the item once it is built: the scan's own completion, then the kind is
    // computed again and the beam table follows the members it depends on.
    void completeConstruction();

    // The common steps, then the scan's own fields; false while a counted member is invalid.
    bool isChildSetValid(ScanDescriptor& descriptor, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const override;

    // A kind-1 scan steered at no angle (within straightAngleTolerance degrees).
    bool allowsThicknessView() const override;
    static constexpr double straightAngleTolerance = 1e-9;

    // What the member rules read of the scan.
    int countSetting() const;
    // Whether the first option applies (the gate of the second).
    bool gateApplies() const;
    hmi::param::ValueLeaf<double>& commonValue() const { return const_cast<ModeValueLeaf&>(modeValue); }

    // Members, in order; the keys are their names.
    PrimaryOptionLeaf primaryOption;
    SecondaryOptionLeaf secondaryOption;
    MirroredValueLeaf mirroredCommonValue;
    CountedValueLeaf countedValue;
    CountedOptionLeaf countedOption;
    ScanPairNode extraSettings;
};

constexpr int scanVariantAMemberCount = 6;

} // namespace hmi::model
