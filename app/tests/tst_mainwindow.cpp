// The main window as it is built: docks and their places, first-start geometry, title,
// every command with its state, group, icon and tip, the menus and toolbars in order,
// finding the window from a widget inside it, the exit command and the key chord of the
// diagnostic window.

#include "windowtesting.h"

#include "app/annotationwidget.h"
#include "app/commandtable.h"
#include "app/helpdisplaydock.h"
#include "app/maintabwidget.h"
#include "app/mainwindowhost.h"
#include "app/propertiesdock.h"
#include "ui/actionchoicelist.h"
#include "ui/actionspinbox.h"
#include "widgets/debug/paramdebugwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

using namespace windowtest;
using namespace hmi::app;

namespace {

// What a menu or toolbar shows: command names, "|" for a separator, "[title]" for a
// submenu followed by its entries and "[]", and the toggles by their dock or bar.
QStringList entryNames(const QList<QAction*>& actions, VorlanMainWindow* window)
{
    // Builds the list that the order tests compare with split(). An action carries no object name,
    // so it is identified by pointer: against the registry, then the toggle actions of the
    // window's docks and toolbars.
    QStringList names;
    const auto& rows = commandRows();
    for (QAction* action : actions) {
        // Separators are settled first, so that they never reach the "?" fallback at the end.
        if (action->isSeparator()) {
            names << QStringLiteral("|");
            continue;
        }
        QString name;
        // The three lookups run one after the other without an early exit, so a dock or bar match
        // replaces a command name found before it.
        for (const CommandRow& row : rows) {
            if (window->actionRegistry()->action(QLatin1String(row.name)) == action)
                name = QLatin1String(row.name);
        }
        for (auto* dock : window->findChildren<QDockWidget*>()) {
            if (dock->toggleViewAction() == action)
                name = QStringLiteral("dock:") + dock->objectName();
        }
        for (auto* bar : window->findChildren<QToolBar*>()) {
            if (bar->toggleViewAction() == action)
                name = QStringLiteral("bar:") + bar->objectName();
        }
        // Only a submenu without a name is expanded. A command with a popup, such as cursor_all,
        // is listed by its name alone, and popupsAndRecentEntries() looks into its menu instead.
        if (name.isEmpty() && action->menu()) {
            // The recursive list is appended flat, so the Toolbars submenu becomes "[&Toolbars]",
            // "bar:m_ptrFileToolBar", "bar:m_ptrDisplayToolBar", "[]". The closing "[]" shows
            // where the outer menu goes on.
            names << QStringLiteral("[%1]").arg(action->text()) << entryNames(action->menu()->actions(), window)
                  << QStringLiteral("[]");
            continue;
        }
        // An action nobody knows stays in the list as "?" and its text, so the comparison fails
        // and shows it instead of passing over it.
        names << (name.isEmpty() ? QStringLiteral("?") + action->text() : name);
    }
    return names;
}

// Turns one blank-separated literal into the expected list. Adjacent literals are joined by the
// compiler, so each line but the last must end with a blank, or two names fuse into one. An entry
// that contains a blank itself cannot be expressed this way.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is a test that builds its own window with the fixture's newWindow(). A slot
// ending in _data fills the rows for the slot of the same name, which then runs once per row.
class TestMainWindow : public WindowFixture
{
    Q_OBJECT

private slots:
    void firstStartBuildsTheEmptyWindow()
    {
        VorlanMainWindow* window = newWindow();
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow_0"));
        // QCOMPARE wants both sides of one type, hence the cast up to the QWidget pointer that
        // centralWidget() returns.
        QCOMPARE(window->centralWidget(), static_cast<QWidget*>(window->tabWidget()));
        QCOMPARE(window->tabWidget()->objectName(), QStringLiteral("mptrTabWidget"));
        QCOMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(window->tabWidget()->tabText(0), QStringLiteral("Sheet 1"));
        // Docks: help and annotations hidden, properties shown on the right.
        QVERIFY(window->annotationsDock()->isHidden());
        // isHidden() is true only for a widget that is itself hidden, whereas isVisible() also
        // needs every ancestor to be shown. The visible properties dock therefore proves that the
        // window is shown too.
        QVERIFY(window->helpDock()->isHidden());
        QVERIFY(window->propertiesDock()->isVisible());
        QCOMPARE(window->helpDock()->objectName(), QStringLiteral("HelpDisplayDock"));
        QCOMPARE(window->propertiesDock()->objectName(), QStringLiteral("PropertiesDock"));
        // A dock keeps its area while hidden, so the places of the help and annotations docks can
        // be checked without showing them.
        QCOMPARE(window->dockWidgetArea(window->propertiesDock()), Qt::RightDockWidgetArea);
        QCOMPARE(window->dockWidgetArea(window->helpDock()), Qt::RightDockWidgetArea);
        QCOMPARE(window->dockWidgetArea(window->annotationsDock()), Qt::BottomDockWidgetArea);
        // Both accessors give null here: a window just built has neither the toolbar nor the dock.
        QVERIFY(!window->instrumentToolbar());
        QVERIFY(!window->defectZoneDock());
        // In Qt's dock options 0x15 is 0x01 + 0x04 + 0x10: animated docks, tabbed docks and
        // vertical tabs. Nested docks (0x02) are off.
        QCOMPARE(int(window->dockOptions()), 0x15);
        // No file: the application name and version only.
        QCOMPARE(window->windowTitle(), QStringLiteral("Vorlan Standard 3.19.4"));
        QVERIFY(window->currentFileId().isEmpty());
        // First start: 1024 x 768 at the origin, maximized.
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // The window is maximized, so its current size depends on the screen. normalGeometry()
        // holds the size it returns to when restored.
        QCOMPARE(window->normalGeometry().size(), QSize(1024, 768));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
        QCOMPARE(window->statusBar()->objectName(), QStringLiteral("status_bar"));
        // The user's files folder is made when it is missing.
        QVERIFY(QDir(m_directory->filePath(QStringLiteral("My Vorlan Files"))).exists());
    }

