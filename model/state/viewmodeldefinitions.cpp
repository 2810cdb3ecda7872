/*
 * Supplies the constant rows that describe the view model's parameters and the one set of template
 * instances that the header promises to other units. Nothing runs here at creation time: a class
 * built from the definition list finds its label, default, limits and flags in the row at its enum
 * position, so the row array and the list macro have to change together. The only run-time logic
 * is the group's XML output, which depends on the level of the context.
 */
#include "model/state/viewmodeldefinitions.h"

#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <iterator>

namespace hmi::param {
// The header declares these two as extern templates, which keeps units that include it from
// instantiating them implicitly; without these lines their members would be missing at link time.
template class DerivedLeaf<ViewTypeEnum>;
template class DerivedLeaf<ViewLeafEnum>;
} // namespace hmi::param

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The scale values share their texts: one marked in the owner's context.
constexpr char viewModelScaleLabel[] = QT_TRANSLATE_NOOP("ViewModelGroup", "Scale value");
// QT_TRANSLATE_NOOP only marks the text and leaves the plain literal, so a translation is found
// only under the context "ViewModelGroup", not under a parameter's own name as in the other rows.
constexpr char viewModelScaleInfo[] =
    QT_TRANSLATE_NOOP("ViewModelGroup", "The scale value of the view; -1 lets the view choose it.");
// The computed enumerations are counted in the unit of the view state's counts.
constexpr int viewModelComputedUnit = 35;

// The order is that of VORLAN_VIEW_MODEL_DEFINITIONS, whose enum numbers the rows from 0:
// ViewModelParam13 is the fifth in both, index 4.
constexpr Row viewModelRows[] = {
    Row("ViewModelGroup::ViewModelParam02").kind(0),
    Row("ViewModelGroup::ViewModelParam03")
        .label(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam03", "Computed view type"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam03", "The type of view the view model computes."))
        .unit(viewModelComputedUnit)
        .defaultValue(0)
        .flags(0x57),
    Row("ViewModelGroup::ViewModelParam04")
        .label(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam04", "Computed mark kind"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelGroup::ViewModelParam04", "How the view model computes the view's marks."))
        .unit(viewModelComputedUnit)
        .defaultValue(0)
        .flags(0x57),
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
// Compares counts only, so it catches a row added on one side but not two rows that have changed
// places.
static_assert(std::size(viewModelRows) == ViewModelDefinitions::RowCount);

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ViewModelDefinitions, ViewModelDefinitions::Name)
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
