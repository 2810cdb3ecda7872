// The frame index upgrade of older data files: which files are left alone, and the
// conversion (once, marked and saved; in memory only for a read-only file).
#include "model/document/tests/fileindexfixture.h"

using namespace fileindextest;

class TestFileIndexUpgrader : public Fixture
{
    Q_OBJECT

    const Frames twoFrames = {{5, 1, 3000, 2000}, {7, 8, 0, 0}};

private slots:
    // Each accessor answers the inspection child of its key, and nothing for no file.
    void inspectionSettingsOfAFile_data()
    {
        using Accessor = Param* (*)(const FileNode*);
        QTest::addColumn<QString>("key");
        QTest::addColumn<quintptr>("accessor");
        const auto row = [](const char* key, Accessor accessor) {
            QTest::newRow(key) << QString::fromLatin1(key) << quintptr(accessor);
        };
        row("inspectionMode", [](const FileNode* f) -> Param* { return FileIndexUpgrader::inspectionModeOf(f); });
        row("encodedAxisReference",
            [](const FileNode* f) -> Param* { return FileIndexUpgrader::encodedAxisReferenceOf(f); });
        row("channelMode", [](const FileNode* f) -> Param* { return FileIndexUpgrader::channelModeOf(f); });
        row("selectionCode", [](const FileNode* f) -> Param* { return FileIndexUpgrader::selectionCodeOf(f); });
        row("listedValue", [](const FileNode* f) -> Param* { return FileIndexUpgrader::listedValueOf(f); });
        row("acquisitionCode", [](const FileNode* f) -> Param* { return FileIndexUpgrader::acquisitionCodeOf(f); });
    }
    void inspectionSettingsOfAFile()
    {
        QFETCH(QString, key);
        QFETCH(quintptr, accessor);
        const auto of = reinterpret_cast<Param* (*)(const FileNode*)>(accessor);
        FileNode* file = addFile();
        ParamSysLocker locker;
        Param* expected = file->config()->inspection()->child(key);
        QVERIFY(expected);
        QCOMPARE(of(file), expected);
        QCOMPARE(of(nullptr), nullptr);
    }

    // Newer files, converted ones and files not encoded are left as they are, unsaved.
    void filesLeftAlone_data()
    {
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("marked");
        QTest::newRow("version 5") << true << QVariant(5) << false;
        QTest::newRow("already converted") << true << QVariant(4) << true;
        QTest::newRow("not encoded") << false << QVariant(4) << false;
    }
    void filesLeftAlone()
    {
        QFETCH(bool, encoded);
        QFETCH(QVariant, version);
        QFETCH(bool, marked);
        const QString path = pathOf(QStringLiteral("alone.vldata"));
        QString from;
        if (!encoded) {
            from = pathOf(QStringLiteral("unencoded.vldata"));
            writeDataFileWithMode(from, 0);
        }
        writeOldFile(path, twoFrames, version, from);
        if (marked)
            patchValue(path, QLatin1String(FileIndexUpgrader::markerKey), true);
        const FramesByKey before = storedFrames(path);
        QCOMPARE(before.keys(), QList<qint64>({5, 7}));
        const QByteArray hash = fileHash(path);
        FileNode* file = addFile();
        file->load(path, false);
        QCOMPARE(framesByKey(*file->store()), before);
        QVERIFY(!file->store()->isModified());
        QCOMPARE(fileHash(path), hash);
    }

    // An older file is converted, marked and saved; the next open finds the marker and
    // changes nothing. A file without a version is of version 1.
    void olderFileConvertedOnce_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("openAgain");
        QTest::newRow("version 4") << QVariant(4) << true;
        QTest::newRow("no version") << QVariant() << false;
    }
    void olderFileConvertedOnce()
    {
        QFETCH(QVariant, version);
        QFETCH(bool, openAgain);
        const QString path = pathOf(QStringLiteral("old.vldata"));
        writeOldFile(path, twoFrames, version);
        const FramesByKey before = storedFrames(path);
        FileNode* file = addFile();
        file->load(path, false);
        const FramesByKey converted = {{23, before.value(5)}, {0, before.value(7)}};
        QCOMPARE(framesByKey(*file->store()), converted);
        QCOMPARE(storedFrames(path), converted);
        QVERIFY(isMarked(path));
        if (!openAgain)
            return;
        const QByteArray hash = fileHash(path);
        FileNode* again = addFile();
        again->load(path, false);
        QCOMPARE(framesByKey(*again->store()), converted);
        QCOMPARE(fileHash(path), hash);
    }

    // Frames whose keys are already those of the grid: neither marked nor saved.
    void equalKeysNotMarked()
    {
        const QString path = pathOf(QStringLiteral("equal.vldata"));
        writeOldFile(path, {{23, 1, 3000, 2000}, {0, 2, 0, 0}});
        const QByteArray hash = fileHash(path);
        FileNode* file = addFile();
        file->load(path, false);
        QCOMPARE(framesByKey(*file->store()).keys(), QList<qint64>({0, 23}));
        QVERIFY(!file->store()->isModified());
        QCOMPARE(fileHash(path), hash);
        QVERIFY(!isMarked(path));
    }

    // A read-only file is converted in memory, at every open.
    void readOnlyConvertedInMemory()
    {
        const QString path = pathOf(QStringLiteral("ro.vldata"));
        writeOldFile(path, twoFrames);
        const QByteArray hash = fileHash(path);
        for (int open = 0; open < 2; ++open) {
            FileNode* file = addFile();
            file->load(path, true);
            QCOMPARE(framesByKey(*file->store()).keys(), QList<qint64>({0, 23}));
            QCOMPARE(fileHash(path), hash);
            QVERIFY(!isMarked(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileIndexUpgrader)
#include "tst_fileindexupgrader.moc"
