/*
 * Ties one 2D view to the main window's shared actions while its frame is active, and carries out
 * what those actions and the context menu ask of it. Activation bridges option actions to the
 * node's settings, enables what the view offers and connects the cursor, zoom and export actions;
 * deactivation undoes this. Linking cursors and placing an extraction take two steps: an action
 * stores what is pending and grabs mouse and keyboard, and a later mouse release finishes or
 * cancels it. The cursor and menu code uses the view's cursors outside the tree lock, because the
 * view's lock must not be taken after it.
 */
#include "app/layoutcontainerviewdata2d.h"

#include "app/viewextractionmenu.h"
#include "app/vlchildsheet.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewlayoutitem.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "views2d/ascanview.h"
#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"
#include "widgets/propertypaths.h"
#include "widgets/rangebarwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace hmi::app {

using hmi::model::ViewNode;
using hmi::model::ViewRoleDefinitions;
using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::ui::ActionRegistry;
using hmi::views2d::ViewBase;

namespace {

// --- activation -------------------------------------------------------------------------

template <ViewRoleDefinitions::Row row>
Param* roleSetting(ViewNode& node)
{
    // The row is a template argument rather than a parameter, so that each instantiation has the
    // signature the table's function pointer needs.
    return hmi::model::viewRoleSetting<Param>(node.settings, row);
}

// Null for a view node of another class; the overlay row then falls back to the role setting, and
// the aspect ratio row has nothing to bridge.
hmi::model::TrueGeometryViewNode* trueGeometry(ViewNode& node)
{
    return dynamic_cast<hmi::model::TrueGeometryViewNode*>(&node);
}

// Each view option action and the setting of the view node it is bridged to; null where
// the node has no such setting. The layout word's bits: rulers 0 to 3, the grids 4 to 6
// (vertical, horizontal, dots), the circular ruler 7.
struct OptionBridgeRow
{
    const char* action;
    // A plain function pointer keeps the table constexpr; lambdas without captures and
    // instantiations of roleSetting both convert to it.
    Param* (*leaf)(ViewNode& node);
};

// The flag numbers do not follow the order of the rows: ruler flags 1 to 4 are left, right, top
// and bottom, and grid flags 1 to 3 are vertical, horizontal and dots. Check the number, not the
// position, when changing a row.
constexpr OptionBridgeRow optionBridgeRows[] = {
    {"view_rulertop", [](ViewNode& n) -> Param* { return &n.settings.selectorAFlag3; }},
    {"view_rulerbottom", [](ViewNode& n) -> Param* { return &n.settings.selectorAFlag4; }},
    {"view_rulerleft", [](ViewNode& n) -> Param* { return &n.settings.selectorAFlag1; }},
    {"view_rulerright", [](ViewNode& n) -> Param* { return &n.settings.selectorAFlag2; }},
    {"view_rulercircular", &roleSetting<ViewRoleDefinitions::SeventhBitSwitch>},
    {"view_gridvertical", [](ViewNode& n) -> Param* { return &n.settings.selectorBFlag1; }},
    {"view_griddots", [](ViewNode& n) -> Param* { return &n.settings.selectorBFlag3; }},
    {"view_gridhorizontal", [](ViewNode& n) -> Param* { return &n.settings.selectorBFlag2; }},
    // The measure tag is the header bar of labelled values.
    {"view_tag", [](ViewNode& n) -> Param* { return &n.settings.option9; }},
    {"view_depthAmpl", &roleSetting<ViewRoleDefinitions::AmplitudeMode>},
    {"view_rotate", [](ViewNode& n) -> Param* { return &n.settings.mode1; }},
    {"view_overlay",
     [](ViewNode& n) -> Param* {
         // A true geometry node carries an overlay setting of its own, so it is tried before the
         // role setting that serves the other nodes.
         if (auto* geometry = trueGeometry(n))
             return &geometry->showOverlay;
         return roleSetting<ViewRoleDefinitions::ShowOverlay>(n);
     }},
    {"view_fixedaspectratio",
     [](ViewNode& n) -> Param* {
         auto* geometry = trueGeometry(n);
         return geometry ? &geometry->fixedAspectRatio : nullptr;
     }},
    {"view_nbSkips", &roleSetting<ViewRoleDefinitions::LegCount>},
    {"view_palette", [](ViewNode& n) -> Param* { return &n.settings.paletteName; }},
    {"view_paletteposition", &roleSetting<ViewRoleDefinitions::ColourScalePosition>},
    // The A-scan offers each reference curve while its scan's group asks for it.
    {"view_recordedcurve", &roleSetting<ViewRoleDefinitions::GateGroup1Display>},
    {"view_computedcurve", &roleSetting<ViewRoleDefinitions::GateGroup2Display>},
    {"view_correctioncurve", &roleSetting<ViewRoleDefinitions::GateGroup3Display>},
};
static_assert(std::size(optionBridgeRows) == 19, "one bridge per view option action");

// Enabled for every view, after its kind's own actions.
constexpr const char* everyViewActions[] = {"cursor_delete", "cursor_link", "cursor_unlink", "annotation_delete"};
// Enabled last, once the connections are made.
constexpr const char* finalActions[] = {"view_exportToPNG", "view_rulers", "cursor_all", "view_viewproperties",
                                        "view_cursorproperties"};
// What deactivation disables, in order: every action a view kind enables, so that the next
// view's frame starts from its own.
constexpr const char* deactivatedActions[] = {
    "cursor_cartesian", "view_rulers", "cursor_all", "cursor_angular", "cursor_frameextractor", "cursor_hyperbolic",
    "cursor_gate", "cursor_freehand", "cursor_rectbox", "cursor_angularbox", "cursor_delete", "cursor_link", "cursor_unlink",
    "annotation_rectbox", "annotation_delete", "view_overlay", "view_fixedaspectratio", "view_nbSkips", "view_rotate",
    "view_zoomin", "view_zoomout", "view_exportToCSV", "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan",
    "view_exportToPNG", "view_viewproperties", "view_cursorproperties"};
// An action that activation enables but this list lacks would stay enabled after the frame is
// left, so the two have to change together.
static_assert(std::size(deactivatedActions) == 27, "deactivation disables 27 actions");

// The export actions and the slots they reach (unique, direct connections).
struct ExportConnectionRow
{
    const char* action;
    // Pointers to member functions, because Qt::UniqueConnection, used when these are connected,
    // does not work with lambdas.
    void (LayoutContainerViewData2D::*slot)();
};
const ExportConnectionRow exportConnectionRows[] = {
    {"view_exportToCSV", &LayoutContainerViewData2D::slotExportToCSV},
    {"view_exportToPNG", &LayoutContainerViewData2D::slotExportToPNG},
    {"view_saveReferenceAScan", &LayoutContainerViewData2D::slotSaveRefAScan},
    {"view_saveEnvelopeToRefAScan", &LayoutContainerViewData2D::slotSaveEnvToRefAScan},
};
constexpr char zoomInAction[] = "view_zoomin";
constexpr char zoomOutAction[] = "view_zoomout";
// The group of the cursor actions is found through this one.
constexpr char cursorGroupMember[] = "cursor_cartesian";

// A null registry gives a null action, so callers have a single result to test.
QAction* registered(ActionRegistry* registry, const char* name)
{
    return registry ? registry->action(QLatin1String(name)) : nullptr;
}

// --- cursor actions ---------------------------------------------------------------------

// The id a cursor action gives back when it adds no cursor at all.
constexpr char notCursorAction[] = "_not_cursor_action_";

struct CursorAdderRow
{
    const char* action;
    // Returns the new cursor's id, or an empty string when the view takes no more cursors. The two
    // rectangle rows share one adder, and its second argument makes the box an annotation.
    QString (*add)(ViewBase& view);
};
// Each with no layout id (-1): the view numbers the cursor itself.
const CursorAdderRow cursorAdderRows[] = {
    {"cursor_cartesian", [](ViewBase& v) { return v.addCartesianCursor(-1); }},
    {"cursor_angular", [](ViewBase& v) { return v.addAngularCursor(-1); }},
    {"cursor_frameextractor", [](ViewBase& v) { return v.addFrameExtractorCursor(-1); }},
    {"cursor_freehand", [](ViewBase& v) { return v.addFreehandCursor(-1); }},
    {"cursor_gate", [](ViewBase& v) { return v.addGateCursor(-1); }},
    {"cursor_angularbox", [](ViewBase& v) { return v.addAngularBoxCursor(-1); }},
    {"cursor_hyperbolic", [](ViewBase& v) { return v.addHyperbolicCursor(-1); }},
    {"cursor_rectbox", [](ViewBase& v) { return v.addRectBoxCursor(-1, false); }},
    {"annotation_rectbox", [](ViewBase& v) { return v.addRectBoxCursor(-1, true); }},
};

// The mouse cursor of a pending mode; the arrow cross while its image is not there.
QCursor pendingCursor(const QString& imagePath, bool centredHotSpot)
{
    const QPixmap image(imagePath);
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    // Without coordinates Qt puts the hot spot at the centre, (16, 16) for a 32 by 32 image; with
    // 0, 0 it is the top left corner. Linking uses the corner, placing an extraction the centre.
    return centredHotSpot ? QCursor(image) : QCursor(image, 0, 0);
}

// --- context menu -----------------------------------------------------------------------

enum class MenuRowWhen { Always, NotAnnotation, Annotation, WhileEnabled };
// One row of a context menu: an action name or one of the marks below, and the condition for
// showing it. A disabled action in an Always row is still added and appears greyed, whereas a
// WhileEnabled row leaves it out.
struct MenuRow
{
    const char* name;
    MenuRowWhen when;
};
// The marks share the name field with the action names, so no action may be registered under one
// of them.
constexpr char separatorRow[] = "|";
// The rows between these two go into the quick-properties submenu.
constexpr char quickPropertiesBegin[] = "[";
constexpr char quickPropertiesEnd[] = "]";
// The macro only marks the text for extraction by the translation tools. The translation itself is
// looked up in addMenuRows, which must pass the same context string.
constexpr char quickPropertiesTitle[] = QT_TRANSLATE_NOOP("hmi::app::LayoutContainerViewData2D", "&Quick Properties");

// Offered while the view shows a reference curve: the curve takes its next point.
constexpr char curveRecordAction[] = "cursor_recordcurve";

using M = MenuRowWhen;
// Without a cursor under the pointer.
constexpr MenuRow viewMenuRows[] = {
    {separatorRow, M::Always},           {"cursor_all", M::Always},
    {"annotation_rectbox", M::Always},   {curveRecordAction, M::WhileEnabled},
    {separatorRow, M::Always},
    {"view_exportToCSV", M::Always},     {"view_exportToPNG", M::Always},
    {"view_saveReferenceAScan", M::Always}, {"view_saveEnvelopeToRefAScan", M::Always},
    {separatorRow, M::Always},           {"layout_splitHor", M::Always},
    {"layout_splitVert", M::Always},     {"layout_deleteArea", M::Always},
    {separatorRow, M::Always},           {quickPropertiesBegin, M::Always},
    {"view_rulers", M::Always},          {"view_paletteposition", M::Always},
    {"view_palette", M::Always},         {"view_depthAmpl", M::Always},
    {separatorRow, M::Always},           {"view_tag", M::Always},
    {"view_overlay", M::Always},         {"view_fixedaspectratio", M::Always},
    {separatorRow, M::Always},           {"view_rotate", M::Always},
    {"view_recordedcurve", M::WhileEnabled}, {"view_computedcurve", M::WhileEnabled},
    {"view_correctioncurve", M::WhileEnabled},
    {quickPropertiesEnd, M::Always},     {"view_viewproperties", M::Always},
};
// With a cursor under the pointer.
constexpr MenuRow cursorMenuRows[] = {
    {"cursor_all", M::Always},
    {"annotation_rectbox", M::Always},
    {separatorRow, M::Always},
    {"cursor_link", M::NotAnnotation},
    {"cursor_unlink", M::NotAnnotation},
    {separatorRow, M::NotAnnotation},
    {"cursor_delete", M::NotAnnotation},
    {"annotation_delete", M::Annotation},
    {curveRecordAction, M::WhileEnabled},
    {separatorRow, M::Always},
    {"cursorprop_triggeredby", M::WhileEnabled},
    {"cursorprop_lock", M::Always},
    {"cursorprop_color", M::Always},
    {separatorRow, M::Always},
    {"view_cursorproperties", M::Always},
};

// Walks the rows once while target names the menu that receives them: the opening mark switches it
// to a new submenu, the closing mark back to the main menu. From viewMenuRows, \"view_rulers\"
// thus lands in the submenu and \"view_viewproperties\" after it in the main menu. There is one
// level only, as the closing mark does not return to an enclosing submenu.
template <std::size_t N>
void addMenuRows(QMenu* menu, const MenuRow (&rows)[N], ActionRegistry* registry, bool annotation)
{
    QMenu* target = menu;
    for (const MenuRow& row : rows) {
        const QLatin1String name(row.name);
        if (name == QLatin1String(quickPropertiesBegin)) {
            target = menu->addMenu(QCoreApplication::translate("hmi::app::LayoutContainerViewData2D",
                                                               quickPropertiesTitle));
            continue;
        }
        if (name == QLatin1String(quickPropertiesEnd)) {
            target = menu;
            continue;
        }
        // Tested before the separator, so that a separator can be conditional too: for an
        // annotation the separator after \"cursor_unlink\" goes together with the link and unlink
        // rows, and no two separators end up side by side.
        if ((row.when == M::NotAnnotation && annotation) || (row.when == M::Annotation && !annotation))
            continue;
        if (name == QLatin1String(separatorRow)) {
            target->addSeparator();
            continue;
        }
        QAction* action = registered(registry, row.name);
        // The enabled state is read now, while the menu is built, so whoever calls this must have
        // brought it up to date first.
        if (!action || (row.when == M::WhileEnabled && !action->isEnabled()))
            continue;
        // The shared action itself is added, not a copy, so choosing it here runs the same bridges
        // and connections as choosing it elsewhere in the window.
        target->addAction(action);
    }
}

// Whether any scan of the file's configuration allows a thickness view. Caller holds
// the tree lock.
bool anyScanAllowsThickness(hmi::model::FileNode& file)
{
    // Stops at the first scan that allows it. An empty list answers false, and an entry that
    // yields no scan node is passed over.
    const hmi::model::ScanListNode* scans = file.config()->scans();
    for (uint i = 0; i < uint(scans->childCount()); ++i) {
        const hmi::model::ScanNode* scan = hmi::model::scanOf(scans->childAt(i));
        if (scan && scan->allowsThicknessView())
            return true;
    }
    return false;
}

// What the menu reads, and the cursor under the pointer.
struct ContextMenuFacts : ExtractionMenuFacts
{
    // Empty when the pointer is over no cursor, which selects the view's own menu; the layout id
    // then stays at -1.
    QString cursorId;
    int cursorLayoutId = -1;
};

} // namespace

