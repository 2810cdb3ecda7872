/*
 * Finds open files, views and cursors by object name and lists the paths of the leaves directly
 * below a view's settings or a cursor. A failed lookup yields null, which the next step accepts,
 * so an unknown id ends in an empty list. The two list functions hold the tree lock for the whole
 * walk; the node finders take none themselves.
 */
#include "widgets/propertypaths.h"

#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/viewnode.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/paramsys.h"

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The names from base (excluded) down to node, joined by '/'.
QString pathBelow(const Param* node, const Param* base)
{
    QStringList names;
    // Climbs from node to base, prepending names: a leaf "b" in "a" below base gives "a/b". If
    // base is null or no ancestor, the climb runs to the root and includes its name.
    for (const Param* current = node; current && current != base; current = current->parentParam())
        names.prepend(current->objectName());
    return names.join(QLatin1Char('/'));
}

// The paths of the value children of node, as seen from the file node.
QStringList valueChildPaths(const Param* node, const Param* file)
{
    QStringList paths;
    if (!node)
        return paths;
    for (const Param* child : node->children()) {
        // Only direct children that are leaves count; nested groups are not descended into.
        if (qobject_cast<const hmi::param::Leaf*>(child))
            paths << pathBelow(child, file);
    }
    return paths;
}

hmi::model::FileWorkerNode* workerOf(const Param* file)
{
    const auto* node = qobject_cast<const hmi::model::FileNode*>(file);
    return node ? node->worker() : nullptr;
}

} // namespace

Param* childNamed(const Param* node, const QString& name)
{
    if (!node || name.isEmpty())
        return nullptr;
    for (Param* child : node->children()) {
        if (child && child->objectName() == name)
            return child;
    }
    return nullptr;
}

Param* openFileNode(const QString& fileId)
{
    return childNamed(hmi::model::FilesSection::instance(), fileId);
}

Param* findCursorNode(const QString& fileId, const QString& cursorId)
{
    hmi::model::FileWorkerNode* worker = workerOf(openFileNode(fileId));
    if (!worker || cursorId.isEmpty())
        return nullptr;
    // itemsA is searched first, so it wins when both lists hold the same name.
    if (Param* cursor = childNamed(worker->itemsA, cursorId))
        return cursor;
    return childNamed(worker->itemsB, cursorId);
}

QStringList viewPropertyPaths(const QString& fileId, const QString& viewId)
{
    ParamSysLocker locker;
    Param* file = openFileNode(fileId);
    hmi::model::FileWorkerNode* worker = workerOf(file);
    if (!worker)
        return {};
    // An item that is not a ViewNode gives an empty list.
    auto* view = dynamic_cast<hmi::model::ViewNode*>(childNamed(worker->itemsC, viewId));
    return view ? valueChildPaths(&view->settings, file) : QStringList();
}

QStringList cursorPropertyPaths(const QString& fileId, const QString& cursorId)
{
    ParamSysLocker locker;
    return valueChildPaths(findCursorNode(fileId, cursorId), openFileNode(fileId));
}

} // namespace hmi::widgets
