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

const int timeoutMs = 5000;

qint32 headerValue(const char* frame, int offset)
{
    return qFromLittleEndian<qint32>(frame + offset);
}

} // namespace

class TestReplayUnit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_directory;
    QString m_dataFile;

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
        QVERIFY(writeBytes(m_dataFile, unitData(8, 16, 4)));
    }

    // The reader holds frame 1: the producer fills the ring and waits, frame 1 keeps its
    // bytes; releasing frames lets it go on.
    void heldFramesAreNotOverwritten()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        unit->withholdFrom(1);
        unit->start();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(1), timeoutMs);
        const FramePointer first = unit->frame(1);
        QVERIFY(first);
        unit->withholdFrom(-1);
        QTest::qWait(100);
        QCOMPARE(unit->frameCount(), qint64(4));
        QCOMPARE(headerValue(first.data, 8), 100);
        QCOMPARE(headerValue(first.data, 12), 0);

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
        unit->setFrameLimit(10);
        unit->withholdFrom(3);
        unit->start();
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(3), timeoutMs);
        QTest::qWait(50);
        QCOMPARE(unit->frameCount(), qint64(3));
        unit->withholdFrom(-1);
        // Without a reader the run ends on its own after the limit.
        QTRY_COMPARE_WITH_TIMEOUT(unit->status(), int(RegisteredObject::Idle), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!unit->hasThread(), timeoutMs);
    }

    void portBindsOneFile()
    {
        Rig rig = makeRig();
        ReplayUnit* unit = rig.unit.get();
        ThreadedUnitPort* port = rig.port.get();
        port->attach(QStringLiteral("file-a"));
        port->attach(QStringLiteral("file-a"));
        try {
            port->attach(QStringLiteral("file-b"));
            QFAIL("a second file was bound");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
        }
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
        QCOMPARE(unit->streams().size(), 3);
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
        record.valueAInitial = 0x01020304;
        record.valueBEditable = 1;
        record.valueBInitial = -7;
        port->setEncoderRecord(record);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&unit->config()), int(sizeof(UnitConfig))),
                 QByteArray(reinterpret_cast<const char*>(&record), int(sizeof(UnitConfig))));
    }
};

QTEST_GUILESS_MAIN(TestReplayUnit)
#include "tst_replayunit.moc"