    // Two windows in turn share the stored settings: the first writes a geometry that differs from
    // the first-start one, the second has to come up with it.
    void storedGeometryIsRestored()
    {
        {
            VorlanMainWindow* first = newWindow();
            // A new window starts maximized. Without leaving that state first, the saved state
            // would be maximized as well and the check on the second window would fail.
            first->showNormal();
            first->setGeometry(40, 50, 700, 500);
            // The first window is not closed with close() here, so the settings are written by an
            // explicit call.
            first->saveSettings();
        }
        // The first window's pointer is out of scope by now, so nothing below can use it after the
        // host is cleared.
        m_host.clear();
        VorlanMainWindow* window = newWindow();
        QVERIFY(!(window->windowState() & Qt::WindowMaximized));
        // Only the size is compared; the position 40, 50 is not.
        QCOMPARE(window->geometry().size(), QSize(700, 500));
    }

    // One window for the whole table: building a window per row costs too much.
    void commandStatesAfterConstruction()
    {
        // One row holds all commands that share the same three states, which keeps the table
        // short.
        struct Expected
        {
            QStringList names;
            bool enabled;
            bool checkable;
            bool checked;
        };
        // The states hold for a window without a file and with a single empty sheet. The table is
        // not complete: view_tag, for example, is in no row, so its state is not checked here.
        const Expected table[] = {
            {split("file_newFile file_openFile file_closeApp edit_preference edit_palettes "
                   "edit_annotpreference layout_addTabSheet layout_copyTabSheet layout_clearTabSheet "
                   "layout_renameTabSheet help_about file_clearfilehistory file_loadSession file_saveSession "
                   "layout_splitHor layout_splitVert"),
             true, false, false},
            // One sheet of one pane only: nothing to delete. No recent file or session yet:
            // their menus are off.
            {split("layout_removeTabSheet layout_deleteArea file_openRecentFile file_openRecentSession"), false, false,
             false},
            {split("export_generate file_saveFile file_saveAsFile file_closeFile report_createreport report_options pref_units layout_saveSheet "
                   "layout_renameFile layout_deleteFile edit_annotproperties view_zoomin view_palette view_nbSkips "
                   "view3d_type view3d_nbSkips cursor_gate cursor_all annotation_delete cursorprop_color "
                   "cursorprop_triggeredby view_viewproperties view_cursorproperties"),
             false, false, false},
            {split("view3d_showAxis view_rulertop view_overlay view3d_options cursorprop_lock"), false, true, false},
            {split("view_fixedaspectratio"), false, true, true},
        };
        VorlanMainWindow* window = newWindow();
        for (const Expected& expected : table) {
            for (const QString& name : expected.names) {
                QAction* action = window->actionRegistry()->action(name);
                // A failed QVERIFY2 leaves the test at once, so the null check has to come before
                // the state checks that use the pointer.
                QVERIFY2(action, qPrintable(name));
                // The comparison is written out in QVERIFY2 so that a failure names the command;
                // QCOMPARE would only print two booleans.
                QVERIFY2(action->isEnabled() == expected.enabled, qPrintable(name));
                QVERIFY2(action->isCheckable() == expected.checkable, qPrintable(name));
                QVERIFY2(action->isChecked() == expected.checked, qPrintable(name));
            }
        }
    }

