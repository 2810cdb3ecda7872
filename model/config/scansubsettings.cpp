/*
 * Holds the rules of the sub-settings members: how each one gets its limits, when it applies and
 * what it does when a source changes. At construction a member finds its scan through the group's
 * parent and registers with those sources that already exist; followScan() later adds the scan
 * children built after the group. Scan settings are looked up by child number at each use and
 * probe values through the scan's probe references, so a missing scan, child or probe leads to a
 * fallback value. The derived value feeds the limits of the counted and the linked value, while
 * the switch governs the switched members.
 */
#include "model/config/scansubsettings.h"

#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamNotFoundException;
using hmi::param::ParamSysLocker;
using hmi::param::BoolValueLeaf;
using hmi::param::DoubleLeaf;
namespace subc = subsettings;

namespace {

// The scan's children the group reads.
enum SubSettingsScanChild {
    // These numbers are handed to ScanNode::child() and must match the scan's own numbering. After
    // a shift there, scanChildOf() would find another child: null if its type differs, a wrong
    // setting if the type happens to fit.
    WedgeUsageChild = 13,
    SelectorChild = 26,
    LevelChild = 27,
    AxisOffsetChild = 33,
    AxisSourceChild = 34,
};

// Usable while the group is still being built, because it needs just the group's parent. A null
// group, or a parent that is no scan entry, gives null.
ScanNode* scanOfGroup(const Param* group)
{
    auto* entry = group ? dynamic_cast<ScanEntry*>(group->parentParam()) : nullptr;
    return entry ? entry->scanPart() : nullptr;
}

template <typename Leaf>
Leaf* scanChildOf(const ScanNode* scan, int number)
{
    // A child of another type reads as null, just as a missing scan does, so callers need a single
    // null test.
    return scan ? dynamic_cast<Leaf*>(scan->child(number)) : nullptr;
}

// Gives 0.0 for a missing probe or a row that is no double. Callers can't tell this from a stored
// 0: recompute() refuses it as a scale, and as a size it yields a derived value of 0.
double probeDouble(const ProbeNode* probe, ProbeDefinitions::Row row)
{
    auto* leaf = probe ? dynamic_cast<hmi::param::ValueLeaf<double>*>(probe->definition(row)) : nullptr;
    return leaf ? leaf->value() : 0.0;
}

// A member going unbinds itself from the scan's probe references; a failure is logged,
// never thrown.
void unbindFromProbes(ScanNode* scan, Param* member) noexcept
{
    // Called from destructors, and itself noexcept: an exception that got out would end the
    // program.
    try {
        ParamSysLocker locker;
        if (scan)
            scan->unbindProbeReferences(member);
    } catch (const std::exception& error) {
        logWarning(member->objectName() + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
    }
}

QStringList splitPath(const char* path)
{
    return QString::fromLatin1(path).split(QLatin1Char('/'));
}

} // namespace

// --- member base -------------------------------------------------------------------------------

template <typename Base>
template <typename... Args>
SubSettingsMember<Base>::SubSettingsMember(ScanSubSettings* group, const QString& name, Args&&... args)
    : Base(group, name, std::forward<Args>(args)...)
    , m_scan(scanOfGroup(group))
{
}

template <typename Base>
ProbeNode* SubSettingsMember<Base>::probe(bool second) const
{
    if (!m_scan)
        return nullptr;
    // The cast gives both branches of the conditional the same type, ProbeRef&. A target that is
    // no ProbeNode comes back as null from the dynamic cast below.
    ProbeRef& reference = second ? static_cast<ProbeRef&>(m_scan->secondProbeRef()) : m_scan->probeRef();
    return dynamic_cast<ProbeNode*>(reference.tryTarget());
}

template <typename Base>
bool SwitchedLeaf<Base>::isChildActive(const Param* child) const
{
    // A null child asks about the leaf itself, and there the switch has its say; a question about
    // a real child goes to the base unchanged.
    if (child)
        return Base::isChildActive(child);
    ParamSysLocker locker;
    return this->group()->subSwitch.value() && Base::isChildActive(nullptr);
}

// --- 1: the switch -------------------------------------------------------------------------------

const QList<QStringList>& SubSwitchLeaf::boundPaths()
{
    // SubDerivedLeaf::boundPaths() takes the first entry of this list as its element size path, so
    // that entry must stay in front.
    static const QList<QStringList> paths{splitPath("elementSizePrimary")};
    return paths;
}

SubSwitchLeaf::SubSwitchLeaf(ScanSubSettings* group, const QString& name)
    : SubSettingsMember(group, name, false)
{
    // Bound to the second probe's reference, since checkRange() judges the element size of that
    // probe and not of the first.
    if (scan())
        scan()->secondProbeRef().bind(this, boundPaths());
}

SubSwitchLeaf::~SubSwitchLeaf()
{
    // Unbinds from the second reference directly, matching the constructor, and catches here
    // because a destructor must not throw.
    try {
        ParamSysLocker locker;
        if (scan())
            scan()->secondProbeRef().unbind(this);
    } catch (const std::exception& error) {
        logWarning(objectName() + QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
    }
}

void SubSwitchLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    const ScanSubSettings* settings = group();
    const auto* selector = settings->selectorSetting();
    const auto* level = settings->levelSetting();
    // Selector 2 with the level set leaves the switch as it is; selector 1, a cleared level or a
    // missing setting turns it off. The method has no branch that turns it on, so a switch cleared
    // here stays off when the conditions return.
    const bool holds = selector && level && selector->value() == subc::switchSelector && level->value();
    if (!holds)
        setValue(false);
    // Passed on after the reset, so that the base already works with the corrected value.
    BoolValueLeaf::dependencyChanged(source);
}

int SubSwitchLeaf::checkRange(QString& message) const
{
    // Returning 0 refuses the value. The element size counts just while the switch is on, the
    // second probe resolves and its size is active; otherwise the base decides. A null message
    // string means that the caller wants no text.
    ParamSysLocker locker;
    if (value()) {
        if (const ProbeNode* second = probe(true)) {
            const Param* size = second->definition(ProbeDefinitions::ElementSizePrimary);
            if (size && size->isActive() && fuzzyEqual(probeDouble(second, ProbeDefinitions::ElementSizePrimary), 0.0, subc::tolerance)) {
                if (!message.isNull())
                    message += QCoreApplication::translate("ScanSubSettings::SubSwitch",
                                                           "The second probe has no element size.");
                return 0;
            }
        }
    }
    return BoolValueLeaf::checkRange(message);
}

// --- 4 to 7: axis-bound values ---------------------------------------------------------------------

AxisBoundLeaf::AxisBoundLeaf(ScanSubSettings* group, const QString& name, Rule rule, int holderKind)
    : SubSettingsMember(group, name, 0.0, holderKind)
    , m_rule(rule)
{
}

// With a floor and a reach of 0, an axis offset of -5 gives a minimum of 5, and an offset of 3
// gives 0, because the floor wins over -3.
double AxisBoundLeaf::minimum() const
{
    if (m_rule != AxisReachMinimum)
        return DoubleLeaf::minimum();
    ParamSysLocker locker;
    const auto* offset = group()->axisOffset();
    return offset ? std::max(subc::axisFloor, subc::axisReach - offset->value()) : DoubleLeaf::minimum();
}

double AxisBoundLeaf::maximum() const
{
    ParamSysLocker locker;
    const ScanSubSettings* settings = group();
    const auto* source = settings->axisSource();
    const auto* offset = settings->axisOffset();
    // For the remainder, a source of 50 and an offset of 20 give 30, while 1500 and 100 give 1400,
    // which the cap cuts to 1000. A missing source or offset falls back to the leaf's own maximum.
    // The wedge rule differs: without a usage of exactly 1 its maximum is 0.
    switch (m_rule) {
    case AxisMaximum: return source ? source->value() : DoubleLeaf::maximum();
    case AxisRemainder: return source && offset ? std::min(source->value() - offset->value(), subc::axisCap) : DoubleLeaf::maximum();
    case WedgeMaximum: {
        const auto* usage = settings->wedgeUsage();
        return usage && usage->value() == 1 ? subc::wedgeBoundMaximum : 0.0;
    }
    case AxisReachMinimum: break;
    }
    return DoubleLeaf::maximum();
}

// --- 8: the probe copy -------------------------------------------------------------------------------

const QList<QStringList>& ProbeCopyLeaf::boundPaths()
{
    static const QList<QStringList> paths{splitPath("elementSizeSecondary")};
    return paths;
}

ProbeCopyLeaf::ProbeCopyLeaf(ScanSubSettings* group, const QString& name)
    : SubSettingsMember(group, name, 0.0)
{
    if (scan()) {
        // The wedge usage can be followed from the constructor because the scan builds it before
        // this group. Children built later have to wait for followScan().
        addDependency(scan()->child(WedgeUsageChild));
        scan()->probeRef().bind(this, boundPaths());
    }
}

ProbeCopyLeaf::~ProbeCopyLeaf()
{
    unbindFromProbes(scan(), this);
}

Param* ProbeCopyLeaf::linkedParam(const ProbeNode* probe) const
{
    return probe ? probe->definition(ProbeDefinitions::ElementSizeSecondary) : nullptr;
}

// Any usage other than 0 takes the copy, provided that the probe's size is active; all other cases
// start at 0. The group's constructor calls this once.
double ProbeCopyLeaf::initialValue() const
{
    ParamSysLocker locker;
    const auto* usage = scanChildOf<hmi::param::ValueLeaf<qint32>>(scan(), WedgeUsageChild);
    const ProbeNode* first = probe();
    const Param* linked = linkedParam(first);
    if (usage && usage->value() != 0 && linked && linked->isActive())
        return probeDouble(first, ProbeDefinitions::ElementSizeSecondary);
    return 0.0;
}

// Without a probe the leaf's own activity decides alone. With one, the usage must be exactly 1 and
// the probe's wedge must be in mode one.
bool ProbeCopyLeaf::valuePermitted() const
{
    ParamSysLocker locker;
    const ProbeNode* first = probe();
    if (!first)
        return isActive();
    const auto* usage = scanChildOf<hmi::param::ValueLeaf<qint32>>(scan(), WedgeUsageChild);
    if (!isActive() || !usage || usage->value() != 1)
        return false;
    try {
        return first->wedge()->isModeOne();
    } catch (const NoWedgeException&) {
        // A probe without a wedge is an ordinary state here: the answer is no, not an error.
        return false;
    }
}

double ProbeCopyLeaf::maximum() const
{
    ParamSysLocker locker;
    const auto* usage = scanChildOf<hmi::param::ValueLeaf<qint32>>(scan(), WedgeUsageChild);
    return usage && usage->value() == 1 ? subc::probeCopyMaximum : 0.0;
}

void ProbeCopyLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    Param* usage = scan() ? scan()->child(WedgeUsageChild) : nullptr;
    bool reset = false;
    // Two events reset the value to its default: the usage going to 0, and a notice from the
    // probe's size while that size is active. The size is looked up anew each time, so the
    // comparison follows a change of probe. The static cast relies on the usage child being a
    // qint32 value leaf.
    if (source && source == usage)
        reset = static_cast<hmi::param::ValueLeaf<qint32>*>(usage)->value() == 0;
    else if (Param* linked = linkedParam(probe()); linked && source == linked)
        reset = linked->isActive();
    if (reset) {
        setValue(defaultValue());
        // After a reset the notice ends here and the base is not called.
        return;
    }
    DoubleLeaf::dependencyChanged(source);
}

