#pragma once
// What the frame index upgrade tests share: older data files with frames of the test's
// choosing. The files are copies of one template written once per process through a
// file node (encoder grid of ten steps of 1 on both axes, makeGrid, so that the frame at
// (s, i) has the key 10·i + s), with their frames and version written into the copy.

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/encodersetupnode.h"
#include "model/document/fileindexupgrader.h"
#include "model/document/tests/documentfixture.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace fileindextest {

using namespace documenttest;

// An older frame: the key it was stored under, its record type and its encoder counts.
struct OldFrame
{
    qint64 key;
    qint32 type;
    qint32 scanCounts;
    qint32 indexCounts;
};
using Frames = QList<OldFrame>;
using Index = QHash<qint64, qint64>;
using FramesByKey = QMap<qint64, QByteArray>;

inline QByteArray recordOf(const OldFrame& frame)
{
    QByteArray bytes(64, '\0');
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<qint32>(frame.type, data + FileIndexUpgrader::recordTypeOffset);
    qToLittleEndian<qint32>(frame.scanCounts, data + FileIndexUpgrader::recordScanOffset);
    qToLittleEndian<qint32>(frame.indexCounts, data + FileIndexUpgrader::recordIndexOffset);
    return bytes;
}

// Steps of 1 from 0 on both axes, side of them on each.
inline void makeGrid(FileNode* file, int mode, int side = 10)
{
    ParamSysLocker locker(false);
    EncoderSetupNode* setup = file->config()->encoderSetup();
    setup->mode()->setValue(EncoderModeEnum(2));
    for (EncoderAxisNode* axis : {setup->scanAxis(), setup->indexAxis()}) {
        axis->start()->setValue(0.0);
        axis->step()->setValue(1.0);
        axis->length()->setValue(side - 1.0);
        axis->gridMode()->setValue(EncoderFlagEnum(0));
    }
    setup->mode()->setValue(EncoderModeEnum(mode));
}

inline Index indexOf(ValueStore& store)
{
    const Index index = *store.lockIndex();
    store.unlockIndex(false);
    return index;
}

// Which record each key finds.
inline FramesByKey framesByKey(ValueStore& store)
{
    FramesByKey frames;
    const Index index = indexOf(store);
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        frames.insert(it.key(), store.readBlock(it.key()));
    return frames;
}

inline FramesByKey storedFrames(const QString& path)
{
    ValueStore store(path, ValueStore::ReadOnly);
    return framesByKey(store);
}

inline bool isMarked(const QString& path)
{
    ValueStore store(path, ValueStore::ReadOnly);
    return store.value(QLatin1String(FileIndexUpgrader::markerKey)).isValid();
}

inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// A data file written through a file node with the given encoder mode and one frame.
inline void writeDataFileWithMode(const QString& path, int mode)
{
    FileNode* writer = addFile();
    makeGrid(writer, mode);
    ValueStore* scratch = writer->openScratchStore();
    scratch->writeBlock(0, recordOf({0, 1, 0, 0}));
    writer->writeDataValues();
    scratch->close(true);
    writer->saveAs(path, false);
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(writer);
}

// The template of encoder mode 2, written once per process.
inline QString templatePath()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(QStringLiteral("template.vldata"));
        writeDataFileWithMode(file, 2);
        return file;
    }();
    return path;
}

// path becomes an older data file holding exactly frames (of version version; none
// removes the version). Without a template path, the mode-2 template is copied.
inline void writeOldFile(const QString& path, const Frames& frames, const QVariant& version = 4,
                         const QString& from = QString())
{
    QFile::remove(path);
    QVERIFY(QFile::copy(from.isEmpty() ? templatePath() : from, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ValueStore store(path, ValueStore::ReadWriteExisting);
    store.lockIndex()->clear();
    store.unlockIndex(true);
    for (const OldFrame& frame : frames)
        store.writeBlock(frame.key, recordOf(frame));
    if (version.isValid())
        store.setValue(QLatin1String(FileNode::Keys::formatVersion), version);
    else
        store.valueMap().remove(QLatin1String(FileNode::Keys::formatVersion));
    store.close(true);
}

} // namespace fileindextest

Q_DECLARE_METATYPE(fileindextest::Frames)
