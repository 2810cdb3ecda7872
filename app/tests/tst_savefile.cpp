// Saving a window's file: the target the save-as question gives (suffix rules, a copy of
// the other type opening in a second window) and the sheets stored with a data file.

#include "savefiletesting.h"

using namespace savefiletest;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSaveFile : public SaveFileFixture
{
    Q_OBJECT

private slots:
    void saveAsTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("secondWindow");
        const QString both = QStringLiteral("Data files (*.vldata);;Config files (*.vlcfg)");
        const QString config = QStringLiteral("Config files (*.vlcfg)");
        QTest::newRow("data, no suffix") << "data" << "out/b" << "out/b.vldata" << both << false;
        QTest::newRow("data, other suffix") << "data" << "out/b.txt" << "out/b.txt.vldata" << both << false;
        QTest::newRow("data, own suffix in capitals") << "data" << "out/b.VLDATA" << "out/b.VLDATA" << both << true;
        QTest::newRow("data to configuration, capitals") << "data" << "out/b.VLCFG" << "out/b.VLCFG" << both << true;
        QTest::newRow("configuration, no suffix") << "config" << "out/b" << "out/b.vlcfg" << config << false;
        QTest::newRow("configuration, own suffix") << "config" << "out/b.vlcfg" << "out/b.vlcfg" << config << false;
    }
    // A suffix that differs from the file's own, even in case only, writes a copy that
    // opens in a second window; the first window keeps its file.
    void saveAsTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reply);
        QFETCH(QString, written);
        QFETCH(QString, filter);
        QFETCH(bool, secondWindow);
        VorlanMainWindow* window = windowWith(kind);
        const QString original = shownPath(window);
        QDir().mkpath(pathOf(QStringLiteral("out")));
        m_reply = pathOf(reply);
        QVERIFY(window->saveFileAsDialog(window->currentFileId()));
        QCOMPARE(shownBoxes(), QStringList());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().kind, hmi::ui::FileQuestion::SaveFile);
        QCOMPARE(m_asked.first().caption, QStringLiteral("Save File"));
        QCOMPARE(m_asked.first().filter, filter);
        // No folder chosen yet: the user's files folder, then the file's own name.
        QCOMPARE(m_asked.first().startPath, qApp->property("MyFilesPath").toString() + QDir::separator() +
                                                QFileInfo(original).fileName());
        const QString target = pathOf(written);
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(recentFiles().value(0), target);
        hmi::ui::VlSettings settings;
        QCOMPARE(settings.value(QStringLiteral("lastdirectory")).toString(), pathOf(QStringLiteral("out")));
        QCOMPARE(m_host.windows.size(), secondWindow ? 2 : 1);
        QCOMPARE(shownPath(window), secondWindow ? original : target);
        if (secondWindow)
            QCOMPARE(shownPath(m_host.windows.last()), target);
    }

    void cancelledOrFailedSaveAsWritesNothing()
    {
        VorlanMainWindow* window = windowWith(QStringLiteral("config"));
        const QString original = shownPath(window);
        hmi::ui::VlSettings settings;
        settings.setValue(QStringLiteral("lastdirectory"), m_directory->path());
        const QStringList recent = recentFiles();
        QVERIFY(!window->saveFileAsDialog(window->currentFileId()));
        QCOMPARE(m_asked.first().startPath, m_directory->path() + QDir::separator() + QStringLiteral("a.vlcfg"));
        QCOMPARE(settings.value(QStringLiteral("lastdirectory")).toString(), m_directory->path());

        // A configuration without data cannot become a data file.
        m_reply = pathOf(QStringLiteral("out/b.vldata"));
        QDir().mkpath(pathOf(QStringLiteral("out")));
        QVERIFY(!window->saveFileAsDialog(window->currentFileId()));
        QCOMPARE(shownTitles(), QStringList{QStringLiteral("Error saving file")});
        // The box names the file it was writing.
        QVERIFY2(shownBoxes().value(0).startsWith(
                     QStringLiteral("Error saving file %1:\n").arg(QDir::toNativeSeparators(m_reply))),
                 qPrintable(shownBoxes().value(0)));
        QVERIFY2(!shownBoxes().value(0).contains(QStringLiteral("/files/")), qPrintable(shownBoxes().value(0)));
        QVERIFY(!QFileInfo::exists(m_reply));
        QCOMPARE(recentFiles(), recent);
        QCOMPARE(shownPath(window), original);

        QVERIFY(!window->saveFileAsDialog(QStringLiteral("noSuchFile")));
        QCOMPARE(shownBoxes().value(1), QStringLiteral("Cannot save file: No file selected."));
        QVERIFY(!window->saveFile(QStringLiteral("noSuchFile")));
        QCOMPARE(shownBoxes().size(), 2);
    }

    // A data file's sheets go into its node only for the write: a write that fails
    // leaves the node holding the sheets it held before.
    void failedSaveKeepsTheStoredSheets()
    {
        VorlanMainWindow* window = windowWith(QStringLiteral("data"));
        const QByteArray before = shownFile(window)->secondBlock().value();
        window->tabWidget()->slotAddTab();
        window->tabWidget()->slotAddTab();
        m_reply = pathOf(QStringLiteral("missing/folder/c.vldata"));
        QVERIFY(!window->saveFileAsDialog(window->currentFileId()));
        QCOMPARE(shownTitles(), QStringList{QStringLiteral("Error saving file")});
        QCOMPARE(shownFile(window)->secondBlock().value(), before);
        QVERIFY(!QFileInfo::exists(m_reply));
    }

    void saveOfANewFileAsksForTheConfigurationName()
    {
        VorlanMainWindow* window = windowWith(QStringLiteral("new"));
        m_reply = pathOf(QStringLiteral("named"));
        QVERIFY(window->saveFile(window->currentFileId()));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().filter, QStringLiteral("Config files (*.vlcfg)"));
        QCOMPARE(m_asked.first().startPath, qApp->property("MyFilesPath").toString() + QDir::separator());
        QCOMPARE(shownPath(window), pathOf(QStringLiteral("named.vlcfg")));
        // Now named, it saves in place without asking.
        QVERIFY(window->saveFile(window->currentFileId()));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_host.windows.size(), 1);
    }

    // A data file keeps the window's sheets; a configuration file keeps none.
    void savedSheetsComeBackWithADataFileOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sheets");
        QTest::newRow("data file") << "data" << 3;
        QTest::newRow("configuration file") << "config" << 1;
    }
    void savedSheetsComeBackWithADataFileOnly()
    {
        QFETCH(QString, kind);
        QFETCH(int, sheets);
        VorlanMainWindow* window = windowWith(kind);
        const QString path = shownPath(window);
        QCOMPARE(window->tabWidget()->count(), 1);
        window->tabWidget()->slotAddTab();
        window->tabWidget()->slotAddTab();
        window->slotSaveCurrentFile();
        QCOMPARE(m_asked.size(), 0);
        QCOMPARE(shownBoxes(), QStringList());
        const QByteArray stored = hmi::ValueStore(path, hmi::ValueStore::ReadOnly)
                                      .value(QLatin1String(FileNode::Names::secondBlock))
                                      .toByteArray();
        QCOMPARE(stored.isEmpty(), kind != QLatin1String("data"));
        window->closeFile();
        QVERIFY(window->openFile(path));
        QCOMPARE(window->tabWidget()->count(), sheets);
    }

    // A file another window holds is not written over, whether as the same type or as
    // the other; the window says why, and both files stay as they were.
    void savingOverAnotherWindowsFileIsRefused_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("data file") << "b.vldata";
        QTest::newRow("configuration file") << "b.vlcfg";
    }
    void savingOverAnotherWindowsFileIsRefused()
    {
        QFETCH(QString, held);
        // Written first: the writers close every open file.
        const QString other = held.endsWith(QLatin1String(".vldata")) ? writeData(held) : writeConfig(held);
        VorlanMainWindow* first = windowWith(QStringLiteral("data"));
        const QString own = shownPath(first);
        VorlanMainWindow* second = newWindow(other);
        QCOMPARE(shownPath(second), other);
        const QByteArray before = readAll(other);
        const QStringList recent = recentFiles();
        m_reply = other;
        QVERIFY(!first->saveFileAsDialog(first->currentFileId()));
        QCOMPARE(shownBoxes(), QStringList{QDir::toNativeSeparators(other)
                                      + QStringLiteral(" is open in another window. Close it there first or save "
                                                       "under another name.")});
        QCOMPARE(m_titles, QStringList{QStringLiteral("Error saving file")});
        QCOMPARE(readAll(other), before);
        QCOMPARE(shownPath(first), own);
        QCOMPARE(shownPath(second), other);
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(recentFiles(), recent);
        // The holder still saves its own file.
        QVERIFY(second->saveFile(second->currentFileId()));
        QCOMPARE(shownBoxes().size(), 1);
    }

    // A window that saves another window's data file (as the save-files question does)
    // stores that window's sheets with it, not its own.
    void eachDataFileKeepsItsOwnWindowsSheets()
    {
        const QString written = writeData(QStringLiteral("b.vldata"));
        VorlanMainWindow* first = windowWith(QStringLiteral("data"));
        VorlanMainWindow* second = newWindow(written);
        const QString other = shownPath(second);
        second->tabWidget()->slotAddTab();
        second->tabWidget()->slotAddTab();
        QCOMPARE(first->tabWidget()->count(), 1);
        QVERIFY(first->saveFile(second->currentFileId()));
        QCOMPARE(shownBoxes(), QStringList());
        QVERIFY(first->saveFile(first->currentFileId()));
        QCOMPARE(shownBoxes(), QStringList());
        const QString own = shownPath(first);
        second->closeFile();
        first->closeFile();
        QVERIFY(second->openFile(other));
        QCOMPARE(second->tabWidget()->count(), 3);
        QVERIFY(first->openFile(own));
        QCOMPARE(first->tabWidget()->count(), 1);
    }
};

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
