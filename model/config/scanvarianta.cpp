/*
 * Adds option and value leaves to the common scan and lets a compile-time rules constant choose
 * how each one is offered, edited, checked and reset. Changes run from the mode leaves to
 * `primaryOption`, on to `secondaryOption`, and from there to `mirroredCommonValue` and
 * `countedValue`; the count selector drives `countedValue` and `countedOption`. The constructor
 * registers these paths, and completeConstruction() later makes the beam table depend on the
 * leaves. isChildSetValid() finally copies the values into the scan descriptor once its checks
 * have passed.
 */
#include "model/config/scanvarianta.h"

#include "base/numeric.h"
#include "model/config/scanentry.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

QString variantAText(const char* text)
{
    return QCoreApplication::translate(scanvarianta::textContext, text);
}

} // namespace

// --- the member leaves -------------------------------------------------------------------------

template <typename Base, const scanvarianta::MemberRules& Rules>
bool ScanAMemberLeaf<Base, Rules>::isChildActive(const Param* child) const
{
    using scanvarianta::Activity;
    // The rules govern the leaf itself; a question about a child goes straight to the base class.
    if (child)
        return Base::isChildActive(child);
    ParamSysLocker locker;
    switch (Rules.activity) {
    case Activity::Gate:
        return m_owner->gateApplies() && Base::isChildActive(nullptr);
    // Follows whether `primaryOption` is offered, not whether it is switched on.
    case Activity::FollowsGate:
        return m_owner->primaryOption.isSelfActive() && Base::isChildActive(nullptr);
    // The count alone decides here; unlike in the other cases, the base class is not asked.
    case Activity::CountAbove1:
        return m_owner->countSetting() > 1;
    case Activity::InParent:
        break;
    }
    return Base::isChildActive(nullptr);
}

template <typename Base, const scanvarianta::MemberRules& Rules>
bool ScanAMemberLeaf<Base, Rules>::isEditable() const
{
    if (!Rules.countGated)
        return Base::isEditable();
    ParamSysLocker locker;
    // Base::isEditable() is not consulted for count-gated leaves, so activity and write protection
    // have to be tested here along with the count.
    return this->isSelfActive() && !this->isWriteProtected() && m_owner->countSetting() > 1;
}

template <typename Base, const scanvarianta::MemberRules& Rules>
int ScanAMemberLeaf<Base, Rules>::checkRange(QString& message) const
{
    // Only flags have this rule: one that is still set while the count is 1 yields 0 without
    // reaching the base check. The text is appended only to a non-null message; a null one stays
    // untouched.
    if constexpr (std::is_same_v<T, bool>) {
        if (Rules.countGated) {
            ParamSysLocker locker;
            if (m_owner->countSetting() == 1 && this->value()) {
                if (!message.isNull())
                    message += variantAText(scanvarianta::countMessage);
                return 0;
            }
        }
    }
    return Base::checkRange(message);
}

template <typename Base, const scanvarianta::MemberRules& Rules>
QString ScanAMemberLeaf<Base, Rules>::infoText() const
{
    if (!Rules.description)
        return Base::infoText();
    // The inactive note is added to the rules' own description only; a leaf without one shows the
    // base text unchanged.
    QString text = variantAText(Rules.description);
    if (!this->isSelfActive())
        text += variantAText(scanvarianta::inactiveNote);
    return text;
}

template <typename Base, const scanvarianta::MemberRules& Rules>
bool ScanAMemberLeaf<Base, Rules>::setValue(const T& value)
{
    if (!Rules.touchesFile)
        return Base::setValue(value);
    ParamSysLocker locker;
    // Returns true only if a new value was stored and the file was told. Doubles within the
    // tolerance of the current value count as equal, so such a write is dropped and the old number
    // stays exactly as it was.
    const T current = this->value();
    if constexpr (std::is_same_v<T, double>) {
        if (fuzzyEqual(current, value, scanvarianta::valueTolerance))
            return false;
    } else if (current == value) {
        return false;
    }
    // A write refused here (write-protected in the running transaction) must not make
    // the file's worker start over: the file hears of stored changes only.
    if (!Base::setValue(value))
        return false;
    touchOwningFile(this);
    return true;
}

template <typename Base, const scanvarianta::MemberRules& Rules>
void ScanAMemberLeaf<Base, Rules>::dependencyChanged(Param* source)
{
    using scanvarianta::Reset;
    switch (Rules.reset) {
    // This write goes to Base::setValue() directly, past the override above, so it does not touch
    // the file, and the base class still hears of the change afterwards.
    case Reset::Clear:
        // Nothing keeps the value of these options: any change clears it.
        if (!valuePermitted())
            Base::setValue(T{});
        break;
    // Only the count selector can trigger this reset; a change from another source leaves the
    // value alone. If setValue() reports a change, the method ends there; if the value was already
    // zero or the write was refused, the base class handles the notification.
    case Reset::ZeroWhenInactive:
        if (source == &m_owner->countSelector() && !this->isSelfActive() && setValue(T{}))
            return;
        break;
    // Here the source does not matter: any notification that arrives while the count is 1 clears
    // the value.
    case Reset::ClearAtCount1:
        if (m_owner->countSetting() == 1 && setValue(T{}))
            return;
        break;
    }
    Base::dependencyChanged(source);
}

