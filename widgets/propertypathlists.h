#pragma once
// The path lists of the properties dock: which parameters its "View Properties" tab shows
// for the current view and its "Cursor Properties" tab for the current cursor, in two
// levels (a path that starts with ">" is a child row of the plain path before it). Every
// path is relative to the file's node, the root of the tabs after setParamPath(fileId).
// The group rows are panel flags (panelflagleaf.h), registered by the builders for the
// file, whose values keep the groups' folded state.
//
//     view->setParamPath(fileId);
//     view->selectParam(buildViewPropertyPaths(fileId, viewId));
//
// Both builders may run on each refresh: the flags are found again by name. A failing
// lookup (an unknown file, view or cursor) is logged and ends the list where it failed.
// With a last argument the builders also mark the entries that name a node only some
// configurations have. GUI thread.

#include <QString>
#include <QStringList>
#include <QVector>

namespace hmi::widgets {

// The view flag first; for a 2D view its settings in six groups (with the A-scan's own
// groups for the type codes 1 and 30: its limits, its reference curves and its scan
// gate's synchronisation); for a 3D view its settings in three groups.
QStringList buildViewPropertyPaths(QString fileId, QString viewId, QVector<bool>* conditional = nullptr);
// The cursor's texts, kind and colour, then, while its view shows a scan, the entries of
// its kind, then the display flag.
QStringList buildCursorPropertyPaths(QString fileId, QString cursorId, QVector<bool>* conditional = nullptr);

} // namespace hmi::widgets
