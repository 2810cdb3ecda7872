#pragma once
// A cursor's readings are shown as the model's leaves of the same quantity show theirs:
// a row takes the unit and decimals of that quantity's leaf class, so that a length read
// at a point looks like a length set on the part or the scan.
//
//     shownAs(Row("StateModel::PathDistance"), LeafClassId::Length)   // "40.00 mm"

#include "model/definitions/definitionrow.h"
#include "param/leafclasses.h"

namespace hmi::model {

constexpr DefinitionRow shownAs(const DefinitionRow& row, hmi::param::LeafClassId quantity)
{
    const auto& shown = hmi::param::leafClassRow(quantity);
    return row.unit(shown.unit).decimals(shown.decimals);
}

// The unit alone, for a reading whose class fixes its own decimals.
constexpr DefinitionRow inUnitOf(const DefinitionRow& row, hmi::param::LeafClassId quantity)
{
    return row.unit(hmi::param::leafClassRow(quantity).unit);
}

} // namespace hmi::model
