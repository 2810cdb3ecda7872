// Loads and saves in place data files of two sizes (10 MB and 1 GB of 64 KB blocks
// unless told otherwise) that share one configuration, next to a bare open of the same
// container plus the parse of its configuration. Load and in-place save should cost
// about the same for both sizes, and a load at most about twice the bare open.
//
// usage: bench_fileload [small megabytes] [large megabytes]

#include "base/valuestore.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

constexpr int blockSize = 64 * 1024;
constexpr int rounds = 5;

FileNode* addFile()
{
    ParamSysLocker locker(false);
    return dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
}

void makeDataFile(const QString& path, qint64 megabytes)
{
    FileNode* file = addFile();
    ValueStore* scratch = file->openScratchStore();
    const QByteArray block(blockSize, 'v');
    const qint64 blocks = megabytes * 1024 * 1024 / blockSize;
    for (qint64 id = 0; id < blocks; ++id)
        scratch->writeBlock(id, block);
    file->writeDataValues();
    scratch->close(true);
    file->saveAs(path, false);
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(file);
}

// The best of a few rounds, in milliseconds.
template <typename Step>
double best(Step step)
{
    double result = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        result = std::min(result, double(timer.nsecsElapsed()) / 1e6);
    }
    return result;
}

void measure(const QString& path, qint64 megabytes)
{
    const double bare = best([&](int) {
        ValueStore store(path, ValueStore::ReadOnly);
        XmlContext configuration;
        configuration.setContent(store.value(QStringLiteral("config")).toByteArray());
    });
    FileNode* file = addFile();
    const double load = best([&](int) { file->load(path, false); });
    const double save = best([&](int i) {
        {
            ParamSysLocker locker(false);
            file->config()->part()->thickness()->setValue(10.0 + i);
        }
        file->save();
    });
    std::printf("%6lld MB: bare open + parse %8.2f ms, load %8.2f ms (%.2fx), in-place save %8.2f ms\n",
                static_cast<long long>(megabytes), bare, load, load / bare, save);
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(file);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    const qint64 small = args.size() > 1 ? args.at(1).toLongLong() : 10;
    const qint64 large = args.size() > 2 ? args.at(2).toLongLong() : 1024;
    registerParamCore();
    installFilesSection();
    initParamSys();
    registerModelTypes();
    QTemporaryDir dir;
    for (qint64 megabytes : {small, large}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.vldata").arg(megabytes));
        makeDataFile(path, megabytes);
        measure(path, megabytes);
    }
    closeAllFiles();
    deinitParamSys();
    return 0;
}
