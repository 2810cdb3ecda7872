#include "base/valuestore.h"

#include "base/logger.h"
#include "base/qt4stream.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace hmi {

const qint64 ValueStore::magic = qint64(Q_UINT64_C(0xA33DFA861E94E4D1));
const qint64 ValueStore::legacyMagic = qint64(Q_UINT64_C(0x414DA9CAD2EB8465));
const qint64 ValueStore::formatVersion = 3;
const char ValueStore::savedTimeKey[] = "savedTime";
const char ValueStore::blockSizeKey[] = "blockSize";

class ValueStorePrivate
{
public:
    QFile file;
    QHash<qint64, qint64> index;
    QMap<QString, QVariant> values;
    qint64 endOffset = ValueStore::headerSize;
    bool writable = false;
    bool modified = false;
    // A standard mutex rather than QMutex: the thread sanitizer sees through it.
    mutable std::recursive_mutex mutex;
    quint32 blockSize = 0;
    uchar* mapped = nullptr;
    qint64 mappedSize = 0;

    // The trailer of the last good state of the file. Appending blocks or a failed
    // save overwrites it on disk; closing without saving then writes it back behind
    // the blocks, so the file keeps what it held.
    QByteArray savedTrailer;
    bool trailerOverwritten = false;
    // Where the header points: the trailer of the last good state.
    qint64 indexOffset = 0;

    ValueStoreError error(const QString& reason) const { return ValueStoreError(file.fileName(), reason); }
    void reset()
    {
        index.clear();
        values.clear();
        endOffset = ValueStore::headerSize;
        blockSize = 0;
        writable = false;
        savedTrailer.clear();
        trailerOverwritten = false;
        indexOffset = 0;
    }
    void unmap()
    {
        if (mapped)
            file.unmap(mapped);
        mapped = nullptr;
        mappedSize = 0;
    }
    void closeFile()
    {
        unmap();
        file.close();
        reset();
    }
    bool writeHeader(qint64 indexOffset)
    {
        if (!file.seek(0))
            return false;
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_4_8);
        out << ValueStore::magic << ValueStore::formatVersion << qint64(0) << indexOffset;
        return out.status() == QDataStream::Ok;
    }
    void restoreSavedTrailer();
};

ValueStoreError::ValueStoreError(const QString& fileName, const QString& reason)
    : Exception(tr("Value store %1: %2").arg(fileName, reason), FileError)
{
}

ValueStore::ValueStore(QObject* parent)
    : QObject(parent)
    , d(new ValueStorePrivate)
{
}

ValueStore::ValueStore(const QString& fileName, int mode, QObject* parent)
    : ValueStore(parent)
{
    open(fileName, mode);
}

ValueStore::~ValueStore()
{
    // A destructor must not throw: a store that cannot be saved any more is closed
    // without saving, which keeps the file as it was last saved.
    try {
        close(true);
    } catch (const Exception& e) {
        logCritical(e.message());
        try {
            close(false);
        } catch (const Exception& again) {
            logCritical(again.message());
        }
    }
}

void ValueStore::setFileName(const QString& fileName)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (d->file.isOpen())
        throw ValueStoreError(fileName, tr("cannot be opened while %1 is open").arg(d->file.fileName()));
    d->file.setFileName(fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath());
}

