/*
 * Keeps the process-wide pointer to the window host and answers the key chord that brings up the
 * diagnostic window. A key event passed to filterWindowEvent() goes on to handleDiagnosticChord(),
 * which tests the keys first and developer mode second, and only then opens the window. The host
 * pointer and the diagnostic window are file-level state shared by these functions.
 */
#include "app/mainwindowhost.h"

#include "base/logger.h"
#include "widgets/debug/paramdebugcommands.h"
#include "widgets/debug/paramdebugwindow.h"

#include <QKeyEvent>
#include <QPointer>

namespace hmi::app {

namespace {
MainWindowHost* installedHost = nullptr;
// Made on the first chord, hidden and shown again on later ones, deleted at shut-down.
QPointer<hmi::widgets::ParamDebugWindow> diagnosticWindow;
} // namespace

MainWindowHost::~MainWindowHost()
{
    // A host that was already replaced must leave its successor installed.
    if (installedHost == this)
        installedHost = nullptr;
}

bool MainWindowHost::filterWindowEvent(QObject* /*watched*/, QEvent* event)
{
    return handleDiagnosticChord(event);
}

MainWindowHost* mainWindowHost()
{
    return installedHost;
}

void setMainWindowHost(MainWindowHost* host)
{
    installedHost = host;
}

bool isDiagnosticChord(const QEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers wanted = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // The keypad flag is masked out before the compare; another extra modifier, such as Meta,
    // makes the match fail.
    return key->key() == Qt::Key_D && (key->modifiers() & ~Qt::KeypadModifier) == wanted;
}

bool isDeveloperMode()
{
    return qEnvironmentVariable(developerVariable) == QLatin1String("1");
}

bool handleDiagnosticChord(const QEvent* event)
{
    if (!isDiagnosticChord(event))
        return false;
    if (!isDeveloperMode()) {
        logWarning(QStringLiteral("The diagnostic window was asked for (Ctrl+Shift+Alt+D); it opens only with %1=1 set")
                       .arg(QLatin1String(developerVariable)));
        // The chord counts as consumed even though no window opens.
        return true;
    }
    openDiagnosticWindow();
    return true;
}

hmi::widgets::ParamDebugWindow* openDiagnosticWindow()
{
    if (!diagnosticWindow) {
        diagnosticWindow = hmi::widgets::newParamDebugWindow();
        // Left open, it must not keep the program running once the main windows are closed.
        diagnosticWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    diagnosticWindow->show();
    diagnosticWindow->raise();
    diagnosticWindow->activateWindow();
    return diagnosticWindow;
}

hmi::widgets::ParamDebugWindow* existingDiagnosticWindow()
{
    return diagnosticWindow;
}

void deleteDiagnosticWindow()
{
    // The QPointer turns null by itself, so a repeated call deletes null, which does nothing, and
    // a later open makes a new window.
    delete diagnosticWindow;
}

} // namespace hmi::app
