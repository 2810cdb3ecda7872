// Opening a file in a main window, every outcome: a missing file, a newer one, an older
// one with the question answered either way, an older one that cannot be read, a data
// file whose configuration fails its checks, a stored sheet layout that is no layout;
// and what a successful load leaves: title, docks, commands and recent files.

#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/maintabwidget.h"
#include "widgets/paramtreeview.h"
#include "layout/hlayoutdoc.h"
#include "model/document/fileworkernode.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>


using namespace windowtest;
using namespace hmi::app;

// Drives VorlanMainWindow::openFile through a single data-driven test. Each row of outcomes_data
// names a fixture, the answer to give if a question comes up, and the results to expect. outcomes
// turns the fixture name into a file on disk, damages single stored values where the row asks for
// it, opens the path in a new window and compares the return value, the questions, the boxes and
// the state of the window. The answer has to be in m_answer before openFile is called, because the
// question comes up during that call.
class TestOpenFile : public WindowFixture
{
    Q_OBJECT

private slots:
    // In a row, box is the text the message box must start with, where %1 stands for the path, and
    // an empty box means that no box may appear. asked covers the question about older files,
    // which is recorded apart from the boxes.
    void outcomes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("filesAfter");
        const int ok = QMessageBox::Ok;
        // The rows are divided between two test parts. A new row belongs inside one of the two
        // blocks, or it would be added whichever part is selected.
        if (windowtest::inTestPart(1)) {
            const int cancel = QMessageBox::Cancel;
            QTest::newRow("configuration") << "config" << ok << true << "" << false << 1;
            QTest::newRow("missing file") << "missing" << ok << false << "File %1 not found." << false << 0;
            QTest::newRow("newer file") << "newer" << ok << false
                                        << "Cannot load %1 because it was made by a future version of the software"
                                        << false << 0;
            QTest::newRow("older file, Ok") << "older" << ok << true << "" << true << 1;
            // Declining is no error: the question was asked, no box follows and nothing is left
            // open.
            QTest::newRow("older file, Cancel") << "older" << cancel << false << "" << true << 0;
            // asked is false although the version is old, so the failure to read the file has to
            // show before the user is asked anything.
            QTest::newRow("older file, unreadable")
                << "older unreadable" << ok << false << "Error loading file: " << false << 0;
        }
        if (windowtest::inTestPart(2)) {
            QTest::newRow("data") << "data" << ok << true << "" << false << 1;
            // Here a box and a successful load go together: the problem is reported, yet openFile
            // returns true and the file stays open.
            QTest::newRow("data, configuration fails its checks")
                << "invalid data" << ok << true
                << "This file contains acquisition data, but its configuration is invalid." << false << 1;
            QTest::newRow("session layout not a layout")
                << "bad layout" << ok << true << "Error loading session: " << false << 1;
        }
    }
    void outcomes()
    {
        QFETCH(QString, fixture);
        QFETCH(int, answer);
        QFETCH(bool, loaded);
        QFETCH(QString, box);
        QFETCH(bool, asked);
        QFETCH(int, filesAfter);
        QString path;
        if (fixture == QLatin1String("config") || fixture == QLatin1String("bad layout")) {
            path = writeConfig(QStringLiteral("a.vlcfg"));
            if (fixture == QLatin1String("bad layout"))
                patchValue(path, QStringLiteral("sessionLayout"), QByteArray("<layout"));
        } else if (fixture == QLatin1String("data")) {
            path = writeData(QStringLiteral("a.vldata"));
        } else if (fixture == QLatin1String("missing")) {
            path = pathOf(QStringLiteral("missing.vlcfg"));
        } else if (fixture == QLatin1String("newer")) {
            path = writeConfig(QStringLiteral("a.vlcfg"));
            // 11 must lie above the format version the program accepts as its own, and the 9 of
            // the older files below it. If that version moves, these numbers have to move too.
            patchValue(path, QStringLiteral("formatVersion"), qint64(11));
        } else if (fixture.startsWith(QLatin1String("older"))) {
            // Matches both "older" and "older unreadable"; the second also gets a config value
            // whose tag is never closed, which no XML parser accepts.
            path = writeConfig(QStringLiteral("a.vlcfg"));
            patchValue(path, QStringLiteral("formatVersion"), qint64(9));
            if (fixture.endsWith(QLatin1String("unreadable")))
                patchValue(path, QStringLiteral("config"), QByteArray("<config"));
        } else if (fixture == QLatin1String("invalid data")) {
            path = writeData(QStringLiteral("a.vldata"), true);
        }
        m_answer = answer;
        VorlanMainWindow* window = newWindow();
        QCOMPARE(window->openFile(path), loaded);
        QCOMPARE(openFileCount(), filesAfter);
        // Whatever the outcome, openFile neither adds a window nor takes this one away.
        QCOMPARE(m_host.windows.size(), 1);
        QCOMPARE(!m_questions.isEmpty(), asked);
        if (asked) {
            QCOMPARE(m_questions.first(),
                     QStringLiteral("This file was created using an earlier version of the software.\n"
                                    "If you proceed, review your parameters carefully."));
            QCOMPARE(m_details.first(), QStringLiteral("File Version: 3.19.4"));
        }
        if (box.isEmpty()) {
            QCOMPARE(shownBoxes(), QStringList());
        } else {
            QCOMPARE(shownBoxes().size(), 1);
            // arg() is called only when the marker is there, since QString::arg logs a warning for
            // a text without one.
            const QString expected = box.contains(QLatin1String("%1")) ? box.arg(path) : box;
            // Only the start is compared, so a row like "Error loading file: " need not spell out
            // the detail that follows.
            QVERIFY2(shownBoxes().first().startsWith(expected), qPrintable(shownBoxes().first()));
        }
        // From here on each check is tied to loaded: a refused or declined file must leave no file
        // id, no docks and no enabled save command.
        QCOMPARE(!window->currentFileId().isEmpty(), loaded);
        QCOMPARE(bool(window->instrumentToolbar()), loaded);
        QCOMPARE(bool(window->defectZoneDock()), loaded);
        QCOMPARE(window->actionRegistry()->action(QStringLiteral("file_saveFile"))->isEnabled(), loaded);
        // The list is read from the settings and not from the window, so it shows what was stored.
        // A path that failed to open must not be in it.
        hmi::ui::VlSettings settings;
        QCOMPARE(settings.value(QStringLiteral("recentFileList")).toStringList(), loaded ? QStringList{path} : QStringList());
        if (loaded) {
            // "[*]" is the modified mark, which the window never sets: it is not shown.
            QCOMPARE(window->windowTitle(), QFileInfo(path).fileName() + QStringLiteral("[*] - Vorlan Standard 3.19.4"));
            QCOMPARE(window->instrumentToolbar()->objectName(),
                     QStringLiteral("HInstrumentToolbar_") + window->currentFileId());
            // The panel shows the file's configuration values.
            QVERIFY(window->instrumentToolbar()->tree()->model()->rowCount() > 0);
            // The id of the file is itself the parameter path on which the panel's tree is rooted.
            QCOMPARE(window->instrumentToolbar()->tree()->paramPath(), window->currentFileId());
            QCOMPARE(window->dockWidgetArea(window->instrumentToolbar()), Qt::LeftDockWidgetArea);
            QVERIFY(window->instrumentToolbar()->isVisible());
            QCOMPARE(window->defectZoneDock()->windowTitle(), QStringLiteral("Defect zone"));
            // The defect zone dock is created with the file but stays hidden, unlike the
            // instrument toolbar.
            QVERIFY(window->defectZoneDock()->isHidden());
            QVERIFY(window->recentFileActions().first()->isVisible());
            QCOMPARE(window->recentFileActions().first()->data().toString(), path);
        } else {
            QCOMPARE(window->windowTitle(), QStringLiteral("Vorlan Standard 3.19.4"));
        }
    }

};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
