/*
 * Holds the constant data behind the encoder set-up and encoder axis parameters: their texts,
 * limits, defaults, steps and flags, one row per definition. A definition type carries its row's
 * index and reads rows[index] whenever it is asked for a member, falling back to its base class
 * for what the row leaves open. The placements name the children and their places, and
 * DefinitionTable::createChildren runs the creators among them. Rows must therefore stand in the
 * order of the indices. The explicit template instances of these definitions are also made here,
 * once for the library.
 */
#include "model/definitions/encoderdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The open constants of the two tables. The count length is countScale / resolution
// (millimetres per count); the scaled count length is that times scaledNumerator /
// unencodedLowest, so the unencoded value's smallest value and step are that divisor.
constexpr double resolutionDefault = 10.0;     // counts per millimetre; also the end's default
// Upper limit of Resolution alone. At 1.0e6 counts per millimetre one count stands for a millionth
// of a millimetre.
constexpr double resolutionHighest = 1.0e6;
// As a lower limit it shuts out negative resolutions as well as zero. At this value one count
// stands for 1000 mm of travel.
constexpr double resolutionLowest = 1.0e-3;    // never 0: the count length divides by it
// A whole count per millimetre, far coarser than the four decimals the Resolution row asks for:
// one step up from the default 10 gives 11.
constexpr double resolutionStep = 1.0;
// Serves two rows: the minimum of Step and the minimum of WrapPeriod, which is a divisor too
// because positions are taken modulo it. A change here moves both limits.
constexpr double stepLowest = 1.0e-3;          // never 0: counts and indices divide by it
constexpr double axisFineStep = 1.0e-2;            // the step's and the count length's editor step
// In millimetres, so 100 m. It caps Start and End, and also Length and WrapPeriod, which are
// distances rather than positions; widening the position range widens those two as well.
constexpr double axisPositionHighest = 1.0e5;
// Only Start and End may go below zero, down to -100 m. Length and WrapPeriod share the upper
// limit but take positive minimums of their own.
constexpr double axisPositionLowest = -1.0e5;
// Used by Start and WrapPeriod. The End and Length rows set no step, so their base class answers
// step() for them.
constexpr double axisPositionStep = 1.0;
// In millimetres; it has to stay between axisLengthLowest and axisPositionHighest, the limits of
// the same row.
constexpr double axisLengthDefault = 100.0;
// Puts zero and negative lengths outside the limits, so the acquired stretch is neither empty nor
// reversed.
constexpr double axisLengthLowest = 1.0;
// Has to agree with resolutionDefault: 10 counts per millimetre make 1 / 10 = 0.1 mm per count.
// Nothing here derives one from the other, so change them together.
constexpr double countLengthDefault = 0.1;
// One micrometre per count, and above zero like the other divisors and distances. The CountLength
// row sets no maximum, so the base class's maximum stands.
constexpr double countLengthLowest = 1.0e-3;
// Equal to the minimum, so the default sits at the lower edge of the range. If unencodedLowest is
// raised, this must rise with it or the default falls outside its own limits.
constexpr double unencodedDefault = 1.0;
// With a minimum and step of 1 and no decimals, the value runs over the whole numbers from 1 to
// 1000.
constexpr double unencodedHighest = 1000.0;
// Serves as both minimum and step of UnencodedValue, so changing it shifts the start and the
// spacing together: a value of 2 would give 2, 4, 6 and so on. It must not become 0, since the
// scaled count length is divided by it.
constexpr double unencodedLowest = 1.0;
// One turn of a 1 m circumference until a set-up says otherwise; never 0: positions are
// taken modulo the period.
constexpr double wrapPeriodDefault = 1000.0;

// Marked in the owner's context because several rows share it. Defined::translated first looks in
// the row's own context, such as "EncoderSetupNode::Mode"; if the text comes back unchanged, it
// cuts the class name at "::" and looks in "EncoderSetupNode". The context written here must
// therefore equal that first part of the rows' class names.
constexpr char setupRemark[] = QT_TRANSLATE_NOOP("EncoderSetupNode", "Applies to encoded acquisitions.");
// Shared by OffsetY, OffsetX and Rotation, which together place the frame. The English text is
// also the lookup key, so rewording it leaves existing translations unmatched until they are
// updated.
constexpr char offsetRemark[] = QT_TRANSLATE_NOOP("EncoderSetupNode", "Places the encoder frame on the part.");
// For the axis rows that describe the encoder itself: Source, Resolution, CountLength and
// SourceFlag. Its context is the axis node's, because the owner part of those class names is
// "EncoderAxisNode".
constexpr char axisRemark[] = QT_TRANSLATE_NOOP("EncoderAxisNode", "Set by the encoder's data sheet.");
// Shared by Caption, Start, Step, Length, End and Preset. It has no %1, so it reads the same for
// every axis.
constexpr char axisGridRemark[] = QT_TRANSLATE_NOOP("EncoderAxisNode", "Decides the positions acquired along the axis.");
// The start and the end share their description.
constexpr char axisEndText[] =
    QT_TRANSLATE_NOOP("EncoderAxisNode", "A position of the %1 axis that bounds the acquired positions.");

