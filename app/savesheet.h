#pragma once
// Saving the current sheet as one of the user's own layouts (MainTabWidget::slotSaveSheet):
// which sheets are refused before a name is asked, and the file name a layout's name
// gives in the user's layouts folder.
//
//     layoutFilePath(folder, "Weld/scan #1 (top)");   // folder + "Weldscan 1 (top).xml"

#include <QString>

namespace hmi::layout {
struct LayoutSheet;
}

namespace hmi::app {

// Why a sheet does not make a layout worth keeping, or Saveable.
enum class SheetSaveRefusal {
    Saveable,
    // No pane, or every pane shows the empty item.
    Empty,
    // Its file-bound items are all lists, summaries or 3D models: nothing of the data.
    ConfigOnly,
    // Items of two files: a session, not a layout.
    SeveralFiles
};

SheetSaveRefusal sheetSaveRefusal(const hmi::layout::LayoutSheet& sheet);

// "MyFilesPath" + "/db/layouts/".
QString userLayoutsFolderPath();
// The name without the characters a file name should not carry (everything but white
// space, "-", ASCII letters and digits, ".", "_", "(" and ")"); "layout" when nothing is left.
QString layoutFileStem(const QString& name);
// folder + stem + ".xml", with 1, 2, 3 ... after the stem until no file of that name
// exists: a saved layout never replaces another. folder ends with a separator.
QString layoutFilePath(const QString& folder, const QString& name);

} // namespace hmi::app
