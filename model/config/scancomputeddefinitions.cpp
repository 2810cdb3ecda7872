/*
 * Limits, texts and values of scan children are computed here from other nodes: the inspection's
 * settings block, the probes' wedges, the part's velocities and sibling children found by number.
 * Each definition takes its fixed texts, flags and bounds from its row in computedRows and
 * overrides what depends on the current state. Access to the settings block goes through
 * settingsBlockFor, which throws ParamNotFoundException when the inspection cannot be reached. The
 * limits turn that into a fallback number, while a recompute reports failure and keeps its stored
 * value.
 */
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scanwiring.h"

#include "base/numeric.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <iterator>

namespace hmi::model {

namespace {

using ComputedRow = DefinitionRow;
using SC = ScanComputedDefinitions;

// The rows must keep the order of VORLAN_SCAN_COMPUTED_DEFINITIONS, because the Row enum built
// from that list names them by position.
constexpr ComputedRow computedRows[] = {
    ComputedRow("ScanNode::DerivedSetting"),
    ComputedRow("ScanNode::BlockBound")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::BlockBound", "The value the scan's settings block allows at most."))
        .label(QT_TRANSLATE_NOOP("ScanNode::BlockBound", "Block value"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::BlockBound", "Limited by the instrument's settings."))
        .defaultValue(SC::blockBoundDefault)
        .flags(0x2)
        .minimum(0.0)
        .step(SC::blockBoundStep),
    ComputedRow("ScanNode::WedgeChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::WedgeChoice", "Which wave the scan's beams travel in the part as."))
        .label(QT_TRANSLATE_NOOP("ScanNode::WedgeChoice", "Wave mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::WedgeChoice", "Shear waves need wedges with an angle."))
        .flags(0x4),
    ComputedRow("ScanNode::KindDefinition")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::KindDefinition", "The kind of the scan."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::KindDefinition", "Kind"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::KindDefinition", "Scan kind"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::KindDefinition", "Fixed by the scan's class.")),
    ComputedRow("ScanNode::RateBound")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::RateBound", "The rate the scan is acquired at."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::RateBound", "Rate"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::RateBound", "Acquisition rate"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::RateBound", "At most the scan's maximum rate."))
        .defaultValue(SC::rateBoundDefault)
        .flags(0x26)
        .minimum(1.0)
        .step(SC::rateBoundStep),
    ComputedRow("ScanNode::CursorValue"),
    ComputedRow("ScanNode::BlockValue").longLabel(QT_TRANSLATE_NOOP("ScanNode::BlockValue", "Settings value")),
    ComputedRow("ScanNode::FilterMode")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::FilterMode", "How the scan's signal is filtered."))
        .label(QT_TRANSLATE_NOOP("ScanNode::FilterMode", "Filter mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::FilterMode", "Editable in the first scan mode only."))
        .flags(0x4),
};
// Catches a row added to only one of the two lists. Two swapped rows still pass, and their
// definitions would then take each other's texts and bounds.
static_assert(std::size(computedRows) == SC::RowCount);

using hmi::param::Param;
using hmi::param::ParamNotFoundException;
using hmi::param::ParamSysLocker;

// The inspection's settings block for the scan's kind; ParamNotFoundException when the
// scan has no configuration or inspection.
ScanSettingsBlock* settingsBlockFor(const ScanNode* scan)
{
    const ConfigNode* config = scan ? scan->config() : nullptr;
    InspectionNode* inspection = config ? config->inspection() : nullptr;
    // A null scan ends here too, so the dereference of scan below is reached only when both the
    // scan and its inspection exist.
    if (!inspection)
        throw ParamNotFoundException(nullptr, QStringLiteral("inspection"));
    return inspection->scanSettings()->block(scan->isKind0or1());
}

