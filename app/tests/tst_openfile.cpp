// Opening files in main windows: every outcome of an open (missing, already open also
// through a symbolic link, newer, older with the question answered either way, older and
// unreadable, a data file whose configuration fails its checks, a second file in a new
// window and a failed one whose window goes), what a successful load leaves (title,
// docks, commands, recent files, the stored sheets, the worker restarted) and closing a
// file (the worker stopped before the node goes).

#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/maintabwidget.h"
#include "layout/hlayoutdoc.h"
#include "model/document/fileworkernode.h"

#include <QAction>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>


using namespace windowtest;
using namespace hmi::app;

namespace {

int openFileCount()
{
    ParamSysLocker locker;
    return FilesSection::instance()->elementCount();
}

// Sets the text of the first element of that name in the file's stored configuration.
void patchConfigurationElement(const QString& path, const QString& element, const QString& text)
{
    ValueStore store(path, ValueStore::ReadOnly);
    QDomDocument document;
    QVERIFY(document.setContent(store.value(QStringLiteral("config")).toByteArray()));
    store.close(false);
    QDomElement found = document.elementsByTagName(element).at(0).toElement();
    QVERIFY2(!found.isNull(), qPrintable(element));
    while (found.hasChildNodes())
        found.removeChild(found.firstChild());
    found.appendChild(document.createTextNode(text));
    patchValue(path, QStringLiteral("config"), document.toByteArray());
}

} // namespace