// --- 9: the derived value ----------------------------------------------------------------------------

const QList<QStringList>& SubDerivedLeaf::boundPaths()
{
    // LinkedUnitLeaf binds with this list too, so a change here alters what both members follow.
    static const QList<QStringList> paths{splitPath("frequency"), SubSwitchLeaf::boundPaths().first(),
                                          splitPath("elementCountTotal")};
    return paths;
}

SubDerivedLeaf::SubDerivedLeaf(ScanSubSettings* group, const QString& name)
    : SubSettingsMember(group, name)
{
    // The group declares unitValueA before the derived value, so it is already built when it is
    // registered here.
    addSource(&group->unitValueA);
    if (scan()) {
        stamp().addDependency(scan()->child(WedgeUsageChild));
        scan()->probeRef().bind(this, boundPaths());
    }
}

SubDerivedLeaf::~SubDerivedLeaf()
{
    unbindFromProbes(scan(), this);
}

bool SubDerivedLeaf::recompute() const
{
    ParamSysLocker locker;
    const ProbeNode* first = probe();
    if (!first)
        return false;
    const double scale = probeDouble(first, ProbeDefinitions::Frequency);
    const double size = probeDouble(first, ProbeDefinitions::ElementSizePrimary);
    const double unitValue = group()->unitValueA.value();
    // A zero scale or a negative argument has no root: the last value stands.
    if (fuzzyEqual(scale, 0.0, subc::tolerance))
        return false;
    // The zero scale has been turned away above, so the division is defined. A unit value of 10, a
    // scale of 5 and a size of 2 give 10 * 1 / 5 * 2 = 4, and 2 * sqrt(4) = 4 is stored.
    const double argument = unitValue * subc::derivedFactor / scale * size;
    if (!std::isfinite(argument) || argument < 0.0)
        return false;
    store(2.0 * std::sqrt(argument));
    return true;
}