// The block's limit, recomputed when dirty; a block whose device definition is not
// referenced counts as missing.
double blockLimit(const ScanNode* scan)
{
    ScanSettingsBlock* block = settingsBlockFor(scan);
    // The device reference belongs to the inspection, so the path climbs from the block through
    // the settings node that holds it.
    auto* reference = block->parentAs<ScanSettingsNode>()->parentAs<InspectionNode>()->deviceDefinition();
    // Tested before the limit is read, so that a limit without a device definition behind it is
    // never returned. The exception takes the same route as a missing inspection.
    if (!reference->target())
        throw ParamNotFoundException(reference, reference->value());
    return block->settingLimit()->value();
}

template <typename Leaf>
Leaf* computedScanChild(const ScanNode* scan, int number)
{
    // A null scan and a child of another type both give nullptr, so callers have a single case to
    // handle.
    return scan ? dynamic_cast<Leaf*>(scan->child(number)) : nullptr;
}

QString holderText(const Param* leaf)
{
    // The inner cast is unchecked: the argument must be a Leaf or null. Only the holder's type is
    // tested, and a holder that is no Leaf gives an empty text.
    const auto* shown = leaf ? dynamic_cast<const hmi::param::Leaf*>(static_cast<const hmi::param::Leaf*>(leaf)->holder())
                             : nullptr;
    return shown ? shown->toString() : QString();
}

// The wedges of the scan's second and first probes, in that order, as far as they are
// found: a missing probe or wedge ends the list there.
QVector<WedgeNode*> scanWedges(const ScanNode* scan)
{
    // Declared outside the try, so wedges collected before an exception are still returned.
    // Callers must therefore expect zero, one or two entries.
    QVector<WedgeNode*> wedges;
    try {
        for (ProbeRef* reference : {static_cast<ProbeRef*>(&scan->secondProbeRef()), static_cast<ProbeRef*>(&scan->probeRef())}) {
            auto* probe = dynamic_cast<ProbeNode*>(reference->target());
            if (!probe)
                break;
            wedges << probe->wedge();
        }
    } catch (const ParamNotFoundException&) {
    } catch (const NoWedgeException&) {
    }
    return wedges;
}

} // namespace

// Expands over the same list as the header's VORLAN_DEFINITION_EXTERN, so a definition added to
// the list gets both its declaration and its instance.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ScanComputedDefinitions, ScanComputedDefinitions::Name)
VORLAN_SCAN_COMPUTED_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

// The scan builds these children itself, with its rules; the places are its child numbers.
constexpr DefinitionPlacement computedPlacements[] = {
    {2, "kind", SC::KindDefinition, nullptr},       {13, "velocitySelector", SC::WedgeChoice, nullptr},
    {25, "filterMode", SC::FilterMode, nullptr},    {72, "kindBound", SC::DerivedSetting, nullptr},
    {78, "ratePair", SC::RateBound, nullptr},       {99, "scanBound", SC::BlockValue, nullptr},
};

const DefinitionRow* const ScanComputedDefinitions::rows = computedRows;
const DefinitionTable ScanComputedDefinitions::table = {"ScanNode", computedRows, int(std::size(computedRows)),
                                                        computedPlacements, int(std::size(computedPlacements))};

// --- the settings-block intermediate ------------------------------------------------------------

Param* ScanSettingsBlockLeaf::settingsBlockNode() const
{
    // Unlike blockLimit, this does not ask for a referenced device definition; an unreachable
    // inspection is what makes it throw.
    return settingsBlockFor(scan())->settingLimit();
}

// A null node or one that holds no double reads as 0.0 and does not throw, so recompute stores 0
// and succeeds in that case.
double ScanSettingsBlockLeaf::storedDouble(const Param* node) const
{
    ParamSysLocker locker;
    const auto* leaf = dynamic_cast<const hmi::param::ValueLeaf<double>*>(node);
    return leaf ? leaf->value() : 0.0;
}

bool ScanSettingsBlockLeaf::recompute() const
{
    try {
        store(storedDouble(settingsBlockNode()));
        return true;
    } catch (const ParamNotFoundException&) {
        return false;
    }
}

