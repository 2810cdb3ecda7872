// The recovery record of a file node: what it holds in which state, restoring it into a
// fresh node, relocating a configuration whose file is gone, and the refused records.

#include "documentfixture.h"
#include "model/config/modelnode.h"
#include "model/config/probenode.h"
#include "model/config/configregistries.h"
#include "model/document/recovery.h"

#include "base/versioncheck.h"

#include <QSettings>

using namespace documenttest;

namespace {

// A probe stored under a type of its own: only a record with the list types brings it back.
class OtherProbe : public ModelNode<OtherProbe, ProbeNode>
{
public:
    // The probe has a stored name of its own so that, after a restore, it can be told from the
    // probe a new configuration already contains.
    static constexpr char storedClassName[] = "test::OtherProbe";
    static constexpr int storedVersion = 1;
    using ModelNode::ModelNode;
};

// Reads the settings directly instead of through the recovery functions, so leftovers that
// hasRecoveryRecord might not report still show. The keys come back without the group, as
// "filePath" and not "recovery/filePath".
QStringList recordKeys()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("recovery"));
    return settings.childKeys();
}

} // namespace

// Each test stores a record from one node and restores it into another, fresh one, as a new run of
// the program would. The record lives in the application's settings, which are shared by all tests
// here; init therefore clears it, and several tests edit it directly between storing and restoring
// to produce a particular state.
class TestRecovery : public Fixture
{
    Q_OBJECT

    QTemporaryDir m_settings;

