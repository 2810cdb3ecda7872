/*
 * Connects units on other threads with the one tool window on the application's thread. Units
 * queue calls by name, and these show, refresh or close the window once that thread's event loop
 * runs them. Values the user changes go back through two shared pointers, guarded by one recursive
 * mutex.
 */
#include "base/unitmonitor.h"

#include "base/unitmonitorwindow.h"

#include <QApplication>
#include <QCoreApplication>

namespace hmi {

namespace {

std::atomic<int>* valueA = nullptr;
std::atomic<int>* valueB = nullptr;

} // namespace

UnitMonitor* UnitMonitor::instance()
{
    // Never deleted: a window left open must not be destroyed after the application.
    static UnitMonitor* const monitor = [] {
        auto* created = new UnitMonitor;
        // The first call may come from a worker thread; without the move, queued calls would wait
        // for that thread's event loop.
        if (QCoreApplication* application = QCoreApplication::instance())
            created->moveToThread(application->thread());
        return created;
    }();
    return monitor;
}

void UnitMonitor::queueCall(const char* method)
{
    QMetaObject::invokeMethod(instance(), method, Qt::QueuedConnection);
}

void UnitMonitor::showWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!m_window)
        m_window = new UnitMonitorWindow(nullptr);
    if (m_window->isVisible())
        return;
    // Showing the monitor must not take the focus from the window that has it.
    QPointer<QWidget> active = QApplication::activeWindow();
    m_window->show();
    if (active)
        active->activateWindow();
}

void UnitMonitor::refreshWindow()
{
    if (m_window)
        m_window->refresh();
}

void UnitMonitor::closeWindow()
{
    if (m_window)
        m_window->deleteLater();
    // Cleared at once although the deletion comes later, so that a showWindow() in between builds
    // a new window.
    m_window = nullptr;
}

UnitMonitorWindow* UnitMonitor::window() const
{
    return m_window;
}

void UnitMonitor::destroyWindow()
{
    delete m_window.data();
}

std::recursive_mutex& UnitMonitor::valueMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::atomic<int>* UnitMonitor::valueAPointer()
{
    return valueA;
}

std::atomic<int>* UnitMonitor::valueBPointer()
{
    return valueB;
}

void UnitMonitor::setValuePointers(std::atomic<int>* a, std::atomic<int>* b)
{
    // Waits for a store or refresh in progress; after null is set, no setter reaches the old
    // values.
    std::lock_guard<std::recursive_mutex> lock(valueMutex());
    valueA = a;
    valueB = b;
}

void UnitMonitor::setValueA(int value)
{
    // Held over test and store, so that the pointer cannot be cleared in between.
    std::lock_guard<std::recursive_mutex> lock(valueMutex());
    if (valueA)
        valueA->store(value);
}

void UnitMonitor::setValueB(int value)
{
    std::lock_guard<std::recursive_mutex> lock(valueMutex());
    if (valueB)
        valueB->store(value);
}

} // namespace hmi
