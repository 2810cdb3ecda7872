// A window's file after it is open: loading restarts the file's worker and closing stops
// it before the node goes, a cancelled close keeps window and file, the messages of a
// second start, and the open command asking through the file question provider.

#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/maintabwidget.h"
#include "layout/hlayoutdoc.h"
#include "model/document/fileworkernode.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>


using namespace windowtest;
using namespace hmi::app;

// Each test makes its windows through the fixture and then checks them from two sides: what the
// window reports, and what the shared file section holds. Questions are answered from m_answer and
// recorded in m_questions, so a close runs without a user.
class TestCloseFile : public WindowFixture
{
    Q_OBJECT

private slots:
    void loadRestartsTheWorkerAndCloseStopsItFirst()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        FileNode* file = nullptr;
        {
            // The lock covers only the reading of the nodes; it is released at the end of the
            // block, before the window is asked to close the file.
            ParamSysLocker locker;
            file = dynamic_cast<FileNode*>(FilesSection::instance()->children().first());
            QVERIFY(file->config()->validationMode()->isWriteProtected());
            // Binding is switched on while the file is open.
            QVERIFY(file->worker()->bindingEnabled()->value());
        }
        // Both start at values the checks below refuse, so a signal that never comes fails the
        // test.
        bool unboundBeforeRemoval = false;
        int filesAtSignal = -1;
        // The lambda runs during closeFile, while the node still exists, which is why it may use
        // the file pointer. A QCOMPARE failing in here leaves only the lambda, and
        // unboundBeforeRemoval then stays false.
        connect(window, &VorlanMainWindow::signalFileAboutToBeClosed, this, [&](const QString& fileId) {
            QCOMPARE(fileId, file->objectName());
            ParamSysLocker locker;
            unboundBeforeRemoval = !file->worker()->bindingEnabled()->value();
            filesAtSignal = FilesSection::instance()->elementCount();
        });
        window->closeFile();
        QVERIFY(unboundBeforeRemoval);
        QCOMPARE(filesAtSignal, 1);
        QCOMPARE(openFileCount(), 0);
        QVERIFY(window->currentFileId().isEmpty());
        QVERIFY(!window->instrumentToolbar());
        QVERIFY(!window->defectZoneDock());
        QVERIFY(!window->actionRegistry()->action(QStringLiteral("file_saveFile"))->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vorlan Standard 3.19.4"));
    }

    void cancelledCloseKeepsWindowAndFile()
    {
        const QString path = writeData(QStringLiteral("a.vldata"));
        VorlanMainWindow* window = newWindow(path);
        m_answer = QMessageBox::Cancel;
        QVERIFY(!window->close());
        QCOMPARE(m_questions, QStringList{QStringLiteral("You have unsaved changes in file \"a.vldata\".")});
        QCOMPARE(openFileCount(), 1);
        QCOMPARE(m_host.windows.size(), 1);
        // A missing key also reads as an empty byte array, so this shows that the cancelled close
        // stored no geometry.
        hmi::ui::VlSettings settings;
        QVERIFY(settings.value(QStringLiteral("geometry")).toByteArray().isEmpty());
        // Discarding closes file and window.
        m_answer = QMessageBox::Discard;
        QVERIFY(window->close());
        QCOMPARE(openFileCount(), 0);
        QCOMPARE(m_host.windows.size(), 0);
    }

    void messagesFromASecondStart()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        window->showMinimized();
        // No file of this name was written. The message still brings the window out of its
        // minimized state, but opens nothing and shows no box.
        window->handleMessageReceived(pathOf(QStringLiteral("nothing.vlcfg")));
        QCOMPARE(shownBoxes(), QStringList());
        QVERIFY(!(window->windowState() & Qt::WindowMinimized));
        window->handleMessageReceived(QString());
        QCOMPARE(openFileCount(), 0);
        window->handleMessageReceived(path);
        QCOMPARE(openFileCount(), 1);
    }

    void openCommandAsksThroughTheProvider()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        QString asked;
        // The provider holds references to the locals path and asked, so it is taken out again
        // right after the command, before they go out of scope.
        hmi::ui::setFileDialogProvider([&](const hmi::ui::FileQuestion& question) {
            asked = question.startPath + QLatin1Char('|') + question.filter;
            return path;
        });
        VorlanMainWindow* window = newWindow();
        window->slotOpenFile();
        hmi::ui::setFileDialogProvider({});
        QCOMPARE(asked, m_directory->filePath(QStringLiteral("My Vorlan Files")) +
                            QStringLiteral("|Corvane files (*.vlcfg *.vldata);;Config files (*.vlcfg);;Data files (*.vldata)"));
        QCOMPARE(openFileCount(), 1);
        hmi::ui::VlSettings settings;
        // The folder remembered is that of the chosen file, not the start folder the question
        // offered.
        QCOMPARE(settings.value(QStringLiteral("lastdirectory")).toString(), m_directory->path());
    }
};

QTEST_MAIN(TestCloseFile)
#include "tst_closefile.moc"
