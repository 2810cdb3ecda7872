// Exports the data of a file of 400 frames, one block of 64 laws × 2048 samples each,
// as CSV, raw and as amplitude, under the export's progress dialog (offscreen), each
// timed from the save to the end of an fdatasync of the file. Anchors in the same run
// and folder: the same bytes written in 1 MB chunks followed by fdatasync (median of
// three), and the naive form of the export that makes a text per cell and hands every
// row to the document. The export should reach half the anchor's speed or more.
//
// usage: bench_csvexport [folder] [frames]

#include "base/valuestore.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "ui/csvdataexporter.h"
#include "ui/csvdocument.h"
#include "ui/currentfileid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;
using hmi::ui::CsvDataExporter;

namespace {

constexpr quint32 laws = 64;
constexpr quint32 samples = 2048;
constexpr int chunkBytes = 1 << 20;

// One frame of one block; samples drawn as echoes are: mostly small, now and then large.
QByteArray makeFrame(std::mt19937& random)
{
    QByteArray frame(int(256 + laws * 16 + 2 * laws * samples), '\0');
    auto* bytes = reinterpret_cast<uchar*>(frame.data());
    qToLittleEndian<quint32>(1, bytes + 4);
    qToLittleEndian<quint32>(laws, bytes + 16);
    qToLittleEndian<quint32>(samples, bytes + 28);
    std::normal_distribution<double> noise(0.0, 3000.0);
    uchar* out = bytes + 256 + laws * 16;
    for (quint32 k = 0; k < laws * samples; ++k, out += 2)
        qToLittleEndian<qint16>(qint16(std::clamp(noise(random), -32768.0, 32767.0)), out);
    return frame;
}

bool syncFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fdatasync(file.handle()) == 0;
}

// Seconds from the first write to the end of fdatasync of the bytes in 1 MB chunks.
double writeChunks(const QString& path, const QByteArray& bytes)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1.0;
    for (int at = 0; at < bytes.size(); at += chunkBytes) {
        const int length = std::min(chunkBytes, bytes.size() - at);
        if (file.write(bytes.constData() + at, length) != length)
            return -1.0;
    }
    if (::fdatasync(file.handle()) != 0)
        return -1.0;
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The naive export: a QString per cell, a row of fields through the document.
class NaiveExport : public hmi::ui::CsvFile
{
public:
    NaiveExport(QWidget* parent, ValueStore* store, int frames, bool raw)
        : CsvFile(parent)
        , m_store(store)
        , m_frames(frames)
        , m_raw(raw)
    {
    }
    void write(QIODevice* device) override
    {
        beginDocument(device);
        for (int f = 0; f < m_frames; ++f) {
            const QByteArray frame = m_store->readBlock(f);
            const auto* data = reinterpret_cast<const uchar*>(frame.constData()) + 256 + laws * 16;
            for (quint32 s = 0; s < samples; ++s) {
                for (quint32 l = 0; l < laws; ++l) {
                    const qint16 sample = qFromLittleEndian<qint16>(data + 2 * (samples * l + s));
                    document().addField(CsvDataExporter::cellText(sample, m_raw));
                }
                document().endRow();
            }
        }
        finish();
    }

private:
    ValueStore* m_store;
    int m_frames;
    bool m_raw;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int frames = argc > 2 ? std::max(1, atoi(argv[2])) : 400;
    QDir().mkpath(folder);

    registerParamCore();
    installFilesSection();
    registerModelTypes();
    initParamSys();
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    ValueStore* store = file->store();
    store->open(QDir(folder).filePath(QStringLiteral("bench_csvexport.vldata")), ValueStore::Create);
    std::mt19937 random(75);
    for (int f = 0; f < frames; ++f)
        store->writeBlock(f, makeFrame(random));

    QWidget window;
    window.setProperty(hmi::ui::currentFileIdProperty, file->objectName());
    QWidget* inside = new QWidget(&window);

    std::printf("bench_csvexport: %d frames of %u laws x %u samples\n", frames, laws, samples);
    int failures = 0;
    for (const bool raw : {true, false}) {
        const char* kind = raw ? "raw" : "amplitude";
        const QString path = QDir(folder).filePath(QStringLiteral("export-%1.csv").arg(QLatin1String(kind)));

        QElapsedTimer timer;
        timer.start();
        CsvDataExporter exporter(inside, -1, 0, frames, 0, -1, raw);
        const bool saved = exporter.save(path) && syncFile(path);
        const double exportSeconds = double(timer.nsecsElapsed()) / 1e9;

        QFile written(path);
        const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        written.close();
        const QString anchorPath = QDir(folder).filePath(QStringLiteral("anchor.csv"));
        std::vector<double> anchors;
        for (int round = 0; round < 3; ++round)
            anchors.push_back(writeChunks(anchorPath, bytes));
        QFile::remove(anchorPath);
        const double anchor = median(anchors);

        timer.restart();
        NaiveExport naive(inside, store, frames, raw);
        const QString naivePath = QDir(folder).filePath(QStringLiteral("naive.csv"));
        const bool naiveSaved = naive.save(naivePath) && syncFile(naivePath);
        const double naiveSeconds = double(timer.nsecsElapsed()) / 1e9;
        QFile::remove(naivePath);
        QFile::remove(path);

        const double megabytes = double(bytes.size()) / 1e6;
        const double ratio = anchor / exportSeconds;
        std::printf("%-9s %8.1f MB  export %7.3f s (%6.1f MB/s)  anchor %7.3f s (%6.1f MB/s)  ratio %.2f  "
                    "naive %7.3f s (%6.1f MB/s)%s\n",
                    kind, megabytes, exportSeconds, megabytes / exportSeconds, anchor, megabytes / anchor, ratio,
                    naiveSeconds, megabytes / naiveSeconds, ratio >= 0.5 ? "" : "  BELOW 0.5");
        if (!saved || !naiveSaved || anchor < 0 || bytes.isEmpty()) {
            std::printf("%s: a file could not be written\n", kind);
            ++failures;
        }
    }
    store->close(false);
    closeAllFiles();
    deinitParamSys();
    return failures == 0 ? 0 : 1;
}