    // A configuration file on disk, loaded into a new node.
    FileNode* loadedConfigFile(const QString& name)
    {
        // One node writes the file and a second one loads it, so the returned node has a path on
        // disk and no changes yet. The record tests count on that clean start.
        FileNode* writer = addFile();
        const QString path = pathOf(name);
        writer->saveAs(path, false);
        FileNode* file = addFile();
        file->load(path, false);
        return file;
    }

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        // Redirects file-based user settings into the temporary directory, so the tests do not
        // touch the user's own. This has to come before the first QSettings object is made, as
        // existing ones keep their location.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        // A QSettings made without arguments finds its store by these two names, so the recovery
        // functions and the tests meet in the same place once both are set.
        QCoreApplication::setOrganizationName(QStringLiteral("vorlan-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_recovery"));
        static const bool registered = [] {
            // The factory is registered under the same name that appendElement is given later.
            // Restoring needs it as well, to turn the recorded type back into this class.
            probeRegistry()->registerFactory(OtherProbe::staticClassName(), &createNode<OtherProbe>);
            return true;
        }();
        Q_UNUSED(registered);
    }

    // Runs before each test function and each data row, so no row sees the record of the one
    // before.
    void init()
    {
        Fixture::init();
        clearRecoveryRecord();
    }

    void keyTexts()
    {
        // One run of the program writes the record and a later one reads it, so a changed key
        // would make an existing record unreadable.
        QCOMPARE(QString::fromLatin1(RecoveryKeys::version), QStringLiteral("recovery/version"));
        QCOMPARE(QString::fromLatin1(RecoveryKeys::filePath), QStringLiteral("recovery/filePath"));
        QCOMPARE(QString::fromLatin1(RecoveryKeys::config), QStringLiteral("recovery/config"));
        QCOMPARE(QString::fromLatin1(RecoveryKeys::firstBlock), QStringLiteral("recovery/annotations"));
    }

    void nodeWithoutFileWritesNothing()
    {
        // A new node has no file path, and without one there is nothing to restore from. Not even
        // the version may be written.
        storeRecoveryRecord(*addFile());
        QVERIFY(!hasRecoveryRecord());
        QVERIFY(recordKeys().isEmpty());
    }

    // The path and the version are in every record; the configuration is added when it was
    // changed, the annotations when the file is marked modified. The two are independent. The
    // expected keys are in alphabetical order because the test sorts what it reads.
    void recordFollowsTheState_data()
    {
        QTest::addColumn<bool>("changeConfig");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing changed") << false << false << QStringList{"filePath", "version"};
        QTest::newRow("configuration changed") << true << false << QStringList{"config", "filePath", "version"};
        QTest::newRow("modified") << false << true << QStringList{"annotations", "filePath", "version"};
        QTest::newRow("both") << true << true << QStringList{"annotations", "config", "filePath", "version"};
    }

    // Restoring into a fresh node gives the file with the recorded changes; the list
    // element of another class comes back as itself.
    void recordFollowsTheState()
    {
        QFETCH(bool, changeConfig);
        QFETCH(bool, modified);
        QFETCH(QStringList, keys);
        FileNode* file = loadedConfigFile(QStringLiteral("a.vlcfg"));
        {
            ParamSysLocker locker;
            if (changeConfig) {
                file->config()->part()->thickness()->setValue(17.5);
                file->config()->probes()->appendElement(OtherProbe::staticClassName());
            }
            if (modified) {
                file->modifiedLeaf()->setValue(true);
                file->firstBlock().setValue("notes");
            }
        }
        // A record written earlier for another state is replaced, not merged.
        QSettings().setValue(QLatin1String(RecoveryKeys::firstBlock), QByteArray("stale"));
        // In the rows without a modification the stale annotations must be gone, which the key
        // list shows here and the empty first block shows after the restore.
        storeRecoveryRecord(*file);
        QStringList stored = recordKeys();
        stored.sort();
        QCOMPARE(stored, keys);
        QVERIFY(hasRecoveryRecord());

        FileNode* fresh = addFile();
        restoreFromRecovery(*fresh);
        ParamSysLocker locker;
        QCOMPARE(fresh->value().absoluteFilePath(), pathOf(QStringLiteral("a.vlcfg")));
        QVERIFY(fresh->store()->isOpen());
        ConfigNode* config = fresh->config();
        QCOMPARE(config->part()->thickness()->value(), changeConfig ? 17.5 : file->config()->part()->thickness()->value());
        // A new configuration already holds one probe, so the appended one makes two and sits at
        // index 1.
        QCOMPARE(config->probes()->elementCount(), changeConfig ? 2 : 1);
        if (changeConfig)
            QVERIFY(dynamic_cast<OtherProbe*>(config->probes()->children().at(1)));
        QCOMPARE(fresh->firstBlock().value(), modified ? QByteArray("notes") : QByteArray());
    }

    // A configuration file that is gone: the node moves into the dev entry's data folder
    // with the recorded configuration, its container closed.
    void deletedConfigurationIsRelocated()
    {
        FileNode* file = loadedConfigFile(QStringLiteral("gone.vlcfg"));
        {
            ParamSysLocker locker;
            // This change is what puts the configuration into the record. Without it the restore
            // would be refused, as in the "configuration gone, none recorded" row of
            // refusedRecords.
            file->config()->part()->thickness()->setValue(33.0);
        }
        storeRecoveryRecord(*file);
        QVERIFY(QFile::remove(pathOf(QStringLiteral("gone.vlcfg"))));
        FileNode* fresh = addFile();
        restoreFromRecovery(*fresh);
        QString folder;
        {
            ParamSysLocker locker;
            folder = DevSection::startupEntry()->dataFolder.value();
        }
        ParamSysLocker locker;
        QCOMPARE(fresh->value().filePath(), folder + QDir::separator() + QStringLiteral("gone.vlcfg"));
        QCOMPARE(fresh->config()->part()->thickness()->value(), 33.0);
        // Relocating gives the node a new path and the recorded values but writes no file: the
        // container stays closed and nothing exists at the new path yet.
        QVERIFY(!fresh->store()->isOpen());
        QVERIFY(!fresh->modifiedLeaf()->value());
        QVERIFY(!QFileInfo::exists(fresh->value().filePath()));
    }

    // A data file that is gone is never taken for a configuration to relocate, however its
    // suffix is spelt: the recorded configuration alone cannot stand in for the data.
    void missingDataFileIsNotRelocated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "gone.vldata";
        QTest::newRow("upper case") << "GONE.VLDATA";
        QTest::newRow("mixed case") << "Gone.VlData";
    }
    void missingDataFileIsNotRelocated()
    {
        QFETCH(QString, name);
        FileNode* file = loadedConfigFile(QStringLiteral("d.vlcfg"));
        {
            ParamSysLocker locker;
            file->config()->part()->thickness()->setValue(21.0);
        }
        storeRecoveryRecord(*file);
        QSettings settings;
        // Makes sure a configuration is on record, so the refusal below must come from the missing
        // data file and not from a lack of something to restore.
        QVERIFY(settings.contains(QLatin1String(RecoveryKeys::config)));
        settings.setValue(QLatin1String(RecoveryKeys::filePath), pathOf(name));
        // Writes the edit out before the restore reads the record through settings of its own.
        settings.sync();
        FileNode* fresh = addFile();
        try {
            restoreFromRecovery(*fresh);
            QFAIL("a missing data file was recovered");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 4);
        }
        ParamSysLocker locker;
        // A refused restore must leave the node as it was, without a file name.
        QVERIFY(fresh->value().fileName().isEmpty());
    }

    void refusedRecords_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::newRow("newer version") << "newer" << 4;
        QTest::newRow("older version, refused") << "older" << 3;
        // The version must be compared at full width. The row stores 4294967296 plus the current
        // version; cut to 32 bits that is exactly the current version, and the record would
        // wrongly be accepted.
        QTest::newRow("version beyond 32 bits") << "beyond" << 4;
        QTest::newRow("no path") << "no path" << 4;
        QTest::newRow("configuration gone, none recorded") << "gone" << 4;
        QTest::newRow("data file gone") << "data gone" << 4;
    }

    void refusedRecords()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        FileNode* file = loadedConfigFile(QStringLiteral("b.vlcfg"));
        // Nothing was changed, so the record holds just the path and the version. That is why
        // deleting the file in the "gone" case leaves nothing to relocate.
        storeRecoveryRecord(*file);
        QSettings settings;
        // Each branch spoils one thing in an otherwise good record. The last branch has no test of
        // its own and serves "data gone", so a new fault needs its own branch before it.
        if (fault == QLatin1String("newer"))
            settings.setValue(QLatin1String(RecoveryKeys::version), 11);
        else if (fault == QLatin1String("beyond"))
            settings.setValue(QLatin1String(RecoveryKeys::version), qint64(4294967296) + RecoveryKeys::recordVersion);
        else if (fault == QLatin1String("older"))
            settings.setValue(QLatin1String(RecoveryKeys::version), 9);
        else if (fault == QLatin1String("no path"))
            settings.remove(QLatin1String(RecoveryKeys::filePath));
        else if (fault == QLatin1String("gone"))
            QVERIFY(QFile::remove(pathOf(QStringLiteral("b.vlcfg"))));
        else
            settings.setValue(QLatin1String(RecoveryKeys::filePath), pathOf(QStringLiteral("missing.vldata")));
        settings.sync();
        VersionCheckScope scope(true);
        FileNode* fresh = addFile();
        try {
            restoreFromRecovery(*fresh);
            QFAIL("the record was taken");
        } catch (const VersionException& e) {
            // Of the faults listed, just the three about the version may arrive as a
            // VersionException; a missing path or file reported that way fails here.
            QVERIFY(fault == QLatin1String("newer") || fault == QLatin1String("older") || fault == QLatin1String("beyond"));
            QCOMPARE(e.code(), code);
        } catch (const Exception& e) {
            QCOMPARE(e.code(), code);
        }
    }

    void clearedRecord()
    {
        storeRecoveryRecord(*loadedConfigFile(QStringLiteral("c.vlcfg")));
        // Shows that there was a record to clear; otherwise the checks after clearing would pass
        // on an empty store.
        QVERIFY(hasRecoveryRecord());
        clearRecoveryRecord();
        QVERIFY(!hasRecoveryRecord());
        QVERIFY(recordKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
