/*
 * Holds the row table of the parameter classes and the code of those that do more than their row
 * says. The measurement selection finds its node through the reference that holds it and its mode
 * through the configuration that owns it, then collects the matching items under the tree lock.
 * The probe use state turns a scan's answer into a translated title. A separate helper numbers
 * names as single bits.
 */
#include "model/definitions/parameterclasses.h"

#include "model/config/encodersetupnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramref.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// One row per class, in the order of the header's list, since rows are found by index.
// QT_TRANSLATE_NOOP only marks a text for extraction and leaves the literal as it is, so the table
// can stay constexpr.
constexpr DefinitionRow parameterClassRows[] = {
    Row("Parameter::MeasureItemSelection")
        .label(QT_TRANSLATE_NOOP("Parameter::MeasureItemSelection", "Measurement Selection")),
    Row("Parameter::GainStepLimit")
        .label(QT_TRANSLATE_NOOP("Parameter::GainStepLimit", "Gain step"))
        .noteText(QT_TRANSLATE_NOOP("Parameter::GainStepLimit", "The gain step lies outside what the device accepts."))
        .unit(13)
        .decimals(1)
        .limits(0.1, 20.0)
        .step(0.1)
        .defaultValue(1.0),
    Row("Parameter::IndexStepLimit")
        .label(QT_TRANSLATE_NOOP("Parameter::IndexStepLimit", "Index step"))
        .noteText(QT_TRANSLATE_NOOP("Parameter::IndexStepLimit",
                                    "The index step lies outside the range the probe can cover."))
        .limits(0.1, 100.0)
        .step(0.1)
        .defaultValue(1.0),
    Row("Parameter::ForcedLimit")
        .label(QT_TRANSLATE_NOOP("Parameter::ForcedLimit", "Limit"))
        .noteText(QT_TRANSLATE_NOOP("Parameter::ForcedLimit", "No value is accepted in the current state."))
        .limits(0.0, 1000.0)
        .step(1.0)
        .defaultValue(10.0),
    Row("Parameter::ChannelFlags")
        .label(QT_TRANSLATE_NOOP("Parameter::ChannelFlags", "Channels")),
    Row("Parameter::ProbeUseState")
        .label(QT_TRANSLATE_NOOP("Parameter::ProbeUseState", "Probe use"))
        .infoText(QT_TRANSLATE_NOOP("Parameter::ProbeUseState", "Whether the scan receives with a second probe.")),
    Row("Parameter::SettingsGroup")
        .label(QT_TRANSLATE_NOOP("Parameter::SettingsGroup", "Settings"))
        .infoText(QT_TRANSLATE_NOOP("Parameter::SettingsGroup", "The settings of this part, folded and unfolded together."))
        .flags(0x203),
};
static_assert(std::size(parameterClassRows) == ParameterClassDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ParameterClassDefinitions, ParameterClassDefinitions::Name)
VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ParameterClassDefinitions::rows = parameterClassRows;
const DefinitionTable ParameterClassDefinitions::table = {"Parameter", parameterClassRows,
                                                          int(std::size(parameterClassRows)), nullptr, 0};

// Gives each name the bit of its position: three names get 1, 2 and 4. Inserting or removing a
// name in the middle therefore changes the values of the names after it.
hmi::param::NamedValueList bitValueList(const QStringList& names)
{
    hmi::param::NamedValueList list;
    qint64 bit = 1;
    for (const QString& name : names) {
        list << hmi::param::NamedValue(name, bit);
        bit <<= 1;
    }
    return list;
}

// --- the measurement selection ----------------------------------------------------------

QList<hmi::param::Param*> measurementItems(const hmi::param::Param* measurement, int mode)
{
    // The mode chooses which child groups are searched, by position: 1 takes groups 0 and 1, 2
    // takes groups 0 and 2, and other values take 0, 1 and 2. Results follow group order, then
    // child order.
    QList<hmi::param::Param*> items;
    if (!measurement)
        return items;
    const QList<hmi::param::Param*> groups = measurement->children();
    const auto appendAccepted = [&items, &groups](int group) {
        // A measurement with fewer groups than the mode asks for just contributes fewer items.
        if (group >= groups.size())
            return;
        // Only direct children of the group are compared, by exact object name; deeper nodes are
        // not searched.
        for (hmi::param::Param* node : groups[group]->children())
            if (MeasureItemSelection::acceptedNames().contains(node->objectName()))
                items << node;
    };
    appendAccepted(0);
    if (mode != 2) {
        appendAccepted(1);
        if (mode == 1)
            return items;
    }
    appendAccepted(2);
    return items;
}

const QSet<QString>& MeasureItemSelection::acceptedNames()
{
    static const QSet<QString> names = {QLatin1String(acceptedName)};
    return names;
}

QList<hmi::param::Param*> MeasureItemSelection::items() const
{
    // Held across both lookups and the walk, so that the node, the mode and the children belong to
    // one state of the tree. It is released on return, so the lock no longer covers the pointers
    // handed out.
    hmi::param::ParamSysLocker locker(true);
    return measurementItems(measurementNode(), selectionMode());
}

hmi::param::Param* MeasureItemSelection::measurementNode() const
{
    // The selection must be a direct child of a reference, otherwise this throws. A reference with
    // a null target does not throw here and ends as an empty item list.
    auto* reference = dynamic_cast<hmi::param::ParamRef*>(parentParam());
    if (!reference)
        throw hmi::param::ParamNotFoundException(
            QCoreApplication::translate("Parameter::MeasureItemSelection", "%1 is not held by a reference")
                .arg(path()));
    return reference->target();
}

int MeasureItemSelection::selectionMode() const
{
    // The mode belongs to the owning configuration's encoder setup, not to the measurement. A
    // missing configuration and a missing setup raise the same exception.
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
    if (!config || !config->encoderSetup())
        throw hmi::param::ParamNotFoundException(
            QCoreApplication::translate("Parameter::MeasureItemSelection", "%1 belongs to no configuration")
                .arg(path()));
    return int(config->encoderSetup()->mode()->value());
}

// --- the probe use of a scan -------------------------------------------------------------

ScanProbeUseState::ScanProbeUseState(hmi::param::Param* parent, const QString& name, const ScanNode* scan)
    : Defined(parent, name)
    , m_scan(scan)
{
}

QString ScanProbeUseState::stateTitle(bool secondProbeUsed)
{
    // The title reaches translate through a variable, so this call gives the extraction tool no
    // text to collect; the context must match the one the titles are marked with.
    return QCoreApplication::translate("Parameter::ProbeUseState", secondProbeUsed ? secondProbeTitle : oneProbeTitle);
}

QString ScanProbeUseState::stateTitle() const
{
    // Asks the scan on each call, so the title follows its present state. The scan is held as a
    // plain pointer and must be non-null and still alive here.
    return stateTitle(m_scan->usesSecondProbe());
}

} // namespace hmi::model
