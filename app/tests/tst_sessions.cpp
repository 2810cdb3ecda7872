// A window's sessions: the names a session is saved under, what is refused, opening a
// session (with the question to close what is open and the search for a file that moved),
// the open command's choice by suffix, the recent sessions, and the questions whether to
// save the files and the session first.

#include "windowtesting.h"

#include "app/maintabwidget.h"
#include "app/savefilesdialog.h"
#include "app/savesessiondialog.h"
#include "layout/hlayoutdoc.h"
#include "savequestiontesting.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

using namespace windowtest;
using namespace hmi::app;
using namespace savequestiontest;

class SessionFixture : public WindowFixture
{
    Q_OBJECT
protected:

    // The save questions the window ran, each as its class name and what it showed,
    // ended in turn by m_endings (Cancel once they run out).
    QStringList m_dialogs;
    QList<int> m_endings;
    QTimer m_dialogWatch;
    // The file questions asked, as caption | start path | filter, answered in turn.
    QStringList m_fileQuestions;
    QStringList m_fileAnswers;

    void answerFileQuestions(const QStringList& answers)
    {
        m_fileAnswers = answers;
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_fileQuestions << question.caption + QLatin1Char('|') + question.startPath + QLatin1Char('|') +
                                   question.filter;
            return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        });
    }

    void watchDialog()
    {
        auto* dialog = qobject_cast<SaveQuestionDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        QString shown;
        if (auto* files = qobject_cast<SaveFilesDialog*>(dialog)) {
            for (int i = 0; i < files->treeWidget()->topLevelItemCount(); ++i)
                shown += files->treeWidget()->topLevelItem(i)->text(0) + QLatin1Char(' ');
        } else {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown += label->text();
        }
        m_dialogs << QString::fromLatin1(dialog->metaObject()->className()).section(QLatin1Char(':'), -1) +
                         QLatin1Char(':') + shown.trimmed();
        endDialog(*dialog, m_endings.isEmpty() ? int(CancelButton) : m_endings.takeFirst());
    }

    QString myFiles() const { return m_directory->filePath(QStringLiteral("My Vorlan Files")); }

    QStringList storedRecentSessions()
    {
        hmi::ui::VlSettings settings;
        return settings.value(QStringLiteral("recentSessionList")).toStringList();
    }

    // A session of saved configuration files, written as a window would write it; none of
    // the files stays open.
    QString writeSession(const QString& name, const QStringList& fileNames)
    {
        for (const QString& fileName : fileNames)
            savedFile(fileName);
        const QString path = pathOf(name);
        {
            MainTabWidget tabs(nullptr);
            tabs.slotAddTab();
            tabs.slotAddTab();
            tabs.sessionDoc().saveFile(path);
        }
        closeAllFiles();
        return path;
    }

    // The open files' names, in order.
    static QStringList openFileNames()
    {
        QStringList names;
        ParamSysLocker locker;
        for (hmi::param::Param* child : FilesSection::instance()->children())
            names << dynamic_cast<FileNode*>(child)->value().fileName();
        return names;
    }

    // An open file saved under name, without a window showing it (the session flows read
    // the files section; opening in a window costs much under the sanitizers).
    FileNode* savedFile(const QString& name)
    {
        FileNode* file = addFile();
        file->saveAs(pathOf(name), true);
        return file;
    }

    // A saved file whose configuration is as stored but which is marked modified: only
    // its unsavedSummary tells that it has changes.
    FileNode* modifiedFile(const QString& name)
    {
        FileNode* file = savedFile(name);
        ParamSysLocker locker;
        file->modifiedLeaf()->setValue(true);
        if (file->unsavedLeaf()->value() || !file->unsavedSummaryLeaf()->value())
            return nullptr;
        return file;
    }

protected slots:
    void init()
    {
        WindowFixture::init();
        m_dialogs.clear();
        m_endings.clear();
        m_fileQuestions.clear();
        m_fileAnswers.clear();
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_fileQuestions << question.caption;
            return QString();
        });
        m_dialogWatch.setInterval(20);
        connect(&m_dialogWatch, &QTimer::timeout, this, &SessionFixture::watchDialog, Qt::UniqueConnection);
        m_dialogWatch.start();
    }
    void cleanup()
    {
        m_dialogWatch.stop();
        hmi::ui::setFileDialogProvider({});
        WindowFixture::cleanup();
    }
};

// Saving a session, the recent sessions and the save questions.
class TestSessionSaving : public SessionFixture
{
    Q_OBJECT

private slots:

