/*
 * Describes the parameters of the view state, the view model and the plots in one constant table,
 * and builds the view model's node from it. The enum in ViewNodeDefinitions ties each leaf class
 * to its row, and the explicit instantiations here give those classes their code. The
 * ViewModelNode constructor creates its leaves under a lock and keeps pointers to two switches and
 * a flag, which the level choice later reads through anySwitchOn. The scale value's label and the
 * units of the state values are worked out when asked for.
 */
#include "model/state/viewnodedefinitions.h"

#include "param/enumnames.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Keep the rows in the order of ViewNodeDefinitions::Row, which numbers them from 0:
// StateComputedCount is 0, StateCount 1, StateValue1 39. QT_TRANSLATE_NOOP only marks a text for
// extraction and leaves the literal as it is, so its context must be the one used for the lookup
// later: the row's own name, or the one given to translatedIn, as for the third and fourth
// choices, which share a context. ModelScaleValue has no label here because ViewModelScaleValue
// computes it.
constexpr Row viewNodeRows[] = {
    // Counted in the same unit as the kept count.
    Row("ViewStateNode::StateComputedCount")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateComputedCount", "Computed count"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateComputedCount", "The count the view state computes; it is not edited."))
        .unit(35)
        .flags(0x76),
    Row("ViewStateNode::StateCount")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateCount", "Count"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateCount", "The count the view keeps; it goes back to 0 when its owner counts fewer."))
        .unit(35)
        .defaultValue(0)
        .minimum(0)
        .flags(0x76),
    Row("ViewStateNode::StateSwitch1")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch1", "State switch 1"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch1", "Switches option 1 of the view state."))
        .flags(0x57),
    Row("ViewStateNode::StateSwitch2")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch2", "State switch 2"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch2", "Switches option 2 of the view state."))
        .flags(0x57),
    Row("ViewStateNode::StateSwitch3")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch3", "State switch 3"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch3", "Switches option 3 of the view state."))
        .flags(0x57),
    Row("ViewStateNode::StateChoice")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateChoice", "State choice"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateChoice", "One of the four forms the view state takes."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewStateNode::StateSwitch4")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch4", "State switch 4"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch4", "Switches option 4 of the view state."))
        .flags(0x57),
    Row("ViewStateNode::StateSwitch5")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch5", "State switch 5"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch5", "Switches option 5 of the view state."))
        .flags(0x57),
    Row("ViewStateNode::StateSwitch6")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch6", "State switch 6"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateSwitch6", "Switches option 6 of the view state."))
        .flags(0x57),
    Row("ViewModelNode::ModelSwitch1")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelSwitch1", "Model switch 1"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelSwitch1", "Switches the first option of the view model."))
        .flags(0x57),
    Row("ViewModelNode::ModelChoice1")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice1", "First choice"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice1", "One of the two forms of the first choice of the view model."))
        .defaultValue(0)
        .flags(0x55),
    Row("ViewModelNode::ModelChoice2")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice2", "Presentation"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice2", "One of the two presentations of the view."))
        .defaultValue(0)
        .flags(0x57),
    Row("ViewModelNode::ModelChoice3")
        .translatedIn("ViewModelNode::Choices")
        .longLabel(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "Third choice of the view model"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "Third choice"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "One of the two forms of the third choice of the view model."))
        .flags(0x5F),
    Row("ViewModelNode::ModelSwitch2")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelSwitch2", "Model switch 2"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelSwitch2", "Switches the second option of the view model."))
        .flags(0x57),
    Row("ViewModelNode::ModelCount")
        .translatedIn("ViewModelNode::ModelCount")
        .longLabel(QT_TRANSLATE_NOOP("ViewModelNode::ModelCount", "Number of lines drawn"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewModelNode::ModelCount", "Lines"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelCount", "How many lines the view draws, from 1 to 50."))
        .unit(35)
        .defaultValue(3)
        .limits(1, 50)
        .flags(0x7F),
    Row("ViewModelNode::ModelLevel")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelLevel", "Level"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelLevel", "The level the view model works at."))
        .defaultValue(1)
        .flags(0x57),
    Row("ViewModelNode::ModelText")
        .label("Model text")
        .infoText("A text kept with the view model, shown as it is.")
        .untranslated(),
    Row("ViewModelNode::ModelChoice4")
        .translatedIn("ViewModelNode::Choices")
        .longLabel(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "Fourth choice of the view model"))
        .shortLabel(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "Fourth choice"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::Choices", "One of the two forms of the fourth choice of the view model."))
        .defaultValue(0)
        .flags(0x5F),
    Row("ViewModelNode::ModelScaleValue")
        .maximum(1.0)
        .decimals(2)
        .flags(0x76),
    Row("ViewModelNode::ModelFlag"),
    Row("ViewModelNode::ModelChoice5")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice5", "Presentation"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelChoice5", "One of the two presentations of the view."))
        .flags(0x57),
    Row("ViewModelNode::ModelValue")
        .label(QT_TRANSLATE_NOOP("ViewModelNode::ModelValue", "Model value"))
        .infoText(QT_TRANSLATE_NOOP("ViewModelNode::ModelValue", "A value of the view model; -1 lets the view choose it."))
        .unit(2)
        .defaultValue(-1.0)
        .minimum(-1.0)
        .flags(0x76),
    Row("ViewModelNode::ModelLevelChoice")
        .unit(35)
        .defaultValue(1)
        .flags(0x7F),
    Row("ViewModelNode::ModelNodeBase"),
    Row("ViewModelNode::ModelNode"),
    Row("ViewPlotNode::PlotNodeBase"),
    Row("ViewPlotNode::PlotNodeLevel"),
    Row("ViewPlotNode::PlotFrame").version(1),
    // The frame's values carry one name each, shown as it is.
    Row("ViewPlotNode::PlotOffset").label("Frame offset").untranslated(),
    Row("ViewPlotNode::PlotIndex"),
    Row("ViewPlotNode::PlotExtent").label("Frame extent").untranslated(),
    Row("ViewPlotNode::PlotStart").label("Frame start").untranslated(),
    Row("ViewPlotNode::PlotEnd").label("Frame end").untranslated(),
    Row("ViewPlotNode::PlotLength").label("Frame length").untranslated(),
    Row("ViewPlotNode::PlotMarks").version(2),
    Row("ViewPlotNode::PlotMarkKind")
        .label(QT_TRANSLATE_NOOP("ViewPlotNode::PlotMarkKind", "Mark kind"))
        .infoText(QT_TRANSLATE_NOOP("ViewPlotNode::PlotMarkKind", "How the view marks its points; fixed once the file holds data."))
        .flags(0x02),
    Row("ViewPlotNode::PlotLayer").version(2),
    Row("ViewPlotNode::ViewKind").label(QT_TRANSLATE_NOOP("ViewPlotNode::ViewKind", "View kind")),
    Row("ViewPlotNode::ViewIndex"),
    Row("ViewStateNode::StateValue1")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateValue1", "First state value"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateValue1", "The first value the view state shows.")),
    Row("ViewStateNode::StateValue2")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateValue2", "Second state value"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateValue2", "The second value the view state shows.")),
    Row("ViewStateNode::StateValue3")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateValue3", "Third state value"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateValue3", "The third value the view state shows.")),
    Row("ViewStateNode::StateValue4")
        .label(QT_TRANSLATE_NOOP("ViewStateNode::StateValue4", "Fourth state value"))
        .infoText(QT_TRANSLATE_NOOP("ViewStateNode::StateValue4", "The fourth value the view state shows.")),
};
// Checks the number of rows, not their order: a row missing here or in the lists of the header
// stops the build, but two swapped rows still compile.
static_assert(std::size(viewNodeRows) == ViewNodeDefinitions::RowCount);

