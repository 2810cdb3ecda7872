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

// The scan kind (0 to 3) that a view type implies for the scan it shows, or -1 for a view
// type that shows scans of more than one kind. A layout without files learns the kinds of
// its scans from its views by it. The views over beams in their true geometry or over the
// focal laws (0, 9, 17) need a phased-array scan; kinds 0 and 1 stand for each other
// wherever a scan is matched, so they give 0.
int scanKindOfViewType(int code);

// The unit texts by code, 0 to 46. Several codes share one text; codes 32 to 35 have
// none. Reports give the unit a column of five characters: no text is longer.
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

// The view kinds by type code, 0 to 46: what a layout's 2D view of that code tells the
// layout library about the data the layout was made for, and the name under which a user
// meets the kind (a source text for translation in the "hmi::model::ViewKind" context;
// null for kinds without a name of their own).
inline constexpr int viewTypeCodeCount = 47;
enum class LayoutViewAction {
    None,
    // The scan the view shows is of that scan kind (kinds 0 and 1 fit alike).
    MarkScanKind0,
    MarkScanKind1,
    MarkScanKind3,
    // The view belongs to the first (every file) or the second (encoded files) group.
    FirstViewGroup,
    SecondViewGroup
};
struct ViewKindRow
{
    int code;
    LayoutViewAction layoutAction;
    const char* kindName;
};
const std::array<ViewKindRow, viewTypeCodeCount>& viewKindTable();
// The action of a code; None above 31 and outside the table.
LayoutViewAction layoutViewAction(int code);
// The translated kind name of a code; empty where the kind has none.
QString viewKindName(int code);
inline constexpr char viewKindContext[] = "hmi::model::ViewKind";

} // namespace hmi::model
