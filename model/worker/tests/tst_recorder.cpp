// The recorder of a file: frames appended in arrival order or stored at their encoder
// cells (a circular scan axis wrapped), incomplete and malformed frames skipped, the end
// of the data saving the store with the file's values, and closing the file recording
// what is still queued and saving it.

#include "model/document/tests/documentfixture.h"
#include "model/worker/modelworkerthread.h"
#include "model/worker/tests/workertestsupport.h"
#include "model/worker/unitrecords.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <atomic>
#include <thread>

#include <list>

using namespace documenttest;
using namespace workertest;

namespace {

const int timeoutMs = 10000;

// One block of c channels of p points, its header as a unit writes it.
QByteArray blockFrame(quint32 channels, quint32 points, qint32 scanCounts, qint32 indexCounts, bool complete,
                      quint32 blockCount = 1)
{
    QByteArray bytes(int(256 + channels * (2 * points + 16)), '\0');
    auto* header = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(blockCount, header + 4);
    qToLittleEndian<qint32>(scanCounts, header + 8);
    qToLittleEndian<qint32>(indexCounts, header + 12);
    qToLittleEndian<quint32>(channels, header + 16);
    qToLittleEndian<quint32>(points, header + 28);
    header[48] = complete ? 1 : 0;
    for (int k = 256; k < bytes.size(); ++k)
        bytes[k] = char(k * 7 + scanCounts);
    return bytes;
}

// The frames handed back to it, as the ranges it hears.
class RangeOwner : public FrameChainOwner
{
public:
    RangeOwner() : block(std::make_shared<FrameOwnerBlock>(this)) {}
    ~RangeOwner() override { block->detach(); }
    void releaseFrame(quint64 id) override { releaseFrames(id, id); }
    void releaseFrames(quint64 first, quint64 last) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ranges.emplace_back(first, last);
    }
    UnitPort* boundUnit() const override { return nullptr; }
    std::vector<std::pair<quint64, quint64>> heard() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ranges;
    }

    const std::shared_ptr<FrameOwnerBlock> block;

private:
    mutable std::mutex mutex;
    std::vector<std::pair<quint64, quint64>> ranges;
};

void setEncodedScanAxis(ConfigNode* config)
{
    ParamSysLocker locker(false);
    EncoderSetupNode* setup = config->encoderSetup();
    setup->mode()->setValue(EncoderModeEnum(1));
    EncoderAxisNode* axis = setup->scanAxis();
    axis->start()->setValue(0.0);
    axis->step()->setValue(1.0);
    axis->length()->setValue(10.0);
}

} // namespace

class TestRecorder : public Fixture
{
    Q_OBJECT

private:
    // The frames' bytes live as long as the test.
    std::list<QByteArray> m_frames;
    // Frames go to the recorder's slot one queued call each, rather than to its queue
    // as the worker's pump offers them.
    bool m_throughSlot = false;

    void send(ModelWorkerThread* recorder, const ChainHandle& frame) const
    {
        if (m_throughSlot)
            QMetaObject::invokeMethod(recorder, "slotRecordFrame", Qt::QueuedConnection,
                                      Q_ARG(hmi::model::ChainHandle, frame));
        else
            recorder->offerFrame(frame);
    }
    void send(ModelWorkerThread* recorder, const QByteArray& bytes, quint64 id)
    {
        m_frames.push_back(bytes);
        send(recorder, ChainHandle(id, m_frames.back().constData(), nullptr, m_frames.back().size()));
    }
    void sendEnd(ModelWorkerThread* recorder) const { send(recorder, ChainHandle(0, nullptr, nullptr)); }
    static ValueStore* openStore(FileNode* file)
    {
        ParamSysLocker locker(false);
        return file->openScratchStore();
    }

private slots:
    void cleanup()
    {
        m_throughSlot = false;
        Fixture::cleanup();
    }

    void appendsInOrderAndSkipsWhatCannotBeRecorded_data()
    {
        QTest::addColumn<bool>("throughSlot");
        QTest::newRow("offered") << false;
        QTest::newRow("through the slot") << true;
    }

