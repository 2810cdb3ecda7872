/*
 * Judges whether a configuration is consistent and words what is wrong with it. A check is a
 * derived bool: attach binds it to the configuration and follows the nodes its answer rests on,
 * and recompute stores what holds returns. ScanWalkCheck serves several rules, each a table entry
 * with the children to watch and a predicate. The set has its checks as sources and is true when
 * none of them fails. The messages for scans and wedges do not use the stored value: they test the
 * nodes again and give lengths in the displayed unit system.
 */
#include "model/config/configchecks.h"

#include "base/numeric.h"
#include "base/unitlabels.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

#include <cmath>
#include <iterator>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr DefinitionRow configCheckRows[] = {
    DefinitionRow("ConfigCheck::CheckSet")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::CheckSet", "Configuration checks"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::CheckSet", "Whether every check of the configuration holds.")),
    DefinitionRow("ConfigCheck::AlwaysHolds")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::AlwaysHolds", "Configuration"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::AlwaysHolds", "The configuration is complete.")),
    DefinitionRow("ConfigCheck::EncoderLength")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::EncoderLength", "Encoder length"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::EncoderLength",
                                    "The inspection is longer than the encoder's scan axis.")),
    DefinitionRow("ConfigCheck::ScanReferenceValues")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::ScanReferenceValues", "Scan averaging"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::ScanReferenceValues",
                                    "A scan averages acquisitions before any data was recorded.")),
    DefinitionRow("ConfigCheck::ScanMinimum")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::ScanMinimum", "Scan range"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::ScanMinimum",
                                    "A scan's range is shorter than the sound path of its delay.")),
    DefinitionRow("ConfigCheck::ScanTolerances")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::ScanTolerances", "Scan extent"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::ScanTolerances",
                                    "A scan starts or reaches farther than the scan tolerance allows.")),
    DefinitionRow("ConfigCheck::ProbeWedges")
        .label(QT_TRANSLATE_NOOP("ConfigCheck::ProbeWedges", "Rotated wedges"))
        .infoText(QT_TRANSLATE_NOOP("ConfigCheck::ProbeWedges", "A rotated wedge is narrower than its probe.")),
};
// Compares only the number of rows, so two rows in swapped order would still compile.
static_assert(std::size(configCheckRows) == ConfigCheckDefinitions::RowCount);

// The length range of the range message, in millimetres; the alternative system shows
// the same range in inches.
constexpr qint64 rangeLowestMm = 127;
constexpr qint64 rangeHighestMm = 508;
// 5 · 25.4 = 127 and 20 · 25.4 = 508, so both pairs give the same range in whole numbers; change
// them together.
constexpr qint64 rangeLowestIn = 5;
constexpr qint64 rangeHighestIn = 20;

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ConfigCheckDefinitions, ConfigCheckDefinitions::Name)
VORLAN_CONFIG_CHECK_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ConfigCheckDefinitions::rows = configCheckRows;
const DefinitionTable ConfigCheckDefinitions::table = {"ConfigCheck", configCheckRows, int(std::size(configCheckRows)),
                                                       nullptr, 0};

ConfigCheck::ConfigCheck(Param* parent, const QString& name)
    : DerivedLeaf<bool>(parent, name)
{
}

void ConfigCheck::attach(ConfigNode* /*config*/)
{
}

// By default a check has one message, the info text of its definition row; checks that can point
// to a scan replace it.
QStringList ConfigCheck::messages() const
{
    return {infoText()};
}

// An empty list means that the check has nothing to say about this probe. ProbeWedgeCheck gives
// its own answer here, and ScanWalkCheck does so for scans.
QStringList ConfigCheck::probeMessages(const QString& probeName) const
{
    Q_UNUSED(probeName);
    return {};
}

QStringList ConfigCheck::scanMessagesFor(const QString& scanName) const
{
    Q_UNUSED(scanName);
    return {};
}

bool ConfigCheck::recompute() const
{
    ParamSysLocker locker;
    store(holds());
    return true;
}