// --- 11: the counted value -----------------------------------------------------------------------------

CountedUnitLeaf::CountedUnitLeaf(ScanSubSettings* group, const QString& name)
    : SubSettingsMember(group, name, 0.0, hmi::param::LengthHolder)
{
    // Both sources must stay declared before this member in the group, or they would be used
    // before they are built.
    addDependency(&group->subCount);
    addDependency(&group->derivedValue);
}

bool CountedUnitLeaf::isChildActive(const Param* child) const
{
    if (child)
        return DoubleLeaf::isChildActive(child);
    ParamSysLocker locker;
    return group()->subCount.value() != 0 && DoubleLeaf::isChildActive(nullptr);
}

// An inapplicable value is held to 0 at both ends. Under write protection a derived value of 4
// gives the range 2 to 16; otherwise it is 0 to 1000.
double CountedUnitLeaf::limit(bool upper) const
{
    ParamSysLocker locker;
    if (!isChildActive(nullptr))
        return 0.0;
    if (isWriteProtected())
        return group()->derivedValue.value() * (upper ? subc::countedUpperFactor : subc::countedLowerFactor);
    return upper ? subc::countedUpperConstant : 0.0;
}

void CountedUnitLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    // A count of 0 clears the value. Any other count lifts a value that no longer passes to the
    // minimum: under write protection with a derived value of 4, a leftover 0 becomes 2. Notices
    // from the derived value go straight to the base.
    if (source == &group()->subCount) {
        if (group()->subCount.value() == 0)
            setValue(0.0);
        else if (!isValid())
            setValue(minimum());
    }
    DoubleLeaf::dependencyChanged(source);
}

