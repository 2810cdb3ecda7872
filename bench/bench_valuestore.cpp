// Reads and rewrites of value store blocks, each figure set against what the machine gives
// for the same work in the same run, measured right before it in every round:
//   - reads: a store of 64 KB blocks (1 GB unless told otherwise) in the page cache, read
//     whole in sequential and in random order; the first, second, third, tenth and thirtieth pass
//     over a freshly opened store against a pass of plain pread over the same blocks;
//   - rewrites: known blocks written again at random into stores of several sizes
//     (256 MB, 1 GB and 4 GB unless told otherwise), against pwrite of the same bytes at
//     the same offsets; the time of a rewrite must not grow with the file.
// Figures are the best of the rounds; the ratio is reference time / store time (above 1:
// the store is faster), with its range over the rounds. A raw map of the file is shown as
// well: a fresh one for what the first touch of a mapped page costs, a touched one for
// what reads from the map can reach.
//
// usage: bench_valuestore [folder] [read megabytes] [rounds] [rewrite megabytes, comma-separated]

#include "base/valuestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int blockSize = 64 * 1024;
constexpr int rewritesPerRound = 2000;

qint64 offsetOf(qint64 id)
{
    return hmi::ValueStore::headerSize + id * blockSize;
}

double secondsOf(const std::function<void()>& pass)
{
    QElapsedTimer timer;
    timer.start();
    pass();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best times of a figure and of its reference over the rounds, and the range of
// reference / figure within one round.
struct Comparison
{
    double best = 0.0;
    double reference = 0.0;
    double lowRatio = 0.0;
    double highRatio = 0.0;
    int rounds = 0;

    void add(double seconds, double referenceSeconds)
    {
        const double ratio = referenceSeconds / seconds;
        best = rounds == 0 ? seconds : std::min(best, seconds);
        reference = rounds == 0 ? referenceSeconds : std::min(reference, referenceSeconds);
        lowRatio = rounds == 0 ? ratio : std::min(lowRatio, ratio);
        highRatio = rounds == 0 ? ratio : std::max(highRatio, ratio);
        ++rounds;
    }
};

void reportRate(const char* what, qint64 bytes, const Comparison& c, const char* reference, const char* goal)
{
    std::printf("%-28s %7.2f GB/s   %-7s %7.2f GB/s   %5.2f x (%4.2f-%4.2f)%s\n", what, double(bytes) / 1e9 / c.best,
                reference, double(bytes) / 1e9 / c.reference, c.reference / c.best, c.lowRatio, c.highRatio, goal);
}

QByteArray blockFor(qint64 id)
{
    QByteArray block(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i)
        block[i] = char(i * 7 + id);
    return block;
}

void writeStore(const QString& file, int blocks)
{
    hmi::ValueStore store(file, hmi::ValueStore::Create);
    QByteArray block = blockFor(0);
    for (int id = 0; id < blocks; ++id) {
        block[0] = char(id);
        store.writeBlock(id, block);
    }
    store.close(true);
}

// Brings the file into the page cache: every read figure is about reading memory.
void cache(const QString& file)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {file});
    cat.waitForFinished(-1);
}

void benchReads(const QString& file, qint64 megabytes, int rounds)
{
    const int blocks = int(megabytes * 1024 * 1024 / blockSize);
    const qint64 bytes = qint64(blocks) * blockSize;
    const double writeSeconds = secondsOf([&] { writeStore(file, blocks); });
    std::printf("reads of a store of %lld MB, 64 KB blocks (written and saved at %.2f GB/s)\n",
                static_cast<long long>(megabytes), double(bytes) / 1e9 / writeSeconds);
    cache(file);

    qint64 checksum = 0;
    std::vector<char> copy(blockSize);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        std::abort();
    std::vector<qint64> ids(static_cast<size_t>(blocks));
    auto preadPass = [&] {
        for (const qint64 id : ids) {
            if (::pread(fd, copy.data(), blockSize, offsetOf(id)) != blockSize)
                std::abort();
            checksum += copy[0];
        }
    };
    hmi::ValueStore store;
    auto storePass = [&] {
        for (const qint64 id : ids)
            checksum += store.readBlock(id).at(0);
    };
    const size_t fileSize = size_t(::lseek(fd, 0, SEEK_END));

    for (const bool random : {false, true}) {
        std::iota(ids.begin(), ids.end(), 0);
        if (random)
            std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
        std::printf("%s order\n", random ? "random" : "sequential");
        const int passes[] = {1, 2, 3, 10, 30};
        Comparison byPass[5];
        Comparison mapFirst, mapLater;
        for (int round = 0; round < rounds; ++round) {
            store.close(false);
            store.open(file, hmi::ValueStore::ReadOnly);
            int done = 0;
            for (int k = 0; k < 5; ++k) {
                for (; done + 1 < passes[k]; ++done)
                    storePass();
                const double reference = secondsOf(preadPass);
                byPass[k].add(secondsOf(storePass), reference);
                ++done;
            }
            const uchar* map = static_cast<const uchar*>(::mmap(nullptr, fileSize, PROT_READ, MAP_SHARED, fd, 0));
            if (map == MAP_FAILED)
                std::abort();
            auto mapPass = [&] {
                for (const qint64 id : ids) {
                    std::memcpy(copy.data(), map + offsetOf(id), blockSize);
                    checksum += copy[0];
                }
            };
            double reference = secondsOf(preadPass);
            mapFirst.add(secondsOf(mapPass), reference);
            reference = secondsOf(preadPass);
            mapLater.add(secondsOf(mapPass), reference);
            ::munmap(const_cast<uchar*>(map), fileSize);
        }
        reportRate("  store, first pass", bytes, byPass[0], "pread", "   goal >= 0.8");
        reportRate("  store, second pass", bytes, byPass[1], "pread", "   goal >= 0.8");
        reportRate("  store, third pass", bytes, byPass[2], "pread", "   goal >= 0.8");
        reportRate("  store, tenth pass", bytes, byPass[3], "pread", "   goal >= 0.8");
        reportRate("  store, thirtieth pass", bytes, byPass[4], "pread", "   goal >= 0.8");
        reportRate("  raw map, first pass", bytes, mapFirst, "pread", "");
        reportRate("  raw map, later pass", bytes, mapLater, "pread", "");
    }
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    store.close(false);
    ::close(fd);
    QFile::remove(file);
}