// Either node may be absent; only the lengths that exist become sources. The closing invalidate
// discards a value computed before the configuration was known.
void EncoderLengthCheck::attach(ConfigNode* config)
{
    ParamSysLocker locker;
    m_config = config;
    if (config && config->encoderSetup())
        addSource(config->encoderSetup()->scanAxis()->length());
    if (config && config->inspection())
        addSource(config->inspection()->scanSpan());
    invalidate();
}

bool EncoderLengthCheck::holds() const
{
    // With nothing to compare the check holds, so an incomplete configuration is not reported as
    // too long.
    if (!m_config || !m_config->encoderSetup() || !m_config->inspection())
        return true;
    const double axisLength = m_config->encoderSetup()->scanAxis()->length()->value();
    const double scanLength = m_config->inspection()->scanSpan()->value();
    return lengthFitsAxis(scanLength, axisLength);
}

bool lengthFitsAxis(double scanLength, double axisLength)
{
    // The tolerance lets a scan pass that exceeds the axis only by rounding, as can happen after a
    // unit conversion.
    return scanLength <= axisLength || fuzzyEqual(scanLength, axisLength, EncoderAxisNode::tolerance);
}

// --- the rules over the scans ------------------------------------------------------------

namespace {

double scanDoubleOf(const ScanNode& scan, int number)
{
    // The child must exist and hold a double: a cast to a reference throws std::bad_cast for
    // another type instead of giving null.
    return dynamic_cast<const ValueLeaf<double>&>(*scan.child(number)).value();
}

} // namespace

bool ScanCheckRules::referenceValueHolds(const ScanNode& scan)
{
    const auto& averaging = dynamic_cast<const ValueLeaf<qint32>&>(*scan.child(15));
    // Any value other than the leaf's default counts as averaging, so the rule follows the default
    // if that is changed.
    return averaging.value() == averaging.defaultValue();
}

bool ScanCheckRules::minimumHolds(const ScanNode& scan)
{
    // Equality passes and there is no tolerance: a range of 25 against a minimum of 25 holds,
    // 24.999 does not.
    return scanDoubleOf(scan, 34) >= scanDoubleOf(scan, 44);
}

bool ScanCheckRules::tolerancesHold(const ScanNode& scan)
{
    // Start plus range is the far end of the scan, so 10 and 40 are judged as 50. The finite tests
    // also reject a range of minus infinity, which the comparison alone would let pass.
    const double start = scanDoubleOf(scan, 33);
    const double range = scanDoubleOf(scan, 34);
    // Written so that a value that is not a number fails.
    return std::isfinite(start) && std::isfinite(range) && start + range <= ScanCheckRules::extentTolerance;
}

// The numbers in braces are the children that followScans watches, and they must cover what the
// predicate reads, or a change would leave the check's value stale. This rule reads one child, so
// its number fills both places; it is still followed only once.
const ScanCheckRule ScanCheckRules::referenceValues = {"scanReferenceValues", {15, 15}, true, &referenceValueHolds};
const ScanCheckRule ScanCheckRules::minimum = {"scanMinimum", {34, 44}, false, &minimumHolds};
const ScanCheckRule ScanCheckRules::tolerances = {"scanTolerances", {33, 34}, false, &tolerancesHold};

ScanWalkCheck::ScanWalkCheck(Param* parent, const QString& name, const ScanCheckRule& rule)
    : ConfigCheck(parent, name)
    , m_rule(rule)
{
}

// The configuration is stored first because followScans reads it. Whether data exists becomes a
// source only for a rule that passes with data, as the others never read it.
void ScanWalkCheck::attach(ConfigNode* config)
{
    ParamSysLocker locker;
    m_config = config;
    if (config && config->scans())
        addDependency(config->scans());
    if (config && m_rule.passesWithData)
        addSource(config->hasData());
    followScans();
    invalidate();
}

void ScanWalkCheck::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    // Only a change of the scan list can bring new scans to follow; for any other source,
    // invalidating is enough.
    if (m_config && source == m_config->scans())
        followScans();
    invalidate();
}

