#pragma once
// The enumerations of the view and cursor state, and the short unit texts that reports
// show beside values of view settings, looked up by code.
//
// The five view-settings enumerations are rows of the parameter core's catalogue
// (ViewSettingsEnumA to ViewSettingsEnumE, with 8, 4, 5, 3 and 46 values); like every
// catalogued enumeration they stream as one signed 32-bit integer, and a value outside
// their range is kept as it is and shown in the "(BAD)" form. Cursor kinds are the
// catalogue's CursorPrimaryEnum.

#include "model/state/style.h"
#include "param/enumcatalogue.h"

#include <QString>
#include <QStringList>

#include <array>

namespace hmi::model {

using CursorKind = hmi::param::CursorPrimaryEnum;

// The scan kind (0 to 3) that a view type implies for the scan it shows, or -1 for a view
// type that shows scans of more than one kind. A layout without files learns the kinds of
// its scans from its views by it, as the layout library does (layoutViewAction): the views
// over beams in their true geometry (0, and 9) give 0, the plan views and the focal-law
// frame (7, 17, 19) 1 (kinds 0 and 1 stand for each other wherever a scan is matched), the
// TOFD view (31) 3.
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

// The catalogue of the view kinds by type code, 0 to 46: the class a view of that code is
// made of and what that class hands its base (axis styles, construction flags, buffer-size
// rule, extent group); what a layout's 2D view of that code tells the layout library about
// the data the layout was made for; the name under which a user meets the kind (a source
// text for translation in the "hmi::model::ViewKind" context; null for kinds without a
// name of their own); the short name of its default CSV file names; and the view actions
// the frame enables for it, as command names. The view library keeps the makers of the
// classes by code; the layout library reads the rest without it.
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
// The nearest intermediate base of a view class; None for a code without a class.
enum class ViewBaseClass {
    None,
    ViewBase,
    ScanImageView,
    BufferedPositionImageView,
    CursorSliceView,
    AlternateViewBase,
    LineSliceView,
    LineChartViewBase,
    LawMetalPathView
};
// How a view kind sizes its pixel values and its raw block after a layout change, by the
// data dimensions: E the lateral extent, P the positions shown, S the samples of one
// A-scan, N the lines (laws) per position, F the frame count (count, bytes):
// ExtentByPositions E x P, 2 E P (S becomes E); Slice E x P, 2 E (S becomes E);
// LineSlice N x E, 2 E; Trace S x N, 2 S; Frame N x S, 2 N S; DepthSection P x S, 2 P S;
// FilledDepthSection P x S in the background colour, 2 S; BScan F x S, 2 F S; Plan P x N,
// 2 P N; LineValues unchanged, 2 N.
enum class ViewBufferRule {
    None,
    ExtentByPositions,
    Slice,
    LineSlice,
    Trace,
    Frame,
    DepthSection,
    FilledDepthSection,
    BScan,
    Plan,
    LineValues
};
// The procedure by which the view base computes a kind's lateral extent; Default is 1.
enum class ViewExtentGroup { Default, LineChart, Top, End, Plan, MergedTop, MergedPlan };
// A list of command names.
struct CommandNameList
{
    const char* const* names;
    int count;
};
// The style kind of a row without an axis (a code without a class): it names no axis.
inline constexpr StyleKind noAxis = StyleKind(1);
struct ViewKindRow
{
    int code;
    LayoutViewAction layoutAction;
    const char* kindName;
    // The view class's name; null for a code no view class carries.
    const char* className;
    ViewBaseClass base;
    StyleKind firstAxis;
    StyleKind secondAxis;
    // The construction flags: the scan axis is encoded (kept only while the encoder
    // setup's mode is 1 or 2), and the cursors' style flag.
    bool scanAxisEncoded;
    bool cursorStyleFlag;
    ViewBufferRule bufferRule;
    ViewExtentGroup extentGroup;
    // Null for code 46, beyond the list of CSV names.
    const char* csvName;
    CommandNameList actions;
};
const std::array<ViewKindRow, viewTypeCodeCount>& viewKindTable();
// The row of a code; null outside 0 to 46.
const ViewKindRow* viewKindRow(int code);
// The action of a code; None above 31 and outside the table.
LayoutViewAction layoutViewAction(int code);
// The translated kind name of a code; empty where the kind has none.
QString viewKindName(int code);
inline constexpr char viewKindContext[] = "hmi::model::ViewKind";
// The short kind name of a code's default CSV file names (codes 0 to 45); empty beyond.
QString viewCsvName(int code);
// Whether a code's views zoom: the scan image views, not the position-image views.
bool isZoomCapableViewType(int code);
// Whether a code's views show the strongest samples of a box (the kinds whose columns
// span a box, extent groups top and end): the cursor such a view makes for itself is a
// box, not a point.
bool isBoxViewType(int code);
// Every view action the frame enables for a view of the code: the kind's own ones, the
// zoom actions where it zooms, and the cursor and annotation actions every view has.
QStringList viewActionNames(int code);

// The frame's "Extract From" entries: the name (the kind's), the type code of the view
// made, its default layout file, the cursor kind the entry uses for a new cursor where the
// view's own rule names none, and the entry's icon.
struct ViewExtractEntry
{
    const char* menuText;
    int code;
    const char* layoutFile;
    int cursorKind;
    const char* iconPath;
};
inline constexpr int viewExtractEntryCount = 8;
const std::array<ViewExtractEntry, viewExtractEntryCount>& viewExtractEntries();

} // namespace hmi::model