    // The typed name gets ".vlsession" unless it ends with it in any case; the folder is
    // remembered, the session becomes the window's and the first recent one.
    void saveAsNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "s" << "s.vlsession";
        QTest::newRow("extension") << "s.vlsession" << "s.vlsession";
        QTest::newRow("extension in capitals") << "s.VLSESSION" << "s.VLSESSION";
        QTest::newRow("other extension") << "s.txt" << "s.txt.vlsession";
        QTest::newRow("cancelled") << "" << "";
    }
    void saveAsNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        savedFile(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        const QString folder = m_directory->filePath(QStringLiteral("sessions"));
        QDir().mkpath(folder);
        answerFileQuestions({typed.isEmpty() ? QString() : folder + QLatin1Char('/') + typed});
        const bool saved = window->saveSessionAs();
        QCOMPARE(m_fileQuestions, QStringList({QStringLiteral("Save session as...|%1|Session files (*.vlsession)")
                                                   .arg(myFiles())}));
        QCOMPARE(m_dialogs, QStringList());
        QCOMPARE(saved, !written.isEmpty());
        if (written.isEmpty()) {
            QVERIFY(window->sessionPath().isEmpty());
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
            return;
        }
        const QString path = folder + QLatin1Char('/') + written;
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList(written));
        QCOMPARE(window->sessionPath(), path);
        QCOMPARE(storedRecentSessions(), QStringList(path));
        hmi::ui::VlSettings settings;
        QCOMPARE(settings.value(QStringLiteral("lastdirectory")).toString(), folder);
        hmi::layout::HLayoutDoc read;
        read.loadFile(path);
        QCOMPARE(read.kind, int(hmi::layout::HLayoutDoc::SessionLayout));
        QCOMPARE(read.files.size(), 1);
        QCOMPARE(QFileInfo(read.files.first().filePath).fileName(), QStringLiteral("a.vlcfg"));
        // The next save starts at the window's session.
        m_fileQuestions.clear();
        QVERIFY(!window->saveSessionAs());
        QCOMPARE(m_fileQuestions.first().section(QLatin1Char('|'), 1, 1), path);
    }

    // Nothing is written and no name asked for: an empty session, and (after the files
    // question, answered "Do not Save") a file that was never saved.
    void saveAsRefused_data()
    {
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << false << QStringList() << "Cannot save empty session.";
        QTest::newRow("unsaved new file") << true << QStringList(QStringLiteral("SaveFilesDialog:<New File>"))
                                          << "Cannot save session containing unsaved new files.";
    }
    void saveAsRefused()
    {
        QFETCH(bool, newFile);
        QFETCH(QStringList, dialogs);
        QFETCH(QString, text);
        if (newFile)
            addFile();
        VorlanMainWindow* window = newWindow();
        m_endings = {IgnoreButton};
        answerFileQuestions({pathOf(QStringLiteral("s.vlsession"))});
        QVERIFY(!window->saveSessionAs());
        QCOMPARE(m_dialogs, dialogs);
        QTRY_COMPARE(m_boxes, QStringList(text));
        QCOMPARE(m_titles, QStringList(QStringLiteral("Error saving session")));
        QCOMPARE(m_fileQuestions, QStringList());
        QVERIFY(!QFile::exists(pathOf(QStringLiteral("s.vlsession"))));
        QVERIFY(window->sessionPath().isEmpty());
    }

    // Added paths go first, once, ten at most; paths of deleted files are not shown but
    // stay stored until the list is next written.
    void recentSessions_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expectStored");
        QTest::addColumn<QStringList>("shown");
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QStringLiteral("s%1").arg(i);
        QTest::newRow("new goes first") << QStringList({"a", "b"}) << "c" << QStringList({"c", "a", "b"})
                                        << QStringList({"c", "a", "b"});
        QTest::newRow("known moves to the front, once")
            << QStringList({"a", "b", "c", "b"}) << "b" << QStringList({"b", "a", "c"}) << QStringList({"b", "a", "c"});
        QTest::newRow("ten at most") << ten << "new" << (QStringList("new") + ten.mid(0, 9))
                                     << (QStringList("new") + ten.mid(0, 9));
        QTest::newRow("deleted kept, not shown")
            << QStringList({"a", "gone", "b"}) << "" << QStringList({"a", "gone", "b"}) << QStringList({"a", "b"});
        QTest::newRow("added after a deleted one")
            << QStringList({"gone", "a"}) << "b" << QStringList({"b", "gone", "a"}) << QStringList({"b", "a"});
    }
    void recentSessions()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, added);
        QFETCH(QStringList, expectStored);
        QFETCH(QStringList, shown);
        const auto pathsOf = [this](const QStringList& names) {
            QStringList paths;
            for (const QString& name : names)
                paths << pathOf(name + QStringLiteral(".vlsession"));
            return paths;
        };
        for (const QString& path : pathsOf(added.isEmpty() ? stored : stored + QStringList(added))) {
            if (!path.contains(QLatin1String("gone"))) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        {
            hmi::ui::VlSettings settings;
            settings.setValue(QStringLiteral("recentSessionList"), pathsOf(stored));
        }
        VorlanMainWindow* window = newWindow();
        if (added.isEmpty())
            window->updateRecentSessionActions();
        else
            window->addRecentSession(pathsOf({added}).first());
        QCOMPARE(storedRecentSessions(), pathsOf(expectStored));
        const QList<QAction*>& entries = window->recentSessionActions();
        QCOMPARE(entries.size(), 10);
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries.at(i)->isVisible(), i < shown.size());
            if (i < shown.size()) {
                // The tenth's mnemonic is its last digit: "&10" would be the first's.
                const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
                QCOMPARE(entries.at(i)->text(), QStringLiteral("%1 %2.vlsession").arg(number, shown.at(i)));
                QCOMPARE(entries.at(i)->data().toString(), pathsOf(shown).at(i));
            }
        }
    }

    void clearRecentSessions()
    {
        const QString session = pathOf(QStringLiteral("s.vlsession"));
        QFile file(session);
        QVERIFY(file.open(QIODevice::WriteOnly));
        VorlanMainWindow* window = newWindow();
        window->addRecentSession(session);
        QVERIFY(window->recentSessionActions().first()->isVisible());
        window->actionRegistry()->action(QStringLiteral("file_clearsessionhistory"))->trigger();
        QTRY_VERIFY(!window->recentSessionActions().first()->isVisible());
        QCOMPARE(storedRecentSessions(), QStringList());
    }

    // The session question: none for a new session with nothing open; otherwise its
    // answer, Save writing the session (a new one under a name asked for).
    void maybeSaveSession_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::newRow("new, nothing open") << false << false << int(SaveButton) << true << false << false;
        QTest::newRow("new, do not save") << false << true << int(IgnoreButton) << true << true << false;
        QTest::newRow("new, cancel") << false << true << int(CancelButton) << false << true << false;
        QTest::newRow("new, save") << false << true << int(SaveButton) << true << true << true;
        QTest::newRow("named, save") << true << true << int(SaveButton) << true << true << true;
        QTest::newRow("named, escape") << true << true << int(EscapeKey) << false << true << false;
    }
    void maybeSaveSession()
    {
        QFETCH(bool, named);
        QFETCH(bool, fileOpen);
        QFETCH(int, ending);
        QFETCH(bool, result);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        const QString session = pathOf(QStringLiteral("s.vlsession"));
        if (fileOpen)
            savedFile(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        answerFileQuestions({session});
        if (named) {
            QVERIFY(window->saveSessionAs());
            QVERIFY(QFile::remove(session));
            m_fileQuestions.clear();
        }
        m_endings = {ending};
        QCOMPARE(window->maybeSaveSession(), result);
        const QString shownName = named ? session : QStringLiteral("<New Session>");
        QCOMPARE(m_dialogs, asked ? QStringList(QStringLiteral("SaveSessionDialog:File \"%1\" has unsaved changes.")
                                                    .arg(shownName))
                                  : QStringList());
        QCOMPARE(QFile::exists(session), written);
        QCOMPARE(m_fileQuestions.size(), !named && written ? 1 : 0);
        QCOMPARE(window->sessionPath(), named || written ? session : QString());
    }

    // The files question: none when nothing changed; a file whose only change is its
    // modified mark is offered (the dialog lists by that mark too). Save answers whether
    // every chosen file was saved: a new file whose name question is cancelled was not.
    void saveModifiedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("stillChanged");
        QTest::newRow("nothing changed") << "saved" << int(SaveButton) << true << "" << false;
        QTest::newRow("marked, do not save") << "marked" << int(IgnoreButton) << true << "a.vlcfg" << true;
        QTest::newRow("marked, cancel") << "marked" << int(CancelButton) << false << "a.vlcfg" << true;
        QTest::newRow("marked, save") << "marked" << int(SaveButton) << true << "a.vlcfg" << false;
        QTest::newRow("new, save not done") << "new" << int(SaveButton) << false << "<New File>" << true;
    }
    void saveModifiedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, ending);
        QFETCH(bool, result);
        QFETCH(QString, listed);
        QFETCH(bool, stillChanged);
        VorlanMainWindow* window = newWindow();
        FileNode* node = nullptr;
        if (file == QLatin1String("new"))
            node = addFile();
        else if (file == QLatin1String("saved"))
            savedFile(QStringLiteral("a.vlcfg"));
        else
            QVERIFY(node = modifiedFile(QStringLiteral("a.vlcfg")));
        m_endings = {ending};
        QCOMPARE(window->saveModifiedFiles(), result);
        QCOMPARE(m_dialogs, listed.isEmpty() ? QStringList() : QStringList(QStringLiteral("SaveFilesDialog:") + listed));
        QCOMPARE(m_fileQuestions, file == QLatin1String("new") ? QStringList(QStringLiteral("Save File")) : QStringList());
        if (node) {
            ParamSysLocker locker;
            QCOMPARE(node->unsavedSummaryLeaf()->value(), stillChanged);
        }
    }

    // Cancelled in the files question, the session save writes nothing.
    void sessionSaveStopsAtTheFilesQuestion()
    {
        VorlanMainWindow* window = newWindow();
        QVERIFY(modifiedFile(QStringLiteral("a.vlcfg")));
        answerFileQuestions({pathOf(QStringLiteral("s.vlsession"))});
        m_endings = {CancelButton};
        QVERIFY(!window->saveSessionAs());
        QCOMPARE(m_dialogs, QStringList(QStringLiteral("SaveFilesDialog:a.vlcfg")));
        QCOMPARE(m_fileQuestions, QStringList());
        QVERIFY(!QFile::exists(pathOf(QStringLiteral("s.vlsession"))));
    }
};