LayoutContainerViewData2D::LayoutContainerViewData2D(QWidget* parent)
    : LayoutFrame(parent)
{
    setKind(hmi::layout::layoutKindName(hmi::layout::LayoutKind::View2DFrame));
    setTitle(tr(" View Data 2D "));
}

LayoutContainerViewData2D::~LayoutContainerViewData2D() = default;

// Null without an item and also for an item of another class, since qobject_cast passes null
// through.
hmi::layout::ViewLayoutItem* LayoutContainerViewData2D::viewItem() const
{
    return qobject_cast<hmi::layout::ViewLayoutItem*>(item());
}

// Null can mean no item, an item of another class or an item that has no view, so callers need
// only this one test.
ViewBase* LayoutContainerViewData2D::view() const
{
    hmi::layout::ViewLayoutItem* shown = viewItem();
    return shown ? shown->view() : nullptr;
}

// Resolves the node from the file and view ids at each call, so a closed file, a file without a
// worker or a node of another class gives null rather than a stale pointer. The callers here take
// the tree lock first and use the node only while they hold it.
ViewNode* LayoutContainerViewData2D::viewNode() const
{
    if (!item())
        return nullptr;
    auto* files = hmi::model::FilesSection::instance();
    auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId())) : nullptr;
    if (!file || !file->worker())
        return nullptr;
    return dynamic_cast<ViewNode*>(file->worker()->itemsC->tryChild(viewId()));
}