// The member templates are defined in this source file, so each pair of base and rules used
// elsewhere needs its instantiation here, or linking fails.
template class ScanAMemberLeaf<kindonescan::PrimaryOption, scanvarianta::primaryOptionRules>;
template class ScanAMemberLeaf<kindonescan::SecondaryOption, scanvarianta::secondaryOptionRules>;
template class ScanAMemberLeaf<scanitem::CountedValue, scanvarianta::countedValueRules>;
template class ScanAMemberLeaf<kindonescan::CountedOption, scanvarianta::countedOptionRules>;

// --- the mirrored common value -------------------------------------------------------------

MirroredValueLeaf::MirroredValueLeaf(Param* holder, const QString& name, ScanNodeVariantA* owner)
    : kindonescan::MirroredValue(holder, name, true)
    , m_owner(owner)
{
    // Holds until recompute() replaces it with the owner's common value.
    store(scanvarianta::mirroredStart);
}

bool MirroredValueLeaf::setValue(const double& value)
{
    ParamSysLocker locker;
    // An equal value leaves here, before the derived leaf would log a refusal for a write that
    // changes nothing.
    if (fuzzyEqual(this->value(), value, scanvarianta::valueTolerance))
        return false;
    // Refused and logged by the derived leaf; nothing is stored, so the file is not told.
    return kindonescan::MirroredValue::setValue(value);
}

bool MirroredValueLeaf::recompute() const
{
    store(m_owner->commonValue().value());
    return true;
}

// --- the scan ----------------------------------------------------------------------------

ScanNodeVariantA::ScanNodeVariantA(ScanEntry* entry, int code)
    : ScanNodeCommon(entry, code)
    , primaryOption(entry, QStringLiteral("primaryOption"), this, false)
    , secondaryOption(entry, QStringLiteral("secondaryOption"), this, false)
    , mirroredCommonValue(entry, QStringLiteral("mirroredCommonValue"), this)
    , countedValue(entry, QStringLiteral("countedValue"), this, 0.0, true)
    , countedOption(entry, QStringLiteral("countedOption"), this, false)
    , extraSettings(entry, QStringLiteral("extraSettings"))
{
    // The leaves are members of the scan but have the entry as their parent, so they appear among
    // the entry's children.
    ParamSysLocker locker;
    primaryOption.addDependency(&modeFlag());
    primaryOption.addDependency(&mode());
    secondaryOption.addDependency(&primaryOption);
    secondaryOption.addDependency(&secondProbeRef());
    secondaryOption.addDependency(&probeRef());

    // The leaf listens to `secondaryOption`, while its stamp listens to the values behind it: the
    // common value and, where outsideSource() finds one, the part thickness.
    mirroredCommonValue.addDependency(&secondaryOption);
    mirroredCommonValue.stamp().addDependency(&commonValue());
    mirroredCommonValue.invalidate();
    if (Param* linked = outsideSource(PartThicknessSource))
        mirroredCommonValue.stamp().addDependency(linked);
    mirroredCommonValue.invalidate();

    // The beam table follows the counted value (completeConstruction); the value following the
    // table as well would pass every change around that loop without end.
    countedValue.addDependency(&secondaryOption);
    countedValue.addDependency(&countSelector());
    countedOption.addDependency(&countSelector());
}

ScanNodeVariantA::~ScanNodeVariantA() = default;

void ScanNodeVariantA::completeConstruction()
{
    ParamSysLocker locker;
    // The common part is completed first, before the beam table is given its further sources. The
    // table listens to the leaves and not the other way round, which keeps the notifications free
    // of a loop.
    ScanNodeCommon::completeConstruction();
    kind().invalidate();
    for (Param* source : std::initializer_list<Param*>{&countedValue, &countSelector(), &countedOption,
                                                       &mirroredCommonValue, &primaryOption, &secondaryOption})
        beamTable().addDependencyOnce(source);
}

int ScanNodeVariantA::countSetting() const
{
    ParamSysLocker locker;
    return int(countSelector().value());
}

bool ScanNodeVariantA::gateApplies() const
{
    ParamSysLocker locker;
    // Type 3: kind 1 with the second probe.
    return modeFlag().value() && mode().value() == 3;
}

bool ScanNodeVariantA::allowsThicknessView() const
{
    ParamSysLocker locker;
    // A value within the tolerance on either side of 0 counts as straight, so small negative
    // values pass as well.
    return isKind1() && std::abs(countedValue.value()) <= straightAngleTolerance;
}

// Besides testing, this fills the descriptor. The fields set below are written only after the
// common check and the three leaf checks have passed, so a false result from here leaves them
// without this scan's values.
bool ScanNodeVariantA::isChildSetValid(ScanDescriptor& descriptor, ProbeSetupRecord& first, ProbeSetupRecord& second,
                                       const ScanBeamArgument& beam) const
{
    if (!ScanNodeCommon::isChildSetValid(descriptor, first, second, beam))
        return false;
    ParamSysLocker locker;
    if (!countedValue.isValid() || !countSelector().isValid() || !countedOption.isValid())
        return false;
    descriptor.commonValueCopy() = mirroredCommonValue.value();
    // Set explicitly, so that flags left in the descriptor by earlier use do not carry over.
    descriptor.firstFlag = false;
    descriptor.secondFlag = false;
    // One counted value serves both sides, so the first and second converted values are the same.
    const double converted = countedValue.value() * scanvarianta::angleFactor / scanvarianta::angleDivisor;
    descriptor.convertedValueFirst = converted;
    descriptor.convertedValueSecond = converted;
    descriptor.count = countSetting();
    descriptor.countedFlag = countedOption.value();
    return true;
}

} // namespace hmi::model
