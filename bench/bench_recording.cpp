// Records frames of a replay unit running at full speed through a file's worker (the
// pump in the unit's thread, the recorder in its own) into the file's recording store,
// unencoded and encoded, and sets the frame rate against writing the same blocks into a
// value store alone. Every frame must arrive: the store must hold each block once.
//
// A recording is timed on the wall clock, from the run state's change to the saved
// store: the pipeline's rate is what its threads give together. Afterwards, untimed,
// every recorded block is compared byte for byte with the frame the unit makes for it. One recording of 2000
// frames lasts some 50 ms, so a busy machine moves single figures a lot: a round times
// the store alone and both recordings one after the other, so that all three meet the
// same load, and each figure is the best of its rounds. A first round warms the unit's
// ring and the page cache and is not counted.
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
#include "model/worker/framelayout.h"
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
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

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

// Wall-clock seconds of a measurement, and the processor seconds of the thread that
// writes the blocks (the recorder's, or the caller's for the store alone).
struct Timing
{
    double wall = -1.0;
    double processor = -1.0;
};

double threadProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time of the thread an object lives in, asked in that thread.
double processorSecondsOf(QObject* object)
{
    double seconds = 0.0;
    QMetaObject::invokeMethod(object, [&seconds] { seconds = threadProcessorSeconds(); },
                              Qt::BlockingQueuedConnection);
    return seconds;
}

// Whether block k of the store holds frame k as the unit makes it, for every k: built
// again from the data file with the values and the elapsed time its header carries,
// which must be the position the unit stamped.
bool blocksAreTheFrames(const ValueStore& store, const ReplayUnit& unit, const KdlUnit& source,
                        const QVector<std::pair<int, int>>& positions)
{
    for (int k = 0; k < positions.size(); ++k) {
        const QByteArray block = store.readBlock(k);
        if (block.size() < frameHeaderBytes)
            return false;
        const int valueA = qFromLittleEndian<qint32>(block.constData() + frameScanPositionOffset);
        const int valueB = qFromLittleEndian<qint32>(block.constData() + frameIndexPositionOffset);
        const qint64 elapsedMs = qFromLittleEndian<qint64>(block.constData() + 32);
        if (valueA != positions[k].first || valueB != positions[k].second)
            return false;
        if (block != source.buildFrame(unit.streams(), source.dataSource(), quint32(k), valueA, valueB, elapsedMs))
            return false;
    }
    return true;
}

// From the start of a recording to its saved store; a wall time of -1 when frames were
// lost or a block differs from its frame.
Timing recordOnce(ReplayUnit& unit, const KdlUnit& source, int frames, bool encoded)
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
        return {};
    const double recorderStart = processorSecondsOf(worker->recorder());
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
    Timing timing;
    timing.wall = double(timer.nsecsElapsed()) / 1e9;
    timing.processor = processorSecondsOf(worker->recorder()) - recorderStart;
    bool complete = false;
    if (saved) {
        ValueStore store(file->scratchFileName(), ValueStore::ReadOnly);
        QList<qint64> ids = store.blockIds();
        std::sort(ids.begin(), ids.end());
        complete = ids.size() == frames && ids.first() == 0 && ids.last() == frames - 1
                   && blocksAreTheFrames(store, unit, source, positions);
    }
    {
        ParamSysLocker locker(false);
        file->discardScratchStore();
        FilesSection::instance()->removeElement(file);
    }
    return complete ? timing : Timing();
}