// --- restore and activation -------------------------------------------------------------

void LayoutContainerViewData2D::restore(const hmi::layout::LayoutItemRecord& record,
                                        const hmi::layout::StLayoutContext& context)
{
    LayoutFrame::restore(record, context);
    // An extraction sets the flag when the file holds no acquisition data: there is
    // nothing to step through.
    if (!item() || context.flag)
        return;
    // One try block covers both: if the analysis bars throw, the range bar is not attempted, and
    // the item stays as the base class restored it.
    try {
        addViewAnalysisBars();
        addRequestedRangeBar();
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::restore: ") + e.message());
    }
}

void LayoutContainerViewData2D::addViewAnalysisBars()
{
    hmi::layout::ViewLayoutItem* shownItem = viewItem();
    ViewBase* shown = shownItem ? shownItem->view() : nullptr;
    if (!shown)
        return;
    // The A-scan's bars of these kinds follow its state: while its state flag is off
    // they are left out.
    constexpr int stateBoundKinds[] = {6, 8};
    // Example: with descriptors of kinds 2, 6 and 8, an A-scan whose state flag is off gets only
    // the bar of kind 2, while a view of any other type gets all three.
    const bool skipStateKinds = shown->typeCode() == hmi::views2d::AScanView::typeCode && !shown->stateFlag();
    for (const hmi::layout::AnalysisDescriptor& descriptor : shownItem->analysisDescriptors()) {
        if (skipStateKinds && std::find(std::begin(stateBoundKinds), std::end(stateBoundKinds), descriptor.kind)
                                  != std::end(stateBoundKinds))
            continue;
        addCursorAnalysisBar(descriptor, true);
    }
}