void ValueStore::open(const QString& fileName, int mode)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    setFileName(fileName);

    QIODevice::OpenMode access = QIODevice::NotOpen;
    switch (mode) {
    case ReadWrite: access = QIODevice::ReadWrite; break;
    case Create: access = QIODevice::ReadWrite | QIODevice::Truncate; break;
    case ReadOnly: access = QIODevice::ReadOnly; break;
    case ReadWriteExisting:
        if (!d->file.exists())
            throw d->error(tr("the file does not exist"));
        access = QIODevice::ReadWrite;
        break;
    default: break;
    }
    if (access == QIODevice::NotOpen || !d->file.open(access))
        throw d->error(tr("the file cannot be opened in mode %1").arg(mode));

    const qint64 size = d->file.size();
    if (size == 0) {
        if (mode == ReadOnly || mode == ReadWriteExisting) {
            d->closeFile();
            throw d->error(tr("the file is empty"));
        }
        d->writable = true;
        d->endOffset = headerSize;
        return;
    }
    if (size < headerSize) {
        d->closeFile();
        throw d->error(tr("the file is too short"));
    }

    QDataStream in(&d->file);
    in.setVersion(QDataStream::Qt_4_8);
    qint64 fileMagic = 0, version = 0, reserved = 0, indexOffset = 0;
    in >> fileMagic >> version >> reserved >> indexOffset;

    const bool badLegacy = fileMagic == legacyMagic && version != 1 && version != 2;
    if (badLegacy || indexOffset >= size || indexOffset < headerSize) {
        const QString reason = reserved != 0 ? tr("the reserved field holds %1").arg(reserved)
                                             : tr("the index cannot be reached: %1").arg(d->file.errorString());
        d->closeFile();
        throw d->error(reason);
    }
    if (quint64(version) > quint64(formatVersion)) {
        d->closeFile();
        throw d->error(tr("the file was made by a newer version of the software"));
    }
    if (reserved != 0) {
        d->closeFile();
        throw d->error(tr("the reserved field holds %1").arg(reserved));
    }
    if (!d->file.seek(indexOffset)) {
        const QString reason = tr("the index cannot be reached: %1").arg(d->file.errorString());
        d->closeFile();
        throw d->error(reason);
    }
    d->savedTrailer = d->file.readAll();
    {
        QDataStream trailer(d->savedTrailer);
        trailer.setVersion(QDataStream::Qt_4_8);
        trailer >> d->index >> d->values;
        // An unreadable trailer must not pass for an empty store: saving it would
        // throw away every value and block the file holds.
        if (trailer.status() != QDataStream::Ok) {
            d->closeFile();
            throw d->error(tr("the index or the values cannot be read; the file is damaged"));
        }
    }
    d->blockSize = quint32(d->values[QLatin1String(blockSizeKey)].toInt());
    if (d->blockSize != 0 && !d->index.isEmpty()) {
        d->mapped = d->file.map(0, indexOffset);
        if (d->mapped) {
            d->mappedSize = indexOffset;
        } else {
            qCritical("Value store %s: the block area cannot be mapped: %s", qPrintable(d->file.fileName()),
                      qPrintable(d->file.errorString()));
        }
    }
    d->writable = mode != ReadOnly;
    d->endOffset = indexOffset;
    d->indexOffset = indexOffset;
}

void ValueStorePrivate::restoreSavedTrailer()
{
    if (!writable || !trailerOverwritten || savedTrailer.isEmpty())
        return;
    // Blocks nothing refers to may lie before it; the index keeps pointing at the old ones.
    if (!writeHeader(endOffset) || !file.seek(endOffset) || file.write(savedTrailer) != savedTrailer.size()
        || !file.flush()) {
        throw error(QCoreApplication::translate("hmi::ValueStore", "the file cannot be restored: %1")
                        .arg(file.errorString()));
    }
}

void ValueStore::close(bool save)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        return;
    if (save)
        this->save();
    if (d->modified) {
        try {
            d->restoreSavedTrailer();
        } catch (...) {
            d->closeFile();
            throw;
        }
    }
    d->closeFile();
}

