// The tab widget of sheets inside a main window: at most 16 sheets and at least one, the
// names new sheets get, the sheet commands it switches, rebuilding from a document, and
// the documents of a file and of a session; beside it the annotations dock.

#include "windowtesting.h"

#include "app/annotationwidget.h"
#include "app/layoutitemlists.h"
#include "app/maintabwidget.h"
#include "app/sheet.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <QAction>
#include <QListWidget>
#include <QTabBar>

using namespace windowtest;
using namespace hmi::app;
using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutSheet;

namespace {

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

    void annotationDockListsAndSelects()
    {
        AnnotationWidget dock(nullptr);
        QCOMPARE(dock.objectName(), QStringLiteral("AnnotationWidget"));
        dock.setAnnotationIds({QStringLiteral("zone1"), QStringLiteral("zone2")});
        QCOMPARE(dock.list()->count(), 2);
        dock.slotCursorChanged(QStringLiteral("file"), QStringLiteral("zone2"));
        QCOMPARE(dock.list()->currentItem()->text(), QStringLiteral("zone2"));
        dock.slotCursorChanged(QStringLiteral("file"), QStringLiteral("cursor1"));
        QVERIFY(dock.list()->selectedItems().isEmpty());
        dock.setAnnotationIds({});
        QCOMPARE(dock.list()->count(), 0);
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
