/*
 * Holds the constant descriptions of the scan's own parameters: texts, defaults, limits, steps,
 * decimals and flags. The rows stand at the positions that the enumerators of ScanDefinitions
 * number, and the placement table then gives each child its number, its member name and the row it
 * reads. No placement carries a creator, since the scan builds these children itself. Limits and
 * steps used by several rows are constants at the top, so one edit there can move more than one
 * parameter. The closing lines instantiate the definition classes and publish both tables under
 * the class name.
 */
#include "model/definitions/scandefinitions.h"

#include "model/config/scannode.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using SD = ScanDefinitions;

// The lowest value of the two offsets that lie below zero (constant M).
constexpr double scanDefOffsetLowest = -10000.0;
// Shared by two rows: the switch value runs from -10000 to 10000 and the time offset from 0 to
// 10000. The delay uses only the lower constant and ends at 0.0, so a delay is negative or zero
// while a time offset is positive or zero.
constexpr double scanDefOffsetHighest = 10000.0;
// The step of the extent end and of the display offset (F2); the step of the start
// distance, also the shortest range (F5): the point density and the automatic factor
// divide by the range.
constexpr double scanDefFineStep = 0.1;
// Does two jobs: it is the step of the range start and the lower limit of the range. Raising it to
// 5 for quicker stepping would also forbid ranges shorter than 5. It must stay above zero because
// of the divisions by the range; at the shortest range of 1, for example, 500 points give a
// density of 500 per unit.
constexpr float scanDefCoarseStep = 1.0f;
// Limits the length of the range, not its end. With the start at its own limit of 10000 as well,
// the two add up to 20000, while the RangeEnd row takes its limits from ScanDefinitions. A change
// here therefore calls for a look at those limits too.
constexpr double scanDefRangeHighest = 10000.0;
// Equals the highest range but is a separate constant, so the two can be changed independently.
// Single precision holds 10000 exactly, as it does every whole number up to 16777216, so the limit
// is the same after widening to double.
constexpr float scanDefStartHighest = 10000.0f;
// Upper end of the display offset, ten times smaller than the limits of the range and its start.
// With the fine step of 0.1 it lies 10000 steps above the default of 0.0.
constexpr float scanDefDisplayOffsetHighest = 1000.0f;
// The display offset may go below zero, unlike the range start, whose lower limit is 0.0. The
// value mirrors the upper limit, so the default sits in the middle; changing one of the pair alone
// would make the span lopsided.
constexpr float scanDefDisplayOffsetLowest = -1000.0f;
// Goes together with the two decimals of the TimeOffset row: with only one decimal, a single step
// from 0.00 to 0.01 would still be shown as 0.0. A finer step, such as 0.001, would need a third
// decimal for the same reason.
constexpr double scanDefTimeStep = 0.01;
// Serves as the note of three rows, Range, RangeStart and RangeEnd, and is therefore marked under
// the class's context instead of a row's. The English wording is part of the key by which Qt finds
// a translation, so even a small correction here leaves the existing translations unmatched until
// they are updated.
constexpr char scanDefRangeRemark[] =
    QT_TRANSLATE_NOOP("ScanNode", "The start and the range are measured along the beams, in the part.");
// Note of both the TimeOffset and the DelayValue row, so the wording has to fit a value that is at
// least zero as well as one that is at most zero.
constexpr char scanDefDelayText[] = QT_TRANSLATE_NOOP("ScanNode", "Time of flight before the recorded range begins.");
// Used by one row, BoundChild, as its infoText, yet marked under the class's context like the two
// texts above. Moving it into the row's own context would change the key of its translation.
constexpr char scanDefBoundText[] = QT_TRANSLATE_NOOP("ScanNode", "Follows the inspection's settings for this kind of scan.");