// --- 12: the linked value -----------------------------------------------------------------------------

LinkedUnitLeaf::LinkedUnitLeaf(ScanSubSettings* group, const QString& name)
    : SubSettingsMember(group, name, 0.0, hmi::param::LengthHolder)
{
    addDependency(&group->derivedValue);
    addDependency(&group->subSwitch);
    if (scan())
        scan()->probeRef().bind(this, SubDerivedLeaf::boundPaths());
}

LinkedUnitLeaf::~LinkedUnitLeaf()
{
    unbindFromProbes(scan(), this);
}

// Three sources in order: an inactive value gets the open range 0 to 1000, an active one takes the
// limits of the probe's wedge value while the link holds, and otherwise a derived value of 4 gives
// 0 to 8.
double LinkedUnitLeaf::limit(bool upper) const
{
    ParamSysLocker locker;
    if (!isActive())
        return upper ? subc::linkedUpperConstant : 0.0;
    if (const ProbeNode* first = probe()) {
        // The wedge link holds while the probe's wedge option is set and it has a wedge.
        auto* option = dynamic_cast<hmi::param::ValueLeaf<bool>*>(first->definition(ProbeDefinitions::WedgeOption));
        auto* target = dynamic_cast<hmi::param::ValueLeaf<double>*>(first->definition(ProbeDefinitions::WedgeValue));
        if (option && option->value() && target && first->wedgeList() && first->wedgeList()->childCount() > 0)
            return upper ? target->maximum() : target->minimum();
    }
    return group()->derivedValue.value() * (upper ? subc::linkedUpperFactor : subc::linkedLowerFactor);
}

// --- 13: the switched value ------------------------------------------------------------------------------

bool SwitchedValueLeaf::setValue(const double& value)
{
    // A value within the tolerance of the current one is turned down before the file is touched.
    // Repeated resets to 0 from dependencyChanged() therefore don't mark the file as modified.
    ParamSysLocker locker;
    if (!isStorable(value) || fuzzyEqual(value, this->value(), subc::tolerance))
        return false;
    touchOwningFile(this);
    return DoubleLeaf::setValue(value);
}

void SwitchedValueLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    // Whatever the source, an off switch forces 0 and the base is not told. The sources are the
    // switch and, after followScan(), the scan's axis source.
    if (!group()->subSwitch.value()) {
        setValue(0.0);
        return;
    }
    DoubleLeaf::dependencyChanged(source);
}

// --- 16: the list -----------------------------------------------------------------------------------------

SubElementList::SubElementList(Param* parent, const QString& name)
    : ListParam(parent, name)
{
    ParamSysLocker locker;
    // The bound is inclusive because the numbering starts at 1.
    for (int number = 1; number <= subc::elementCount; ++number)
        addElement(QLatin1String(subc::elementPrefix) + QVariant(number).toString(), elementTypeName());
}

// --- the group ----------------------------------------------------------------------------------------------