    void appendsInOrderAndSkipsWhatCannotBeRecorded()
    {
        QFETCH(bool, throughSlot);
        m_throughSlot = throughSlot;
        FileNode* file = addFile();
        ModelWorkerThread* recorder = file->worker()->recorder();
        QVERIFY(recorder);
        QVERIFY(recorder->isUnprepared());
        ValueStore* store = openStore(file);
        const QString name = store->fileName();
        recorder->prepare(store, EncoderGrid());
        QVERIFY(!recorder->isUnprepared());

        const QByteArray first = blockFrame(2, 6, 0, 0, true);
        const QByteArray second = blockFrame(1, 4, 0, 0, true);
        QByteArray tooLong = blockFrame(2, 6, 0, 0, true);
        qToLittleEndian<quint32>(600, tooLong.data() + 28);
        QByteArray noBlocks = blockFrame(1, 4, 0, 0, true, 0);
        send(recorder, first, 1);
        send(recorder, blockFrame(1, 4, 0, 0, false), 2);
        send(recorder, tooLong, 3);
        send(recorder, second, 4);
        send(recorder, noBlocks, 5);
        sendEnd(recorder);
        // The worker writes the file's values and saves.
        QTRY_VERIFY_WITH_TIMEOUT(!store->isOpen(), timeoutMs);
        QVERIFY(recorder->isUnprepared());
        QCOMPARE(recorder->recordedFrames(), qint64(2));
        QCOMPARE(recorder->skippedFrames(), qint64(2));

        ValueStore saved(name, ValueStore::ReadOnly);
        QCOMPARE(sortedBlockIds(saved), (QList<qint64>{0, 1}));
        QCOMPARE(saved.readBlock(0), first);
        QCOMPARE(saved.readBlock(1), second);
        QVERIFY(saved.value(QLatin1String(FileNode::Keys::config)).isValid());
        // Frames after the end of a recording are not recorded.
        send(recorder, first, 7);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->recordedFrames(), qint64(2), timeoutMs);
    }

    // Frames that queue up while the recorder writes are written together and handed
    // back a batch at a time, each batch as one range, so that the unit is woken once a
    // batch rather than once a frame.
    void queuedFramesAreHandedBackInBatches()
    {
        using Ranges = std::vector<std::pair<quint64, quint64>>;
        FileNode* file = addFile();
        ModelWorkerThread* recorder = file->worker()->recorder();
        ValueStore* store = openStore(file);
        recorder->prepare(store, EncoderGrid());
        RangeOwner owner;
        const quint64 frames = 200;
        {
            GuardedFrameHead head;
            std::atomic<bool> go{false};
            QMetaObject::invokeMethod(
                recorder,
                [&go] {
                    while (!go.load())
                        QThread::msleep(1);
                },
                Qt::QueuedConnection);
            for (quint64 id = 1; id <= frames; ++id) {
                m_frames.push_back(blockFrame(1, 64, qint32(id), 0, true));
                const ChainHandle frame(id, m_frames.back().constData(), owner.block, m_frames.back().size());
                head.advance(frame);
                recorder->offerFrame(frame);
            }
            go.store(true);
            QTRY_COMPARE_WITH_TIMEOUT(recorder->recordedFrames(), qint64(frames), timeoutMs);
            // The head keeps the newest frame.
            Ranges expected;
            for (quint64 first = 1; first < frames; first += ModelWorkerThread::framesPerRelease)
                expected.emplace_back(first, qMin(first + ModelWorkerThread::framesPerRelease - 1, frames - 1));
            QTRY_COMPARE_WITH_TIMEOUT(owner.heard(), expected, timeoutMs);
        }
        QCOMPARE(owner.heard().back(), std::make_pair(frames, frames));
        auto sent = std::prev(m_frames.cend(), qint64(frames));
        for (qint64 block = 0; block < qint64(frames); ++block, ++sent)
            QCOMPARE(store->readBlock(block), *sent);
    }

    // The recorder's copy of the grid answers what the encoder setup answers.
    void gridCopyAnswersAsTheSetup()
    {
        FileNode* file = addFile();
        setEncodedScanAxis(file->config());
        const EncoderSetupNode* setup = file->config()->encoderSetup();
        EncoderGrid grid;
        {
            ParamSysLocker locker;
            grid = EncoderGrid::of(*setup);
        }
        QVERIFY(grid.encoded);
        const double positions[] = {-1.0, -0.49, 0.0, 0.2, 0.5, 3.49, 3.5, 9.2, 9.5, 9.99, 10.0, 12.0};
        for (double scan : positions) {
            for (double index : {-1.0, 0.0, 0.5, 2.0}) {
                QCOMPARE(grid.contains(scan, index), setup->contains(scan, index));
                QCOMPARE(grid.frameIndexAt(scan, index), setup->frameIndexAt(scan, index));
            }
        }
        QCOMPARE(grid.frameIndexAt(std::nan(""), 0.0), qint64(-1));
    }

    void encodedFramesGoToTheirCells_data()
    {
        QTest::addColumn<qint32>("scanCounts");
        QTest::addColumn<bool>("circular");
        QTest::addColumn<qint64>("cell");
        // Scan axis 0 .. 10 in steps of 1; positions in thousandths.
        QTest::newRow("first cell") << 200 << false << qint64(0);
        QTest::newRow("fourth cell") << 3400 << false << qint64(3);
        QTest::newRow("beyond the axis is dropped") << 12000 << false << qint64(-1);
        QTest::newRow("before the axis is dropped") << -2000 << false << qint64(-1);
        // 3.5 axis lengths on a circular axis are stored at 0.5 axis lengths.
        QTest::newRow("circular, 3.5 lengths") << 35000 << true << qint64(5);
        QTest::newRow("circular, within") << 7200 << true << qint64(7);
    }

    void encodedFramesGoToTheirCells()
    {
        QFETCH(qint32, scanCounts);
        QFETCH(bool, circular);
        QFETCH(qint64, cell);
        FileNode* file = addFile();
        setEncodedScanAxis(file->config());
        EncoderGrid grid;
        {
            ParamSysLocker locker;
            grid = EncoderGrid::of(*file->config()->encoderSetup());
        }
        grid.circular = circular;
        QCOMPARE(grid.storageIndex(scanCounts, 0), cell);

        ModelWorkerThread* recorder = file->worker()->recorder();
        ValueStore* store = openStore(file);
        const QString name = store->fileName();
        recorder->prepare(store, grid);
        const QByteArray frame = blockFrame(1, 4, scanCounts, 0, true);
        send(recorder, frame, 1);
        sendEnd(recorder);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isOpen(), timeoutMs);
        ValueStore saved(name, ValueStore::ReadOnly);
        if (cell < 0) {
            QVERIFY(sortedBlockIds(saved).isEmpty());
        } else {
            QCOMPARE(sortedBlockIds(saved), QList<qint64>{cell});
            QCOMPARE(saved.readBlock(cell), frame);
        }
    }

    // A write the store refuses (here a store open for reading only, as a full disk
    // would) loses that frame only: nothing leaves the recorder's event loop, the next
    // frames are tried, and the end of the data still ends the recording.
    void aRefusedWriteLosesTheFrameOnly()
    {
        FileNode* file = addFile();
        ModelWorkerThread* recorder = file->worker()->recorder();
        const QString name = pathOf(QStringLiteral("readonly.store"));
        {
            ValueStore made(name, ValueStore::Create);
            made.writeBlock(0, QByteArray(8, 'x'));
            made.close(true);
        }
        ValueStore readOnly(name, ValueStore::ReadOnly);
        recorder->prepare(&readOnly, EncoderGrid());
        send(recorder, blockFrame(1, 4, 0, 0, true), 1);
        send(recorder, blockFrame(1, 4, 1, 0, true), 2);
        sendEnd(recorder);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->isUnprepared(), timeoutMs);
        QCOMPARE(recorder->skippedFrames(), qint64(2));
        QCOMPARE(recorder->recordedFrames(), qint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(!readOnly.isOpen(), timeoutMs);
    }

    // Closing the file while frames are still queued: they are recorded, and the
    // recording is saved with the file's values.
    void closingRecordsWhatIsQueuedAndSaves()
    {
        FileNode* file = addFile();
        ModelWorkerThread* recorder = file->worker()->recorder();
        ValueStore* store = openStore(file);
        const QString name = store->fileName();
        recorder->prepare(store, EncoderGrid());
        const int frames = 300;
        // The recorder is held up, so that the frames are still queued at the close.
        QMetaObject::invokeMethod(recorder, [] { QThread::msleep(300); }, Qt::QueuedConnection);
        for (int k = 0; k < frames; ++k)
            send(recorder, blockFrame(1, 64, k, 0, true), quint64(k + 1));
        removeFile(file);

        ValueStore saved(name, ValueStore::ReadOnly);
        QCOMPARE(saved.blockCount(), frames);
        QCOMPARE(sortedBlockIds(saved).last(), qint64(frames - 1));
        QCOMPARE(saved.readBlock(frames - 1), m_frames.back());
        QVERIFY(saved.value(QLatin1String(FileNode::Keys::config)).isValid());
        QFile::remove(name);
    }

    // Closing the file lets the tree lock go before it waits for the recorder: another
    // thread takes the lock while the recorder still works through its queue. The end
    // of the data still queued then saves the store without the worker, which is gone.
    void closingWaitsForTheRecorderWithoutTheTreeLock()
    {
        FileNode* file = addFile();
        ModelWorkerThread* recorder = file->worker()->recorder();
        ValueStore* store = openStore(file);
        const QString name = store->fileName();
        recorder->prepare(store, EncoderGrid());
        std::atomic<bool> lockTaken{false};
        std::atomic<bool> lockTakenWhileHeld{false};
        QMetaObject::invokeMethod(
            recorder,
            [&] {
                QElapsedTimer held;
                held.start();
                while (!lockTaken.load() && held.elapsed() < 5000)
                    QThread::msleep(1);
                lockTakenWhileHeld.store(lockTaken.load());
            },
            Qt::QueuedConnection);
        send(recorder, blockFrame(1, 64, 0, 0, true), 1);
        sendEnd(recorder);
        std::thread other;
        bool takenUnderTheRemoval = false;
        {
            ParamSysLocker locker(false);
            other = std::thread([&] {
                ParamSysLocker otherLocker;
                lockTaken.store(true);
            });
            FilesSection::instance()->removeElement(file);
            takenUnderTheRemoval = lockTaken.load();
        }
        other.join();
        QVERIFY(!takenUnderTheRemoval);
        QVERIFY(lockTakenWhileHeld.load());
        ValueStore saved(name, ValueStore::ReadOnly);
        QCOMPARE(saved.blockCount(), 1);
        QVERIFY(saved.value(QLatin1String(FileNode::Keys::config)).isValid());
        QFile::remove(name);
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
