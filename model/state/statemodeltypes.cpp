#include "model/state/statemodeltypes.h"

#include "model/state/cursormeasurements.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/valuerecordnode.h"
#include "model/state/view3dnode.h"
#include "model/state/viewcontaineritemnode.h"
#include "model/state/viewnode.h"

#include <iterator>

namespace hmi::model {

namespace {

// Keys are stored in files as the view list's element types.
const StateTypeRow viewItemRows[] = {
    {&ownRegistry<ViewItemNode>, ViewNode::storedClassName, &hmi::param::createNode<ViewNode>},
    {&ownRegistry<ViewItemNode>, ViewContainerItemNode::storedClassName, &hmi::param::createNode<ViewContainerItemNode>},
    {&ownRegistry<ViewItemNode>, TrueGeometryViewNode::storedClassName, &hmi::param::createNode<TrueGeometryViewNode>},
    {&ownRegistry<ViewItemNode>, View3DNode::storedClassName, &hmi::param::createNode<View3DNode>},
};

} // namespace

const StateTypeRow* viewItemTypeRows(int* count)
{
    *count = int(std::size(viewItemRows));
    return viewItemRows;
}

void registerViewItemTypes()
{
    for (const StateTypeRow& row : viewItemRows)
        row.registry()->registerFactory(QLatin1String(row.key), row.creator);
}

void registerStateModelTypes()
{
    // The registries hold their own classes from their first use; building them here
    // keeps that use out of the first file's load.
    ownRegistry<ViewItemNode>();
    ownRegistry<CursorMeasurements>();
    ownRegistry<ValueRecordNode>();
    registerViewItemTypes();
}

} // namespace hmi::model