    void everyCommandIsRegisteredWithItsGroupIconAndTip()
    {
        VorlanMainWindow* window = newWindow();
        // Together with the lookup of each row below, the equal counts show that the registry
        // holds no command beyond the table.
        QCOMPARE(window->actionRegistry()->count(), commandRows().size());
        for (const CommandRow& row : commandRows()) {
            QAction* action = window->actionRegistry()->action(QLatin1String(row.name));
            QVERIFY2(action, row.name);
            QCOMPARE(action->property("actionflags").toInt(), row.group);
            // Commands have no object name; their name lives in the registry alone. That is why
            // entryNames() has to search by pointer.
            QVERIFY2(action->objectName().isEmpty(), row.name);
            if (row.icon) {
                // A QIcon made from a missing file need not be null, so the existence of the file
                // is checked separately.
                QVERIFY2(QFile::exists(QLatin1String(row.icon)), row.icon);
                QVERIFY2(!action->icon().isNull(), row.name);
            }
            // A row without a tip of its own gets the text without ampersands. text() returns a
            // copy, so remove() does not change the action. Spin boxes are exempt from this rule.
            if (!row.statusTip && row.kind != CommandKind::SpinBox)
                QCOMPARE(action->statusTip(), action->text().remove(QLatin1Char('&')));
        }
        auto* registry = window->actionRegistry();
        QCOMPARE(registry->action(QStringLiteral("file_saveAsFile"))->statusTip(), QStringLiteral("Save As..."));
        // This tip keeps its ampersand, unlike the tips derived from the text in the loop above.
        QCOMPARE(registry->action(QStringLiteral("view_overlay"))->statusTip(), QStringLiteral("Part &Overlay"));
        QCOMPARE(registry->action(QStringLiteral("file_openFile"))->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(registry->action(QStringLiteral("layout_addTabSheet"))->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_T));
        QCOMPARE(registry->action(QStringLiteral("view_exportToPNG"))->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_I));
        QCOMPARE(registry->action(QStringLiteral("file_closeApp"))->shortcut(), QKeySequence(QKeySequence::Quit));
        // qobject_cast gives null for a plain QAction, so these two lines check the class of the
        // action, not only that it is registered.
        QVERIFY(qobject_cast<hmi::ui::ActionChoiceList*>(registry->action(QStringLiteral("view_palette"))));
        QVERIFY(qobject_cast<hmi::ui::ActionSpinBox*>(registry->action(QStringLiteral("view_nbSkips"))));
        // The cursor commands exclude each other.
        QActionGroup* group = registry->action(QStringLiteral("cursor_gate"))->actionGroup();
        QVERIFY(group);
        QCOMPARE(group->actions().size(), 14);
        // The order within the group counts too: annotation_delete must be added last of the
        // fourteen.
        QCOMPARE(group->actions().last(), registry->action(QStringLiteral("annotation_delete")));
        // Every connection to the window a row claims is made; the rows of later commands
        // stay unconnected (checked last: the check takes the connections away).
        for (const CommandRow& row : commandRows()) {
            // With a null slot, disconnect() removes every connection from the signal to the
            // window and returns whether there was one. That result is the only use made of it
            // here, and the commands no longer reach the window afterwards.
            const bool connected =
                QObject::disconnect(registry->action(QLatin1String(row.name)), SIGNAL(triggered()), window, nullptr);
            // Host commands count as well: they too must be connected to the window as receiver.
            // The comparison below works both ways, so a connection that the row does not claim
            // also fails.
            const bool claimed = row.connection == CommandConnection::Window || row.connection == CommandConnection::Host;
            QVERIFY2(connected == claimed, row.name);
        }
    }

