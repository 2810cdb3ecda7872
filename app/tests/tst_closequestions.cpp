// The close question of a window's file and what a failed or cancelled save keeps.

#include "savefiletesting.h"

using namespace savefiletest;

// The table test closes one file per row with a prepared answer and file name, then compares the
// question, the open files, the windows and the disk. The other test covers the case the table
// leaves out, a window that has no other beside it.
class TestCloseQuestions : public SaveFileFixture
{
    Q_OBJECT

private slots:
    void closeQuestions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("written");
        const QString unsaved = QStringLiteral("You have unsaved changes in file \"%1\".");
        const QString sure = QStringLiteral("Are you sure you want to close file \"a.vlcfg\"?");
        const int save = QMessageBox::Save;
        const int discard = QMessageBox::Discard;
        const int cancel = QMessageBox::Cancel;
        const int close = QMessageBox::Close;
        // A data file's sheets may have changed unmarked: it is always asked about.
        QTest::newRow("unchanged data, cancel") << "data" << cancel << "" << unsaved.arg("a.vldata") << false << "";
        QTest::newRow("unchanged data, discard") << "data" << discard << "" << unsaved.arg("a.vldata") << true << "";
        QTest::newRow("unchanged data, save") << "data" << save << "" << unsaved.arg("a.vldata") << true << "a.vldata";
        QTest::newRow("unchanged configuration, close") << "config" << close << "" << sure << true << "";
        QTest::newRow("unchanged configuration, cancel") << "config" << cancel << "" << sure << false << "";
        // The reply "b" has no suffix, yet the file expected on disk is "b.vlcfg": saving adds the
        // suffix.
        QTest::newRow("new file, save named") << "new" << save << "b" << unsaved.arg("<New File>") << true << "b.vlcfg";
        QTest::newRow("new file, save cancelled") << "new" << save << "" << unsaved.arg("<New File>") << false << "";
        QTest::newRow("new file, save failed") << "new" << save << "missing/b" << unsaved.arg("<New File>") << false
                                               << "";
        QTest::newRow("new file, discard") << "new" << discard << "" << unsaved.arg("<New File>") << true << "";
    }
    // Only an answered question closes: a save that wrote nothing keeps the file, since
    // closing would lose what the user asked to keep.
    void closeQuestions()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(QString, reply);
        QFETCH(QString, question);
        QFETCH(bool, closed);
        QFETCH(QString, written);
        VorlanMainWindow* window = windowWith(kind);
        newWindow();
        // Only the row that saves "a.vldata" uses this time; in the rows without that file it is
        // merely an invalid QDateTime.
        const QDateTime before = QFileInfo(pathOf(QStringLiteral("a.vldata"))).lastModified();
        m_answer = answer;
        // An empty column becomes a null string, which stands for a file question without an
        // answer. So "new file, save cancelled" answers Save, gets no path and keeps its file.
        m_reply = reply.isEmpty() ? QString() : pathOf(reply);
        // The rewritten file must be strictly newer than before, so some time has to pass between
        // the two time stamps.
        QTest::qWait(10);
        window->slotCloseCurrentFile();
        QCOMPARE(m_questions, QStringList{question});
        // The second window holds no file, so the count speaks for the tested one alone: 1 if
        // kept, 0 if closed.
        QCOMPARE(openFileCount(), closed ? 0 : 1);
        QCOMPARE(window->currentFileId().isEmpty(), closed);
        QCOMPARE(window->updatesEnabled(), true);
        // Another window stays open, so a window whose file closed goes too.
        QCOMPARE(m_host.windows.contains(window), !closed);
        // Only the save to "missing/b" may show a message; a cancelled question or save ends
        // quietly.
        QCOMPARE(shownBoxes().isEmpty(), reply != QLatin1String("missing/b"));
        if (written == QLatin1String("a.vldata"))
            QVERIFY(QFileInfo(pathOf(written)).lastModified() > before);
        else if (!written.isEmpty())
            QVERIFY(QFileInfo::exists(pathOf(written)));
    }

    void closingTheLastWindowsFileKeepsTheWindow()
    {
        VorlanMainWindow* window = windowWith(QStringLiteral("config"));
        m_answer = QMessageBox::Close;
        window->actionRegistry()->action(QStringLiteral("file_closeFile"))->trigger();
        // The close may finish after trigger has returned, so the test waits for the file id to
        // go.
        QTRY_VERIFY(window->currentFileId().isEmpty());
        // A window handed to deleteLater would still be counted until its deferred delete runs.
        // Running these events first makes the count show that the window really stays.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_host.windows.size(), 1);
        QVERIFY(m_host.windows.contains(window));
        QVERIFY(!window->actionRegistry()->action(QStringLiteral("file_saveFile"))->isEnabled());
    }
};

QTEST_MAIN(TestCloseQuestions)
#include "tst_closequestions.moc"
