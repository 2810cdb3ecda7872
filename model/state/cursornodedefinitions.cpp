/*
 * Supplies the constant data and the template instances behind the parameter classes of the cursor
 * node unit. One list macro in the header drives both: it makes the enumerators that index the row
 * array here, and the pass near the end walks the same list again to instantiate the class of each
 * entry. A class and its texts, unit, default and flags are tied together by position alone, so
 * the order of the rows matters as much as their content. The data is constant, and the one method
 * gives a fixed answer.
 */
#include "model/state/cursornodedefinitions.h"

#include "param/derivedleaf_impl.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::param {
// CursorModelParam04 stands on this leaf through CursorNodeEnumBase. An explicit instantiation
// emits the members whose definitions are visible at this point, so the implementation header has
// to be included above it. It stands in hmi::param because an unqualified instantiation must be in
// the template's own namespace, and it may appear once in the whole program.
template class DerivedLeaf<CursorNodeEnum>;
} // namespace hmi::param

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Each row sits at the index of its enumerator, in the order of VORLAN_CURSOR_NODE_DEFINITIONS.
// CursorParam09, for example, comes after the seven CursorModel rows and eight CursorNode rows, so
// it is index 15 and finds the default -1 there. QT_TRANSLATE_NOOP only marks a text for
// extraction and leaves the plain literal in the row; the lookup happens later, by context and
// source text. Its context must therefore repeat the row's own name, and a reworded label no
// longer matches its old translation. Labels written as bare literals carry untranslated()
// instead.
constexpr Row cursorNodeRows[] = {
    Row("CursorModel::CursorModelParam01")
        .label(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam01", "Marker mode"))
        .infoText(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam01", "How the cursor marks its points; fixed by the model."))
        .unit(35)
        .editable(false)
        .flags(0x42),
    Row("CursorModel::CursorModelParam02")
        .label(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam02", "Show values"))
        .infoText(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam02", "Whether the cursor's values are shown beside it."))
        .unit(35)
        .flags(0x5F),
    Row("CursorModel::CursorModelParam03")
        .label(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam03", "Snap to data"))
        .infoText(QT_TRANSLATE_NOOP("CursorModel::CursorModelParam03", "Whether the cursor's points move to the nearest sample.")),
    Row("CursorModel::CursorModelParam04"),
    Row("CursorModel::CursorModelParam05").unit(2).flags(0x7F),
    Row("CursorModel::CursorModelParam06").label("Linked cursor").untranslated(),
    Row("CursorModel::CursorModelParam07").unit(35),
    Row("CursorNode::CursorParam01").label("Visible").untranslated().editable(false).defaultValue(1),
    Row("CursorNode::CursorParam02").label("Selected").untranslated().editable(false),
    Row("CursorNode::CursorParam03").flags(0x7F),
    Row("CursorNode::CursorParam04")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam04", "Show target"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam04", "Whether the cursor draws its target around each point."))
        .unit(39)
        .defaultValue(1),
    Row("CursorNode::CursorParam05")
        .label("Draw labels")
        .infoText("Whether the cursor draws the labels of its coordinates.")
        .untranslated(),
    Row("CursorNode::CursorParam06")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam06", "Follow the data"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam06", "Whether the cursor moves with the data it marks."))
        .flags(0x5F),
    Row("CursorNode::CursorParam07")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam07", "Label position"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam07", "Where the cursor's labels stand beside it."))
        .unit(39)
        .editable(true)
        .defaultValue(3)
        .flags(0x7F),
    Row("CursorNode::CursorParam08")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam08", "Keep shape"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam08", "Whether the cursor keeps its shape while a point moves.")),
    Row("CursorNode::CursorParam09").label("Cursor id").untranslated().editable(false).defaultValue(-1),
    // The two texts of a cursor share their three texts; each is translated in its own
    // context, so that translations may tell them apart.
    Row("CursorNode::CursorParam10")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam10", "Cursor text"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam10", "A text shown with the cursor."))
        .unit(35)
        .editable(false)
        .defaultText("Cursor")
        .flags(0x42),
    Row("CursorNode::CursorParam11"),
    Row("CursorNode::CursorParam12"),
    Row("CursorNode::CursorParam13").unit(35),
    Row("CursorNode::CursorParam14").label("Exported").untranslated(),
    Row("CursorNode::CursorParam15")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam15", "Source"))
        .editable(false),
    Row("CursorNode::CursorParam16").label("Moved by hand").untranslated().editable(false),
    Row("CursorNode::CursorParam17")
        .label(QT_TRANSLATE_NOOP("CursorNode::CursorParam17", "Cursor text"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::CursorParam17", "A text shown with the cursor."))
        .unit(35)
        .editable(false)
        .defaultText("Measure")
        .flags(0x42),
    Row("CursorModel::ModelGroupBase"),
    Row("CursorModel::ModelGroupNode"),
    Row("ModelGroupNode::ModelGroupParam01")
        .label(QT_TRANSLATE_NOOP("ModelGroupNode::ModelGroupParam01", "Group count"))
        .infoText(QT_TRANSLATE_NOOP("ModelGroupNode::ModelGroupParam01", "How many members the group counts."))
        .dataType(0)
        .flags(0x02),
    Row("CursorValues::CursorValueParam01"),
    Row("CursorValues::CursorValueParam02")
        .label(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam02", "Line"))
        .infoText(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam02", "The line of the scan the cursor's point is on."))
        .unit(35)
        .flags(0x7F)
        .minimum(0)
        .step(1)
        .displayKind(7),
    Row("CursorValues::CursorValueParam03")
        .label(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam03", "Aperture"))
        .infoText(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam03", "The elements the cursor's beam uses."))
        .unit(44)
        .editable(true)
        .flags(0x7F)
        .displayKind(6),
    Row("CursorValues::CursorValueParam04")
        .label(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam04", "Line span"))
        .infoText(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam04", "The lines the cursor spans."))
        .unit(35)
        .flags(0x7F),
    Row("CursorValues::CursorValueParam05").label(QT_TRANSLATE_NOOP("CursorValues::CursorValueParam05", "Lines shown")),
    // The measurement of a one-point cursor: whether it takes one, whether the last pass
    // found a sample, and the sample's further value (a time of flight where the view has one).
    Row("CursorNode::MeasurementEnabled")
        .label(QT_TRANSLATE_NOOP("CursorNode::MeasurementEnabled", "Measure"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::MeasurementEnabled", "Whether the cursor measures the sample under its point."))
        .defaultValue(1),
    Row("CursorNode::MeasurementValid")
        .label(QT_TRANSLATE_NOOP("CursorNode::MeasurementValid", "Measurement found"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::MeasurementValid", "Whether the cursor's last measurement found a sample."))
        .editable(false),
    Row("CursorNode::MeasurementExtra")
        .label(QT_TRANSLATE_NOOP("CursorNode::MeasurementExtra", "Further value"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::MeasurementExtra", "The further value of the cursor's last measurement."))
        .editable(false),
    Row("CursorNode::AnnotationType")
        .label(QT_TRANSLATE_NOOP("CursorNode::AnnotationType", "Annotation"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::AnnotationType", "Whether the cursor is an annotation."))
        .editable(false),
    // What the report reads of a cursor: the sources that hold its readings, whether it
    // stays out of the first place of a difference, and whether its table lists it.
    Row("CursorNode::MeasurementRecord")
        .label(QT_TRANSLATE_NOOP("CursorNode::MeasurementRecord", "Readings"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::MeasurementRecord", "The sources that hold the cursor's readings."))
        .editable(false),
    Row("CursorNode::PairingFlag")
        .label(QT_TRANSLATE_NOOP("CursorNode::PairingFlag", "Reference"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::PairingFlag", "Whether the cursor is a fixed reference that other cursors are measured from."))
        .editable(false),
    Row("CursorNode::ReportFlag")
        .label(QT_TRANSLATE_NOOP("CursorNode::ReportFlag", "Reported points"))
        .infoText(QT_TRANSLATE_NOOP("CursorNode::ReportFlag", "The number of placed points the report lists; 0 leaves the cursor out."))
        .editable(false),
};
// Catches an entry added to the list without its row, or the reverse: both sides are 39 now, and a
// fortieth entry alone would make RowCount 40 against 39 rows and stop the build. It compares
// counts, not order. Two swapped rows still give 39 and compile, and each of the two classes would
// then take the other's label, default and flags, so compare the order by eye after an edit.
static_assert(std::size(cursorNodeRows) == CursorNodeDefinitions::RowCount);

} // namespace

// The array has internal linkage, so other units reach it through this pointer or the table below.
// The pointer carries no length: a valid index is an enumerator below RowCount. It is initialised
// with a constant address, before any dynamic initialisation runs, so static objects of other
// units can already read it.
const DefinitionRow* const CursorNodeDefinitions::rows = cursorNodeRows;
// The cursor node builds its children itself: no placements.
const DefinitionTable CursorNodeDefinitions::table = {"CursorNode", cursorNodeRows, int(std::size(cursorNodeRows)),
                                                      nullptr, 0};

// Counterpart of the VORLAN_DEFINED_EXTERN pass in the header, with the same three arguments; the
// two must stay alike. For CursorParam09 the arguments become ParameterLeaf<hmi::param::IntLeaf>,
// CursorNodeDefinitions and CursorNodeDefinitions::CursorParam09. Angle brackets do not shield
// commas from the preprocessor, so a base with two template arguments needs an alias before it can
// go into the list, as CursorNodeEnumBase shows for a nested one.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, CursorNodeDefinitions, CursorNodeDefinitions::Name)
// Has to stand inside hmi::model, since the list writes bases such as statedef::CursorFlagARow
// relative to it. A new list entry gets its enumerator, alias, extern declaration and instance
// without further edits; its row above is the part to add by hand.
VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

namespace cursornodedef {
// Overrides the answer inherited through ModelGroupParam01Row. The list entry has the suffix Row
// so that the name ModelGroupParam01 stays free for this handwritten class, while the row's text
// name has no suffix.
bool ModelGroupParam01::isChildActive(const hmi::param::Param* /*child*/) const
{
    // The argument is not read, so the result is the same for a null pointer or a node that is no
    // child of this leaf.
    return false;
}
} // namespace cursornodedef

} // namespace hmi::model
