// Writes a value store of 64 KB blocks (1 GB unless told otherwise), then reads every
// block in random order, with the file in the page cache, and sets each figure against
// what the machine gives for the same reads:
//   - first reads from a freshly opened store against plain pread of the same blocks;
//   - second reads, which enter the blocks' pages in the page tables, and later reads
//     from the same store against a second pass over a raw map of the file.
// Each figure is the best of a few rounds, so that other load on the machine counts less.
// What a fresh map costs is also shown taken apart (populating its page tables, then
// touching its pages): it bounds what any first read through a map can reach.
//
// usage: bench_valuestore [file] [megabytes] [rounds]

#include "base/valuestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// Seconds of the fastest of `rounds` runs of `pass`; `prepare` runs untimed before each.
double bestOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& pass)
{
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        pass();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (round == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

void report(const char* step, qint64 bytes, double seconds, double anchorSeconds, const char* anchor)
{
    std::printf("%-34s %8.3f s %8.2f GB/s %6.2f x %s\n", step, seconds, double(bytes) / 1e9 / seconds,
                anchorSeconds / seconds, anchor);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const QString file = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("bench.vldata"));
    const qint64 megabytes = args.size() > 2 ? args.at(2).toLongLong() : 1024;
    const int rounds = args.size() > 3 ? qMax(1, args.at(3).toInt()) : 3;
    const int blocks = int(megabytes * 1024 * 1024 / blockSize);
    const qint64 bytes = qint64(blocks) * blockSize;

    QByteArray block(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i)
        block[i] = char(i * 7);

    QElapsedTimer timer;
    timer.start();
    {
        hmi::ValueStore store(file, hmi::ValueStore::Create);
        for (int id = 0; id < blocks; ++id) {
            block[0] = char(id);
            store.writeBlock(id, block);
        }
        store.close(true);
    }
    const double writeSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-34s %8.3f s %8.2f GB/s\n", "write and save", writeSeconds, double(bytes) / 1e9 / writeSeconds);

    // Brings the file into the page cache: every figure below is about reading memory.
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {file});
    cat.waitForFinished(-1);

    std::vector<qint64> ids(static_cast<size_t>(blocks));
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    qint64 checksum = 0;
    auto offsetOf = [](qint64 id) { return hmi::ValueStore::headerSize + id * blockSize; };
    std::vector<char> copy(blockSize);

    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    const double preadSeconds = bestOf(rounds, [] {}, [&] {
        for (qint64 id : ids) {
            if (::pread(fd, copy.data(), blockSize, offsetOf(id)) != blockSize)
                std::abort();
            checksum += copy[0];
        }
    });
    report("pread", bytes, preadSeconds, preadSeconds, "pread");

    const size_t fileSize = size_t(::lseek(fd, 0, SEEK_END));
    const uchar* map = nullptr;
    auto freshMap = [&] {
        if (map)
            ::munmap(const_cast<uchar*>(map), fileSize);
        map = static_cast<const uchar*>(::mmap(nullptr, fileSize, PROT_READ, MAP_SHARED, fd, 0));
    };
    auto mapPass = [&] {
        for (qint64 id : ids) {
            std::memcpy(copy.data(), map + offsetOf(id), blockSize);
            checksum += copy[0];
        }
    };
    const double mapFirstSeconds = bestOf(rounds, freshMap, mapPass);
    report("raw map, first pass", bytes, mapFirstSeconds, preadSeconds, "pread");
    const double mapLaterSeconds = bestOf(rounds, [] {}, mapPass);
    report("raw map, later pass", bytes, mapLaterSeconds, preadSeconds, "pread");
#ifdef MADV_POPULATE_READ
    // A fresh map whose pages are first entered in the page tables in one call, then
    // read: apart, what populating costs and what the first touch of a page still costs
    // after it (on a virtual machine whose host shadows the page tables, nearly all).
    auto populate = [&] {
        if (::madvise(const_cast<uchar*>(map), fileSize, MADV_POPULATE_READ) != 0)
            std::perror("madvise");
    };
    const double populateSeconds = bestOf(rounds, freshMap, populate);
    report("raw map, populating only", bytes, populateSeconds, preadSeconds, "pread");
    const double populatedFirstSeconds = bestOf(rounds, [&] { freshMap(); populate(); }, mapPass);
    report("raw map, first pass once populated", bytes, populatedFirstSeconds, preadSeconds, "pread");
#endif

    hmi::ValueStore store;
    auto freshStore = [&] {
        store.close(false);
        store.open(file, hmi::ValueStore::ReadOnly);
    };
    auto storePass = [&] {
        for (qint64 id : ids)
            checksum += store.readBlock(id).at(0);
    };
    const double storeFirstSeconds = bestOf(rounds, freshStore, storePass);
    report("store, first reads", bytes, storeFirstSeconds, preadSeconds, "pread (goal 0.8)");
    // The second read of a block is the one that enters its pages in the page tables.
    const double storeSecondSeconds = bestOf(rounds, [&] { freshStore(); storePass(); }, storePass);
    report("store, second reads", bytes, storeSecondSeconds, mapLaterSeconds, "raw map, later pass");
    const double storeLaterSeconds = bestOf(rounds, [] {}, storePass);
    report("store, later reads", bytes, storeLaterSeconds, mapLaterSeconds, "raw map, later pass (goal 0.8)");
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));

    store.close(false);
    ::munmap(const_cast<uchar*>(map), fileSize);
    ::close(fd);
    QFile::remove(file);
    return 0;
}
