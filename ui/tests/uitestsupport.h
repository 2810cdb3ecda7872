#pragma once
// What the widget tests share: settings and the program's data in a temporary folder
// that is removed with the test (kept when it failed).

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

} // namespace uitest
