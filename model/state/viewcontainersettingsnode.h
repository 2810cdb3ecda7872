#pragma once
// The settings of a view container (the frame around a 2D view of a sheet), kept in
// the container's element of the file's view list. The container widget writes them;
// the parameters themselves join as the container's settings are defined.

#include "model/config/modelnode.h"

namespace hmi::model {

class ViewContainerSettingsNode : public ModelNode<ViewContainerSettingsNode>
{
public:
    static constexpr char storedClassName[] = "model::ViewContainerSettingsNode";
    static constexpr int storedVersion = 2;

    using ModelNode<ViewContainerSettingsNode>::ModelNode;
};

} // namespace hmi::model