// The store writing the blocks one call each, as the goal counts it; or, given buffers,
// in calls of as many blocks as there are buffers, as the recorder writes what is
// queued, for comparison. The buffers are made once: fresh memory would cost its first
// touch in every round, which the unit's ring does not.
Timing storeAlone(const QString& path, int frames, std::vector<QByteArray>* buffers = nullptr)
{
    QByteArray block(frameBytes, 'x');
    const int perCall = buffers ? int(buffers->size()) : 1;
    std::vector<ValueStore::Block> blocks(static_cast<size_t>(perCall));
    QFile::remove(path);
    const double processorStart = threadProcessorSeconds();
    QElapsedTimer timer;
    timer.start();
    {
        ValueStore store(path, ValueStore::Create);
        if (perCall == 1) {
            for (int k = 0; k < frames; ++k) {
                block[k % frameBytes] = char(k);
                store.writeBlock(k, block);
            }
        } else {
            for (int k = 0; k < frames; k += perCall) {
                const int count = std::min(perCall, frames - k);
                for (int j = 0; j < count; ++j) {
                    QByteArray& buffer = (*buffers)[size_t(j)];
                    buffer[(k + j) % frameBytes] = char(k + j);
                    blocks[size_t(j)] = {k + j, QByteArray::fromRawData(buffer.constData(), frameBytes)};
                }
                store.writeBlocks(blocks.data(), count);
            }
        }
        store.close(true);
    }
    const Timing timing{double(timer.nsecsElapsed()) / 1e9, threadProcessorSeconds() - processorStart};
    QFile::remove(path);
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10);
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
    // Never started: it reads the data file to build the frames the recordings must hold.
    ReplayUnit source(QStringLiteral("replay:source"), dataFile);
    if (source.openDataFile(dataFile) != 0)
        return 1;
    FileWorkerNode::setUnitFinder([&unit](const QString&) { return std::make_unique<FixedStreamPort>(&unit); });

    const QString alonePath = directory.filePath(QStringLiteral("alone.store"));
    // Per measurement (the store alone, unencoded, encoded, the store alone in calls of
    // many blocks): the best wall time and its median, the best processor time of the
    // writing thread.
    struct Figures
    {
        double best = -1.0;
        double bestProcessor = -1.0;
        std::vector<double> all;
        void add(const Timing& timing)
        {
            best = best < 0.0 ? timing.wall : std::min(best, timing.wall);
            bestProcessor = bestProcessor < 0.0 ? timing.processor : std::min(bestProcessor, timing.processor);
            all.push_back(timing.wall);
        }
        double median() const
        {
            std::vector<double> sorted = all;
            std::sort(sorted.begin(), sorted.end());
            return sorted.empty() ? -1.0 : sorted[sorted.size() / 2];
        }
    };
    Figures figures[4];
    std::vector<QByteArray> buffers(size_t(ValueStore::maxBlocksPerWrite));
    for (QByteArray& buffer : buffers)
        buffer = QByteArray(frameBytes, 'x');
    const char* const modeNames[2] = {"unencoded", "encoded"};
    bool lost[2] = {false, false};
    for (int round = -1; round < rounds; ++round) {
        const Timing alone = storeAlone(alonePath, frames);
        const Timing aloneInCalls = storeAlone(alonePath, frames, &buffers);
        if (round >= 0) {
            figures[0].add(alone);
            figures[3].add(aloneInCalls);
        }
        for (int encoded = 0; encoded < 2; ++encoded) {
            if (lost[encoded])
                continue;
            const Timing timing = recordOnce(unit, source, frames, encoded != 0);
            if (timing.wall < 0.0) {
                std::printf("%s: frames were lost or changed, or the recording was not saved\n", modeNames[encoded]);
                lost[encoded] = true;
            } else if (round >= 0) {
                figures[1 + encoded].add(timing);
            }
        }
    }
    std::printf("%d frames of %d bytes, best of %d rounds; wall clock (its median), and the processor time "
                "of the writing thread\n",
                frames, frameBytes, rounds);
    std::printf("%-28s %7.3f s (%.3f s) %9.1f frames/s   writer %.3f s\n", "value store alone", figures[0].best,
                figures[0].median(), frames / figures[0].best, figures[0].bestProcessor);
    std::printf("%-28s %7.3f s (%.3f s) %9.1f frames/s   writer %.3f s\n", "value store, 64 blocks a call",
                figures[3].best, figures[3].median(), frames / figures[3].best, figures[3].bestProcessor);
    int failures = 0;
    for (int encoded = 0; encoded < 2; ++encoded) {
        const Figures& recorded = figures[1 + encoded];
        if (lost[encoded] || recorded.best < 0.0) {
            ++failures;
            continue;
        }
        const double ratio = figures[0].best / recorded.best;
        std::printf("%-28s %7.3f s (%.3f s) %9.1f frames/s   recorder %.3f s (%.2f x)   %.2f x the store "
                    "alone (goal 0.70) %s; %.2f x the store in calls of 64\n",
                    encoded ? "pump and recorder, encoded" : "pump and recorder", recorded.best, recorded.median(),
                    frames / recorded.best, recorded.bestProcessor, figures[0].bestProcessor / recorded.bestProcessor,
                    ratio, ratio >= 0.7 ? "met" : "MISSED", figures[3].best / recorded.best);
    }
    FileWorkerNode::setUnitFinder(nullptr);
    closeAllFiles();
    deinitParamSys();
    QDir(FileNode::dataLocation()).removeRecursively();
    return failures == 0 ? 0 : 1;
}
