// The replay unit behind the unit port: its frames carry the positions of their table
// row, a frame still read is never overwritten, the run ends after its frame limit, and
// the port's binding, stream layout and run settings record.

#include "model/worker/replayunit.h"
#include "model/worker/unitport.h"

#include "base/exception.h"
#include "base/tests/unitfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace hmi;
using namespace hmi::model;

namespace {

// An upper bound only: the polling macros return as soon as their condition holds, so a large
// value costs time just when a test fails.
const int timeoutMs = 5000;

// Reads four bytes as a signed little-endian number, whatever the host's byte order. There is no
// bounds check: the offset must leave four bytes inside the frame.
qint32 headerValue(const char* frame, int offset)
{
    return qFromLittleEndian<qint32>(frame + offset);
}

} // namespace

// Every test builds its own rig, so runs, rings and bindings do not carry over from one to the
// next. The data file is the one thing they share.
class TestReplayUnit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_directory;
    QString m_dataFile;

    // The port is built on a plain pointer to the unit. Members are destroyed in reverse order, so
    // the unit must stay declared first to outlive its port.
    struct Rig
    {
        std::unique_ptr<ReplayUnit> unit;
        std::unique_ptr<ThreadedUnitPort> port;
    };

    // A free-running unit with one stream of 4 points on 2 channels and a ring of 4.
    Rig makeRig()
    {
        Rig rig;
        rig.unit = std::make_unique<ReplayUnit>(QStringLiteral("replay:test"), m_dataFile);
        rig.port = std::make_unique<ThreadedUnitPort>(rig.unit.get());
        rig.port->setScanStreams({{4, 2}});
        rig.unit->recomputeFrameSize();
        rig.unit->setRingSize(4);
        rig.port->setMode(0);
        rig.port->setTiming(1000.0f);
        QVector<std::pair<int, int>> positions;
        // Row k holds 100 + k and -k, and frames count from 1, so frame n carries row n - 1: frame
        // 1 shows 100 and 0, frame 6 shows 105 and -5. A shifted row or swapped columns would show
        // at once.
        for (int k = 0; k < 64; ++k)
            positions.append({100 + k, -k});
        rig.unit->setPositionTable(positions);
        return rig;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
        m_dataFile = m_directory.filePath(QStringLiteral("replay.kdu"));
        // Written once before the tests; each rig opens it by its path, and the temporary
        // directory removes it at the end.
        QVERIFY(writeBytes(m_dataFile, unitData(8, 16, 4)));
    }

    // The reader holds frame 1: the producer fills the ring and waits, frame 1 keeps its
    // bytes; releasing frames lets it go on.
    void heldFramesAreNotOverwritten()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        // Set before the start, so the producer stops after frame 1 and the test can take hold of
        // that frame before the ring moves on. A value of -1 lifts the stop.
        unit->withholdFrom(1);
        unit->start();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(1), timeoutMs);
        const FramePointer first = unit->frame(1);
        QVERIFY(first);
        unit->withholdFrom(-1);
        // The ring fills and then waits for the held frame, however slow the machine.
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(4), timeoutMs);
        // The poll above returns the moment the count reaches 4. The extra wait gives a producer
        // that fails to stop time to run past it; a slow machine cannot make this check fail
        // wrongly.
        QTest::qWait(50);
        QCOMPARE(unit->frameCount(), qint64(4));
        // The row's first position lies at byte 8 of the frame, its second at byte 12.
        QCOMPARE(headerValue(first.data, 8), 100);
        QCOMPARE(headerValue(first.data, 12), 0);

        // Frames 1 and 2 give back their places in the ring of 4, so the producer can go on to
        // frame 2 + 4 = 6 and must wait there again.
        unit->releaseFramesUpTo(2);
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(6), timeoutMs);
        QTest::qWait(50);
        QCOMPARE(unit->frameCount(), qint64(6));
        const FramePointer sixth = unit->frame(6);
        QVERIFY(sixth);
        QCOMPARE(headerValue(sixth.data, 8), 105);
        QCOMPARE(headerValue(sixth.data, 12), -5);
        unit->releaseFramesUpTo(0);
        unit->stop();
    }

    void runEndsAfterItsLimitAndWithheldFramesWait()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        // More than the ring's 4 places, so the run must reuse them to reach its limit. This test
        // takes no frame, so nothing holds the producer back.
        unit->setFrameLimit(10);
        unit->withholdFrom(3);
        unit->start();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(3), timeoutMs);
        QTest::qWait(50);
        QCOMPARE(unit->frameCount(), qint64(3));
        unit->withholdFrom(-1);
        // Without a reader the run ends on its own after the limit.
        QTRY_COMPARE_WITH_TIMEOUT(unit->status(), int(RegisteredObject::Idle), timeoutMs);
        // Polled apart from the status, so the test does not rely on the thread being gone the
        // moment the unit turns idle.
        QTRY_VERIFY_WITH_TIMEOUT(!unit->hasThread(), timeoutMs);
    }

    void portBindsOneFile()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        ThreadedUnitPort* port = rig.port.get();
        port->attach(QStringLiteral("file-a"));
        // Attaching the bound file again is accepted; only a different name throws.
        port->attach(QStringLiteral("file-a"));
        try {
            port->attach(QStringLiteral("file-b"));
            QFAIL("a second file was bound");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
        }
        // One release undoes both attaches: bindings are not counted.
        port->release();
        QVERIFY(unit->text().isEmpty());
        port->attach(QStringLiteral("file-b"));
        QCOMPARE(unit->text(), QStringLiteral("file-b"));
    }

    void portLaysOutOneStreamPerScan()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        ThreadedUnitPort* port = rig.port.get();
        port->setScanStreams({{4, 3}, {6, 2}, {2, 1}});
        QCOMPARE(unit->streams().size(), 3);
        const int laws[] = {3, 2, 1};
        const quint32 samples[] = {4, 6, 2};
        // Each stream's row offset is the sum of the channel counts before it: 0, then 3, then 3 +
        // 2 = 5.
        const float rows[] = {0.0f, 3.0f, 5.0f};
        for (int scan = 0; scan < 3; ++scan) {
            QCOMPARE(unit->streams().at(scan)->channelCount(), laws[scan]);
            QCOMPARE(unit->streams().at(scan)->sampleCount, samples[scan]);
            QCOMPARE(unit->streams().at(scan)->rowOffset, rows[scan]);
        }
        // Above the channel limit nothing changes.
        try {
            port->setScanStreams({{4, 30}, {4, 3}});
            QFAIL("33 channels were bound");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(InternalError));
        }
        // Still the three streams from before: the refused layout must not have replaced even part
        // of them.
        QCOMPARE(unit->streams().size(), 3);
        // 30 + 2 = 32 channels is just within the limit that 30 + 3 = 33 exceeds.
        port->setScanStreams({{4, 30}, {4, 2}});
        QCOMPARE(unit->streams().size(), 2);
    }

    void portPassesTheRecordByteForByte()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        ThreadedUnitPort* port = rig.port.get();
        UnitConfig record;
        record.valueAEditable = 1;
        record.allowRestart = 1;
        // Four different bytes, so a swapped or shifted copy cannot compare equal.
        record.valueAInitial = 0x01020304;
        record.valueBEditable = 1;
        record.valueBInitial = -7;
        port->setEncoderRecord(record);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&unit->config()), int(sizeof(UnitConfig))),
                 QByteArray(reinterpret_cast<const char*>(&record), int(sizeof(UnitConfig))));
    }

    // The scans' records reach the unit's data hash as they are, in scan order or at
    // their scan's place; the unit's channel count and period factor come from it; a
    // prepare clears what the last run was given.
    void portKeepsTheScanRecordsForTheUnit()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        ThreadedUnitPort* port = rig.port.get();
        // A fresh rig reports these defaults until the hash holds values of its own.
        QCOMPARE(port->channelCount(), UnitPort::maxChannels);
        QCOMPARE(port->periodFactor(), 1.0);
        // This is a local copy: changes reach the unit only through setAuxiliaryHash, and later
        // entries are seen only by reading the hash again.
        QVariantHash data = unit->auxiliaryHash();
        data.insert(QStringLiteral("channelCount"), 16);
        data.insert(QStringLiteral("periodFactor"), 2.5);
        unit->setAuxiliaryHash(data);
        QCOMPARE(port->channelCount(), 16);
        QCOMPARE(port->periodFactor(), 2.5);

        ScanAcquisitionRecord first = initialAcquisitionRecord();
        ScanAcquisitionRecord second = first;
        // Makes the two records differ, so the order of the stored list can be checked.
        second.put<quint32>(22, 2);
        LawChannelRecord law;
        law.delay = 7;
        port->setScanRecord(first, {law});
        port->setScanRecord(second, {law, law});
        ScanSettingsRecord settings;
        settings.put<qint32>(0, 512);
        // Only scan 1 gets settings. The list still grows to two entries, with an invalid one
        // holding scan 0's place.
        port->setScanSettings(1, settings, {{QStringLiteral("gain"), 3}});
        port->setRunCount(4);
        port->setRunCount(2, 0.5);
        port->setModeValue(3);
        port->runAlternative();
        // Stopping leaves the records in the hash, as the checks below need; it is prepare that
        // removes them.
        port->stop();

        data = unit->auxiliaryHash();
        QCOMPARE(data.value(QStringLiteral("scanRecords")).toList(),
                 (QVariantList{first.toByteArray(), second.toByteArray()}));
        QCOMPARE(data.value(QStringLiteral("lawRecords")).toList(),
                 (QVariantList{lawRecordBytes({law}), lawRecordBytes({law, law})}));
        const QVariantList scanSettings = data.value(QStringLiteral("scanSettings")).toList();
        QCOMPARE(scanSettings.size(), 2);
        QVERIFY(!scanSettings[0].isValid());
        QCOMPARE(scanSettings[1].toByteArray(), settings.toByteArray());
        QCOMPARE(data.value(QStringLiteral("scanIds")).toList().at(1).toHash().value(QStringLiteral("gain")), QVariant(3));
        // Each call adds its own list, with one value or two depending on whether the second
        // argument was given.
        QCOMPARE(data.value(QStringLiteral("runCounts")).toList(),
                 (QVariantList{QVariantList{4}, QVariantList{2, 0.5}}));
        QCOMPARE(data.value(QStringLiteral("modeValue")), QVariant(3));
        QCOMPARE(data.value(QStringLiteral("alternative")), QVariant(true));
        // The stream limit itself is already out of range as a scan index.
        QVERIFY_EXCEPTION_THROWN(port->setScanSettings(ThreadedObject::maxStreams, settings, {}), Exception);

        port->prepare();
        data = unit->auxiliaryHash();
        for (const char* key : {"scanRecords", "lawRecords", "scanSettings", "scanIds", "runCounts", "modeValue"})
            QVERIFY2(!data.contains(QLatin1String(key)), key);
        // The unit's own properties are not part of a run, so they survive the prepare.
        QCOMPARE(data.value(QStringLiteral("channelCount")), QVariant(16));
    }
};

QTEST_GUILESS_MAIN(TestReplayUnit)
#include "tst_replayunit.moc"
