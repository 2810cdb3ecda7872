// Writes a value store of 64 KB blocks (1 GB unless told otherwise), opens it again and
// reads every block in random order, reporting MB/s for each step next to the time
// `cat` takes to read the same file. Reading blocks from an opened store should cost
// close to what the memory map itself costs.
//
// usage: bench_valuestore [file] [megabytes]

#include "base/valuestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace {
constexpr int blockSize = 64 * 1024;

void report(const char* step, qint64 bytes, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf("%-28s %10.3f s %10.1f MB/s\n", step, seconds, double(bytes) / 1e6 / seconds);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const QString file = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("bench.vldata"));
    const qint64 megabytes = args.size() > 2 ? args.at(2).toLongLong() : 1024;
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
    report("write and save", bytes, timer.nsecsElapsed());

    timer.restart();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {file});
    cat.waitForFinished(-1);
    report("cat to /dev/null", bytes, timer.nsecsElapsed());

    timer.restart();
    hmi::ValueStore store(file, hmi::ValueStore::ReadOnly);
    const qint64 openNs = timer.nsecsElapsed();
    std::printf("%-28s %10.6f s (%d blocks)\n", "open", double(openNs) / 1e9, store.blockCount());

    std::vector<qint64> ids(static_cast<size_t>(blocks));
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    qint64 checksum = 0;
    timer.restart();
    for (qint64 id : ids)
        checksum += store.readBlock(id).at(0);
    report("random block reads", bytes, timer.nsecsElapsed());
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));

    // The same reads straight from a fresh map of the file: the floor the store is measured against.
    QFile raw(file);
    raw.open(QIODevice::ReadOnly);
    const uchar* map = raw.map(0, raw.size());
    QByteArray copy(blockSize, Qt::Uninitialized);
    timer.restart();
    for (qint64 id : ids) {
        std::memcpy(copy.data(), map + hmi::ValueStore::headerSize + id * blockSize, blockSize);
        checksum += copy.at(0);
    }
    report("random reads from a raw map", bytes, timer.nsecsElapsed());

    store.close(false);
    QFile::remove(file);
    return 0;
}
