/*
 * Shows one open file as a dock whose panel is a tool box of pages for views, inspection, part,
 * probes, wedges, scans, geometry, encoders and measurements. The panel first builds its widgets,
 * then binds them to the file's nodes under the parameter lock, and change notifications later
 * refresh the add and delete buttons. Both classes keep the file's id rather than its node and
 * look the node up again when needed, so a file that has gone shows up as an exception, which is
 * caught. Help requests and layout changes travel from the pages through the panel to the dock,
 * while layout refreshes travel the other way.
 */
#include "app/hinstrumenttoolbar.h"

#include "app/viewsandextractionstreeview.h"
#include "app/vorlanmainwindow.h"

#include "base/exception.h"
#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/productlimits.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "widgets/listediting.h"
#include "widgets/logcaught.h"
#include "widgets/panelpathlists.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMetaObject>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::param::ParamSysLocker;
using hmi::widgets::ParamTreeView;

// Gives an empty id when no main window is found for the widget.
QString currentFileIdOf(QWidget* widget)
{
    VorlanMainWindow* window = VorlanMainWindow::getMainWindow(widget);
    return window ? window->currentFileId() : QString();
}

namespace {

// Throws instead of returning null, so callers can chain through config() without a check. A node
// without a configuration counts as not found too. Callers hold a ParamSysLocker while they use
// the result and catch the exception.
hmi::model::FileNode* hinstrumenttoolbarFile(const QString& fileId)
{
    auto* file = qobject_cast<hmi::model::FileNode*>(hmi::widgets::openFileNode(fileId));
    if (!file || !file->config())
        throw hmi::param::ParamNotFoundException(hmi::param::ParamSys::rootNode(), fileId);
    return file;
}

// The panel's object name and also the prefix of its pages' names, as in "pwMainWidget_scan_tab".
const char hinstrumenttoolbarPanelName[] = "pwMainWidget";

} // namespace

