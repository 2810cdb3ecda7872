#include "app/mainwindowcontainer.h"

#include "app/vorlanmainwindow.h"
#include "base/logger.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

namespace hmi::app {

namespace {

// What a later start may ask a window to open: the program's own files.
const char* const handOverSuffixes[] = {"vldata", "vlcfg", "vlsession"};
constexpr int droppedTextShown = 200;
// How often waiting work looks again whether the windows are idle.
constexpr int containerIdleRetryMs = 50;
// Dialogs are closed one over the other; a dialog that will not close must not hold the end.
constexpr int containerModalCloseLimit = 32;

// The title as the window system shows it: the modified mark's placeholder resolved.
QString shownTitle(const QWidget* window)
{
    QString title = window->windowTitle();
    title.replace(QLatin1String("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
    return title;
}

void logTitle(const QWidget* window)
{
    logInfo(QStringLiteral("%1 is titled \"%2\"").arg(window->objectName(), shownTitle(window)));
}

// How far a further window opens below and right of the newest one: a title bar's height,
// so that the title of the window beneath stays in sight.
constexpr int cascadeStep = 32;

// Every window restores the one stored geometry: a further window would open exactly on
// top of the newest and hide it. It moves one step down and right instead, back to the
// screen's corner when it would leave the screen. A maximized or full-screen newest
// window gives no place to step from.
void containerCascade(QMainWindow* window, const QMainWindow* newest)
{
    if (!newest || newest->isMaximized() || newest->isFullScreen() || window->isMaximized() || window->isFullScreen())
        return;
    QPoint place = newest->pos() + QPoint(cascadeStep, cascadeStep);
    if (const QScreen* screen = newest->screen()) {
        const QRect available = screen->availableGeometry();
        if (!available.contains(QRect(place, window->frameGeometry().size())))
            place = available.topLeft();
    }
    window->move(place);
}

} // namespace

bool isAcceptedHandOver(const QString& message)
{
    if (message.isEmpty())
        return true;
    const QFileInfo file(message);
    if (!file.isAbsolute() || !file.isFile())
        return false;
    const QString suffix = file.suffix();
    for (const char* accepted : handOverSuffixes) {
        if (suffix.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

VorlanMainWindowContainer::VorlanMainWindowContainer() = default;

VorlanMainWindowContainer::~VorlanMainWindowContainer() = default;

VorlanMainWindowContainer* VorlanMainWindowContainer::instance()
{
    static VorlanMainWindowContainer container;
    return &container;
}

void VorlanMainWindowContainer::setWindowCreator(WindowCreator creator)
{
    m_creator = std::move(creator);
}

VorlanMainWindow* VorlanMainWindowContainer::createMainWindow(const QString& filePath)
{
    return qobject_cast<VorlanMainWindow*>(createWindow(filePath));
}

QString VorlanMainWindowContainer::freeWindowName() const
{
    QStringList taken = m_namesInCreation;
    for (const QMainWindow* window : m_windows)
        taken << window->objectName();
    for (int number = int(m_windows.size());; ++number) {
        const QString name = QStringLiteral("MainWindow_%1").arg(number);
        if (!taken.contains(name))
            return name;
    }
}

QMainWindow* VorlanMainWindowContainer::createWindow(const QString& filePath)
{
    const QString objectName = freeWindowName();
    // The window opens its file while it is built, and may ask a question there: what runs
    // meanwhile must see the name taken and the container not idle.
    m_namesInCreation << objectName;
    QMainWindow* window = nullptr;
    try {
        window = m_creator ? m_creator(objectName, filePath) : new VorlanMainWindow(nullptr, objectName, filePath);
    } catch (...) {
        m_namesInCreation.removeOne(objectName);
        throw;
    }
    m_namesInCreation.removeOne(objectName);
    if (!m_windows.isEmpty())
        containerCascade(window, m_windows.last());
    m_windows.append(window);
    connect(window, &QObject::destroyed, this, &VorlanMainWindowContainer::forget);
    connect(window, &QWidget::windowTitleChanged, this, [window] { logTitle(window); });
    QApplication::setActiveWindow(window);
    window->show();
    logTitle(window);
    return window;
}

bool VorlanMainWindowContainer::isSingleMainWindow() const
{
    return m_windows.size() == 1;
}

QMainWindow* VorlanMainWindowContainer::messageTarget() const
{
    for (QWidget* widget = QApplication::activeWindow(); widget; widget = widget->parentWidget()) {
        for (QMainWindow* window : m_windows) {
            if (window == widget)
                return window;
        }
    }
    return m_windows.isEmpty() ? nullptr : m_windows.last();
}

void VorlanMainWindowContainer::closeMainWindow(VorlanMainWindow* mainWindow, bool bDelete)
{
    closeWindow(mainWindow, bDelete);
}

void VorlanMainWindowContainer::forgetMainWindow(VorlanMainWindow* window)
{
    forget(window);
}

void VorlanMainWindowContainer::closeWindow(QMainWindow* mainWindow, bool bDelete)
{
    if (!mainWindow || !mainWindow->close())
        return;
    m_windows.removeAll(mainWindow);
    if (bDelete)
        mainWindow->deleteLater();
}

void VorlanMainWindowContainer::quit()
{
    const QList<QMainWindow*> windows = m_windows;
    for (QMainWindow* window : windows)
        window->close();
}

bool VorlanMainWindowContainer::isIdle() const
{
    if (!m_namesInCreation.isEmpty() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    for (QMainWindow* window : m_windows) {
        auto* mainWindow = qobject_cast<VorlanMainWindow*>(window);
        if (mainWindow && mainWindow->isBusy())
            return false;
    }
    return true;
}

void VorlanMainWindowContainer::deliverMessage(const QString& message)
{
    if (!isAcceptedHandOver(message)) {
        logWarning(QStringLiteral("A hand-over that names no file of the program was dropped: %1")
                       .arg(message.left(droppedTextShown).simplified()));
        return;
    }
    if (m_ending) {
        logWarning(QStringLiteral("A hand-over arrived while the program ends; it was dropped."));
        return;
    }
    m_pendingHandOvers << message;
    scheduleHandOvers(0);
}

void VorlanMainWindowContainer::scheduleHandOvers(int delayMs)
{
    if (m_handOversScheduled)
        return;
    m_handOversScheduled = true;
    QTimer::singleShot(delayMs, this, &VorlanMainWindowContainer::deliverPendingHandOvers);
}

void VorlanMainWindowContainer::deliverPendingHandOvers()
{
    m_handOversScheduled = false;
    if (m_pendingHandOvers.isEmpty() || m_ending) {
        m_pendingHandOvers.clear();
        return;
    }
    if (!isIdle()) {
        scheduleHandOvers(containerIdleRetryMs);
        return;
    }
    // One at a time: the window it reaches may be busy with it when the next one is due.
    deliverNow(m_pendingHandOvers.takeFirst());
    if (!m_pendingHandOvers.isEmpty())
        scheduleHandOvers(0);
}

void VorlanMainWindowContainer::deliverNow(const QString& message)
{
    QMainWindow* target = messageTarget();
    if (!target) {
        logWarning(QStringLiteral("A hand-over arrived while no window is open; it was dropped."));
        return;
    }
    if (!QMetaObject::invokeMethod(target, "handleMessageReceived", Qt::DirectConnection, Q_ARG(QString, message)))
        logWarning(QStringLiteral("%1 does not take hand-overs.").arg(target->objectName()));
}

void VorlanMainWindowContainer::endWithoutQuestions()
{
    if (!m_ending)
        logInfo(QStringLiteral("Asked to end: the files close without questions, then the windows."));
    m_ending = true;
    m_pendingHandOvers.clear();
    // A question left open would wait for ever; closed unanswered it ends its flow as a
    // Cancel does, and the flow's window becomes idle again.
    QWidget* previous = nullptr;
    for (int i = 0; i < containerModalCloseLimit; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == previous)
            break;
        previous = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Windows are closed and deleted only from the outermost event loop: a nested one
    // belongs to an operation of a window that still runs.
    if (!isIdle()) {
        QTimer::singleShot(containerIdleRetryMs, this, &VorlanMainWindowContainer::endWithoutQuestions);
        return;
    }
    const QList<QMainWindow*> windows = m_windows;
    for (QMainWindow* window : windows) {
        if (auto* mainWindow = qobject_cast<VorlanMainWindow*>(window))
            mainWindow->closeFile();
    }
    quit();
}

bool VorlanMainWindowContainer::eventFilter(QObject* watched, QEvent* event)
{
    return filterWindowEvent(watched, event);
}

void VorlanMainWindowContainer::forget(QObject* window)
{
    for (int i = m_windows.size() - 1; i >= 0; --i) {
        if (static_cast<QObject*>(m_windows.at(i)) == window)
            m_windows.removeAt(i);
    }
}

} // namespace hmi::app
