#include "model/definitions/parameterclasses.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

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
};
static_assert(std::size(parameterClassRows) == ParameterClassDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, ParameterClassDefinitions, ParameterClassDefinitions::Name>;
VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ParameterClassDefinitions::rows = parameterClassRows;
const DefinitionTable ParameterClassDefinitions::table = {"Parameter", parameterClassRows,
                                                          int(std::size(parameterClassRows)), nullptr, 0};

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

} // namespace hmi::model