// --- 32 -------------------------------------------------------------------------------------------

BlockBoundDefinition::BlockBoundDefinition(Param* parent, const QString& name, ScanNode* scan)
    : Defined(parent, name, SC::blockBoundDefault)
    , m_scan(scan)
{
}

double BlockBoundDefinition::maximum() const
{
    try {
        ParamSysLocker locker;
        return blockLimit(m_scan);
    } catch (const ParamNotFoundException&) {
        // A missing inspection and an unreferenced device definition both end here, which leaves
        // an upper bound of 80.
        return SC::blockFallback;
    }
}

// --- 33 -------------------------------------------------------------------------------------------

WedgeChoiceDefinition::WedgeChoiceDefinition(Param* parent, const QString& name, ScanNode* scan)
    : Defined(parent, name, scan)
{
}

bool WedgeChoiceDefinition::setValue(const qint32& value)
{
    // One lock spans the change and the move of the result group, so that other readers holding
    // the lock do not see the new wave mode beside the old velocity. Setting the value it already
    // has moves nothing.
    ParamSysLocker locker;
    const bool changed = Defined::setValue(value);
    if (changed && scan())
        followGeometryMode(*scan());
    return changed;
}

void WedgeChoiceDefinition::revert()
{
    // Read before the base reverts, since afterwards the leaf no longer differs from its saved
    // value and the result group would stay on the abandoned velocity.
    const bool changed = isChanged();
    Defined::revert();
    if (changed && scan())
        followGeometryMode(*scan());
}

// Both entries are returned whatever accepts() says, so shear is listed even when a wedge refuses
// it. The configuration is looked up from this leaf's owner and not from the scan, so the labels
// also work without a scan; with no part the brackets stay empty.
hmi::param::NamedValueList WedgeChoiceDefinition::values(bool /*onlyAccepted*/) const
{
    ParamSysLocker locker;
    const ConfigNode* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
    const PartNode* part = config ? config->part() : nullptr;
    const QString first = holderText(part ? part->definition(PartDefinitions::LongitudinalVelocity) : nullptr);
    const QString second = holderText(part ? part->definition(PartDefinitions::ShearVelocity) : nullptr);
    return {
        {QCoreApplication::translate("ScanNode::WedgeChoice", "Longitudinal (%1)").arg(first, 0, QLatin1Char(' ')), 0},
        {QCoreApplication::translate("ScanNode::WedgeChoice", "Shear (%1)").arg(second, 0, QLatin1Char(' ')), 1},
    };
}

bool WedgeChoiceDefinition::accepts(const qint32& value) const
{
    ParamSysLocker locker;
    // Value 0 skips the wedges and needs only the range check. For 1, a single wedge whose angle
    // is within angleTolerance of 0 is enough to refuse, while a scan without any wedge found
    // accepts it.
    if (value != 0 && scan()) {
        for (const WedgeNode* wedge : scanWedges(scan()))
            if (fuzzyEqual(wedge->wedgeAngle.value(), 0.0, SC::angleTolerance))
                return false;
    }
    return value >= minimum() && value <= maximum();
}