void LayoutContainerViewData2D::addRequestedRangeBar()
{
    {
        // Only the request flag is read under the lock; the block ends before a widget is deleted
        // or created.
        ParamSysLocker locker;
        ViewNode* node = viewNode();
        if (!node || !node->rangeBarRequested)
            return;
    }
    // A second restore replaces the bar rather than stacking another one.
    delete m_ptrRangeBar;
    m_ptrRangeBar = new hmi::widgets::RangeBarWidget(this);
    m_ptrRangeBar->bind(fileId(), viewId());
    // A bar made while the frame is already active would have missed setActive, so it takes the
    // present state here and later changes through that method.
    m_ptrRangeBar->setActive(isActive());
    // Index 1 makes the bar the second entry of the frame's layout, and a stretch of 0 claims no
    // share of the spare room for it.
    frameLayout()->insertWidget(1, m_ptrRangeBar, 0);
}

void LayoutContainerViewData2D::setActive(bool active)
{
    LayoutFrame::setActive(active);
    // The bar exists only for a view whose node asked for one.
    if (m_ptrRangeBar)
        m_ptrRangeBar->setActive(active);
}

// Runs in stages: option bridges, which need only the node; enabling, which needs the live view;
// then the signal connections. A node without a live view therefore gets its bridges and nothing
// more. The connections must be paired with a call of disableAction.
void LayoutContainerViewData2D::enableAction()
{
    if (!item())
        return;
    ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
    if (!registry)
        return;
    try {
        ParamSysLocker locker;
        ViewNode* node = viewNode();
        if (!node)
            return;
        // A 2D view has no 3D options. The 3D frame enables this action itself when it becomes
        // active, so it need not be restored here.
        registry->setActionEnabled(QStringLiteral("view3d_options"), false);
        for (const OptionBridgeRow& row : optionBridgeRows) {
            Param* leaf = row.leaf(*node);
            QAction* action = registered(registry, row.action);
            // A null leaf means that this node has no such setting; its action is then left
            // unbridged, and the remaining rows go on.
            if (leaf && action)
                bridge(leaf, action, node);
        }
        // The view may be gone, or be of another class, while its node still exists; the cast
        // gives null in both cases.
        auto* shown = qobject_cast<ViewBase*>(node->view.data());
        if (!shown)
            return;
        // The type code selects the row that lists the actions of this kind. A kind without a row
        // adds none, but the common actions below are still enabled.
        if (const hmi::model::ViewKindRow* kind = hmi::model::viewKindRow(shown->typeCode()))
            for (int i = 0; i < kind->actions.count; ++i)
                registry->setActionEnabled(QLatin1String(kind->actions.names[i]), true);
        // Set in both directions: a view that cannot zoom has the two actions switched off,
        // whatever state they were in.
        registry->setActionEnabled(QLatin1String(zoomInAction), shown->isZoomCapable());
        registry->setActionEnabled(QLatin1String(zoomOutAction), shown->isZoomCapable());
        for (const char* name : everyViewActions)
            registry->setActionEnabled(QLatin1String(name), true);

        // One known member leads to the whole group, so a single connection serves all its
        // actions. It is queued: the slot runs once control is back in the event loop, not inside
        // the code that triggered the action.
        if (QAction* member = registered(registry, cursorGroupMember))
            if (QActionGroup* group = member->actionGroup())
                connect(group, &QActionGroup::triggered, this, &LayoutContainerViewData2D::slotCursorActionTriggered,
                        Qt::QueuedConnection);
        // Connecting these twice would make one click zoom two steps, as queued connections made
        // without the unique flag add up. disableAction has to remove them before the frame is
        // activated again.
        if (QAction* zoomIn = registered(registry, zoomInAction))
            connect(zoomIn, &QAction::triggered, this, &LayoutContainerViewData2D::slotZoomInView, Qt::QueuedConnection);
        if (QAction* zoomOut = registered(registry, zoomOutAction))
            connect(zoomOut, &QAction::triggered, this, &LayoutContainerViewData2D::slotZoomOutView,
                    Qt::QueuedConnection);
        // Marked unique, so a repeated activation does not make one export run twice.
        for (const ExportConnectionRow& row : exportConnectionRows)
            if (QAction* action = registered(registry, row.action))
                connect(action, &QAction::triggered, this, row.slot, Qt::UniqueConnection);

        // Coming last, these stay as they were when anything above throws or returns early.
        for (const char* name : finalActions)
            registry->setActionEnabled(QLatin1String(name), true);
    } catch (const hmi::Exception&) {
        logWarning(QStringLiteral("Exception received in LayoutContainerViewData2D::enableAction : "));
    }
}

