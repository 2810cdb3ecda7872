#pragma once
// The leaf classes of the wedge: which of them the user may edit and when they are
// active (one template over a rule pair), the leaves with setters or reactions of their
// own (the Snell setter of the refracted angle, the refitting setter of the elevation,
// the contact diameter that follows the part), the computed values (one class over a
// rule function) and the wedge's two frames.

#include "model/definitions/wedgedefinitions.h"
#include "param/paramsys.h"

namespace hmi::model {

class WedgeNode;

// The wedge that owns a leaf (its parent); throws (code 3) without one.
const WedgeNode& wedgeOf(const hmi::param::Param* leaf);

// When a wedge leaf is active (asked with or without a child). "In parent" is what the
// leaf's own class answers (its parent's activity for most); "active" adds the node's
// enabled state; "available" is the leaf's isMarked (shown in the tree).
enum class WedgeActivity {
    InParent,            // as its parent says
    FlagSet,             // the probe flag is set
    KindNot0,            // the wedge's kind is not 0
    KindNot0Nor2,        // the wedge's kind is neither 0 nor 2
    FlagSetKindNot0Nor2, // both of the last
    CurvedContact,       // the contact face is curved
    OwnerLocked,         // never while the probe flag is set
    OwnerMode,           // never while the probe flag is set; otherwise while the wedge is enabled
    OwnerModeActive,     // as OwnerMode, and the node itself enabled
    ActiveUnlocked,      // active and the probe not locked
    ActiveAvailable,     // active and available
    EnabledActiveUnlocked, // the wedge enabled, active and the probe not locked
    ActiveUncoupled,     // active and the probe not coupling the angles
    ActiveAvailableUnlocked, // active, available and the probe not locked
    AvailableUnlocked,   // available and the probe not locked
    // available, active and the probe not locked; never for a kind-2 wedge with a flat
    // contact on a probe in mode 1 (that wedge follows the probe)
    AvailableActiveUnlockedNotFollowing,
};

// When the user may edit a wedge leaf (never when write-protected):
enum class WedgeEdit {
    Unlocked,            // the probe is not locked
    ActiveUnlocked,      // active and the probe not locked
    Enabled,             // active and the wedge enabled
    FlagClearEnabled,    // the probe flag clear, active and the wedge enabled
    FlagSetUnlocked,     // the probe flag set, active and the probe not locked
    EnabledNotFollowing, // active and enabled, never for kinds 0 and 2 on a probe in mode 1
};

bool wedgeChildActive(const hmi::param::Param* leaf, WedgeActivity rule, bool inParent);
bool wedgeChildEditable(const hmi::param::Param* leaf, WedgeEdit rule);

// The range check of a wedge value:
enum class WedgeCheck {
    Plain,      // the leaf's own
    WedgeValid, // refused while the wedge's own test fails, else the leaf's own
};

// The range check of a double leaf that the wedge's own test guards: 0 with a message
// while the wedge fails it, else -1 (the leaf decides).
int wedgeGuardedCheck(const hmi::param::Param* leaf, QString& message);

template <typename Base, WedgeCheck Check>
class WedgeChecked : public Base
{
public:
    using Base::Base;
};

template <typename Base>
class WedgeChecked<Base, WedgeCheck::WedgeValid> : public Base
{
public:
    using Base::Base;
    int checkRange(QString& message) const override
    {
        const int guarded = wedgeGuardedCheck(this, message);
        return guarded >= 0 ? guarded : Base::checkRange(message);
    }
};

template <typename Base, WedgeActivity Activity = WedgeActivity::InParent, WedgeEdit Edit = WedgeEdit::Unlocked,
          WedgeCheck Check = WedgeCheck::Plain>
class WedgeLeaf : public WedgeChecked<Base, Check>
{
    using Checked = WedgeChecked<Base, Check>;

public:
    using Checked::Checked;