// A row's position is its number, so a new row belongs where its enumerator stands, not simply at
// the end. Rows such as SubFlag or CycleTime set only their name but must remain, or every later
// row would shift by one. ReferenceLevel, TimeOffsetCopy and ExtentEnd give a minimum and no upper
// limit, so the copy of the time offset is not held here to the 10000 of the original. DelayBase
// and PathRange have the same infoText, marked under the class's context, so it is translated once
// for both; changing it in one row alone creates a second text to translate.
constexpr Row scanDefScanRows[] = {
    Row("ScanNode::ChannelShift")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ChannelShift", "How far each beam's channels are shifted, as a power of two."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::ChannelShift", "Shift"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::ChannelShift", "Follows the channel step."))
        .version(1),
    Row("ScanNode::Averaging")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::Averaging", "How many acquisitions are averaged into one."))
        .label(QT_TRANSLATE_NOOP("ScanNode::Averaging", "Averaging"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::Averaging", "More averaging lowers the noise and the rate."))
        .defaultValue(1)
        .flags(0x54),
    Row("ScanNode::ExtentLength"),
    Row("ScanNode::ExtentOffset")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ExtentOffset", "Offset of the recorded extent from the encoder's origin."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentOffset", "Offset"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentOffset", "Extent offset"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::ExtentOffset", "Offered while the file holds acquisition data."))
        .flags(0x46),
    // Its description is composed of two texts (see ReferenceLevelLeaf).
    Row("ScanNode::ReferenceLevel")
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::ReferenceLevel", "Reference"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::ReferenceLevel", "Reference level"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::ReferenceLevel", "Levels are compared with it."))
        .defaultValue(SD::referenceLevelDefault)
        .flags(0x5c)
        .minimum(0.0),
    Row("ScanNode::SwitchValue")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::SwitchValue", "The value used while the switch flag is on."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::SwitchValue", "Switch value"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::SwitchValue", "Switched value"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::SwitchValue", "Offered in scan mode 1."))
        .defaultValue(SD::switchValueDefault)
        .flags(0x66)
        .limits(scanDefOffsetLowest, scanDefOffsetHighest)
        .decimals(2),
    Row("ScanNode::UpperValueMode")
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::UpperValueMode", "Upper value mode"))
        .flags(0x6),
    Row("ScanNode::EffectiveCount")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::EffectiveCount", "The number of points combined into one, as the count setting chooses it."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::EffectiveCount", "Count"))
        .altLabel(QT_TRANSLATE_NOOP("ScanNode::EffectiveCount", "Points combined into one."))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::EffectiveCount", "Effective count"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::EffectiveCount", "The automatic setting takes the automatic factor."))
        .defaultValue(0),
    Row("ScanNode::PointDensity")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::PointDensity", "Recorded points per unit of range."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::PointDensity", "Density"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::PointDensity", "Point density"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::PointDensity", "Follows the points and the range."))
        .decimals(1),
    Row("ScanNode::TimeOffset")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::TimeOffset", "Time added to every beam's start."))
        .label(QT_TRANSLATE_NOOP("ScanNode::TimeOffset", "Time offset"))
        .noteText(scanDefDelayText)
        .defaultValue(0.0)
        .flags(0x24)
        .limits(0.0, scanDefOffsetHighest)
        .step(scanDefTimeStep)
        .decimals(2),
    Row("ScanNode::DelayValue")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::DelayValue", "Delay of the recorded range, at most zero."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::DelayValue", "Delay"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::DelayValue", "Range delay"))
        .noteText(scanDefDelayText)
        .flags(0x66)
        .limits(scanDefOffsetLowest, 0.0)
        .decimals(2),
    Row("ScanNode::PointCount")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::PointCount", "Points recorded over the range."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::PointCount", "Points"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::PointCount", "Point count"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::PointCount", "Follows the sampling rate, the velocity and the range.")),
    Row("ScanNode::ElementRange").version(1).decimals(1),
    Row("ScanNode::SampleTotal"),
    Row("ScanNode::ScanModeSetting")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ScanModeSetting", "How the scan acquires its beams."))
        .label(QT_TRANSLATE_NOOP("ScanNode::ScanModeSetting", "Scan mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::ScanModeSetting", "Mode 1 offers the switched values.")),
    Row("ScanNode::CountSetting")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::CountSetting", "How many points are combined into one: a power of two or automatic."))
        .label(QT_TRANSLATE_NOOP("ScanNode::CountSetting", "Compression"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::CountSetting", "Automatic keeps the points within the product's limit."))
        .defaultValue(8)
        .flags(0x6)
        .version(2),
    Row("ScanNode::SubFlag"),
    Row("ScanNode::TimeOffsetCopy").defaultValue(0.0).minimum(0.0),
    Row("ScanNode::ExtentMargin")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ExtentMargin", "Margin added to the beams' extent in depth."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentMargin", "Margin"))
        .flags(0x2),
    Row("ScanNode::FarExtent")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::FarExtent", "The deepest point any beam reaches."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::FarExtent", "Far extent"))
        .flags(0x2),
    Row("ScanNode::PathTotal")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::PathTotal", "The sound path from the delay to the end of the range and back."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::PathTotal", "Total path"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::PathTotal", "Total sound path")),
    Row("ScanNode::PathEnd")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::PathEnd", "The sound path to the end of the range and back."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::PathEnd", "Path end"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::PathEnd", "Sound path to the end")),
    Row("ScanNode::DelayBase")
        .infoText(QT_TRANSLATE_NOOP("ScanNode", "A sound path, there and back."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::DelayBase", "Delay path"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::DelayBase", "Sound path of the delay")),
    Row("ScanNode::BoundChild")
        .infoText(scanDefBoundText)
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::BoundChild", "Bound setting"))
        .flags(0x2),
    Row("ScanNode::ExtentSpan")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ExtentSpan", "The beams' extent in depth with its margin."))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentSpan", "Extent span"))
        .flags(0x2),
    Row("ScanNode::PathRange")
        .infoText(QT_TRANSLATE_NOOP("ScanNode", "A sound path, there and back."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::PathRange", "Range path"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::PathRange", "Sound path of the range")),
    Row("ScanNode::ExtentEnd")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::ExtentEnd", "Where the recorded extent ends along the scan axis."))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentEnd", "Extent end"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::ExtentEnd", "May follow a value of the file that its source names."))
        .defaultValue(SD::extentEndDefault)
        .flags(0x27)
        .minimum(0.0)
        .step(scanDefFineStep),
    Row("ScanNode::Range")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::Range", "Length of the recorded range along the beams."))
        .label(QT_TRANSLATE_NOOP("ScanNode::Range", "Range"))
        .noteText(scanDefRangeRemark)
        .defaultValue(SD::rangeDefault)
        .limits(scanDefCoarseStep, scanDefRangeHighest),
    Row("ScanNode::RangeStart")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::RangeStart", "Where the recorded range starts along the beams."))
        .label(QT_TRANSLATE_NOOP("ScanNode::RangeStart", "Start"))
        .noteText(scanDefRangeRemark)
        .defaultValue(0.0)
        .limits(0.0, scanDefStartHighest)
        .step(scanDefCoarseStep),
    Row("ScanNode::DisplayOffset")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::DisplayOffset", "Shift of the displayed depths."))
        .label(QT_TRANSLATE_NOOP("ScanNode::DisplayOffset", "Display offset"))
        .defaultValue(0.0)
        .limits(scanDefDisplayOffsetLowest, scanDefDisplayOffsetHighest)
        .step(scanDefFineStep),
    Row("ScanNode::SamplingRate")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::SamplingRate", "The rate the beams are sampled at, as the rate index chooses it.")),
    Row("ScanNode::ExtentText")
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::ExtentText", "Extent"))
        .flags(0x2),
    Row("ScanNode::DisplayFlag"),
    Row("ScanNode::TableFlag")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::TableFlag", "Whether the scan reads its beams from a table of its own."))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::TableFlag", "Beam table"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::TableFlag", "Offered for kind 1 scans only."))
        .flags(0x46),
    Row("ScanNode::RangeEnd")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::RangeEnd", "Where the recorded range ends along the beams."))
        .label(QT_TRANSLATE_NOOP("ScanNode::RangeEnd", "End"))
        .noteText(scanDefRangeRemark)
        .flags(0x2)
        .limits(SD::rangeEndLowest, SD::rangeEndHighest)
        .step(SD::rangeEndStep),
    Row("ScanNode::AutomaticFactor")
        .infoText(QT_TRANSLATE_NOOP("ScanNode::AutomaticFactor", "The smallest power of two that keeps the points within the product's limit."))
        .longLabel(QT_TRANSLATE_NOOP("ScanNode::AutomaticFactor", "Automatic factor"))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNode::AutomaticFactor", "Factor"))
        .noteText(QT_TRANSLATE_NOOP("ScanNode::AutomaticFactor", "Taken by the automatic count setting."))
        .version(1),
    Row("ScanNode::CycleTime"),
    Row("ScanNode::PathTime"),
};
// Catches a row that was added or removed on one side only; there are 38. It cannot see a wrong
// order: with Range and RangeStart exchanged the count still fits, but the range would then accept
// 0.0 as its lowest value. The placements have no such check, and their number differs rightly, at
// 40, because PointCount serves pointCount and samplePoints, and ElementRange serves elementRange
// and secondElementRange.
static_assert(std::size(scanDefScanRows) == SD::RowCount);

