// A file's worker node bound to a replay unit running on its own thread: every receiver
// gets every frame once and in order, then the end of the data; the unit goes idle; a
// receiver that dies stops receiving; an element of an unbound node releases nothing.

#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "model/worker/replayunit.h"
#include "model/worker/unitport.h"

#include "base/handover.h"
#include "base/tests/unitfixtures.h"
#include "model/worker/tests/workertestsupport.h"

#include <QThread>

#include <mutex>

using namespace documenttest;
using namespace workertest;

namespace {

const int replayTimeoutMs = 10000;
// Far above what a close takes, far below the update cycle's give-up on a unit that does
// not stop.
const int closeLimitMs = 10000;

} // namespace

class TestFileWorker : public Fixture
{
    Q_OBJECT

private:
    std::unique_ptr<ReplayUnit> makeUnit(const QString& name, qint64 frames)
    {
        const QString dataFile = pathOf(QStringLiteral("worker.kdu"));
        if (!QFileInfo::exists(dataFile))
            writeBytes(dataFile, unitData(8, 16, 4));
        auto unit = std::make_unique<ReplayUnit>(name, dataFile);
        ThreadedUnitPort port(unit.get());
        port.setScanStreams({{4, 2}});
        unit->recomputeFrameSize();
        unit->setRingSize(4);
        port.setMode(0);
        port.setTiming(2000.0f);
        unit->setFrameLimit(frames);
        return unit;
    }

private slots:
    void receiversGetEveryFrameOnceInOrder()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = makeUnit(QStringLiteral("replay:order"), 40);

        FrameRecorder local;
        FrameRecorder remote;
        QThread remoteThread;
        remote.moveToThread(&remoteThread);
        remoteThread.start();
        QVERIFY(worker->connectFrameReceiver(&local, SLOT(takeFrame(hmi::model::ChainHandle))));
        QVERIFY(worker->connectFrameReceiver(&local, "takeFrame"));
        QVERIFY(worker->connectFrameReceiver(&remote, SLOT(takeFrame(hmi::model::ChainHandle))));
        QVERIFY(!worker->connectFrameReceiver(&local, "noSuchMember"));