HInstrumentToolbarWidget::HInstrumentToolbarWidget(const QString& fileId, QWidget* parent, const QString& name)
    : QToolBox(parent)
    , m_fileId(fileId)
{
    setObjectName(name);
    m_viewsTree = new ViewsAndExtractionsTreeView(fileId, this, QString());
    m_viewsTree->header()->hide();
    m_viewsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_viewsTree->setDragEnabled(true);
    // Views can be dragged out of the tree, but its viewport takes no drops.
    m_viewsTree->viewport()->setAcceptDrops(false);
    m_viewsTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_viewsTree, &ViewsAndExtractionsTreeView::layoutFilesChanged, this,
            &HInstrumentToolbarWidget::layoutFilesChanged);
    connect(this, &HInstrumentToolbarWidget::refreshLayoutList, m_viewsTree,
            &ViewsAndExtractionsTreeView::refreshLayoutList);

    const QString base = QLatin1String(hinstrumenttoolbarPanelName);
    m_inspectionView = new ParamTreeView(this, base + QStringLiteral("_inspection_tab"));
    m_partView = new ParamTreeView(this, base + QStringLiteral("_part_tab"));
    m_probeList = new hmi::widgets::ProbeParamListView(fileId, this, base + QStringLiteral("_probe_tab"));
    m_wedgeList = new hmi::widgets::WedgeParamListView(fileId, this, base + QStringLiteral("_wedge_tab"));
    m_scanList = new hmi::widgets::ScanParamListView(fileId, this, base + QStringLiteral("_scan_tab"));
    m_geometryView = new ParamTreeView(this, base + QStringLiteral("_geo_tab"));
    m_encoderView = new ParamTreeView(this, base + QStringLiteral("_encoder_tab"));

    // This page stacks two trees in one widget: a strip of fixed height for the encoded axis
    // reference, and below it the measurement pool, which takes the remaining space.
    m_measurementsPage = new QWidget(this);
    m_poolLayout = new QVBoxLayout(m_measurementsPage);
    m_referenceView = new ParamTreeView(m_measurementsPage, base + QStringLiteral("_measpool_ref"));
    m_referenceView->setFixedHeight(30);
    m_referenceView->setContentsMargins(0, 2, 0, 2);
    m_poolLayout->addWidget(m_referenceView, 0);
    m_poolView = new ParamTreeView(m_measurementsPage, base + QStringLiteral("_measpool_tab"));
    m_poolView->useSelection(false);
    m_poolView->setRootIsDecorated(false);
    m_poolView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_poolView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_poolLayout->addWidget(m_poolView);
    m_poolLayout->setContentsMargins(0, 0, 0, 0);

    // The path lists name nodes below the file; building them reads the tree.
    try {
        // The calls share one try block, so a throw in one skips the path lists after it; the
        // failure is logged and construction goes on.
        m_inspectionView->selectParam(hmi::widgets::buildInspectionTabPaths(fileId));
        m_partView->selectParam(hmi::widgets::buildPartTabPaths(fileId));
        m_geometryView->selectParam(hmi::widgets::buildGeometryTabPaths(fileId));
        m_encoderView->selectParam(hmi::widgets::buildEncoderTabPaths(fileId));
        // The view's root is the file (setParamPath): the path starts below it.
        m_referenceView->selectParam({QStringLiteral("config/inspection/encodedAxisReference/@")});
    } catch (const Exception& e) {
        hmi::widgets::logCaught(objectName(), "path lists", e);
    }

    // The row order is the order of the pages in the tool box. QT_TR_NOOP only marks a label for
    // translation; tr() in the loop below looks up the translated text.
    const struct
    {
        QWidget* page;
        const char* label;
        const char* icon;
    } pages[] = {{m_viewsTree, QT_TR_NOOP("Views"), ":/icons/tabs/view.png"},
                 {m_inspectionView, QT_TR_NOOP("Inspection"), ":/icons/tabs/inspection.png"},
                 {m_partView, QT_TR_NOOP("Part"), ":/icons/tabs/part.png"},
                 {m_probeList, QT_TR_NOOP("Probe"), ":/icons/tabs/probe.png"},
                 {m_wedgeList, QT_TR_NOOP("Wedge"), ":/icons/tabs/wedge.png"},
                 {m_scanList, QT_TR_NOOP("Scan"), ":/icons/tabs/scans.png"},
                 {m_geometryView, QT_TR_NOOP("Geometry"), ":/icons/tabs/geometry.png"},
                 {m_encoderView, QT_TR_NOOP("Encoder"), ":/icons/tabs/encode.png"},
                 {m_measurementsPage, QT_TR_NOOP("Measurements"), ":/icons/tabs/measurement.png"}};
    for (const auto& page : pages)
        addItem(page.page, QIcon(QLatin1String(page.icon)), tr(page.label));

    for (ParamTreeView* view : {m_inspectionView, m_partView})
        connect(view, &ParamTreeView::signalHelpWanted, this, &HInstrumentToolbarWidget::signalHelpWanted);
    // The casts give the three list classes one common pointer type, without which the braced list
    // could not be deduced for the loop.
    for (hmi::widgets::ParamListView* list : {static_cast<hmi::widgets::ParamListView*>(m_probeList),
                                              static_cast<hmi::widgets::ParamListView*>(m_wedgeList),
                                              static_cast<hmi::widgets::ParamListView*>(m_scanList)})
        connect(list, &hmi::widgets::ParamListView::signalHelpWanted, this,
                &HInstrumentToolbarWidget::signalHelpWanted);
    for (ParamTreeView* view : {m_geometryView, m_encoderView, m_referenceView, m_poolView})
        connect(view, &ParamTreeView::signalHelpWanted, this, &HInstrumentToolbarWidget::signalHelpWanted);

    // Binding comes after all pages exist, because the refresh slots called at its end use the
    // scan and probe lists. The locker lives until the block ends, so the nodes are fetched and
    // connected under one lock. A throw leaves the remaining steps undone, but the panel itself
    // stays usable as a widget.
    try {
        ParamSysLocker locker;
        hmi::model::FileNode* file = hinstrumenttoolbarFile(fileId);
        m_geometryView->setParam(file, true);
        m_encoderView->setParam(file, true);
        // This view and the reference view take the tree's root and reach the file through its id
        // as a path, whereas the other trees are given a node directly.
        m_inspectionView->setParam(locker.root(), false);
        m_inspectionView->setParamPath(fileId);
        m_partView->setParam(file, true);
        m_poolView->setParam(file->measurementPool(), true);
        m_referenceView->setParam(locker.root(), false);
        m_referenceView->setParamPath(fileId);
        hmi::model::ConfigNode* config = file->config();
        // The slots are named as text through SLOT(), so the compiler does not notice when a slot
        // is renamed and the string is not.
        config->scans()->connectChanged(this, SLOT(slotRefreshScanButtons()));
        config->probes()->connectChanged(this, SLOT(slotRefreshProbeButtons()));
        // The configuration's kind follows its probes and scans, and the product.
        config->configurationKind()->connectChanged(this, SLOT(slotRefreshScanButtons()));
        config->configurationKind()->connectChanged(this, SLOT(slotRefreshProbeButtons()));
        // Sets the buttons once for the present state instead of waiting for a first change. Both
        // slots create their own locker while this one is still held, so they rely on lockers
        // nesting.
        slotRefreshScanButtons();
        slotRefreshProbeButtons();
    } catch (const Exception& e) {
        hmi::widgets::logCaught(objectName(), "binding", e);
    }
    setMinimumWidth(20);
}

HInstrumentToolbarWidget::~HInstrumentToolbarWidget() = default;