// Every child here is built by the scan with its rules; the places are its child numbers.
constexpr DefinitionPlacement scanDefScanPlacements[] = {
    {5, "channelShift", SD::ChannelShift, nullptr},
    {12, "samplingRate", SD::SamplingRate, nullptr},
    {15, "averaging", SD::Averaging, nullptr},
    {16, "scanModeSetting", SD::ScanModeSetting, nullptr},
    {20, "extentEnd", SD::ExtentEnd, nullptr},
    {21, "extentLength", SD::ExtentLength, nullptr},
    {22, "extentOffset", SD::ExtentOffset, nullptr},
    {23, "extentText", SD::ExtentText, nullptr},
    {24, "referenceLevel", SD::ReferenceLevel, nullptr},
    {30, "switchValue", SD::SwitchValue, nullptr},
    {31, "displayFlag", SD::DisplayFlag, nullptr},
    {32, "tableFlag", SD::TableFlag, nullptr},
    {33, "rangeStart", SD::RangeStart, nullptr},
    {34, "range", SD::Range, nullptr},
    {35, "rangeEnd", SD::RangeEnd, nullptr},
    {36, "delayValue", SD::DelayValue, nullptr},
    {39, "upperValueMode", SD::UpperValueMode, nullptr},
    {40, "pointCount", SD::PointCount, nullptr},
    {41, "automaticFactor", SD::AutomaticFactor, nullptr},
    {42, "countSetting", SD::CountSetting, nullptr},
    {43, "effectiveCount", SD::EffectiveCount, nullptr},
    {44, "delayBase", SD::DelayBase, nullptr},
    {45, "pathEnd", SD::PathEnd, nullptr},
    {46, "pathRange", SD::PathRange, nullptr},
    {47, "pathTotal", SD::PathTotal, nullptr},
    {48, "displayOffset", SD::DisplayOffset, nullptr},
    {49, "samplePoints", SD::PointCount, nullptr},
    {50, "sampleTotal", SD::SampleTotal, nullptr},
    {51, "pointDensity", SD::PointDensity, nullptr},
    {56, "elementRange", SD::ElementRange, nullptr},
    {57, "secondElementRange", SD::ElementRange, nullptr},
    {68, "timeOffset", SD::TimeOffset, nullptr},
    {69, "timeOffsetCopy", SD::TimeOffsetCopy, nullptr},
    {74, "cycleTime", SD::CycleTime, nullptr},
    {75, "pathTime", SD::PathTime, nullptr},
    {91, "subFlag", SD::SubFlag, nullptr},
    {94, "farExtent", SD::FarExtent, nullptr},
    {95, "extentMargin", SD::ExtentMargin, nullptr},
    {96, "extentSpan", SD::ExtentSpan, nullptr},
    {97, "boundChild", SD::BoundChild, nullptr},
};

} // namespace

// Names a class by its base, its owner and its row number, so the enumerator in the list picks the
// row that the class reads. The macro is undefined again after its one use, because the sources
// are compiled in batches and another source in the same batch defines the same macro name with a
// different owner.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, ScanDefinitions, ScanDefinitions::Name)
// Runs over the whole list, so a definition cannot be left out here by accident. The bases must be
// known at this point, which is why the headers come before it.
VORLAN_SCAN_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ScanDefinitions::rows = scanDefScanRows;
// Brings together the owner's name, the rows and the placements, each array followed by its
// length, since a plain pointer carries none. std::size yields an unsigned size, and the explicit
// int conversion is needed because braces do not allow a narrowing one unless the value is a
// constant that fits. Both arrays have static storage, so the pointers stay valid for the whole
// run of the program. The name repeats the prefix of the row names, as in "ScanNode::Range", so
// the two should be renamed together.
const DefinitionTable ScanDefinitions::table = {"ScanNode", scanDefScanRows, int(std::size(scanDefScanRows)), scanDefScanPlacements,
                                                int(std::size(scanDefScanPlacements))};

} // namespace hmi::model
