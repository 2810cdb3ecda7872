#pragma once
// The layouts built into the program: the standard layouts the views tree offers
// (":/layouts") and the default view layouts that dragging a scan or extracting a view
// opens (":/default_view_layouts/"). They are made here and written by the layout
// writer; the resource files are its output, kept in app/resources.
//
//     for (const StandardLayout& layout : standardLayouts())
//         layout.document.saveFile(folder + '/' + layout.resourcePath);

#include "layout/hlayoutdoc.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace hmi::layout {

struct StandardLayout
{
    // Below the resource root, e.g. "layouts/sectorascan.xml".
    QString resourcePath;
    HLayoutDoc document;
};

QList<StandardLayout> standardLayouts();

// One pane of a built-in layout: the view type it shows, of which scan, and its share of
// its row; with scales (every built-in pane has them), the view shows its left and bottom
// rulers and, where its kind has one, its colour scale at the right and a palette window
// that shows the recording (a new view shows none of them).
struct PaneRow
{
    int viewType;
    int scan;
    int size;
    bool scales = true;
};

// A layout of one sheet, as the built-in ones are made: its panes side by side, and a
// second row of panes, when given, below the first. Kind 1 for more than one scan.
HLayoutDoc paneLayout(const QString& name, const QString& description, int scanCount,
                      std::initializer_list<PaneRow> firstRow, std::initializer_list<PaneRow> secondRow = {});

// Writes every built-in layout below the folder, making its subfolders.
void writeStandardLayouts(const QString& folder);

} // namespace hmi::layout
