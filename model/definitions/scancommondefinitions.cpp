/*
 * Describes the parameters of the common scan class as constant data and publishes them for the
 * definition classes. One table holds the texts, defaults, limits and flags, one row per
 * enumerator of ScanCommonDefinitions, and a definition class finds its row by that number, so
 * both orders must agree. A second table ties child numbers and member names to rows and, for a
 * few children, to a function that creates them. The three law ranges share their rows, so a
 * change to one such row reaches every group. The end of the code instantiates the classes and
 * hands out both tables.
 */
#include "model/definitions/scancommondefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Default of the tolerance, of both level bounds and of the upper position bound; the lower
// position bound starts at 1.0 instead. Because 10 is exact in single precision, widening it to
// double changes nothing, which would not hold for a value such as 0.1.
constexpr float windowDefault = ScanCommonDefinitions::windowDefault;
// Upper limits of the position window, the level window and the level tolerance.
constexpr float positionHighest = 10000.0f;
// Caps both level bounds, whose lower limit is 0.
constexpr float levelHighest = 200.0f;
// The tolerance is a half width: at 100 the window is 200 wide, as much as the whole span of 0 to
// 200 that the level bounds allow.
constexpr float toleranceHighest = 100.0f;
// The scan mode's value, and the position window's reference and tolerance (their
// shared step N4 and the tolerance's lowest value).
constexpr double modeValueLowest = -1000.0;
// Mirrors the lower limit, so the default of 0.0 lies in the middle, 10000 steps of 0.1 from
// either end.
constexpr double modeValueHighest = 1000.0;
// Has no exact binary form, so stepped values should not be compared for equality.
constexpr double modeValueStep = 0.1;
// Used by both the reference and the tolerance; changing it changes how both are stepped.
constexpr double positionStep = 0.1;
// Stays above zero so that the window keeps a length: half of it being 0.01, the shortest window
// is 0.02 long. The limit is finer than the step, so one step up from it is 0.11, not 0.1.
constexpr double positionToleranceLowest = 0.01;
// Both capture states show this text, so it is marked under the class's context and not under a
// row's. QT_TRANSLATE_NOOP only marks the literal; a later lookup must use the same context and
// the same wording to find the translation.
constexpr char captureRemark[] =
    QT_TRANSLATE_NOOP("ScanNodeCommon", "Going back to no capture clears the records captured so far.");

// The order is that of VORLAN_SCAN_COMMON_DEFINITIONS. A row's first argument is also the
// translation context of the texts marked inside it, so renaming one means renaming the other. A
// row that sets nothing but its name still has to stand here to keep the later ones at their
// numbers.
constexpr Row scanCommonRows[] = {
    Row("ScanNodeCommon::RangeMode")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::RangeMode", "How the first law range is chosen: all laws, the laws inside the level window, or the laws inside the position window."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::RangeMode", "Range"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::RangeMode", "Law range mode"))
        .defaultValue(1)
        .flags(0x4),
    Row("ScanNodeCommon::LevelTolerance")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::LevelTolerance", "Half width of the level window around the reference level."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::LevelTolerance", "Tolerance"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::LevelTolerance", "Level tolerance"))
        .defaultValue(windowDefault)
        .flags(0x24)
        .limits(1.0, toleranceHighest)
        .step(1.0)
        .decimals(2),
    Row("ScanNodeCommon::LevelLow").defaultValue(windowDefault).limits(0.0, levelHighest),
    Row("ScanNodeCommon::LevelHigh").defaultValue(windowDefault).limits(0.0, levelHighest),
    Row("ScanNodeCommon::RangeStart").flags(0x24),
    Row("ScanNodeCommon::RangeLength").flags(0x24),
    Row("ScanNodeCommon::RangeFirstLaw").flags(0x24),
    Row("ScanNodeCommon::RangeLawCount").flags(0x24),
    Row("ScanNodeCommon::PositionLow").defaultValue(1.0).limits(0.0, positionHighest),
    Row("ScanNodeCommon::PositionHigh").defaultValue(windowDefault).limits(0.0, positionHighest),
    Row("ScanNodeCommon::ScanMode")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::ScanMode", "How the scan's laws are fired and corrected."))
        .label(QT_TRANSLATE_NOOP("ScanNodeCommon::ScanMode", "Scan mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeCommon::ScanMode", "The modes offered follow the scan's kind and flag."))
        .flags(0x6),
    Row("ScanNodeCommon::ModeValue")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::ModeValue", "The value the first three scan modes work with."))
        .shortLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::ModeValue", "Mode value"))
        .longLabel(QT_TRANSLATE_NOOP("ScanNodeCommon::ModeValue", "Value of the scan mode"))
        .noteText(QT_TRANSLATE_NOOP("ScanNodeCommon::ModeValue", "Offered in scan modes 1 to 3."))
        .defaultValue(ScanCommonDefinitions::modeValueDefault)
        .flags(0x6)
        .limits(modeValueLowest, modeValueHighest)
        .step(modeValueStep),
    Row("ScanNodeCommon::LevelCaptureState")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::LevelCaptureState", "Whether levels are captured per law."))
        .label(QT_TRANSLATE_NOOP("ScanNodeCommon::LevelCaptureState", "Level capture"))
        .noteText(captureRemark),
    Row("ScanNodeCommon::PositionCaptureState")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::PositionCaptureState", "Whether sample positions are captured per law."))
        .label(QT_TRANSLATE_NOOP("ScanNodeCommon::PositionCaptureState", "Position capture"))
        .noteText(captureRemark),
    Row("ScanNodeCommon::PositionReference")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::PositionReference", "The position the window is centred on."))
        .defaultValue(ScanCommonDefinitions::positionReferenceDefault)
        .flags(0x24)
        .limits(0.0, positionHighest)
        .step(positionStep),
    Row("ScanNodeCommon::PositionTolerance")
        .infoText(QT_TRANSLATE_NOOP("ScanNodeCommon::PositionTolerance", "Half the window's length."))
        .defaultValue(ScanCommonDefinitions::positionToleranceDefault)
        .flags(0x24)
        .limits(positionToleranceLowest, positionHighest)
        .step(positionStep),
    Row("ScanNodeCommon::RangeBound"),
    Row("ScanNodeCommon::RangeOutline"),
    Row("ScanNodeCommon::LevelCorrections"),
    Row("ScanNodeCommon::PositionCorrections"),
};
// Compares the number of rows only, 20 on both sides; two rows in swapped order would still
// compile and give each parameter the other's texts and limits.
static_assert(std::size(scanCommonRows) == ScanCommonDefinitions::RowCount);