void ScanWalkCheck::followScans()
{
    if (!m_config || !m_config->scans())
        return;
    // Every change of the list comes here: a scan already followed is not followed again.
    for (Param* element : m_config->scans()->children())
        if (ScanNode* scan = scanOf(element))
            for (int number : m_rule.watched)
                stamp().addDependencyOnce(scan->child(number));
}

bool ScanWalkCheck::holds() const
{
    if (!m_config || !m_config->scans())
        return true;
    // Recorded data settles such a rule for all scans, so none of them is looked at.
    if (m_rule.passesWithData && m_config->hasData()->value())
        return true;
    // A scan made in place below the list is not announced by the list: it is followed
    // from its first evaluation on.
    const_cast<ScanWalkCheck*>(this)->followScans();
    // One failing scan decides the result; list elements that carry no scan are passed over.
    for (Param* element : m_config->scans()->children())
        if (const ScanNode* scan = scanOf(element); scan && !m_rule.holds(*scan))
            return false;
    return true;
}

// --- the wedges of the probes ------------------------------------------------------------

bool rotatedWedgeFits(double wedgeWidth, double probeWidth)
{
    // The wedge may fall short of the probe's width by up to the tolerance, the limit itself
    // included.
    return wedgeWidth >= probeWidth - ProbeWedgeCheck::widthTolerance;
}

// The probe list is followed by the check itself so that dependencyChanged can recognise it as the
// source and pick up added probes.
void ProbeWedgeCheck::attach(ConfigNode* config)
{
    ParamSysLocker locker;
    m_config = config;
    if (config && config->probes())
        addDependency(config->probes());
    followProbes();
    invalidate();
}

void ProbeWedgeCheck::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    // A new probe or a new wedge (a wedge of another mode replaces the old one) brings
    // nodes to follow.
    if (m_config && (source == m_config->probes() || dynamic_cast<WedgeList*>(source)))
        followProbes();
    invalidate();
}

void ProbeWedgeCheck::followProbes()
{
    if (!m_config || !m_config->probes())
        return;
    for (Param* element : m_config->probes()->children()) {
        auto* probe = dynamic_cast<ProbeNode*>(element);
        if (!probe || !probe->wedgeList())
            continue;
        // The wedge list is a dependency of the check, not of its stamp, because dependencyChanged
        // looks for a WedgeList as the source. The test keeps repeated calls from adding it twice.
        if (!dependencies().contains(probe->wedgeList()))
            addDependency(probe->wedgeList());
        stamp().addDependencyOnce(probe->definition(ProbeDefinitions::ProbeWidth));
        // Only the first wedge is followed, which is also the only one that holds judges. Its mode
        // matters as much as its width, since a change of mode can switch the rule on or off.
        if (WedgeNode* wedge = probe->wedgeList()->first()) {
            stamp().addDependencyOnce(&wedge->wedgeMode);
            stamp().addDependencyOnce(&wedge->width);
        }
    }
}

bool ProbeWedgeCheck::holds() const
{
    if (!m_config || !m_config->probes())
        return true;
    // Following is repeated at each evaluation to catch probes and wedges that came without a
    // notification; nodes already followed are not added again.
    const_cast<ProbeWedgeCheck*>(this)->followProbes();
    for (Param* element : m_config->probes()->children()) {
        auto* probe = dynamic_cast<ProbeNode*>(element);
        // A probe without a wedge has no rotated wedge to fit: the check is read while
        // transactions are validated, where a throw would refuse the change.
        const WedgeNode* wedge = probe && probe->wedgeList() ? probe->wedgeList()->first() : nullptr;
        // Wedges that are not in mode one pass whatever their width.
        if (wedge && wedge->isModeOne() && !rotatedWedgeFits(wedge->width.value(), wedge->probeWidth()))
            return false;
    }
    return true;
}