        worker->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("file-1"));
        QCOMPARE(unit->text(), QStringLiteral("file-1"));
        unit->start();
        QTRY_VERIFY_WITH_TIMEOUT(local.ended() && remote.ended(), replayTimeoutMs);
        QCOMPARE(local.ids(), framesThenEnd(40));
        QCOMPARE(remote.ids(), framesThenEnd(40));
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), replayTimeoutMs);
        QVERIFY(worker->currentFrame().isEmpty());

        remoteThread.quit();
        remoteThread.wait();
        worker->bindUnit(nullptr, QString());
        QVERIFY(unit->text().isEmpty());
        removeFile(file);
    }

    // A frame kept by a receiver holds the producer at the ring's end; letting it go
    // lets the run finish.
    void keptFrameHoldsTheRun()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = makeUnit(QStringLiteral("replay:kept"), 30);
        unit->withholdFrom(5);
        worker->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("file-2"));
        unit->start();
        QTRY_COMPARE_WITH_TIMEOUT(worker->currentFrame().id(), quint64(5), replayTimeoutMs);
        ChainHandle kept = worker->currentFrame();
        const char* bytes = *kept.frameSlot();
        QVERIFY(bytes);
        const QByteArray before(bytes, unit->frameSize());
        unit->withholdFrom(-1);
        QTest::qWait(100);
        QVERIFY(worker->currentFrame().id() < kept.id() + 4);
        QCOMPARE(QByteArray(bytes, unit->frameSize()), before);
        kept.reset();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), replayTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!unit->hasThread(), replayTimeoutMs);
        removeFile(file);
    }

    void deadReceiverIsDropped()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = makeUnit(QStringLiteral("replay:dead"), 200);
        unit->setPaceMs(1);
        auto receiver = std::make_unique<FrameRecorder>();
        QVERIFY(worker->connectFrameReceiver(receiver.get(), "takeFrame"));
        worker->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("file-3"));
        unit->start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver->ids().size() >= 3, replayTimeoutMs);
        receiver.reset();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), replayTimeoutMs);
        QVERIFY(!worker->disconnectFrameReceiver(receiver.get(), "takeFrame"));
        removeFile(file);
    }

    // A frame the unit counts but cannot give ends the pass and keeps the head; only a
    // count of 0 ends the data.
    void missingFrameEndsThePass()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto owned = std::make_unique<ScriptedPort>();
        ScriptedPort* port = owned.get();
        worker->bindUnit(std::move(owned), QStringLiteral("scripted"));
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));

        port->count = 5;
        port->readableUpTo = 2;
        worker->pumpFrames();
        QCOMPARE(worker->currentFrame().id(), quint64(2));
        port->readableUpTo = 5;
        worker->pumpFrames();
        QCOMPARE(worker->currentFrame().id(), quint64(5));
        QCoreApplication::sendPostedEvents(&receiver, FrameEvent::frameEventType);
        QCOMPARE(port->released, (std::vector<qint64>{1, 2, 3, 4}));
        port->count = 0;
        worker->pumpFrames();
        worker->pumpFrames();
        QVERIFY(worker->currentFrame().isEmpty());
        // The reader stays attached while the end of the data is held.
        QCOMPARE(port->released, (std::vector<qint64>{1, 2, 3, 4, 5}));
        QCoreApplication::sendPostedEvents(&receiver, FrameEvent::frameEventType);
        QCOMPARE(receiver.ids(), framesThenEnd(5));
        QCOMPARE(port->released, (std::vector<qint64>{1, 2, 3, 4, 5, 0}));
        removeFile(file);
    }

    // A receiver of another thread that cut its own signals (as a stopping view worker
    // does) goes without the node hearing of it. Nothing is posted to where it was, and a
    // receiver made later at the same address gets its frames.
    void receiverGoneUnheardIsForgotten()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto owned = std::make_unique<ScriptedPort>();
        ScriptedPort* port = owned.get();
        worker->bindUnit(std::move(owned), QStringLiteral("scripted"));
        QThread remoteThread;
        remoteThread.start();
        alignas(FrameRecorder) unsigned char place[sizeof(FrameRecorder)];
        const auto makeRemote = [&] {
            auto* receiver = new (place) FrameRecorder;
            receiver->moveToThread(&remoteThread);
            return receiver;
        };
        // The place is made again on this thread after the blocking call, whose wait the
        // thread sanitizer cannot see: the hand-back is marked.
        const auto destroyOnItsThread = [](FrameRecorder* receiver) {
            QMetaObject::invokeMethod(
                receiver,
                [receiver] {
                    receiver->~FrameRecorder();
                    hmi::handOverRelease(receiver);
                },
                Qt::BlockingQueuedConnection);
            hmi::handOverAcquire(receiver);
        };

        FrameRecorder* first = makeRemote();
        QVERIFY(worker->connectFrameReceiver(first, "takeFrame"));
        port->count = 2;
        port->readableUpTo = 2;
        worker->pumpFrames();
        QTRY_COMPARE(first->ids(), (std::vector<quint64>{1, 2}));
        first->disconnect();
        destroyOnItsThread(first);
        port->count = 3;
        port->readableUpTo = 3;
        worker->pumpFrames();

        FrameRecorder* second = makeRemote();
        QVERIFY(worker->connectFrameReceiver(second, "takeFrame"));
        port->count = 5;
        port->readableUpTo = 5;
        worker->pumpFrames();
        QTRY_COMPARE(second->ids(), (std::vector<quint64>{4, 5}));
        destroyOnItsThread(second);
        remoteThread.quit();
        remoteThread.wait();
        worker->bindUnit(nullptr, QString());
        removeFile(file);
    }

    // Start, stop, rebinding and closing, over and over while frames flow: nothing hangs
    // and every run's frames arrive in order.
    void startStopAndCloseWhileFramesFlow()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        int cycle = 0;
        auto unit = makeUnit(QStringLiteral("replay:loop"), 0);
        // At least two files, however loaded the machine.
        while (elapsed.elapsed() < 2000 || cycle < 6) {
            FileNode* file = addFile();
            FileWorkerNode* worker = file->worker();
            FrameRecorder receiver;
            QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
            for (int run = 0; run < 3; ++run, ++cycle) {
                worker->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("loop"));
                unit->start();
                QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 2, replayTimeoutMs);
                if (cycle % 2 == 0) {
                    unit->stop();
                    QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), replayTimeoutMs);
                }
                const std::vector<quint64> ids = receiver.ids();
                for (size_t k = 1; k < ids.size(); ++k)
                    QVERIFY(ids[k] == 0 || ids[k] == ids[k - 1] + 1);
                if (run < 2)
                    worker->bindUnit(nullptr, QString());
                QCoreApplication::processEvents();
                receiver.clear();
            }
            // Closing the file with the unit still bound, perhaps still running, and not
            // stoppable by the file's update cycle (the file names no such device): the
            // close does not wait for the unit.
            QElapsedTimer closing;
            closing.start();
            removeFile(file);
            QVERIFY2(closing.elapsed() < closeLimitMs,
                     qPrintable(QStringLiteral("closing took %1 ms").arg(closing.elapsed())));
            QCoreApplication::processEvents();
        }
        unit->stop();
        QTRY_VERIFY_WITH_TIMEOUT(unit->status() == int(RegisteredObject::Idle), replayTimeoutMs);
        QVERIFY(cycle > 3);
    }

    // The value slots, called by name as connections reach them: two hand their value to
    // the bound replay unit's mode and mode value, the other two reach no unit, and none
    // reaches a unit that was let go.
    void unitValueSlots_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariant>("modeValue");
        QTest::newRow("unit value 1") << QByteArray("slotUnitValue1") << 0 << QVariant();
        QTest::newRow("forward A") << QByteArray("slotForwardA") << 7 << QVariant();
        QTest::newRow("forward B") << QByteArray("slotForwardB") << 0 << QVariant(7);
        QTest::newRow("unit value 2") << QByteArray("slotUnitValue2") << 0 << QVariant();
    }
    void unitValueSlots()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, mode);
        QFETCH(QVariant, modeValue);
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = makeUnit(QStringLiteral("replay:values"), 1);
        worker->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("values"));
        QVERIFY(QMetaObject::invokeMethod(worker, slot.constData(), Q_ARG(int, 7)));
        QCOMPARE(unit->mode(), mode);
        QCOMPARE(unit->auxiliaryHash().value(QStringLiteral("modeValue")), modeValue);

        worker->bindUnit(nullptr, QString());
        QVERIFY(QMetaObject::invokeMethod(worker, slot.constData(), Q_ARG(int, 9)));
        QCOMPARE(unit->mode(), mode);
        QCOMPARE(unit->auxiliaryHash().value(QStringLiteral("modeValue")), modeValue);
        removeFile(file);
    }

    void secondFileIsRefused()
    {
        FileNode* first = addFile();
        FileNode* second = addFile();
        auto unit = makeUnit(QStringLiteral("replay:shared"), 1);
        first->worker()->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("a"));
        try {
            second->worker()->bindUnit(std::make_unique<ThreadedUnitPort>(unit.get()), QStringLiteral("b"));
            QFAIL("a unit was bound to two files");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
        }
        QVERIFY(!second->worker()->boundUnit());
        removeFile(first);
        QVERIFY(unit->text().isEmpty());
        removeFile(second);
    }
};

QTEST_GUILESS_MAIN(TestFileWorker)
#include "tst_fileworker.moc"