using S = ScanCommonDefinitions;
// The scan class builds its other children itself; these are the ones defined here.
// The definitions' namespace is opened for this table alone: the library compiles its
// sources in batches, where a directive in the unnamed namespace reaches the whole batch.
namespace scancommonplacements {
using namespace scancommon;
// Each entry gives the child number, member name, row and creator, where nullptr leaves the
// building to the scan class. Numbers 8, 18 and 23 to 26 have no entry. The law ranges take seven
// consecutive numbers each, from 10, 28 and 35, and repeat the same rows: RangeBound alone serves
// six children.
constexpr DefinitionPlacement scanCommonPlacements[] = {
    {1, "scanMode", S::ScanMode, nullptr},
    {2, "modeValue", S::ModeValue, nullptr},
    {3, "levelCaptureState", S::LevelCaptureState, nullptr},
    {4, "rangeModeA", S::RangeMode, &createDefinition<RangeMode>},
    {5, "levelTolerance", S::LevelTolerance, &createDefinition<LevelTolerance, true>},
    {6, "levelLow", S::LevelLow, nullptr},
    {7, "levelHigh", S::LevelHigh, nullptr},
    {9, "levelCorrections", S::LevelCorrections, nullptr},
    {10, "rangeALow", S::RangeBound, nullptr},
    {11, "rangeAHigh", S::RangeBound, nullptr},
    {12, "rangeAStart", S::RangeStart, nullptr},
    {13, "rangeALength", S::RangeLength, nullptr},
    {14, "rangeAFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {15, "rangeALawCount", S::RangeLawCount, nullptr},
    {16, "rangeAOutline", S::RangeOutline, nullptr},
    {17, "positionCaptureState", S::PositionCaptureState, nullptr},
    {19, "positionReference", S::PositionReference, nullptr},
    {20, "positionTolerance", S::PositionTolerance, nullptr},
    {21, "positionLow", S::PositionLow, nullptr},
    {22, "positionHigh", S::PositionHigh, nullptr},
    {27, "positionCorrections", S::PositionCorrections, nullptr},
    {28, "rangeBLow", S::RangeBound, nullptr},
    {29, "rangeBHigh", S::RangeBound, nullptr},
    {30, "rangeBStart", S::RangeStart, nullptr},
    {31, "rangeBLength", S::RangeLength, nullptr},
    {32, "rangeBFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {33, "rangeBLawCount", S::RangeLawCount, nullptr},
    {34, "rangeBOutline", S::RangeOutline, nullptr},
    {35, "rangeCLow", S::RangeBound, nullptr},
    {36, "rangeCHigh", S::RangeBound, nullptr},
    {37, "rangeCStart", S::RangeStart, nullptr},
    {38, "rangeCLength", S::RangeLength, nullptr},
    {39, "rangeCFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {40, "rangeCLawCount", S::RangeLawCount, nullptr},
    {41, "rangeCOutline", S::RangeOutline, nullptr},
};
} // namespace scancommonplacements
using scancommonplacements::scanCommonPlacements;

} // namespace

// Takes the same arguments as the extern macro in the header. A base type with a comma between its
// template arguments would be split into two macro arguments.
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, ScanCommonDefinitions, ScanCommonDefinitions::Name)
// A new entry in the list yields its enumerator, class, extern line and instance; its row and its
// placement are added by hand.
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ScanCommonDefinitions::rows = scanCommonRows;
// The counts come from the arrays themselves, so an added placement needs no other change here.
// Its rows are the same array that the rows pointer above gives.
const DefinitionTable ScanCommonDefinitions::table = {"ScanNodeCommon", scanCommonRows, int(std::size(scanCommonRows)),
                                                      scanCommonPlacements, int(std::size(scanCommonPlacements))};

} // namespace hmi::model
