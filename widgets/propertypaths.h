#pragma once
// Which parameters the property tabs and the report dialog show: paths relative to the
// file's node, ready for ParamTreeView::selectParam after setParamPath(fileId).

#include <QString>
#include <QStringList>

namespace hmi::param {
class Param;
}

namespace hmi::widgets {

// The child of that name, or null (also for a null node); never throws. Caller holds the
// tree lock.
hmi::param::Param* childNamed(const hmi::param::Param* node, const QString& name);
// The open file of that id; null when there is none. Caller holds the tree lock.
hmi::param::Param* openFileNode(const QString& fileId);
// The cursor of that id among the file's cursors, else among its annotation cursors;
// null when neither has it. Caller holds the tree lock.
hmi::param::Param* findCursorNode(const QString& fileId, const QString& cursorId);
// The value children of the view's settings node, in child order; empty when the file
// or the view is missing.
QStringList viewPropertyPaths(const QString& fileId, const QString& viewId);
// The value children of the cursor's node, in child order; empty when it is missing.
QStringList cursorPropertyPaths(const QString& fileId, const QString& cursorId);
// The file's report options in two levels (panelpathlists.h); registers their flags.
QStringList reportOptionPaths(const QString& fileId);

} // namespace hmi::widgets
