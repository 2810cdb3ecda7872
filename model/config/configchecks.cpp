#include "model/config/configchecks.h"

#include "base/numeric.h"
#include "base/unitlabels.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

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
};
static_assert(std::size(configCheckRows) == ConfigCheckDefinitions::RowCount);

// The length range of the range message, in millimetres; the alternative system shows
// the same range in inches.
constexpr qint64 rangeLowestMm = 127;
constexpr qint64 rangeHighestMm = 508;
constexpr qint64 rangeLowestIn = 5;
constexpr qint64 rangeHighestIn = 20;

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, ConfigCheckDefinitions, ConfigCheckDefinitions::Name>;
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

QStringList ConfigCheck::messages() const
{
    return {infoText()};
}

bool ConfigCheck::recompute() const
{
    ParamSysLocker locker;
    store(holds());
    return true;
}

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
    if (!m_config || !m_config->encoderSetup() || !m_config->inspection())
        return true;
    const double axisLength = m_config->encoderSetup()->scanAxis()->length()->value();
    const double scanLength = m_config->inspection()->scanSpan()->value();
    return lengthFitsAxis(scanLength, axisLength);
}

bool lengthFitsAxis(double scanLength, double axisLength)
{
    return scanLength <= axisLength || fuzzyEqual(scanLength, axisLength, EncoderAxisNode::tolerance);
}

ConfigCheckSet::ConfigCheckSet(Param* parent, const QString& name)
    : Defined(parent, name)
    , m_alwaysHolds(this, QLatin1String(fileCheckName))
{
    addCheck(&m_alwaysHolds);
}

void ConfigCheckSet::addCheck(Param* check)
{
    ParamSysLocker locker;
    addSource(check);
    m_checks.append(check);
}

QList<Param*> ConfigCheckSet::failingChecks() const
{
    const QList<Param*> checks = m_checks;
    QList<Param*> failing;
    for (Param* check : checks) {
        ParamSysLocker locker;
        const auto* leaf = dynamic_cast<const ValueLeaf<bool>*>(check);
        if (leaf && !leaf->value())
            failing.append(check);
    }
    return failing;
}

bool ConfigCheckSet::recompute() const
{
    store(failingChecks().isEmpty());
    return true;
}

QString lengthRangeMessage(const Param* node, const QString& prefix)
{
    const bool inches = unitSystemOf(node) == 1;
    const QString message = QCoreApplication::translate("ConfigCheck", "between %1 and %2 %3")
                                .arg(inches ? rangeLowestIn : rangeLowestMm)
                                .arg(inches ? rangeHighestIn : rangeHighestMm)
                                .arg(labelTableText(inches ? LengthIn : LengthMm, false));
    return prefix + message;
}

} // namespace hmi::model
