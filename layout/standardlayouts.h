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

namespace hmi::layout {

struct StandardLayout
{
    // Below the resource root, e.g. "layouts/sectorascan.xml".
    QString resourcePath;
    HLayoutDoc document;
};

QList<StandardLayout> standardLayouts();

// Writes every built-in layout below the folder, making its subfolders.
void writeStandardLayouts(const QString& folder);

} // namespace hmi::layout
