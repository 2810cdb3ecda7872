// The shell's flows with the program's own window container and main windows: a hand-over
// that arrives while a question is open, an error box that comes only once the load has
// finished and the window is shown, a file whose reload the tree refuses, closing a data
// file after it was saved as a configuration, and the end a terminate signal asks for
// while a box is open. After each, the files, windows and docks are what the user saw.

#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/mainwindowcontainer.h"

#include <QEventLoop>
#include <QTimer>

using namespace windowtest;
using namespace hmi::app;

namespace {

// What a box's own event loop does while it is open: everything queued runs meanwhile.
void runLikeAnOpenBox(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestShellFlows : public WindowFixture
{
    Q_OBJECT

    VorlanMainWindowContainer* container() const { return VorlanMainWindowContainer::instance(); }

    // Run while a question or a box is "open" (from within the presenter).
    std::function<void()> m_duringQuestion;
    std::function<void()> m_duringBox;

    QList<VorlanMainWindow*> windows() const
    {
        QList<VorlanMainWindow*> shown;
        for (QMainWindow* window : container()->mainWindows())
            shown << qobject_cast<VorlanMainWindow*>(window);
        return shown;
    }

    // The file names the windows show, in window order ("" for an empty window).
    QStringList shownFiles() const
    {
        QStringList names;
        for (VorlanMainWindow* window : windows()) {
            ParamSysLocker locker;
            auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(window->currentFileId()));
            names << (file ? file->value().fileName() : QString());
        }
        return names;
    }

    // The configuration docks each window holds.
    QList<int> dockCounts() const
    {
        QList<int> counts;
        for (VorlanMainWindow* window : windows())
            counts << window->findChildren<HInstrumentToolbar*>().size();
        return counts;
    }

    QString olderConfig(const QString& name)
    {
        const QString path = writeConfig(name);
        patchValue(path, QStringLiteral("formatVersion"), qint64(9));
        return path;
    }

    void deleteWindows()
    {
        const QList<QMainWindow*> held = container()->mainWindows();
        for (QMainWindow* window : held)
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        WindowFixture::initTestCase();
        setMainWindowHost(container());
        // The test's own event loops must not end because the last window went.
        QApplication::setQuitOnLastWindowClosed(false);
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            if (box.icon() == QMessageBox::Question) {
                m_questions << box.text();
                if (m_duringQuestion)
                    std::exchange(m_duringQuestion, {})();
                return m_answer;
            }
            m_boxes << box.text();
            m_titles << box.windowTitle();
            if (m_duringBox)
                std::exchange(m_duringBox, {})();
            return int(QMessageBox::Ok);
        });
    }
    void cleanup()
    {
        m_duringQuestion = {};
        m_duringBox = {};
        deleteWindows();
        WindowFixture::cleanup();
    }

    // A later start hands its file over while a window waits for the answer to the
    // older-file question: it opens in a window of its own once that one is idle.
    void handOverDuringAQuestion_data()
    {
        QTest::addColumn<bool>("whileBuilt");
        QTest::newRow("question of an open window") << false;
        QTest::newRow("question while the first window is built") << true;
    }
    void handOverDuringAQuestion()
    {
        QFETCH(bool, whileBuilt);
        const QString older = olderConfig(QStringLiteral("a.vlcfg"));
        const QString handed = writeConfig(QStringLiteral("b.vlcfg"));
        m_duringQuestion = [&] {
            container()->deliverMessage(handed);
            runLikeAnOpenBox(200);
        };
        if (whileBuilt) {
            container()->createWindow(older);
        } else {
            VorlanMainWindow* first = container()->createMainWindow(QString());
            QVERIFY(first->openFile(older));
        }
        QCOMPARE(m_questions.size(), 1);
        QTRY_COMPARE(shownFiles(), QStringList({"a.vlcfg", "b.vlcfg"}));
        QVERIFY(container()->pendingHandOvers().isEmpty());
        QCOMPARE(dockCounts(), QList<int>({1, 1}));
        QCOMPARE(openFileCount(), 2);
        QCOMPARE(windows().at(0)->objectName(), QStringLiteral("MainWindow_0"));
        QCOMPARE(windows().at(1)->objectName(), QStringLiteral("MainWindow_1"));

        // Closing the first window's file leaves the handed-over one in its window.
        QVERIFY(windows().at(0)->closeFile());
        QCOMPARE(shownFiles(), QStringList({"", "b.vlcfg"}));
        QCOMPARE(dockCounts(), QList<int>({0, 1}));
        QCOMPARE(openFileCount(), 1);
        QCOMPARE(shownBoxes(), QStringList());
    }

    // A load that fails shows its box after the operation, with the window built, shown
    // and idle: never from inside the load, where anything the box's loop runs could pull
    // the window away.
    void loadErrorBoxComesAfterTheLoad_data()
    {
        QTest::addColumn<bool>("whileBuilt");
        QTest::newRow("a window's open command") << false;
        QTest::newRow("the file the window is built with") << true;
    }
    void loadErrorBoxComesAfterTheLoad()
    {
        QFETCH(bool, whileBuilt);
        const QString newer = writeConfig(QStringLiteral("newer.vlcfg"));
        patchValue(newer, QStringLiteral("formatVersion"), qint64(11));
        int heldAtBox = -1;
        bool busyAtBox = true;
        bool visibleAtBox = false;
        m_duringBox = [&] {
            heldAtBox = int(container()->mainWindows().size());
            busyAtBox = !container()->isIdle();
            visibleAtBox = heldAtBox == 1 && container()->mainWindows().first()->isVisible();
        };
        if (whileBuilt) {
            container()->createWindow(newer);
        } else {
            VorlanMainWindow* window = container()->createMainWindow(QString());
            QVERIFY(!window->openFile(newer));
        }
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith(QStringLiteral("Cannot load %1").arg(newer)), qPrintable(m_boxes.first()));
        QCOMPARE(heldAtBox, 1);
        QVERIFY(!busyAtBox);
        QVERIFY(visibleAtBox);
        QCOMPARE(shownFiles(), QStringList{QString()});
        QCOMPARE(openFileCount(), 0);
    }

    // A data file whose stored configuration has its checks switched on but fails them:
    // the tree refuses the load's commit. The open says why and leaves neither a file nor a
    // window of its own, and another window keeps its file.
    void openingARefusedCommit_data()
    {
        QTest::addColumn<bool>("besideAnother");
        QTest::newRow("no other file open") << false;
        QTest::newRow("another file open") << true;
    }
    void openingARefusedCommit()
    {
        QFETCH(bool, besideAnother);
        const QString data = pathOf(QStringLiteral("a.vldata"));
        {
            FileNode* file = addFile();
            // Written before the commit that refuses the pair.
            ParamSysLocker locker(false);
            file->config()->part()->thickness()->setValue(900.0);
            file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            writeDataFile(file, data);
        }
        closeAllFiles();
        VorlanMainWindow* first = container()->createMainWindow(QString());
        if (besideAnother)
            QVERIFY(first->openFile(writeConfig(QStringLiteral("b.vlcfg"))));
        QVERIFY2(!first->openFile(data), qPrintable(shownBoxes().join(QLatin1Char('|'))));
        QCOMPARE(shownFiles(), QStringList{besideAnother ? QStringLiteral("b.vlcfg") : QString()});
        QCOMPARE(openFileCount(), besideAnother ? 1 : 0);
        QCOMPARE(dockCounts(), QList<int>{besideAnother ? 1 : 0});
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error loading file: a.vldata was not opened: ")),
                 qPrintable(boxes.first()));
        // The refused setting by its title, not by its node's path.
        QVERIFY2(boxes.first().contains(QStringLiteral("Thickness")), qPrintable(boxes.first()));
        QVERIFY2(!boxes.first().contains(QStringLiteral("/files/")), qPrintable(boxes.first()));
    }

    // A file the load refuses: the box names the file, not the node the load made for it.
    void failedLoadNamesTheFileNotTheNode()
    {
        const QString notes = pathOf(QStringLiteral("notes.txt"));
        {
            QFile file(notes);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no configuration");
        }
        VorlanMainWindow* window = container()->createMainWindow(QString());
        QVERIFY(!window->openFile(notes));
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error loading file: ") + notes), qPrintable(boxes.first()));
        QVERIFY2(!boxes.first().contains(QStringLiteral("/files/")), qPrintable(boxes.first()));
        QCOMPARE(openFileCount(), 0);
    }

    // Saving a data file as a configuration opens the copy in a second window; closing the
    // data file then closes it, and it can be opened again.
    void closeAfterSaveAsToAConfiguration()
    {
        const QString data = writeData(QStringLiteral("a.vldata"));
        VorlanMainWindow* window = container()->createMainWindow(QString());
        QVERIFY(window->openFile(data));
        QVERIFY(window->saveFileTo(QFileInfo(pathOf(QStringLiteral("a.vlcfg"))), window->currentFileId()));
        QCOMPARE(shownFiles(), QStringList({"a.vldata", "a.vlcfg"}));
        QCOMPARE(dockCounts(), QList<int>({1, 1}));

        QVERIFY2(window->closeFile(), qPrintable(shownBoxes().join(QLatin1Char('|'))));
        QCOMPARE(shownFiles(), QStringList({"", "a.vlcfg"}));
        QCOMPARE(dockCounts(), QList<int>({0, 1}));
        QCOMPARE(openFileCount(), 1);
        QVERIFY(!VorlanMainWindow::isFileOpen(data));

        QVERIFY(window->openFile(data));
        QCOMPARE(shownFiles(), QStringList({"a.vldata", "a.vlcfg"}));
        QCOMPARE(openFileCount(), 2);
        QCOMPARE(shownBoxes(), QStringList());
    }

    // The end a terminate signal asks for, while the box of a failed load in a second
    // window is open: every file closes, every window goes, nothing is used after it went.
    // Last: the container stays ending for the rest of the process.
    void endWhileALoadBoxIsOpen()
    {
        const QString first = writeConfig(QStringLiteral("a.vlcfg"));
        const QString newer = writeConfig(QStringLiteral("newer.vlcfg"));
        patchValue(newer, QStringLiteral("formatVersion"), qint64(11));
        VorlanMainWindow* window = container()->createMainWindow(QString());
        QVERIFY(window->openFile(first));
        // The signal's notice arrives as an event while the box's loop runs.
        m_duringBox = [&] {
            QTimer::singleShot(0, container(), &VorlanMainWindowContainer::endWithoutQuestions);
            runLikeAnOpenBox(300);
        };
        QVERIFY(!window->openFile(newer));
        QTRY_VERIFY2(m_boxes.size() == 1, qPrintable(m_boxes.join(QLatin1Char('|'))));
        QTRY_VERIFY(container()->mainWindows().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(openFileCount(), 0);
        QCOMPARE(m_questions, QStringList());
        // A hand-over that arrives now is not opened.
        container()->deliverMessage(first);
        QTest::qWait(100);
        QVERIFY(container()->mainWindows().isEmpty());
        QCOMPARE(openFileCount(), 0);
    }
};

QTEST_MAIN(TestShellFlows)
#include "tst_shellflows.moc"
