// A file's worker driven through its configuration: the device reference binds a replay
// unit, the run state starts, records and stops it, the recording holds every frame and
// is saved at the end of the data; stop, restart and close looped while frames flow;
// the device and binding edge cases; the records handed to the unit; and the cycle's
// rules: one cycle for many requests, no unit call under the tree lock, restarts from
// other threads run in the node's thread. Also the node's small parts: the peak meter,
// the cycle timer, the item lists, the view framework's companion and collectFromIds.

#include "model/config/devicedefinitions.h"
#include "model/config/scankinds.h"
#include "model/config/scannode.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/encoderpositionnode.h"
#include "model/worker/collectfromids.h"
#include "model/worker/modelworkerthread.h"
#include "model/worker/peakintervalmeter.h"
#include "model/worker/replayunit.h"
#include "model/worker/scanrecords.h"
#include "model/worker/tests/workertestsupport.h"
#include "model/worker/unitrecords.h"
#include "model/worker/viewfilecompanion.h"

#include "base/tests/unitfixtures.h"
#include "param/deventry.h"
#include "param/paramref.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

using namespace documenttest;
using namespace workertest;

namespace {

const int timeoutMs = 20000;

void setRunState(FileWorkerNode* worker, int state)
{
    ParamSysLocker locker(false);
    worker->runState()->setValue(state);
}

// A device entry of that name, the file's device.
DevEntry* chooseDevice(FileNode* file, const QString& name, bool offline = false, int origin = 0)
{
    ParamSysLocker locker(false);
    auto* entry = dynamic_cast<DevEntry*>(devSection()->addElement(name, QString()));
    entry->offline.setValue(offline);
    entry->origin.setValue(origin);
    file->config()->inspection()->devReference()->setChildName(name);
    return entry;
}

// A new file whose device is a scripted unit in the given state, bound by the update
// cycle; port is null when the binding did not come.
struct ScriptedFile
{
    FileNode* file = nullptr;
    FileWorkerNode* worker = nullptr;
    ScriptedPort* port = nullptr;
};

ScriptedFile scriptedFile(int unitState = 0, int channels = UnitPort::maxChannels)
{
    auto owned = std::make_shared<std::unique_ptr<ScriptedPort>>(std::make_unique<ScriptedPort>());
    ScriptedPort* port = owned->get();
    port->unitState = unitState;
    port->channels = channels;
    FileWorkerNode::setUnitFinder([owned](const QString&) -> std::unique_ptr<UnitPort> { return std::move(*owned); });
    ScriptedFile made;
    made.file = addFile();
    made.worker = made.file->worker();
    chooseDevice(made.file, QStringLiteral("scripted"));
    if (QTest::qWaitFor([&made, port] { return made.worker->boundUnit() == port; }, timeoutMs))
        made.port = port;
    return made;
}

// Whether call a comes before call b in the port's log (each at its first time).
bool callsInOrder(const ScriptedPort* port, const QStringList& order)
{
    auto from = port->calls.begin();
    for (const QString& call : order) {
        from = std::find(from, port->calls.end(), call);
        if (from == port->calls.end())
            return false;
    }
    return true;
}

int callCount(const ScriptedPort* port, const char* call)
{
    return int(std::count(port->calls.begin(), port->calls.end(), QLatin1String(call)));
}

// A replay unit whose data file fits the file's scans (one conventional scan is added
// when there is none).
std::unique_ptr<ReplayUnit> replayUnitFor(FileNode* file, const QString& name, const QString& dataFile,
                                          qint64 frames)
{
    ConfigNode* config = file->config();
    {
        ParamSysLocker locker(false);
        if (config->scans()->children().isEmpty())
            config->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
    }
    int laws = 0;
    quint32 points = 1;
    for (const ScanStreamSpec& stream : scanStreams(*config->scans())) {
        laws += stream.laws;
        points = qMax(points, stream.sampleCount);
    }
    writeBytes(dataFile, unitData(2 * laws + 2, int(points), 4));
    auto unit = std::make_unique<ReplayUnit>(name, dataFile);
    unit->setFrameLimit(frames);
    return unit;
}

// Frame k of the unit's run stands at position 1000 (k + 1) of the scan axis, and the unit
// runs free: with no timing value it does not wait for a frame per frame handed back.
void runFreeOverPositions(FileNode* file, ReplayUnit& unit, int rows)
{
    QVector<std::pair<int, int>> positions;
    for (int k = 0; k < rows; ++k)
        positions.append({1000 * (k + 1), 0});
    unit.setPositionTable(positions);
    ParamSysLocker locker(false);
    file->config()->inspection()->listedValue()->setValue(std::numeric_limits<double>::quiet_NaN());
}

// The file's recorder takes nothing from its queue while held is set.
void holdRecorder(FileWorkerNode* worker, std::atomic<bool>& held)
{
    QMetaObject::invokeMethod(
        worker->recorder(),
        [&held] {
            while (held.load())
                QThread::msleep(1);
        },
        Qt::QueuedConnection);
}

std::vector<qint64> blockIdsUpTo(qint64 count)
{
    std::vector<qint64> ids;
    for (qint64 k = 0; k < count; ++k)
        ids.push_back(k);
    return ids;
}

// A companion of the view library's kind.
class OtherCompanion : public ViewFileCompanion
{
    Q_OBJECT
public:
    using ViewFileCompanion::ViewFileCompanion;
};

QObject* makeOtherCompanion(FileWorkerNode* worker)
{
    return new OtherCompanion(worker);
}

class IdTable : public hmi::param::Param, public IdListing
{
public:
    using Param::Param;
    QVariant idOf(const hmi::param::Param* element) const override { return element->objectName().size() * 10; }
};

} // namespace

