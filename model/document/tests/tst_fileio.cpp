// Loading and saving files: the values a file holds, the version and file checks of a
// load, the failures of a save, data files written through the scratch store, and the
// saves that must never leave a broken or stale file behind.

#include "documentfixture.h"

#include "model/config/scankinds.h"

#include "base/versioncheck.h"

#include <QFile>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace documenttest;

namespace {

// A probe of the second kind, stored under a type of its own.
class SecondSideProbe : public ModelNode<SecondSideProbe, ProbeNode>
{
public:
    // A name different from the built-in probes' lets the reload test tell whether a stored
    // element came back as this class or merely as some probe.
    static constexpr char storedClassName[] = "test::SecondSideProbe";
    static constexpr int storedVersion = 1;
    using ModelNode::ModelNode;
    bool kindTest() const override { return true; }
};

// Kept in alphabetical order, because the tests compare whole lists and a different order would
// fail like a missing key. A data file holds these and four more, ten in all.
const QStringList sixKeys{"annotations", "config", "formatVersion", "sessionLayout", "writerHost", "writerVersion"};

// A file that cannot be opened gives an empty array, the same answer as an empty file, so a
// before-and-after comparison means something only for a file known to exist.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// stat() follows symbolic links, so the answer is about the file behind a link. The mask keeps the
// nine read, write and execute bits, and the -1 for a failed call can equal no expected mode.
int permissionBits(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// Runs work while this process may not make a file larger than limit bytes, as on a
// full disk: writes beyond it fail instead of stopping the process.
template<typename Work>
void withFileSizeLimit(rlim_t limit, Work work)
{
    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that a
    // write beyond the limit returns an error the code under test has to handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets a process without
    // privileges raise the soft one again afterwards.
    low.rlim_cur = limit;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &low) == 0);
    // Runs on return and also when work throws. The limit goes back up before the old signal
    // handler returns, so no write can meet the low limit with the default action in force.
    const auto restore = qScopeGuard([&old, previousHandler] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    });
    work();
}

} // namespace

// The tests write a file through one node, often change it on disk, and then load or save it
// through another, so that results come from the file and not from the first node's memory.
// Expected failures are checked by their exception code and also by what is left behind: the
// target's bytes, the scratch file and stray files in the test's folder.
class TestFileIo : public Fixture
{
    Q_OBJECT

    // A configuration file written by a new file node; its second probe is of another
    // class and the scan's receiver names it.
    QString writeConfigFile(const QString& name)
    {
        FileNode* file = addFile();
        {
            ParamSysLocker locker(false);
            ConfigNode* config = file->config();
            config->part()->thickness()->setValue(42.5);
            Param* second = config->probes()->appendElement(SecondSideProbe::staticClassName());
            ScanNode* scan = scanOf(config->scans()->children().first());
            scan->modeFlag().setValue(true);
            // The scan refers to the probe by object name. After a reload the name has to lead to
            // the newly created probe, which configurationFileHoldsSixValuesAndReloads checks.
            scan->secondProbeRef().setChildName(second->objectName());
        }
        const QString path = pathOf(name);
        file->saveAs(path, false);
        return path;
    }

    // The node that writes the file stays among the open files afterwards. Tests that count dev
    // entries or open files therefore call closeAllFiles() before they start counting.
    QString writeData(const QString& name)
    {
        FileNode* file = addFile();
        const QString path = pathOf(name);
        writeDataFile(file, path);
        return path;
    }

    // The kind doubles as the file suffix. Anything other than the configuration suffix is written
    // as a data file.
    QString writeFileOfKind(const QString& kind, const QString& baseName)
    {
        const QString name = baseName + QLatin1Char('.') + kind;
        return kind == QLatin1String(FileNode::configSuffix) ? writeConfigFile(name) : writeData(name);
    }

    // A new acquisition, recorded and closed but not yet saved anywhere.
    static ValueStore* recordAcquisition(FileNode* file)
    {
        // The order matters: the block and the node's values go in while the scratch store is
        // open, and it is closed before returning because saveAs() refuses a scratch that is still
        // open, as saveFailures shows. Callers use the returned store for its file name only.
        ValueStore* scratch = file->openScratchStore();
        scratch->writeBlock(7, QByteArray(128, 'x'));
        file->writeDataValues();
        scratch->close(true);
        return scratch;
    }

    // The lock is released when the function returns, so the saves that follow in the tests run
    // without it.
    static void setThickness(FileNode* file, double thickness)
    {
        ParamSysLocker locker(false);
        file->config()->part()->thickness()->setValue(thickness);
    }