void ValueStore::save()
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen() || !d->writable || !d->modified)
        return;

    d->values.insert(QLatin1String(savedTimeKey), QDateTime::currentDateTime());
    d->values.insert(QLatin1String(blockSizeKey), QVariant(uint(d->blockSize)));
    QByteArray trailer;
    {
        QDataStream out(&trailer, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        writeQt4Order(out, d->index);
        writeQt4Order(out, d->values);
    }

    // While the last saved trailer is whole, the new one goes where it overwrites nothing
    // of it (before it when it fits, else behind the file's end), and the header switches
    // to it only once it is on disk: a save cut short leaves the last saved state.
    qint64 trailerOffset = d->endOffset;
    const bool savedIntact = !d->trailerOverwritten && !d->savedTrailer.isEmpty() && d->indexOffset >= d->endOffset;
    if (savedIntact && d->endOffset + trailer.size() > d->indexOffset)
        trailerOffset = qMax(d->indexOffset + d->savedTrailer.size(), d->file.size());
    if (!savedIntact)
        d->trailerOverwritten = true;
    if (!d->file.seek(trailerOffset)) {
        const QString reason = tr("the index cannot be written: %1").arg(d->file.errorString());
        close(false);
        throw d->error(reason);
    }
    // A failed write keeps the store modified, so nothing counts as saved that is not.
    if (d->file.write(trailer) != trailer.size() || !d->file.flush() || !d->writeHeader(trailerOffset)
        || !d->file.flush())
        throw d->error(tr("the file cannot be written: %1").arg(d->file.errorString()));
    // What lies behind the new trailer is an older one; a failure to cut it off harms nothing.
    if (d->file.size() > trailerOffset + trailer.size())
        d->file.resize(trailerOffset + trailer.size());

    d->indexOffset = trailerOffset;
    d->savedTrailer = trailer;
    d->trailerOverwritten = false;
    d->modified = false;
}

QString ValueStore::fileName() const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    return d->file.fileName();
}

bool ValueStore::isOpen() const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    return d->file.isOpen();
}

bool ValueStore::isWritable() const
{
    return d->writable;
}

bool ValueStore::isModified() const
{
    return d->modified;
}

QVariant ValueStore::value(const QString& key, const QVariant& defaultValue) const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        throw d->error(tr("cannot read %1: the store is not open").arg(key));
    return d->values.value(key, defaultValue);
}

void ValueStore::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        throw d->error(tr("cannot write %1: the store is not open").arg(key));
    if (!d->writable)
        throw d->error(tr("cannot write %1: the store is read-only").arg(key));
    d->values.insert(key, value);
    d->modified = true;
}

void ValueStore::clearValues()
{
    d->values.clear();
}

QMap<QString, QVariant> ValueStore::values() const
{
    return d->values;
}

QMap<QString, QVariant>& ValueStore::valueMap()
{
    return d->values;
}

void ValueStore::writeBlock(qint64 id, const QByteArray& data)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        throw d->error(tr("cannot write block %1: the store is not open").arg(id));
    if (!d->writable)
        throw d->error(tr("cannot write block %1: the store is read-only").arg(id));
    if (d->blockSize == 0)
        d->blockSize = quint32(data.size());

    const auto known = d->index.constFind(id);
    const bool isNew = known == d->index.constEnd();
    // A longer block written over a known one would overwrite its neighbour.
    if (!isNew && quint32(data.size()) > d->blockSize)
        throw d->error(tr("block %1 of %2 bytes does not fit the block size %3").arg(id).arg(data.size()).arg(d->blockSize));
    const qint64 offset = isNew ? d->endOffset : known.value();
    if (!d->file.seek(offset) || d->file.write(data) != data.size())
        throw d->error(tr("block %1 cannot be written: %2").arg(id).arg(d->file.errorString()));
    if (isNew) {
        d->trailerOverwritten = true;
        d->endOffset += data.size();
        d->index.insert(id, offset);
    }
    d->modified = true;
}

QByteArray ValueStore::readBlock(qint64 id) const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        throw d->error(tr("cannot read block %1: the store is not open").arg(id));
    const qint64 offset = d->index.value(id, 0);
    if (offset <= 0)
        return QByteArray();
    if (offset < d->mappedSize) {
        const qint64 length = qMin<qint64>(d->blockSize, d->mappedSize - offset);
        return QByteArray(reinterpret_cast<const char*>(d->mapped + offset), int(length));
    }
    d->file.seek(offset);
    return d->file.read(d->blockSize);
}

int ValueStore::blockCount() const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    return d->index.size();
}

QList<qint64> ValueStore::blockIds() const
{
    return d->index.keys();
}

QHash<qint64, qint64>* ValueStore::lockIndex()
{
    d->mutex.lock();
    return &d->index;
}

void ValueStore::unlockIndex(bool modified)
{
    d->modified = d->modified || modified;
    d->mutex.unlock();
}

} // namespace hmi
