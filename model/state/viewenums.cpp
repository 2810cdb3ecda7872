/*
 * Answers questions about unit codes and view type codes from tables fixed at compile time. In the
 * unit and view kind tables the code is the index, so a lookup is a range test followed by one
 * array access. Codes outside a table are tolerated and give an empty text, a null row or a
 * neutral answer. The tests for zooming and box views, the CSV name and the action names all go
 * through viewKindRow, so they agree on which codes exist. A third table lists the views that can
 * be extracted, each with its layout and icon.
 */
#include "model/state/viewenums.h"

#include <QCoreApplication>

namespace hmi::model {

namespace {

// Texts shared by several codes are one constant each, so that equal texts are equal
// by construction.
constexpr char millimetres[] = "mm";
constexpr char inches[] = "in";
constexpr char percent[] = "%";
constexpr char decibels[] = "dB";
// The micro sign is written as its two UTF-8 bytes, so the text does not depend on the encoding of
// the source file. The hex escape ends at the s only because s is no hex digit; a letter from a to
// f there would be read as part of the escape.
constexpr char microseconds[] = "\xc2\xb5s";
// The degree sign as UTF-8 bytes; unitText decodes it.
constexpr char degrees[] = "\xc2\xb0";
constexpr char seconds[] = "s";
constexpr char laws[] = "laws";
constexpr char metres[] = "m";
// Ends in the UTF-8 bytes of the superscript two, as does the text for square inches.
constexpr char squareMillimetres[] = "mm\xc2\xb2";
constexpr char squareInches[] = "in\xc2\xb2";
constexpr char screenHeight[] = "%FSH";
constexpr char none[] = "";

// The position is the unit code, and the numbers at the right are the only help against a shift,
// as nothing checks the order. Several codes may share one text: 2, 3, 18 and 24 all give the
// percent sign, so a text cannot be turned back into its code. A list shorter than
// unitTextCodeCount would still compile and leave null pointers at the end.
constexpr std::array<const char*, unitTextCodeCount> unitTexts = {
    millimetres,             // 0
    inches,                  // 1
    percent,                 // 2
    percent,                 // 3
    decibels,                // 4
    decibels,                // 5
    decibels,                // 6
    microseconds,            // 7
    degrees,                 // 8
    millimetres,             // 9
    "m/s",                   // 10
    "in/\xc2\xb5s",          // 11
    "MHz",                   // 12
    "ns",                    // 13
    seconds,                 // 14
    "smpl",                  // 15
    laws,                    // 16
    "Hz",                    // 17
    percent,                 // 18
    microseconds,            // 19
    laws,                    // 20
    seconds,                 // 21
    degrees,                 // 22
    metres,                  // 23
    percent,                 // 24
    microseconds,            // 25
    degrees,                 // 26
    metres,                  // 27
    seconds,                 // 28
    laws,                    // 29
    inches,                  // 30
    metres,                  // 31
    none,                    // 32
    none,                    // 33
    none,                    // 34
    none,                    // 35
    squareMillimetres,       // 36
    squareInches,            // 37
    screenHeight,            // 38
    "mm/s",                  // 39
    squareMillimetres,       // 40
    squareInches,            // 41
    screenHeight,            // 42
    "st/mm",                 // 43
    "dB/mm",                 // 44
    "pts",                   // 45
    "V",                     // 46
};


// The actions the frame enables, by group of view kinds.
// The sector view draws the laws as rays: the box between two laws and two sound paths is
// its own (the true-geometry view makes it; the view without a class never exists).
constexpr const char* geometryActions[] = {"cursor_freehand", "cursor_cartesian", "cursor_angular",
                                           "cursor_angularbox", "cursor_rectbox", "view_overlay",
                                           "view_nbSkips", "annotation_rectbox", "view_exportToCSV"};
// Used by the A-scan, kind 1, and by kind 30, which has no view class.
constexpr const char* ascanActions[] = {"cursor_cartesian", "cursor_gate", "view_exportToCSV",
                                        "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan"};
// Belongs to kind 4 alone; kind 5 shares its CSV name but takes the shorter cursorActions.
constexpr const char* thicknessActions[] = {"view_exportToCSV", "cursor_cartesian", "cursor_freehand"};
// For kinds 14, 16 and 36. The list for frame images below holds the same four names and adds the
// frame extractor.
constexpr const char* exportImageActions[] = {"view_exportToCSV", "annotation_rectbox", "cursor_cartesian",
                                              "cursor_freehand"};
// The C-scan and the B-scan along the scan draw one column per frame along their first
// axis, the file's first encoder axis: a frame extractor there marks one frame.
constexpr const char* frameImageActions[] = {"view_exportToCSV", "annotation_rectbox", "cursor_cartesian",
                                             "cursor_freehand", "cursor_frameextractor"};
// The export list without the CSV export, for kinds 2, 28 and 37.
constexpr const char* imageActions[] = {"annotation_rectbox", "cursor_cartesian", "cursor_freehand"};
// The list shared by most kinds that have actions of their own, among them several without a view
// class, such as 15, 22 and 24.
constexpr const char* cursorActions[] = {"cursor_cartesian", "cursor_freehand"};
// For the focal law frame, kind 17, which still gains the zoom actions through its base class.
constexpr const char* frameActions[] = {"cursor_cartesian"};
// For kind 31 alone, the only list with the hyperbolic cursor.
constexpr const char* depthBandActions[] = {"cursor_freehand", "cursor_hyperbolic", "cursor_cartesian",
                                            "annotation_rectbox"};
// Every view has these; the zoom actions only where the view zooms.
constexpr const char* commonActions[] = {"cursor_delete", "cursor_link", "cursor_unlink", "annotation_delete"};
// Kept out of the lists above, because viewActionNames adds these two according to the base class
// of the kind.
constexpr const char* zoomActions[] = {"view_zoomin", "view_zoomout"};

// Takes the array by reference so that its length is deduced and cannot fall out of step with the
// names: thicknessActions gives a count of 3. The result points into the array and copies nothing,
// so the array must live as long as the list; the ones passed here are constants of this
// namespace.
template <std::size_t N>
constexpr CommandNameList listOf(const char* const (&names)[N])
{
    return {names, int(N)};
}
// The count of 0 keeps readers from touching the null pointer. A kind with this list still gets
// the common actions from viewActionNames.
constexpr CommandNameList noActions{nullptr, 0};

// Layout actions: kinds 0 and 1 are the phased-array scans, 3 the TOFD scans; a plan view
// of a sector scan has no meaning, so plan views mark the scan as of kind 1. Codes above
// 31 tell the library nothing.
using A = LayoutViewAction;
using B = ViewBaseClass;
using S = StyleKind;
using R = ViewBufferRule;
using G = ViewExtentGroup;
// clang-format off
constexpr std::array<ViewKindRow, viewTypeCodeCount> viewKinds = {{
    {0, A::MarkScanKind0, nullptr, "TrueGeometryView", B::ViewBase, S::XAxis, S::ZAxis, true, false, R::Frame, G::Default, "TrueGeometry", listOf(geometryActions)},
    {1, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "A-Scan"), "AScanView", B::ViewBase, S::MetalPathAxis, S::AmplitudeAxis, true, true, R::Trace, G::Default, "AScan", listOf(ascanActions)},
    {2, A::FirstViewGroup, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "B-Scan"), "BScanView", B::ScanImageView, S::SecondXAxis, S::MetalPathAxis, false, true, R::BScan, G::Default, "BScan", listOf(imageActions)},
    {3, A::FirstViewGroup, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View3", noActions},
    {4, A::FirstViewGroup, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Thickness B-Scan"), "ThicknessBScanView", B::ScanImageView, S::YAxis, S::MetalPathAxis, false, true, R::DepthSection, G::Default, "ThicknessBScan", listOf(thicknessActions)},
    {5, A::FirstViewGroup, nullptr, "GatedScanViewKind5", B::BufferedPositionImageView, S::YAxis, S::MetalPathAxis, false, true, R::FilledDepthSection, G::Default, "ThicknessBScan", listOf(cursorActions)},
    {6, A::FirstViewGroup, nullptr, "GatedScanViewKind6", B::AlternateViewBase, S::YAxis, S::MetalPathAxis, false, true, R::Trace, G::Default, "GatedScan", listOf(cursorActions)},
    {7, A::MarkScanKind1, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "C-Scan"), "CScanView", B::ScanImageView, S::YAxis, S::XAxis, false, true, R::Plan, G::Plan, "CScan", listOf(frameImageActions)},
    {8, A::SecondViewGroup, nullptr, "MetalPathScanView", B::ScanImageView, S::YAxis, S::MetalPathAxis, false, true, R::DepthSection, G::Default, "MetalPathScan", listOf(frameImageActions)},
    {9, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View9", listOf(geometryActions)},
    {10, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View10", noActions},
    {11, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View11", noActions},
    {12, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View12", noActions},
    {13, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View13", noActions},
    {14, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Top View"), "TopView", B::ScanImageView, S::YAxis, S::XAxis, false, false, R::ExtentByPositions, G::Top, "TopView", listOf(exportImageActions)},
    {15, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View15", listOf(cursorActions)},
    {16, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "End View"), "EndView", B::ScanImageView, S::YAxis, S::ZAxis, false, false, R::ExtentByPositions, G::End, "EndView", listOf(exportImageActions)},
    {17, A::MarkScanKind1, nullptr, "FocalLawFrameView", B::ScanImageView, S::MetalPathAxis, S::FocalLawAxis, false, true, R::Frame, G::Default, "FocalLawFrame", listOf(frameActions)},
    {18, A::FirstViewGroup, nullptr, "LineTraceView", B::AlternateViewBase, S::YAxis, S::MetalPathAxis, false, true, R::Trace, G::Default, "LineTrace", listOf(cursorActions)},
    {19, A::MarkScanKind1, nullptr, "LineCScanView", B::LineSliceView, S::YAxis, S::XAxis, false, false, R::LineSlice, G::Plan, "LineCScan", noActions},
    {20, A::None, nullptr, "LineEndView", B::LineSliceView, S::YAxis, S::ZAxis, false, false, R::LineSlice, G::End, "LineEndView", listOf(cursorActions)},
    {21, A::None, nullptr, "LineTopView", B::LineSliceView, S::YAxis, S::XAxis, false, false, R::LineSlice, G::Top, "LineTopView", noActions},
    {22, A::SecondViewGroup, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View22", listOf(cursorActions)},
    {23, A::None, nullptr, "LineDepthTraceView", B::AlternateViewBase, S::YAxis, S::ZAxis, false, true, R::Trace, G::Default, "LineDepthTrace", listOf(cursorActions)},
    {24, A::FirstViewGroup, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View24", listOf(cursorActions)},
    {25, A::None, nullptr, "SliceCScanView", B::CursorSliceView, S::YAxis, S::XAxis, false, false, R::Slice, G::Plan, "SliceCScan", noActions},
    {26, A::SecondViewGroup, nullptr, "ScaledScanView", B::BufferedPositionImageView, S::YAxis, S::MetalPathAxis, false, true, R::FilledDepthSection, G::Default, "ScaledScan", listOf(cursorActions)},
    {27, A::None, nullptr, "FilledDepthView", B::BufferedPositionImageView, S::YAxis, S::ZAxis, false, true, R::FilledDepthSection, G::Default, "FilledDepth", listOf(cursorActions)},
    {28, A::None, nullptr, "SliceTopView", B::CursorSliceView, S::YAxis, S::XAxis, false, false, R::Slice, G::Top, "SliceTopView", listOf(imageActions)},
    {29, A::None, nullptr, "SliceEndView", B::CursorSliceView, S::YAxis, S::ZAxis, false, false, R::Slice, G::End, "SliceEndView", listOf(cursorActions)},
    {30, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View30", listOf(ascanActions)},
    {31, A::MarkScanKind3, nullptr, "DepthBandView", B::ScanImageView, S::YAxis, S::ZAxis, false, true, R::DepthSection, G::Default, "DepthBand", listOf(depthBandActions)},
    {32, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View32", noActions},
    {33, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View33", noActions},
    {34, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View34", noActions},
    {35, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View35", noActions},
    {36, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged C-Scan"), "MergedCScanView", B::ScanImageView, S::YAxis, S::XAxis, false, false, R::Plan, G::MergedPlan, "MergedCScan", listOf(exportImageActions)},
    {37, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged Top View"), "MergedTopView", B::ScanImageView, S::YAxis, S::XAxis, false, false, R::ExtentByPositions, G::MergedTop, "MergedTopView", listOf(imageActions)},
    {38, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View38", noActions},
    {39, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View39", noActions},
    {40, A::None, nullptr, "ElementIndexView", B::CursorSliceView, S::YAxis, S::XAxis, false, false, R::Slice, G::Plan, "ElementIndex", noActions},
    {41, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::MergedTop, "View41", noActions},
    {42, A::None, nullptr, nullptr, B::None, noAxis, noAxis, false, false, R::None, G::Default, "View42", noActions},
    {43, A::None, nullptr, "LawAmplitudeView", B::LineChartViewBase, S::FocalLawAxis, S::AmplitudeAxis, false, true, R::LineValues, G::LineChart, "LawAmplitude", noActions},
    {44, A::None, nullptr, "LawAmplitudeViewB", B::LineChartViewBase, S::FocalLawAxis, S::AmplitudeAxis, false, true, R::LineValues, G::LineChart, "LawAmplitudeB", noActions},
    {45, A::None, nullptr, "LawMetalPathView", B::LineChartViewBase, S::FocalLawAxis, S::MetalPathAxis, false, true, R::LineValues, G::LineChart, "LawMetalPath", noActions},
    {46, A::None, nullptr, "GeometryViewKind46", B::LawMetalPathView, S::FocalLawAxis, S::MetalPathAxis, false, true, R::LineValues, G::LineChart, nullptr, noActions},
}};
// clang-format on

constexpr bool codesInOrder()
{
    // The lookups use the code as an index and do not search, so each row has to stand at the
    // position of its own code. If row 12 were removed, index 12 would hold code 13 and the
    // function would return false.
    for (std::size_t i = 0; i < viewKinds.size(); ++i)
        if (viewKinds[i].code != int(i))
            return false;
    return true;
}
// Evaluated by the compiler, so a misplaced row stops the build instead of giving a view the data
// of its neighbour.
static_assert(codesInOrder(), "the catalogue is indexed by type code");

// These are the eight kinds that have a translatable name in viewKinds, with the same texts, so a
// name changed there has to change here too. The order is not that of the codes; an entry has to
// be found by its second field, not by index. Paths that begin with :/ are Qt resources and have
// to be built into the program. Two icons serve twice: the top view shares its icon with the
// C-scan, and the merged top view with the merged C-scan.
constexpr std::array<ViewExtractEntry, viewExtractEntryCount> extractEntries = {{
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "A-Scan"), 1, ":/default_view_layouts/1AH.xml", 3, ":/icons/menus/scans/A_scan.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "B-Scan"), 2, ":/default_view_layouts/1BV.xml", 3, ":/icons/menus/scans/B_scan.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Top View"), 14, ":/default_view_layouts/1TOPH.xml", 6, ":/icons/menus/scans/top.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged Top View"), 37, ":/default_view_layouts/1MERGEDTOPH.xml", 6, ":/icons/menus/scans/mergedtop.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "End View"), 16, ":/default_view_layouts/1ENDH.xml", 6, ":/icons/menus/scans/end.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "C-Scan"), 7, ":/default_view_layouts/1CSCANH.xml", 5, ":/icons/menus/scans/top.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Thickness B-Scan"), 4, ":/default_view_layouts/1THICKNESSB.xml", 5, ":/icons/menus/scans/D_scan.png"},
    {QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged C-Scan"), 36, ":/default_view_layouts/1MERGEDCSCANH.xml", 5, ":/icons/menus/scans/mergedtop.png"},
}};

} // namespace

// Gives the scan kind a view needs, or -1 when the view demands none. Code 7 is marked for kind 1
// and returns 1, and code 31 returns 3. The A-scan, code 1, carries no mark and returns -1, as do
// the kinds that only name a view group. Codes outside 0 to 31 come back from layoutViewAction as
// None and so end at -1 too.
int scanKindOfViewType(int code)
{
    // The same rows that tell the layout library which scans a layout needs, so that a
    // layout it offers is one whose scans fit: a C-scan needs a phased-array scan, the TOFD
    // view a pitch-catch one.
    switch (layoutViewAction(code)) {
    // Only code 0 carries this mark; codes 7, 17 and 19 carry the one for kind 1, and code 31
    // alone the one for kind 3.
    case LayoutViewAction::MarkScanKind0:
        return 0;
    case LayoutViewAction::MarkScanKind1:
        return 1;
    case LayoutViewAction::MarkScanKind3:
        return 3;
    default:
        // The view over focal laws that has no class of its own.
        return code == 9 ? 0 : -1;
    }
}

// Hands out the table itself, not a copy. The entries are UTF-8 bytes, so a caller has to decode
// them as unitText does.
const std::array<const char*, unitTextCodeCount>& unitTextTable()
{
    return unitTexts;
}

// An unknown code gives a null QString instead of an error, so callers may pass a code straight
// from a file.
QString unitText(int code)
{
    if (code < 0 || code >= unitTextCodeCount)
        return QString();
    // The decoding has to be UTF-8: read as Latin-1, the two bytes of the degree sign would turn
    // into two characters.
    return QString::fromUtf8(unitTexts[std::size_t(code)]);
}

// Gives the whole table for walking over all kinds; index and type code are the same, as the
// static_assert above proves.
const std::array<ViewKindRow, viewTypeCodeCount>& viewKindTable()
{
    return viewKinds;
}

// Returns null only for a code outside the table. Kinds without a view class, such as 3, still
// have a row, so a caller that wants to create a view has to look at the class name as well. The
// pointer refers to a constant and stays valid for the whole run.
const ViewKindRow* viewKindRow(int code)
{
    // The test comes before the conversion to an unsigned index, where a negative code would
    // become a huge number.
    if (code < 0 || code >= viewTypeCodeCount)
        return nullptr;
    return &viewKinds[std::size_t(code)];
}

// Uses a narrower limit than the other lookups: code 36 has a row but gives None here. The rows
// above 31 hold None as well, so limit and table agree; an action entered in such a row would have
// no effect through this function.
LayoutViewAction layoutViewAction(int code)
{
    if (code < 0 || code > 31)
        return LayoutViewAction::None;
    return viewKinds[std::size_t(code)].layoutAction;
}

// Empty for an unknown code and also for a known kind without a name, such as 0. The text is
// translated at each call, so it follows a translator installed later.
QString viewKindName(int code)
{
    if (code < 0 || code >= viewTypeCodeCount || !viewKinds[std::size_t(code)].kindName)
        return QString();
    // The context has to equal the one written in the QT_TRANSLATE_NOOP marks; on a mismatch Qt
    // finds no translation and returns the source text.
    return QCoreApplication::translate(viewKindContext, viewKinds[std::size_t(code)].kindName);
}

// The name is fixed and not translated. It does not identify a kind, since 4 and 5 share
// ThicknessBScan.
QString viewCsvName(int code)
{
    const ViewKindRow* row = viewKindRow(code);
    // The condition covers both ways to have no name: a code outside the table, and kind 46, whose
    // name is null.
    return row && row->csvName ? QString::fromLatin1(row->csvName) : QString();
}

// Tests for this exact base class value: kind 2 zooms, while kind 5 does not, because its row
// names BufferedPositionImageView.
bool isZoomCapableViewType(int code)
{
    const ViewKindRow* row = viewKindRow(code);
    return row && row->base == ViewBaseClass::ScanImageView;
}

// True for 14, 21 and 28 in the top group and for 16, 20 and 29 in the end group. The merged top
// view, 37, has a group of its own and does not count.
bool isBoxViewType(int code)
{
    const ViewKindRow* row = viewKindRow(code);
    return row && (row->extentGroup == ViewExtentGroup::Top || row->extentGroup == ViewExtentGroup::End);
}

// Collects the kind's own actions, then the zoom actions, then the common ones. Kind 17 gives
// seven names: cursor_cartesian, the two zoom actions and the four common ones. The kinds' own
// lists share no name with the other two, so no name appears twice.
QStringList viewActionNames(int code)
{
    QStringList names;
    const auto append = [&names](CommandNameList list) {
        for (int i = 0; i < list.count; ++i)
            names << QString::fromLatin1(list.names[i]);
    };
    // An unknown code has no row and adds nothing here.
    if (const ViewKindRow* row = viewKindRow(code))
        append(row->actions);
    if (isZoomCapableViewType(code))
        append(listOf(zoomActions));
    // Stands outside the tests, so even an unknown code returns these four names and the result is
    // never empty.
    append(listOf(commonActions));
    return names;
}

// Hands out the constant table in its written order, with the names still untranslated; a caller
// that shows them has to translate them.
const std::array<ViewExtractEntry, viewExtractEntryCount>& viewExtractEntries()
{
    return extractEntries;
}

} // namespace hmi::model
