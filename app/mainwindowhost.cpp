#include "app/mainwindowhost.h"

#include "base/logger.h"

#include <QKeyEvent>

namespace hmi::app {

namespace {
MainWindowHost* installedHost = nullptr;
} // namespace

MainWindowHost::~MainWindowHost()
{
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
    return key->key() == Qt::Key_D && (key->modifiers() & ~Qt::KeypadModifier) == wanted;
}

bool handleDiagnosticChord(const QEvent* event)
{
    if (!isDiagnosticChord(event))
        return false;
    logWarning(QStringLiteral("The diagnostic window was asked for (Ctrl+Shift+Alt+D); it is not available"));
    return true;
}

} // namespace hmi::app
