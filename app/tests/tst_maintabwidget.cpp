// The tab widget of sheets inside a main window: at most 16 sheets and at least one, the
// names new sheets get, the sheet commands it switches, rebuilding from a document, and
// the documents of a file and of a session, copying a sheet with its panes, the cursor a
// sheet focuses and the annotations it lists; beside it the annotations dock.

#include "windowtesting.h"
#include "model/state/tests/cursortestsupport.h"

#include "annotations/annotationtableview.h"
#include "app/annotationwidget.h"
#include "app/layoutitemlists.h"
#include "app/maintabwidget.h"
#include "app/sheet.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "widgets/parampathproxymodel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabBar>

using namespace windowtest;
using namespace hmi::app;
using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutItemRecord;
using hmi::layout::LayoutSheet;
using hmi::layout::LayoutSplitNode;
using hmi::layout::StLayoutContext;
using hmi::model::CursorNode;
using hmi::model::ViewNode;

namespace {

// The split tree of a sheet with the items of its panes, ids left out: "(2 A (1 B C))".
QString shapeOf(const LayoutSplitNode& node, const LayoutSheet& sheet)
{
    if (node.children.empty()) {
        for (const LayoutItemRecord& record : sheet.items) {
            if (record.paneId == node.id)
                return record.itemKind + QLatin1Char(':') + record.fileId;
        }
        return QStringLiteral("?");
    }
    QString shape = QStringLiteral("(%1").arg(node.orientation);
    for (const auto& child : node.children)
        shape += QLatin1Char(' ') + shapeOf(child.node, sheet);
    return shape + QLatin1Char(')');
}

QString shapeOf(const LayoutSheet& sheet)
{
    return shapeOf(sheet.root, sheet);
}

QVector<hmi::layout::ChildSheet*> leavesOf(Sheet* sheet)
{
    QVector<hmi::layout::ChildSheet*> leaves;
    for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&sheet->tree().root()); !leaf.atEnd(); ++leaf)
        leaves << *leaf;
    return leaves;
}

// A measurement list of the file in a pane, shown as view viewId.
hmi::layout::LayoutItem* showListOf(hmi::layout::ChildSheet* pane, const QString& fileId,
                                    const QString& viewId = QString())
{
    auto* list = new LayoutItemMeasurement(nullptr);
    LayoutItemRecord record(1);
    record.fileId = fileId;
    list->restore(record, StLayoutContext());
    list->setViewId(viewId);
    pane->setContent(list);
    return list;
}

hmi::model::FileWorkerNode* workerOf(const QString& fileId)
{
    ParamSysLocker locker;
    return dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId))->worker();
}

// A cursor of the file on a view, in the cursor list or in the annotation list.
CursorNode* addCursorTo(const QString& fileId, const QString& name, const QString& viewId, bool annotation)
{
    hmi::model::FileWorkerNode* worker = workerOf(fileId);
    ParamSysLocker locker;
    return new CursorNode(annotation ? worker->itemsB : worker->itemsA, name, -1, 1, hmi::model::defaultStylePair(),
                          viewId);
}

void addViews(const QString& fileId, const QStringList& viewIds)
{
    hmi::model::FileWorkerNode* worker = workerOf(fileId);
    ParamSysLocker locker;
    for (const QString& id : viewIds)
        new ViewNode(worker->itemsC, id);
}

bool focusFlagOf(CursorNode* cursor)
{
    ParamSysLocker locker;
    return cursor->extraFlag1.value();
}

QStringList tabTexts(const MainTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

} // namespace

class TestMainTabWidget : public WindowFixture
{
    Q_OBJECT