int WedgeChoiceDefinition::checkRange(QString& message) const
{
    ParamSysLocker locker;
    const int own = Defined::checkRange(message);
    // The base verdict comes first: a refusal stands without looking at the wedges, and any other
    // result is handed back unchanged unless a wedge objects.
    if (own == 0)
        return 0;
    if (!scan() || !scan()->isKind2or3())
        return own;
    try {
        for (const WedgeNode* wedge : scanWedges(scan())) {
            // The incidence in the wedge meets the critical angle, not the refracted beam
            // in the part: a 70° shear beam stays well below it.
            const auto& limitLeaf = value() == 0 ? wedge->criticalAngleL : wedge->criticalAngleS;
            const double limit = limitLeaf.value();
            const double angle = wedge->wedgeAngle.value();
            // The fuzzy test also refuses an angle that rounding left just under the limit: with a
            // critical angle of 36, the angles 40, 36 and 35.9999999 are refused and 35 passes.
            if (angle >= limit || fuzzyEqual(angle, limit, SC::angleTolerance)) {
                // A null message means the caller wants only the verdict. Text is appended, so
                // what the base check wrote is kept, and the first wedge at its limit ends the
                // search, so one wedge at most is named.
                if (!message.isNull())
                    message += QCoreApplication::translate("ScanNode::WedgeChoice",
                                                           "The angle of wedge %1 reaches its critical angle.")
                                   .arg(wedge->label(), 0, QLatin1Char(' '));
                return 0;
            }
        }
    } catch (const Exception&) {
        // A wedge that cannot be examined is no objection.
    }
    return own;
}

QDomElement WedgeChoiceDefinition::toXml(hmi::param::XmlContext& context) const
{
    if (context.level() == valuelessLevel)
        return plainXml(context);
    return Defined::toXml(context);
}

// --- 34 -------------------------------------------------------------------------------------------

bool kindFromSources(qint32 override, quint32 mask, qint32& kind)
{
    // The override wins even over an empty mask. Otherwise the lowest bit decides: mask 0x14 has
    // bits 2 and 4 set and gives kind 2, while mask 0x40 has only bit 6, above highestKindBit, and
    // gives false.
    if (override != 0) {
        kind = 0;
        return true;
    }
    for (int bit = 0; bit <= highestKindBit; ++bit) {
        if (mask & (1u << bit)) {
            kind = bit;
            return true;
        }
    }
    return false;
}

bool KindDefinitionLeaf::recompute() const
{
    const auto* item = parentAs<hmi::param::KindCodedNode<hmi::param::ScanKind>>();
    const int code = item->classCode();
    // The range test guards the shift below, which is undefined for a negative or too large code.
    // Code 3 becomes mask 8 and comes back as kind 3; a code outside the range becomes mask 0, so
    // nothing is stored.
    const bool coded = code >= 0 && code < hmi::param::KindCodedNode<hmi::param::ScanKind>::noneCode();
    qint32 kind = qint32(storedValue());
    if (!kindFromSources(0, coded ? 1u << code : 0u, kind))
        return false;
    store(hmi::param::ScanKind(kind));
    return true;
}

Param::Flags KindDefinitionLeaf::flags() const
{
    ParamSysLocker locker;
    const FileNode* file = findOwningFile(this);
    const ConfigNode* config = file ? file->config() : nullptr;
    const InspectionNode* inspection = config ? config->inspection() : nullptr;
    // Any missing link between the leaf, its file and the inspection leaves this false, so the
    // flag word is then 0x6.
    const bool second = inspection && int(inspection->inspectionMode()->value()) == 1;
    return Flags(second ? 0x2 : 0x6);
}

// --- 35 -------------------------------------------------------------------------------------------

RateBoundDefinition::RateBoundDefinition(Param* parent, const QString& name, ScanNode* scan)
    : Defined(parent, name, scan, SC::rateBoundDefault)
{
}

double RateBoundDefinition::maximum() const
{
    // The bound is read from the scan on each call, so it follows child 76; without that child the
    // bound from the definition applies.
    const auto* rate = computedScanChild<hmi::param::ValueLeaf<double>>(scan(), SC::maximumRateChild);
    return rate ? rate->value() : Defined::maximum();
}

bool RateBoundDefinition::isChildActive(const Param* child) const
{
    // A null child asks about this leaf itself, and only that question depends on the rate mode.
    // If the rate mode cannot be found, the base decides.
    if (child)
        return Defined::isChildActive(child);
    const auto* mode = computedScanChild<hmi::param::ValueLeaf<qint32>>(scan(), SC::rateModeChild);
    if (mode && mode->value() == 0)
        return false;
    return Defined::isChildActive(nullptr);
}