class TestOpenFile : public WindowFixture
{
    Q_OBJECT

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
    QString writeData(const QString& name)
    {
        const QString path = pathOf(name);
        writeDataFile(addFile(), path);
        closeAllFiles();
        return path;
    }

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("filesAfter");
        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("configuration") << "config" << ok << true << "" << false << 1;
        QTest::newRow("data") << "data" << ok << true << "" << false << 1;
        QTest::newRow("missing file") << "missing" << ok << false << "File %1 not found." << false << 0;
        QTest::newRow("newer file") << "newer" << ok << false
                                    << "Cannot load %1 because it was made by a future version of the software"
                                    << false << 0;
        QTest::newRow("older file, Ok") << "older" << ok << true << "" << true << 1;
        QTest::newRow("older file, Cancel") << "older" << cancel << false << "" << true << 0;
        QTest::newRow("older file, unreadable") << "older unreadable" << ok << false << "Error loading file: " << false << 0;
        QTest::newRow("data, configuration fails its checks")
            << "invalid data" << ok << true
            << "This file contains acquisition data, but its configuration is invalid." << false << 1;
        QTest::newRow("session layout not a layout") << "bad layout" << ok << true << "Error loading session: " << false
                                                     << 1;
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
            patchValue(path, QStringLiteral("formatVersion"), qint64(11));
        } else if (fixture.startsWith(QLatin1String("older"))) {
            path = writeConfig(QStringLiteral("a.vlcfg"));
            patchValue(path, QStringLiteral("formatVersion"), qint64(9));
            if (fixture.endsWith(QLatin1String("unreadable")))
                patchValue(path, QStringLiteral("config"), QByteArray("<config"));
        } else if (fixture == QLatin1String("invalid data")) {
            path = writeData(QStringLiteral("a.vldata"));
            patchConfigurationElement(path, QStringLiteral("thickness"), QStringLiteral("900"));
        }
        m_answer = answer;
        VorlanMainWindow* window = newWindow();
        QCOMPARE(window->openFile(path), loaded);
        QCOMPARE(openFileCount(), filesAfter);
        QCOMPARE(m_host.windows.size(), 1);
        QCOMPARE(!m_questions.isEmpty(), asked);
        if (asked) {
            QCOMPARE(m_questions.first(),
                     QStringLiteral("This file was created using an earlier version of the software.\n"
                                    "If you proceed, review your parameters carefully."));
            QCOMPARE(m_details.first(), QStringLiteral("File Version: 3.19.4"));
        }
        if (box.isEmpty()) {
            QCOMPARE(m_boxes, QStringList());
        } else {
            QCOMPARE(m_boxes.size(), 1);
            const QString expected = box.contains(QLatin1String("%1")) ? box.arg(path) : box;
            QVERIFY2(m_boxes.first().startsWith(expected), qPrintable(m_boxes.first()));
        }
        QCOMPARE(!window->currentFileId().isEmpty(), loaded);
        QCOMPARE(bool(window->instrumentToolbar()), loaded);
        QCOMPARE(bool(window->defectZoneDock()), loaded);
        QCOMPARE(window->actionRegistry()->action(QStringLiteral("file_saveFile"))->isEnabled(), loaded);
        hmi::ui::VlSettings settings;
        QCOMPARE(settings.value(QStringLiteral("recentFileList")).toStringList(), loaded ? QStringList{path} : QStringList());
        if (loaded) {
            // "[*]" is the modified mark, which the window never sets: it is not shown.
            QCOMPARE(window->windowTitle(), QFileInfo(path).fileName() + QStringLiteral("[*] - Vorlan Standard 3.19.4"));
            QCOMPARE(window->instrumentToolbar()->objectName(), QStringLiteral("HInstrumentToolbar"));
            QCOMPARE(window->dockWidgetArea(window->instrumentToolbar()), Qt::LeftDockWidgetArea);
            QVERIFY(window->instrumentToolbar()->isVisible());
            QCOMPARE(window->defectZoneDock()->windowTitle(), QStringLiteral("Defect zone"));
            QVERIFY(window->defectZoneDock()->isHidden());
            QVERIFY(window->recentFileActions().first()->isVisible());
            QCOMPARE(window->recentFileActions().first()->data().toString(), path);
        } else {
            QCOMPARE(window->windowTitle(), QStringLiteral("Vorlan Standard 3.19.4"));
        }
    }

    // A file reached through another path to the same file is the same file.
    void sameFileTwiceIsRefused_data()
    {
        QTest::addColumn<QString>("secondPath");
        QTest::newRow("same path") << "a.vlcfg";
        QTest::newRow("relative form") << "sub/../a.vlcfg";
        QTest::newRow("symbolic link") << "link.vlcfg";
    }
    void sameFileTwiceIsRefused()
    {
        QFETCH(QString, secondPath);
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        QDir().mkpath(pathOf(QStringLiteral("sub")));
        QVERIFY(QFile::link(path, pathOf(QStringLiteral("link.vlcfg"))));
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        const QString second = pathOf(secondPath);
        QVERIFY(VorlanMainWindow::isFileOpen(second));
        VorlanMainWindow* other = newWindow();
        QVERIFY(!other->openFile(second));
        QCOMPARE(m_boxes, QStringList{QStringLiteral("File %1 or a file with the same name is already opened.").arg(second)});
        QCOMPARE(openFileCount(), 1);
        QVERIFY(other->currentFileId().isEmpty());
        QCOMPARE(m_host.windows.size(), 2);
    }

    void furtherFilesOpenInNewWindows()
    {
        const QString first = writeConfig(QStringLiteral("a.vlcfg"));
        // The same name in another folder is another file.
        const QString second = writeConfig(QStringLiteral("a.vlcfg"), pathOf(QStringLiteral("other")));
        const QString broken = writeConfig(QStringLiteral("b.vlcfg"));
        patchValue(broken, QStringLiteral("config"), QByteArray("<config"));
        VorlanMainWindow* window = newWindow(first);
        QCOMPARE(openFileCount(), 1);
        const QString firstId = window->currentFileId();
        QVERIFY(window->openFile(second));
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(window->currentFileId(), firstId);
        VorlanMainWindow* added = m_host.windows.last();
        QVERIFY(!added->currentFileId().isEmpty());
        QVERIFY(added->currentFileId() != firstId);
        // A failed load takes its new window with it.
        QVERIFY(!window->openFile(broken));
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Error loading file: ")));
        QCOMPARE(openFileCount(), 2);
    }

    void storedSheetsComeBack()
    {
        const QString path = writeData(QStringLiteral("sheets.vldata"));
        {
            VorlanMainWindow* writer = newWindow(path);
            writer->tabWidget()->slotAddTab();
            writer->tabWidget()->slotAddTab();
            writer->tabWidget()->setTabText(1, QStringLiteral("Welds"));
            const QByteArray xml = writer->tabWidget()->sessionLayout(writer->currentFileId()).toXml();
            m_host.clear();
            patchValue(path, QStringLiteral("sessionLayout"), xml);
        }
        VorlanMainWindow* window = newWindow(path);
        QCOMPARE(window->tabWidget()->count(), 3);
        QCOMPARE(window->tabWidget()->tabText(1), QStringLiteral("Welds"));
        QCOMPARE(window->tabWidget()->currentIndex(), 0);
    }

    void loadRestartsTheWorkerAndCloseStopsItFirst()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = dynamic_cast<FileNode*>(FilesSection::instance()->children().first());
            QVERIFY(file->config()->validationMode()->isWriteProtected());
            // Binding is switched on while the file is open.
            QVERIFY(file->worker()->bindingEnabled()->value());
        }
        bool unboundBeforeRemoval = false;
        int filesAtSignal = -1;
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
        window->handleMessageReceived(pathOf(QStringLiteral("nothing.vlcfg")));
        QCOMPARE(m_boxes, QStringList());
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
        QCOMPARE(settings.value(QStringLiteral("lastdirectory")).toString(), m_directory->path());
    }
};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
