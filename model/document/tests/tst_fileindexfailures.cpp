// The frame index upgrade of older data files when a frame cannot be given its key: the
// stored index stays as it was, nothing is marked or saved, one warning names the file.
#include "model/document/tests/fileindexfixture.h"

using namespace fileindextest;

class TestFileIndexFailures : public Fixture
{
    Q_OBJECT

private slots:
    void failuresLeaveTheIndex_data()
    {
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<bool>("emptyEntry");
        QTest::newRow("two frames on one cell") << Frames{{5, 1, 3000, 2000}, {7, 1, 3200, 2100}, {9, 1, 0, 0}} << false;
        QTest::newRow("outside the grid") << Frames{{5, 1, 3000, 2000}, {7, 1, 12000, 0}} << false;
        QTest::newRow("unknown record type") << Frames{{5, 1, 3000, 2000}, {7, 9, 0, 0}} << false;
        QTest::newRow("entry without bytes") << Frames{{5, 1, 3000, 2000}, {7, 1, 0, 0}} << true;
    }
    void failuresLeaveTheIndex()
    {
        QFETCH(Frames, frames);
        QFETCH(bool, emptyEntry);
        const QString path = pathOf(QStringLiteral("bad.vldata"));
        writeOldFile(path, frames);
        if (emptyEntry) {
            ValueStore store(path, ValueStore::ReadWriteExisting);
            store.lockIndex()->insert(11, 0);
            store.unlockIndex(true);
            store.close(true);
        }
        const FramesByKey before = storedFrames(path);
        QCOMPARE(before.size(), frames.size() + (emptyEntry ? 1 : 0));
        const QByteArray hash = fileHash(path);
        FileNode* file = addFile();
        setLogLevel(LogWarning);
        CaptureStream errors(stderr);
        file->load(path, false);
        const QString logged = QString::fromLocal8Bit(errors.text());
        setLogLevel(LogCritical);
        QCOMPARE(framesByKey(*file->store()), before);
        QVERIFY(!file->store()->isModified());
        QCOMPARE(fileHash(path), hash);
        QVERIFY(!isMarked(path));
        QVERIFY2(logged.count(QStringLiteral("WARN")) == 1, qPrintable(logged));
        QVERIFY2(logged.contains(QFileInfo(path).canonicalFilePath()), qPrintable(logged));
    }
};

QTEST_GUILESS_MAIN(TestFileIndexFailures)
#include "tst_fileindexfailures.moc"