class TestWorkerCycle : public Fixture
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FileWorkerNode::setUnitFinder(nullptr);
        setViewFileCompanionCreator(nullptr);
        Fixture::cleanup();
    }

    // Run state 3: the unit is bound, configured and started, every frame reaches the
    // receiver once and in order and is recorded at 0 .. N-1, the end of the data saves
    // the recording and the run state goes back to 0.
    void recordsEveryFrame()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = replayUnitFor(file, QStringLiteral("replay:record"), pathOf(QStringLiteral("record.kdu")), 25);
        chooseDevice(file, QStringLiteral("replay:record"));
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        QSignalSpy configured(worker, &FileWorkerNode::signalConfigured);
        QSignalSpy messages(worker, &FileWorkerNode::signalMessage);

        setRunState(worker, FileWorkerNode::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QCOMPARE(receiver.ids(), framesThenEnd(25));
        QCOMPARE(unit->text(), file->objectName());
        QTRY_VERIFY_WITH_TIMEOUT(worker->recorder()->isUnprepared(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!file->scratchStore()->isOpen(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(worker->runState()->value(), int(FileWorkerNode::Stopped), timeoutMs);
        QCOMPARE(configured.count(), 1);
        QCOMPARE(messages.count(), 0);

        ValueStore saved(file->scratchFileName(), ValueStore::ReadOnly);
        const QList<qint64> ids = sortedBlockIds(saved);
        QCOMPARE(std::vector<qint64>(ids.begin(), ids.end()), blockIdsUpTo(25));
        QCOMPARE(saved.readBlock(24).size(), unit->frameSize());
        QVERIFY(saved.value(QLatin1String(FileNode::Keys::config)).isValid());
        removeFile(file);
        QVERIFY(unit->text().isEmpty());
    }

    // The run's data has ended and the recording with it, but the unit's thread waits for
    // the end's last holder: a cycle meanwhile leaves the recording alone. Arming a new one
    // there replaced the file's scratch store, deleting what was just recorded, and left
    // a store open that no frame would ever end.
    void cycleWhileTheRunWindsDownKeepsTheRecording()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        const QString name = QStringLiteral("replay:winddown");
        auto unit = replayUnitFor(file, name, pathOf(QStringLiteral("winddown.kdu")), 12);
        chooseDevice(file, name);
        FrameRecorder receiver;
        receiver.holdEnd(true);
        const auto release = qScopeGuard([&receiver] { receiver.holdEnd(false); });
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));

        setRunState(worker, FileWorkerNode::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!file->scratchStore()->isOpen(), timeoutMs);
        const QString recorded = file->scratchFileName();
        QVERIFY(!recorded.isEmpty());
        QVERIFY(!worker->isIdle());
        QCOMPARE(worker->runState()->value(), int(FileWorkerNode::Recording));

        worker->slotUpdate(false);
        QCoreApplication::processEvents();
        QVERIFY(worker->recorder()->isUnprepared());
        QVERIFY(!file->scratchStore()->isOpen());
        QCOMPARE(file->scratchFileName(), recorded);
        QVERIFY(QFileInfo::exists(recorded));

        receiver.holdEnd(false);
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(worker->runState()->value(), int(FileWorkerNode::Stopped), timeoutMs);
        QVERIFY(!file->scratchStore()->isOpen());
        ValueStore saved(recorded, ValueStore::ReadOnly);
        const QList<qint64> ids = sortedBlockIds(saved);
        QCOMPARE(std::vector<qint64>(ids.begin(), ids.end()), blockIdsUpTo(12));
    }

    // A recorder that lags behind holds frames of a run that has ended, by its data or
    // by the user: the next run waits until they are written, so that it cannot fill
    // their ring slots first, and the recording holds the run's own frames.
    void laggingRecordingKeepsItsFrames_data()
    {
        QTest::addColumn<bool>("stoppedByUser");
        QTest::newRow("ended by its data") << false;
        QTest::newRow("stopped by the user") << true;
    }
    void laggingRecordingKeepsItsFrames()
    {
        QFETCH(bool, stoppedByUser);
        const int tableRows = 40;
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        const QString name = QStringLiteral("replay:lagging");
        auto unit = replayUnitFor(file, name, pathOf(QStringLiteral("lagging.kdu")), stoppedByUser ? 0 : tableRows);
        // The file goes before the unit, however the test ends: its recorder may hold
        // frames in the unit's ring.
        std::atomic<bool> recorderHeld{true};
        const auto closeFirst = qScopeGuard([file, &recorderHeld] {
            recorderHeld.store(false);
            removeFile(file);
        });
        runFreeOverPositions(file, *unit, tableRows);
        chooseDevice(file, name);
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        holdRecorder(worker, recorderHeld);

        setRunState(worker, FileWorkerNode::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= size_t(tableRows), timeoutMs);
        QCOMPARE(worker->mode(), 5);
        QVERIFY(unit->ringSize() >= tableRows);
        if (stoppedByUser)
            setRunState(worker, FileWorkerNode::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        const qint64 firstRunFrames = qint64(receiver.ids().size()) - 1;
        // The run's thread has left its frames: the next run's table can be set.
        QTRY_COMPARE_WITH_TIMEOUT(unit->frameCount(), qint64(0), timeoutMs);
        unit->setPositionTable({{-5000, 0}});
        receiver.clear();
        setRunState(worker, FileWorkerNode::Running);
        // The next run waits for the recording; given the time to fill the ring, it
        // would overwrite the frames the recorder still holds.
        const bool nextRunFlowed =
            QTest::qWaitFor([&receiver, tableRows] { return receiver.ids().size() >= size_t(tableRows); }, 1500);
        recorderHeld.store(false);

        QTRY_VERIFY_WITH_TIMEOUT(worker->recorder()->isUnprepared(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!file->scratchStore()->isOpen(), timeoutMs);
        // The next run goes once the recording has its frames.
        if (QTest::qWaitFor([worker] { return worker->runState()->value() == FileWorkerNode::Stopped; }, 500))
            setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 3, timeoutMs);
        worker->stop(false);

        ValueStore saved(file->scratchFileName(), ValueStore::ReadOnly);
        const QList<qint64> ids = sortedBlockIds(saved);
        QCOMPARE(qint64(ids.size()), firstRunFrames);
        for (qint64 block : ids) {
            const QByteArray bytes = saved.readBlock(block);
            QVERIFY(bytes.size() >= 12);
            const qint32 position = 1000 * qint32(qMin<qint64>(block + 1, tableRows));
            QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), position);
        }
        QVERIFY(!nextRunFlowed);
    }

    // A unit freed while its file's recorder still holds frames of the run: the recorder
    // writes them afterwards from the unit's ring, which must outlive the unit for them,
    // and the recording holds them as they were made.
    void unitFreedBeforeItsRecordingKeepsTheFrames()
    {
        const int tableRows = 12;
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        const QString name = QStringLiteral("replay:freed");
        auto unit = replayUnitFor(file, name, pathOf(QStringLiteral("freed.kdu")), tableRows);
        std::atomic<bool> recorderHeld{true};
        const auto closing = qScopeGuard([file, &recorderHeld] {
            recorderHeld.store(false);
            removeFile(file);
        });
        runFreeOverPositions(file, *unit, tableRows);
        chooseDevice(file, name);
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        holdRecorder(worker, recorderHeld);

        setRunState(worker, FileWorkerNode::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QCOMPARE(qint64(receiver.ids().size()) - 1, qint64(tableRows));
        QVERIFY(worker->recorder()->recordedFrames() < tableRows);
        // The unit goes first; its frames are still queued for the recorder.
        unit.reset();
        recorderHeld.store(false);
        QTRY_VERIFY_WITH_TIMEOUT(worker->recorder()->isUnprepared(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!file->scratchStore()->isOpen(), timeoutMs);

        ValueStore saved(file->scratchFileName(), ValueStore::ReadOnly);
        const QList<qint64> ids = sortedBlockIds(saved);
        QCOMPARE(qint64(ids.size()), qint64(tableRows));
        for (qint64 block : ids) {
            const QByteArray bytes = saved.readBlock(block);
            QVERIFY(bytes.size() >= 12);
            QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 1000 * qint32(block + 1));
        }
    }

    // Run state to 0 while the unit runs: the unit stops and the scan and run stamps are
    // invalidated, so the next start applies everything again; stop(true) unbinds.
    void stopAndRestartWhileRunning()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = replayUnitFor(file, QStringLiteral("replay:stop"), pathOf(QStringLiteral("stop.kdu")), 0);
        unit->setPaceMs(1);
        chooseDevice(file, QStringLiteral("replay:stop"));
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 3, timeoutMs);
        QVERIFY(worker->scanStamp()->hasStamp());

        setRunState(worker, FileWorkerNode::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QVERIFY(!worker->scanStamp()->hasStamp());
        QVERIFY(!worker->runStamp()->hasStamp());
        // Never recording: no store was opened.
        QVERIFY(worker->recorder()->isUnprepared());
        QVERIFY(file->scratchFileName().isEmpty());

        // Running again applies everything again; restart waits for the unit, then the
        // run goes on.
        receiver.clear();
        setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 3, timeoutMs);
        QVERIFY(worker->scanStamp()->hasStamp());
        worker->restart(0);
        QVERIFY(worker->isIdle());
        // The end of the stopped run was posted before the unit went idle.
        QCoreApplication::sendPostedEvents(&receiver, FrameEvent::frameEventType);
        QVERIFY(receiver.ended());
        receiver.clear();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 3 && receiver.ids().front() == 1, timeoutMs);

        worker->stop(false);
        QVERIFY(worker->isIdle());
        QCOMPARE(worker->runState()->value(), int(FileWorkerNode::Stopped));
        QCOMPARE(unit->text(), file->objectName());
        worker->stop(true);
        QVERIFY(!worker->boundUnit());
        QVERIFY(unit->text().isEmpty());
        QVERIFY(!worker->bindingEnabled()->value());
        removeFile(file);
    }

    // The position of the newest frame reaches the worker's position node; the end of
    // the data puts it back to 0.
    void positionFollowsTheNewestFrame()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = replayUnitFor(file, QStringLiteral("replay:position"), pathOf(QStringLiteral("position.kdu")), 8);
        unit->setPositionTable({{1000, -500}, {1500, -250}, {2250, 4000}, {3000, 0}});
        unit->withholdFrom(3);
        chooseDevice(file, QStringLiteral("replay:position"));
        setRunState(worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(worker->currentFrame().id(), quint64(3), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(worker->currentPosition->axis0Position->value(), 2.25, timeoutMs);
        QCOMPARE(worker->currentPosition->axis1Position->value(), 4.0);
        unit->withholdFrom(-1);
        QTRY_VERIFY_WITH_TIMEOUT(worker->isIdle(), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(worker->currentPosition->axis0Position->value(), 0.0, timeoutMs);
        removeFile(file);
    }

    // The acquisition setup cannot change while the unit works.
    void setupChangeIsRefusedWhileRunning()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto unit = replayUnitFor(file, QStringLiteral("replay:refuse"), pathOf(QStringLiteral("refuse.kdu")), 0);
        unit->setPaceMs(1);
        chooseDevice(file, QStringLiteral("replay:refuse"));
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 2, timeoutMs);
        DoubleLeaf* step = file->config()->encoderSetup()->scanAxis()->step();
        const double before = step->value();
        {
            ParamSysLocker locker(false);
            step->setValue(before + 1.0);
        }
        QCOMPARE(step->value(), before);
        worker->stop(false);
        {
            ParamSysLocker locker(false);
            step->setValue(before + 1.0);
        }
        QCOMPARE(step->value(), before + 1.0);
        removeFile(file);
    }

    // Start, stop, restart and close over and over while frames flow: nothing hangs and
    // every run's frames arrive in order.
    void runControlLoopedWhileFramesFlow()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        int cycle = 0;
        std::unique_ptr<ReplayUnit> unit;
        const QString name = QStringLiteral("replay:loop");
        // At least two files, however loaded the machine.
        while (elapsed.elapsed() < 2000 || cycle < 6) {
            FileNode* file = addFile();
            FileWorkerNode* worker = file->worker();
            if (!unit) {
                unit = replayUnitFor(file, name, pathOf(QStringLiteral("loop.kdu")), 0);
                chooseDevice(file, name);
            } else {
                ParamSysLocker locker(false);
                file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
                file->config()->inspection()->devReference()->setChildName(name);
            }
            FrameRecorder receiver;
            QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
            for (int run = 0; run < 3; ++run, ++cycle) {
                setRunState(worker, cycle % 4 == 3 ? FileWorkerNode::Recording : FileWorkerNode::Running);
                QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 2, timeoutMs);
                switch (cycle % 3) {
                case 0:
                    worker->stop(false);
                    break;
                case 1:
                    worker->restart(0);
                    break;
                default:
                    break;
                }
                const std::vector<quint64> ids = receiver.ids();
                for (size_t k = 1; k < ids.size(); ++k)
                    QVERIFY(ids[k] == 0 || ids[k] == ids[k - 1] + 1 || ids[k] == 1);
                QCoreApplication::processEvents();
                receiver.clear();
            }
            // Closing the file with the unit perhaps still running.
            removeFile(file);
            QCoreApplication::processEvents();
        }
        QVERIFY(unit->text().isEmpty());
        unit->stop();
        QTRY_VERIFY_WITH_TIMEOUT(unit->status() == int(RegisteredObject::Idle), timeoutMs);
        QVERIFY(cycle > 3);
    }

    // A device name that no unit has (a configuration opened away from its instrument):
    // the message tells it as a missing unit, no internal error; the node stays unbound
    // and binds at the next change once the unit exists.
    void missingUnitIsReportedAndRetried()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        QSignalSpy messages(worker, &FileWorkerNode::signalMessage);
        chooseDevice(file, QStringLiteral("replay:later"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, timeoutMs);
        QVERIFY(messages.first().at(1).toString().contains(QLatin1String("replay:later")));
        QVERIFY2(!messages.first().at(1).toString().contains(QLatin1String("Internal error")),
                 qPrintable(messages.first().at(1).toString()));
        QVERIFY(!worker->boundUnit());

        auto unit = replayUnitFor(file, QStringLiteral("replay:later"), pathOf(QStringLiteral("later.kdu")), 5);
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QCOMPARE(receiver.ids(), framesThenEnd(5));
        removeFile(file);
    }

    // A device used without a unit never looks one up; its encoder positions are forced
    // once per running period. The entry a loaded data file made for itself is one.
    void offlineDeviceNeedsNoUnit_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("origin");
        QTest::newRow("marked offline") << true << 0;
        QTest::newRow("a loaded data file's entry") << false << int(DevEntry::loadedFileOrigin);
    }
    void offlineDeviceNeedsNoUnit()
    {
        QFETCH(bool, offline);
        QFETCH(int, origin);
        int lookups = 0;
        FileWorkerNode::setUnitFinder([&lookups](const QString&) -> std::unique_ptr<UnitPort> {
            ++lookups;
            return std::make_unique<ScriptedPort>();
        });
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        {
            ParamSysLocker locker(false);
            file->config()->encoderSetup()->scanAxis()->preset()->setValue(4.0);
        }
        QSignalSpy configured(worker, &FileWorkerNode::signalConfigured);
        chooseDevice(file, QStringLiteral("offline"), offline, origin);
        setRunState(worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 1, timeoutMs);
        QCOMPARE(worker->currentPosition->axis0Position->value(), 4.0);
        worker->requestQueued();
        const quint64 cycles = worker->cycleCount();
        QTRY_VERIFY_WITH_TIMEOUT(worker->cycleCount() > cycles, timeoutMs);
        QCOMPARE(configured.count(), 1);
        // A new running period forces them again.
        setRunState(worker, FileWorkerNode::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(worker->cycleCount() > cycles + 1, timeoutMs);
        setRunState(worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(configured.count(), 2, timeoutMs);
        QCOMPARE(lookups, 0);
        QVERIFY(!worker->boundUnit());
        removeFile(file);
    }

    // Binding switched off: a bound unit is let go and nothing else happens.
    void bindingSwitchedOffReleasesTheUnit()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        {
            ParamSysLocker locker(false);
            s.worker->bindingEnabled()->setValue(false);
        }
        s.worker->slotUpdate(false);
        QVERIFY(!s.worker->boundUnit());
        removeFile(s.file);
    }

    // Many requests in a row run one cycle.
    void requestsCoalesce()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        QCoreApplication::processEvents();
        const quint64 before = worker->cycleCount();
        for (int k = 0; k < 100; ++k)
            worker->requestQueued();
        QTRY_VERIFY_WITH_TIMEOUT(worker->cycleCount() > before, timeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(worker->cycleCount(), before + 1);
        removeFile(file);
    }

    // The unit is never called while the caller holds the tree lock, whether the cycle
    // is queued, called under a lock, or run by stop.
    void noUnitCallUnderTheTreeLock()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        {
            ParamSysLocker locker(false);
            s.file->config()->encoderSetup()->auxiliaryFlag()->setValue(true);
            s.worker->slotUpdate(true);
        }
        s.worker->stop(false);
        QCOMPARE(s.port->unitState, 0);
        for (const char* call : {"attach", "prepare", "setScanStreams", "setScanRecord", "setScanSettings",
                                 "setRunCount", "setEncoderRecord", "start", "run", "stop"})
            QVERIFY2(callCount(s.port, call) > 0, call);
        const QString underLock = QStringList(s.port->callsUnderLock.begin(), s.port->callsUnderLock.end()).join(' ');
        QVERIFY2(underLock.isEmpty(), qPrintable(underLock));
        removeFile(s.file);
    }

    // The start hands the unit, in order, the mode, the streams, each scan's acquisition
    // record with its laws, each scan's settings, its run counts, the encoder record;
    // the mode follows the encoder and the inspection, the period the mode.
    void startFollowsTheConfiguration_data()
    {
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<int>("axisReference");
        QTest::addColumn<bool>("timingFails");
        QTest::addColumn<int>("mode");
        QTest::newRow("unencoded") << false << 0 << false << 1;
        QTest::newRow("encoded") << true << 0 << false << 3;
        QTest::newRow("encoded by the second axis") << true << 1 << false << 4;
        QTest::newRow("no timing value") << false << 0 << true << 5;
    }
    void startFollowsTheConfiguration()
    {
        QFETCH(bool, encoded);
        QFETCH(int, axisReference);
        QFETCH(bool, timingFails);
        QFETCH(int, mode);
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        ConfigNode* config = s.file->config();
        {
            ParamSysLocker locker(false);
            config->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
            if (encoded)
                config->encoderSetup()->mode()->setValue(EncoderModeEnum(1));
            config->inspection()->encodedAxisReference()->setValue(hmi::param::InspectionSecondEnum(axisReference));
            if (timingFails)
                config->inspection()->listedValue()->setValue(std::numeric_limits<double>::quiet_NaN());
        }
        QSignalSpy rates(s.worker, &FileWorkerNode::signalRateChanged);
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        QCOMPARE(s.port->mode, mode);
        QCOMPARE(s.port->modeValue, mode == 5 ? 3 : -1);
        QVERIFY(callsInOrder(s.port, {"prepare", "setMode", "setScanStreams", "setScanRecord", "setScanSettings",
                                      "setRunCount", "setEncoderRecord", "start", "run"}));
        double firstTiming = 0.0;
        {
            ParamSysLocker locker;
            QVector<const ScanNode*> scans;
            for (Param* element : config->scans()->children())
                scans.append(scanOf(element));
            QCOMPARE(int(s.port->scanRecords.size()), scans.size());
            QCOMPARE(s.port->settingsIndexes.size(), size_t(scans.size()));
            for (int k = 0; k < scans.size(); ++k) {
                QCOMPARE(s.port->settingsIndexes[size_t(k)], k);
                QCOMPARE(qFromLittleEndian<qint32>(s.port->settingsRecords[size_t(k)].constData()),
                         scanSampleCount(*scans[k]));
                QCOMPARE(qFromLittleEndian<quint32>(s.port->scanRecords[size_t(k)].constData() + 22), quint32(k + 1));
                QCOMPARE(s.port->lawCounts[size_t(k)], scans[k]->childAs<DerivedLeaf<qint32>>(61)->value());
            }
            firstTiming = scanTimingValue(*scans.first());
        }
        const double period = (mode == 4 || mode == 5) && firstTiming > 0.0 ? 1000.0 / firstTiming : -1.0;
        QCOMPARE(s.worker->period(), period);
        if (period > 0.0)
            QCOMPARE(rates.last().at(0).toDouble(), 1000.0 / period);
        s.worker->stop(false);
        removeFile(s.file);
    }

    // Run state 2 starts the alternative run; a change of the inspection's watched
    // settings while running runs the alternative once, then the plain run again.
    void alternativeRun()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        setRunState(s.worker, FileWorkerNode::RunningAlternative);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        QCOMPARE(callCount(s.port, "runAlternative"), 1);
        QCOMPARE(callCount(s.port, "run"), 0);
        s.worker->stop(false);
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        const int plain = callCount(s.port, "run");
        QVERIFY(plain >= 1);
        QCOMPARE(callCount(s.port, "runAlternative"), 1);
        {
            ParamSysLocker locker(false);
            InspectionNode* inspection = s.file->config()->inspection();
            inspection->encodedAxisReference()->setValue(
                hmi::param::InspectionSecondEnum(1 - int(inspection->encodedAxisReference()->value())));
        }
        QTRY_COMPARE_WITH_TIMEOUT(callCount(s.port, "runAlternative"), 2, timeoutMs);
        s.worker->slotUpdate(false);
        QCOMPARE(callCount(s.port, "runAlternative"), 2);
        QVERIFY(callCount(s.port, "run") > plain);
        s.worker->stop(false);
        removeFile(s.file);
    }

    // The device's option locked while recording stops the recording with a message;
    // while only running it changes nothing.
    void lockedOptionStopsARecording()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        QSignalSpy messages(s.worker, &FileWorkerNode::signalMessage);
        InspectionNode* inspection = s.file->config()->inspection();
        DeviceDefinition* option = nullptr;
        {
            ParamSysLocker locker;
            option = static_cast<DeviceDefinition*>(inspection->optionDefinition()->target());
            QVERIFY(option && inspection->optionActive()->value());
        }
        setRunState(s.worker, FileWorkerNode::Recording);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        {
            ParamSysLocker locker(false);
            option->offered.setValue(false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.worker->runState()->value(), int(FileWorkerNode::Stopped), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 0, timeoutMs);
        {
            ParamSysLocker locker(false);
            option->offered.setValue(true);
        }
        removeFile(s.file);
    }

    // A change of the file's configuration while the unit runs restarts it, so that the
    // run takes the change; a change while idle starts nothing.
    void changeWhileRunningRestartsTheUnit()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        const ScanNode* scan = nullptr;
        {
            ParamSysLocker locker(false);
            s.file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
            scan = scanOf(s.file->config()->scans()->children().last());
        }
        const auto changeAveraging = [scan] {
            ParamSysLocker locker(false);
            const int averaging = scan->child(15)->toVariant().toInt();
            QVERIFY(scan->child(15)->setFromVariant(averaging == 1 ? 2 : 1));
        };
        changeAveraging();
        QCoreApplication::processEvents();
        QCOMPARE(callCount(s.port, "start"), 0);
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        QCOMPARE(callCount(s.port, "start"), 1);
        changeAveraging();
        QCOMPARE(callCount(s.port, "stop"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(callCount(s.port, "start"), 2, timeoutMs);
        QCOMPARE(s.port->unitState, 1);
        s.worker->stop(false);
        removeFile(s.file);
    }

    // A file-touching leaf restarts the running unit when it takes a new value; the
    // value it holds already touches nothing.
    void fileTouchingLeafRestartsTheUnit()
    {
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        FileTouchingLeaf<qint32>* leaf = nullptr;
        {
            ParamSysLocker locker(false);
            leaf = new FileTouchingLeaf<qint32>(s.file->config(), QStringLiteral("touching"), 1);
        }
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        QCOMPARE(callCount(s.port, "start"), 1);
        {
            ParamSysLocker locker(false);
            QVERIFY(!leaf->setValue(1));
        }
        QCoreApplication::processEvents();
        QCOMPARE(callCount(s.port, "stop"), 0);
        {
            ParamSysLocker locker(false);
            QVERIFY(leaf->setValue(2));
        }
        QCOMPARE(callCount(s.port, "stop"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(callCount(s.port, "start"), 2, timeoutMs);
        s.worker->stop(false);
        removeFile(s.file);
    }

    // A change of the settings while recording restarts the unit: what was recorded
    // before the change stays in a file of its own, described as it was recorded, the
    // user learns where, and the recording goes on in a new file.
    void changeWhileRecordingKeepsWhatWasRecorded()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        const QString name = QStringLiteral("replay:cut");
        auto unit = replayUnitFor(file, name, pathOf(QStringLiteral("cut.kdu")), 0);
        // The file goes before the unit, however the test ends.
        const auto closeFirst = qScopeGuard([file] { removeFile(file); });
        unit->setPaceMs(1);
        chooseDevice(file, name);
        const ScanNode* scan = nullptr;
        int averaging = 0;
        {
            ParamSysLocker locker;
            scan = scanOf(file->config()->scans()->children().first());
            averaging = scan->child(15)->toVariant().toInt();
        }
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        QSignalSpy messages(worker, &FileWorkerNode::signalMessage);
        setRunState(worker, FileWorkerNode::Recording);
        QTRY_VERIFY_WITH_TIMEOUT(worker->recorder()->recordedFrames() >= 5, timeoutMs);
        const QString first = file->scratchFileName();
        QVERIFY(!first.isEmpty());
        {
            ParamSysLocker locker(false);
            QVERIFY(scan->child(15)->setFromVariant(averaging == 1 ? 2 : 1));
        }
        // The change waited for the unit: the recording before it has ended.
        const qint64 recordedBefore = worker->recorder()->recordedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(worker->recorder()->recordedFrames() >= recordedBefore + 3, timeoutMs);
        worker->stop(false);
        QTRY_VERIFY_WITH_TIMEOUT(!file->scratchStore()->isOpen(), timeoutMs);

        // Every frame recorded before the change is in the first file, which the new
        // recording did not replace.
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(ValueStore(first, ValueStore::ReadOnly).blockCount() >= recordedBefore);
        QVERIFY(file->scratchFileName() != first);
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.first().at(1).toString().contains(first));
        {
            ValueStore kept(first, ValueStore::ReadOnly);
            // Described with the setting its frames were recorded with.
            const QByteArray described = kept.value(QLatin1String(FileNode::Keys::config)).toByteArray();
            QVERIFY(!described.isEmpty());
            ValueStore second(file->scratchFileName(), ValueStore::ReadOnly);
            QVERIFY(second.blockCount() >= 3);
            QVERIFY(second.value(QLatin1String(FileNode::Keys::config)).toByteArray() != described);
        }
        QFile::remove(first);
    }

    // A preset changed while the unit runs sets its own axis to it; the other axis keeps
    // the position its frames reached.
    void changedPresetSetsItsAxisOnly_data()
    {
        QTest::addColumn<int>("axis");
        QTest::newRow("scan axis") << 0;
        QTest::newRow("index axis") << 1;
    }
    void changedPresetSetsItsAxisOnly()
    {
        QFETCH(int, axis);
        const ScriptedFile s = scriptedFile();
        QVERIFY(s.port);
        setRunState(s.worker, FileWorkerNode::Running);
        QTRY_COMPARE_WITH_TIMEOUT(s.port->unitState, 1, timeoutMs);
        QCoreApplication::processEvents();
        const int both = 3;
        const double reached[2] = {4.0, 7.0};
        s.worker->setCurrentPosition(&both, &reached[0], &reached[1]);
        s.port->positions.clear();
        {
            ParamSysLocker locker(false);
            s.file->config()->encoderSetup()->axis(axis)->preset()->setValue(1.5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.port->positions.size(), size_t(1), timeoutMs);
        const std::optional<int> preset(1500);
        QCOMPARE(s.port->positions.front().first, axis == 0 ? preset : std::nullopt);
        QCOMPARE(s.port->positions.front().second, axis == 1 ? preset : std::nullopt);
        {
            ParamSysLocker locker;
            QCOMPARE(s.worker->currentPosition->axis0Position->value(), axis == 0 ? 1.5 : reached[0]);
            QCOMPARE(s.worker->currentPosition->axis1Position->value(), axis == 1 ? 1.5 : reached[1]);
        }
        s.worker->stop(false);
        removeFile(s.file);
    }

    // A unit of more channels than a law's table holds is not bound.
    void unitOfTooManyChannelsIsRefused()
    {
        FileNode* file = addFile();
        auto port = std::make_unique<ScriptedPort>();
        port->channels = UnitPort::maxChannels + 1;
        try {
            file->worker()->bindUnit(std::move(port), QStringLiteral("wide"));
            QFAIL("bound");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(InternalError));
        }
        QVERIFY(!file->worker()->boundUnit());
        removeFile(file);
    }

    // A restart asked for by another thread runs in the node's thread.
    void restartFromAnotherThreadRunsInTheNodesThread()
    {
        auto owned = std::make_unique<ScriptedPort>();
        ScriptedPort* port = owned.get();
        port->unitState = 0;
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        worker->bindUnit(std::move(owned), QStringLiteral("scripted"));
        QThread* asking = nullptr;
        std::thread other([&] {
            asking = QThread::currentThread();
            worker->restart(0);
        });
        other.join();
        QVERIFY(port->stateThreads.count(asking) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(port->stateThreads.count(QThread::currentThread()) == 1, timeoutMs);
        removeFile(file);
    }

    // The encoder record for one configuration, byte by byte, and the scans' streams.
    void recordsForOneConfiguration()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        EncoderSetupNode* setup = config->encoderSetup();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&static_cast<const UnitConfig&>(encoderRecord(*setup))),
                            int(sizeof(UnitConfig))),
                 QByteArray(int(sizeof(UnitConfig)), '\0'));
        {
            ParamSysLocker locker(false);
            setup->mode()->setValue(EncoderModeEnum(1));
            EncoderAxisNode* scan = setup->scanAxis();
            scan->start()->setValue(-2.5);
            scan->step()->setValue(0.5);
            scan->length()->setValue(100.0);
            scan->preset()->setValue(1.2345);
            config->scans()->appendElement(scanClassNameForKind(ScanKind(2)));
            config->scans()->appendElement(scanClassNameForKind(ScanKind(3)));
        }
        UnitConfig record;
        uchar bytes[sizeof(UnitConfig)] = {};
        {
            ParamSysLocker locker;
            record = encoderRecord(*setup);
            const EncoderAxisNode* axes[2] = {setup->scanAxis(), setup->indexAxis()};
            bytes[0] = 1;
            bytes[1] = 1;
            bytes[2] = 1;
            bytes[3] = setup->auxiliaryFlag()->value() ? 1 : 0;
            bytes[28] = 1;
            bytes[29] = 1;
            bytes[30] = axes[1]->isActive() ? 1 : 0;
            for (int i = 0; i < 2; ++i) {
                uchar* at = bytes + (i == 0 ? 0 : 27);
                qToLittleEndian<qint32>(qint32(axes[i]->source()->value()), at + 4);
                const double scale = axes[i]->countLength()->value() * 1000.0;
                quint64 bits = 0;
                std::memcpy(&bits, &scale, 8);
                qToLittleEndian<quint64>(bits, at + 8);
                qToLittleEndian<qint32>(qint32(std::lround(axes[i]->preset()->value() * 1000.0)), at + 16);
                qToLittleEndian<qint32>(qint32(std::lround(axes[i]->start()->value() * 1000.0)), at + 20);
                qToLittleEndian<qint32>(qint32(std::lround(axes[i]->end()->value() * 1000.0)), at + 24);
            }
        }
        const QByteArray expected(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
        QCOMPARE(qFromLittleEndian<qint32>(expected.constData() + 16), 1235);
        QCOMPARE(qFromLittleEndian<qint32>(expected.constData() + 20), -2500);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&record), int(sizeof(UnitConfig))), expected);
        QCOMPARE(toCounts(-1.2345), -1235);
        QCOMPARE(toCounts(0.0005), 1);
        QCOMPARE(toCounts(-0.0005), -1);

        // A stream per scan: the default scan and the two added (a beam each).
        const QVector<ScanStreamSpec> streams = scanStreams(*config->scans());
        ParamSysLocker locker;
        QCOMPARE(streams.size(), config->scans()->children().size());
        QVERIFY(streams.size() >= 2);
        for (int k = 0; k < streams.size(); ++k) {
            const ScanNode* scan = scanOf(config->scans()->children().at(k));
            QCOMPARE(streams[k].laws, qMax(scan->beamCount(), 1));
            QCOMPARE(streams[k].sampleCount,
                     quint32(qMax(scan->childAs<DerivedLeaf<qint32>>(40)->value(), 1)));
        }
        QCOMPARE(streams.last().laws, 1);
    }

    void peakMeter()
    {
        PeakIntervalMeter meter(nullptr, false);
        QCOMPARE(meter.value(), 0.0);
        meter.record(0);
        QCOMPARE(meter.peak(), quint64(0));
        meter.record(20);
        meter.record(50);
        meter.record(0);
        meter.record(10);
        QCOMPARE(meter.peak(), quint64(50));
        meter.setFactor(2.0);
        QCOMPARE(meter.value(), 1000.0 / 100.0);
        // A new window: the next value replaces a larger old peak.
        meter.slotResetWindow();
        meter.record(5);
        QCOMPARE(meter.peak(), quint64(5));

        // Recorded from one thread while another starts windows and reads.
        std::atomic<bool> done{false};
        std::thread pump([&] {
            for (quint64 k = 1; k < 20000; ++k)
                meter.record(k % 97 + 1);
            done = true;
        });
        while (!done) {
            meter.slotResetWindow();
            QVERIFY(meter.value() >= 0.0);
        }
        pump.join();
        QVERIFY(meter.peak() >= 1 && meter.peak() <= 97);
    }

    void cycleTimer()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        QTimer* timer = worker->cycleTimer();
        QVERIFY(!timer->isActive());
        worker->slotToggleCycle();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), FileWorkerNode::cycleIntervalMs);
        // Two toggles in a row cancel each other.
        worker->slotToggleCycle();
        QVERIFY(!timer->isActive());
        QVERIFY(!QObject::disconnect(timer, &QTimer::timeout, worker, &FileWorkerNode::slotCycleTimeout));
        // A timeout with the run stopped starts it, and the timer goes on.
        chooseDevice(file, QStringLiteral("offline"), true);
        worker->slotCycleTimeout();
        QCOMPARE(worker->runState()->value(), int(FileWorkerNode::Running));
        QVERIFY(timer->isActive());
        timer->stop();
        removeFile(file);
    }

    // A file node outside the files section (a trial load) gets no recorder and leaves
    // the unit alone.
    void fileOutsideTheSection()
    {
        ParamSysLocker locker(false);
        FileNode loose(nullptr, QStringLiteral("loose"), QString());
        QVERIFY(!loose.worker()->recorder());
        QVERIFY(!loose.worker()->bindingEnabled()->value());
        FileNode* file = addFile();
        QVERIFY(file->worker()->recorder());
        QVERIFY(file->worker()->bindingEnabled()->value());
        QCOMPARE(file->worker()->recorder()->priority(), QThread::LowestPriority);
    }

    void itemLists()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        ParamSysLocker locker(false);
        FileWorkerInterface* items = worker;
        Param* a = items->itemsA->addElement(QStringLiteral("cursor"), QString());
        QCOMPARE(items->itemByName(QStringLiteral("cursor")), a);
        Param* b = items->itemsB->addElement(QStringLiteral("cursor"), QString());
        QCOMPARE(items->itemByName(QStringLiteral("cursor")), b);
        QCOMPARE(worker->findCursorNode(QStringLiteral("cursor")), a);
        QVERIFY_EXCEPTION_THROWN(items->itemByName(QStringLiteral("none")), ParamNotFoundException);
        QVERIFY(items->itemsC && items->currentPosition);
        // The newest frame's position reaches the position node.
        const int first = 1;
        const double value = 2.5;
        items->setCurrentPosition(&first, &value, nullptr);
        QCOMPARE(items->currentPosition->axis0Position->value(), 2.5);
    }

    void viewFileCompanion()
    {
        FileNode* file = addFile();
        auto* companion = static_cast<QObject*>(file->worker())->findChild<ViewFileCompanion*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(companion);
        QCOMPARE(companion->objectName(), file->objectName());
        QCOMPARE(companion->file(), file);
        emit file->worker()->signalConfigured();
        QCOMPARE(companion->configuredCount(), 1);

        setViewFileCompanionCreator(&makeOtherCompanion);
        FileNode* other = addFile();
        QVERIFY(static_cast<QObject*>(other->worker())->findChild<OtherCompanion*>(QString(), Qt::FindDirectChildrenOnly));
    }

    // A configuration sizes the table and subscribes, once however often it comes; a
    // frame with id 0 stops the tracker, subscribed or not; other frames change nothing.
    void frameTrackerStates()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        auto* tracker = static_cast<QObject*>(worker)->findChild<ViewFileCompanion*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(tracker);
        QVERIFY(!tracker->isTracking());
        int scans = 0;
        {
            ParamSysLocker locker(false);
            scans = file->config()->scans()->childCount();
        }
        emit worker->signalConfigured();
        emit worker->signalConfigured();
        QVERIFY(tracker->isTracking());
        QCOMPARE(tracker->trackedScanCount(), scans);
        tracker->takeFrame(ChainHandle(7, nullptr, nullptr));
        QVERIFY(tracker->isTracking());
        QCOMPARE(tracker->trackedScanCount(), scans);
        tracker->takeFrame(ChainHandle());
        QVERIFY(!tracker->isTracking());
        QCOMPARE(tracker->trackedScanCount(), 0);
        // The stop ended the one subscription the two configurations made.
        QVERIFY(!worker->disconnectFrameReceiver(tracker, "takeFrame"));
        tracker->takeFrame(ChainHandle());
        QVERIFY(!tracker->isTracking());
        emit worker->signalConfigured();
        QVERIFY(worker->disconnectFrameReceiver(tracker, "takeFrame"));
    }

    // Tracker resets looped while frames flow: configurations told from another thread
    // (queued to the tracker's) and from the node's own restarts, whose runs end with a
    // frame with id 0 that stops the tracker, meet the run's frames. Between two events
    // the tracker is tracking with one entry per scan, or stopped and empty. Also run
    // under the thread sanitizer.
    void frameTrackerResetsLoopedWhileFramesFlow()
    {
        FileNode* file = addFile();
        FileWorkerNode* worker = file->worker();
        const QString name = QStringLiteral("replay:tracker");
        auto unit = replayUnitFor(file, name, pathOf(QStringLiteral("tracker.kdu")), 0);
        unit->setPaceMs(1);
        chooseDevice(file, name);
        auto* tracker = static_cast<QObject*>(worker)->findChild<ViewFileCompanion*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(tracker);
        int scans = 0;
        {
            ParamSysLocker locker(false);
            scans = file->config()->scans()->childCount();
        }
        QVERIFY(scans > 0);
        FrameRecorder receiver;
        QVERIFY(worker->connectFrameReceiver(&receiver, "takeFrame"));
        setRunState(worker, FileWorkerNode::Running);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ids().size() >= 3, timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(tracker->isTracking(), timeoutMs);

        std::atomic<bool> done{false};
        std::atomic<int> told{0};
        std::thread teller([worker, &done, &told] {
            while (!done.load()) {
                emit worker->signalConfigured();
                ++told;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        auto stopTeller = qScopeGuard([&done, &teller] {
            done = true;
            teller.join();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        int restarts = 0;
        while (elapsed.elapsed() < 1500 || restarts < 4) {
            QCoreApplication::processEvents();
            QCOMPARE(tracker->trackedScanCount(), tracker->isTracking() ? scans : 0);
            if (elapsed.elapsed() > 300 * (restarts + 1)) {
                worker->restart(0);
                ++restarts;
            }
        }
        stopTeller.dismiss();
        done = true;
        teller.join();
        QVERIFY(told.load() > 0);
        // Every configuration told from the other thread reached the tracker.
        QTRY_VERIFY_WITH_TIMEOUT(tracker->configuredCount() >= told.load(), timeoutMs);

        // Afterwards the tracker follows the states as ever: a configuration tracks, the
        // run's end stops it.
        emit worker->signalConfigured();
        QVERIFY(tracker->isTracking());
        QCOMPARE(tracker->trackedScanCount(), scans);
        // The last restart starts its run through a queued cycle: stopped before that,
        // there is no run to end. Its frames flow first.
        receiver.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.ids().empty() && receiver.ids().back() != 0, timeoutMs);
        setRunState(worker, FileWorkerNode::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.ended(), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!tracker->isTracking(), timeoutMs);
        QCOMPARE(tracker->trackedScanCount(), 0);
        removeFile(file);
        unit->stop();
        QTRY_VERIFY_WITH_TIMEOUT(unit->status() == int(RegisteredObject::Idle), timeoutMs);
    }

    // A worker outside a file (a trial load's) has nothing to track: its configuration
    // is logged, not thrown through the worker's signal, and the tracker stays stopped.
    void frameTrackerWithoutAFileStaysStopped()
    {
        ParamSysLocker locker(false);
        Param owner(nullptr, QStringLiteral("trial"));
        auto* worker = new FileWorkerNode(&owner, QStringLiteral("worker"));
        auto* tracker = dynamic_cast<ViewFileCompanion*>(createViewFileCompanion(worker));
        QVERIFY(tracker);
        emit worker->signalConfigured();
        QVERIFY(!tracker->isTracking());
        QCOMPARE(tracker->trackedScanCount(), 0);
        QVERIFY(!worker->disconnectFrameReceiver(tracker, "takeFrame"));
    }

    void idsOfAList()
    {
        ParamSysLocker locker(false);
        QCOMPARE(collectFromIds(nullptr), QVariantHash());
        IdTable table(nullptr, QStringLiteral("table"));
        new Param(&table, QStringLiteral("ab"));
        new Param(&table, QStringLiteral("abcd"));
        QCOMPARE(collectFromIds(&table), (QVariantHash{{QStringLiteral("ab"), 20}, {QStringLiteral("abcd"), 40}}));
        Param plain(nullptr, QStringLiteral("plain"));
        new IntLeaf(&plain, QStringLiteral("seven"), 7);
        new Param(&plain, QStringLiteral("second"));
        QCOMPARE(collectFromIds(&plain), (QVariantHash{{QStringLiteral("seven"), 7}, {QStringLiteral("second"), 1}}));
    }
};

QTEST_GUILESS_MAIN(TestWorkerCycle)
#include "tst_workercycle.moc"