    bool commandEnabled(VorlanMainWindow* window, const char* name)
    {
        return window->actionRegistry()->action(QLatin1String(name))->isEnabled();
    }

private slots:
    // Switching sheets runs nothing that waits in the event queue: a hand-over or a queued
    // command would otherwise run in the middle of the switch, or of whatever switched.
    void switchingSheetsRunsNoQueuedWork()
    {
        VorlanMainWindow* window = newWindow();
        MainTabWidget* tabs = window->tabWidget();
        tabs->slotAddTab();
        QCOMPARE(tabs->currentIndex(), 1);
        bool ran = false;
        QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
        tabs->setCurrentIndex(0);
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void sheetLimitsAndNames()
    {
        VorlanMainWindow* window = newWindow();
        MainTabWidget* tabs = window->tabWidget();
        QVERIFY(!commandEnabled(window, "layout_removeTabSheet"));
        QVERIFY(!tabs->tabBar()->tabButton(0, QTabBar::RightSide)->isEnabled());
        tabs->slotRemoveTab(0);
        QCOMPARE(tabs->count(), 1);
        for (int i = 0; i < 15; ++i)
            tabs->slotAddTab();
        QCOMPARE(tabs->count(), 16);
        QCOMPARE(tabs->tabText(15), QStringLiteral("Sheet 16"));
        QCOMPARE(tabs->currentIndex(), 15);
        QVERIFY(!commandEnabled(window, "layout_addTabSheet"));
        QVERIFY(!commandEnabled(window, "layout_copyTabSheet"));
        QVERIFY(!commandEnabled(window, "layout_clearTabSheet"));
        QVERIFY(commandEnabled(window, "layout_removeTabSheet"));
        tabs->slotAddTab();
        QCOMPARE(tabs->count(), 16);
        // Names count the sheets there are: after deleting the first of two, a new one is "Sheet 2" again.
        tabs->resetSheets();
        QCOMPARE(tabTexts(tabs), QStringList{QStringLiteral("Sheet 1")});
        tabs->slotAddTab();
        tabs->slotRequestDeleteSheet(0);
        tabs->slotAddTab();
        QCOMPARE(tabTexts(tabs), (QStringList{QStringLiteral("Sheet 2"), QStringLiteral("Sheet 2")}));
        // Empty sheets go without a question; clearing always asks.
        QVERIFY(m_questions.isEmpty());
        m_answer = QMessageBox::No;
        tabs->slotRequestClearSheet(0);
        QCOMPARE(m_questions, QStringList{QStringLiteral("Do you really want to clear sheet \"Sheet 2\" ?")});
    }

    void commandsReachTheTabWidget()
    {
        VorlanMainWindow* window = newWindow();
        window->actionRegistry()->action(QStringLiteral("layout_addTabSheet"))->trigger();
        QTRY_COMPARE(window->tabWidget()->count(), 2);
        window->actionRegistry()->action(QStringLiteral("layout_copyTabSheet"))->trigger();
        QTRY_COMPARE(window->tabWidget()->count(), 3);
        window->actionRegistry()->action(QStringLiteral("layout_removeTabSheet"))->trigger();
        QTRY_COMPARE(window->tabWidget()->count(), 2);
    }

    void documentRebuildsTheSheets()
    {
        VorlanMainWindow* window = newWindow();
        MainTabWidget* tabs = window->tabWidget();
        for (int i = 0; i < 4; ++i)
            tabs->slotAddTab();
        tabs->setCurrentIndex(3);
        HLayoutDoc doc;
        doc.windows.append(QVector<LayoutSheet>(3));
        doc.windows[0][0].name = QStringLiteral("A");
        doc.windows[0][1].name = QStringLiteral("B");
        doc.windows[0][2].name = QStringLiteral("C");
        tabs->applyLayoutDoc(doc);
        QCOMPARE(tabTexts(tabs), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(tabs->currentIndex(), 0);
        // A document without a window changes nothing.
        tabs->applyLayoutDoc(HLayoutDoc());
        QCOMPARE(tabs->count(), 3);
        // Sheets beyond the sixteenth are left, and said so.
        doc.windows[0].resize(18);
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        tabs->applyLayoutDoc(doc);
        const QByteArray logged = errors.text();
        setLogLevel(LogCritical + 1);
        QCOMPARE(tabs->count(), MainTabWidget::maximumSheets);
        QVERIFY2(logged.contains("The layout has 18 sheets; those after the first 16 were not loaded"),
                 logged.constData());
    }

    // A copy has the panes of its source, split the same way and showing the same items.
    void copyingASheetCopiesItsPanes()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        MainTabWidget* tabs = window->tabWidget();
        Sheet* source = tabs->currentSheet();
        source->slotHorizontalSplitter();
        source->slotVerticalSplitter();
        source->slotHorizontalSplitter();
        source->tree().root().second()->split(Qt::Vertical);
        QCOMPARE(source->paneCount(), 5);
        showListOf(leavesOf(source).at(1), fileId);
        showListOf(leavesOf(source).at(3), fileId);
        tabs->slotCopyTab();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 1);
        Sheet* copy = tabs->currentSheet();
        QCOMPARE(copy->paneCount(), 5);
        const QString shape = shapeOf(source->describeLayout());
        QCOMPARE(shape.count(QStringLiteral("LayoutItemMeasurement:") + fileId), 2);
        QCOMPARE(shapeOf(copy->describeLayout()), shape);
        QVERIFY(copy->updatesEnabled());
        QVERIFY(tabs->updatesEnabled());
        QCOMPARE(shownTitles(), QStringList());
        // The source keeps its panes.
        QCOMPARE(source->paneCount(), 5);
    }