QStringList ProbeWedgeCheck::probeMessages(const QString& probeName) const
{
    ParamSysLocker locker;
    // A name that matches no probe leaves this null and ends in an empty list, as does a probe
    // whose wedge fits.
    auto* probe = m_config && m_config->probes() ? dynamic_cast<ProbeNode*>(m_config->probes()->tryChild(probeName)) : nullptr;
    const WedgeNode* wedge = probe && probe->wedgeList() ? probe->wedgeList()->first() : nullptr;
    if (wedge && wedge->isModeOne() && !rotatedWedgeFits(wedge->width.value(), wedge->probeWidth()))
        return messages();
    return {};
}

// --- the set -----------------------------------------------------------------------------

ConfigCheckSet::ConfigCheckSet(Param* parent, const QString& name)
    : Defined(parent, name)
    , m_alwaysHolds(this, QLatin1String(fileCheckName))
{
    // This check is in the set before any configuration is known. The others are appended after
    // it, and failingChecks keeps that order.
    addCheck(&m_alwaysHolds);
}

// Both steps are needed: the source link ties the set's value to the check, and m_checks is the
// list that failingChecks walks.
void ConfigCheckSet::addCheck(Param* check)
{
    ParamSysLocker locker;
    addSource(check);
    m_checks.append(check);
}

// Each call makes and appends five new checks without looking for earlier ones, so a set should
// get it once. With a null configuration the checks find nothing to judge and hold.
void ConfigCheckSet::addConfigurationChecks(ConfigNode* config)
{
    ParamSysLocker locker;
    QList<ConfigCheck*> made;
    made << new EncoderLengthCheck(this, QStringLiteral("encoderLength"));
    made << new configcheck::ScanReferenceValues(this, QLatin1String(ScanCheckRules::referenceValues.name),
                                                 ScanCheckRules::referenceValues);
    made << new configcheck::ScanMinimum(this, QLatin1String(ScanCheckRules::minimum.name), ScanCheckRules::minimum);
    made << new configcheck::ScanTolerances(this, QLatin1String(ScanCheckRules::tolerances.name),
                                            ScanCheckRules::tolerances);
    made << new ProbeWedgeCheck(this, QStringLiteral("probeWedges"));
    for (ConfigCheck* check : made) {
        check->attach(config);
        addCheck(check);
    }
}

QList<Param*> ConfigCheckSet::failingChecks() const
{
    // Works on a copy of the list, so the loop does not depend on m_checks staying unchanged while
    // the checks are evaluated.
    const QList<Param*> checks = m_checks;
    QList<Param*> failing;
    for (Param* check : checks) {
        ParamSysLocker locker;
        // Reading the value may recompute the check. A node that is not a bool leaf cannot fail
        // and is left out.
        const auto* leaf = dynamic_cast<const ValueLeaf<bool>*>(check);
        if (leaf && !leaf->value())
            failing.append(check);
    }
    return failing;
}

bool ConfigCheckSet::recompute() const
{
    // The set's value comes from the same list that callers can ask for, so the flag and the list
    // follow one rule.
    store(failingChecks().isEmpty());
    return true;
}

double displayedLength(const Param* node, double millimetres)
{
    constexpr double millimetresPerInch = 25.4;
    // Unit system 1 means inches: 50.8 becomes 2. For any other system the millimetres are
    // returned as they are.
    return unitSystemOf(node) == 1 ? millimetres / millimetresPerInch : millimetres;
}

QStringList referencedValueMessage(const ParamRef& reference, double (*value)(const Param& target), const char* format)
{
    ParamSysLocker locker;
    // The reference must have a target, as it is dereferenced at once; scanMessages calls this
    // only after reaching a wedge through the same reference. The unit system is taken from the
    // reference, not from the target. The format is looked up in the ConfigCheck context, so
    // callers have to mark it for translation there.
    const Param* target = reference.target();
    const double shown = displayedLength(&reference, value(*target));
    return {QCoreApplication::translate("ConfigCheck", format).arg(shown)};
}

namespace {

double configChecksProbeWidth(const Param& target)
{
    const auto& probe = dynamic_cast<const ProbeNode&>(target);
    return dynamic_cast<const ValueLeaf<double>&>(*probe.definition(ProbeDefinitions::ProbeWidth)).value();
}

constexpr int configChecksElementCountChild = 56;

} // namespace

