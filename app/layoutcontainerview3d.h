#pragma once
// The frame a sheet's pane puts around a 3D model item (kind "LayoutContainerView3D").
// While it is the active frame the main window's shared 3D actions (view type, the shown
// parts, wire mode, skips) act on the display settings of its item's 3D view node, so the
// toolbar and the menus work on the 3D view that has the focus. A restored scan view
// (type 3) gets an analysis bar that steps through the laws of its scan.
//
//     auto* frame = new LayoutContainerView3D(pane);
//     frame->setItem(modelItem);         // a LayoutItemModel3D, bound to its file
//     frame->setActive(true);            // "view3d_*" now act on its node
//
// A node that is not there (file closed, item not bound yet) leaves the actions as they
// were and is logged; no exception leaves the frame. GUI thread only.

#include "app/layoutframe.h"

namespace hmi::model {
class View3DNode;
}

namespace hmi::app {

class LayoutContainerView3D : public LayoutFrame
{
    Q_OBJECT
public:
    explicit LayoutContainerView3D(QWidget* parent);
    ~LayoutContainerView3D() override;

    // The item's 3D view node, under the tree lock the caller holds: null without an item
    // or for a node of another class; ParamNotFoundException when the item's file or its
    // view is not there.
    hmi::model::View3DNode* view3DNode() const;

    // The item's state, then for a scan view the law analysis bar.
    void restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context) override;

public slots:
    // The title follows the item's, which names the 3D view type.
    void slotWindowTitleChanged();

protected:
    void enableAction() override;
    void disableAction() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace hmi::app