    // The sheet keeps the flag of the one cursor it focused: a focused cursor clears the
    // one before, a focus that leaves the item clears it and keeps the ids, a cursor that
    // is not there changes nothing. Annotations switch the delete commands.
    void cursorFocusFlags_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("flagged");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("annotationDelete");
        QTest::addColumn<int>("announced");
        // "-" is the item losing the focus.
        QTest::newRow("one") << QStringList{"A"} << QStringList{"A"} << "A" << false << 1;
        QTest::newRow("B after A") << QStringList{"A", "B"} << QStringList{"B"} << "B" << false << 2;
        QTest::newRow("A again") << QStringList{"A", "B", "A"} << QStringList{"A"} << "A" << false << 3;
        QTest::newRow("same twice") << QStringList{"A", "A"} << QStringList{"A"} << "A" << false << 2;
        QTest::newRow("annotation") << QStringList{"A", "Z"} << QStringList{"Z"} << "Z" << true << 2;
        QTest::newRow("back from annotation") << QStringList{"Z", "B"} << QStringList{"B"} << "B" << false << 2;
        QTest::newRow("missing cursor") << QStringList{"A", "gone"} << QStringList{"A"} << "A" << false << 1;
        QTest::newRow("focus out") << QStringList{"B", "-"} << QStringList{} << "B" << false << 1;
        QTest::newRow("focus out, back") << QStringList{"B", "-", "B"} << QStringList{"B"} << "B" << false << 2;
    }
    void cursorFocusFlags()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, flagged);
        QFETCH(QString, focused);
        QFETCH(bool, annotationDelete);
        QFETCH(int, announced);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        addViews(fileId, {QStringLiteral("view1")});
        const QHash<QString, CursorNode*> cursors{
            {QStringLiteral("A"), addCursorTo(fileId, QStringLiteral("A"), QStringLiteral("view1"), false)},
            {QStringLiteral("B"), addCursorTo(fileId, QStringLiteral("B"), QStringLiteral("view1"), false)},
            {QStringLiteral("Z"), addCursorTo(fileId, QStringLiteral("Z"), QStringLiteral("view1"), true)}};
        Sheet* sheet = window->tabWidget()->currentSheet();
        hmi::layout::LayoutItem* item = showListOf(sheet->tree().currentPane(), fileId, QStringLiteral("view1"));
        QSignalSpy changed(sheet, &Sheet::signalCursorChanged);
        for (const QString& step : steps) {
            if (step == QLatin1String("-"))
                item->lostFocus();
            else
                item->slotCursorGotFocus(step);
        }
        for (auto it = cursors.begin(); it != cursors.end(); ++it)
            QVERIFY2(focusFlagOf(it.value()) == flagged.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(sheet->focusedCursorId(), focused);
        QCOMPARE(sheet->focusedCursorFileId(), fileId);
        QCOMPARE(changed.count(), announced);
        QCOMPARE(changed.last().at(0).toString(), fileId);
        QCOMPARE(changed.last().at(1).toString(), focused);
        QCOMPARE(commandEnabled(window, "annotation_delete"), annotationDelete);
        QCOMPARE(commandEnabled(window, "cursor_delete"), !annotationDelete);
    }

    // A sheet lists the annotations of the window's file whose views it shows, in the
    // order of the file's annotation list; the cursors of the views are no annotations.
    void annotationListFollowsTheViewsShown_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("two views") << QStringList{"view2", "view1"} << QStringList{"zone1", "zone3"};
        QTest::newRow("one view") << QStringList{"view3"} << QStringList{"zone2"};
        QTest::newRow("a view without annotations") << QStringList{"view4"} << QStringList{};
        QTest::newRow("no view") << QStringList{""} << QStringList{};
    }
    void annotationListFollowsTheViewsShown()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, listed);
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        addViews(fileId, {"view1", "view2", "view3", "view4"});
        addCursorTo(fileId, QStringLiteral("cursor1"), QStringLiteral("view1"), false);
        QStringList paths;
        const QStringList zones{"zone1", "zone2", "zone3"};
        const QStringList zoneViews{"view1", "view3", "view2"};
        for (int i = 0; i < zones.size(); ++i) {
            CursorNode* zone = addCursorTo(fileId, zones.at(i), zoneViews.at(i), true);
            if (listed.contains(zones.at(i))) {
                ParamSysLocker locker;
                paths << zone->path();
            }
        }
        MainTabWidget* tabs = window->tabWidget();
        Sheet* sheet = tabs->currentSheet();
        while (sheet->paneCount() < shown.size())
            sheet->slotHorizontalSplitter();
        for (int i = 0; i < shown.size(); ++i)
            showListOf(leavesOf(sheet).at(i), fileId, shown.at(i));
        QCOMPARE(sheet->annotationIds(), listed);
        QCOMPARE(sheet->annotationList(true), paths);
        // The tab widget passes the sheet's list on, as paths.
        QSignalSpy told(tabs, &MainTabWidget::signalAnnotationListChanged);
        sheet->slotUpdateAnnotation();
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toStringList(), paths);
        // A sheet outside a window of the file lists nothing.
        Sheet loose(nullptr, QStringLiteral("loose"));
        showListOf(loose.tree().currentPane(), fileId, shown.first());
        QCOMPARE(loose.annotationIds(), QStringList());
    }

    // Activating a sheet delivers no click that waits in the queue: the close button of
    // the tab being activated, clicked meanwhile, acts only afterwards.
    void aClickDuringActivationWaits()
    {
        VorlanMainWindow* window = newWindow();
        MainTabWidget* tabs = window->tabWidget();
        tabs->slotAddTab();
        QCOMPARE(tabs->currentIndex(), 1);
        QWidget* close = tabs->tabBar()->tabButton(0, QTabBar::RightSide);
        QVERIFY(close && close->isEnabled() && close->isVisible());
        const QPoint centre = close->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(close, new QMouseEvent(type, centre, close->mapToGlobal(centre), Qt::LeftButton,
                                                               type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                : Qt::NoButton,
                                                               Qt::NoModifier));
        Sheet* activated = tabs->sheet(0);
        tabs->setCurrentIndex(0);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentSheet(), activated);
        QVERIFY(activated->isActive());
        // The click itself is real: once the switch is over it closes the empty sheet.
        QTRY_COMPARE(tabs->count(), 1);
    }

    // The entry of a data file gives its scans' kinds as the configuration has them,
    // also after the links of the sheets' cursors were collected.
    void fileEntryKeepsTheScanKinds()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId));
        }
        scantest::onlyScanOfKind(file->config(), 0);
        scantest::addScan(file->config(), 3);
        showListOf(window->tabWidget()->currentSheet()->tree().currentPane(), fileId);
        const HLayoutDoc doc = window->tabWidget()->sessionLayout(fileId);
        QCOMPARE(doc.files.size(), 1);
        QCOMPARE(doc.files.first().scanCount, 2);
        QCOMPARE(doc.files.first().scanKinds.value(0, -1), 0);
        QCOMPARE(doc.files.first().scanKinds.value(1, -1), 3);
        QCOMPARE(doc.kind, int(HLayoutDoc::SessionLayout));
    }

    void annotationDockListsAndSelects()
    {
        AnnotationWidget dock(nullptr);
        QCOMPARE(dock.objectName(), QStringLiteral("AnnotationWidget"));
        const QString file = addFile()->objectName();
        QStringList paths;
        for (const QString& name : {QStringLiteral("zone1"), QStringLiteral("zone2")}) {
            CursorNode* zone = addCursorTo(file, name, QStringLiteral("view1"), true);
            ParamSysLocker locker;
            paths << zone->path();
        }
        const auto selectedRow = [&dock] {
            const QModelIndexList rows = dock.tableView()->selectionModel()->selectedRows();
            return rows.isEmpty() ? -1 : rows.first().row();
        };
        dock.setAnnotationIds(paths);
        QCOMPARE(dock.rowsModel()->rowCount(), 2);
        dock.slotCursorChanged(file, QStringLiteral("zone2"));
        QCOMPARE(selectedRow(), 1);
        dock.slotCursorChanged(file, QStringLiteral("cursor1"));
        QCOMPARE(selectedRow(), -1);
        dock.setAnnotationIds({});
        QCOMPARE(dock.rowsModel()->rowCount(), 0);
        // The sheets give paths: the cursor ids, the paths' last parts, select them.
        dock.setAnnotationIds({paths.last()});
        QCOMPARE(dock.rowsModel()->rowCount(), 1);
        dock.slotCursorChanged(file, QStringLiteral("zone2"));
        QCOMPARE(selectedRow(), 0);
    }

    void sessionDocumentHasEveryOpenFile()
    {
        FileNode* first = addFile();
        first->saveAs(pathOf(QStringLiteral("a.vlcfg")), true);
        FileNode* second = addFile();
        second->saveAs(pathOf(QStringLiteral("b.vlcfg")), true);
        VorlanMainWindow* window = newWindow();
        window->tabWidget()->slotAddTab();
        const HLayoutDoc session = window->tabWidget()->sessionDoc();
        QCOMPARE(session.kind, int(HLayoutDoc::SessionLayout));
        QCOMPARE(session.files.size(), 2);
        QCOMPARE(session.files.at(0).fileId, first->objectName());
        QCOMPARE(QFileInfo(session.files.at(1).filePath).fileName(), QStringLiteral("b.vlcfg"));
        QCOMPARE(session.files.at(0).scanCount, first->config()->scans()->elementCount());
        QCOMPARE(session.files.at(0).scanKinds.size(), session.files.at(0).scanCount);
        QCOMPARE(session.windows.size(), 1);
        QCOMPARE(session.windows.first().size(), 2);
        QCOMPARE(session.windows.first().at(1).name, QStringLiteral("Sheet 2"));
        const HLayoutDoc single = window->tabWidget()->sessionLayout(second->objectName());
        QCOMPARE(single.files.size(), 1);
        QCOMPARE(single.files.first().fileId, second->objectName());
        // A pane of the first file, in the document of the second alone, is written as an
        // empty pane: the document still writes, and the first file's own keeps the pane.
        auto* list = new LayoutItemMeasurement(nullptr);
        hmi::layout::LayoutItemRecord record(1);
        record.fileId = first->objectName();
        list->restore(record, hmi::layout::StLayoutContext());
        window->tabWidget()->sheet(0)->tree().currentPane()->setContent(list);
        const HLayoutDoc other = window->tabWidget()->sessionLayout(second->objectName());
        QCOMPARE(other.windows.first().first().items.front().itemKind, QStringLiteral("LayoutItemDefault"));
        HLayoutDoc otherRead;
        otherRead.loadXml(other.toXml());
        QCOMPARE(otherRead.windows.first().first().items.front().itemKind, QStringLiteral("LayoutItemDefault"));
        const HLayoutDoc own = window->tabWidget()->sessionLayout(first->objectName());
        QCOMPARE(own.windows.first().first().items.front().itemKind, QStringLiteral("LayoutItemMeasurement"));
        QCOMPARE(own.windows.first().first().items.front().fileId, first->objectName());
        // Written and read back, the sheets keep their names and the file its path.
        HLayoutDoc read;
        read.loadXml(session.toXml());
        QCOMPARE(read.kind, int(HLayoutDoc::SessionLayout));
        QCOMPARE(read.files.size(), 2);
        QCOMPARE(read.files.at(1).filePath, session.files.at(1).filePath);
        QCOMPARE(read.windows.first().size(), 2);
        QCOMPARE(read.windows.first().at(0).name, QStringLiteral("Sheet 1"));
        read.bindOpenFiles();
        QCOMPARE(read.files.at(1).fileId, second->objectName());
    }
};

QTEST_MAIN(TestMainTabWidget)
#include "tst_maintabwidget.moc"
