#pragma once
// What a main window asks of the process-wide owner of the main windows: a new window
// for a further file, closing a window, whether it is the only one, quitting, and the
// application-wide key handling. The window container implements it and installs itself
// with setMainWindowHost(); tests install their own. Without a host a window still works
// alone: a further file cannot open in a new window, and the exit command closes this one.
//
// GUI thread only.

#include <QString>

class QEvent;
class QObject;

namespace hmi::widgets {
class ParamDebugWindow;
}

namespace hmi::app {

class VorlanMainWindow;

class MainWindowHost
{
public:
    virtual ~MainWindowHost();

    // A new, shown main window built with that file path (empty: no file); null when none
    // could be made.
    virtual VorlanMainWindow* createMainWindow(const QString& filePath) = 0;
    // Asks the window to close; a window that refuses stays. deleteIt deletes it later.
    virtual void closeMainWindow(VorlanMainWindow* window, bool deleteIt) = 0;
    // Takes a window that is being destroyed out of the host's list, without asking it
    // anything: the window calls it from its destructor.
    virtual void forgetMainWindow(VorlanMainWindow* window) = 0;
    // True when exactly one main window exists.
    virtual bool isSingleMainWindow() const = 0;
    // Asks every main window to close.
    virtual void quit() = 0;
    // The application-wide key handling of the events a window passes on; true when the
    // event was consumed. By default only the diagnostic chord is handled (see below).
    virtual bool filterWindowEvent(QObject* watched, QEvent* event);
};

// Null until a host installs itself; installing null removes it.
MainWindowHost* mainWindowHost();
void setMainWindowHost(MainWindowHost* host);

// The environment variable that makes the diagnostic window reachable: "1" opens it.
inline constexpr char developerVariable[] = "VORLAN_DEVELOPER";
bool isDeveloperMode();

// Ctrl+Shift+Alt+D, exactly those modifiers. The diagnostic window it summons can re-save
// files in bulk, so it opens only in developer mode; otherwise the chord is only logged.
bool isDiagnosticChord(const QEvent* event);
// Opens the diagnostic window in developer mode, else logs the chord; true for the chord,
// false for every other event.
bool handleDiagnosticChord(const QEvent* event);
// The one diagnostic window, made on first use, shown, raised and activated.
hmi::widgets::ParamDebugWindow* openDiagnosticWindow();
// Null until opened and after deleteDiagnosticWindow().
hmi::widgets::ParamDebugWindow* existingDiagnosticWindow();
// At shut-down, while the parameter tree still exists.
void deleteDiagnosticWindow();

} // namespace hmi::app