    bool isChildActive(const hmi::param::Param* child) const override
    {
        return wedgeChildActive(this, Activity, Checked::isChildActive(child));
    }
    bool isEditable() const override { return wedgeChildEditable(this, Edit); }
};

// The shared activity classes of leaves owned by a wedge.
template <typename Base>
using OwnerLockedLeaf = WedgeLeaf<Base, WedgeActivity::OwnerLocked, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using OwnerModeLeaf = WedgeLeaf<Base, WedgeActivity::OwnerMode, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using OwnerModeActiveLeaf = WedgeLeaf<Base, WedgeActivity::OwnerModeActive, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using OwnerKindLeaf = WedgeLeaf<Base, WedgeActivity::KindNot0, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using EditableUnlessSetLeaf = WedgeLeaf<Base, WedgeActivity::InParent, WedgeEdit::ActiveUnlocked>;

// The wedge's kind; writing it replaces the wedge by one of that kind.
class WedgeModeLeaf : public wedge::WedgeMode
{
public:
    using Base = wedge::WedgeMode;
    using Base::Base;
    bool isEditable() const override { return wedgeChildEditable(this, WedgeEdit::Unlocked); }
};

// A wave mode: 0 longitudinal, 1 shear; shear only on a wedge of kind 1.
class WaveModeLeaf : public WedgeLeaf<wedge::WaveMode, WedgeActivity::FlagSet, WedgeEdit::ActiveUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 1; }
    qint32 defaultValue() const override;
    bool accepts(const qint32& value) const override;
    int checkRange(QString& message) const override;
};

// A contact shape, 0 flat to 4; the shapes that fit the part unless the probe couples.
class ContactShapeLeaf : public WedgeLeaf<wedge::ContactShape, WedgeActivity::KindNot0, WedgeEdit::ActiveUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 4; }
    bool accepts(const qint32& value) const override;
    int checkRange(QString& message) const override;
};

// The critical angle of one wave mode: asin(wedge velocity / part velocity). Shown while
// the probe leaves the angles free (a coupled wedge angle is bounded by it already).
class CriticalAngleLeaf : public WedgeLeaf<wedge::CriticalAngle, WedgeActivity::ActiveUncoupled>
{
public:
    CriticalAngleLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* wedgeVelocity);
    // The part velocity of the leaf's wave mode; without one no critical angle exists.
    void followPart(hmi::param::Param* partVelocity);
    // The wedge holds one of each wave: the name says which.
    QString label() const override;
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }

protected:
    bool recompute() const override;

private:
    hmi::param::Param* m_wedgeVelocity;
    hmi::param::Param* m_partVelocity = nullptr;
};

class WedgeAngleLeaf
    : public WedgeLeaf<wedge::WedgeAngleDefinition, WedgeActivity::KindNot0Nor2, WedgeEdit::EnabledNotFollowing>
{
public:
    using WedgeLeaf::WedgeLeaf;
    // The critical angle of the wave mode while the probe couples the angles.
    double maximum() const override;
    // A pitch-catch scan holds its two wedges to one angle: a change of either wedge's
    // angle is refused by the scan's own check, although the scan itself did not change.
    bool validate(QString& message) const override;
};

// The roof angle; a rotated wedge calls it its rotation angle.
class RoofAngleLeaf : public WedgeLeaf<wedge::RoofAngle, WedgeActivity::KindNot0Nor2, WedgeEdit::Enabled>
{
public:
    using WedgeLeaf::WedgeLeaf;
    QString label() const override;
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }
};

// The refracted angle in the part; its setter derives the wedge angle (Snell's law).
class RefractedAngleLeaf
    : public WedgeLeaf<wedge::RefractedAngleDefinition, WedgeActivity::FlagSet, WedgeEdit::FlagSetUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    bool setValue(const double& angle) override;
    void dependencyChanged(hmi::param::Param* source) override;
    // Holds a stored angle as it is, deriving no wedge angle from it.
    bool keepStoredAngle(double angle) { return WedgeLeaf::setValue(angle); }

private:
    bool m_busy = false;
    // The wedge angle's serial after this leaf last wrote it: a wedge angle no newer is
    // this angle's own result, even where this angle kept its value (and its serial).
    quint64 m_wedgeWritten = 0;
};

class ContactDiameterLeaf : public WedgeLeaf<wedge::ContactDiameter, WedgeActivity::CurvedContact, WedgeEdit::Enabled>
{
public:
    using WedgeLeaf::WedgeLeaf;
    double minimum() const override;
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
};

// A value the wedge computes by a rule; a rule that fails leaves the leaf dirty with
// what it stored.
template <typename Definition, WedgeActivity Activity = WedgeActivity::InParent>
class WedgeRuleLeaf : public WedgeLeaf<Definition, Activity>
{
public:
    using T = typename Definition::ValueType;
    using Rule = bool (*)(const WedgeNode& wedge, T& value);

    WedgeRuleLeaf(hmi::param::Param* parent, const QString& name, Rule rule, bool withHolder = false)
        : WedgeLeaf<Definition, Activity>(parent, name, withHolder)
        , m_rule(rule)
    {
    }

protected:
    bool recompute() const override
    {
        T value = this->storedValue();
        const bool done = m_rule(wedgeOf(this), value);
        this->store(value);
        return done;
    }

private:
    Rule m_rule;
};

