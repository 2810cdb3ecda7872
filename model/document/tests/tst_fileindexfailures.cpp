// The frame index upgrade of older data files when a frame cannot be given its key: the
// stored index stays as it was, nothing is marked or saved, one warning names the file.
// And the upgrade's lock order beside a thread that takes the tree lock, then the store's.
#include "model/document/tests/fileindexfixture.h"

#include <QThread>

#include <atomic>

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

    // Called outside a load (no tree lock held), the upgrade takes the tree lock before
    // the store's mutex, the order every other user keeps: a thread that keeps taking
    // the tree lock and then the store's mutex never deadlocks with it.
    void treeLockBeforeTheStore()
    {
        const int side = 60;
        Frames frames;
        for (int i = 0; i < side * side; ++i)
            frames << OldFrame{1000000 + i, 1, (i % side) * 1000, (i / side) * 1000};
        const QString path = pathOf(QStringLiteral("many.vldata"));
        writeOldFile(path, frames);
        FileNode* file = addFile();
        makeGrid(file, 2, side);
        auto* upgrader = static_cast<QObject*>(file)->findChild<FileIndexUpgrader*>();
        QVERIFY(upgrader);
        ValueStore store(path, ValueStore::ReadWriteExisting);

        std::atomic<bool> done{false};
        std::atomic<int> rounds{0};
        QThread* other = QThread::create([&] {
            while (!done.load()) {
                ParamSysLocker locker;
                store.blockCount();
                rounds.fetch_add(1);
            }
        });
        QThread* upgrade = QThread::create([&] { upgrader->slotUpgradeFile(&store, file->config()); });
        other->start();
        QTRY_VERIFY(rounds.load() > 0);
        upgrade->start();
        if (!upgrade->wait(120000))
            qFatal("the upgrade and a thread taking the tree lock, then the store, are deadlocked");
        done.store(true);
        QVERIFY(other->wait(120000));
        delete upgrade;
        delete other;
        QCOMPARE(framesByKey(store).size(), side * side);
        QVERIFY(framesByKey(store).contains(side * side - 1));
    }
};

QTEST_GUILESS_MAIN(TestFileIndexFailures)
#include "tst_fileindexfailures.moc"