    void popupsAndRecentEntries()
    {
        VorlanMainWindow* window = newWindow();
        auto* registry = window->actionRegistry();
        // The popup is read from the action's menu directly, since entryNames() would stop at the
        // name cursor_all.
        QCOMPARE(entryNames(registry->action(QStringLiteral("cursor_all"))->menu()->actions(), window),
                 split("cursor_cartesian cursor_angular cursor_frameextractor cursor_gate cursor_freehand "
                       "cursor_angularbox cursor_hyperbolic cursor_rectbox"));
        QCOMPARE(registry->action(QStringLiteral("view_rulers"))->menu()->actions().size(), 8);
        QCOMPARE(registry->action(QStringLiteral("view3d_options"))->menu()->actions().size(), 9);
        QMenu* recent = registry->action(QStringLiteral("file_openRecentFile"))->menu();
        QCOMPARE(recent, window->recentFilesMenu());
        // Twelve entries are indexes 0 to 9 for recent files, the separator at 10 and the command
        // that clears the history at 11.
        QCOMPARE(recent->actions().size(), 12);
        QVERIFY(recent->actions().at(10)->isSeparator());
        QCOMPARE(recent->actions().last(), registry->action(QStringLiteral("file_clearfilehistory")));
        // The entries exist from the start but stay invisible while there is no recent file.
        for (QAction* entry : window->recentFileActions())
            QVERIFY(!entry->isVisible());
    }

    void menusInOrder()
    {
        VorlanMainWindow* window = newWindow();
        const QList<QAction*> menus = window->menuBar()->actions();
        QStringList titles;
        for (QAction* menu : menus)
            titles << menu->text();
        // The titles are compared before any menu is opened up: a mismatch ends the test, so at(0)
        // to at(5) below are in range and mean the menus named here.
        QCOMPARE(titles, split("&File &Edit &Layout &View &Report &Help"));
        QCOMPARE(entryNames(menus.at(0)->menu()->actions(), window),
                 split("file_newFile | file_openFile file_openRecentFile file_openReferenceAScan | file_saveFile "
                       "file_saveAsFile export_generate | file_loadSession file_openRecentSession file_saveSession | "
                       "file_selectProduct | file_closeFile file_closeApp"));
        QCOMPARE(entryNames(menus.at(1)->menu()->actions(), window),
                 split("edit_palettes | [&Toolbars] bar:m_ptrFileToolBar bar:m_ptrDisplayToolBar [] | "
                       "dock:PropertiesDock dock:AnnotationWidget | edit_annotpreference edit_preference"));
        // One action may sit in several places: layout_deleteArea is also in the View menu and in
        // the file toolbar, and each place shows the same name.
        QCOMPARE(entryNames(menus.at(2)->menu()->actions(), window),
                 split("layout_splitHor layout_splitVert layout_deleteArea | layout_addTabSheet layout_copyTabSheet "
                       "layout_renameTabSheet layout_clearTabSheet layout_removeTabSheet | layout_saveSheet"));
        // Rulers and Grids are plain submenus and are expanded, while cursor_all and view_palette
        // are commands and appear by name. The Rulers submenu is therefore not the view_rulers
        // command, which the display toolbar shows.
        QCOMPARE(entryNames(menus.at(3)->menu()->actions(), window),
                 split("cursor_all annotation_rectbox | view_exportToCSV view_exportToPNG view_saveReferenceAScan "
                       "view_saveEnvelopeToRefAScan | [&Rulers] view_rulertop view_rulerbottom view_rulerleft "
                       "view_rulerright view_rulercircular [] [&Grids] view_gridhorizontal view_gridvertical "
                       "view_griddots [] view_paletteposition view_palette view_depthAmpl | view_tag view_overlay "
                       "view_fixedaspectratio | view_rotate | layout_deleteArea | dock:PropertiesDock"));
        QCOMPARE(entryNames(menus.at(4)->menu()->actions(), window), split("report_createreport report_options | export_generate"));
        // The toggle of the help dock is in this menu and the file toolbar, not beside the other
        // two docks in the Edit menu.
        QCOMPARE(entryNames(menus.at(5)->menu()->actions(), window), split("dock:HelpDisplayDock | help_about"));
    }

