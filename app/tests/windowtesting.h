#pragma once
// What the main-window tests share: a window host that keeps the windows it made and
// deletes them at the end, settings in a temporary folder, message boxes and questions
// answered by the test, file questions answered by a provider.

#include "apptestsupport.h"

#include "app/commandtable.h"
#include "app/mainwindowhost.h"
#include "app/vorlanmainwindow.h"
#include "base/appmessagebox.h"
#include "base/tests/testparts.h"
#include "model/config/partnode.h"
#include "ui/actionregistry.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>

namespace windowtest {

using namespace apptest;
using hmi::app::VorlanMainWindow;

using testparts::inTestPart;

// The command-table name of the window's shared action; empty for an action of no row.
inline QString commandNameOf(QAction* shared, QWidget* window)
{
    for (const hmi::app::CommandRow& row : hmi::app::commandRows())
        if (hmi::ui::actionInWindow(QLatin1String(row.name), window) == shared)
            return QLatin1String(row.name);
    return QString();
}

inline int openFileCount()
{
    ParamSysLocker locker;
    return FilesSection::instance()->elementCount();
}

class TestHost : public hmi::app::MainWindowHost
{
public:
    QList<QPointer<VorlanMainWindow>> windows;
    int quitCalls = 0;

    VorlanMainWindow* createMainWindow(const QString& filePath) override
    {
        auto* window = new VorlanMainWindow(nullptr, QStringLiteral("MainWindow_%1").arg(windows.size()), filePath);
        windows << window;
        window->show();
        return window;
    }
    void closeMainWindow(VorlanMainWindow* window, bool deleteIt) override
    {
        if (!window->close())
            return;
        windows.removeAll(window);
        if (deleteIt)
            window->deleteLater();
    }
    void forgetMainWindow(VorlanMainWindow* window) override { windows.removeAll(window); }
    bool isSingleMainWindow() const override { return windows.size() == 1; }
    void quit() override { ++quitCalls; }

    // Deletes every window still held, closing its file without a question.
    void clear()
    {
        const auto held = windows;
        for (const QPointer<VorlanMainWindow>& window : held)
            delete window.data();
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

class WindowFixture : public AppFixture
{
    Q_OBJECT
protected:
    TestHost m_host;
    // The answer every question gets, and the titles and details of the boxes shown.
    int m_answer = QMessageBox::Ok;
    QStringList m_titles;
    QStringList m_details;
    QStringList m_questions;
    std::unique_ptr<QTemporaryDir> m_settingsDirectory;

    VorlanMainWindow* newWindow(const QString& path = QString()) { return m_host.createMainWindow(path); }
    QStringList shownTitles()
    {
        showQueuedBoxes();
        return m_titles;
    }

    // Files the model's own writers make; none of them stays open.
    QString writeConfig(const QString& name, const QString& folder = QString())
    {
        const QString dir = folder.isEmpty() ? m_directory->path() : folder;
        QDir().mkpath(dir);
        FileNode* file = addFile();
        const QString path = dir + QLatin1Char('/') + name;
        file->saveAs(path, false);
        closeAllFiles();
        return path;
    }
    // invalid: a thickness above its limit makes the configuration unusable.
    QString writeData(const QString& name, bool invalid = false)
    {
        const QString path = pathOf(name);
        FileNode* file = addFile();
        if (invalid) {
            ParamSysLocker locker(false);
            file->config()->part()->thickness()->setValue(900.0);
        }
        writeDataFile(file, path);
        closeAllFiles();
        return path;
    }

protected slots:
    void initTestCase()
    {
        AppFixture::initTestCase();
        // The title shows the product's name; the organisation keeps each test's data
        // folder (scratch files, removed after every test) apart from the others running,
        // the parts of one executable among them.
        QString organisation = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (qEnvironmentVariableIsSet("VORLAN_TEST_PART"))
            organisation += QStringLiteral("-part") + qEnvironmentVariable("VORLAN_TEST_PART");
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(QStringLiteral("Vorlan Standard"));
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            if (box.icon() == QMessageBox::Question) {
                m_questions << box.text();
                m_details << box.detailedText();
                return m_answer;
            }
            m_boxes << box.text();
            m_titles << box.windowTitle();
            m_details << box.detailedText();
            return int(QMessageBox::Ok);
        });
        hmi::app::setMainWindowHost(&m_host);
    }
    void cleanupTestCase()
    {
        hmi::app::setMainWindowHost(nullptr);
        hmi::ui::setFileDialogProvider({});
        AppFixture::cleanupTestCase();
    }
    void init()
    {
        AppFixture::init();
        m_settingsDirectory = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDirectory->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDirectory->path());
        qApp->setProperty(hmi::ui::myFilesPathProperty, m_directory->filePath(QStringLiteral("My Vorlan Files")));
        m_answer = QMessageBox::Ok;
        m_titles.clear();
        m_details.clear();
        m_questions.clear();
    }
    void cleanup()
    {
        // Boxes a test left queued are not the next test's.
        showQueuedBoxes();
        m_host.clear();
        m_settingsDirectory.reset();
        AppFixture::cleanup();
    }
};

} // namespace windowtest