void LayoutContainerViewData2D::disableAction()
{
    // Done before the registry test, so that the settings are let go even when no registry is
    // found.
    clearBridges();
    ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
    if (!registry)
        return;
    // The null signal and slot remove whatever connections lead from the group to this frame;
    // those of other receivers are untouched. The zoom and export actions below are handled the
    // same way.
    if (QAction* member = registered(registry, cursorGroupMember))
        if (QActionGroup* group = member->actionGroup())
            disconnect(group, nullptr, this, nullptr);
    for (const char* name : {zoomInAction, zoomOutAction})
        if (QAction* action = registered(registry, name))
            disconnect(action, nullptr, this, nullptr);
    for (const ExportConnectionRow& row : exportConnectionRows)
        if (QAction* action = registered(registry, row.action))
            disconnect(action, nullptr, this, nullptr);
    // Goes by the fixed list rather than by the view's kind, so it needs neither node nor view and
    // still works once the file is closed.
    for (const char* name : deactivatedActions)
        registry->setActionEnabled(QLatin1String(name), false);
}

// --- cursor actions ---------------------------------------------------------------------

QString LayoutContainerViewData2D::addCursorFor(QAction* action, ViewBase* shown)
{
    // Matches the action by pointer against the registered ones and passes the view's answer on
    // unchanged. The caller has three outcomes to tell apart: an id, an empty string for a
    // refusal, and the marker when no row matched.
    ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
    for (const CursorAdderRow& row : cursorAdderRows)
        if (action && action == registered(registry, row.action))
            return row.add(*shown);
    return QLatin1String(notCursorAction);
}