// In place order.
constexpr Row setupRows[] = {
    Row("EncoderSetupNode::Label")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::Label", "Encoder name"))
        .shortLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::Label", "Encoder"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::Label", "A name for the encoder set-up."))
        .noteText(setupRemark)
        .flags(0x2),
    Row("EncoderSetupNode::Mode")
        .label(QT_TRANSLATE_NOOP("EncoderSetupNode::Mode", "Encoded axes"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::Mode", "How many axes of the acquisition an encoder follows."))
        .noteText(setupRemark)
        .flags(0x2)
        .version(2),
    Row("EncoderSetupNode::FrameCount"),
    Row("EncoderSetupNode::AuxiliaryFlag")
        .label(QT_TRANSLATE_NOOP("EncoderSetupNode::AuxiliaryFlag", "Auxiliary input"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::AuxiliaryFlag", "Use the auxiliary encoder input."))
        .noteText(setupRemark)
        .defaultValue(0.0)
        .flags(0x1e),
    Row("EncoderSetupNode::OffsetY")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetY", "Offset Y"))
        .shortLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetY", "Encoder offset Y"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetY", "Offset of the encoder frame along Y."))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetY", "Where the encoder frame starts along the part's Y axis."))
        .noteText(offsetRemark)
        .flags(0x20),
    Row("EncoderSetupNode::OffsetX")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetX", "Offset X"))
        .shortLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetX", "Encoder offset X"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetX", "Offset of the encoder frame along X."))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::OffsetX", "Where the encoder frame starts along the part's X axis."))
        .noteText(offsetRemark)
        .flags(0x20),
    Row("EncoderSetupNode::Rotation")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::Rotation", "Rotation"))
        .shortLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::Rotation", "Encoder rotation"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::Rotation", "Encoder rotation"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::Rotation", "Rotation of the encoder frame about the part's normal."))
        .noteText(offsetRemark)
        .flags(0x20),
    Row("EncoderSetupNode::UnencodedOption")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::UnencodedOption", "Fixed rate"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::UnencodedOption", "Acquire at a fixed rate while no axis is encoded."))
        .noteText(setupRemark)
        .flags(0x2),
    Row("EncoderSetupNode::UnencodedValue")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::UnencodedValue", "Fixed rate interval"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::UnencodedValue", "Interval between frames of an unencoded acquisition."))
        .noteText(setupRemark)
        .defaultValue(unencodedDefault)
        .maximum(unencodedHighest)
        .minimum(unencodedLowest)
        .step(unencodedLowest)
        .decimals(0)
        .flags(0x2),
    Row("EncoderSetupNode::TransformBase"),
    Row("EncoderSetupNode::BaseTransform"),
    Row("EncoderSetupNode::Placement"),
    Row("EncoderSetupNode::WrapFlag")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::WrapFlag", "Wrap scan positions"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::WrapFlag",
                                    "Scan positions repeat after one encoder period, as around a circumference."))
        .noteText(setupRemark)
        .defaultValue(0.0)
        .flags(0x2),
    Row("EncoderSetupNode::WrapPeriod")
        .longLabel(QT_TRANSLATE_NOOP("EncoderSetupNode::WrapPeriod", "Encoder period"))
        .infoText(QT_TRANSLATE_NOOP("EncoderSetupNode::WrapPeriod", "The travel after which scan positions repeat."))
        .noteText(setupRemark)
        .defaultValue(wrapPeriodDefault)
        .maximum(axisPositionHighest)
        .minimum(stepLowest)
        .step(axisPositionStep)
        .flags(0x2),
};
// Compares only the number of rows, so a row added without an index, or the reverse, stops the
// build, while two swapped rows would still compile and answer for each other. Add a row at the
// position of its index. A row holding just a class name, such as FrameCount, is still needed: it
// keeps the later indices in step, and its members fall back to the base class.
static_assert(std::size(setupRows) == EncoderSetupDefinitions::RowCount);

