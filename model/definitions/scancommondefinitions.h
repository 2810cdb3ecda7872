#pragma once
// The parameter definitions of the common scan class: the mode of the first law range,
// the level window (tolerance and its computed bounds), the computed bounds of the
// position window, and the four members that each of the three law-range groups repeats.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

namespace hmi::model {

struct ScanCommonDefinitions
{
    enum Row {
        RangeMode,
        LevelTolerance,
        LevelLow,
        LevelHigh,
        RangeStart,
        RangeLength,
        RangeFirstLaw,
        RangeLawCount,
        PositionLow,
        PositionHigh,
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
    // The default of the window bounds and the tolerance, kept in single precision.
    static constexpr float windowDefault = 10.0f;
};

namespace scancommon {

using namespace hmi::param;
template <typename Base, int Index>
using Definition = Defined<Base, ScanCommonDefinitions, Index>;

using RangeMode = Definition<ParameterLeaf<ValueLeaf<ScanCommonEnum>>, ScanCommonDefinitions::RangeMode>;
using LevelTolerance = Definition<ParameterLeaf<LengthLeaf>, ScanCommonDefinitions::LevelTolerance>;
// The computed members below are completed by the scan class, which computes them.
using LevelLow = Definition<DerivedLeaf<double>, ScanCommonDefinitions::LevelLow>;
using LevelHigh = Definition<DerivedLeaf<double>, ScanCommonDefinitions::LevelHigh>;
using RangeStart = Definition<DerivedLeaf<double>, ScanCommonDefinitions::RangeStart>;
using RangeLength = Definition<DerivedLeaf<double>, ScanCommonDefinitions::RangeLength>;
using RangeFirstLaw = Definition<ParameterLeaf<IntegerLeaf>, ScanCommonDefinitions::RangeFirstLaw>;
using RangeLawCount = Definition<DerivedLeaf<qint32>, ScanCommonDefinitions::RangeLawCount>;
using PositionLow = Definition<DerivedLeaf<double>, ScanCommonDefinitions::PositionLow>;
using PositionHigh = Definition<DerivedLeaf<double>, ScanCommonDefinitions::PositionHigh>;

} // namespace scancommon
} // namespace hmi::model