void LayoutContainerViewData2D::slotCursorActionTriggered(QAction* action)
{
    try {
        // The inner block fetches the view and then gives the tree lock back, because the work on
        // the cursors below must not take the view's lock while the tree lock is held.
        ViewBase* shown = nullptr;
        {
            ParamSysLocker locker;
            ViewNode* node = viewNode();
            if (!node)
                return;
            shown = qobject_cast<ViewBase*>(node->view.data());
            if (!shown) {
                logWarning(QStringLiteral("No hviewPtr in LayoutContainerViewData2D::slotCursorActionTriggered"));
                return;
            }
        }
        ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
        const auto is = [registry, action](const char* name) {
            // The test of action matters when the registry is null: registered then returns null
            // as well, and two nulls would compare equal.
            return action && action == registered(registry, name);
        };
        if (is("cursor_delete") || is("annotation_delete")) {
            shown->cursors().deleteSelected();
        } else if (is(curveRecordAction)) {
            shown->cursors().recordCurvePoint();
        } else if (is("cursor_link")) {
            // Nothing is linked yet. The source cursor is remembered and the input grabbed, so
            // that the release over the target reaches this frame, where completeLink does the
            // rest. With an empty id no link is pending, and the release merely ends the grabs.
            m_linkSourceCursorId = shown->cursors().currentCursorId();
            grabMouse(pendingCursor(QLatin1String(linkCursorImage), false));
            grabKeyboard();
        } else if (is("cursor_unlink")) {
            if (!viewItem())
                return;
            // The view answers with the text of its refusal; an empty string means that the cursor
            // was unlinked.
            const QString refusal = shown->unlinkCursor(shown->cursors().currentCursorId());
            if (!refusal.isEmpty())
                showCritical(refusal);
        } else {
            // The marker passes silently: the group may hold an action that adds no cursor, and
            // that is no failure. Only an empty string leads to the warning, and only a real id to
            // an update of the cursors.
            const QString added = addCursorFor(action, shown);
            if (added.isEmpty())
                showWarning(tr("You have reached the maximum number of cursors."), tr("Unable to add cursor"));
            else if (added != QLatin1String(notCursorAction))
                shown->cursors().updateCursors();
        }
        // The item is asked for again rather than reused, as it may be null by now. Giving it the
        // focus sends the next keys to the view instead of to the toolbar that was clicked.
        if (hmi::layout::ViewLayoutItem* shownItem = viewItem()) {
            shownItem->setFocus(Qt::OtherFocusReason);
            if (QWidget* widget = shownItem->viewWidget())
                widget->update();
        }
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::slotCursorActionTriggered: ") + e.message());
    }
}

// --- pending modes --------------------------------------------------------------------------

void LayoutContainerViewData2D::endPendingModes()
{
    // Ends either mode without asking which one was on. Releasing a grab that this widget does not
    // hold does nothing in Qt, so calling this after the grabs are gone is harmless.
    m_extractionData.clear();
    m_linkSourceCursorId.clear();
    releaseMouse();
    releaseKeyboard();
}

void LayoutContainerViewData2D::completeLink(const QPoint& globalPosition)
{
    // Looks at whatever widget of the application is under the pointer, so the target may sit in
    // another pane or window. The cast gives null for a widget that is no 2D view, and the link is
    // then dropped without a message.
    auto* target = dynamic_cast<hmi::views2d::ViewWidget*>(QApplication::widgetAt(globalPosition));
    ViewBase* other = target ? target->view() : nullptr;
    ViewBase* shown = view();
    if (!other || !shown)
        return;
    // The hit test wants coordinates of the target's widget, not of this frame.
    const QString cursorId = other->cursors().cursorIdAt(target->mapFromGlobal(globalPosition));
    // The other view's cursor comes first and this view's source cursor last; a release beside the
    // cursors leaves the id empty and links nothing.
    if (!cursorId.isEmpty())
        shown->linkCursors(other, cursorId, m_linkSourceCursorId);
}

void LayoutContainerViewData2D::mouseReleaseEvent(QMouseEvent* event)
{
    // The grabs end before the work starts: a window opened by it would otherwise find its mouse
    // and keyboard input still going to this frame.
    releaseMouse();
    releaseKeyboard();
    try {
        // A pending extraction takes precedence over a pending link. Only the left button
        // completes either; a release of another button falls through to the clean-up and so
        // cancels.
        if (!m_extractionData.isEmpty()) {
            if (event->button() == Qt::LeftButton)
                placeExtraction(event->globalPos());
        } else if (!m_linkSourceCursorId.isEmpty() && event->button() == Qt::LeftButton) {
            completeLink(event->globalPos());
        }
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::mouseReleaseEvent: ") + e.message());
    }
    // Outside the try block, so a mode whose completion failed does not stay pending.
    endPendingModes();
    event->accept();
}

void LayoutContainerViewData2D::keyPressEvent(QKeyEvent* event)
{
    // Any key cancels a pending mode, not just Escape, and is used up by doing so. Without a
    // pending mode the key goes to the base class.
    if (isExtractionPending() || isLinkPending()) {
        endPendingModes();
        event->accept();
        return;
    }
    LayoutFrame::keyPressEvent(event);
}

// --- zoom -------------------------------------------------------------------------------

void LayoutContainerViewData2D::zoomView(int steps)
{
    // Zooms by sending the view widget a made-up wheel event, so the buttons take the same path as
    // the real wheel and the view's own handler decides the factor.
    hmi::layout::ViewLayoutItem* shown = viewItem();
    QWidget* widget = shown ? shown->viewWidget() : nullptr;
    if (!widget)
        return;
    // The event is placed at the middle of the widget, (200, 150) for one of 400 by 300, since a
    // button click has no position in the view.
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    // Qt counts 120 units for one notch of a usual wheel, so steps of 1 gives +120 and -1 gives
    // -120.
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, which is why the event can live on the stack.
    QCoreApplication::sendEvent(widget, &wheel);
}

