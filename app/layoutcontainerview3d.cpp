/*
 * Connects the window's shared 3D actions to the display settings of one 3D view node for as long
 * as its frame is the active one. Activation and restoring each look the node up afresh from the
 * item's file and view ids under the tree lock, so no node pointer is kept between calls.
 * Activation bridges a fixed list of settings to their actions, enables two further actions and
 * lets the view type drive the title; deactivation disables those two and drops the bridges.
 * Restoring a scan view also adds a bar on its law setting, once the base class has done its part.
 */
#include "app/layoutcontainerview3d.h"

#include "base/exception.h"
#include "base/logger.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/view3dnode.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include <iterator>

namespace hmi::app {

using hmi::model::View3DMember;
using hmi::model::View3DNode;
using hmi::param::ParamSysLocker;
using hmi::ui::ActionRegistry;

namespace {

// The members bridged while the frame is active, in binding order; each member's action
// is the one its settings row names.
constexpr View3DMember boundMembers[] = {
    View3DMember::ViewType,     View3DMember::ShowAxis,      View3DMember::WireMode,
    View3DMember::ShowDim,      View3DMember::ShowElements,  View3DMember::ShowExitPoint,
    View3DMember::ShowScanArea, View3DMember::ShowWedge,     View3DMember::ShowPart,
    View3DMember::ShowScanAxis, View3DMember::Skips,
};

// Checked at compile time: a member added to or dropped from the list stops the build until this
// number is changed with it.
static_assert(std::size(boundMembers) == 11, "one binding per 3D action");

// Enabled while the frame is active, disabled when it stops being.
constexpr const char* frameActions[] = {"view3d_options", "view_viewproperties"};

// The law the scan view (type 3) marks: the item sets it back to 0 when the file has no
// scan it can take laws from, and the analysis bar steps through it.
constexpr View3DMember analysedMember = View3DMember::LawIndex;

// The context menu.
constexpr char menuSeparator[] = "|";
// The rows appear in this order. The separator mark is recognised by its text, and a name without
// an action in the window is passed over.
constexpr const char* contextMenuRows[] = {"view3d_options",   menuSeparator,        "layout_splitHor",
                                           "layout_splitVert", "layout_deleteArea", menuSeparator,
                                           "view_viewproperties"};

// Whatever enableAction or restore meets on the way to the node is logged with this.
constexpr char enableActionWarning[] = "Exception received in LayoutContainerView3D::enableAction : ";

} // namespace

LayoutContainerView3D::LayoutContainerView3D(QWidget* parent)
    : LayoutFrame(parent)
{
    setKind(hmi::layout::layoutKindName(hmi::layout::LayoutKind::View3DFrame));
    setTitle(tr(" View 3D "));
}

LayoutContainerView3D::~LayoutContainerView3D() = default;

View3DNode* LayoutContainerView3D::view3DNode() const
{
    hmi::layout::LayoutItem* shown = item();
    if (!shown)
        return nullptr;
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw hmi::param::ParamNotFoundException(QStringLiteral("There are no open files"));
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(shown->fileId()));
    if (!file || !file->worker())
        throw hmi::param::ParamNotFoundException(files, shown->fileId());
    // The cast turns a node of another class into null, which both callers take as nothing to do
    // rather than as an error.
    return dynamic_cast<View3DNode*>(file->worker()->itemsC->child(shown->viewId()));
}

void LayoutContainerView3D::enableAction()
{
    if (!item())
        return;
    ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
    if (!registry)
        return;
    try {
        // view3DNode expects its caller to hold the lock, and it stays held while the node's
        // settings are bridged.
        ParamSysLocker locker;
        View3DNode* node = view3DNode();
        if (!node)
            return;
        // An action the registry does not have costs only its own bridge; the other members are
        // still bound.
        for (View3DMember member : boundMembers)
            if (QAction* action = registry->action(QLatin1String(hmi::model::view3dmembers::row(member).action)))
                bridge(node->settings.member(member), action, node);
        for (const char* name : frameActions)
            registry->setActionEnabled(QLatin1String(name), true);
        node->settings.viewType()->connectChanged(this, SLOT(slotWindowTitleChanged()));
    } catch (const hmi::Exception& e) {
        logWarning(QLatin1String(enableActionWarning) + e.message());
    }
}

void LayoutContainerView3D::disableAction()
{
    if (ActionRegistry* registry = hmi::ui::actionRegistryOf(this))
        for (const char* name : frameActions)
            registry->setActionEnabled(QLatin1String(name), false);
    // Outside the registry test, so that the bridges are dropped even when the frame no longer
    // finds a registry.
    clearBridges();
}

void LayoutContainerView3D::slotWindowTitleChanged()
{
    try {
        if (hmi::layout::LayoutItem* shown = item())
            setTitle(shown->displayTitle());
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerView3D::slotWindowTitleChanged: ") + e.message());
    }
}

void LayoutContainerView3D::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The frame may go while the menu runs; the menu is its child.
    QPointer<QMenu> menu = new QMenu(this);
    for (const char* name : contextMenuRows) {
        if (QLatin1String(name) == QLatin1String(menuSeparator))
            menu->addSeparator();
        else if (QAction* action = hmi::ui::actionInWindow(QLatin1String(name), this))
            menu->addAction(action);
    }
    menu->exec(event->globalPos());
    // If the frame went during exec, it took the menu along and the guarded pointer is null, so
    // the delete does nothing. Only locals may be touched after exec.
    delete menu.data();
}

void LayoutContainerView3D::restore(const hmi::layout::LayoutItemRecord& record,
                                    const hmi::layout::StLayoutContext& context)
{
    LayoutFrame::restore(record, context);
    if (!item() || record.contentId != hmi::model::view3dmembers::scanViewType)
        return;
    // Declared outside the try block so that the lock is released before the bar is created; the
    // bar gets a path relative to the tree's root, not a pointer into the tree.
    QString path;
    try {
        ParamSysLocker locker;
        View3DNode* node = view3DNode();
        if (!node || !locker.root())
            return;
        path = hmi::param::relativePathTo(node->settings.member(analysedMember), locker.root());
    } catch (const hmi::Exception&) {
        logWarning(QLatin1String(enableActionWarning));
        return;
    }
    addParamAnalysisBar(path, true);
}

} // namespace hmi::app