// Opening a session, by itself and from the open command and a start.
class TestSessionOpening : public SessionFixture
{
    Q_OBJECT

private slots:
    // A session opens its files and sheets; with a file open, the question to close it
    // first: No keeps everything, Yes opens the session again. A recent entry opens it too.
    void openSessionAndReopen()
    {
        const QString session = writeSession(QStringLiteral("s.vlsession"), {QStringLiteral("a.vlcfg")});
        VorlanMainWindow* window = newWindow();
        window->openSession(session);
        QCOMPARE(openFileNames(), QStringList(QStringLiteral("a.vlcfg")));
        QCOMPARE(window->tabWidget()->count(), 2);
        QCOMPARE(window->sessionPath(), session);
        QVERIFY(window->updatesEnabled());
        QCOMPARE(m_questions, QStringList());
        QAction* entry = window->recentSessionActions().first();
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->text(), QStringLiteral("&1 s.vlsession"));

        window->tabWidget()->slotRemoveTab(1);
        m_answer = QMessageBox::No;
        entry->trigger();
        QCOMPARE(m_questions, QStringList(QStringLiteral(
                                  "This operation will close all existing files and sheets.  Do you want to continue?")));
        QCOMPARE(window->tabWidget()->count(), 1);
        QCOMPARE(openFileNames(), QStringList(QStringLiteral("a.vlcfg")));