// Collects every complaint about the scan, whichever rule asked. It has no text for averaging or
// for the extent limit, so the list can be empty for a scan that fails a rule, and callers must
// provide a fallback.
QStringList scanMessages(const ScanNode& scan)
{
    ParamSysLocker locker;
    QStringList messages;
    const Param* node = scan.entry();
    const double range = scanDoubleOf(scan, 34);
    const double minimum = scanDoubleOf(scan, 44);
    // Stricter than the ScanMinimum rule: a shortfall within the tolerance fails that rule but
    // gets no text here.
    if (range < minimum && !fuzzyEqual(range, minimum, EncoderAxisNode::tolerance))
        messages << QCoreApplication::translate("ConfigCheck",
                                                "The range (%1) is shorter than the sound path of the delay (%2).")
                        .arg(displayedLength(node, range))
                        .arg(displayedLength(node, minimum));
    const auto* elements = dynamic_cast<const ValueLeaf<qint32>*>(scan.child(configChecksElementCountChild));
    const ConfigNode* config = scan.config();
    // The wall is compared only when the element count is above 1 and a part exists; a missing
    // count child skips the comparison.
    if (elements && elements->value() > 1 && config && config->part()) {
        const double wall = config->part()->thickness()->value();
        if (range < wall)
            messages << QCoreApplication::translate("ConfigCheck",
                                                    "The range (%1) does not reach through the part's wall (%2).")
                            .arg(displayedLength(node, range))
                            .arg(displayedLength(node, wall));
    }
    const ProbeNode* probe = scan.probeRef().typedTarget();
    const WedgeNode* wedge = probe && probe->wedgeList() ? probe->wedgeList()->first() : nullptr;
    // The same condition as in ProbeWedgeCheck::holds; keep them alike, or the check and the
    // scan's message will disagree.
    if (wedge && wedge->isModeOne() && !rotatedWedgeFits(wedge->width.value(), wedge->probeWidth()))
        messages << referencedValueMessage(scan.probeRef(), &configChecksProbeWidth,
                                           QT_TRANSLATE_NOOP("ConfigCheck",
                                                             "The rotated wedge must be at least %1 wide, as wide as "
                                                             "the probe."));
    return messages;
}

QStringList ScanWalkCheck::messages() const
{
    ParamSysLocker locker;
    QStringList messages;
    if (m_config && m_config->scans()) {
        for (Param* element : m_config->scans()->children()) {
            const ScanNode* scan = scanOf(element);
            if (!scan || m_rule.holds(*scan))
                continue;
            for (const QString& message : scanMessages(*scan))
                messages << element->label() + QStringLiteral(": ") + message;
        }
    }
    // Reached without text when no scan fails any more or when scanMessages has no wording for the
    // failure; the info text then keeps the answer from being empty.
    if (messages.isEmpty())
        messages << infoText();
    return messages;
}

QStringList ScanWalkCheck::scanMessagesFor(const QString& scanName) const
{
    ParamSysLocker locker;
    const ScanNode* scan = m_config && m_config->scans() ? scanOf(m_config->scans()->tryChild(scanName)) : nullptr;
    // A scan that meets this check's rule gets no messages, even if scanMessages would find
    // something else to say about it.
    if (!scan || m_rule.holds(*scan))
        return {};
    QStringList messages = scanMessages(*scan);
    if (messages.isEmpty())
        messages << infoText();
    return messages;
}

QString lengthRangeMessage(const Param* node, const QString& prefix)
{
    const bool inches = unitSystemOf(node) == 1;
    const QString message = QCoreApplication::translate("ConfigCheck", "between %1 and %2 %3")
                                .arg(inches ? rangeLowestIn : rangeLowestMm)
                                .arg(inches ? rangeHighestIn : rangeHighestMm)
                                .arg(labelTableText(inches ? LengthIn : LengthMm, false));
    // The prefix is joined as it stands, so it must bring its own trailing space or punctuation.
    return prefix + message;
}

} // namespace hmi::model