void LayoutContainerViewData2D::slotZoomInView()
{
    try {
        zoomView(1);
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::slotZoomInView: ") + e.message());
    }
}

void LayoutContainerViewData2D::slotZoomOutView()
{
    try {
        zoomView(-1);
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::slotZoomOutView: ") + e.message());
    }
}

// --- closing ----------------------------------------------------------------------------

int LayoutContainerViewData2D::extractedViewCount() const
{
    // Counts among the siblings of this view's node, which are the views of the same file. Zero
    // also stands for no view, no node or a failure, and acceptsDrop then goes ahead without a
    // question.
    if (!view())
        return 0;
    try {
        ParamSysLocker locker;
        ViewNode* own = viewNode();
        if (!own)
            return 0;
        auto* views = dynamic_cast<hmi::param::Param*>(own->parent());
        if (!views)
            return 0;
        int count = 0;
        for (auto* child : views->children()) {
            auto* other = dynamic_cast<ViewNode*>(child);
            // closeExtractedViews applies the same test, so the number in the question and the
            // panes that get closed rest on one rule. Change both together.
            if (other && other != own && own->isLinkedFrom(other))
                ++count;
        }
        return count;
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::extractedViewCount: ") + e.message());
        return 0;
    }
}

bool LayoutContainerViewData2D::acceptsDrop() const
{
    // More than a query: when the user agrees, the extracted views are closed before this returns
    // true. A caller must therefore be ready to go on with the closing.
    const int count = extractedViewCount();
    if (count == 0)
        return true;
    const QString text = tr("%n views is/are extracted from this view. The extracted view(s) will be closed at the "
                            "same time. Do you want to continue?",
                            "To translator: you can write a singular and plural form for this message.", count);
    // No is the default button, and any answer but Yes keeps all the views.
    if (askQuestion(text, tr("Closing view"), MessageNo) != MessageYes)
        return false;
    closeExtractedViews();
    return true;
}

void LayoutContainerViewData2D::closeExtractedViews() const
{
    // Guarded pointers, since closing one pane may destroy another that is still in the list. If
    // the search throws, the panes found up to then are kept and closed below.
    QList<QPointer<VLChildSheet>> extracted;
    try {
        ParamSysLocker locker;
        ViewNode* own = viewNode();
        if (!own)
            return;
        // An extracted view can have been placed in any window, so the panes of all top-level
        // widgets are searched.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* pane : top->findChildren<VLChildSheet*>()) {
                // Panes with other content drop out through the cast. This frame is left out, and
                // so is another frame that shows the same node.
                auto* frame = qobject_cast<LayoutContainerViewData2D*>(pane->content());
                ViewNode* other = frame && frame != this ? frame->viewNode() : nullptr;
                if (other && other != own && own->isLinkedFrom(other))
                    extracted << pane;
            }
    } catch (const hmi::Exception& e) {
        logWarning(QStringLiteral("LayoutContainerViewData2D::closeExtractedViews: ") + e.message());
    }
    // The lock is free again: a view that goes takes its own locks.
    for (const QPointer<VLChildSheet>& pane : extracted)
        if (pane)
            pane->closeContent();
}

void LayoutContainerViewData2D::slotCloseEvent(bool force)
{
    // With force the short-circuit skips acceptsDrop altogether, so there is no question and the
    // extracted views are not closed from here. When the user declines, the close button is
    // enabled again so that closing can be retried.
    if (force || acceptsDrop())
        LayoutFrameBase::slotCloseEvent(force);
    else
        enableCloseButton();
}

// --- context menu -----------------------------------------------------------------------

QAction* LayoutContainerViewData2D::addExtractionAction(QMenu* menu, const QString& iconPath, const QString& text,
                                                        int extractCode, const QString& layoutFile, int cursorKind,
                                                        const QString& cursorId, int cursorLayoutId)
{
    // The action carries in its data all that the later placement needs, because the menu and the
    // facts it was built from are gone by then.
    QAction* action = menu->addAction(QIcon(iconPath), text);
    QHash<QString, QVariant> data;
    // All six keys are set, even without a cursor: slotCreateExtractedView ignores an action that
    // lacks one of them.
    data.insert(QLatin1String(extractKey), extractCode);
    data.insert(QLatin1String(cursorIdKey), cursorId);
    data.insert(QLatin1String(layoutFileKey), layoutFile);
    data.insert(QLatin1String(cursorTypeKey), cursorKind);
    data.insert(QLatin1String(cursorLayoutIdKey), cursorLayoutId);
    data.insert(QLatin1String(pixmapKey), iconPath);
    action->setData(data);
    // A direct connection within one thread, so the slot runs while the menu and its action still
    // exist. The slot relies on that, as it reads the data from sender().
    connect(action, &QAction::triggered, this, &LayoutContainerViewData2D::slotCreateExtractedView);
    return action;
}

