// The main-window container: names by the number of windows held, closing that a window
// may refuse, the exit command that only closes, a hand-over that reaches one window and
// only with a text the program may open, and the key chord of the diagnostic window.

#include "app/mainwindowcontainer.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using hmi::app::VorlanMainWindowContainer;

namespace {

// Stands in for the program's main window: records what it is handed and may refuse to close.
class RecordingWindow : public QMainWindow
{
    Q_OBJECT
public:
    bool refuseClose = false;
    // As the program's window does: once it accepts, it hands itself to the container.
    bool closesThroughContainer = false;
    // Holds one entry for each hand-over, an empty text included, so its size tells how many times
    // the window was reached.
    QStringList received;

public slots:
    void handleMessageReceived(const QString& text) { received << text; }

protected:
    // Refusing leaves the event ignored, so the window stays visible. Accepting can enter the
    // container again while its closeWindow() or quit() is still on the stack.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose) {
            event->ignore();
            return;
        }
        event->accept();
        // The window's own handler is still running here, so deleting it at once would destroy an
        // object in use. The tests therefore expect the deletion only after the deferred deletes
        // are flushed.
        if (closesThroughContainer)
            VorlanMainWindowContainer::instance()->closeWindow(this, true);
    }
};

// Gives null for a window of another type. The callers use the result unchecked, so a creator set
// by a test must also build RecordingWindow objects.
RecordingWindow* recording(QMainWindow* window)
{
    return qobject_cast<RecordingWindow*>(window);
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data function exists.
// They all work on the one container instance, so init() and cleanup() must leave nothing behind
// for the next row.
class TestMainWindowContainer : public QObject
{
    Q_OBJECT

    VorlanMainWindowContainer* container() const { return VorlanMainWindowContainer::instance(); }

    QStringList names() const
    {
        QStringList names;
        for (QMainWindow* window : container()->mainWindows())
            names << window->objectName();
        return names;
    }

    // Hides QObject::deleteLater(): it schedules nothing, but carries out the deletions already
    // posted, for all objects. It stays outside the private slots, where Qt Test would run it as a
    // test.
    void deleteLater()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init()
    {
        // The file path goes into the window title, so a test can read what the container passed
        // on without opening a file.
        container()->setWindowCreator([](const QString& objectName, const QString& filePath) {
            auto* window = new RecordingWindow;
            window->setObjectName(objectName);
            window->setWindowTitle(filePath);
            return window;
        });
    }

    void cleanup()
    {
        // Work on a copy: the container forgets a window when it is destroyed, so its own list
        // shrinks during this loop.
        const QList<QMainWindow*> windows = container()->mainWindows();
        // Deleting sends no close event, so a window with refuseClose set goes as well.
        for (QMainWindow* window : windows)
            delete window;
        QVERIFY(container()->mainWindows().isEmpty());
        container()->setWindowCreator({});
    }

    // Windows that restore the same stored geometry do not open on top of each other;
    // a window that would leave the screen goes back to its corner.
    void furtherWindowsCascade()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint stored = screen.topLeft() + QPoint(40, 50);
        const QSize size(320, 240);
        // The captures are by value because the container keeps this creator until cleanup(),
        // after the locals of this test are gone.
        container()->setWindowCreator([stored, size](const QString& objectName, const QString&) {
            auto* window = new RecordingWindow;
            window->setObjectName(objectName);
            window->resize(size);
            window->move(stored);
            return window;
        });
        QMainWindow* first = container()->createWindow(QString());
        QMainWindow* second = container()->createWindow(QString());
        QMainWindow* third = container()->createWindow(QString());
        QCOMPARE(first->pos(), stored);
        QVERIFY(second->pos().x() > first->pos().x() && second->pos().y() > first->pos().y());
        QVERIFY(third->pos().x() > second->pos().x() && third->pos().y() > second->pos().y());
        // The step is constant: with a step d the windows stand at stored, stored + d and stored +
        // 2d.
        QCOMPARE(third->pos() - second->pos(), second->pos() - first->pos());

        // Puts every window against the bottom right corner. On a 1920x1080 screen at (0,0),
        // bottomRight() is (1919,1079), so a 320x240 window goes to (1599,839) and has one pixel
        // left before the edge.
        for (QMainWindow* window : container()->mainWindows())
            window->move(screen.bottomRight() - QPoint(size.width(), size.height()));
        QMainWindow* fourth = container()->createWindow(QString());
        QVERIFY(screen.contains(fourth->frameGeometry().topLeft()));
        // The creator put this window at the stored position too. Ending in the screen's corner
        // shows that the step is taken from a window already held, since a step from the stored
        // position would have stayed near (40,50).
        QCOMPARE(fourth->pos(), screen.topLeft());
    }

    void namesCountTheWindowsHeld()
    {
        QMainWindow* first = container()->createWindow(QString());
        QVERIFY(container()->isSingleMainWindow());
        QMainWindow* second = container()->createWindow(QStringLiteral("/data/b.vlcfg"));
        QVERIFY(!container()->isSingleMainWindow());
        QCOMPARE(names(), QStringList({"MainWindow_0", "MainWindow_1"}));
        QVERIFY(second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("/data/b.vlcfg"));

        // The number of windows held is taken already: the next free one is.
        container()->closeWindow(first);
        // Only MainWindow_1 is held now, so the count gives 1, which is taken, and the search goes
        // up to 2. The freed MainWindow_0 is not used again.
        container()->createWindow(QString());
        QCOMPARE(names(), QStringList({"MainWindow_1", "MainWindow_2"}));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("bDelete");
        QTest::addColumn<bool>("forgotten");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed and deleted") << false << true << true << true;
        QTest::newRow("closed, kept alive") << false << false << true << false;
        // Deletion is asked for here too, but the refusal wins: the window stays held and alive.
        QTest::newRow("refused") << true << true << false << false;
    }
    void closing()
    {
        QFETCH(bool, refuse);
        QFETCH(bool, bDelete);
        QFETCH(bool, forgotten);
        QFETCH(bool, deleted);
        // This window stays open, so isSingleMainWindow() becomes true exactly when the other one
        // is forgotten.
        container()->createWindow(QString());
        // QPointer turns null when the window is deleted, so the checks below never touch a
        // dangling pointer.
        QPointer<QMainWindow> window = container()->createWindow(QString());
        recording(window)->refuseClose = refuse;
        container()->closeWindow(window, bDelete);
        deleteLater();
        QCOMPARE(window.isNull(), deleted);
        QCOMPARE(container()->mainWindows().contains(window), !forgotten);
        QCOMPARE(container()->isSingleMainWindow(), forgotten);
        if (window) {
            QCOMPARE(window->isVisible(), refuse);
            // A window closed but kept alive is no longer in the container's list, so cleanup()
            // would not find it. A refusing window is still held and is left to cleanup().
            if (!container()->mainWindows().contains(window))
                delete window;
        }
    }

    void quitOnlyClosesWindows()
    {
        QMainWindow* first = container()->createWindow(QString());
        QMainWindow* refusing = container()->createWindow(QString());
        QMainWindow* third = container()->createWindow(QString());
        // The refusing window stands in the middle, so the third one closing shows that a refusal
        // does not stop quit().
        recording(refusing)->refuseClose = true;
        container()->quit();
        deleteLater();
        // Closed windows are hidden but still held. The flush above comes first so that a deletion
        // posted by quit() would show here.
        QCOMPARE(names(), QStringList({"MainWindow_0", "MainWindow_1", "MainWindow_2"}));
        QVERIFY(!first->isVisible());
        QVERIFY(refusing->isVisible());
        QVERIFY(!third->isVisible());
    }

    // A window that hands itself to the container from its own close event is closed once,
    // forgotten and deleted, whether the container or something else asked it to close.
    void windowClosingThroughTheContainer_data()
    {
        QTest::addColumn<bool>("byQuit");
        QTest::newRow("closeWindow") << false;
        QTest::newRow("quit") << true;
    }
    void windowClosingThroughTheContainer()
    {
        QPointer<QMainWindow> first = container()->createWindow(QString());
        QPointer<QMainWindow> second = container()->createWindow(QString());
        recording(first)->closesThroughContainer = true;
        recording(second)->closesThroughContainer = true;
        QFETCH(bool, byQuit);
        // With quit() both windows take themselves out of the container while it is still closing
        // them. With closeWindow() only the first goes, which leaves one.
        if (byQuit)
            container()->quit();
        else
            container()->closeWindow(first);
        deleteLater();
        QVERIFY(first.isNull());
        QCOMPARE(second.isNull(), byQuit);
        QCOMPARE(container()->mainWindows().size(), byQuit ? 0 : 1);
    }

    void destroyedWindowIsForgotten()
    {
        container()->createWindow(QString());
        // Nothing tells the container about this deletion, neither a close event nor a call to
        // closeWindow().
        delete container()->createWindow(QString());
        QVERIFY(container()->isSingleMainWindow());
    }

    // A hand-over goes to the active main window, else to the newest; never to all.
    void handOverReachesOneWindow_data()
    {
        // The index of the window to activate, in order of creation; -1 activates none. With three
        // windows the newest is index 2.
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("viaDialog");
        QTest::addColumn<int>("target");
        QTest::newRow("first active") << 0 << false << 0;
        QTest::newRow("dialog of the first active") << 0 << true << 0;
        QTest::newRow("second active") << 1 << false << 1;
        QTest::newRow("none active: the newest") << -1 << false << 2;
    }
    void handOverReachesOneWindow()
    {
        QFETCH(int, active);
        QFETCH(bool, viaDialog);
        QFETCH(int, target);
        for (int i = 0; i < 3; ++i)
            container()->createWindow(QString());
        const QList<QMainWindow*> windows = container()->mainWindows();
        // The dialog is also a child of its window. The scoped pointer deletes it when the test
        // ends, before cleanup() deletes the parent, so it is not deleted twice.
        QScopedPointer<QDialog> dialog;
        if (active < 0) {
            QApplication::setActiveWindow(nullptr);
        } else if (viaDialog) {
            dialog.reset(new QDialog(windows.at(active)));
            dialog->show();
            // The active window is now the dialog and not a main window, so the container has to
            // find the main window it belongs to.
            QApplication::setActiveWindow(dialog.data());
        } else {
            QApplication::setActiveWindow(windows.at(active));
        }
        container()->deliverMessage(QString());
        // Delivery needs the event loop, which this macro runs while it waits.
        QTRY_VERIFY(container()->pendingHandOvers().isEmpty());
        for (int i = 0; i < windows.size(); ++i)
            QCOMPARE(recording(windows.at(i))->received.size(), i == target ? 1 : 0);
    }

    // Only an empty text or an absolute path of an existing file of the program's kinds
    // reaches a window.
    void handOverAcceptance_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty: raise the window") << QString() << false << true;
        QTest::newRow("configuration") << "a.vlcfg" << true << true;
        QTest::newRow("data, upper case") << "B.VLDATA" << true << true;
        QTest::newRow("session, mixed case") << "c.VlSession" << true << true;
        QTest::newRow("other kind") << "notes.txt" << true << false;
        QTest::newRow("no suffix") << "vlcfg" << true << false;
        QTest::newRow("missing") << "missing.vlcfg" << true << false;
        QTest::newRow("folder") << "folder.vlcfg" << true << false;
        // The file does exist in the current folder during delivery, so being relative is the only
        // reason to refuse it.
        QTest::newRow("relative") << "a.vlcfg" << false << false;
        QTest::newRow("not a path") << "--help" << false << false;
    }
    void handOverAcceptance()
    {
        QFETCH(QString, name);
        QFETCH(bool, absolute);
        QFETCH(bool, accepted);
        QTemporaryDir folder;
        for (const char* file : {"a.vlcfg", "B.VLDATA", "c.VlSession", "notes.txt", "vlcfg"}) {
            QFile touched(folder.filePath(QLatin1String(file)));
            QVERIFY(touched.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.vlcfg")));
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        const QString message = absolute ? folder.filePath(name) : name;

        QMainWindow* window = container()->createWindow(QString());
        container()->deliverMessage(message);
        QTRY_VERIFY(container()->pendingHandOvers().isEmpty());
        // Restored before the comparisons, because a failing one leaves the function at once and
        // later tests would start in a removed folder.
        QDir::setCurrent(start);
        QCOMPARE(hmi::app::isAcceptedHandOver(message), accepted);
        QCOMPARE(recording(window)->received, accepted ? QStringList{message} : QStringList());
    }

    void handOverWithoutWindowsIsDropped()
    {
        container()->deliverMessage(QString());
        QTRY_VERIFY(container()->pendingHandOvers().isEmpty());
        // A hand-over does not create a window either.
        QVERIFY(container()->mainWindows().isEmpty());
    }

    // While a modal dialog is open, hand-overs wait, and then come in the order they came.
    void handOversWaitForAModalDialog()
    {
        QTemporaryDir folder;
        QStringList messages;
        for (const char* name : {"a.vlcfg", "b.vldata"}) {
            QFile touched(folder.filePath(QLatin1String(name)));
            QVERIFY(touched.open(QIODevice::WriteOnly));
            messages << touched.fileName();
        }
        QMainWindow* window = container()->createWindow(QString());
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget());
        for (const QString& message : messages)
            container()->deliverMessage(message);
        // Runs the event loop for a while, so that a delivery made too early would show up in the
        // next check.
        QTest::qWait(150);
        QCOMPARE(recording(window)->received, QStringList());
        QCOMPARE(container()->pendingHandOvers(), messages);
        // No further message is sent after this: the container has to notice by itself that the
        // dialog is gone.
        dialog.hide();
        QTRY_COMPARE(recording(window)->received, messages);
    }

    // The diagnostic window is not built: the chord is used up and leaves a trace, nothing opens.
    void diagnosticChord_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("consumed");
        const int chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        QTest::newRow("Ctrl+Shift+Alt+D") << chord << int(Qt::Key_D) << true;
        QTest::newRow("Ctrl+Shift+D") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_D) << false;
        QTest::newRow("with Meta") << int(chord | Qt::MetaModifier) << int(Qt::Key_D) << false;
        QTest::newRow("another key") << chord << int(Qt::Key_E) << false;
    }
    void diagnosticChord()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, consumed);
        QMainWindow* window = container()->createWindow(QString());
        const int topLevels = QApplication::topLevelWidgets().size();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // The filter is called directly, so its return value tells whether the key press was used
        // up.
        QCOMPARE(container()->eventFilter(window, &press), consumed);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        // Only the press is used up; the release passes through, even for the full chord.
        QVERIFY(!container()->eventFilter(window, &release));
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    }
};

// Creates the QApplication that the windows need. The include after it brings in the moc code for
// the Q_OBJECT classes defined in this source file.
QTEST_MAIN(TestMainWindowContainer)
#include "tst_mainwindowcontainer.moc"