    void toolbarsInOrderWithInstantPopups()
    {
        VorlanMainWindow* window = newWindow();
        QCOMPARE(window->fileToolBar()->objectName(), QStringLiteral("m_ptrFileToolBar"));
        QCOMPARE(window->fileToolBar()->windowTitle(), QStringLiteral("File"));
        QCOMPARE(window->displayToolBar()->objectName(), QStringLiteral("m_ptrDisplayToolBar"));
        QCOMPARE(window->displayToolBar()->windowTitle(), QStringLiteral("View"));
        QCOMPARE(entryNames(window->fileToolBar()->actions(), window),
                 split("file_newFile file_openFile file_openRecentFile file_saveFile | file_openReferenceAScan "
                       "report_createreport | pref_units pref_background | edit_palettes | layout_splitHor "
                       "layout_splitVert layout_deleteArea | dock:PropertiesDock dock:AnnotationWidget "
                       "dock:HelpDisplayDock"));
        QCOMPARE(entryNames(window->displayToolBar()->actions(), window),
                 split("view3d_options view_rulers view_paletteposition view_palette view_depthAmpl | view_tag "
                       "view_overlay view_fixedaspectratio | view_zoomin view_zoomout view_rotate | cursor_all "
                       "cursor_delete cursor_link cursor_unlink | annotation_rectbox annotation_delete"));
        // Gives the popup mode of the button a toolbar made for a command. The result is -1, which
        // is no popup mode, if the command is not in the bar or is shown by another kind of
        // widget.
        auto popupMode = [window](QToolBar* bar, const char* name) {
            auto* button = qobject_cast<QToolButton*>(
                bar->widgetForAction(window->actionRegistry()->action(QLatin1String(name))));
            return button ? int(button->popupMode()) : -1;
        };
        // InstantPopup opens the menu on a plain click. The three commands checked for it are
        // among those with a menu of their own; file_newFile, a plain command, must not have it.
        QCOMPARE(popupMode(window->fileToolBar(), "file_openRecentFile"), int(QToolButton::InstantPopup));
        QCOMPARE(popupMode(window->displayToolBar(), "cursor_all"), int(QToolButton::InstantPopup));
        QCOMPARE(popupMode(window->displayToolBar(), "view_rulers"), int(QToolButton::InstantPopup));
        QVERIFY(popupMode(window->fileToolBar(), "file_newFile") != int(QToolButton::InstantPopup));
    }

    void windowIsFoundFromWidgetsInside()
    {
        VorlanMainWindow* window = newWindow();
        // A widget without a parent has no main window above it, and a null pointer is a permitted
        // argument; both give null.
        QWidget outside;
        QVERIFY(!VorlanMainWindow::getMainWindow(&outside));
        QVERIFY(!VorlanMainWindow::getMainWindow(nullptr));
        // The window itself is not its own ancestor.
        QVERIFY(!VorlanMainWindow::getMainWindow(window));
        // A sheet lies several levels below the window, inside the tab widget, so the search has
        // to climb beyond the direct parent.
        QCOMPARE(VorlanMainWindow::getMainWindow(window->tabWidget()->widget(0)), window);
        QCOMPARE(VorlanMainWindow::getMainWindow(window->propertiesDock()), window);
    }

    void exitCommandAsksTheHostToQuit()
    {
        VorlanMainWindow* window = newWindow();
        // The trigger returns before the host is told. The count is still 0 right after it and
        // becomes 1 only when QTRY_COMPARE runs the event loop.
        window->actionRegistry()->action(QStringLiteral("file_closeApp"))->trigger();
        QCOMPARE(m_host.quitCalls, 0); // queued
        QTRY_COMPARE(m_host.quitCalls, 1);
    }

