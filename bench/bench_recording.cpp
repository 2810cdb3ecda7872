// Records frames of a replay unit running at full speed through a file's worker (the
// pump in the unit's thread, the recorder in its own) into the file's recording store,
// unencoded and encoded, and sets the frame rate against writing the same blocks into a
// value store alone. Every frame must arrive: the store must hold each block once.
// Each figure is the best of a few rounds.
//
// usage: bench_recording [frames] [rounds]

#include "base/tests/unitfixtures.h"
#include "base/valuestore.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/worker/modelworkerthread.h"
#include "model/worker/replayunit.h"
#include "model/worker/unitport.h"
#include "model/worker/unitrecords.h"
#include "base/threadedobject.h"
#include "param/deventry.h"
#include "param/devsection.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// 256 header bytes, 16 channel header bytes and 32632 samples of 2 bytes: 64 KB.
constexpr quint32 framePoints = 32632;
constexpr int frameBytes = 65536;
const char unitName[] = "replay:bench";

// The unit of the benchmark: one stream of one channel whatever the scans say, run
// free at its highest rate, so that only the frames' releases hold it back.
class FixedStreamPort : public ThreadedUnitPort
{
public:
    using ThreadedUnitPort::ThreadedUnitPort;
    void setScanStreams(const QVector<ScanStreamSpec>&) override
    {
        ThreadedUnitPort::setScanStreams({{framePoints, 1}});
    }
    void setMode(int) override
    {
        ThreadedUnitPort::setMode(0);
        ThreadedUnitPort::setTiming(ThreadedObject::maxRate);
    }
    void setTiming(float) override {}
};

// Waits in the event loop, as the program's GUI thread does, and checks after each event
// and at least every millisecond. A loop that spins on the checks would take the
// recorder's and the store's locks while they write and measure its own interference.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Seconds from the start of a recording to its saved store; -1 when frames were lost.
double recordOnce(ReplayUnit& unit, int frames, bool encoded)
{
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
        EncoderSetupNode* setup = file->config()->encoderSetup();
        if (encoded) {
            setup->mode()->setValue(EncoderModeEnum(1));
            setup->scanAxis()->start()->setValue(0.0);
            setup->scanAxis()->step()->setValue(1.0);
            setup->scanAxis()->length()->setValue(double(frames));
        }
        file->config()->inspection()->devReference()->setChildName(QLatin1String(unitName));
    }
    QVector<std::pair<int, int>> positions;
    for (int k = 0; k < frames; ++k)
        positions.append({int(k * countsPerUnit + countsPerUnit / 5), 0});
    unit.setPositionTable(positions);
    unit.setFrameLimit(frames);
    FileWorkerNode* worker = file->worker();
    // Bound first, so that the time counts the recording only.
    if (!waitFor([worker] { return worker->boundUnit() != nullptr; }, 20000))
        return -1.0;
    QElapsedTimer timer;
    timer.start();
    {
        ParamSysLocker locker(false);
        worker->runState()->setValue(FileWorkerNode::Recording);
    }
    const bool saved = waitFor(
        [file, worker] {
            return worker->runState()->value() == FileWorkerNode::Stopped && worker->recorder()->isUnprepared()
                   && !file->scratchFileName().isEmpty() && !file->scratchStore()->isOpen();
        },
        600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    bool complete = false;
    if (saved) {
        ValueStore store(file->scratchFileName(), ValueStore::ReadOnly);
        QList<qint64> ids = store.blockIds();
        std::sort(ids.begin(), ids.end());
        complete = ids.size() == frames && ids.first() == 0 && ids.last() == frames - 1
                   && store.readBlock(frames - 1).size() == frameBytes;
    }
    {
        ParamSysLocker locker(false);
        file->discardScratchStore();
        FilesSection::instance()->removeElement(file);
    }
    return complete ? seconds : -1.0;
}

double storeAlone(const QString& path, int frames)
{
    QByteArray block(frameBytes, 'x');
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    {
        ValueStore store(path, ValueStore::Create);
        for (int k = 0; k < frames; ++k) {
            block[k % frameBytes] = char(k);
            store.writeBlock(k, block);
        }
        store.close(true);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile::remove(path);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QTemporaryDir directory;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
    registerParamCore();
    installFilesSection();
    registerModelTypes();
    initParamSys();
    {
        ParamSysLocker locker(false);
        devSection()->addElement(QLatin1String(unitName), QString());
    }
    const QString dataFile = directory.filePath(QStringLiteral("bench.kdu"));
    writeBytes(dataFile, unitData(4, int(framePoints), 4));
    ReplayUnit unit(QLatin1String(unitName), dataFile);
    FileWorkerNode::setUnitFinder([&unit](const QString&) { return std::make_unique<FixedStreamPort>(&unit); });

    const double alone = [&] {
        double best = 0.0;
        for (int round = 0; round < rounds; ++round) {
            const double seconds = storeAlone(directory.filePath(QStringLiteral("alone.store")), frames);
            best = round == 0 ? seconds : std::min(best, seconds);
        }
        return best;
    }();
    std::printf("%d frames of %d bytes, best of %d\n", frames, frameBytes, rounds);
    std::printf("%-28s %8.3f s %9.1f frames/s\n", "value store alone", alone, frames / alone);
    int failures = 0;
    for (const bool encoded : {false, true}) {
        double best = -1.0;
        for (int round = 0; round < rounds; ++round) {
            const double seconds = recordOnce(unit, frames, encoded);
            if (seconds < 0.0) {
                std::printf("%s: frames were lost or the recording was not saved\n",
                            encoded ? "encoded" : "unencoded");
                ++failures;
                break;
            }
            best = best < 0.0 ? seconds : std::min(best, seconds);
        }
        if (best < 0.0)
            continue;
        const double ratio = alone / best;
        std::printf("%-28s %8.3f s %9.1f frames/s %6.2f x the store alone (goal 0.70) %s\n",
                    encoded ? "pump and recorder, encoded" : "pump and recorder", best, frames / best, ratio,
                    ratio >= 0.7 ? "met" : "MISSED");
    }
    FileWorkerNode::setUnitFinder(nullptr);
    closeAllFiles();
    deinitParamSys();
    QDir(FileNode::dataLocation()).removeRecursively();
    return failures == 0 ? 0 : 1;
}