    // Reads through a new node, so the answer is what the disk holds and not what the saving node
    // remembers. That node stays among the open files.
    static double storedThickness(const QString& path)
    {
        FileNode* reread = addFile();
        reread->load(path, false);
        return reread->config()->part()->thickness()->value();
    }

private slots:
    void initTestCase()
    {
        // This slot takes the place of the fixture's own, so the fixture's preparation has to be
        // called explicitly, and it comes before the probe class is registered.
        Fixture::initTestCase();
        // A static initializer runs once per process, so the factory is not registered a second
        // time if this function runs again. Without the registration, files holding the second
        // probe would be refused on load like any unknown element class.
        static const bool registered = [] {
            probeRegistry()->registerFactory(SecondSideProbe::staticClassName(), &createNode<SecondSideProbe>);
            return true;
        }();
        Q_UNUSED(registered);
    }

    void configurationFileHoldsSixValuesAndReloads()
    {
        const QString path = writeConfigFile(QStringLiteral("a.vlcfg"));
        QCOMPARE(storedKeys(path), sixKeys);
        {
            ValueStore store(path, ValueStore::ReadOnly);
            // The key list above already shows that the session layout is stored. A configuration
            // saved here has the key with an empty value, which is different from not having it.
            QVERIFY(store.value(QStringLiteral("sessionLayout")).toByteArray().isEmpty());
            QCOMPARE(store.value(QStringLiteral("formatVersion")).toLongLong(), 10);
        }
        FileNode* loaded = addFile();
        loaded->load(path, false);
        ParamSysLocker locker;
        ConfigNode* config = loaded->config();
        QCOMPARE(config->part()->thickness()->value(), 42.5);
        // One probe came with the new configuration and writeConfigFile() appended the other, so
        // the appended one is at position 1.
        QCOMPARE(config->probes()->elementCount(), 2);
        // The other class comes back as itself, and the scan still finds the probe it names.
        auto* second = dynamic_cast<SecondSideProbe*>(config->probes()->children().at(1));
        QVERIFY(second);
        ScanNode* scan = scanOf(config->scans()->children().first());
        QCOMPARE(scan->secondProbeRef().target(), static_cast<Param*>(second));
        QCOMPARE(int(config->configurationKind()->value()), 0);
        QVERIFY(!config->hasData()->value());
        QVERIFY(!loaded->unsavedLeaf()->value());
        QCOMPARE(loaded->value().absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        QVERIFY(loaded->store()->isOpen());
    }

    // An empty key leaves the written file unpatched, and an empty loadAs keeps its name. Code 0
    // means that the load must succeed. With format version 10 as the current one, 11 is always
    // refused with 4, while 9 is refused with 3 only if older files are rejected.
    void loadChecksTheFileAndItsVersions_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("loadAs");
        QTest::addColumn<bool>("rejectOlder");
        QTest::addColumn<int>("code");
        // An invalid QVariant asks patchValue() to remove the key. In rows with an empty key it is
        // only a filler, as nothing is patched there.
        const QVariant remove;
        QTest::newRow("current configuration") << "vlcfg" << "" << remove << "" << true << 0;
        QTest::newRow("newer format") << "vlcfg" << "formatVersion" << QVariant(qint64(11)) << "" << false << 4;
        QTest::newRow("older format, accepted") << "vlcfg" << "formatVersion" << QVariant(qint64(9)) << "" << false << 0;
        QTest::newRow("older format, refused") << "vlcfg" << "formatVersion" << QVariant(qint64(9)) << "" << true << 3;
        // A file without a format version counts as an older one and gets the same code as version
        // 9, not the code of a damaged file.
        QTest::newRow("no format version, refused") << "vlcfg" << "formatVersion" << remove << "" << true << 3;
        // A version is taken whole: 2^32 + 10 is no version 10, and a negative or
        // textual one is no version at all.
        QTest::newRow("format beyond 32 bits") << "vlcfg" << "formatVersion" << QVariant(qint64(4294967306)) << "" << false << 4;
        QTest::newRow("negative format") << "vlcfg" << "formatVersion" << QVariant(qint64(-1)) << "" << false << 4;
        QTest::newRow("format as words") << "vlcfg" << "formatVersion" << QVariant(QStringLiteral("ten")) << "" << false << 4;
        // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, the data version of the files
        // written here, and would wrongly be accepted.
        QTest::newRow("data version beyond 32 bits") << "vldata" << "dataFormatVersion" << QVariant(quint64(4294967297)) << "" << false << 4;
        QTest::newRow("configuration not XML") << "vlcfg" << "config" << QVariant(QByteArray("<config")) << "" << false << 4;
        QTest::newRow("unknown element class") << "vlcfg" << "config"
                                               << QVariant(QByteArray("<config><probes><probe type=\"no::SuchProbe\"/></probes></config>"))
                                               << "" << false << 4;
        QTest::newRow("no configuration") << "vlcfg" << "config" << remove << "" << false << 4;
        // A missing data version is accepted even while older files are refused, unlike a missing
        // format version.
        QTest::newRow("data without data version") << "vldata" << "dataFormatVersion" << remove << "" << true << 0;
        QTest::newRow("newer data version") << "vldata" << "dataFormatVersion" << QVariant(2u) << "" << false << 4;
        // The suffix is recognised in any letter case, but only the last one counts:
        // "b.vldata.bak" in the next row is no data file although its contents are unchanged.
        QTest::newRow("data in capitals") << "vldata" << "" << remove << "b.VLDATA" << true << 0;
        QTest::newRow("further suffix") << "vldata" << "" << remove << "b.vldata.bak" << false << 4;
        QTest::newRow("missing file") << "vlcfg" << "" << remove << "missing.vlcfg" << false << 4;
    }
    void loadChecksTheFileAndItsVersions()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, loadAs);
        QFETCH(bool, rejectOlder);
        QFETCH(int, code);
        QString path = suffix == QLatin1String("vldata") ? writeData(QStringLiteral("b.vldata"))
                                                         : writeConfigFile(QStringLiteral("b.vlcfg"));
        if (!key.isEmpty())
            patchValue(path, key, value);
        if (!loadAs.isEmpty()) {
            // A name starting with "missing" is not given to the written file, so the load meets a
            // path where nothing exists.
            if (!loadAs.startsWith(QLatin1String("missing")))
                QVERIFY(QFile::rename(path, pathOf(loadAs)));
            path = pathOf(loadAs);
        }
        FileNode* file = addFile();
        // Must live until the load has finished, since the load's treatment of an older file
        // depends on it.
        VersionCheckScope scope(rejectOlder);
        try {
            file->load(path, false);
            // Reached only when the load returned normally, so a row that expects a failure code
            // fails here instead of passing unnoticed.
            QCOMPARE(code, 0);
            QCOMPARE(file->hasData(), suffix == QLatin1String("vldata"));
        } catch (const VersionException& e) {
            // Handlers are tried in order, so the more specific exception stands first and has its
            // version text checked as well. That text is "3.19.4", not the number patched into the
            // format version.
            QCOMPARE(e.code(), code);
            QCOMPARE(e.fileVersion(), QStringLiteral("3.19.4"));
        } catch (const Exception& e) {
            QCOMPARE(e.code(), code);
        }
        // Checked outside the try block, so it holds for both outcomes: a load that throws must
        // reset the loading state too.
        QVERIFY(!file->loadingLeaf()->value());
    }

    // A stored scan of a class this build does not know is a damaged file, not a defect
    // of the program: refused as a file error that names the file.
    void unknownStoredScanClassIsAFileError()
    {
        const QString path = writeConfigFile(QStringLiteral("c.vlcfg"));
        QByteArray config;
        {
            ValueStore store(path, ValueStore::ReadOnly);
            config = store.value(QStringLiteral("config")).toByteArray();
        }
        // Every class name in the table is tried, so the test need not know which scans a new
        // configuration contains. The closing quote is part of the search text, which keeps a name
        // from matching the beginning of a longer one.
        int replaced = 0;
        for (const ScanKindRow& row : scanKindRows) {
            const QByteArray known = QByteArray("type=\"") + row.className + '"';
            replaced += config.count(known);
            config.replace(known, "type=\"model::NoSuchScan\"");
        }
        // If the stored form of the class attribute changed, nothing would be replaced and the
        // file would remain valid. This stops the test with the real reason.
        QVERIFY(replaced > 0);
        patchValue(path, QStringLiteral("config"), config);
        FileNode* file = addFile();
        try {
            file->load(path, false);
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot mistake it for the expected exception.
            QFAIL("a scan of an unknown class was loaded");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
            QVERIFY2(e.message().contains(QStringLiteral("c.vlcfg")), qPrintable(e.message()));
        }
    }

    void discardedTrialLoadLeavesNothing()
    {
        const QString path = writeData(QStringLiteral("trial.vldata"));
        closeAllFiles();
        // With no file open one dev entry remains. The later counts are measured against this 1: a
        // loaded data file makes it 2.
        QCOMPARE(devEntryCount(), 1);
        {
            // One lock spans adding the node, loading and discarding, so all of it is still
            // pending when discardPending() is called. The count of 2 before that shows that the
            // load really made an entry, and that the final 1 is the work of the discard.
            ParamSysLocker locker(false);
            FileNode* file = addFile();
            file->load(path, false);
            QCOMPARE(devEntryCount(), 2);
            ParamSys::discardPending();
        }
        QCOMPARE(FilesSection::instance()->elementCount(), 0);
        QCOMPARE(devEntryCount(), 1);
    }

    void dataFileOwnsOneDevEntryWhileLoaded()
    {
        const QString path = writeData(QStringLiteral("d.vldata"));
        closeAllFiles();
        FileNode* file = addFile();
        // The second load goes into the same node and has to replace the first one's entry. If it
        // only added its own, the count would be 3.
        file->load(path, false);
        file->load(path, false);
        QCOMPARE(devEntryCount(), 2);
        {
            ParamSysLocker locker;
            // The cast checks two things at once: that the reference leads to an object, and that
            // the object is a dev entry.
            auto* entry = dynamic_cast<DevEntry*>(file->config()->inspection()->devReference()->target());
            QVERIFY(entry);
            QCOMPARE(entry->origin.value(), 2);
            QCOMPARE(entry->dataVersion.value(), 1u);
            QVERIFY(entry->dataFolder.value().startsWith(FileNode::dataLocation() + QLatin1Char('/')));
            QVERIFY(file->acquisitionTime()->value().isValid());
            QCOMPARE(file->config()->inspection()->entryCount()->value(), 1);
        }
        // A configuration loaded into the same node releases the entry and the data's texts.
        const QString config = writeConfigFile(QStringLiteral("c.vlcfg"));
        file->load(config, false);
        QCOMPARE(devEntryCount(), 1);
        QVERIFY(!file->acquisitionTime()->value().isValid());
        QVERIFY(file->acquisitionHostText()->value().isEmpty());

        file->load(path, false);
        QCOMPARE(devEntryCount(), 2);
        {
            ParamSysLocker locker(false);
            // Removing the node is the second way to give up the entry, after loading a
            // configuration over the data. The data file was loaded again first, so there is an
            // entry to lose.
            FilesSection::instance()->removeElement(file);
        }
        QCOMPARE(devEntryCount(), 1);
    }

    void readOnlyLoadOpensTheContainerReadOnly()
    {
        const QString path = writeConfigFile(QStringLiteral("ro.vlcfg"));
        FileNode* file = addFile();
        file->load(path, true);
        QVERIFY(file->store()->isOpen());
        QVERIFY(!file->store()->isWritable());
    }

    // The first four situations fail in save() or saveAs(). The last two fail earlier, in
    // writeDataValues(), when the dev reference does not lead to a dev entry.
    void saveFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("code");
        QTest::newRow("never stored") << "unnamed" << 5;
        QTest::newRow("unknown suffix") << "suffix" << 4;
        QTest::newRow("no data to save") << "noScratch" << 3;
        QTest::newRow("scratch still open") << "scratchOpen" << 4;
        QTest::newRow("dev entry gone") << "devGone" << 5;
        QTest::newRow("dev reference names no dev entry") << "notDevEntry" << 5;
    }
    void saveFailures()
    {
        QFETCH(QString, situation);
        QFETCH(int, code);
        FileNode* file = addFile();
        // Stays null except in the two dev reference situations, and so also tells the end of the
        // test whether there is a scratch store to look into.
        ValueStore* scratch = nullptr;
        try {
            if (situation == QLatin1String("unnamed")) {
                file->save();
            } else if (situation == QLatin1String("suffix")) {
                file->saveAs(pathOf(QStringLiteral("x.txt")), false);
            } else if (situation == QLatin1String("noScratch")) {
                file->saveAs(pathOf(QStringLiteral("x.vldata")), false);
            } else if (situation == QLatin1String("scratchOpen")) {
                file->openScratchStore();
                file->saveAs(pathOf(QStringLiteral("x.vldata")), false);
            } else {
                scratch = file->openScratchStore();
                ParamSysLocker locker(false);
                ParamRef& reference = *file->config()->inspection()->devReference();
                if (situation == QLatin1String("devGone")) {
                    // The container is left alone and only the name is wrong, so the reference
                    // finds nothing. The other branch points it at a real probe, an object that
                    // exists but has the wrong class.
                    reference.setChildName(QStringLiteral("noSuchEntry"));
                } else {
                    reference.setContainer(file->config()->probes());
                    reference.setChildName(file->config()->probes()->children().first()->objectName());
                }
                file->writeDataValues();
            }
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), code);
        }
        if (scratch) {
            // The six values common to both kinds of file were written before the failure, and
            // none of the four that only data files have.
            QStringList keys = scratch->values().keys();
            QCOMPARE(keys, sixKeys);
        }
        QVERIFY(!QFileInfo::exists(pathOf(QStringLiteral("x.vldata"))));
    }

    void scratchFileIsNeverAnExistingOne()
    {
        FileNode* file = addFile();
        // This only proposes a name and does not create the file. The folder may be absent as
        // well, so it is made before the link is placed in it.
        const QString first = file->makeScratchPath(QFileInfo(QStringLiteral("scan.vldata")));
        QVERIFY(!first.isEmpty());
        QVERIFY(QDir().mkpath(QFileInfo(first).absolutePath()));
        // A dangling link at the first candidate: following it would write elsewhere.
        const QString victim = pathOf(QStringLiteral("victim"));
        // Clears what an interrupted earlier run may have left. A dangling link counts as a free
        // name, so such a leftover would be proposed again and would make creating the link fail.
        QFile::remove(first);
        QVERIFY(QFile::link(victim, first));
        const auto removeLink = qScopeGuard([first] { QFile::remove(first); });
        // Gives the node the base name "scan". The proposal below is then the same as for
        // scan.vldata, so the configuration suffix has no influence on the scratch name.
        file->saveAs(pathOf(QStringLiteral("scan.vlcfg")), true);
        // The link's target does not exist, so the name counts as free.
        QCOMPARE(file->makeScratchPath(file->value()), first);
        ValueStore* scratch = file->openScratchStore();
        QVERIFY(scratch->isOpen());
        // The proposed name looks free but is taken by the link, so opening must move on to
        // another candidate. That the victim does not exist shows that nothing was created through
        // the link.
        QVERIFY(scratch->fileName() != first);
        QVERIFY(!QFileInfo::exists(victim));
        file->discardScratchStore();
    }

    void noScratchNameWhenEveryCandidateExists()
    {
        FileNode* file = addFile();
        const QFileInfo name(QStringLiteral("full.vldata"));
        const QString first = file->makeScratchPath(name);
        QVERIFY(QDir().mkpath(QFileInfo(first).absolutePath()));
        QStringList made;
        // Holds the list by reference, so it removes whatever was made up to the point where the
        // test stops. The list is declared first and therefore outlives the guard.
        const auto removeAll = qScopeGuard([&made] {
            for (const QString& path : qAsConst(made))
                QFile::remove(path);
        });
        const QString marker = QStringLiteral("_0000.");
        QVERIFY(first.contains(marker));
        for (int n = 0; n < FileNode::scratchCandidates; ++n) {
            QString next = first;
            // The number is padded to four digits, so 7 gives "_0007.", the same pattern as the
            // "_0000." of the first proposal.
            next.replace(marker, QStringLiteral("_%1.").arg(n, 4, 10, QLatin1Char('0')));
            QFile claim(next);
            // NewOnly fails on a file that is already there. A path enters the list only after
            // this succeeds, so the cleanup never deletes a file the test did not make.
            QVERIFY(claim.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            made << next;
            // At this point every candidate but the last exists, so the proposal has to be number
            // 9999. One more round takes that too, and the answer after the loop is an empty path.
            if (n == FileNode::scratchCandidates - 2)
                QCOMPARE(file->makeScratchPath(name), QString(first).replace(marker, QStringLiteral("_9999.")));
        }
        QVERIFY(file->makeScratchPath(name).isEmpty());
    }

    void scratchFolderMustLieInTheDataLocation()
    {
        FileNode* file = addFile();
        {
            ParamSysLocker locker(false);
            // Points the scratch folder at the test's own directory, which is outside the data
            // location. Opening must throw and leave the node without a scratch name.
            DevSection::startupEntry()->dataFolder.setValue(m_directory->path());
        }
        QVERIFY_EXCEPTION_THROWN(file->openScratchStore(), Exception);
        QVERIFY(file->scratchFileName().isEmpty());
    }

    void inPlaceConfigurationSaveReplacesTheFile()
    {
        const QString path = writeConfigFile(QStringLiteral("p.vlcfg"));
        FileNode* file = addFile();
        file->load(path, false);
        const QString old = pathOf(QStringLiteral("old.vlcfg"));
        // A second name for the same file: an in-place rewrite would change it too.
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()) == 0);
        {
            ParamSysLocker locker(false);
            file->config()->part()->thickness()->setValue(7.0);
        }
        file->save();
        QVERIFY(file->store()->isOpen());
        QCOMPARE(storedKeys(path), sixKeys);
        FileNode* reread = addFile();
        reread->load(old, false);
        // The old name still shows 42.5, so the save put a new file under the path and did not
        // write into the existing one.
        QCOMPARE(reread->config()->part()->thickness()->value(), 42.5);
        reread->load(path, false);
        QCOMPARE(reread->config()->part()->thickness()->value(), 7.0);
        QVERIFY(!file->unsavedLeaf()->value());

        // The node's own store is the new file's, holding what a fresh open reads; the next
        // save goes on from it.
        for (const double thickness : {8.0, 9.0}) {
            {
                // A separate reader in its own block, gone before the next save. The first round
                // checks the state left by saving 7.0, the second the one left by saving 8.0.
                ValueStore fresh(path, ValueStore::ReadOnly);
                QCOMPARE(file->store()->values(), fresh.values());
            }
            QCOMPARE(file->store()->fileName(), QFileInfo(path).canonicalFilePath());
            QVERIFY(file->store()->isWritable());
            setThickness(file, thickness);
            file->save();
            QCOMPARE(storedThickness(path), thickness);
        }
    }

    void inPlaceDataSaveKeepsTheOldStateUntilItSwitches()
    {
        const QString path = writeData(QStringLiteral("keep.vldata"));
        FileNode* file = addFile();
        file->load(path, false);
        // The file as it was before the save. Its length and its header are what the simulated
        // crash restores further down.
        const QByteArray before = fileBytes(path);
        {
            ParamSysLocker locker(false);
            file->config()->part()->thickness()->setValue(3.0);
        }
        file->save();
        QCOMPARE(storedKeys(path).size(), 10);
        // What a crash before the header's switch leaves: the old header and nothing of
        // what the save added behind the old end.
        file->store()->close(false);
        {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::ReadWrite));
            // Cutting to the old length drops what the save appended, and the old header goes back
            // in front. The bytes between are left as the save left them, so had it overwritten
            // anything there, the load below would not find the old state.
            QVERIFY(raw.resize(before.size()));
            QVERIFY(raw.seek(0));
            QCOMPARE(raw.write(before.left(ValueStore::headerSize)), qint64(ValueStore::headerSize));
        }
        FileNode* reread = addFile();
        reread->load(path, false);
        // 10.0 is the thickness the data file was written with; the 3.0 of the save is gone.
        QCOMPARE(reread->config()->part()->thickness()->value(), 10.0);
    }

    void saveAsOverAnExistingConfigurationWritesOnlyItsValues()
    {
        const QString target = pathOf(QStringLiteral("t.vlcfg"));
        {
            ValueStore stale(target, ValueStore::Create);
            // A key no configuration has. Had the save written into the existing file, this key
            // would survive and the list would differ from the six.
            stale.setValue(QStringLiteral("stale"), 1);
            stale.close(true);
        }
        FileNode* file = addFile();
        file->saveAs(target, true);
        QCOMPARE(storedKeys(target), sixKeys);
        QCOMPARE(file->value().absoluteFilePath(), QFileInfo(target).absoluteFilePath());
    }

    void failedDataSaveAsKeepsTheTarget()
    {
        const QString source = writeData(QStringLiteral("s.vldata"));
        const QString target = pathOf(QStringLiteral("existing.vldata"));
        {
            ValueStore precious(target, ValueStore::Create);
            precious.setValue(QStringLiteral("precious"), 1);
            precious.close(true);
        }
        FileNode* file = addFile();
        file->load(source, false);
        // The node keeps its store open, but the name is gone from the disk, so the save has no
        // file to take the data from and must fail with code 4.
        QVERIFY(QFile::remove(source));
        try {
            file->saveAs(target, false);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 4);
        }
        QCOMPARE(storedKeys(target), QStringList{"precious"});
        QVERIFY(file->store()->isOpen());
        const QStringList left = QDir(m_directory->path()).entryList(QDir::Files);
        // The source was removed by the test itself, so only the target may be left. A
        // half-written copy beside it would show up here.
        QCOMPARE(left, (QStringList{"existing.vldata"}));
    }

    void dataSaveAsMovesTheScratchFile()
    {
        FileNode* file = addFile();
        ValueStore* scratch = file->openScratchStore();
        const QString scratchName = scratch->fileName();
        scratch->writeBlock(7, QByteArray(128, 'x'));
        file->writeDataValues();
        scratch->close(true);
        const QString target = pathOf(QStringLiteral("moved.vldata"));
        file->saveAs(target, true);
        // The scratch file is gone and the node no longer names one, while the block is readable
        // from the target: the data moved and was not duplicated.
        QVERIFY(!QFileInfo::exists(scratchName));
        QVERIFY(file->scratchFileName().isEmpty());
        QVERIFY(file->hasData());
        QCOMPARE(file->store()->readBlock(7), QByteArray(128, 'x'));
        QCOMPARE(storedKeys(target).size(), 10);
    }

    void failedSaveAsOfAnAcquisitionKeepsItsData_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a folder holds the target's name") << "folder";
        QTest::newRow("the file size limit is reached") << "sizeLimit";
    }
    void failedSaveAsOfAnAcquisitionKeepsItsData()
    {
        QFETCH(QString, obstacle);
        FileNode* file = addFile();
        const QString scratchName = recordAcquisition(file)->fileName();
        // The size of the closed scratch file serves as the limit. Taking over the data alone
        // would just fit, and the first byte added behind it fails.
        const qint64 recorded = QFileInfo(scratchName).size();
        const QString target = pathOf(QStringLiteral("new.vldata"));
        if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(target));
            QVERIFY_EXCEPTION_THROWN(file->saveAs(target, true), Exception);
            // rmdir() succeeds only on an empty folder, so this also shows that the failed save
            // left nothing inside.
            QVERIFY(QDir().rmdir(target));
        } else {
            // Not one byte more than the recorded data: the values written behind them fail.
            withFileSizeLimit(rlim_t(recorded),
                              [&] { QVERIFY_EXCEPTION_THROWN(file->saveAs(target, true), Exception); });
        }
        QVERIFY(!QFileInfo::exists(target));
        // After the failure the node still names the same scratch file, and its block is intact.
        // The retry at the end depends on this.
        QCOMPARE(file->scratchFileName(), scratchName);
        {
            ValueStore kept(scratchName, ValueStore::ReadOnly);
            QCOMPARE(kept.readBlock(7), QByteArray(128, 'x'));
        }
        // Hidden files are listed as well, so a temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Once the obstacle is gone the same save goes through.
        file->saveAs(target, true);
        QCOMPARE(file->store()->readBlock(7), QByteArray(128, 'x'));
        QVERIFY(file->scratchFileName().isEmpty());
        QVERIFY(!QFileInfo::exists(scratchName));
    }

    // 0640 and 0604 differ from the 0644 that a new file gets under a umask of 022, so a save that
    // creates a new file without copying the mode is caught.
    void saveWritesThroughALinkAndKeepsThePermissions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("mode");
        QTest::newRow("configuration in place") << "vlcfg" << true << 0644;
        QTest::newRow("configuration saved as over the link") << "vlcfg" << false << 0640;
        QTest::newRow("data in place") << "vldata" << true << 0604;
        QTest::newRow("data saved as over the link") << "vldata" << false << 0644;
    }
    void saveWritesThroughALinkAndKeepsThePermissions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inPlace);
        QFETCH(int, mode);
        const QString real = writeFileOfKind(kind, QStringLiteral("real"));
        // chmod() is not affected by the umask, so the file has exactly the mode of the row before
        // it is saved.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode_t(mode)) == 0);
        const QString link = pathOf(QStringLiteral("link.") + kind);
        QVERIFY(QFile::link(real, link));
        FileNode* file = addFile();
        if (inPlace) {
            file->load(link, false);
            setThickness(file, 5.0);
            file->save();
        } else {
            setThickness(file, 5.0);
            // A new node has no data of its own, and saving it under a data suffix without a
            // scratch store would be refused.
            if (kind == QLatin1String(FileNode::dataSuffix))
                recordAcquisition(file);
            file->saveAs(link, false);
        }
        // Renaming a finished file onto the link would replace the link and leave the real file
        // old. The link must still lead to the same file, which has the new thickness and the old
        // mode.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(permissionBits(real), mode);
        QCOMPARE(storedThickness(real), 5.0);
        // Exactly the link and the file, hidden entries included, so no temporary file remains
        // after either kind of save.
        QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 (QStringList{QStringLiteral("link.") + kind, QStringLiteral("real.") + kind}));
    }

    void newFilesTakeTheUsersDefaultPermissions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("configuration") << "vlcfg";
        QTest::newRow("data") << "vldata";
    }
    void newFilesTakeTheUsersDefaultPermissions()
    {
        QFETCH(QString, kind);
        // The umask belongs to the whole process, so it is set to a known value and put back by
        // the guard. 0666 without the bits of 022 is 0644; a file left with the private mode of a
        // temporary one would fail.
        const mode_t previous = ::umask(022);
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        QCOMPARE(permissionBits(writeFileOfKind(kind, QStringLiteral("new"))), 0644);
    }

    // An empty alias saves to the very path the holder loaded. The other rows reach the same file
    // by another name. A hard link has a canonical path of its own, so comparing paths would not
    // reveal that the file is in use.
    void savingOverAFileOpenInAnotherNodeIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("alias");
        QTest::newRow("data file") << "vldata" << "";
        QTest::newRow("configuration file") << "vlcfg" << "";
        QTest::newRow("data file through a symbolic link") << "vldata" << "symbolic";
        QTest::newRow("configuration file under a second name") << "vlcfg" << "hard";
    }
    void savingOverAFileOpenInAnotherNodeIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, alias);
        const QString held = writeFileOfKind(kind, QStringLiteral("held"));
        FileNode* holder = addFile();
        holder->load(held, false);
        QString target = held;
        if (!alias.isEmpty()) {
            target = pathOf(QStringLiteral("alias.") + kind);
            const QByteArray from = QFile::encodeName(held);
            const QByteArray to = QFile::encodeName(target);
            // Both calls take the existing file first and the new name second.
            QVERIFY((alias == QLatin1String("symbolic") ? ::symlink(from, to) : ::link(from, to)) == 0);
        }
        const QByteArray before = fileBytes(held);
        FileNode* other = addFile();
        setThickness(other, 9.0);
        if (kind == QLatin1String(FileNode::dataSuffix))
            recordAcquisition(other);
        try {
            other->saveAs(target, true);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 4);
            // The message names the path the caller asked for, the alias where there is one, and
            // not the name the holder uses.
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(held), before);
        // The refused save must not cost the other node its recorded data, so its scratch file has
        // to be there still.
        if (kind == QLatin1String(FileNode::dataSuffix))
            QVERIFY(QFileInfo::exists(other->scratchFileName()));
        // The holder's next save reaches the file on disk.
        setThickness(holder, 6.0);
        holder->save();
        QCOMPARE(storedThickness(held), 6.0);
    }

    void readOnlyFilesAreNotSavedInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("afterFailedSaveAs");
        QTest::newRow("configuration loaded read-only") << "vlcfg" << false;
        QTest::newRow("data loaded read-only") << "vldata" << false;
        QTest::newRow("configuration after a failed save-as") << "vlcfg" << true;
        QTest::newRow("data after a failed save-as") << "vldata" << true;
    }
    void readOnlyFilesAreNotSavedInPlace()
    {
        QFETCH(QString, kind);
        QFETCH(bool, afterFailedSaveAs);
        const QString path = writeFileOfKind(kind, QStringLiteral("ro"));
        FileNode* file = addFile();
        file->load(path, true);
        if (afterFailedSaveAs) {
            // A folder with the target's name makes the save-as fail. The node must come back to
            // its read-only file, and the failed attempt must not leave it writable.
            const QString blocked = pathOf(QStringLiteral("blocked.") + kind);
            QVERIFY(QDir().mkdir(blocked));
            QVERIFY_EXCEPTION_THROWN(file->saveAs(blocked, true), Exception);
        }
        const QByteArray before = fileBytes(path);
        setThickness(file, 8.0);
        try {
            file->save();
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 4);
            // Both the path and the reason have to be in the message, since code 4 is shared with
            // many other failures.
            QVERIFY2(e.message().contains(path) && e.message().contains(QLatin1String("read-only")),
                     qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(path), before);
        // The refusal leaves the store as the load made it, open for reading and still not
        // writable.
        QVERIFY(file->store()->isOpen());
        QVERIFY(!file->store()->isWritable());
    }
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