ScanSubSettings::ScanSubSettings(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , m_scan(scanOfGroup(this))
    , subSwitch(this, QStringLiteral("subSwitch"))
    , switchedFlagA(this, QStringLiteral("switchedFlagA"), false)
    , plainFlag(this, QStringLiteral("plainFlag"), false)
    , plainValueA(this, QStringLiteral("plainValueA"), AxisBoundLeaf::AxisReachMinimum)
    , unitValueA(this, QStringLiteral("unitValueA"), AxisBoundLeaf::AxisMaximum, hmi::param::LengthHolder)
    , unitValueB(this, QStringLiteral("unitValueB"), AxisBoundLeaf::AxisRemainder, hmi::param::LengthHolder)
    , plainValueB(this, QStringLiteral("plainValueB"), AxisBoundLeaf::WedgeMaximum)
    , probeCopyValue(this, QStringLiteral("probeCopyValue"))
    , derivedValue(this, QStringLiteral("derivedValue"))
    , subCount(this, QStringLiteral("subCount"), 0)
    , countedUnitValue(this, QStringLiteral("countedUnitValue"))
    , linkedUnitValue(this, QStringLiteral("linkedUnitValue"))
    , switchedValue(this, QStringLiteral("switchedValue"), 0.0)
    , switchedIntA(this, QStringLiteral("switchedIntA"), 0)
    , switchedIntB(this, QStringLiteral("switchedIntB"), 0)
    , elementList(this, QStringLiteral("elementList"))
    , linkedEntry(this, QStringLiteral("linkedEntry"))
    , switchedFlagB(this, QStringLiteral("switchedFlagB"), false)
{
    // The members are built in the order of their declaration in the header, whatever the list
    // above says. Several take earlier ones as sources, so moving a declaration can make a
    // constructor use a member that does not exist yet.
    ParamSysLocker locker;
    for (Param* member : std::initializer_list<Param*>{&switchedFlagA, &switchedValue, &switchedIntA, &switchedIntB,
                                                       &switchedFlagB})
        member->addDependency(&subSwitch);
    // Initial values other than the leaves' defaults go through the setters, so that
    // observers see them.
    unitValueA.setValue(subc::unitValueAInitial);
    linkedUnitValue.setValue(subc::linkedUnitValueInitial);
    switchedIntA.setValue(subc::switchedIntAInitial);
    // Run last, when the members are complete. The probe's size is copied this once; later changes
    // reach ProbeCopyLeaf::dependencyChanged(), which may reset the value but does not copy again.
    probeCopyValue.setValue(probeCopyValue.initialValue());
}

ScanSubSettings::~ScanSubSettings() = default;

void ScanSubSettings::followScan()
{
    ParamSysLocker locker;
    if (!m_scan)
        return;
    // A setting the scan lacks is skipped, and the switch then has one trigger fewer. New members
    // that observe children built after the group must be hooked up here as well.
    for (Param* source : std::initializer_list<Param*>{selectorSetting(), levelSetting()})
        if (source)
            subSwitch.addDependencyOnce(source);
    if (Param* axis = axisSource())
        switchedValue.addDependencyOnce(axis);
}

// This and the four lookups below ask the scan at each call and keep no pointer, so callers must
// test for null every time.
hmi::param::IntLeaf* ScanSubSettings::selectorSetting() const
{
    return scanChildOf<hmi::param::IntLeaf>(m_scan, SelectorChild);
}

hmi::param::BoolValueLeaf* ScanSubSettings::levelSetting() const
{
    return scanChildOf<hmi::param::BoolValueLeaf>(m_scan, LevelChild);
}

hmi::param::ValueLeaf<qint32>* ScanSubSettings::wedgeUsage() const
{
    return scanChildOf<hmi::param::ValueLeaf<qint32>>(m_scan, WedgeUsageChild);
}

hmi::param::DoubleLeaf* ScanSubSettings::axisSource() const
{
    return scanChildOf<hmi::param::DoubleLeaf>(m_scan, AxisSourceChild);
}

hmi::param::DoubleLeaf* ScanSubSettings::axisOffset() const
{
    return scanChildOf<hmi::param::DoubleLeaf>(m_scan, AxisOffsetChild);
}

// The header declares these three instantiations extern and the template's body is in this file,
// so a SwitchedLeaf over another base needs a line in both places.
template class SwitchedLeaf<hmi::param::BoolValueLeaf>;
template class SwitchedLeaf<hmi::param::IntLeaf>;
template class SwitchedLeaf<hmi::param::DoubleLeaf>;

} // namespace hmi::model
