#pragma once
// The one owner of the process's main windows: creates each with its object name, keeps
// them in creation order, closes them on request and all of them for the exit command.
// It never quits the application itself: the event loop ends when the last window has
// closed. A file handed over by a later start goes to one window only: the active main
// window, else the newest; it waits until the windows are built and idle (no question,
// dialog or file operation under way), since it would otherwise run in the middle of one.
//
//     auto* container = VorlanMainWindowContainer::instance();
//     container->createMainWindow(path);
//     connect(&singleInstance, &SingleInstance::messageReceived,
//             container, &VorlanMainWindowContainer::deliverMessage);

#include "app/mainwindowhost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;
class QMainWindow;

namespace hmi::app {

// The main windows' host (mainwindowhost.h). Its work is done on QMainWindow, so that tests
// can hand it windows of their own through setWindowCreator(); the program's windows are
// VorlanMainWindow.
class VorlanMainWindowContainer : public QObject, public MainWindowHost
{
    Q_OBJECT
public:
    // Builds the window of a new object name for a file path (empty: no file).
    using WindowCreator = std::function<QMainWindow*(const QString& objectName, const QString& filePath)>;

    static VorlanMainWindowContainer* instance();

    // Creates, keeps, activates and shows a window named "MainWindow_%1", %1 the number of
    // windows held now, or the next number no other window (held or being built) bears;
    // the window opens filePath itself.
    VorlanMainWindow* createMainWindow(const QString& filePath) override;
    QMainWindow* createWindow(const QString& filePath);
    void forgetMainWindow(VorlanMainWindow* window) override;
    // True when the container holds exactly one window.
    bool isSingleMainWindow() const override;
    const QList<QMainWindow*>& mainWindows() const { return m_windows; }

    // Where a handed-over text goes: the active main window, else the newest; null when
    // there is none.
    QMainWindow* messageTarget() const;
    // True when no window is being built, none is busy with a file operation and no modal
    // dialog or popup is open: what runs now runs from the outermost event loop's view.
    bool isIdle() const;
    // Hand-overs that wait for the windows to be idle.
    const QStringList& pendingHandOvers() const { return m_pendingHandOvers; }

    // The main window hands over the key presses that may summon the diagnostic window,
    // with itself as the watched object (filterWindowEvent). True when the event was used.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tests build their own windows; an empty creator restores the program's.
    void setWindowCreator(WindowCreator creator);

public slots:
    // Closes the window; when it refuses, nothing changes. Forgets it, and deletes it on
    // the next pass of the event loop when bDelete is true.
    void closeMainWindow(VorlanMainWindow* mainWindow, bool bDelete = true) override;
    void closeWindow(QMainWindow* mainWindow, bool bDelete = true);
    // Asks every window to close, in creation order; keeps and deletes nothing.
    void quit() override;
    // A text handed over by a later start: an empty text raises the window; an absolute
    // path of an existing file of the program's kinds is opened, in the order they came,
    // once the windows are idle. Anything else is logged and dropped.
    void deliverMessage(const QString& message);
    // The end a terminate signal asks for, without questions (no one may be there to
    // answer them): open dialogs and boxes are closed unanswered, and once the windows
    // are idle each closes its file and every window closes, which ends the event loop.
    void endWithoutQuestions();

private:
    VorlanMainWindowContainer();
    ~VorlanMainWindowContainer() override;
    void forget(QObject* window);
    QString freeWindowName() const;
    void scheduleHandOvers(int delayMs);
    void deliverPendingHandOvers();
    void deliverNow(const QString& message);

    QList<QMainWindow*> m_windows;
    QStringList m_namesInCreation;
    QStringList m_pendingHandOvers;
    bool m_handOversScheduled = false;
    bool m_ending = false;
    WindowCreator m_creator;
};

// Whether a text handed over by a later start may reach a window (see deliverMessage).
bool isAcceptedHandOver(const QString& message);

} // namespace hmi::app