// The units of the state values: an entry of the cursor quantities' names, or a fixed
// text that is never translated.
struct ViewNodeUnitText
{
    int row;
    int nameEntry; // -1: the fixed text
    // Read only when nameEntry is negative, and nullptr otherwise. It is decoded as Latin-1, so a
    // UTF-8 text beyond ASCII would come out garbled.
    const char* fixedText;
};
// Entries are found by their row, so their order is free. Nothing checks that each state value has
// one: a value added to the header's list without an entry here gets an empty unit. The entries 10
// and 2 are positions in the cursor quantities' names and must follow that list if it changes.
constexpr ViewNodeUnitText viewNodeUnitTexts[] = {
    {ViewNodeDefinitions::StateValue1, 10, nullptr},
    {ViewNodeDefinitions::StateValue2, -1, "px"},
    {ViewNodeDefinitions::StateValue3, -1, "px"},
    {ViewNodeDefinitions::StateValue4, 2, nullptr},
};

// The scale value's name: a format and the word of the scale it holds.
constexpr char viewNodeScaleContext[] = "ViewModelNode::ModelScaleValue";
// The context is spelled out again in these macros because the extraction tool reads literals, not
// constants. It must stay equal to viewNodeScaleContext, or the lookup in label() misses the
// translation and returns the source text.
constexpr char viewNodeScaleFormat[] = QT_TRANSLATE_NOOP("ViewModelNode::ModelScaleValue", "Scale value (%1)");
constexpr char viewNodeFirstScale[] = QT_TRANSLATE_NOOP("ViewModelNode::ModelScaleValue", "first scale");
constexpr char viewNodeSecondScale[] = QT_TRANSLATE_NOOP("ViewModelNode::ModelScaleValue", "second scale");

} // namespace

