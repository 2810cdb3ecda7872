// The line across the beams (one gate per beam) decoded from frames held in memory,
// against copying the same frame bytes (memcpy) and against a plain loop over the same
// gate windows that writes one value per beam. Frames are 64 beams of 2048 points
// (about 258 KB); the run covers at least the given megabytes of frames, built once and
// reused by every round. Each figure is the best of its rounds, and the ratios compare
// figures of the same run: the plain loop's time over the decoder's, and the copy's
// time over the decoder's. Outside a sanitizer build the allocations the decoder makes
// per frame are counted too (every malloc, calloc and realloc of the process).
//
// usage: bench_samples [megabytes (default 1024)] [rounds (default 3)]

#include "views2d/samples/decoderstages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace hmi::views2d;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_SAMPLES_COUNTS_ALLOCATIONS 0
#else
#define BENCH_SAMPLES_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<long long> benchSamplesAllocations{0};
} // namespace

#if BENCH_SAMPLES_COUNTS_ALLOCATIONS
// glibc's own allocator behind counting forms of its entry points.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* malloc(size_t size)
{
    benchSamplesAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    benchSamplesAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    benchSamplesAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
}
#endif

namespace {

constexpr quint32 beams = 64;
constexpr quint32 points = 2048;
constexpr int gateStart = 600;
constexpr int gateEnd = 1400;

QByteArray makeFrame(quint32 seed)
{
    const int length = 256 + int(beams) * (16 + 2 * int(points));
    QByteArray bytes(length, '\0');
    auto* header = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(1, header + 4);
    qToLittleEndian<quint32>(seed, header + 8);
    qToLittleEndian<quint32>(beams, header + 16);
    qToLittleEndian<quint32>(points, header + 28);
    auto* samples = reinterpret_cast<qint16*>(header + 256 + 16 * beams);
    quint32 state = seed * 2654435761u + 1;
    for (quint32 i = 0; i < beams * points; ++i) {
        state = state * 1664525u + 1013904223u;
        samples[i] = qint16(int(state >> 20) - 2048);
    }
    return bytes;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    // Distinct frames, so that the rounds read memory rather than a cache.
    std::vector<QByteArray> frames;
    qint64 total = 0;
    while (total < megabytes * 1024 * 1024) {
        frames.push_back(makeFrame(quint32(frames.size())));
        total += frames.back().size();
    }
    std::printf("%zu frames, %.2f GB\n", frames.size(), double(total) / 1e9);

    DecoderSettings settings;
    settings.maxBeams = beams;
    settings.secondGate.present = true;
    settings.secondGate.mode = GateSlot::Peak;
    settings.secondGate.start = gateStart;
    settings.secondGate.end = gateEnd;
    settings.secondGate.level = 1;
    BeamLineDecoder decoder(nullptr, settings);
    qint64 checksum = 0;
    QObject::connect(&decoder, &BufferStage::bufferReady,
                     [&checksum](const SampleBuffer& line) {
        for (quint32 i = 0; i < line.count(); ++i)
            checksum += line.at(i);
    });

    std::vector<char> copyTarget(size_t(frames.front().size()));
    double bestCopy = 1e30;
    double bestLoop = 1e30;
    double bestDecoder = 1e30;
    qint64 loopChecksum = 0;
    long long decoderAllocations = 0;
    qint64 copyChecksum = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& frame : frames) {
            std::memcpy(copyTarget.data(), frame.constData(), size_t(frame.size()));
            copyChecksum += copyTarget[size_t(frame.size()) - 1];
        }
        bestCopy = std::min(bestCopy, seconds(timer));

        timer.start();
        for (const QByteArray& frame : frames) {
            const auto* samples = reinterpret_cast<const qint16*>(frame.constData() + 256 + 16 * beams);
            std::vector<qint16> line(beams);
            for (quint32 beam = 0; beam < beams; ++beam) {
                const qint16* run = samples + qint64(beam) * points;
                int best = -32752;
                for (int i = gateStart; i <= gateEnd; ++i)
                    best = std::max(best, int(run[i]));
                line[beam] = qint16(best);
            }
            for (const qint16 value : line)
                loopChecksum += value;
        }
        bestLoop = std::min(bestLoop, seconds(timer));

        const long long allocationsBefore = benchSamplesAllocations.load();
        timer.start();
        for (const QByteArray& frame : frames)
            decoder.takeBlocks(BlockChain{frame.constData(), frame.size()});
        bestDecoder = std::min(bestDecoder, seconds(timer));
        decoderAllocations = benchSamplesAllocations.load() - allocationsBefore;
    }
    const double gigabytes = double(total) / 1e9;
    std::printf("memcpy        %.3f s  %.2f GB/s\n", bestCopy, gigabytes / bestCopy);
    std::printf("plain loop    %.3f s  %.2f GB/s\n", bestLoop, gigabytes / bestLoop);
    std::printf("line decoder  %.3f s  %.2f GB/s\n", bestDecoder, gigabytes / bestDecoder);
    std::printf("decoder against the plain loop: %.2f (loop time / decoder time)\n", bestLoop / bestDecoder);
    std::printf("decoder against memcpy: %.2f (copy time / decoder time)\n", bestCopy / bestDecoder);
    if (BENCH_SAMPLES_COUNTS_ALLOCATIONS)
        std::printf("decoder allocations per frame: %.2f (the line's block and samples are 2)\n",
                    double(decoderAllocations) / double(frames.size()));
    std::printf("(checksums: decoder %lld, plain loop %lld, copy %lld)\n", static_cast<long long>(checksum),
                static_cast<long long>(loopChecksum), static_cast<long long>(copyChecksum));
    return 0;
}

#undef BENCH_SAMPLES_COUNTS_ALLOCATIONS