// Runs at construction and whenever the scan list or the configuration's kind changes. The file is
// looked up anew by id each time; if it has gone, the exception is logged and the buttons keep
// their state.
void HInstrumentToolbarWidget::slotRefreshScanButtons()
{
    try {
        int count = 0;
        {
            // The locker covers only the reading of the count and is released before the widgets
            // are changed.
            ParamSysLocker locker;
            count = hinstrumenttoolbarFile(m_fileId)->config()->scans()->childCount();
        }
        // The last scan cannot be deleted: a count of 1 disables the button, 2 enables it.
        m_scanList->setDeleteEnabled(count > 1);
        m_scanList->setAddEnabled(hmi::model::canAddScan(m_fileId));
        m_scanList->setAddVisible(hmi::model::scanListEditable(m_fileId));
    } catch (const Exception& e) {
        hmi::widgets::logCaught(objectName(), "slotRefreshScanButtons", e);
    }
}

// Does for probes what slotRefreshScanButtons() does for scans, with the same rule that one must
// remain. Whether the add button shows is decided by scanListEditable() here too, so both lists
// show or hide it together.
void HInstrumentToolbarWidget::slotRefreshProbeButtons()
{
    try {
        int count = 0;
        {
            ParamSysLocker locker;
            count = hinstrumenttoolbarFile(m_fileId)->config()->probes()->childCount();
        }
        m_probeList->setDeleteEnabled(count > 1);
        m_probeList->setAddEnabled(hmi::model::canAddProbe(m_fileId));
        m_probeList->setAddVisible(hmi::model::scanListEditable(m_fileId));
    } catch (const Exception& e) {
        hmi::widgets::logCaught(objectName(), "slotRefreshProbeButtons", e);
    }
}

HInstrumentToolbar::HInstrumentToolbar(const QString& fileId, QWidget* parent, const QString& name)
    : QDockWidget(parent)
{
    // The file id in the object name keeps the docks of different files apart.
    setObjectName(name + QLatin1Char('_') + fileId);
    m_panel = new HInstrumentToolbarWidget(fileId, this, QLatin1String(hinstrumenttoolbarPanelName));
    m_panel->show();
    connect(m_panel, &HInstrumentToolbarWidget::signalHelpWanted, this, &HInstrumentToolbar::signalHelpWanted);
    setWidget(m_panel);
    setFocusPolicy(Qt::StrongFocus);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    try {
        ParamSysLocker locker;
        hinstrumenttoolbarFile(fileId)->connectChanged(this, SLOT(slotFileNameChanged()));
    } catch (const Exception& e) {
        hmi::widgets::logCaught(objectName(), "binding", e);
    }
    // Sets the first title by hand. It needs m_panel, because fileId() asks the panel for the id,
    // and it also gives a title when the binding above failed.
    slotFileNameChanged();
    connect(m_panel, &HInstrumentToolbarWidget::layoutFilesChanged, this, &HInstrumentToolbar::layoutFilesChanged);
    connect(this, &HInstrumentToolbar::refreshLayoutList, m_panel, &HInstrumentToolbarWidget::refreshLayoutList);
    // Qt emits visibilityChanged also when a tabbed dock is brought to the front or covered, so
    // choosing its tab reaches slotSelected() as well.
    connect(this, &QDockWidget::visibilityChanged, this, &HInstrumentToolbar::slotSelected);
}

HInstrumentToolbar::~HInstrumentToolbar() = default;

QString HInstrumentToolbar::fileId() const
{
    return m_panel->fileId();
}

// Of the panel's several parameter trees, this returns the one on the inspection page.
ParamTreeView* HInstrumentToolbar::tree() const
{
    return m_panel->inspectionView();
}

ViewsAndExtractionsTreeView* HInstrumentToolbar::viewsTree() const
{
    return m_panel->viewsTree();
}

// The title is the file name without its folder, "New File" while the name is empty, and "None"
// when the file can no longer be found.
void HInstrumentToolbar::slotFileNameChanged()
{
    try {
        QString name;
        {
            ParamSysLocker locker;
            name = hinstrumenttoolbarFile(fileId())->value().fileName();
        }
        setWindowTitle(name.isEmpty() ? tr("New File") : name);
    } catch (const Exception&) {
        // The file went while its notification was on its way.
        setWindowTitle(tr("None"));
    }
}

void HInstrumentToolbar::slotSelected(bool visible)
{
    if (visible)
        m_panel->setFocus(Qt::OtherFocusReason);
}

// A close request does not close the dock here: the event is ignored and the window's
// file_closeFile command is triggered instead. The trigger is queued, so the command runs after
// this handler has returned and not in the middle of the dock's own event. Without such an action
// the request has no effect.
void HInstrumentToolbar::closeEvent(QCloseEvent* event)
{
    if (QAction* close = hmi::ui::actionInWindow(QStringLiteral("file_closeFile"), this))
        QMetaObject::invokeMethod(close, "trigger", Qt::QueuedConnection);
    event->ignore();
}

} // namespace hmi::app
