// The scan views over a large recording (at least 1 GB of frames, warm in the page cache;
// `vorlan-sampledata --size 1050` writes one), each view 1920 x 1080 pixels, made through
// the view kinds' makers as the view factory makes them. Anchors run in the same process:
//
// - refresh: the C-scan (type 7) over every frame with one gate over each law's whole
//   A-scan, from the records handed to its worker to its resultApplied, in frame bytes
//   per second; anchors: pread of the same blocks, memcpy of their bytes, and a plain
//   one-thread loop taking the largest |sample| of each law and frame (goals: >= 0.8 of
//   pread on 4 cores, `taskset -c 8-11`, and faster than the plain loop on one core,
//   `taskset -c 8`; the cores the process may use are printed with the figures). The
//   records are the ones the C-scan's data layout gives for that gate: the stored
//   frames, a gate table per law, the collection of every frame.
//   Each round runs the view, the stages and the anchors one after the other (the machine
//   may be shared: a round's figures share its load), the view and the stages in turn
//   first; the medians of the rounds' ratios are the figures.
// - memory: the peak anonymous resident memory above the level with the view's pane shown
//   and painted before the view exists (sampled every millisecond through the C-scan's
//   first refresh) against the view's own buffers: its two images, its per-pixel value
//   vector, its per-pixel layout (the value index of each pixel) and the held result
//   (goal: <= 1.5x); also above the process before the pane, and without the layout; the
//   same through the stages alone, whose collection keeps every frame's result.
// - scrolling: 500 one-position scroll steps on the C-scan and a B-scan (type 2) showing
//   1000 positions, each from the step to the end of the widget's paint, as p99 (goal:
//   16 ms); anchor: one decode of the whole window (1000 frames through the C-scan's gate
//   decoder).
// - decimation: the A-scan trace's min-max columns, 10,000 samples onto 1,000 pixels,
//   against a plain loop building the same segments (goal: >= 0.8 of the loop).
//
// usage: bench_views FILE.vldata [rounds (default 3)]

#include "bench/benchstats.h"
#include "tools/viewdemo/viewdemosupport.h"

#include "views2d/layers/curvelayers.h"
#include "views2d/samples/blockchain.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/samples/decodersettings.h"
#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/samples/stagepipeline.h"
#include "views2d/scanimageview.h"
#include "views2d/viewlocker.h"
#include "views2d/viewworkerthread.h"

#include "base/valuestore.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using namespace hmi::views2d;
using namespace viewdemo;

using benchstats::median;
using benchstats::percentile;

namespace {

constexpr int viewWidth = 1920;
constexpr int viewHeight = 1080;
constexpr int scrollSteps = 500;
constexpr int scrollWindow = 1000;

// The processor's model and the cores this process may run on (taskset), for the figures' record.
QString machine()
{
    QString model = QStringLiteral("an unknown processor");
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                model = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    QStringList cores;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                cores << QString::number(cpu);
        }
    }
    return QStringLiteral("%1, %2 core(s): %3").arg(model).arg(cores.size()).arg(cores.join(QLatin1Char(',')));
}

