// The configuration dock of one file: its nine pages bound to the file, the dock's title,
// the add and delete buttons of the probe and scan pages following the file, and closing
// the dock closing the file.

#include "apptestsupport.h"

#include "app/hinstrumenttoolbar.h"
#include "app/viewsandextractionstreeview.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "ui/actionregistry.h"
#include "widgets/paramlistview.h"
#include "widgets/paramtreeview.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

using namespace apptest;
using namespace hmi::app;
using hmi::widgets::ParamListView;

namespace {

// A window that answers its registry, as the main window does, with the close command.
class RegistryWindow : public QMainWindow, public hmi::ui::ActionRegistryOwner
{
public:
    RegistryWindow()
    {
        close = new QAction(this);
        registry.registerAction(QStringLiteral("file_closeFile"), close, 0);
    }
    hmi::ui::ActionRegistry* actionRegistry() override { return &registry; }
    hmi::ui::ActionRegistry registry;
    QAction* close = nullptr;
};

void setScanCount(FileNode* file, int count)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = file->config()->scans();
    while (scans->childCount() < count)
        scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(0)));
    while (scans->childCount() > count)
        scans->removeElement(scans->childAt(uint(scans->childCount() - 1)));
}

bool addShown(ParamListView* list)
{
    return !list->button(ParamListView::AddButton)->isHidden();
}

} // namespace

class TestHInstrumentToolbar : public AppFixture
{
    Q_OBJECT

private slots:
    void pagesAreBoundToTheFile()
    {
        FileNode* file = addFile();
        const QString id = file->objectName();
        HInstrumentToolbar dock(id, nullptr, QStringLiteral("HInstrumentToolbar"));
        QCOMPARE(dock.objectName(), QStringLiteral("HInstrumentToolbar_") + id);
        QCOMPARE(dock.windowTitle(), QStringLiteral("New File"));
        HInstrumentToolbarWidget* panel = dock.panel();
        QCOMPARE(panel->objectName(), QStringLiteral("pwMainWidget"));
        QStringList labels;
        for (int i = 0; i < panel->count(); ++i) {
            labels << panel->itemText(i);
            // An icon named but missing from the resources shows no picture on its tab.
            QVERIFY2(!panel->itemIcon(i).availableSizes().isEmpty(), qPrintable(panel->itemText(i)));
        }
        QCOMPARE(labels, (QStringList{"Views", "Inspection", "Part", "Probe", "Wedge", "Scan", "Geometry", "Encoder",
                                      "Measurements"}));
        QCOMPARE(panel->widget(0), panel->viewsTree());
        const QList<QPair<QWidget*, QString>> named{{panel->inspectionView(), "_inspection_tab"},
                                                    {panel->partView(), "_part_tab"},
                                                    {panel->probeList(), "_probe_tab"},
                                                    {panel->wedgeList(), "_wedge_tab"},
                                                    {panel->scanList(), "_scan_tab"},
                                                    {panel->geometryView(), "_geo_tab"},
                                                    {panel->encoderView(), "_encoder_tab"},
                                                    {panel->referenceView(), "_measpool_ref"},
                                                    {panel->poolView(), "_measpool_tab"}};
        for (const auto& entry : named)
            QCOMPARE(entry.first->objectName(), QStringLiteral("pwMainWidget") + entry.second);
        for (hmi::widgets::ParamTreeView* view :
             {panel->inspectionView(), panel->partView(), panel->geometryView(), panel->encoderView()})
            QVERIFY2(view->hasRows(), qPrintable(view->objectName()));
        // The reference view: exactly the file's encoded axis reference, 30 pixels high.
        QCOMPARE(panel->referenceView()->height(), 30);
        QCOMPARE(panel->referenceView()->selectedParamPaths().size(), 1);
        QVERIFY(panel->referenceView()->hasRows());
        QCOMPARE(panel->probeList()->fileId(), id);

        // The title follows the file's name.
        {
            ParamSysLocker locker(false);
            file->setValue(QFileInfo(pathOf(QStringLiteral("named.vlcfg"))));
        }
        QTRY_COMPARE(dock.windowTitle(), QStringLiteral("named.vlcfg"));
    }

    // The scan page's Delete button is enabled only with more than one scan; a file with
    // data takes no new probe or scan: Add disabled and hidden.
    void buttonsFollowTheFile()
    {
        FileNode* file = addFile();
        setScanCount(file, 1);
        HInstrumentToolbar dock(file->objectName(), nullptr, QStringLiteral("HInstrumentToolbar"));
        ParamListView* scans = dock.panel()->scanList();
        ParamListView* probes = dock.panel()->probeList();
        QVERIFY(!scans->button(ParamListView::DeleteButton)->isEnabled());
        QVERIFY(scans->button(ParamListView::AddButton)->isEnabled());
        QVERIFY(addShown(scans) && addShown(probes));
        setScanCount(file, 2);
        QTRY_VERIFY(scans->button(ParamListView::DeleteButton)->isEnabled());

        {
            ParamSysLocker locker(false);
            file->config()->hasData()->setValue(true);
        }
        // The data flag reaches the buttons with the next list change.
        setScanCount(file, 3);
        QTRY_VERIFY(!scans->button(ParamListView::AddButton)->isEnabled());
        QVERIFY(!addShown(scans));
        dock.panel()->slotRefreshProbeButtons();
        QVERIFY(!probes->button(ParamListView::AddButton)->isEnabled());
        QVERIFY(!addShown(probes));
    }

    // Closing the dock asks the window to close the file, later; the dock stays.
    void closingTheDockClosesTheFile()
    {
        FileNode* file = addFile();
        RegistryWindow window;
        auto* dock = new HInstrumentToolbar(file->objectName(), &window, QStringLiteral("HInstrumentToolbar"));
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        QSignalSpy triggered(window.close, &QAction::triggered);
        QCloseEvent event;
        QCoreApplication::sendEvent(dock, &event);
        QVERIFY(!event.isAccepted());
        QCOMPARE(triggered.count(), 0);
        QTRY_COMPARE(triggered.count(), 1);
    }

    // A file that went: the title says so, and the panel's slots throw nothing.
    void fileThatWentLeavesThePanelQuiet()
    {
        HInstrumentToolbar dock(QStringLiteral("nofile"), nullptr, QStringLiteral("HInstrumentToolbar"));
        QCOMPARE(dock.windowTitle(), QStringLiteral("None"));
        dock.panel()->slotRefreshScanButtons();
        dock.panel()->slotRefreshProbeButtons();
        dock.slotFileNameChanged();
        QCOMPARE(dock.panel()->probeList()->elementNames(), QStringList());
    }
};

QTEST_MAIN(TestHInstrumentToolbar)
#include "tst_hinstrumenttoolbar.moc"
