#pragma once
// The element of a file's view list that stands for a view container of a sheet (the
// frame around a view), beside the view nodes. The container widget asks the view list
// for one by class name and writes its settings into containerSettings:
//
//     auto* item = views->elementRegistry()->create(views, id, ViewContainerItemNode::staticClassName());

#include "model/state/viewcontainersettingsnode.h"
#include "model/state/viewnode.h"

namespace hmi::model {

class ViewContainerItemNode : public ModelNode<ViewContainerItemNode, ViewItemNode>
{
public:
    static constexpr char storedClassName[] = "model::ViewContainerItemNode";
    static constexpr int storedVersion = 1;

    ViewContainerItemNode(hmi::param::Param* parent, const QString& name);

    ViewContainerSettingsNode containerSettings;
};

} // namespace hmi::model
