#include "model/definitions/scancommondefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

constexpr float windowDefault = ScanCommonDefinitions::windowDefault;
// Upper limits of the position window, the level window and the level tolerance.
constexpr float positionHighest = 10000.0f;
constexpr float levelHighest = 200.0f;
constexpr float toleranceHighest = 100.0f;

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
};
static_assert(std::size(scanCommonRows) == ScanCommonDefinitions::RowCount);

using namespace scancommon;
using S = ScanCommonDefinitions;
// The scan class builds its other children itself; these are the ones defined here.
constexpr DefinitionPlacement scanCommonPlacements[] = {
    {4, "rangeModeA", S::RangeMode, &createDefinition<RangeMode>},
    {5, "levelTolerance", S::LevelTolerance, &createDefinition<LevelTolerance, true>},
    {6, "levelLow", S::LevelLow, nullptr},
    {7, "levelHigh", S::LevelHigh, nullptr},
    {12, "rangeAStart", S::RangeStart, nullptr},
    {13, "rangeALength", S::RangeLength, nullptr},
    {14, "rangeAFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {15, "rangeALawCount", S::RangeLawCount, nullptr},
    {21, "positionLow", S::PositionLow, nullptr},
    {22, "positionHigh", S::PositionHigh, nullptr},
    {30, "rangeBStart", S::RangeStart, nullptr},
    {31, "rangeBLength", S::RangeLength, nullptr},
    {32, "rangeBFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {33, "rangeBLawCount", S::RangeLawCount, nullptr},
    {37, "rangeCStart", S::RangeStart, nullptr},
    {38, "rangeCLength", S::RangeLength, nullptr},
    {39, "rangeCFirstLaw", S::RangeFirstLaw, &createDefinition<RangeFirstLaw>},
    {40, "rangeCLawCount", S::RangeLawCount, nullptr},
};

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, ScanCommonDefinitions, ScanCommonDefinitions::Name>;
VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const ScanCommonDefinitions::rows = scanCommonRows;
const DefinitionTable ScanCommonDefinitions::table = {"ScanNodeCommon", scanCommonRows, int(std::size(scanCommonRows)),
                                                      scanCommonPlacements, int(std::size(scanCommonPlacements))};

} // namespace hmi::model
