#pragma once
// The one monitor of the library's units: a small tool window that shows the two
// header values of the unit started last and lets the user change them while it
// runs. Units reach it only through queued calls (queueCall) and through the two
// value pointers, which are set and cleared under valueMutex(); everything else
// runs on the GUI thread. The window itself is in unitmonitorwindow.h.

#include <QObject>
#include <QPointer> // guarded window

#include <atomic>
#include <mutex>

namespace hmi {

class UnitMonitorWindow;

class UnitMonitor : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives as long as the process.
    static UnitMonitor* instance();
    // Queues one of the invokable methods below on the monitor's thread.
    static void queueCall(const char* method);

    // Creates the window on first use and shows it without taking the focus.
    // Does nothing in a process without a QApplication.
    Q_INVOKABLE void showWindow();
    Q_INVOKABLE void refreshWindow();
    // Deletes the window later; its geometry and visibility are kept for next time.
    Q_INVOKABLE void closeWindow();
    // Deletes the window at once, for the library's shut-down.
    void destroyWindow();
    UnitMonitorWindow* window() const;

    // Guards the pointers and what they point to; recursive, so that the window's
    // handlers may set a value while a refresh holds the lock.
    static std::recursive_mutex& valueMutex();
    // The values of the unit started last, null when that unit does not expose one.
    // Callers hold valueMutex().
    static std::atomic<int>* valueAPointer();
    static std::atomic<int>* valueBPointer();
    static void setValuePointers(std::atomic<int>* valueA, std::atomic<int>* valueB);
    // A change made while no unit exposes the value is dropped.
    static void setValueA(int value);
    static void setValueB(int value);

private:
    UnitMonitor() = default;

    QPointer<UnitMonitorWindow> m_window;
};

} // namespace hmi
