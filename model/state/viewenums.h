#pragma once
// The enumerations of the view and cursor state, and the short unit texts that reports
// show beside values of view settings, looked up by code.
//
// The five view-settings enumerations are rows of the parameter core's catalogue
// (ViewSettingsEnumA to ViewSettingsEnumE, with 8, 4, 5, 3 and 46 values); like every
// catalogued enumeration they stream as one signed 32-bit integer, and a value outside
// their range is kept as it is and shown in the "(BAD)" form. Cursor kinds are the
// catalogue's CursorPrimaryEnum.

#include "param/enumcatalogue.h"

#include <QString>

#include <array>

namespace hmi::model {

using CursorKind = hmi::param::CursorPrimaryEnum;

// The unit texts by code, 0 to 46. Several codes share one text; codes 32 to 35 have
// none.
inline constexpr int unitTextCodeCount = 47;
const std::array<const char*, unitTextCodeCount>& unitTextTable();
// The text of a code; empty outside the table.
QString unitText(int code);

// The smallest width of a view range, in its stored unit: the default upper end of a
// range and the lower limit of its width.
inline constexpr double rangeUnitMinimum = 1.0;
// The default of a range end: 0 for the low end, the smallest width for the high end.
constexpr double rangeEndDefault(bool lowEnd)
{
    return lowEnd ? 0.0 : rangeUnitMinimum;
}

} // namespace hmi::model