// Pairs with the VORLAN_DEFINED_EXTERN declarations in the header; both expand the same two lists,
// so a new definition is added to the list alone.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ViewNodeDefinitions, ViewNodeDefinitions::Name)
VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

template <int Index>
QString ViewStateUnitValue<Index>::unitText() const
{
    // Index is fixed for each instantiation, so every state value class looks for its own row:
    // StateValue2 finds -1 and returns "px", while StateValue1 goes on to name entry 10.
    for (const ViewNodeUnitText& unit : viewNodeUnitTexts) {
        if (unit.row != Index)
            continue;
        if (unit.nameEntry < 0)
            return QString::fromLatin1(unit.fixedText);
        return hmi::param::enumNames<hmi::param::CursorNamedEnum>().value(unit.nameEntry);
    }
    return QString();
}

// Must stay below the definition of unitText, since an explicit instantiation covers only the
// members defined before it. The header declares these classes extern, so other sources rely on
// the code made here.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) template class ViewStateUnitValue<ViewNodeDefinitions::Name>;
VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ViewNodeDefinitions::rows = viewNodeRows;
// ViewModelNode builds its rows itself; the other owners are not built yet: no placements.
const DefinitionTable ViewNodeDefinitions::table = {"ViewModelNode", viewNodeRows, int(std::size(viewNodeRows)),
                                                    nullptr, 0};

QString ViewModelScaleValue::label() const
{
    // Both parts are translated on each call, so the label follows setFirstScale and a change of
    // language at the next request. With the first scale set, the untranslated result is "Scale
    // value (first scale)".
    const QString word =
        QCoreApplication::translate(viewNodeScaleContext, m_firstScale ? viewNodeFirstScale : viewNodeSecondScale);
    // A translated format has to keep %1, or the word has no place to go. The width 0 means no
    // padding, so the fill character has no effect.
    return QCoreApplication::translate(viewNodeScaleContext, viewNodeScaleFormat).arg(word, 0, QLatin1Char(' '));
}

ViewModelNode::ViewModelNode(hmi::param::Param* parent, const QString& name)
    : viewnode::ModelNode(parent, name)
{
    using namespace viewnode;
    // Held until the constructor returns, so a thread that takes the same lock does not meet a
    // half-built set of rows. The base class is constructed before the lock is taken here.
    hmi::param::ParamSysLocker locker;
    // The cast relies on the header's list giving SwitchableBoolLeaf as the base of ModelSwitch1;
    // change the two together. The same holds for m_second and m_flag.
    m_first = static_cast<SwitchableBoolLeaf*>(createDefinition<ModelSwitch1>(this, QStringLiteral("switch1")));
    createDefinition<ModelChoice1>(this, QStringLiteral("choice1"));
    createDefinition<ModelChoice2>(this, QStringLiteral("presentation"));
    createDefinition<ModelChoice3>(this, QStringLiteral("choice3"));
    m_second = static_cast<SwitchableBoolLeaf*>(createDefinition<ModelSwitch2>(this, QStringLiteral("switch2")));
    createDefinition<ModelCount>(this, QStringLiteral("lineCount"));
    createDefinition<ModelLevel>(this, QStringLiteral("level"));
    createDefinition<ModelText>(this, QStringLiteral("text"));
    createDefinition<ModelChoice4>(this, QStringLiteral("choice4"));
    // The derived class stands in for viewnode::ModelScaleValue and uses the same row; the plain
    // class would not name the scale it holds.
    createDefinition<ViewModelScaleValue>(this, QStringLiteral("scaleValue"));
    m_flag = static_cast<hmi::param::FlagLeaf*>(createDefinition<ModelFlag>(this, QStringLiteral("flag")));
    // Created after m_first, m_second and m_flag are set: its isChildActive reaches them through
    // anySwitchOn, which does not test for null.
    createDefinition<ViewModelLevelChoice>(this, QStringLiteral("levelChoice"));
    createDefinition<ModelChoice5>(this, QStringLiteral("presentation2"));
    createDefinition<ModelValue>(this, QStringLiteral("value"));
}

// Stops at the first switch that is on, so m_flag is read only when both others are off.
bool ViewModelNode::anySwitchOn() const
{
    // The callers hold the tree lock already: taking it again costs no wait.
    return m_first->value() || m_second->value() || m_flag->value();
}

// Under a ViewModelNode the answer is the same for whichever child is asked about, and the base
// class is not consulted. The state values derive from this class and inherit the rule. A null
// parent fails the cast and takes the fallback too.
bool ViewModelLevelChoice::isChildActive(const hmi::param::Param* child) const
{
    // The owner is checked: under another owner the leaf's own switch decides.
    if (const auto* owner = dynamic_cast<const ViewModelNode*>(parentParam()))
        return owner->anySwitchOn();
    // The qualified name calls the base version; without it the method would call itself without
    // end.
    return viewnode::ModelLevelChoice::isChildActive(child);
}

} // namespace hmi::model
