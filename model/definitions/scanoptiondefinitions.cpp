/*
 * Holds the fixed tables behind a list's one-value node and the scan's option node, and the code
 * that builds those nodes from them. A row gives a definition its texts, default and limits; a
 * placement gives it a position and a child name. The option node has its children made from its
 * table and finds them again by the placement's name, while the indexed value node builds its two
 * members itself. The list makes three such nodes, and the place of each decides its starting
 * value and the number in its title.
 */
#include "model/definitions/scanoptiondefinitions.h"

#include "param/paramsys.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The indexed value's upper limit (G1).
constexpr float scanOptionIndexedHighest = 1000.0f;

// The row gives no default because IndexedValueLeaf answers one from its place; its constants 10,
// 20 and 40 have to stay within the limits 1 to 1000. The %1 of the label is filled in by
// numbered().
constexpr Row indexedValueRows[] = {
    Row("IndexedValueNode::IndexedValue")
        .infoText(QT_TRANSLATE_NOOP("IndexedValueNode::IndexedValue", "The value used at this place."))
        .label(QT_TRANSLATE_NOOP("IndexedValueNode::IndexedValue", "Value %1"))
        .noteText(QT_TRANSLATE_NOOP("IndexedValueNode::IndexedValue", "Each place starts at a value of its own."))
        .flags(0x26)
        .limits(1.0, scanOptionIndexedHighest)
        .step(1.0),
};
static_assert(std::size(indexedValueRows) == IndexedValueDefinitions::RowCount);

// The first child is the node's place in its list, no definition of this table.
constexpr DefinitionPlacement indexedValuePlacements[] = {
    {2, "value", IndexedValueDefinitions::IndexedValue, nullptr},
};

// Five rows share this text, so a change here shows in all of them. The macro only marks it for
// extraction; the array keeps the untranslated source.
constexpr char scanOptionSwitchRemark[] = QT_TRANSLATE_NOOP("ScanOptionNode", "Takes effect at the next acquisition.");

// A row is found by its position, so the order must be that of the X list in the header:
// FirstSwitch is enumerator 7 and therefore the eighth row. ValueList and OptionValue set nothing
// but still hold their positions. The count's upper limit 3 matches the three elements of
// IndexedValueList.
constexpr Row scanOptionRows[] = {
    Row("ScanOptionNode::OptionIndex")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::OptionIndex", "The indexed value the option uses."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanOptionNode::OptionIndex", "Index"))
        .longLabel(QT_TRANSLATE_NOOP("ScanOptionNode::OptionIndex", "Option index"))
        .flags(0x6),
    Row("ScanOptionNode::OptionCount")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::OptionCount", "How many of the option's values are used."))
        .label(QT_TRANSLATE_NOOP("ScanOptionNode::OptionCount", "Count"))
        .noteText(scanOptionSwitchRemark)
        .defaultValue(2)
        .flags(0x6)
        .limits(0, 3)
        .step(1),
    Row("ScanOptionNode::LastSwitch")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::LastSwitch", "Applies the option to every beam."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanOptionNode::LastSwitch", "All beams"))
        .longLabel(QT_TRANSLATE_NOOP("ScanOptionNode::LastSwitch", "Option on all beams"))
        .noteText(scanOptionSwitchRemark)
        .flags(0x5e),
    Row("ScanOptionNode::FourthSwitch")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::FourthSwitch", "Keeps the option's values between acquisitions."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanOptionNode::FourthSwitch", "Keep"))
        .longLabel(QT_TRANSLATE_NOOP("ScanOptionNode::FourthSwitch", "Keep the values"))
        .flags(0x6),
    Row("ScanOptionNode::ValueList"),
    Row("ScanOptionNode::SecondSwitch")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::SecondSwitch", "Uses the option with the second probe."))
        .longLabel(QT_TRANSLATE_NOOP("ScanOptionNode::SecondSwitch", "With the second probe"))
        .noteText(scanOptionSwitchRemark)
        .flags(0x6),
    Row("ScanOptionNode::OptionChoice")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::OptionChoice", "Which of the option's forms is used."))
        .label(QT_TRANSLATE_NOOP("ScanOptionNode::OptionChoice", "Form"))
        .noteText(scanOptionSwitchRemark)
        .flags(0x6),
    Row("ScanOptionNode::FirstSwitch")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::FirstSwitch", "Turns the option on."))
        .label(QT_TRANSLATE_NOOP("ScanOptionNode::FirstSwitch", "Option"))
        .flags(0x6),
    Row("ScanOptionNode::ThirdSwitch")
        .infoText(QT_TRANSLATE_NOOP("ScanOptionNode::ThirdSwitch", "Uses the option in the recorded range only."))
        .longLabel(QT_TRANSLATE_NOOP("ScanOptionNode::ThirdSwitch", "In the range only"))
        .noteText(scanOptionSwitchRemark)
        .flags(0x6),
    Row("ScanOptionNode::OptionValue"),
};
// Catches a missing or extra row, but not two rows that changed places.
static_assert(std::size(scanOptionRows) == ScanOptionDefinitions::RowCount);

