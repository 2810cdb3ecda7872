#pragma once
// The leaf classes of the wedge: which of them the user may edit and when they are
// active (one template over a rule pair), the leaves with setters or reactions of their
// own (the Snell setter of the refracted angle, the refitting setter of the elevation,
// the contact diameter that follows the part), the computed values (one class over a
// rule function) and the wedge's two frames.

#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/kindselector.h"
#include "param/transformset.h"

namespace hmi::param {
extern template class DerivedLeaf<WedgeKind>;
}

namespace hmi::model {

class WedgeNode;

// The wedge that owns a leaf (its parent); throws (code 3) without one.
const WedgeNode& wedgeOf(const hmi::param::Param* leaf);

// When a wedge leaf is active (asked with or without a child):
enum class WedgeActivity {
    InParent,            // as its parent says
    FlagSet,             // the probe flag is set
    KindNot0,            // the wedge's kind is not 0
    KindNot0Nor2,        // the wedge's kind is neither 0 nor 2
    FlagSetKindNot0Nor2, // both of the last
    CurvedContact,       // the contact face is curved
    OwnerLocked,         // never while the probe flag is set
    OwnerMode,           // never while the probe flag is set; otherwise while the wedge is enabled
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

template <typename Base, WedgeActivity Activity = WedgeActivity::InParent, WedgeEdit Edit = WedgeEdit::Unlocked>
class WedgeLeaf : public Base
{
public:
    using Base::Base;

    bool isChildActive(const hmi::param::Param* child) const override
    {
        return wedgeChildActive(this, Activity, Base::isChildActive(child));
    }
    bool isEditable() const override { return wedgeChildEditable(this, Edit); }
};

// The shared activity classes of leaves owned by a wedge.
template <typename Base>
using OwnerLockedLeaf = WedgeLeaf<Base, WedgeActivity::OwnerLocked, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using OwnerModeLeaf = WedgeLeaf<Base, WedgeActivity::OwnerMode, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using OwnerKindLeaf = WedgeLeaf<Base, WedgeActivity::KindNot0, WedgeEdit::ActiveUnlocked>;
template <typename Base>
using EditableUnlessSetLeaf = WedgeLeaf<Base, WedgeActivity::InParent, WedgeEdit::ActiveUnlocked>;

// The wedge's kind; writing it replaces the wedge by one of that kind.
class WedgeModeLeaf : public hmi::param::KindSelectorLeaf<hmi::param::WedgeKind>
{
public:
    using KindSelectorLeaf::KindSelectorLeaf;
    bool isEditable() const override { return wedgeChildEditable(this, WedgeEdit::Unlocked); }
};

// A wave mode: 0 longitudinal, 1 shear; shear only on a wedge of kind 1.
class WaveModeLeaf
    : public WedgeLeaf<ParameterLeaf<hmi::param::IntegerLeaf>, WedgeActivity::FlagSet, WedgeEdit::ActiveUnlocked>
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
class ContactShapeLeaf
    : public WedgeLeaf<ParameterLeaf<hmi::param::IntegerLeaf>, WedgeActivity::KindNot0, WedgeEdit::ActiveUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 4; }
    bool accepts(const qint32& value) const override;
    int checkRange(QString& message) const override;
};

// The critical angle of one wave mode: asin(wedge velocity / part velocity).
class CriticalAngleLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    CriticalAngleLeaf(hmi::param::Param* parent, const QString& name, hmi::param::Param* wedgeVelocity);
    // The part velocity of the leaf's wave mode; without one no critical angle exists.
    void followPart(hmi::param::Param* partVelocity);

protected:
    bool recompute() const override;

private:
    hmi::param::Param* m_wedgeVelocity;
    hmi::param::Param* m_partVelocity = nullptr;
};

class WedgeAngleLeaf : public WedgeLeaf<ParameterLeaf<hmi::param::AngleLeaf>, WedgeActivity::KindNot0Nor2,
                                        WedgeEdit::EnabledNotFollowing>
{
public:
    using WedgeLeaf::WedgeLeaf;
    // The critical angle of the wave mode while the probe couples the angles.
    double maximum() const override;
};

// The refracted angle in the part; its setter derives the wedge angle (Snell's law).
class RefractedAngleLeaf
    : public WedgeLeaf<ParameterLeaf<hmi::param::AngleLeaf>, WedgeActivity::FlagSet, WedgeEdit::FlagSetUnlocked>
{
public:
    using WedgeLeaf::WedgeLeaf;
    bool setValue(const double& angle) override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    bool m_busy = false;
};

class ContactDiameterLeaf
    : public WedgeLeaf<ParameterLeaf<hmi::param::LengthLeaf>, WedgeActivity::CurvedContact, WedgeEdit::Enabled>
{
public:
    using WedgeLeaf::WedgeLeaf;
    double minimum() const override;
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;
};

// A value the wedge computes by a rule; a rule that fails leaves the leaf dirty with
// what it stored.
template <typename T>
class WedgeRuleLeaf : public hmi::param::DerivedLeaf<T>
{
public:
    using Rule = bool (*)(const WedgeNode& wedge, T& value);

    WedgeRuleLeaf(hmi::param::Param* parent, const QString& name, Rule rule, bool withHolder = false)
        : hmi::param::DerivedLeaf<T>(parent, name, withHolder)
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

// Centred on the probe while the wedge follows it.
class SecondaryOffsetLeaf
    : public WedgeLeaf<ParameterLeaf<hmi::param::CoordinateLeaf>, WedgeActivity::InParent, WedgeEdit::Enabled>
{
public:
    using WedgeLeaf::WedgeLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
};

// The elevation; its setter refits the wedge's dimensions and primary offset input.
class ElevationLeaf : public WedgeLeaf<ParameterLeaf<hmi::param::LengthLeaf>, WedgeActivity::FlagSetKindNot0Nor2,
                                       WedgeEdit::FlagSetUnlocked>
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

// A frame of the wedge whose matrix a rule computes.
class WedgeFrame : public hmi::param::TransformSet
{
public:
    using Rule = void (*)(const WedgeNode& wedge, QMatrix4x4& matrix);
    WedgeFrame(hmi::param::Param* parent, const QString& name, Rule rule);

protected:
    bool recompute() override;

private:
    Rule m_rule;
};

} // namespace hmi::model