// RssAnon of /proc/self/status in bytes; 0 when unreadable.
qint64 anonymousResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The largest RssAnon seen while it runs.
class PeakSampler
{
public:
    PeakSampler()
        : m_thread([this] {
            while (!m_stop.load()) {
                m_peak = std::max(m_peak.load(), anonymousResident());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    qint64 stop()
    {
        m_stop = true;
        m_thread.join();
        return std::max(m_peak.load(), anonymousResident());
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

// The frames: their block ids in order, the file's offsets of them, one block's size, and
// the laws and samples per law of the first one.
struct Frames
{
    QList<qint64> ids;
    std::vector<qint64> offsets;
    qint64 blockBytes = 0;
    quint32 laws = 0;
    quint32 samples = 0;
    qint64 bytes() const { return blockBytes * ids.size(); }
};

Frames framesOf(hmi::ValueStore& store)
{
    Frames frames;
    frames.ids = store.blockIds();
    std::sort(frames.ids.begin(), frames.ids.end());
    {
        QHash<qint64, qint64>* index = store.lockIndex();
        for (qint64 id : frames.ids)
            frames.offsets.push_back(index->value(id));
        store.unlockIndex(false);
    }
    if (frames.ids.isEmpty())
        return frames;
    const QByteArray first = store.readBlock(frames.ids.first());
    frames.blockBytes = first.size();
    const hmi::model::FrameBlock block = selectBlock(BlockChain{first.constData(), first.size()}, DecoderSettings());
    if (block.isValid()) {
        frames.laws = block.header.channelCount;
        frames.samples = block.header.points();
    }
    return frames;
}

// The C-scan's decoder record for one gate over each law's whole A-scan.
DecoderSettings wholeGate(const Frames& frames)
{
    DecoderSettings settings;
    settings.maxBeams = frames.laws;
    settings.expectedSamples = frames.laws * frames.samples;
    settings.gateTables.resize(int(frames.laws));
    for (int law = 0; law < int(frames.laws); ++law) {
        QVector<int>& table = settings.gateTables[law];
        table.resize(int(frames.samples));
        for (int i = 0; i < int(frames.samples); ++i)
            table[i] = law * int(frames.samples) + i;
    }
    return settings;
}

// Counts the results a view's worker applies; with a size, only those whose first buffer
// holds that many values (a refresh the view asks for itself does not count).
struct ResultCounter
{
    explicit ResultCounter(ViewBase* view, qint64 size = -1)
    {
        QObject::connect(
            view->worker(), &ViewWorkerThread::resultApplied, view->worker(),
            [this, view, size] {
                // Emitted on the worker under the view lock.
                const QList<SampleBuffer>& held = view->worker()->heldResults();
                if (size < 0 || (!held.isEmpty() && qint64(held.constFirst().count()) == size)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++count;
                    arrived.notify_all();
                } else {
                    ++others;
                }
            },
            Qt::DirectConnection);
    }
    // Until the count passes before, or the timeout; answers whether it did. The GUI
    // thread sleeps meanwhile, as it does while a view computes: on one core a thread
    // polling for the result would take the worker's time.
    bool waitBeyond(int before, int timeoutMs)
    {
        bool passed = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            passed = arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this, before] { return count.load() > before; });
        }
        return passed;
    }
    // Until no result came for quietMs.
    void settle(int quietMs)
    {
        int seen = -1;
        while (seen != count.load() + others.load()) {
            seen = count.load() + others.load();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < quietMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    std::atomic<int> count{0};
    std::atomic<int> others{0};
    std::mutex mutex;
    std::condition_variable arrived;
};

// The view's pixel layout: the value index of each pixel of the front image.
qint64 pixelLayoutBytes(ViewBase* view)
{
    ViewLocker locker(view);
    return qint64(view->image().indexMap.size()) * qint64(sizeof(int));
}

// The view's images, its per-pixel value vector and the results it holds.
qint64 viewBuffers(ViewBase* view)
{
    ViewLocker locker(view);
    qint64 bytes = 0;
    if (PainterContext* painter = view->image().painter.get()) {
        painter->lock();
        bytes += painter->frontImage() ? painter->frontImage()->sizeInBytes() : 0;
        bytes += painter->backImage() ? painter->backImage()->sizeInBytes() : 0;
        painter->unlock();
    }
    if (auto* scan = dynamic_cast<ScanImageView*>(view))
        bytes += qint64(scan->pixelValues().size()) * qint64(sizeof(int));
    for (const SampleBuffer& result : view->worker()->heldResults())
        bytes += qint64(result.count()) * 2;
    return bytes;
}

// Zooms the view to show about `shown` positions from `first` on: the zoom (rangeInput)
// whose shown count (rangeInputIndex, derived) comes nearest, found by bisection. Answers
// the shown count.
int showPositions(ViewBase* view, int first, int shown)
{
    using hmi::model::RangeInputIndexLeaf;
    hmi::param::ParamSysLocker locker;
    hmi::model::ViewNode* node = view->viewNode();
    const int count = hmi::model::viewrange::positionCount(node);
    double low = hmi::model::RangeInputLeaf::fixedMinimum();
    double high = hmi::model::viewrange::rangeInputCeiling;
    const bool falling = RangeInputIndexLeaf::indexFor(low, count) > RangeInputIndexLeaf::indexFor(high, count);
    for (int i = 0; i < 200; ++i) {
        const double middle = 0.5 * (low + high);
        const bool above = RangeInputIndexLeaf::indexFor(middle, count) > shown;
        (above == falling ? low : high) = middle;
    }
    {
        hmi::model::ViewItemWriteLock write(node);
        node->settings.rangeInput.setValue(low);
        node->settings.rangeInputRef.setValue(first);
    }
    return node->settings.rangeInputIndex.value();
}

// The plain loop's result for one frame: the largest |sample| of each law.
void plainPeaks(const char* frame, qint64 bytes, std::vector<int>& peaks)
{
    const BlockChain chain{frame, bytes};
    const hmi::model::FrameBlock block = selectBlock(chain, DecoderSettings());
    if (!block.isValid())
        return;
    const qint16* samples = blockSamples(chain, block);
    const quint32 points = block.header.points();
    for (quint32 law = 0; law < block.header.channelCount; ++law) {
        int peak = 0;
        const qint16* a = samples + qint64(law) * points;
        for (quint32 i = 0; i < points; ++i)
            peak = std::max(peak, std::abs(int(a[i])));
        peaks[law] += peak;
    }
}

// The min-max segments of codes by column, written plainly.
QVector<QLine> plainMinMax(const qint16* codes, const int* columns, int first, int last)
{
    QVector<QLine> segments;
    int column = columns[first];
    int maximum = codes[first];
    int minimum = codes[first];
    for (int i = first + 1; i <= last; ++i) {
        if (columns[i] != column) {
            segments << QLine(column, maximum, column, minimum);
            column = columns[i];
            maximum = minimum = codes[i];
        } else {
            maximum = std::max(maximum, int(codes[i]));
            minimum = std::min(minimum, int(codes[i]));
        }
    }
    segments << QLine(column, maximum, column, minimum);
    return segments;
}

void decimation()
{
    constexpr int samples = 10000;
    constexpr int pixels = 1000;
    std::vector<qint16> codes(samples);
    std::vector<int> columns(samples);
    std::uint32_t state = 12345;
    for (int i = 0; i < samples; ++i) {
        state = state * 1664525u + 1013904223u;
        codes[size_t(i)] = qint16(int(8000.0 * std::sin(i * 0.05)) + int(state >> 22) - 512);
        columns[size_t(i)] = i * pixels / samples;
    }
    std::vector<double> library, plain;
    QElapsedTimer clock;
    bool same = true;
    for (int round = 0; round < 2001; ++round) {
        clock.start();
        const QVector<QLine> a = minMaxColumns(codes.data(), columns.data(), 0, samples - 1);
        library.push_back(clock.nsecsElapsed() / 1.0e3);
        clock.start();
        const QVector<QLine> b = plainMinMax(codes.data(), columns.data(), 0, samples - 1);
        plain.push_back(clock.nsecsElapsed() / 1.0e3);
        same = same && a.size() == b.size();
    }
    const double l = median(library), p = median(plain);
    std::printf("decimation: min-max columns %.1f us, plain loop %.1f us (median of 2001), ratio %.2f "
                "(goal >= 0.8)%s\n",
                l, p, p / l, same ? "" : "; segment counts differ");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    registerModelSections();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_views FILE.vldata [rounds]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    decimation();
    startModel();
    int status = 0;
    {
        hmi::model::FileNode* file = openRecording(path);
        const QString scanId = file ? firstScanId(file) : QString();
        hmi::ValueStore* store = nullptr;
        if (file) {
            hmi::param::ParamSysLocker locker;
            store = file->store();
        }
        if (!file || scanId.isEmpty() || !store) {
            std::fprintf(stderr, "bench_views: %s has no scan or no frames\n", qPrintable(path));
            stopModel();
            return 1;
        }
        const Frames frames = framesOf(*store);
        std::printf("%s: %d frames of %lld bytes (%.2f GB), %u laws of %u samples\n", qPrintable(path),
                    int(frames.ids.size()), frames.blockBytes, frames.bytes() / 1.0e9, frames.laws, frames.samples);
        if (frames.ids.size() < scrollWindow + scrollSteps || frames.laws == 0) {
            std::fprintf(stderr, "bench_views: too few frames for the scrolling (%d needed)\n",
                         scrollWindow + scrollSteps);
            stopModel();
            return 1;
        }

        // Two levels before the view: the process alone, and with the pane shown and painted
        // once (the window system's backing store of the pane is the window's, not the view's).
        const qint64 processLevel = anonymousResident();
        ViewPane cPane(0, QStringLiteral("C-scan"));
        cPane.widget->setFixedSize(viewWidth, viewHeight);
        cPane.show();
        QCoreApplication::processEvents();
        // The view widget paints opaquely, so showing the pane leaves the view's part of the
        // window's backing store untouched until the view first draws there: one filled
        // paint makes the whole store resident before the level is read.
        cPane.widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        cPane.widget->setAutoFillBackground(true);
        cPane.repaint();
        QCoreApplication::processEvents();
        cPane.widget->setAutoFillBackground(false);
        cPane.widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
        cPane.repaint();
        QCoreApplication::processEvents();
        const qint64 baseline = anonymousResident();
        std::unique_ptr<ViewBase> cScan = startView(7, file, scanId, QString(), &cPane);
        if (!cScan) {
            stopModel();
            return 1;
        }
        ResultCounter cResults(cScan.get(), qint64(frames.ids.size()) * frames.laws);
        cResults.settle(300);
        const qint64 started = anonymousResident();

        // Refresh over every frame: through the C-scan's own worker, to its resultApplied;
        // and the same stages alone (source, gate decoder, collection), to the collection
        // handed on, which is what the refresh waits for.
        SourceSettings source;
        source.store = store;
        source.keys = frames.ids;
        // Every frame's line of one value per law: the C-scan's composer puts them side by
        // side, the collection keeps them apart.
        AccumulatorSettings collection;
        collection.limit = int(frames.ids.size());
        collection.lineLength = double(frames.laws);
        const DecoderSettings gate = wholeGate(frames);
        const auto refreshView = [&]() -> double {
            const int before = cResults.count.load();
            QElapsedTimer clock;
            clock.start();
            QMetaObject::invokeMethod(cScan->worker(), "setLeadChainParameters", Qt::QueuedConnection,
                                      Q_ARG(QVariant, QVariant::fromValue(source)),
                                      Q_ARG(QVariant, QVariant::fromValue(gate)),
                                      Q_ARG(QVariant, QVariant::fromValue(collection)),
                                      Q_ARG(QVariant, QVariant::fromValue(collection)));
            QMetaObject::invokeMethod(cScan->worker(), "postRecompute", Qt::QueuedConnection);
            const bool applied = cResults.waitBeyond(before, 60000);
            const double seconds = clock.nsecsElapsed() / 1.0e9;
            QCoreApplication::processEvents();
            return applied ? seconds : 0.0;
        };
        qint64 held = 0;
        qint64 heldBytes = 0;
        const auto refreshStages = [&]() -> double {
            StagePipeline chain;
            chain.append(new SourceStage(nullptr, source));
            chain.append(new GatePeakDecoder(nullptr, gate));
            chain.append(new CollectAccumulator(nullptr, collection));
            if (!chain.link())
                return 0.0;
            QList<SampleBuffer> results;
            QObject::connect(chain.last(), &BufferStage::buffersReady, chain.last(),
                             [&results](const QList<SampleBuffer>& collected) { results = collected; });
            QElapsedTimer clock;
            clock.start();
            chain.first()->takeRequest();
            const double seconds = clock.nsecsElapsed() / 1.0e9;
            held = 0;
            heldBytes = 0;
            for (const SampleBuffer& result : results) {
                heldBytes += qint64(result.count()) * 2;
                held += result.count() == frames.laws ? 1 : 0;
            }
            return seconds;
        };

        // Memory: the first refresh through the view, then the stages, each sampled alone.
        qint64 viewPeak = 0;
        double firstRefresh = 0.0;
        {
            PeakSampler sampler;
            firstRefresh = refreshView();
            viewPeak = sampler.stop();
        }
        const qint64 viewOwnBuffers = viewBuffers(cScan.get());
        int viewHeld = 0;
        {
            ViewLocker locker(cScan.get());
            viewHeld = cScan->worker()->heldResults().size();
        }
        qint64 stagesPeak = 0;
        {
            PeakSampler sampler;
            if (refreshStages() <= 0.0) {
                std::printf("refresh: the stages do not link\n");
                status = 1;
            }
            stagesPeak = sampler.stop();
        }
        const qint64 layout = pixelLayoutBytes(cScan.get());
        const qint64 viewAll = viewOwnBuffers + layout;
        const double mb = 1.0e6;
        const auto ratio = [](qint64 used, qint64 own) { return own > 0 ? double(used) / double(own) : 0.0; };
        std::printf("memory (the C-scan's first refresh, %.3f s, %d results held): peak RssAnon %.1f MB above the "
                    "shown pane (%.1f MB; the pane itself %.1f MB above the process's %.1f MB), %.1f MB of it once "
                    "the view had started; the view's buffers %.1f MB (images, pixel values and results %.1f, pixel "
                    "layout %.1f): ratio %.2f (goal <= 1.5)\n",
                    firstRefresh, viewHeld, (viewPeak - baseline) / mb, baseline / mb, (baseline - processLevel) / mb,
                    processLevel / mb, (started - baseline) / mb, viewAll / mb, viewOwnBuffers / mb, layout / mb,
                    ratio(viewPeak - baseline, viewAll));
        std::printf("  counting the pane's backing store as the view's: ratio %.2f; leaving the pixel layout out of "
                    "the view's buffers: ratio %.2f\n",
                    ratio(viewPeak - processLevel, viewAll), ratio(viewPeak - baseline, viewOwnBuffers));
        const qint64 buffers = viewAll + heldBytes;
        std::printf("memory (the stages with the collection, %lld results of one value per law): peak RssAnon %.1f MB "
                    "above the shown pane; the view's buffers and the collection %.1f MB; ratio %.2f\n",
                    held, (stagesPeak - baseline) / mb, buffers / mb, ratio(stagesPeak - baseline, buffers));

        // Speed: each round runs the view's refresh, the stages and the anchors over the same
        // blocks one after the other, so that a round's figures share the machine's load.
        std::vector<char> read(size_t(frames.bytes()));
        std::vector<char> copy(size_t(frames.bytes()));
        std::vector<int> peaks(frames.laws, 0);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        const double gb = frames.bytes() / 1.0e9;
        std::vector<double> toPread, toMemcpy, toPlain, stagesToPread, stagesToMemcpy, stagesToPlain;
        for (int round = 0; round < rounds && fd >= 0; ++round) {
            // Every other round the stages go first: the value store moves blocks read again
            // into its map, so the second pass of a round may find more of them there.
            double view = 0.0;
            double stages = 0.0;
            if (round % 2 == 0) {
                view = refreshView();
                stages = refreshStages();
            } else {
                stages = refreshStages();
                view = refreshView();
            }
            QElapsedTimer clock;
            clock.start();
            for (int k = 0; k < frames.ids.size(); ++k) {
                char* target = read.data() + qint64(k) * frames.blockBytes;
                if (::pread(fd, target, size_t(frames.blockBytes), frames.offsets[size_t(k)]) != frames.blockBytes)
                    status = 1;
            }
            const double preadTime = clock.nsecsElapsed() / 1.0e9;
            clock.start();
            std::memcpy(copy.data(), read.data(), read.size());
            const double copyTime = clock.nsecsElapsed() / 1.0e9;
            clock.start();
            for (int k = 0; k < frames.ids.size(); ++k)
                plainPeaks(read.data() + qint64(k) * frames.blockBytes, frames.blockBytes, peaks);
            const double plainTime = clock.nsecsElapsed() / 1.0e9;
            if (view <= 0.0 || stages <= 0.0) {
                std::printf("round %d: %s\n", round + 1, view <= 0.0 ? "no resultApplied within 60 s" : "no stages");
                status = 1;
                continue;
            }
            toPread.push_back(preadTime / view);
            stagesToPread.push_back(preadTime / stages);
            toMemcpy.push_back(copyTime / view);
            toPlain.push_back(plainTime / view);
            stagesToMemcpy.push_back(copyTime / stages);
            stagesToPlain.push_back(plainTime / stages);
            std::printf("round %d (%s first): view to resultApplied %.3f s (%.2f GB/s), stages %.3f s (%.2f GB/s); pread %.3f s "
                        "(%.2f GB/s), memcpy %.3f s (%.2f GB/s), plain loop %.3f s (%.2f GB/s); view/pread %.2f, "
                        "view/memcpy %.2f, view/plain %.2f; stages/pread %.2f, stages/memcpy %.2f, stages/plain %.2f\n",
                        round + 1, round % 2 == 0 ? "view" : "stages", view, gb / view, stages, gb / stages, preadTime,
                        gb / preadTime, copyTime, gb / copyTime, plainTime, gb / plainTime, toPread.back(),
                        toMemcpy.back(), toPlain.back(), stagesToPread.back(), stagesToMemcpy.back(),
                        stagesToPlain.back());
        }
        if (fd >= 0)
            ::close(fd);
        std::printf("results of other sizes the view applied meanwhile: %d\n", cResults.others.load());
        if (!toMemcpy.empty()) {
            std::printf("refresh over %.2f GB on %s, median of %d rounds: the view's worker %.2f of pread of the same "
                        "bytes (goal >= 0.8 on 4 cores), %.2f of memcpy, %.2f of the plain loop (goal > 1 on one core); "
                        "the stages alone %.2f, %.2f and %.2f (plain-loop sum %d)\n",
                        gb, qPrintable(machine()), int(toMemcpy.size()), median(toPread), median(toMemcpy),
                        median(toPlain), median(stagesToPread), median(stagesToMemcpy), median(stagesToPlain),
                        peaks[0]);
        }
        read = {};
        copy = {};

        // The scrolling's anchor, while no view works: one decode of the whole window.
        GatePeakDecoder decoder(nullptr, gate);
        std::vector<double> decodes;
        for (int round = 0; round < rounds; ++round) {
            std::vector<QByteArray> window;
            for (int k = 0; k < scrollWindow; ++k)
                window.push_back(store->readBlock(frames.ids.at(k)));
            QElapsedTimer clock;
            clock.start();
            for (const QByteArray& frame : window)
                decoder.onBlocks(BlockChain{frame.constData(), frame.size()});
            decodes.push_back(clock.nsecsElapsed() / 1.0e6);
        }
        std::printf("scrolling anchor: one decode of the %d-position window %.1f ms (best of %d)\n", scrollWindow,
                    *std::min_element(decodes.begin(), decodes.end()), rounds);
        // Scrolling: the C-scan and a B-scan following its cursor, 1000 positions shown.
        ViewPane bPane(1, QStringLiteral("B-scan"));
        bPane.widget->setFixedSize(viewWidth, viewHeight);
        bPane.show();
        std::unique_ptr<ViewBase> bScan = startView(2, file, scanId, cScan->boundCursorId(), &bPane);
        if (bScan) {
            ResultCounter bResults(bScan.get());
            bResults.settle(300);
            for (const auto& [name, view, pane] :
                 {std::make_tuple("C-scan", cScan.get(), &cPane), std::make_tuple("B-scan", bScan.get(), &bPane)}) {
                auto* scan = dynamic_cast<ScanImageView*>(view);
                if (!scan)
                    continue;
                const int window = showPositions(view, 0, scrollWindow);
                QCoreApplication::processEvents();
                std::vector<double> steps;
                QElapsedTimer clock;
                for (int i = 0; i < scrollSteps; ++i) {
                    clock.start();
                    scan->scrollBy(1);
                    pane->widget->repaint();
                    steps.push_back(clock.nsecsElapsed() / 1.0e6);
                    QCoreApplication::processEvents();
                }
                int first = 0;
                {
                    hmi::param::ParamSysLocker locker;
                    first = view->viewNode()->settings.rangeInputRef.value();
                }
                std::printf("scrolling %s: p99 %.2f ms, median %.2f ms over %d steps (goal p99 <= 16 ms); "
                            "%d positions shown, the first %d after the steps\n",
                            name, percentile(steps, 0.99), median(steps), scrollSteps, window, first);
            }
            stopView(bScan, &bPane);
        } else {
            status = 1;
        }
        stopView(cScan, &cPane);
    }
    stopModel();
    return status;
}