        m_answer = QMessageBox::Yes;
        entry->trigger();
        QCOMPARE(window->tabWidget()->count(), 2);
        QCOMPARE(openFileNames(), QStringList(QStringLiteral("a.vlcfg")));
        QCOMPARE(shownBoxes(), QStringList());
    }

    // The File menu reaches the sessions: load, the recent ones and save.
    void sessionCommandsInTheFileMenu()
    {
        const QString session = writeSession(QStringLiteral("s.vlsession"), {QStringLiteral("a.vlcfg")});
        VorlanMainWindow* window = newWindow();
        hmi::ui::ActionRegistry* registry = window->actionRegistry();
        QAction* load = registry->action(QStringLiteral("file_loadSession"));
        QAction* recent = registry->action(QStringLiteral("file_openRecentSession"));
        QAction* save = registry->action(QStringLiteral("file_saveSession"));
        QVERIFY(load && recent && save);
        const QList<QAction*> fileMenu = window->menuBar()->actions().first()->menu()->actions();
        for (QAction* command : {load, recent, save})
            QVERIFY2(fileMenu.contains(command), qPrintable(command->text()));
        QVERIFY(!recent->isEnabled());

        answerFileQuestions({session});
        load->trigger();
        QTRY_COMPARE(openFileNames(), QStringList(QStringLiteral("a.vlcfg")));
        QCOMPARE(m_fileQuestions,
                 QStringList(QStringLiteral("Load session...|%1|Session files (*.vlsession)").arg(myFiles())));
        QVERIFY(recent->isEnabled());
        QCOMPARE(recent->menu()->actions().first(), window->recentSessionActions().first());
        QVERIFY(recent->menu()->actions().contains(registry->action(QStringLiteral("file_clearsessionhistory"))));

        const QString copy = pathOf(QStringLiteral("t.vlsession"));
        answerFileQuestions({copy});
        save->trigger();
        QTRY_VERIFY(QFileInfo::exists(copy));
        QCOMPARE(window->sessionPath(), copy);
        QCOMPARE(shownBoxes(), QStringList());
    }

    // The first file moved: one question for it; found, the search goes on to the next
    // file and both open; aborted or not found, nothing opens and the window draws again.
    void movedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("found") << int(QMessageBox::Yes) << true
                               << QStringList({QStringLiteral("a.vlcfg"), QStringLiteral("b.vlcfg")});
        QTest::newRow("search cancelled") << int(QMessageBox::Yes) << false << QStringList();
        QTest::newRow("abort") << int(QMessageBox::Abort) << true << QStringList();
    }
    void movedFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, choose);
        QFETCH(QStringList, opened);
        const QString session =
            writeSession(QStringLiteral("s.vlsession"), {QStringLiteral("a.vlcfg"), QStringLiteral("b.vlcfg")});
        const QString moved = m_directory->filePath(QStringLiteral("moved/a.vlcfg"));
        QDir().mkpath(QFileInfo(moved).absolutePath());
        QVERIFY(QFile::rename(pathOf(QStringLiteral("a.vlcfg")), moved));
        VorlanMainWindow* window = newWindow();
        m_answer = answer;
        answerFileQuestions({choose ? moved : QString()});
        window->openSession(session);
        QCOMPARE(m_questions, QStringList(QStringLiteral("The following file could not be found, would you like to "
                                                         "search at another location?\n\n%1")
                                              .arg(pathOf(QStringLiteral("a.vlcfg")))));
        const QString search = QStringLiteral("Open File|%1|a.vlcfg (*.vlcfg)").arg(m_directory->path());
        QCOMPARE(m_fileQuestions, answer == QMessageBox::Abort ? QStringList() : QStringList(search));
        QCOMPARE(openFileNames(), opened);
        QVERIFY(window->updatesEnabled());
        QCOMPARE(window->sessionPath(), opened.isEmpty() ? QString() : session);
        QCOMPARE(m_host.windows.size(), opened.isEmpty() ? 1 : 2);
    }

    // What reads no session ends in the box, and the recent entries are refreshed.
    void unreadableSession()
    {
        const QString path = pathOf(QStringLiteral("s.vlsession"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<layout");
        file.close();
        VorlanMainWindow* window = newWindow();
        window->addRecentSession(pathOf(QStringLiteral("gone.vlsession")));
        window->recentSessionActions().first()->setVisible(true);
        window->openSession(path);
        QTRY_COMPARE(m_titles, QStringList(QStringLiteral("Error loading session")));
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Error loading session: ")));
        QVERIFY(!window->recentSessionActions().first()->isVisible());
        QVERIFY(window->updatesEnabled());
        QCOMPARE(openFileCount(), 0);
    }

    // Open File hands ".vlsession" written exactly so to the session flow; in capitals
    // the name goes to the file flow, which finds no data or configuration in it. A later
    // start (and the start-up) hands a session path to the session flow too.
    void openCommandBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("asSession");
        QTest::newRow("open, session") << "s.vlsession" << false << true;
        QTest::newRow("open, capitals") << "s.VLSESSION" << false << false;
        QTest::newRow("start-up, session") << "s.vlsession" << true << true;
    }
    void openCommandBySuffix()
    {
        QFETCH(QString, name);
        QFETCH(bool, atStart);
        QFETCH(bool, asSession);
        const QString session = writeSession(name, {QStringLiteral("a.vlcfg")});
        VorlanMainWindow* window = nullptr;
        if (atStart) {
            window = newWindow(session);
        } else {
            window = newWindow();
            answerFileQuestions({session});
            window->slotOpenFile();
        }
        QCOMPARE(window->sessionPath(), asSession ? session : QString());
        QCOMPARE(openFileNames(), asSession ? QStringList(QStringLiteral("a.vlcfg")) : QStringList());
        QCOMPARE(shownTitles(), asSession ? QStringList() : QStringList(QStringLiteral("Error loading file")));
    }
};

// Saving and opening run as two ctest entries of this one executable (VORLAN_TEST_PART 1
// and 2), so that each stays short under the sanitizers; run by hand, it runs both.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    int failures = 0;
    if (windowtest::inTestPart(1)) {
        TestSessionSaving saving;
        failures += QTest::qExec(&saving, argc, argv);
    }
    if (windowtest::inTestPart(2)) {
        TestSessionOpening opening;
        failures += QTest::qExec(&opening, argc, argv);
    }
    return failures;
}
#include "tst_sessions.moc"
