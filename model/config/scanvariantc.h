#pragma once
// The pitch-catch scan (the scan of ScanItemC): two probes facing each other across the
// part. From the scan's depths and velocity it derives the times of flight, from the two
// wedges the probes' separation and the centre between them, and it keeps a time window
// and a time range held between the times of its first two depths.
//
// Like the dual-probe scan it extends, it is no node: its nineteen members are nodes of
// the scan's entry, built after the scan's own children in the order below and destroyed
// in the reverse order.

#include "model/config/dualprobescan.h"
#include "model/definitions/scanvariantdefinitions.h"
#include "param/derivedleafwithinput.h"

namespace hmi::model {

class ScanNodeVariantC;

namespace pitchcatch {
// The window's half width at first, the auxiliary value's default, the factor of the
// first beam's ratio, the window's margin and the base of the display scale.
constexpr double halfWidthDefault = 1.0;
constexpr double auxDefault = 0.0;
constexpr double ratioFactor = 100.0;
constexpr double windowMargin = 0.05;
constexpr double scaleBase = 10.0;
// The tolerance the wedges' check values are compared with.
constexpr double checkTolerance = 1.0e-9;
// The probe type the scan refuses.
constexpr int refusedProbeType = 4;

// The window conversions, in integer counts of display units (scale = base^decimals,
// each quantity rounded to the nearest count in 64 bits): a requested centre held
// between the first time plus the margin and the second time less twice the margin, and
// a requested half width that keeps the window within the two times. False when a
// quantity is not finite or beyond 64 bits.
bool windowCentreOf(double requested, double timeA, double timeB, double margin, int decimals, double& centre);
bool windowHalfWidthOf(double requested, double centre, double timeA, double timeB, int decimals, double& halfWidth);
// The time along a path at a velocity, and along the diagonal of a pitch-catch pair
// over a wall; false (nothing written) for a velocity or wall that is zero or not finite.
bool timeAlong(double path, double velocity, double& time);
bool diagonalTimeOf(double wall, double separation, double velocity, double& time);
} // namespace pitchcatch

// A derived double of the scan computed by one rule; a rule that answers false keeps the
// previous value and leaves the leaf dirty. Base is the member's definition.
template <typename Base>
class PairDerived : public Base
{
public:
    using Rule = bool (*)(const ScanNodeVariantC& scan, double& value);
    PairDerived(hmi::param::Param* parent, const QString& name, ScanNodeVariantC* owner, Rule rule,
                bool withHolder = false);

protected:
    bool recompute() const override;

private:
    ScanNodeVariantC* m_owner;
    Rule m_rule;
};

using PairDerivedLeaf = PairDerived<hmi::param::DerivedLeaf<double>>;
extern template class PairDerived<hmi::param::DerivedLeaf<double>>;
extern template class PairDerived<pitchcatch::TimeOfDepthA>;
extern template class PairDerived<pitchcatch::TimeOfDepthC>;
extern template class PairDerived<pitchcatch::FirstBeamRatio>;
extern template class PairDerived<pitchcatch::SeparationTime>;
extern template class PairDerived<pitchcatch::FirstBeamDistance>;

// The centre between the two probes' wedges, in the scan's frame; the origin when a probe
// or wedge cannot be found.
class PairCentreLeaf : public hmi::param::DerivedLeaf<hmi::param::Point3>
{
public:
    PairCentreLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantC* owner);

protected:
    bool recompute() const override;

private:
    ScanNodeVariantC* m_owner;
};

// Members 4 and 12: the window's centre and half width; a write goes to the input, and
// the value is the input held within the window's times.
class WindowLeaf : public hmi::param::DerivedLeafWithInput<double>
{
public:
    WindowLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantC* owner, bool halfWidth);
    int decimals() const override { return 2; }
    // The half width applies while the window is enabled.
    bool isChildActive(const hmi::param::Param* child) const override;

protected:
    bool recompute() const override;

private:
    ScanNodeVariantC* m_owner;
    bool m_halfWidth;
};