// Microseconds per rewrite of a known block in a store of the given size, against pwrite.
Comparison benchRewrites(const QString& file, qint64 megabytes, int rounds)
{
    const int blocks = int(megabytes * 1024 * 1024 / blockSize);
    writeStore(file, blocks);

    std::mt19937 random(7);
    std::vector<qint64> ids(rewritesPerRound);
    for (qint64& id : ids)
        id = qint64(random() % unsigned(blocks));
    const QByteArray block = blockFor(1);
    const std::vector<char> bytes(block.cbegin(), block.cend());
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY);
    if (fd < 0)
        std::abort();
    auto pwritePass = [&] {
        for (const qint64 id : ids) {
            if (::pwrite(fd, bytes.data(), blockSize, offsetOf(id)) != blockSize)
                std::abort();
        }
    };

    hmi::ValueStore store(file, hmi::ValueStore::ReadWriteExisting);
    // The first rewrite after an open also sorts the block offsets.
    const double first = secondsOf([&] { store.writeBlock(ids.front(), block); });
    Comparison rewrite;
    for (int round = 0; round < rounds; ++round) {
        const double reference = secondsOf(pwritePass);
        rewrite.add(secondsOf([&] {
                        for (const qint64 id : ids)
                            store.writeBlock(id, block);
                    }),
                    reference);
    }
    store.close(false);
    ::close(fd);
    QFile::remove(file);

    const double perRewrite = 1e6 / rewritesPerRound;
    std::printf("  %5lld MB %8.1f us   pwrite %6.1f us   %5.2f x (%4.2f-%4.2f)   first after open %7.1f us\n",
                static_cast<long long>(megabytes), rewrite.best * perRewrite, rewrite.reference * perRewrite,
                rewrite.reference / rewrite.best, rewrite.lowRatio, rewrite.highRatio, first * 1e6);
    return rewrite;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : temporary.path();
    const qint64 megabytes = args.size() > 2 ? args.at(2).toLongLong() : 1024;
    const int rounds = args.size() > 3 ? qMax(1, args.at(3).toInt()) : 3;
    const QStringList rewriteSizes =
        (args.size() > 4 ? args.at(4) : QStringLiteral("256,1024,4096")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString file = QDir(folder).filePath(QStringLiteral("bench.vldata"));

    if (megabytes > 0)
        benchReads(file, megabytes, rounds);

    std::printf("rewrites of a known 64 KB block, %d at random per round\n", rewritesPerRound);
    double smallest = 0.0;
    for (const QString& size : rewriteSizes) {
        const qint64 rewriteMegabytes = size.toLongLong();
        // With room to spare for others on the disk.
        const qint64 free = QStorageInfo(folder).bytesAvailable();
        if (rewriteMegabytes <= 0 || rewriteMegabytes * 1024 * 1024 * 2 > free) {
            std::printf("  %5lld MB skipped: %lld MB free\n", static_cast<long long>(rewriteMegabytes),
                        static_cast<long long>(free / 1024 / 1024));
            continue;
        }
        const Comparison rewrite = benchRewrites(file, rewriteMegabytes, rounds);
        if (smallest == 0.0)
            smallest = rewrite.best;
        std::printf("  %5s    %5.2f x the time at the first size                   goal <= 1.5\n", "", rewrite.best / smallest);
    }
    return 0;
}
