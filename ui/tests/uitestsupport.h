#pragma once
// What the widget tests share: settings and the program's data in a temporary folder
// that is removed with the test (kept when it failed), and a counter of the events of one
// type an object receives.

#include <QEvent>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace uitest {

// Points every settings store and the standard locations of the process below a new
// temporary folder; call in initTestCase before anything reads a setting.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }
    ~SettingsSandbox()
    {
        if (QTest::currentTestFailed())
            m_folder.setAutoRemove(false);
    }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// Counts the events of one type (a paint, a layout request) the watched object receives
// from its construction on; count may be reset.
struct EventCounter : QObject
{
    EventCounter(QObject* watched, QEvent::Type counted) : type(counted) { watched->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == type ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
    QEvent::Type type;
    int count = 0;
};

} // namespace uitest