// The primary offset: the input less the probe's half aperture and edge margin, never
// below 0.
class ApertureMarginLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    ApertureMarginLeaf(hmi::param::Param* parent, const QString& name);
    double minimum() const override { return 0.0; }
    // The probe's aperture from its element count n, pitch p and element size w.
    static double aperture(double n, double p, double w) { return (n - 1.0) * (p - w) + n * w; }

protected:
    bool recompute() const override;
};

// The primary offset as the wedge shows it: only a wedge with an angle has one to show.
using PrimaryOffsetLeaf = WedgeLeaf<ApertureMarginLeaf, WedgeActivity::KindNot0Nor2>;

// Centred on the probe while the wedge follows it.
class SecondaryOffsetLeaf : public WedgeLeaf<wedge::SecondaryOffset, WedgeActivity::InParent, WedgeEdit::Enabled>
{
public:
    using WedgeLeaf::WedgeLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
};

// The elevation; its setter refits the wedge's dimensions and primary offset input.
class ElevationLeaf
    : public WedgeLeaf<wedge::Elevation, WedgeActivity::FlagSetKindNot0Nor2, WedgeEdit::FlagSetUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    bool setValue(const double& elevation) override;
    bool storeValue(const double& elevation) { return WedgeLeaf::setValue(elevation); }
    void dependencyChanged(hmi::param::Param* source) override;
    double minimum() const override;
    double maximum() const override;
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

private:
    bool m_busy = false;
};

// The wedge's length: refused while the wedge fails its contact test, and at least the
// probe's length while a coupled rotated wedge stands upright (no wedge angle).
class WedgeLengthLeaf
    : public WedgeLeaf<wedge::Length, WedgeActivity::InParent, WedgeEdit::Enabled, WedgeCheck::WedgeValid>
{
public:
    using WedgeLeaf::WedgeLeaf;
    double minimum() const override;
};

// A frame of the wedge whose matrix a rule computes.
using WedgeFrameRule = void (*)(const WedgeNode& wedge, QMatrix4x4& matrix);
bool recomputeWedgeFrame(const hmi::param::Param* frame, WedgeFrameRule rule, QMatrix4x4& matrix);

template <typename Definition, WedgeActivity Activity>
class WedgeFrame : public WedgeLeaf<Definition, Activity>
{
public:
    WedgeFrame(hmi::param::Param* parent, const QString& name, WedgeFrameRule rule)
        : WedgeLeaf<Definition, Activity>(parent, name)
        , m_rule(rule)
    {
    }

protected:
    bool recompute() override { return recomputeWedgeFrame(this, m_rule, this->frameMatrixRef()); }

private:
    WedgeFrameRule m_rule;
};

// A wedge flag whose test holds on every probe without the probe flag, and on the others
// as it is set (the wedge's enable flag: a phased-array probe's wedge is always its own).
class OwnerDefaultFlagLeaf : public ParameterLeaf<hmi::param::BooleanLeaf>
{
public:
    using ParameterLeaf::ParameterLeaf;
    bool test() const;
    // The probe flag of the wedge's probe.
    virtual bool probeFlagQuery() const;
};

// A leaf offered only while a count it is gated on is not 0.
template <typename Base>
class CountGatedLeaf : public Base
{
public:
    using Base::Base;

    // The integer leaf the activity follows; the leaf observes it.
    void gateOn(hmi::param::Param* count)
    {
        m_count = count;
        this->addDependency(count);
    }
    bool isChildActive(const hmi::param::Param* child) const override
    {
        return countOf(m_count) != 0 && Base::isChildActive(child);
    }
    bool isCountTwo() const { return countOf(m_count) == 2; }

private:
    // -1 while the leaf is gated on nothing.
    static qint32 countOf(const hmi::param::Param* count)
    {
        const auto* leaf = dynamic_cast<const hmi::param::ValueLeaf<qint32>*>(count);
        if (!leaf)
            return -1;
        hmi::param::ParamSysLocker locker(true);
        return leaf->value();
    }
    hmi::param::Param* m_count = nullptr;
};

// The sum of one value of every child of the leaf's grandparent, in child order (a child
// without that value adds nothing).
class SiblingSumLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    using Reader = double (*)(const hmi::param::Param* child);
    SiblingSumLeaf(hmi::param::Param* parent, const QString& name, Reader read);

protected:
    bool recompute() const override;

private:
    Reader m_read;
};

// A child's own double value, or 0 when it holds none.
double ownDoubleValue(const hmi::param::Param* child);

} // namespace hmi::model