void LayoutContainerViewData2D::slotCreateExtractedView()
{
    // Null when the slot is called directly instead of by a signal; there is then no data to work
    // from.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QHash<QString, QVariant> data = action->data().toHash();
    for (const char* key : {extractKey, pixmapKey, cursorIdKey, cursorLayoutIdKey, cursorTypeKey, layoutFileKey})
        if (!data.contains(QLatin1String(key)))
            return;
    // Only stores the request and changes the pointer. The view itself is made by placeExtraction,
    // when the left button is released at the chosen place.
    m_extractionData = data;
    // The entry's icon doubles as the mouse cursor, so the user sees what is about to be placed.
    grabMouse(pendingCursor(data.value(QLatin1String(pixmapKey)).toString(), true));
    grabKeyboard();
}

QString LayoutContainerViewData2D::viewScanId() const
{
    // Empty without a view, so callers need no null test.
    ViewBase* shown = view();
    return shown ? shown->scanId() : QString();
}

void LayoutContainerViewData2D::contextMenuEvent(QContextMenuEvent* event)
{
    hmi::layout::ViewLayoutItem* shownItem = viewItem();
    ViewBase* shown = shownItem ? shownItem->view() : nullptr;
    if (!shown || !shownItem->viewWidget())
        return;
    event->accept();
    // The facts are copied out under the lock, and the menu is built and run without it: exec runs
    // an event loop of its own, and the tree must not stay locked while the user chooses.
    ContextMenuFacts facts;
    try {
        // The hit test takes the view's lock, which never comes after the tree lock.
        facts.cursorId = shown->cursors().cursorIdAt(shownItem->viewWidget()->mapFromGlobal(event->globalPos()));
        ParamSysLocker locker;
        ViewNode* node = viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        auto* file = qobject_cast<hmi::model::FileNode*>(hmi::widgets::openFileNode(fileId()));
        // Thrown only to reach the catch below: without the scan or the file there is no menu at
        // all, rather than one with half its entries.
        if (!scan || !file)
            throw hmi::Exception(QStringLiteral("The view's file or scan is gone"), 2);
        facts.viewType = shownItem->contentId();
        facts.scanKind = int(scan->kind().value());
        facts.mergedAllowed = int(file->config()->encoderSetup()->mode()->value()) == 2;
        facts.thicknessAllowed = anyScanAllowsThickness(*file);
        if (!facts.cursorId.isEmpty()) {
            auto* cursor = dynamic_cast<hmi::model::CursorNode*>(hmi::widgets::findCursorNode(fileId(), facts.cursorId));
            if (!cursor)
                throw hmi::Exception(QStringLiteral("The cursor %1 is gone").arg(facts.cursorId), 2);
            // Set only after the cursor's node was found, so a cursor that vanished since the hit
            // test cannot select the cursor menu.
            facts.hasCursor = true;
            facts.cursorKind = cursor->kindValue();
            facts.cursorLayoutId = cursor->cursorId.value();
            // Whether the cursor is an annotation is decided by its presence in this list, not by
            // its kind. The answer chooses between the two delete actions in the menu.
            facts.annotation = file->worker()->itemsB->tryChild(facts.cursorId) != nullptr;
        }
    } catch (const hmi::Exception&) {
        return;
    }

    ActionRegistry* registry = hmi::ui::actionRegistryOf(this);
    // Must come before the rows are added: they show this action only while it is enabled, so a
    // state left from another view would offer it wrongly or hide it.
    if (registry)
        registry->setActionEnabled(QLatin1String(curveRecordAction), shown->cursors().hasCurveCursor());
    // The frame may go while the menu runs; the menu is its child.
    QPointer<QMenu> menu = new QMenu(this);
    const ExtractionMenu extraction = extractionMenuFor(facts);
    // An empty title means that nothing can be extracted here, and the submenu is left out.
    if (!extraction.title.isEmpty()) {
        QMenu* submenu = menu->addMenu(extraction.title);
        for (const ExtractionMenuEntry& entry : extraction.entries) {
            // The entries hold untranslated text, which is looked up here in the context shared by
            // the view kinds.
            const QString text = QCoreApplication::translate(hmi::model::viewKindContext, entry.entry->menuText);
            const QString icon = QLatin1String(entry.entry->iconPath);
            const QString layoutFile = QLatin1String(entry.entry->layoutFile);
            // Without a cursor, the id and the layout id are left to the defaults of
            // addExtractionAction.
            if (facts.hasCursor)
                addExtractionAction(submenu, icon, text, entry.entry->code, layoutFile, entry.cursorKind, facts.cursorId,
                                    facts.cursorLayoutId);
            else
                addExtractionAction(submenu, icon, text, entry.entry->code, layoutFile, entry.cursorKind);
        }
    }
    // The cursor menu has rows that depend on whether the cursor is an annotation; the view menu
    // has none, so false is passed there.
    if (facts.hasCursor)
        addMenuRows(menu, cursorMenuRows, registry, facts.annotation);
    else
        addMenuRows(menu, viewMenuRows, registry, false);
    menu->exec(event->globalPos());
    // The guarded pointer is null if the frame went during exec and took the menu along. No member
    // may be used from here on.
    delete menu.data();
}

} // namespace hmi::app
