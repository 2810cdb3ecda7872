#pragma once
// A file as the property tabs meet it: one view ("view1"), a cursor in the file's cursor
// list ("cursor1") and one among its annotation cursors ("zone1").

#include "model/document/tests/documentfixture.h"

#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"

namespace propertytest {

// The new file's id.
inline QString addFileWithViewAndCursors()
{
    hmi::model::FileNode* file = documenttest::addFile();
    hmi::param::ParamSysLocker locker;
    hmi::model::FileWorkerNode* worker = file->worker();
    new hmi::model::ViewNode(worker->itemsC, QStringLiteral("view1"));
    new hmi::model::CursorNode(worker->itemsA, QStringLiteral("cursor1"), -1, 1, hmi::model::defaultStylePair(),
                               QStringLiteral("view1"));
    new hmi::model::CursorNode(worker->itemsB, QStringLiteral("zone1"), -1, 15, hmi::model::defaultStylePair(),
                               QStringLiteral("view1"));
    return file->objectName();
}

} // namespace propertytest
