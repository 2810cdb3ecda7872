/*
 * Checks how KdlUnit turns a recording into numbered frames. Some tests call buildFrame() on a
 * recording in memory and compare bytes, with no thread involved. Others start a unit on the data
 * file, trigger frames or let them come by themselves, and read them from the ring with frame().
 * Reading attaches a reader and releaseFramesUpTo(0) lets it go, so tests that read frames end
 * with that call. The data file is written anew before each test, since several tests replace or
 * cut it.
 */
#include "base/kdlunit.h"

#include "base/baselibrary.h"
#include "base/logger.h"

#include "unitfixtures.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

using namespace hmi;

namespace {

// An upper limit for waiting: the QTRY macros go on as soon as their condition holds.
const int timeoutMs = 3000;
// The expected rows and columns in the tests follow from this size: with 8 rows the middle is row
// 4, and a recorded frame takes 8 * 16 * 2 = 256 bytes.
const int rows = 8;
const int columns = 16;

// Reads through qFromLittleEndian, so the result doesn't depend on the byte order of the host or
// on the alignment of the offset.
quint32 word(const QByteArray& frame, int offset)
{
    return qFromLittleEndian<quint32>(frame.constData() + offset);
}

quint16 sampleAt(const char* frame, qint64 offset)
{
    return qFromLittleEndian<quint16>(frame + offset);
}

// A source over bytes in memory, as openDataFile() would fill it from a file.
struct MemorySource
{
    // The data pointer in source points into bytes, so the source is usable only while that buffer
    // lives and stays unchanged.
    explicit MemorySource(int framesInFile)
        : bytes(unitData(rows, columns, framesInFile))
    {
        source.rows = rows;
        source.columns = columns;
        source.framesInFile = framesInFile;
        source.data = reinterpret_cast<const uchar*>(bytes.constData());
        source.fileSize = bytes.size();
        source.frameBytes = rows * columns * 2;
    }
    QByteArray bytes;
    UnitDataSource source;
};

// Returns 0 when the operation ends without an exception, so a test can compare success and
// refusal in the same way.
int codeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Exception& e) {
        return e.code();
    }
    return 0;
}

// A unit with one stream of 4 points on 2 channels around the middle rows, from column 3.
std::unique_ptr<KdlUnit> makeUnit(int mode, int ringFrames = 8)
{
    // The order matters: the stream must exist before its settings are updated, and the frame size
    // is computed from the streams. One frame takes 256 + (4 * 2 + 16) * 2 = 304 bytes.
    auto unit = std::make_unique<KdlUnit>(QStringLiteral("kdl:test.kdu"), QStringLiteral("test.kdu"));
    unit->addStream(makeStream(4, 2, -1.0f));
    StreamSettings settings;
    settings.offsetSamples = 3;
    unit->updateStream(0, settings);
    unit->recomputeFrameSize();
    unit->setRingSize(ringFrames);
    unit->setMode(mode);
    return unit;
}

// Checks the replayed samples of one frame of makeUnit()'s stream.
bool samplesMatch(const char* frame, int recordedFrame)
{
    // Samples follow the block header and both channel headers, one whole channel after the other.
    // With headers of 256 and 16 bytes they begin at 288, and point 2 of channel 1 lies at 288 + 2
    // * (4 + 2) = 300.
    const qint64 samples = KdlUnit::blockHeaderSize + 2 * KdlUnit::channelHeaderSize;
    for (int channel = 0; channel < 2; ++channel) {
        for (int point = 0; point < 4; ++point) {
            // The row offset of -1 moves the two channels to rows 3 and 4.
            const int row = rows / 2 - 1 + channel;
            if (sampleAt(frame, samples + 2 * (channel * 4 + point)) != recordedSample(recordedFrame, row, 3 + point))
                return false;
        }
    }
    return true;
}