// A value leaf of the window or of the secondary settings: active while the window is
// enabled (when gated), following its switch (when it follows one), and read from a
// stored document only while the scan permits stored values (else it keeps its default).
template <typename Base>
class PairSettingLeaf : public Base
{
public:
    using T = typename Base::ValueType;
    enum Rule {
        Plain = 0,
        Gated = 1,            // active while the window is enabled
        FollowsWindow = 2,    // takes the window switch's value when it changes
        FollowsSecondary = 4, // takes the secondary switch's value when a sibling changes
        DefaultUnlessPermitted = 8,
    };
    PairSettingLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantC* owner, const T& initial,
                    int rules);
    T defaultValue() const override { return m_default; }
    bool isChildActive(const hmi::param::Param* child) const override;
    void dependencyChanged(hmi::param::Param* source) override;
    void fromXml(const QDomElement& element) override;

private:
    ScanNodeVariantC* m_owner;
    int m_rules;
    T m_default;
};

using PairFlagLeaf = PairSettingLeaf<hmi::param::ValueLeaf<bool>>;
using PairValueLeaf = PairSettingLeaf<hmi::param::ValueLeaf<double>>;
extern template class PairSettingLeaf<hmi::param::ValueLeaf<bool>>;
extern template class PairSettingLeaf<hmi::param::ValueLeaf<double>>;
extern template class PairSettingLeaf<pitchcatch::WindowMode>;
extern template class PairSettingLeaf<pitchcatch::WindowFlag>;
extern template class PairSettingLeaf<pitchcatch::WindowEnabled>;

// Members 18 and 19: the time range, held between the first two depths' times: its start
// and its length.
class TimeRangeLeaf : public hmi::param::DoubleLeaf
{
public:
    TimeRangeLeaf(hmi::param::Param* parent, const QString& name, ScanNodeVariantC* owner, bool length);
    double minimum() const override;
    double maximum() const override;
    // The length: 1 while the start lies beyond the second time (no length fits), else 0.
    double rangeMinimum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    void fromXml(const QDomElement& element) override;

private:
    ScanNodeVariantC* m_owner;
    bool m_length;
};

class ScanNodeVariantC : public DualProbeScan
{
public:
    ScanNodeVariantC(ScanEntry* entry, int kindCode);
    ~ScanNodeVariantC() override;

    // The scan's own check after the scan's: the first probe must not be of the refused
    // type, and the two wedges' check values must agree. The message (unless a null
    // string) is replaced by the reason.
    bool validate(QString& message) const;
    // The pitch-catch part of the set-up record, after the dual-probe scan's: the value
    // fields are half the separation plus each wedge's offset. Nothing is thrown.
    bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const override;

    // A pitch-catch pair is no source of the flag node, gives 0 for every value the scan
    // classes compute, and applies no per-law corrections.
    bool flagSource() const override { return false; }
    bool classValue(int number, double& value) const override;
    bool collectLawCorrections(QVector<double>& corrections) override;

    // Whether stored values of the window and range settings are taken when read: only
    // while the configuration holds acquisition data.
    bool storedValuesPermitted() const;
    // The depths the times are of and the part's wall (T).
    double depthValue(int which) const;
    double partWall() const;
    hmi::param::Param* dataFlag() const;

    // Members, in order; the keys are the members' names.
    PairDerived<pitchcatch::TimeOfDepthA> timeOfDepthA;
    PairDerivedLeaf timeOfDepthB;
    PairDerived<pitchcatch::TimeOfDepthC> timeOfDepthC;
    WindowLeaf windowCentre;
    PairDerivedLeaf probeSeparation;
    PairDerived<pitchcatch::FirstBeamDistance> firstBeamDistance;
    PairDerived<pitchcatch::FirstBeamRatio> firstBeamRatio;
    PairCentreLeaf probePairCentre;
    PairDerived<pitchcatch::SeparationTime> separationTime;
    PairDerivedLeaf diagonalTime;
    PairSettingLeaf<pitchcatch::WindowEnabled> windowEnabled;
    WindowLeaf windowHalfWidth;
    PairSettingLeaf<pitchcatch::WindowMode> windowMode;
    PairSettingLeaf<pitchcatch::WindowFlag> windowFlag;
    PairFlagLeaf secondaryEnabled;
    PairFlagLeaf secondaryFlag;
    PairValueLeaf auxValue;
    TimeRangeLeaf rangeFrom;
    TimeRangeLeaf rangeLength;

    // The probe paths the separation and the centre follow.
    static const QList<QStringList>& separationPaths();
    static const QList<QStringList>& centrePaths();
};

constexpr int scanVariantCMemberCount = 19;

} // namespace hmi::model