// Texts with %1 name their axis (the axis' own text is inserted by the axis).
constexpr Row axisRows[] = {
    Row("EncoderAxisNode::AxisIndex")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::AxisIndex", "Axis"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::AxisIndex", "Which axis of the acquisition this is.")),
    Row("EncoderAxisNode::Source")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Source", "%1 encoder input"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Source", "Kind of input of the %1 encoder."))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Source", "How the %1 encoder's signals are counted."))
        .noteText(axisRemark)
        .flags(0x2),
    Row("EncoderAxisNode::Resolution")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Resolution", "%1 resolution"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Resolution", "Counts per millimetre of the %1 encoder."))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Resolution", "Number of encoder counts per millimetre of travel."))
        .noteText(axisRemark)
        .defaultValue(resolutionDefault)
        .maximum(resolutionHighest)
        .minimum(resolutionLowest)
        .step(resolutionStep)
        .decimals(4)
        .flags(0x2),
    Row("EncoderAxisNode::Caption")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Caption", "%1 axis name"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Caption", "%1 axis name"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Caption", "A name for the axis, shown in views."))
        .noteText(axisGridRemark)
        .flags(0x2),
    Row("EncoderAxisNode::Start")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Start", "%1 start"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Start", "First position of the %1 axis."))
        .infoText(axisEndText)
        .noteText(axisGridRemark)
        .maximum(axisPositionHighest)
        .minimum(axisPositionLowest)
        .step(axisPositionStep)
        .flags(0x3),
    Row("EncoderAxisNode::CountLength")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::CountLength", "%1 count length"))
        .shortLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::CountLength", "%1 count length"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::CountLength", "Travel of the %1 encoder per count."))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::CountLength", "Millimetres of travel per encoder count."))
        .noteText(axisRemark)
        .defaultValue(countLengthDefault)
        .minimum(countLengthLowest)
        .step(axisFineStep)
        .unit(0)
        .flags(0x2),
    Row("EncoderAxisNode::Step")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Step", "%1 step"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Step", "%1 step"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Step", "Distance between two acquired positions."))
        .noteText(axisGridRemark)
        .minimum(stepLowest)
        .step(axisFineStep)
        .flags(0x2),
    Row("EncoderAxisNode::Length")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Length", "%1 length"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Length", "Length of the acquired stretch of the axis."))
        .noteText(axisGridRemark)
        .defaultValue(axisLengthDefault)
        .maximum(axisPositionHighest)
        .minimum(axisLengthLowest)
        .flags(0x3),
    Row("EncoderAxisNode::GridMode"),
    Row("EncoderAxisNode::SourceFlag")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::SourceFlag", "Reverse %1 counting"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::SourceFlag", "Reverse %1 counting"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::SourceFlag", "Counts the encoder's pulses the other way round."))
        .noteText(axisRemark)
        .flags(0x1e),
    Row("EncoderAxisNode::Origin"),
    Row("EncoderAxisNode::Count"),
    Row("EncoderAxisNode::End")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::End", "%1 end"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::End", "%1 end"))
        .infoText(axisEndText)
        .noteText(axisGridRemark)
        .defaultValue(resolutionDefault)
        .maximum(axisPositionHighest)
        .minimum(axisPositionLowest)
        .flags(0x3),
    Row("EncoderAxisNode::RefreshFlag"),
    Row("EncoderAxisNode::Preset")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::Preset", "%1 preset"))
        .altLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::Preset", "Position the %1 encoder is set to."))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::Preset", "The %1 encoder's count is set to this position at start."))
        .noteText(axisGridRemark)
        .flags(0x3),
    Row("EncoderAxisNode::UserFlag")
        .longLabel(QT_TRANSLATE_NOOP("EncoderAxisNode::UserFlag", "Keep %1 position"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::UserFlag", "The %1 encoder keeps its count between acquisitions.")),
    Row("EncoderAxisNode::ScaledCountLength")
        .label(QT_TRANSLATE_NOOP("EncoderAxisNode::ScaledCountLength", "Count length"))
        .infoText(QT_TRANSLATE_NOOP("EncoderAxisNode::ScaledCountLength", "Travel per encoder count in micrometres."))
        .noteText(QT_TRANSLATE_NOOP("EncoderAxisNode::ScaledCountLength", "µm")),
    Row("EncoderAxisNode::Margin"),
    Row("EncoderAxisNode::LowerBound"),
    Row("EncoderAxisNode::UpperBound"),
};
// The same count check for the axis rows; their order must follow the indices here too. Members a
// row does not set are not zero but the base's: Start, for instance, has no defaultValue, so the
// stored 0.0 is ignored and Base::defaultValue() answers.
static_assert(std::size(axisRows) == EncoderAxisDefinitions::RowCount);

// The owners build the children whose class computes or checks something themselves.
constexpr DefinitionPlacement setupPlacements[] = {
    {1, "label", EncoderSetupDefinitions::Label, &createDefinition<encoder::Label>},
    {2, "mode", EncoderSetupDefinitions::Mode, nullptr},
    {5, "frameCount", EncoderSetupDefinitions::FrameCount, nullptr},
    {6, "auxiliaryFlag", EncoderSetupDefinitions::AuxiliaryFlag, nullptr},
    {7, "offsetY", EncoderSetupDefinitions::OffsetY, &createDefinition<encoder::OffsetY, true>},
    {8, "offsetX", EncoderSetupDefinitions::OffsetX, &createDefinition<encoder::OffsetX, true>},
    {9, "rotation", EncoderSetupDefinitions::Rotation, nullptr},
    {10, "unencodedOption", EncoderSetupDefinitions::UnencodedOption, &createDefinition<encoder::UnencodedOption>},
    {11, "unencodedValue", EncoderSetupDefinitions::UnencodedValue, nullptr},
    {12, "baseTransform", EncoderSetupDefinitions::BaseTransform, nullptr},
    {13, "placement", EncoderSetupDefinitions::Placement, nullptr},
    {14, "wrapFlag", EncoderSetupDefinitions::WrapFlag, &createDefinition<encoder::WrapFlag>},
    {15, "wrapPeriod", EncoderSetupDefinitions::WrapPeriod, &createDefinition<encoder::WrapPeriod, true>},
};

// No entry has a creator, so createChildren adds nothing for an axis and the owner builds all
// twenty children itself. The entries still record each child's place, node name and row.
constexpr DefinitionPlacement axisPlacements[] = {
    {1, "axisIndex", EncoderAxisDefinitions::AxisIndex, nullptr},
    {2, "source", EncoderAxisDefinitions::Source, nullptr},
    {3, "resolution", EncoderAxisDefinitions::Resolution, nullptr},
    {4, "caption", EncoderAxisDefinitions::Caption, nullptr},
    {5, "start", EncoderAxisDefinitions::Start, nullptr},
    {6, "countLength", EncoderAxisDefinitions::CountLength, nullptr},
    {7, "step", EncoderAxisDefinitions::Step, nullptr},
    {8, "length", EncoderAxisDefinitions::Length, nullptr},
    {9, "gridMode", EncoderAxisDefinitions::GridMode, nullptr},
    {10, "sourceFlag", EncoderAxisDefinitions::SourceFlag, nullptr},
    {11, "origin", EncoderAxisDefinitions::Origin, nullptr},
    {12, "count", EncoderAxisDefinitions::Count, nullptr},
    {13, "end", EncoderAxisDefinitions::End, nullptr},
    {14, "refreshFlag", EncoderAxisDefinitions::RefreshFlag, nullptr},
    {15, "preset", EncoderAxisDefinitions::Preset, nullptr},
    {16, "userFlag", EncoderAxisDefinitions::UserFlag, nullptr},
    {17, "scaledCountLength", EncoderAxisDefinitions::ScaledCountLength, nullptr},
    {18, "margin", EncoderAxisDefinitions::Margin, nullptr},
    {19, "lowerBound", EncoderAxisDefinitions::LowerBound, nullptr},
    {20, "upperBound", EncoderAxisDefinitions::UpperBound, nullptr},
};

} // namespace

