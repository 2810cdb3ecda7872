// The properties dock: its tabs follow the current view and cursor of a file, a file
// without a current view keeps the view's group alone, an empty cursor id or no file
// empties a tab, a cursor is found in either of the file's two collections, and F4
// toggles the dock.

#include "apptestsupport.h"

#include "app/propertiesdock.h"
#include "widgets/tests/propertyscene.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypathlists.h"

#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabWidget>

using namespace apptest;
using namespace hmi::app;

// Feeds the properties dock view and cursor notifications by calling its slots directly, without a
// main window, and reads the result from the models and selected paths of its two tabs. The tests
// that need a file call makeFile first, which leaves the file's id in m_fileId for the
// notifications. The toggle key is the one part tested inside a real window, because a shortcut
// needs an active one.
class TestPropertiesDock : public AppFixture
{
    Q_OBJECT

    QString m_fileId;

    void makeFile() { m_fileId = propertytest::addFileWithViewAndCursors(); }

private slots:
    void tabsInTheirOrder()
    {
        PropertiesDock dock(nullptr, QStringLiteral("propertiesDock"));
        QCOMPARE(dock.windowTitle(), QStringLiteral("Properties"));
        QCOMPARE(dock.widget(), dock.tabs());
        QCOMPARE(dock.tabs()->count(), 2);
        QCOMPARE(dock.tabs()->tabText(0), QStringLiteral("View Properties"));
        QCOMPARE(dock.tabs()->tabText(1), QStringLiteral("Cursor Properties"));
        QCOMPARE(dock.tabs()->widget(0)->objectName(), QStringLiteral("TabViewProperties"));
        QCOMPARE(dock.tabs()->widget(1)->objectName(), QStringLiteral("TabCursorProperties"));
        QCOMPARE(dock.toggleViewAction()->shortcut(), QKeySequence(Qt::Key_F4));
        // The cursor tab comes first on purpose: a new tab widget already shows its first tab, so
        // showViewTab alone could pass without doing anything.
        dock.showCursorTab();
        QCOMPARE(dock.tabs()->currentWidget(), dock.cursorTab());
        dock.showViewTab();
        QCOMPARE(dock.tabs()->currentWidget(), dock.viewTab());
    }

    void tabsFollowTheCurrentViewAndCursor_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("viewId");
        QTest::addColumn<QString>("cursorId");
        QTest::addColumn<bool>("viewRows");
        QTest::addColumn<bool>("cursorRows");
        QTest::newRow("view and cursor") << true << "view1" << "cursor1" << true << true;
        // zone1 lies in the other of the file's cursor collections, so a lookup that stopped after
        // the first would leave the tab empty.
        QTest::newRow("cursor of the second collection") << true << "view1" << "zone1" << true << true;
        QTest::newRow("no current view or cursor") << true << "" << "" << false << false;
        // Ids that match nothing have to act like empty ones: the tabs lose their rows and no box
        // appears.
        QTest::newRow("unknown ids") << true << "view7" << "cursor7" << false << false;
        // The ids are good ones here; the empty file id alone has to empty both tabs.
        QTest::newRow("no file") << false << "view1" << "cursor1" << false << false;
    }
    void tabsFollowTheCurrentViewAndCursor()
    {
        QFETCH(bool, file);
        QFETCH(QString, viewId);
        QFETCH(QString, cursorId);
        QFETCH(bool, viewRows);
        QFETCH(bool, cursorRows);
        makeFile();
        // The file exists even in the "no file" row. Only the id sent in the second round of
        // notifications is empty, so m_fileId can still fill the tabs first.
        const QString fileId = file ? m_fileId : QString();
        PropertiesDock dock(nullptr, QStringLiteral("propertiesDock"));
        // A shown view and cursor first, so that the notification under test has something to empty.
        dock.slotViewChanged(m_fileId, QStringLiteral("view1"));
        dock.slotCursorChanged(m_fileId, QStringLiteral("cursor1"));
        // Without rows at this point, the rows that expect an empty tab would pass without testing
        // anything.
        QVERIFY(dock.viewTab()->model()->rowCount() > 0);
        QVERIFY(dock.cursorTab()->model()->rowCount() > 0);

        dock.slotViewChanged(fileId, viewId);
        dock.slotCursorChanged(fileId, cursorId);
        QCOMPARE(dock.viewTab()->model()->rowCount() > 0, viewRows);
        QCOMPARE(dock.cursorTab()->model()->rowCount() > 0, cursorRows);
        // With a file the view tab holds at least the view's group, whose row shows once it
        // has a child.
        if (file)
            QCOMPARE(dock.viewTab()->selectedParamPaths(), hmi::widgets::buildViewPropertyPaths(fileId, viewId));
        else
            QVERIFY(dock.viewTab()->selectedParamPaths().isEmpty());
        // The paths of the cursor tab are compared only where rows are expected; for the other
        // cases the row count above is the whole check.
        if (cursorRows)
            QCOMPARE(dock.cursorTab()->selectedParamPaths(), hmi::widgets::buildCursorPropertyPaths(fileId, cursorId));
        QVERIFY(shownBoxes().isEmpty());
    }

    void helpRequestsAreForwarded()
    {
        makeFile();
        PropertiesDock dock(nullptr, QStringLiteral("propertiesDock"));
        QSignalSpy help(&dock, &PropertiesDock::signalHelpWanted);
        dock.slotCursorChanged(m_fileId, QStringLiteral("cursor1"));
        emit dock.viewTab()->signalHelpWanted(QStringLiteral("<html>view</html>"));
        // Filling the cursor tab may already have asked for help, so the count is only a lower
        // bound and the last request is the one compared.
        QVERIFY(help.count() >= 1);
        QCOMPARE(help.last().at(0).toString(), QStringLiteral("<html>view</html>"));
    }

    void f4TogglesTheDock()
    {
        QMainWindow window;
        // The window is the dock's parent and deletes it, so the dock is created with new and not
        // on the stack.
        auto* dock = new PropertiesDock(&window, QStringLiteral("propertiesDock"));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        // A shortcut works only through a widget that holds its action. The window holds it, so F4
        // is still heard while the dock is hidden.
        window.addAction(dock->toggleViewAction());
        window.show();
        // Key shortcuts are matched in the active window, so the test has to wait for activation
        // before it sends F4.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(dock->isVisible());
        QTest::keyClick(&window, Qt::Key_F4);
        QVERIFY(!dock->isVisible());
        QTest::keyClick(&window, Qt::Key_F4);
        QVERIFY(dock->isVisible());
    }
};

QTEST_MAIN(TestPropertiesDock)
#include "tst_propertiesdock.moc"
