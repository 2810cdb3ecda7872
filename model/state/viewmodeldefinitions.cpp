#include "model/state/viewmodeldefinitions.h"

#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The scale values share their texts: one marked in the owner's context.
constexpr char viewModelScaleLabel[] = QT_TRANSLATE_NOOP("ViewModelGroup", "Scale value");
constexpr char viewModelScaleInfo[] =
    QT_TRANSLATE_NOOP("ViewModelGroup", "The scale value of the view; -1 lets the view choose it.");

constexpr Row viewModelRows[] = {
    Row("ViewModelGroup::ViewModelParam02").kind(0),
    Row("ViewModelGroup::ViewModelParam07")
        .label(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam07", "Caption"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam07", "The caption the view shows above its data."))
        .version(1)
        .flags(0x5F),
    Row("ViewModelGroup::ViewModelParam13")
        .label(viewModelScaleLabel)
        .infoText(viewModelScaleInfo)
        .unit(2)
        .minimum(-1.0)
        .decimals(0)
        .flags(0x76),
    Row("ViewModelGroup::ViewModelParam14")
        .label(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam14", "Choice"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam14", "One of the view's two presentations."))
        .flags(0x5F),
    Row("ViewModelGroup::ViewModelParam18")
        .label(viewModelScaleLabel)
        .infoText(viewModelScaleInfo)
        .unit(2)
        .defaultValue(-1.0)
        .minimum(-1.0)
        .flags(0x76),
};
static_assert(std::size(viewModelRows) == ViewModelDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, ViewModelDefinitions, ViewModelDefinitions::Name>;
VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ViewModelDefinitions::rows = viewModelRows;
// No node of the model builds these yet: no placements.
const DefinitionTable ViewModelDefinitions::table = {"ViewModelGroup", viewModelRows, int(std::size(viewModelRows)),
                                                     nullptr, 0};

namespace viewmodel {

QDomElement ViewModelGroup::toXml(hmi::param::XmlContext& context) const
{
    if (context.level() <= hmi::param::XmlContext::Persistent)
        return QDomElement();
    return ViewModelParam02::toXml(context);
}

} // namespace viewmodel

} // namespace hmi::model