// A unit whose reader can be let go between the end of its thread and the end of the object.
class UnitWithHook : public KdlUnit
{
public:
    UnitWithHook()
        : KdlUnit(QStringLiteral("kdl:hooked.kdu"), QStringLiteral("hooked.kdu"))
    {
    }
    ~UnitWithHook() override
    {
        // Must run in this destructor: once it has ended, virtual calls reach the base class
        // instead of onFinished() below, and finishDelay is gone.
        shutDownThread();
        if (afterShutDown)
            afterShutDown();
    }
    std::function<void()> afterShutDown;
    // How long the thread takes to wind down before it waits for its reader to detach.
    std::chrono::milliseconds finishDelay{0};

protected:
    void onFinished() override
    {
        // The delay comes before the base call, which widens the time in which a reader can still
        // poll a thread that is ending.
        std::this_thread::sleep_for(finishDelay);
        KdlUnit::onFinished();
    }
};

} // namespace

class TestKdlUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Keeps the standard paths of Qt away from the real settings and data of the user.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_kdlunit"));
        setLogLevel(LogCritical + 1); // the refused files log on purpose
        QVERIFY(m_directory.isValid());
        kdlInit(m_directory.path());
    }

    // Runs before each test function and each of its data rows, so a file that one row removed,
    // damaged or cut is whole again for the next.
    void init() { QVERIFY(writeBytes(kdlUnitDataFile(), unitData(rows, columns, 4))); }

    void cleanupTestCase() { kdlDeinit(); }

    void frameBlocksCarryTheirHeaders()
    {
        KdlUnit unit(QStringLiteral("kdl:layout"), QString());
        StreamDescriptor first = makeStream(6, 2, 0.0f, 1, 2); // decimated by 2: 3 points
        first.streamKind = 6;
        StreamDescriptor second = makeStream(512, 1, 1.0f, 0xFF, 3); // decimated by 256: 2 points
        second.streamKind = 1;
        second.settings.offsetSamples = 0x200007;
        first.settings.offsetSamples = 2;
        const QList<StreamDescriptor*> streams{&first, &second};
        MemorySource memory(3);

        const quint32 frameIndex = (1u << 30) + 5; // the index wraps after 2^30 frames
        // Built without start(): buildFrame() needs just the streams, a source and the values for
        // the header.
        const QByteArray frame = unit.buildFrame(streams, memory.source, frameIndex, -7, 9, 123456789012LL);
        const int firstSize = unit.streamFrameSize(first);
        // Three points of two bytes plus a channel header of 16, for two channels, after the block
        // header: 256 + 22 * 2 = 300. The second block takes 256 + (2 * 2 + 16) * 1 = 276.
        QCOMPARE(firstSize, 256 + (3 * 2 + 16) * 2);
        QCOMPARE(frame.size(), firstSize + unit.streamFrameSize(second));

        QCOMPARE(word(frame, 0), 5u);
        QCOMPARE(word(frame, 4), 2u);
        QCOMPARE(qint32(word(frame, 8)), -7);
        QCOMPARE(qint32(word(frame, 12)), 9);
        // One word holds three fields: the channel count in bits 0 to 10, the stream's index from
        // bit 11, and the last argument of makeStream() in the top three bits.
        QCOMPARE(word(frame, 16), 2u | (0u << 11) | (2u << 29));
        // The decimation field spans two bytes: its lowest bit is the top bit of byte 20 and the
        // rest is in byte 21. Here 1 gives 0x80 and 0; the second stream's 0xFF gives 0x80 and
        // 0x7F.
        QCOMPARE(quint8(frame[20]), quint8(2 | 0x80)); // kind 6 & 3, decimation bit 0
        QCOMPARE(quint8(frame[21]), quint8(0));
        QCOMPARE(word(frame, 24), 2u);
        // The header carries the sample count before decimation, 6, although just 3 points per
        // channel follow.
        QCOMPARE(word(frame, 28), 6u);
        QCOMPARE(qFromLittleEndian<qint64>(frame.constData() + 32), 123456789012LL);
        QCOMPARE(quint8(frame[48]), quint8(1));
        QCOMPARE(frame.mid(256, 32), QByteArray(32, '\0')); // channel headers

        // Frame index 2^30 + 5 of a 3-frame recording reads recorded frame (6 mod 2) = 0.
        for (int channel = 0; channel < 2; ++channel) {
            // Decimation lowers the number of points but does not spread them: the three points
            // come from neighbouring columns 2, 3 and 4.
            for (int point = 0; point < 3; ++point) {
                QCOMPARE(sampleAt(frame.constData(), 256 + 32 + 2 * (channel * 3 + point)),
                         recordedSample(0, rows / 2 + channel, 2 + point));
            }
        }

        // The second block starts where the first one's size ends.
        const QByteArray block = frame.mid(firstSize);
        QCOMPARE(word(block, 16), 1u | (1u << 11) | (3u << 29));
        QCOMPARE(quint8(block[20]), quint8(1 | 0x80));
        QCOMPARE(quint8(block[21]), quint8(0x7F));
        QCOMPARE(word(block, 24), 7u); // offsetSamples cut to 21 bits in the header
        QCOMPARE(word(block, 28), 512u);
        // Column 0x200007 is outside the recording: the channel keeps zero samples.
        QCOMPARE(block.size(), 256 + 16 + 4);
        // The full offset decides here, not the one cut to 21 bits: column 7 would have been
        // inside the 16 columns and given samples.
        QCOMPARE(block.mid(256 + 16), QByteArray(4, '\0'));
    }

    void recordedFrameFollowsTheFrameIndex_data()
    {
        QTest::addColumn<int>("framesInFile");
        QTest::addColumn<QList<int>>("recorded"); // for frame indices 0, 1, 2, 3
        // The recorded frame is (index + 1) mod (frames - 1), so the last frame of a recording is
        // not replayed. One frame alone needs its own case, as the divisor would be 0.
        QTest::newRow("one frame") << 1 << QList<int>{0, 0, 0, 0};
        QTest::newRow("two frames") << 2 << QList<int>{0, 0, 0, 0};
        QTest::newRow("three frames") << 3 << QList<int>{1, 0, 1, 0};
        // With four frames the divisor is 3: indices 0, 1, 2 and 3 give 1, 2, 0 and 1.
        QTest::newRow("four frames") << 4 << QList<int>{1, 2, 0, 1};
    }

    void recordedFrameFollowsTheFrameIndex()
    {
        QFETCH(int, framesInFile);
        QFETCH(QList<int>, recorded);
        KdlUnit unit(QStringLiteral("kdl:replay"), QString());
        StreamDescriptor stream = makeStream(4, 2, -1.0f);
        stream.settings.offsetSamples = 3;
        MemorySource memory(framesInFile);
        for (int index = 0; index < recorded.size(); ++index) {
            const QByteArray frame = unit.buildFrame({&stream}, memory.source, quint32(index), 0, 0, 0);
            QVERIFY2(samplesMatch(frame.constData(), recorded.at(index)), qPrintable(QString::number(index)));
        }
    }

    void channelsOutsideTheRecordingStayZero_data()
    {
        QTest::addColumn<float>("rowOffset");
        QTest::addColumn<int>("offsetSamples");
        QTest::addColumn<QList<bool>>("filled"); // per channel of three
        QTest::newRow("inside") << 0.0f << 0 << QList<bool>{true, true, true};
        // Channel c reads row 4 + offset + c. An offset of 2 gives rows 6, 7 and 8, and row 8 is
        // outside; -5 gives -1, 0 and 1, so there the first channel is outside.
        QTest::newRow("last channel below the last row") << 2.0f << 0 << QList<bool>{true, true, false};
        QTest::newRow("above the first row") << -5.0f << 0 << QList<bool>{false, true, true};
        // Four points from column 13 would need columns 13 to 16, but the last is 15. A channel
        // that doesn't fit as a whole gets no samples, not a part of them.
        QTest::newRow("past the end of a row") << 0.0f << columns - 3 << QList<bool>{false, false, false};
        QTest::newRow("negative column") << 0.0f << -1 << QList<bool>{false, false, false};
        QTest::newRow("row offset not a number") << float(qQNaN()) << 0 << QList<bool>{false, false, false};
    }

    void channelsOutsideTheRecordingStayZero()
    {
        QFETCH(float, rowOffset);
        QFETCH(int, offsetSamples);
        QFETCH(QList<bool>, filled);
        KdlUnit unit(QStringLiteral("kdl:bounds"), QString());
        StreamDescriptor stream = makeStream(4, 3, rowOffset);
        stream.settings.offsetSamples = offsetSamples;
        MemorySource memory(1);
        const QByteArray frame = unit.buildFrame({&stream}, memory.source, 0, 0, 0, 0);
        for (int channel = 0; channel < 3; ++channel) {
            // Samples of the three channels begin at 256 + 3 * 16 = 304, with 4 * 2 = 8 bytes
            // each. Any nonzero byte counts as filled.
            const QByteArray samples = frame.mid(256 + 3 * 16 + channel * 8, 8);
            QCOMPARE(samples != QByteArray(8, '\0'), filled.at(channel));
        }

        // start() refuses such a stream instead of replaying zeros.
        const bool fits = !filled.contains(false);
        // The runner reads the data file from init(), which has the same rows and columns as the
        // source in memory, so the same offsets fit or fail.
        KdlUnit runner(QStringLiteral("kdl:bounds"), QString());
        runner.addStream(stream);
        runner.updateStream(0, stream.settings);
        runner.recomputeFrameSize();
        runner.setRingSize(2);
        QCOMPARE(codeOf([&] { runner.start(); }), fits ? 0 : int(InternalError));
        QCOMPARE(runner.isRunning(), fits);
    }

    void whatTheHeaderCannotCarryIsRefused_data()
    {
        QTest::addColumn<quint32>("sampleCount");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("accepted");
        // The sample count has 21 bits in the header and the channel count 11, so 0x1FFFFF and
        // 0x7FF are the largest values that survive.
        QTest::newRow("largest sample count") << 0x1FFFFFu << 1 << true;
        QTest::newRow("sample count of 2^21") << 0x200000u << 1 << false;
        // Cut to 21 bits this would read as 4, a believable count, so the check has to look at the
        // full value.
        QTest::newRow("sample count of 2^21 + 4") << 0x200004u << 1 << false;
        QTest::newRow("largest channel count") << 4u << 0x7FF << true;
        QTest::newRow("channel count of 2^11") << 4u << 0x800 << false;
    }

    void whatTheHeaderCannotCarryIsRefused()
    {
        QFETCH(quint32, sampleCount);
        QFETCH(int, channels);
        QFETCH(bool, accepted);
        KdlUnit unit(QStringLiteral("kdl:header"), QString());
        QCOMPARE(codeOf([&] { unit.addStream(makeStream(sampleCount, channels)); }), accepted ? 0 : int(InternalError));
        // A refused stream must not stay in the list.
        QCOMPARE(unit.streams().size(), accepted ? 1 : 0);
    }

    void badDataFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "missing": no file
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QByteArray("missing") << int(InternalError);
        QTest::newRow("empty") << QByteArray() << int(InternalError);
        QTest::newRow("shorter than the header") << QByteArray(8, '\1') << int(FileError);
        QTest::newRow("no rows") << unitDataHeader(0, columns, 1) << int(FileError);
        QTest::newRow("negative columns") << unitDataHeader(rows, -16, 1) << int(FileError);
        QTest::newRow("no frames") << unitDataHeader(rows, columns, 0) << int(FileError);
        QByteArray liar = unitData(rows, columns, 4);
        // Byte 8 of the header holds the frame count. It now says 5 while the bytes that follow
        // hold 4 frames.
        qToLittleEndian<qint32>(5, liar.data() + 8);
        QTest::newRow("frame count beyond the file") << liar << int(FileError);
        // 65536 * 65536 samples of two bytes make 8 GiB. In 32 bits the product of rows and
        // columns would wrap to 0, so the size must be computed in a wider type.
        QTest::newRow("frame beyond 2 GiB") << unitDataHeader(65536, 65536, 1) + QByteArray(64, '\0') << int(FileError);
        QTest::newRow("well-formed") << unitData(rows, columns, 4) << 0;
    }

    void badDataFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        const QString path = kdlUnitDataFile();
        QFile::remove(path);
        if (bytes != "missing")
            QVERIFY(writeBytes(path, bytes));
        // Counted before the unit exists, so a thread left behind by a failed start() shows up as
        // a difference.
        const int threadsBefore = threadCount();
        auto unit = makeUnit(2);
        QCOMPARE(codeOf([&] { unit->start(); }), code);
        QCOMPARE(unit->isRunning(), code == 0);
        if (code != 0) {
            QCOMPARE(threadCount(), threadsBefore);
            QVERIFY(!unit->dataSource().file.isOpen());
        }
    }

    void replaysNumberedFramesToAReader()
    {
        auto unit = makeUnit(2);
        const int frames = 5; // more than the recording holds, fewer than the ring
        unit->start();
        QCOMPARE(unit->dataSource().framesInFile, 4);

        bool headersMatch = true;
        bool samplesAreRecorded = true;
        qint64 firstElapsed = -1;
        std::atomic<bool> attached{false};
        std::thread reader([&] {
            // This first read attaches the reader before any frame is triggered; the main thread
            // waits for the flag below.
            unit->frame(1);
            attached = true;
            QDeadlineTimer deadline(timeoutMs);
            for (qint64 n = 1; n <= frames && !deadline.hasExpired();) {
                const FramePointer frame = unit->frame(n);
                // An empty pointer means that frame n is not written yet; n stays the same and is
                // tried again until the deadline.
                if (!frame) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                const QByteArray bytes(frame.data, unit->frameSize());
                // Readers count frames from 1 while the header counts from 0, so frame 1 carries
                // the number 0.
                headersMatch = headersMatch && word(bytes, 0) == quint32(n - 1) && word(bytes, 4) == 1;
                samplesAreRecorded = samplesAreRecorded && samplesMatch(frame.data, int(n % 3)); // (n-1+1) mod 3
                if (n == 1)
                    firstElapsed = qFromLittleEndian<qint64>(frame.data + 32);
                ++n;
            }
            unit->releaseFramesUpTo(0);
        });
        QTRY_VERIFY_WITH_TIMEOUT(attached.load(), timeoutMs);
        for (int i = 0; i < frames; ++i)
            unit->trigger();
        // The lambda gathers its results in plain variables, which may be read here only once
        // join() has returned. QVERIFY inside the lambda would just leave the lambda.
        reader.join();
        QCOMPARE(unit->frameCount(), qint64(frames));
        QVERIFY(headersMatch);
        QVERIFY(samplesAreRecorded);
        QCOMPARE(firstElapsed, 0);

        unit->stop();
        QTRY_COMPARE_WITH_TIMEOUT(unit->status(), int(RegisteredObject::Idle), timeoutMs);
        QVERIFY(!unit->dataSource().file.isOpen()); // the file is open only during a run
    }

    void framesArePaced_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("rate");
        QTest::addColumn<double>("minDuration"); // per channel; the unit has two
        QTest::addColumn<int>("atLeastMs");
        // A rate of 50 per second means a period of 20 ms, and no shortest cycle is set.
        QTest::newRow("mode 1 paces to the rate") << 1 << 50.0f << 0.0 << 20;
        // Two channels of 0.015 s each need a cycle of 30 ms, far longer than the 1 ms period that
        // the rate alone would give.
        QTest::newRow("mode 2 keeps the shortest cycle") << 2 << 1000.0f << 0.015 << 30;
        QTest::newRow("mode 1, cycle longer than the period") << 1 << 1000.0f << 0.015 << 30;
    }

    void framesArePaced()
    {
        QFETCH(int, mode);
        QFETCH(float, rate);
        QFETCH(double, minDuration);
        QFETCH(int, atLeastMs);
        auto unit = makeUnit(mode);
        StreamSettings settings = unit->streams().at(0)->settings;
        settings.minDuration = minDuration;
        unit->updateStream(0, settings);
        // Comes after updateStream() so that the shortest cycle is worked out from the new
        // duration.
        unit->refreshTiming();
        QCOMPARE(unit->minCycleMs(), minDuration > 0 ? 30 : 0);
        unit->setRate(rate);
        unit->start();
        const int frames = 4;
        for (int i = 0; i < frames; ++i)
            unit->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(frames), timeoutMs);
        // The elapsed field is whole milliseconds; a sleep never ends early, but the
        // truncations on either side may lose one.
        for (int n = 2; n <= frames; ++n) {
            const FramePointer frame = unit->frame(n);
            QVERIFY(frame);
            const qint64 elapsed = qFromLittleEndian<qint64>(frame.data + 32);
            QVERIFY2(elapsed >= atLeastMs - 1, qPrintable(QStringLiteral("frame %1: %2 ms").arg(n).arg(elapsed)));
        }
        unit->releaseFramesUpTo(0);
    }

    void pauseKeepsFramesUncounted()
    {
        auto unit = makeUnit(2);
        unit->start();
        unit->pause();
        unit->trigger();
        unit->trigger();
        // Gives a unit that ignored the pause time to write the frames, so the count of 0 below
        // means something.
        QTest::qWait(40);
        QCOMPARE(unit->frameCount(), 0);
        unit->resume();
        // The two triggers given during the pause are not lost: both frames come after resume().
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 2, timeoutMs);
    }

    void eventDrivenModesCountEachFrameOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 3, with late frames") << 3;
        QTest::newRow("mode 5") << 5;
    }

    void eventDrivenModesCountEachFrameOnce()
    {
        QFETCH(int, mode);
        // The draw that first finds a frame late; that frame waits for the 300 ms time-out.
        QRandomGenerator draws(KdlUnit::randomSeed);
        int lateFrame = 0;
        while (draws.generateDouble() < KdlUnit::onTimeChance)
            ++lateFrame;
        // Keeps the wanted count at 41 or less, below the limit of 60 checked later and the 64
        // slots of the ring.
        QVERIFY(lateFrame < 40);
        const qint64 wanted = mode == 3 ? lateFrame + 2 : 12;

        auto unit = makeUnit(mode, 64);
        UnitConfig config;
        config.allowRestart = 1;
        unit->setConfig(config);
        StreamSettings settings = unit->streams().at(0)->settings;
        settings.minDuration = 0.0025; // a cycle of at least 5 ms
        unit->updateStream(0, settings);
        unit->refreshTiming();
        // No trigger() follows: in these modes the frames come without it.
        unit->start();
        QTRY_VERIFY_WITH_TIMEOUT(unit->frameCount() >= wanted, 5000);
        unit->pause();
        // At most the frame after the count is still written; the ring holds 64.
        const qint64 count = unit->frameCount();
        QVERIFY(count < 60);
        for (qint64 n = 1; n <= count; ++n) {
            const FramePointer frame = unit->frame(n);
            QVERIFY(frame);
            // Numbers without a gap or a repeat show that each frame was counted once, even after
            // a time-out.
            QCOMPARE(qFromLittleEndian<quint32>(frame.data), quint32(n - 1));
            if (mode == 3 && n == lateFrame + 1)
                QVERIFY(qFromLittleEndian<qint64>(frame.data + 32) >= 299);
        }
        unit->releaseFramesUpTo(0);
    }

    void shortenedDataFileReplaysZeros()
    {
        // Recorded frames of 16 KiB: the samples replayed lie pages beyond the cut.
        const int wideColumns = 8192;
        // A row takes 8192 * 2 bytes = 16 KiB, so row 3, the first one replayed, starts 48 KiB
        // into its recorded frame.
        QVERIFY(writeBytes(kdlUnitDataFile(), unitData(rows, wideColumns, 4)));
        auto unit = makeUnit(2, 2);
        unit->start();
        // Gives an empty array if the frame is missing or its slot holds another number. Both
        // checks below fail on that, so a stale slot can't pass for the right frame.
        const auto samplesOf = [&](qint64 n) {
            const FramePointer frame = unit->frame(n);
            if (!frame || qFromLittleEndian<quint32>(frame.data) != quint32(n - 1))
                return QByteArray();
            return QByteArray(frame.data + KdlUnit::blockHeaderSize + 2 * KdlUnit::channelHeaderSize, 2 * 2 * 4);
        };
        // The first two frames fill both ring slots with samples; the zeros after the cut
        // must replace them when the slots are used again.
        unit->trigger();
        unit->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 2, timeoutMs);
        for (qint64 n = 1; n <= 2; ++n) {
            const QByteArray samples = samplesOf(n);
            QVERIFY(!samples.isEmpty() && samples != QByteArray(samples.size(), '\0'));
        }
        // The reader lets go of both frames (a later read attaches it again).
        unit->releaseFramesUpTo(0);
        // The unit is still running, so the file shrinks to its bare header while the source has
        // it open.
        QVERIFY(QFile::resize(kdlUnitDataFile(), UnitDataSource::headerSize));
        unit->trigger();
        unit->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 4, timeoutMs);
        for (qint64 n = 3; n <= 4; ++n)
            QCOMPARE(samplesOf(n), QByteArray(2 * 2 * 4, '\0'));
        unit->releaseFramesUpTo(0);
    }

    void startSizesFramesToTheStreams()
    {
        auto unit = makeUnit(2);
        const int firstSize = unit->frameSize();
        unit->addStream(makeStream(8, 3)); // no recomputeFrameSize() after it
        unit->start();
        // start() has to compute the size again: 304 bytes for the first stream and 256 + (8 * 2 +
        // 16) * 3 = 352 for the second, 656 in all. With the old size the second block would not
        // fit.
        QCOMPARE(unit->frameSize(), firstSize + unit->frameBufferSize(1));
        unit->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 1, timeoutMs);
        const FramePointer frame = unit->frame(1);
        QVERIFY(frame);
        // The second stream's block is whole: its header names it and its channel count.
        QCOMPARE(qFromLittleEndian<quint32>(frame.data + firstSize + 16), 3u | (1u << 11));
        QVERIFY(samplesMatch(frame.data, 1));
        unit->releaseFramesUpTo(0);
    }

    void destructionEndsWhileAReaderPolls()
    {
        auto unit = std::make_unique<UnitWithHook>();
        unit->addStream(makeStream(4, 1));
        unit->recomputeFrameSize();
        unit->setRingSize(4);
        unit->setMode(0);
        unit->setRate(1000);
        unit->start();
        // Declared after the unit and so destroyed before it if the test returns early, because it
        // works on a reference to the unit.
        PollingReader reader(*unit);
        // Two frames read prove that the reader is attached when the destruction begins.
        QTRY_VERIFY_WITH_TIMEOUT(reader.frames() >= 2, timeoutMs);
        QVERIFY(destructionEndsWhilePolled(unit, reader, timeoutMs));
    }

    void configAndValuesReachTheHeader()
    {
        auto unit = makeUnit(2);
        UnitConfig config;
        config.valueAInitial = 11;
        config.valueBInitial = -22;
        unit->setConfig(config);
        int a = 0;
        int b = 0;
        // The initial values of the configuration are current at once, before any start().
        unit->values(&a, &b);
        QCOMPARE(a, 11);
        QCOMPARE(b, -22);
        const int newB = 33;
        // A null pointer leaves that value as it is, so A keeps 11 while B becomes 33. The reads
        // below skip a null target in the same way.
        unit->setValues(nullptr, &newB);
        unit->setValues(nullptr, nullptr);
        unit->values(&a, nullptr);
        unit->values(nullptr, &b);
        QCOMPARE(a, 11);
        QCOMPARE(b, 33);

        unit->start();
        unit->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), 1, timeoutMs);
        const FramePointer frame = unit->frame(1);
        // The header takes the values current at the time of the frame, not the initial ones: B is
        // 33 and not -22.
        QCOMPARE(qFromLittleEndian<qint32>(frame.data + 8), 11);
        QCOMPARE(qFromLittleEndian<qint32>(frame.data + 12), 33);
        unit->releaseFramesUpTo(0);
    }

    void unitFileNameSetsTheSampleWidth()
    {
        // The file name alone decides: this one name gives 32-bit samples, the other name 16-bit
        // ones.
        QCOMPARE(KdlUnit(QStringLiteral("kdl:w"), QLatin1String(KdlUnit::wideSampleFileName)).sampleBits(), 32);
        QCOMPARE(KdlUnit(QStringLiteral("kdl:n"), QStringLiteral("narrow.kdu")).sampleBits(), 16);
    }

private:
    // Holds the data file for all tests; the directory is removed together with the test object.
    QTemporaryDir m_directory;
};

QTEST_GUILESS_MAIN(TestKdlUnit)
#include "tst_kdlunit.moc"