    void closingAnEmptyWindowStoresItsGeometry()
    {
        VorlanMainWindow* window = newWindow();
        // A QPointer turns null when its object is destroyed, so it can be tested afterwards where
        // the raw pointer would dangle.
        QPointer<VorlanMainWindow> guard(window);
        QVERIFY(window->close());
        QVERIFY(m_host.windows.isEmpty());
        // Deferred deletions wait for an event loop to handle them. Asking for this event type
        // with a null receiver carries them out now, for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        // The settings are read only after the window is gone. Presence is all that is checked
        // here; storedGeometryIsRestored() covers the way back.
        hmi::ui::VlSettings settings;
        QVERIFY(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty());
        QVERIFY(!settings.value(QStringLiteral("state")).toByteArray().isEmpty());
    }

    void diagnosticChordIsOnlyLogged_data()
    {
        // The type of a column must be the one QFETCH names, so the modifiers travel as int and
        // are turned into Qt::KeyboardModifiers at each use.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("chord");
        QTest::newRow("ctrl shift alt") << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << true;
        // The set of modifiers must match exactly: one missing (Alt) or one too many (Meta) is no
        // chord.
        QTest::newRow("ctrl shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("with meta") << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)
                                   << false;
    }
    void diagnosticChordIsOnlyLogged()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, chord);
        // The variable may be set in the environment the test was started from, so it is removed
        // before the window gets the key.
        qunsetenv(developerVariable);
        VorlanMainWindow* window = newWindow();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(isDiagnosticChord(&press), chord);
        const QWidgetList before = QApplication::topLevelWidgets();
        QTest::keyClick(window, Qt::Key_D, Qt::KeyboardModifiers(modifiers));
        // Pending events are run before the windows are counted, so that a window opened by queued
        // work would be noticed too.
        QCoreApplication::processEvents();
        // Nothing opens: no window that could re-save files appears.
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
        // The filter reports the chord as handled even though nothing opens, and lets the other
        // combinations through.
        QCOMPARE(m_host.filterWindowEvent(window, &press), chord);
    }

    void diagnosticChordOpensOneWindowForDevelopers_data()
    {
        QTest::addColumn<QByteArray>("developer");
        QTest::addColumn<bool>("opens");
        // Only the value 1 opens the window in these rows; being set is not enough, as 0 and the
        // empty value show.
        QTest::newRow("VORLAN_DEVELOPER=1") << QByteArray("1") << true;
        QTest::newRow("VORLAN_DEVELOPER=0") << QByteArray("0") << false;
        QTest::newRow("VORLAN_DEVELOPER empty") << QByteArray("") << false;
    }
    void diagnosticChordOpensOneWindowForDevelopers()
    {
        QFETCH(QByteArray, developer);
        QFETCH(bool, opens);
        qputenv(developerVariable, developer);
        VorlanMainWindow* window = newWindow();
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        QTest::keyClick(window, Qt::Key_D, chord);
        // The window is held by a QPointer so that its deletion further down can be observed.
        QPointer<hmi::widgets::ParamDebugWindow> opened = existingDiagnosticWindow();
        QCOMPARE(!opened.isNull(), opens);
        if (opens) {
            QVERIFY(opened->isVisible());
            // Closed and asked for again: the same window shows again.
            QVERIFY(opened->close());
            QVERIFY(!opened->isVisible());
            QTest::keyClick(window, Qt::Key_D, chord);
            // The pointer comparison shows that the second chord brings back the closed window
            // instead of making another.
            QCOMPARE(existingDiagnosticWindow(), opened.data());
            QVERIFY(opened->isVisible());
            // The window outlives close(), so it has to be deleted here: the next row expects
            // existingDiagnosticWindow() to find none.
            deleteDiagnosticWindow();
            QVERIFY(opened.isNull());
        }
        // The environment belongs to the whole process, so the value is taken back once the row is
        // done.
        qunsetenv(developerVariable);
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The class with
// Q_OBJECT is defined in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
