/*
 * Builds and destroys the four parameter nodes that a file's worker exposes, and finds a cursor by
 * name. Each of these holds the parameter system's locker for its whole body.
 */
#include "model/worker/fileworkerinterface.h"

#include "model/state/encoderpositionnode.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::ListParam;
using hmi::param::Param;

FileWorkerInterface::FileWorkerInterface(Param* owner)
{
    hmi::param::ParamSysLocker locker;
    itemsA = new ListParam(owner, QStringLiteral("cursors"), 0);
    itemsB = new ListParam(owner, QStringLiteral("annotationCursors"), 0);
    itemsC = new ViewItemList(owner, QStringLiteral("views"));
    currentPosition = new EncoderPositionNode(owner, QStringLiteral("position"));
}

FileWorkerInterface::~FileWorkerInterface()
{
    hmi::param::ParamSysLocker locker;
    delete currentPosition;
    delete itemsC;
    delete itemsB;
    delete itemsA;
}

Param* FileWorkerInterface::itemByName(const QString& name) const
{
    hmi::param::ParamSysLocker locker;
    // Asked first because child() throws for an unknown name; a name present in both lists
    // resolves to itemsB.
    if (itemsB->hasChild(name))
        return itemsB->child(name);
    return itemsA->child(name);
}

} // namespace hmi::model
