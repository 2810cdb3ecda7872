#pragma once
// The view node of a 3D view: an element of its file's view list, made by class name,
// that embeds the view's display settings. Like every view-list item it is written only
// by the code that shows it, under ViewItemWriteLock:
//
//     ViewItemWriteLock locker(node);
//     node->settings.viewType()->setValue(hmi::param::ViewSettingsEnumA(3));

#include "model/state/view3dsettings.h"
#include "model/state/viewnode.h"

namespace hmi::model {

class View3DNode : public ModelNode<View3DNode, ViewItemNode>
{
public:
    static constexpr char storedClassName[] = "model::View3DNode";
    static constexpr int storedVersion = 1;

    View3DNode(hmi::param::Param* parent, const QString& name);

    int nodeKind() const override { return 2; }

    View3DSettings settings;
};

} // namespace hmi::model