using SO = ScanOptionDefinitions;
// The places differ from the row order: FirstSwitch, the eighth row, becomes child 1. The name
// given here is also the one definition() looks up.
constexpr DefinitionPlacement scanOptionPlacements[] = {
    {1, "firstSwitch", SO::FirstSwitch, &createDefinition<scanoption::FirstSwitch>},
    {2, "secondSwitch", SO::SecondSwitch, &createDefinition<scanoption::SecondSwitch>},
    {3, "thirdSwitch", SO::ThirdSwitch, &createDefinition<scanoption::ThirdSwitch>},
    {4, "fourthSwitch", SO::FourthSwitch, &createDefinition<scanoption::FourthSwitch>},
    {5, "optionValue", SO::OptionValue, &createDefinition<scanoption::OptionValue>},
    {6, "optionCount", SO::OptionCount, &createDefinition<scanoption::OptionCount>},
    {7, "optionChoice", SO::OptionChoice, &createDefinition<scanoption::OptionChoice>},
    {8, "valueList", SO::ValueList, &createDefinition<scanoption::ValueList>},
    {9, "optionIndex", SO::OptionIndex, &createDefinition<scanoption::OptionIndex>},
    {10, "lastSwitch", SO::LastSwitch, &createDefinition<scanoption::LastSwitch>},
};

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, IndexedValueDefinitions, IndexedValueDefinitions::Name)
// Compiles the definition classes that the header only declares extern. The helper macro is
// defined anew for the second table because the list passes just Name and Base, so the table's
// struct has to stand in the macro body.
VORLAN_INDEXED_VALUE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ScanOptionDefinitions, ScanOptionDefinitions::Name)
VORLAN_SCAN_OPTION_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const IndexedValueDefinitions::rows = indexedValueRows;
const DefinitionTable IndexedValueDefinitions::table = {"IndexedValueNode", indexedValueRows,
                                                        int(std::size(indexedValueRows)), indexedValuePlacements,
                                                        int(std::size(indexedValuePlacements))};
// An address constant, set before any dynamic initialisation runs, so static objects elsewhere can
// already read it.
const DefinitionRow* const ScanOptionDefinitions::rows = scanOptionRows;
const DefinitionTable ScanOptionDefinitions::table = {"ScanOptionNode", scanOptionRows, int(std::size(scanOptionRows)),
                                                      scanOptionPlacements, int(std::size(scanOptionPlacements))};

// --- the indexed value -------------------------------------------------------------------------

namespace {

// A free function because the leaf's constructor needs the result for its base class, at a moment
// when no member function of the leaf may be called yet.
double scanOptionIndexedDefault(int index)
{
    switch (index) {
    case 1: return IndexedValueDefinitions::secondDefault;
    case 2: return IndexedValueDefinitions::thirdDefault;
    // Takes place 0 and also any negative or larger index, so no index fails.
    default: return IndexedValueDefinitions::firstDefault;
    }
}

} // namespace

// The base gets both the index and the matching start value; index 1, for example, starts at 20.
IndexedValueLeaf::IndexedValueLeaf(hmi::param::Param* parent, const QString& name, int index)
    : indexedvalue::IndexedValue(parent, name, index, scanOptionIndexedDefault(index))
{
}

// An override in a subclass changes what defaultValue() answers, but not the starting value, which
// the constructor takes from the free function.
double IndexedValueLeaf::defaultForIndex(int index) const
{
    return scanOptionIndexedDefault(index);
}

QString IndexedValueLeaf::numbered(const char* text) const
{
    // Translated on each call, so the title follows the current language. Index 0 gives "Value 1";
    // a translation has to keep the %1 or the number is lost.
    return QCoreApplication::translate(row().translationContext(), text).arg(index() + 1, 0, 10, QLatin1Char(' '));
}

// listIndex must stay declared before value, since value's initialiser reads it. The leaf keeps
// its own copy of the index, so its default and title do not follow a later move in the list.
IndexedValueNode::IndexedValueNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name)
    , listIndex(this, QStringLiteral("listIndex"))
    , value(this, QString::fromLatin1(indexedValuePlacements[0].nodeName), listIndex.value())
{
}

IndexedValueList::IndexedValueList(hmi::param::Param* parent, const QString& name)
    : NamedList(parent, name)
{
    // Held until the constructor ends, so the three elements are added under one lock.
    hmi::param::ParamSysLocker locker;
    // Names count from 1 while places count from 0: indexedValue1 to indexedValue3 start at 10, 20
    // and 40.
    for (int i = 1; i <= elementCount; ++i)
        addElement(QLatin1String(elementPrefix) + QVariant(i).toString(), QString());
}

// --- the option node ---------------------------------------------------------------------------

ScanOptionNode::ScanOptionNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    // The class has no data members for these children; definition() gives access to them by row.
    ScanOptionDefinitions::table.createChildren(this);
}

// Goes from row to placement to child name. The first match is enough, as each row is placed once
// in this table; the caller gets the general Param type and must know the definition's class.
hmi::param::Param* ScanOptionNode::definition(ScanOptionDefinitions::Row row) const
{
    for (const DefinitionPlacement& placement : scanOptionPlacements)
        if (placement.row == row)
            return child(QString::fromLatin1(placement.nodeName));
    // Reached for a value without a placement, such as RowCount.
    return nullptr;
}

} // namespace hmi::model