// Adapter for the list macro below, which calls it with a definition's name and base; it adds the
// table and the row index. Base is a single macro parameter, so a base type written with a bare
// comma would be split into two arguments. The second list needs the other table, hence the #undef
// before the macro is defined again.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, EncoderSetupDefinitions, EncoderSetupDefinitions::Name)
// Expands to two explicit instances per definition, DefinedValue and Defined, matching the pair
// that VORLAN_DEFINED_EXTERN declares. A definition declared extern but missing from this list
// would leave its users with unresolved symbols at link time. The expansion stands after the
// unnamed namespace has closed, because an explicit instance must be made in a namespace that
// encloses its template.
VORLAN_ENCODER_SETUP_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, EncoderAxisDefinitions, EncoderAxisDefinitions::Name)
VORLAN_ENCODER_AXIS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const EncoderSetupDefinitions::rows = setupRows;
// The sizes are taken from the arrays, so a new entry needs no count changed here. Places 3 and 4
// are free in these placements, and TransformBase has a row but no placement, so rows and
// placements differ in number: 14 against 13. The creators are used only through this table.
const DefinitionTable EncoderSetupDefinitions::table = {"EncoderSetupNode", setupRows, int(std::size(setupRows)),
                                                        setupPlacements, int(std::size(setupPlacements))};
// Definitions read their row through this pointer, which gives them access to an array that is
// private to this source. It is initialized with a constant address, so it is already set when
// dynamic initialization of other static objects begins.
const DefinitionRow* const EncoderAxisDefinitions::rows = axisRows;
// Rows and placements correspond one to one here, twenty of each and in the same order, with
// places 1 to 20 and no gaps. The owner name equals the part before "::" in the rows' class names.
const DefinitionTable EncoderAxisDefinitions::table = {"EncoderAxisNode", axisRows, int(std::size(axisRows)),
                                                       axisPlacements, int(std::size(axisPlacements))};

} // namespace hmi::model