int RateBoundDefinition::checkRange(QString& message) const
{
    // Must precede the base check: in rate mode 0, a rate left above the scan's maximum would
    // otherwise be refused although it does not apply.
    if (!isChildActive(nullptr))
        return 1;
    return Defined::checkRange(message);
}

// --- cursor -----------------------------------------------------------------------------------------

CursorValueDefinition::CursorValueDefinition(Param* parent, const QString& name)
    : Defined(parent, name, 0.0)
{
}

int CursorValueDefinition::checkRange(QString& message) const
{
    // The flag outranks the range, so a cursor off the data is refused even when its number lies
    // within the bounds.
    if (m_invalid) {
        if (!message.isNull())
            message += QCoreApplication::translate("ScanNode::CursorValue", "The cursor is not on the data.");
        return 0;
    }
    return Defined::checkRange(message);
}

// --- 36 -------------------------------------------------------------------------------------------

BlockValueDefinition::BlockValueDefinition(Param* parent, const QString& name, ScanNode* scan)
    : Defined(parent, name, scan)
{
    // recompute multiplies by the averaging, so that child is registered as a source. Child 15
    // must already exist when this constructor runs, or the link is not made.
    if (auto* averaging = computedScanChild<Param>(scan, SC::averagingChild))
        addSource(averaging);
}

double BlockValueDefinition::maximum() const
{
    try {
        ParamSysLocker locker;
        // This is the block's own value, before averaging is applied. An unreachable inspection
        // gives 0 here, not the blockFallback that BlockBoundDefinition uses.
        return storedDouble(settingsBlockNode());
    } catch (const ParamNotFoundException&) {
        return 0.0;
    }
}

int BlockValueDefinition::checkRange(QString& message) const
{
    // The base's wording goes into a scratch string and is dropped, so the caller sees only the
    // text below. Every result of the base other than 0 becomes 2.
    QString scratch = QStringLiteral("");
    if (Defined::checkRange(scratch) != 0)
        return 2;
    if (!message.isNull())
        message += QCoreApplication::translate("ScanNode::BlockValue", "The settings value is out of range.");
    return 0;
}

bool BlockValueDefinition::recompute() const
{
    // The base must store the block's plain value first on each run, because the product below
    // overwrites it. With a block value of 20 and averaging 4, each recompute goes from 20 to 80;
    // multiplying the previous result would give 320 the second time.
    if (!Defined::recompute())
        return false;
    ParamSysLocker locker;
    const auto* averaging = computedScanChild<hmi::param::ValueLeaf<qint32>>(scan(), SC::averagingChild);
    // Without an averaging child the plain block value stands and the recompute still counts as
    // successful.
    if (averaging)
        store(storedValue() * double(quint32(averaging->value())));
    return true;
}

// --- 37 -------------------------------------------------------------------------------------------

FilterModeDefinition::FilterModeDefinition(Param* parent, const QString& name, ScanNode* scan)
    : Defined(parent, name, scan, 0)
{
}

bool FilterModeDefinition::isEditable() const
{
    ParamSysLocker locker;
    const auto* mode = computedScanChild<hmi::param::ValueLeaf<qint32>>(scan(), SC::scanModeChild);
    // A scan mode that cannot be read counts as not editable. In mode 1 the parent has the last
    // word through isChildActive, and a leaf without a parent is editable.
    if (!mode || mode->value() != 1)
        return false;
    const Param* owner = parentParam();
    return owner ? owner->isChildActive(this) : true;
}

qint32 FilterModeDefinition::defaultValue() const
{
    ParamSysLocker locker;
    const auto* mode = computedScanChild<hmi::param::ValueLeaf<qint32>>(scan(), SC::scanModeChild);
    // Worked out on each call, so the default changes with the scan mode: 3 in mode 1, and 0 in
    // other modes or when there is no scan to ask.
    return mode && mode->value() == 1 ? 3 : 0;
}

} // namespace hmi::model
