/*
 * Holds, as constant data, the main window's commands and their places in popups, menus and tool
 * bars; no action, menu or connection is made here. The command rows are the base: the popup,
 * cursor group, menu and tool bar tables refer to them by name. Those references are plain strings
 * that the compiler does not check, so a renamed command has to be changed in each table that
 * mentions it, and in other code that asks for it, such as the annotations dock. Callers read the
 * tables through the accessors at the end, which hand out references and copy nothing.
 */
#include "app/commandtable.h"

#include <QString>

namespace hmi::app {

// QT_TRANSLATE_NOOP yields its text unchanged, so the tables hold the source texts and nothing is
// translated while they are built. Whoever shows a text has to translate it at that moment, with
// this same context string; another context would not find the entry. Because the result is still
// a string literal, it can be joined to a neighbouring literal, which the submenu entries below
// rely on.
#define VORLAN_COMMAND_TEXT(text) QT_TRANSLATE_NOOP("hmi::app::VorlanMainWindow", text)

namespace {

using K = CommandKind;
using C = CommandConnection;
// UnknownKey stands for no standard shortcut. Two of the rows that use it give a key as text
// instead: "Ctrl+T" for layout_addTabSheet and "Ctrl+I" for view_exportToPNG. Six file commands
// have a real standard key, whose actual keys Qt chooses by platform.
constexpr QKeySequence::StandardKey noKey = QKeySequence::UnknownKey;
// In the rows below, a command that starts enabled belongs to NoGroup. The reverse does not hold:
// layout_splitHor, layout_splitVert and layout_deleteArea are in NoGroup too, yet start disabled.
constexpr unsigned en = Enabled;
// The start state of the rows in FileGroup, ViewGroup and CursorGroup, without exception. A new
// row in one of these groups should start the same way, or it would be offered before there is a
// file, view or cursor to work on.
constexpr unsigned dis = Disabled;
// Joined to the start state with a bitwise or, as in "dis | chk". It appears on plain actions and
// on one menu action, view3d_options, but not on a choice or a spin box.
constexpr unsigned chk = Checkable;
// Used by one row, view_fixedaspectratio, as "dis | chk | on": it starts ticked although it cannot
// be used yet. It goes together with chk, since Qt ignores the checked state of an action that is
// not checkable.
constexpr unsigned on = Checked;

// A short name for the tables only, removed again after the last of them so that it cannot disturb
// a template parameter or other use of the letter. It expands to the longer macro where it is
// used, not where it is defined, so that macro must stay defined down to the last table.
#define T VORLAN_COMMAND_TEXT
// Each row gives twelve values by position. Several neighbours are plain C strings, so two swapped
// texts still compile. The name is the key and must be unique; the text need not be, as "Skips"
// and "&Properties" each occur twice. The last two values belong together: a C::Window row names
// its slot, while C::Elsewhere and C::Host rows have null there. The slot is text with its
// parentheses, so a misspelt one is not noticed by the compiler. An ampersand in a text marks the
// mnemonic letter, as usual in Qt.
const QVector<CommandRow> commandTableRows = {
    // File commands.
    {"file_newFile", T("&New File"), nullptr, ":/icons/menus/file/new.png", QKeySequence::New, nullptr, nullptr, K::Action, en, NoGroup, "slotNewFile()", C::Window},
    {"file_openFile", T("&Open File ..."), nullptr, ":/icons/menus/file/open.png", QKeySequence::Open, nullptr, nullptr, K::Action, en, NoGroup, "slotOpenFile()", C::Window},
    {"file_openRecentFile", T("&Recents Files"), nullptr, ":/icons/menus/file/openrecent.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"file_openReferenceAScan", T("&Import Reference A-Scan..."), nullptr, ":/icons/menus/file/openreference.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotOpenRefAScanFile()", C::Window},
    {"file_clearfilehistory", T("Clear &history"), T("Clear history"), nullptr, noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotClearHistoryRecentFile()", C::Window},
    {"file_clearsessionhistory", T("Clear &history"), T("Clear history"), nullptr, noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotClearHistoryRecentSession()", C::Window},
    {"file_loadSession", T("&Load Session..."), nullptr, ":/icons/menus/file/open.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotLoadSession()", C::Window},
    {"file_openRecentSession", T("Recent Sess&ions"), nullptr, ":/icons/menus/file/openrecent.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"file_saveSession", T("Save Sessio&n..."), nullptr, ":/icons/menus/file/saveas.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotSaveSession()", C::Window},
    {"file_saveFile", T("&Save File"), nullptr, ":/icons/menus/file/save.png", QKeySequence::Save, nullptr, nullptr, K::Action, dis, FileGroup, "slotSaveCurrentFile()", C::Window},
    {"file_saveAsFile", T("Save &As..."), nullptr, ":/icons/menus/file/saveas.png", QKeySequence::SaveAs, nullptr, nullptr, K::Action, dis, FileGroup, "slotSaveAsCurrentFile()", C::Window},
    // Connected by the current sheet.
    {"export_generate", T("&Export to CSV..."), nullptr, ":/icons/menus/file/reportcsv.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    {"export_annotation_csv", T("&Export Annotation table to CSV..."), nullptr, ":/icons/menus/file/reportcsv.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    {"file_selectProduct", T("Select Target &Product..."), nullptr, ":/icons/tabs/device.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotSelectTargetProduct()", C::Window},
    {"file_closeFile", T("&Close File"), nullptr, ":/icons/menus/file/close.png", QKeySequence::Close, nullptr, nullptr, K::Action, dis, FileGroup, "slotCloseCurrentFile()", C::Window},
    {"file_closeApp", T("E&xit"), nullptr, ":/icons/menus/exit.png", QKeySequence::Quit, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Host},
    // Edit commands.
    {"edit_preference", T("&Preferences..."), nullptr, ":/icons/menus/preference.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotShowPreferenceDialog()", C::Window},
    {"edit_annotpreference", T("Annotations Columns..."), nullptr, ":/icons/menus/measurements/annotationscolumn.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotShowAnnotationPreferenceDialog()", C::Window},
    {"edit_annotproperties", T("Defect Zone..."), nullptr, ":/icons/menus/preference.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotShowAnnotationPropertieDialog()", C::Window},
    {"edit_palettes", T("&Palettes..."), nullptr, ":/icons/menus/views/paletteeditor.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotShowPalettesDialog()", C::Window},
    // Layout and sheet commands.
    {"layout_saveSheet", T("Save sheet..."), nullptr, ":/icons/menus/file/save.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    // The three stay disabled until a sheet can split its panes (it is one pane so far);
    // then enabled, connected by the sheet.
    {"layout_splitHor", T("Add &Horizontal Splitter"), nullptr, ":/icons/menus/layouts/addhorizonsplitter.png", noKey, nullptr, nullptr, K::Action, dis, NoGroup, nullptr, C::Elsewhere},
    {"layout_splitVert", T("Add &Vertical Splitter"), nullptr, ":/icons/menus/layouts/addverticalsplitter.png", noKey, nullptr, nullptr, K::Action, dis, NoGroup, nullptr, C::Elsewhere},
    {"layout_deleteArea", T("Delete &Area"), nullptr, ":/icons/menus/layouts/deletearea.png", noKey, nullptr, nullptr, K::Action, dis, NoGroup, nullptr, C::Elsewhere},
    {"layout_addTabSheet", T("Add a &new sheet"), nullptr, ":/icons/menus/add.png", noKey, "Ctrl+T", nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"layout_copyTabSheet", T("Dupli&cate this sheet"), nullptr, ":/icons/menus/duplicate.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"layout_clearTabSheet", T("Cle&ar this sheet"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"layout_removeTabSheet", T("&Delete this sheet"), nullptr, ":/icons/menus/remove.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"layout_renameTabSheet", T("&Rename this sheet"), nullptr, ":/icons/menus/edit.png", noKey, nullptr, nullptr, K::Action, en, NoGroup, nullptr, C::Elsewhere},
    {"layout_renameFile", T("Rename..."), nullptr, ":/icons/menus/edit.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    {"layout_deleteFile", T("Delete..."), nullptr, ":/icons/menus/remove.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    // 3D view commands.
    {"view3d_type", T("Display Mode"), nullptr, nullptr, noKey, nullptr, nullptr, K::Choice, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showAxis", T("&Axes"), nullptr, ":/icons/menus/views/showaxises.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_wireMode", T("&Wire Mode"), nullptr, ":/icons/menus/views/showwireframe.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showDim", T("&Dimensions"), nullptr, ":/icons/menus/views/showdimensions.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showElements", T("&Elements"), nullptr, ":/icons/menus/views/showelements.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showExitPoint", T("E&xit Point"), nullptr, ":/icons/menus/views/showexitpoints.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showScanArea", T("W&indow"), nullptr, ":/icons/menus/views/showscan.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showWedge", T("&Wedge"), nullptr, ":/icons/menus/views/showwedge.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showPart", T("&Part"), nullptr, ":/icons/tabs/part.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_showScanAxis", T("&Scan Axis"), nullptr, ":/icons/menus/views/showscanaxis.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_nbSkips", T("Skips"), nullptr, ":/icons/menus/views/verticalgrid.png", noKey, nullptr, nullptr, K::SpinBox, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view3d_options", T("3D &Options"), nullptr, ":/icons/menus/views/showwedge.png", noKey, nullptr, nullptr, K::MenuAction, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    // View commands.
    {"view_viewproperties", T("&Properties"), nullptr, ":/icons/menus/edit.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, "slotViewDisplayProperties()", C::Window},
    {"view_cursorproperties", T("&Properties"), nullptr, ":/icons/menus/edit.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, "slotCursorDisplayProperties()", C::Window},
    {"view_rulertop", T("&Top Ruler"), nullptr, ":/icons/menus/views/topruler.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_rulerbottom", T("&Bottom Ruler"), nullptr, ":/icons/menus/views/bottomruler.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_rulerleft", T("&Left Ruler"), nullptr, ":/icons/menus/views/leftruler.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_rulerright", T("&Right Ruler"), nullptr, ":/icons/menus/views/rightruler.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_rulercircular", T("&Circular Ruler"), nullptr, ":/icons/menus/views/circularruler.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_gridhorizontal", T("&Horizontal Grid"), nullptr, ":/icons/menus/views/horizontalgrid.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_gridvertical", T("&Vertical Grid"), nullptr, ":/icons/menus/views/verticalgrid.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_griddots", T("&Dots Grid"), nullptr, ":/icons/menus/views/dotsgrid.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_zoomin", T("Zoom &In"), nullptr, ":/icons/menus/views/zoomin.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_zoomout", T("Zoom &Out"), nullptr, ":/icons/menus/views/zoomout.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_rulers", T("&Rulers"), nullptr, ":/icons/menus/views/rulers.png", noKey, nullptr, nullptr, K::MenuAction, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_overlay", T("&Overlay"), T("Part &Overlay"), ":/icons/menus/views/partoverlay.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_fixedaspectratio", T("&Keep Aspect Ratio"), T("Aspect-Ratio Mode"), ":/icons/menus/views/fixedaspectratio.png", noKey, nullptr, nullptr, K::Action, dis | chk | on, ViewGroup, nullptr, C::Elsewhere},
    {"view_palette", T("Palette"), nullptr, ":/icons/menus/views/palette.png", noKey, nullptr, nullptr, K::Choice, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_paletteposition", T("Palette position"), nullptr, ":/icons/menus/views/paletteposition.png", noKey, nullptr, nullptr, K::Choice, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_tag", T("&Measure"), T("Measure"), ":/icons/menus/views/showviewtag.png", noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_depthAmpl", T("Depth/Amplitude"), nullptr, ":/icons/menus/views/depthval.png", noKey, nullptr, nullptr, K::Choice, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_rotate", T("Rotate"), nullptr, ":/icons/menus/views/rotation.png", noKey, nullptr, nullptr, K::Choice, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_nbSkips", T("Skips"), nullptr, ":/icons/menus/views/verticalgrid.png", noKey, nullptr, nullptr, K::SpinBox, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_recordedcurve", T("Recorded &Curve"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_computedcurve", T("Co&mputed Curve"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    {"view_correctioncurve", T("Correction C&urve"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, dis | chk, ViewGroup, nullptr, C::Elsewhere},
    // Cursor and annotation commands.
    {"cursor_cartesian", T("&Cartesian"), nullptr, ":/icons/menus/cursors/addcartesian.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_angular", T("&Angular"), nullptr, ":/icons/menus/cursors/addangular.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_frameextractor", T("Frame &Extractor"), nullptr, ":/icons/menus/cursors/addframeextractor.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_gate", T("&Gate"), nullptr, ":/icons/menus/cursors/addgate.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_freehand", T("&Freehand"), nullptr, ":/icons/menus/cursors/addfreehand.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_angularbox", T("A&ngular Box"), nullptr, ":/icons/menus/cursors/addangularbox.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_rectbox", T("Extraction &Box"), nullptr, ":/icons/menus/cursors/addrectangularbox.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_hyperbolic", T("&Hyperbolic"), nullptr, ":/icons/menus/cursors/addhyperbolic.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_recordcurve", T("&Record Curve Point"), nullptr, ":/icons/menus/cursors/addgate.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_delete", T("&Delete Cursor"), nullptr, ":/icons/menus/cursors/deletecursor.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_link", T("&Link to..."), nullptr, ":/icons/menus/cursors/link.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_unlink", T("&Unlink"), nullptr, ":/icons/menus/cursors/unlink.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursor_all", T("Add &Cursor"), nullptr, ":/icons/menus/cursors/addcartesian.png", noKey, nullptr, nullptr, K::MenuAction, dis, CursorGroup, nullptr, C::Elsewhere},
    {"annotation_rectbox", T("Add &Annotation"), nullptr, ":/icons/menus/measurements/addannotations.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"annotation_delete", T("&Delete Annotation"), nullptr, ":/icons/menus/measurements/deleteannotations.png", noKey, nullptr, nullptr, K::Action, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursorprop_lock", T("&Lock"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, dis | chk, CursorGroup, nullptr, C::Elsewhere},
    {"cursorprop_color", T("Color"), nullptr, ":/icons/menus/views/palette.png", noKey, nullptr, nullptr, K::Choice, dis, CursorGroup, nullptr, C::Elsewhere},
    {"cursorprop_triggeredby", T("Triggered By"), nullptr, ":/icons/menus/views/triggeredby.png", noKey, nullptr, nullptr, K::Choice, dis, CursorGroup, nullptr, C::Elsewhere},
    // Export, report, preference and help commands.
    {"view_exportToCSV", T("&Export to CSV..."), nullptr, ":/icons/menus/file/reportcsv.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_exportToPNG", T("&Export Image..."), nullptr, ":/icons/menus/file/reportpng.png", noKey, "Ctrl+I", "Export Image", K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_saveReferenceAScan", T("&Save Reference A-Scan..."), nullptr, ":/icons/menus/file/reportcsv.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    {"view_saveEnvelopeToRefAScan", T("&Save Envelope To Ref. A-Scan"), nullptr, ":/icons/menus/file/reportcsv.png", noKey, nullptr, nullptr, K::Action, dis, ViewGroup, nullptr, C::Elsewhere},
    // Connected by the current sheet, which runs the report options before it writes.
    {"report_createreport", T("&Create Report..."), nullptr, ":/icons/menus/file/reportpdf.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, nullptr, C::Elsewhere},
    {"report_options", T("Report &Options..."), nullptr, ":/icons/menus/preference.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotShowReportOptions()", C::Window},
    {"pref_units", T("Toggle Units (mm/in)"), nullptr, ":/icons/menus/prefs/toggleunits.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotToggleUnits()", C::Window},
    {"pref_background", T("Toggle Background"), nullptr, ":/icons/menus/prefs/toggleblackwhite.png", noKey, nullptr, nullptr, K::Action, dis, FileGroup, "slotToggleBackground()", C::Window},
    {"help_about", T("&About"), nullptr, nullptr, noKey, nullptr, nullptr, K::Action, en, NoGroup, "slotShowAboutDialog()", C::Window},
};

// One entry for each MenuAction row of the command table: the owner's name, then the commands of
// its popup in display order. A new MenuAction row needs an entry here to have any contents. The
// lists need not hold a whole family: view3d_type and view3d_nbSkips are 3D commands but no part
// of the 3D options, which are the nine checkable ones, and cursor_recordcurve is not among the
// cursors to add. The rulers popup carries the five rulers and the three grids together, while the
// View menu splits them into two submenus.
const QVector<CommandPopup> popupRows = {
    {"view3d_options", {"view3d_showAxis", "view3d_wireMode", "view3d_showDim", "view3d_showElements", "view3d_showExitPoint",
                        "view3d_showScanArea", "view3d_showWedge", "view3d_showPart", "view3d_showScanAxis"}},
    {"view_rulers", {"view_rulertop", "view_rulerbottom", "view_rulerleft", "view_rulerright", "view_rulercircular",
                     "view_gridhorizontal", "view_gridvertical", "view_griddots"}},
    // Each kind a view can make; the views' own kinds (the frame extractor, the angular
    // box) after the ones every view shares, where the command rows place them.
    {"cursor_all", {"cursor_cartesian", "cursor_angular", "cursor_frameextractor", "cursor_gate", "cursor_freehand",
                    "cursor_angularbox", "cursor_hyperbolic", "cursor_rectbox"}},
};

// Not the same set as the rows marked CursorGroup. Of those 19 rows this list names 14 and leaves
// out view_cursorproperties, cursor_all, cursorprop_lock, cursorprop_color and
// cursorprop_triggeredby. Code that needs every command of the group has to go by the group value
// in the rows; a new cursor command that belongs in this narrower list must be added here by hand,
// as nothing derives it.
const QVector<const char*> cursorGroupRows = {
    "cursor_cartesian", "cursor_angular", "cursor_frameextractor", "cursor_gate", "cursor_freehand", "cursor_hyperbolic",
    "cursor_angularbox", "cursor_rectbox", "cursor_recordcurve", "cursor_delete", "cursor_link", "cursor_unlink",
    "annotation_rectbox", "annotation_delete"};

// One entry per menu, left to right; the null is the place where a tool bar has its object name.
// Items are read in sequence: "|" is a separator, a bare name is a command, and "submenu:" opens a
// submenu that takes the following items up to "end". So "&Grids" holds three grid commands, and
// view_paletteposition after its "end" is back in the View menu. A missing "end" would pull the
// rest of the menu into the submenu. "toolbar:" and "dock:" are followed by an object name, not a
// command. The same command may stand in two menus, as export_generate does.
const QVector<BarLayout> menuRows = {
    {T("&File"), nullptr, {"file_newFile", "|", "file_openFile", "file_openRecentFile", "file_openReferenceAScan", "|",
                           "file_saveFile", "file_saveAsFile", "export_generate", "|", "file_loadSession",
                           "file_openRecentSession", "file_saveSession", "|", "file_selectProduct", "|",
                           "file_closeFile", "file_closeApp"}},
    {T("&Edit"), nullptr, {"edit_palettes", "|", "submenu:" T("&Toolbars"), "toolbar:m_ptrFileToolBar",
                           "toolbar:m_ptrDisplayToolBar", "end", "|", "dock:PropertiesDock", "dock:AnnotationWidget", "|",
                           "edit_annotpreference", "edit_preference"}},
    {T("&Layout"), nullptr, {"layout_splitHor", "layout_splitVert", "layout_deleteArea", "|", "layout_addTabSheet",
                             "layout_copyTabSheet", "layout_renameTabSheet", "layout_clearTabSheet", "layout_removeTabSheet",
                             "|", "layout_saveSheet"}},
    {T("&View"), nullptr, {"cursor_all", "annotation_rectbox", "|", "view_exportToCSV", "view_exportToPNG",
                           "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan", "|", "submenu:" T("&Rulers"),
                           "view_rulertop", "view_rulerbottom", "view_rulerleft", "view_rulerright", "view_rulercircular",
                           "end", "submenu:" T("&Grids"), "view_gridhorizontal", "view_gridvertical", "view_griddots", "end",
                           "view_paletteposition", "view_palette", "view_depthAmpl", "|", "view_tag", "view_overlay",
                           "view_fixedaspectratio", "|", "view_rotate", "|", "layout_deleteArea", "|", "dock:PropertiesDock"}},
    {T("&Report"), nullptr, {"report_createreport", "report_options", "|", "export_generate"}},
    {T("&Help"), nullptr, {"dock:HelpDisplayDock", "|", "help_about"}},
};

// Here the second value is the tool bar's object name. The Edit menu's "toolbar:" items repeat
// these two names, so both places have to change together. "popup:" comes before a command name
// and asks for a button with a popup: it is used for the three menu actions, for choices such as
// view_palette, and for the plain action file_openRecentFile. The menus list the same commands
// without that prefix. "dock:AnnotationWidget" uses the object name that the annotations dock sets
// in its constructor.
const QVector<BarLayout> toolBarRows = {
    {T("File"), "m_ptrFileToolBar",
     {"file_newFile", "file_openFile", "popup:file_openRecentFile", "file_saveFile", "|", "file_openReferenceAScan",
      "report_createreport", "|", "pref_units", "pref_background", "|", "edit_palettes", "|", "layout_splitHor",
      "layout_splitVert", "layout_deleteArea", "|", "dock:PropertiesDock", "dock:AnnotationWidget", "dock:HelpDisplayDock"}},
    {T("View"), "m_ptrDisplayToolBar",
     {"popup:view3d_options", "popup:view_rulers", "popup:view_paletteposition", "popup:view_palette", "popup:view_depthAmpl",
      "|", "view_tag", "view_overlay", "view_fixedaspectratio", "|", "view_zoomin", "view_zoomout", "popup:view_rotate", "|",
      "popup:cursor_all", "cursor_delete", "cursor_link", "cursor_unlink", "|", "annotation_rectbox", "annotation_delete"}},
};
#undef T

} // namespace

// The tables are filled during static initialisation, in no fixed order relative to other source
// files. Call this and the other accessors once main() has started, not from the initialiser of
// another global, which could find a table still unbuilt.
const QVector<CommandRow>& commandRows()
{
    return commandTableRows;
}

// Finds a row by its exact name, with upper and lower case kept apart. The pointer leads into the
// constant table, which is never resized, so it stays valid for the rest of the program and must
// not be deleted.
const CommandRow* commandRow(const QString& name)
{
    // A plain scan from the top, so with a doubled name the first row would win and the second
    // could not be reached through here. The table is around a hundred rows long, which makes this
    // cheap enough for building menus or looking up a single command.
    for (const CommandRow& row : commandTableRows) {
        // QLatin1String wraps the row's C string without making a QString of it for each
        // comparison. It also means that command names have to stay within Latin-1.
        if (name == QLatin1String(row.name))
            return &row;
    }
    // Also the result for an empty name and for a layout item that still has its prefix:
    // "cursor_all" is found, "popup:cursor_all" is not, and neither are "|" and "end". Callers
    // that walk the layouts must take off the prefix first and test for null.
    return nullptr;
}

// Joins an owner to its commands by name only; commandRow() turns either into its row.
const QVector<CommandPopup>& commandPopups()
{
    return popupRows;
}

// The narrower cursor list, not each row marked CursorGroup. The strings are literals, so the
// pointers stay valid, but compare them by content: equal names in two tables need not share an
// address.
const QVector<const char*>& cursorGroupCommands()
{
    return cursorGroupRows;
}

// Titles come back untranslated, and so does the title inside a "submenu:" item, where the prefix
// has to be cut off before the text is looked up for translation.
const QVector<BarLayout>& menuBarLayout()
{
    return menuRows;
}

// The "toolbar:" items of the menu layout refer to the object names given here, so the tool bars
// must carry those names for such an item to find its bar.
const QVector<BarLayout>& toolBarLayout()
{
    return toolBarRows;
}

#undef VORLAN_COMMAND_TEXT

} // namespace hmi::app
