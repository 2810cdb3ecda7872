#include "base/valuestore.h"

#include "base/logger.h"
#include "base/qt4stream.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hmi {

const qint64 ValueStore::magic = qint64(Q_UINT64_C(0xA33DFA861E94E4D1));
const qint64 ValueStore::legacyMagic = qint64(Q_UINT64_C(0x414DA9CAD2EB8465));
const qint64 ValueStore::formatVersion = 3;
const char ValueStore::savedTimeKey[] = "savedTime";
const char ValueStore::blockSizeKey[] = "blockSize";

namespace {

// The trailer is read into memory whole; a larger one is a damaged index offset.
const qint64 maxTrailerSize = qint64(1) << 30;

// The value types a store holds, by the type ids of the stored format. Any other id
// in a file is damage: loading it could build a picture (which needs a GUI
// application) or reserve a container of any size the damaged count asks for.
const quint32 storedValueTypes[] = {
    QMetaType::UnknownType, QMetaType::Bool,   QMetaType::Int,        QMetaType::UInt,
    QMetaType::LongLong,    QMetaType::ULongLong, QMetaType::Double,  QMetaType::QChar,
    QMetaType::QString,     QMetaType::QByteArray, QMetaType::QDate,  QMetaType::QTime,
    QMetaType::QDateTime,
};

bool isStoredType(quint32 type)
{
    return std::find(std::begin(storedValueTypes), std::end(storedValueTypes), type) != std::end(storedValueTypes);
}

// Whether the text or byte array whose 32-bit length lies at `at` in `head` (the next
// bytes of `in`) fits what is left of the trailer: checked before the stream allocates.
bool lengthFits(QDataStream& in, const QByteArray& head, int at)
{
    if (head.size() < at + 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(head.constData() + at);
    return length == 0xffffffffu || qint64(length) <= in.device()->bytesAvailable() - (at + 4);
}

bool readStoredValue(QDataStream& in, QVariant& value)
{
    // The type id, the null flag, and the length of a text or byte array.
    const QByteArray head = in.device()->peek(9);
    if (head.size() < 5)
        return false;
    const quint32 type = qFromBigEndian<quint32>(head.constData());
    if (!isStoredType(type))
        return false;
    // An invalid value is followed by an empty text in this format.
    const bool sized = type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::UnknownType;
    if (sized && !lengthFits(in, head, 5))
        return false;
    in >> value;
    return in.status() == QDataStream::Ok;
}

// The values section, read like QDataStream reads a map but only with stored value types.
bool readValues(QDataStream& in, QMap<QString, QVariant>& values)
{
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count; ++i) {
        if (!lengthFits(in, in.device()->peek(4), 0))
            return false;
        QString key;
        QVariant value;
        in >> key;
        if (in.status() != QDataStream::Ok || !readStoredValue(in, value))
            return false;
        values.insert(key, value);
    }
    return in.status() == QDataStream::Ok;
}

QByteArray encodeTrailer(const QHash<qint64, qint64>& index, const QMap<QString, QVariant>& values)
{
    // A configuration's text makes most of the trailer: grown by doubling from nothing,
    // it was copied several times over.
    qsizetype expected = 16 + 16 * qsizetype(index.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        expected += 16 + 2 * it.key().size();
        if (it.value().userType() == QMetaType::QByteArray)
            expected += static_cast<const QByteArray*>(it.value().constData())->size();
        else if (it.value().userType() == QMetaType::QString)
            expected += 2 * static_cast<const QString*>(it.value().constData())->size();
    }
    QByteArray trailer;
    trailer.reserve(int(std::min<qsizetype>(expected, std::numeric_limits<int>::max() / 2)));
    QDataStream out(&trailer, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    writeQt4Order(out, index);
    writeQt4Order(out, values);
    return trailer;
}

const qint64 pageSize = sysconf(_SC_PAGESIZE);

} // namespace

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
    // The map itself: unmapped when the last of the store and the readers of blocks in
    // place lets go of it, so that a close does not pull the bytes from under a reader.
    std::shared_ptr<const uchar> mapping;
    // Set before the first write of a block inside the map, which waits for the readers
    // in place to let go: from then on blocks are read by copy only, so that no search
    // runs over a block while it is written again.
    bool mapRewritten = false;

    // What the file holds as far as its readers go: the header's index offset and the
    // trailer there. `saved` is the last saved state (for a store never saved, an empty
    // store); `fileChanged` is set before any write that reaches the header or the saved
    // trailer, so that a write failing half-way counts as well. Closing without saving
    // writes `saved` back when it is set.
    struct SavedState
    {
        qint64 indexOffset = ValueStore::headerSize;
        QByteArray trailer;
    } saved;
    bool fileChanged = false;
    // Whether the header on disk is known to point at the saved trailer, so that the room
    // before that trailer may be written without a crash leaving a header pointing into it.
    bool headerSynced = false;
    // Opened as CreateUnread and not saved since: no reader sees the file before the save ends.
    bool unread = false;

    // What the store has done with each page of the map. The first touch of a mapped
    // page costs far more than copying it (on a virtual machine whose host shadows the
    // page tables, several times what pread takes for it), while a page once in the page
    // tables is copied several times faster than pread gives it. So a block is read with
    // pread, and blocks read again move into the map one at a time, each move paid for
    // out of a share of the time the reads with pread take: no pass over the blocks,
    // however many before it, is much slower than the same reads with pread, and blocks
    // read again and again end up in the map.
    enum PageState : quint8 { Untouched, ReadOnce, Mapped };
    mutable std::vector<quint8> pageStates;
    mutable bool populateUnavailable = false;
    // What the moves into the map cost beyond the reads with pread they replaced and that
    // the reads since have not yet paid off, in nanoseconds; a block moves only when the
    // debt is paid. Every read pays off a share of what pread takes for it (a read from the
    // map, of what pread takes on average), so the moves slow a pass down by that share of
    // the same reads with pread at most.
    static constexpr qint64 mapDebtShare = 32;
    mutable qint64 mapDebt = 0;
    mutable qint64 preadAverage = 0; // nanoseconds per read with pread, a moving average

    // The offsets of the index in ascending order, for the end of a block's slot: built
    // when a known block is written again, kept up as blocks are appended, and dropped
    // when the index may have changed otherwise. Not used while lockIndex() has handed
    // the index out: its holder may change it between any two writes.
    std::vector<qint64> sortedOffsets;
    bool sortedOffsetsValid = false;
    int indexHandedOut = 0;

    ValueStoreError error(const QString& reason) const { return ValueStoreError(file.fileName(), reason); }
    void reset()
    {
        index.clear();
        values.clear();
        endOffset = ValueStore::headerSize;
        blockSize = 0;
        writable = false;
        saved = SavedState();
        fileChanged = false;
        headerSynced = false;
        unread = false;
        sortedOffsets.clear();
        sortedOffsetsValid = false;
    }
    void unmap()
    {
        mapping.reset();
        mapped = nullptr;
        mappedSize = 0;
        mapRewritten = false;
        pageStates.clear();
        mapDebt = 0;
        preadAverage = 0;
    }
    void closeFile()
    {
        unmap();
        file.close();
        reset();
    }
    // In one write, so that the header never holds a part of two states. Returns the
    // error number of a failure, 0 when the header is written.
    int writeHeader(qint64 indexOffset)
    {
        QByteArray header;
        QDataStream out(&header, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        out << ValueStore::magic << ValueStore::formatVersion << qint64(0) << indexOffset;
        iovec part{header.data(), size_t(header.size())};
        int failure = 0;
        writeAt(0, &part, 1, &failure);
        return failure;
    }
    // What was written so far reaches the disk before anything written after it.
    bool sync() { return ::fdatasync(file.handle()) == 0; }
    // Where the last block known to the index ends: everything from there up to the index
    // is room left by earlier trailers. Without a block size the blocks' lengths are
    // unknown, and all of it may be theirs.
    qint64 blockAreaEnd(qint64 indexOffset) const
    {
        if (blockSize == 0 && !index.isEmpty())
            return indexOffset;
        qint64 end = ValueStore::headerSize;
        for (const qint64 offset : index) {
            if (offset >= ValueStore::headerSize && offset < indexOffset)
                end = qMax(end, qMin(offset + qint64(blockSize), indexOffset));
        }
        return end;
    }
    // Called before writing the bytes [from, to).
    void aboutToWrite(qint64 from, qint64 to)
    {
        if (from < ValueStore::headerSize || to > saved.indexOffset)
            fileChanged = true;
    }
    // Writes the parts at offset as far as the file takes them; returns the bytes
    // written, and sets *error to the error number of a failure (0 when all went in).
    qint64 writeAt(qint64 offset, iovec* parts, int count, int* error);
    // Writes the new blocks [first, first + count) behind the last one, indexing each one
    // written whole; raises ValueStoreError for the first that was not.
    void appendBlocks(const ValueStore::Block* first, int count, int* written);
    void writeKnownBlock(const ValueStore::Block& block, qint64 offset);
    // Before the first write into the map: ends the reads in place and, when readers
    // still hold the map, waits for them without holding the store (each holds it for
    // one frame's search; the lock is released once only, so a caller holding the index
    // through lockIndex() waits with it held). True when it waited: the store may have
    // changed meanwhile, so the caller looks again.
    bool endReadsInPlace(const ValueStore::Block* blocks, int count, std::unique_lock<std::recursive_mutex>& locker);
    // Where the slot of the block at offset ends: at the next block, or where new blocks go.
    qint64 slotEnd(qint64 offset);
    void restoreSavedState();
    // Undoes a failed save: the header, the bytes the trailer went over and the file's
    // size as they were. False when that did not all succeed.
    bool takeBack(bool headerWritten, qint64 offset, const QByteArray& overwritten, qint64 size);
    void readTrailer(qint64 indexOffset, qint64 fileSize);
    QByteArray readFromFile(qint64 offset, qint64 length) const;
    QByteArray readFromMap(qint64 offset, qint64 length) const;
    // Whether the pages of [offset, offset + length) are in the page tables: NotInTables,
    // InTables, or MovedThere now (the map's debt allowed it; the move is in the debt).
    enum Placement { NotInTables, InTables, MovedThere };
    Placement inPageTables(qint64 offset, qint64 length) const;
    bool populate(qint64 first, qint64 last) const;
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
    // Emptied after the open, and only when it holds anything: truncating a file makes
    // some file systems write all of it back when it is closed, which would stall the
    // close of a large store made in a freshly claimed empty file.
    case Create: access = QIODevice::ReadWrite; break;
    case CreateUnread: access = QIODevice::ReadWrite | QIODevice::NewOnly; break;
    case ReadOnly: access = QIODevice::ReadOnly; break;
    case ReadWriteExisting:
        if (!d->file.exists())
            throw d->error(tr("the file does not exist"));
        access = QIODevice::ReadWrite;
        break;
    default: break;
    }
    // Unbuffered: a block written in place must be in the file before the map is read again.
    if (access == QIODevice::NotOpen || !d->file.open(access | QIODevice::Unbuffered))
        throw d->error(tr("the file cannot be opened in mode %1").arg(mode));
    if (mode == Create && d->file.size() != 0 && !d->file.resize(0)) {
        const QString reason = tr("the file cannot be emptied: %1").arg(d->file.errorString());
        d->closeFile();
        throw d->error(reason);
    }

    const qint64 size = d->file.size();
    if (size == 0) {
        if (mode == ReadOnly || mode == ReadWriteExisting) {
            d->closeFile();
            throw d->error(tr("the file is empty"));
        }
        d->writable = true;
        d->endOffset = headerSize;
        d->saved.trailer = encodeTrailer({}, {});
        d->unread = mode == CreateUnread;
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
    try {
        d->readTrailer(indexOffset, size);
    } catch (const ValueStoreError&) {
        d->closeFile();
        throw;
    } catch (const std::bad_alloc&) {
        d->closeFile();
        throw d->error(tr("the index or the values cannot be read; the file is damaged"));
    }
    d->blockSize = quint32(d->values[QLatin1String(blockSizeKey)].toInt());
    // New blocks and trailers go to the room behind the last block, which earlier saves
    // may have left between it and the index; the map stops where they begin.
    const qint64 blockEnd = d->blockAreaEnd(indexOffset);
    if (d->blockSize != 0 && !d->index.isEmpty()) {
        void* area = ::mmap(nullptr, size_t(blockEnd), PROT_READ, MAP_SHARED, d->file.handle(), 0);
        if (area != MAP_FAILED) {
            d->mapped = static_cast<uchar*>(area);
            d->mapping = std::shared_ptr<const uchar>(d->mapped, [blockEnd](const uchar* bytes) {
                ::munmap(const_cast<uchar*>(bytes), size_t(blockEnd));
            });
            d->mappedSize = blockEnd;
            d->pageStates.assign(size_t((blockEnd + pageSize - 1) / pageSize), ValueStorePrivate::Untouched);
        } else {
            qCritical("Value store %s: the block area cannot be mapped: %s", qPrintable(d->file.fileName()),
                      std::strerror(errno));
        }
    }
    d->writable = mode != ReadOnly;
    d->endOffset = blockEnd;
}

void ValueStorePrivate::readTrailer(qint64 indexOffset, qint64 fileSize)
{
    if (fileSize - indexOffset > maxTrailerSize)
        throw error(QCoreApplication::translate("hmi::ValueStore", "the index and the values take %1 bytes")
                        .arg(fileSize - indexOffset));
    if (!file.seek(indexOffset))
        throw error(QCoreApplication::translate("hmi::ValueStore", "the index cannot be reached: %1")
                        .arg(file.errorString()));
    saved.indexOffset = indexOffset;
    saved.trailer = file.readAll();
    QDataStream trailer(saved.trailer);
    trailer.setVersion(QDataStream::Qt_4_8);
    trailer >> index;
    // An unreadable trailer must not pass for an empty store: saving it would
    // throw away every value and block the file holds.
    if (trailer.status() != QDataStream::Ok || !readValues(trailer, values))
        throw error(QCoreApplication::translate("hmi::ValueStore",
                                                "the index or the values cannot be read; the file is damaged"));
    // Bytes past the values are left from a longer trailer and are not part of the store.
    saved.trailer.truncate(int(trailer.device()->pos()));
}

void ValueStorePrivate::restoreSavedState()
{
    // The saved trailer goes back where it was, so it never needs more room than the
    // file had; what was appended behind it belongs to nothing and is cut off.
    const qint64 end = saved.indexOffset + saved.trailer.size();
    if (writeHeader(saved.indexOffset) != 0 || !file.seek(saved.indexOffset)
        || file.write(saved.trailer) != saved.trailer.size() || !file.resize(end)) {
        throw error(QCoreApplication::translate("hmi::ValueStore", "the file cannot be restored: %1")
                        .arg(file.errorString()));
    }
    fileChanged = false;
}

void ValueStore::close(bool save)
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        return;
    if (save)
        this->save();
    d->unmap();
    if (d->writable && d->fileChanged) {
        try {
            d->restoreSavedState();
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
    // The map can also be changed directly, past the check of setValue().
    for (auto it = d->values.cbegin(); it != d->values.cend(); ++it) {
        if (!isStoredType(quint32(it.value().userType())))
            throw d->error(tr("cannot write %1: a value of type %2 cannot be stored")
                               .arg(it.key(), QLatin1String(it.value().typeName())));
    }
    const QByteArray trailer = encodeTrailer(d->index, d->values);

    // While the last saved trailer is whole on disk, the new one goes where it overwrites
    // nothing of it: into the room before it that earlier saves left, when it fits there,
    // else behind the file's end. The header switches to it only once it is on disk, so a
    // save cut short leaves the last saved state; one that fails takes back what it wrote.
    // Saves then take turns between the two places, and the file does not grow with them.
    const qint64 fileSize = d->file.size();
    const qint64 savedEnd = d->saved.indexOffset + d->saved.trailer.size();
    const bool savedOnDisk = !d->fileChanged && fileSize > 0 && fileSize >= savedEnd;
    const bool intoRoom = savedOnDisk && d->endOffset + trailer.size() <= d->saved.indexOffset;
    const qint64 trailerOffset = savedOnDisk && !intoRoom ? qMax(savedEnd, fileSize) : d->endOffset;
    // A header not yet on disk may still point at an older trailer in that room.
    if (intoRoom && !d->headerSynced && !d->sync())
        throw d->error(tr("the file cannot be written: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    QByteArray overwritten;
    if (savedOnDisk && trailerOffset < fileSize) {
        const qint64 length = qMin<qint64>(trailer.size(), fileSize - trailerOffset);
        overwritten = d->readFromFile(trailerOffset, length);
        if (overwritten.size() != length)
            throw d->error(tr("the file cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }

    const bool changedBefore = d->fileChanged;
    d->aboutToWrite(trailerOffset, trailerOffset + trailer.size());
    iovec part{const_cast<char*>(trailer.constData()), size_t(trailer.size())};
    int failure = 0;
    bool headerWritten = false;
    d->writeAt(trailerOffset, &part, 1, &failure);
    // The trailer reaches the disk before the header that points at it, so that a reader
    // after a crash finds the old state or the new one. A file nobody reads before this
    // save ends has no such reader: the one sync after the header puts both on disk
    // before the file is renamed to where it is read.
    if (failure == 0 && !d->unread && !d->sync())
        failure = errno;
    if (failure == 0) {
        d->aboutToWrite(0, ValueStore::headerSize);
        headerWritten = true;
        failure = d->writeHeader(trailerOffset);
        if (failure == 0 && !d->sync())
            failure = errno;
    }
    // A failed save keeps the store modified, so nothing counts as saved that is not.
    if (failure != 0) {
        if (savedOnDisk && d->takeBack(headerWritten, trailerOffset, overwritten, fileSize))
            d->fileChanged = changedBefore;
        throw d->error(tr("the file cannot be written: %1").arg(QString::fromLocal8Bit(std::strerror(failure))));
    }
    // What lies behind the new trailer is an older one; a failure to cut it off harms nothing.
    if (d->file.size() > trailerOffset + trailer.size())
        d->file.resize(trailerOffset + trailer.size());

    d->saved = {trailerOffset, trailer};
    d->fileChanged = false;
    d->headerSynced = true;
    d->modified = false;
    d->unread = false;
}

void ValueStore::openRenamed(const QString& fileName, int mode, ValueStore& written)
{
    std::scoped_lock locker(d->mutex, written.d->mutex);
    ValueStorePrivate& from = *written.d;
    const bool plain = mode == ReadWrite || mode == ReadOnly || mode == ReadWriteExisting;
    // Only a store whose file holds exactly what it holds, and no blocks that a map
    // would have to reach, is taken over.
    const bool asSaved = from.file.isOpen() && !from.modified && !from.fileChanged && from.headerSynced
                         && from.index.isEmpty();
    if (!plain || !asSaved) {
        written.close(true);
        open(fileName, mode);
        return;
    }
    setFileName(fileName);
    // As open() refuses it, before an open for writing makes the file.
    if (mode == ReadWriteExisting && !d->file.exists())
        throw d->error(tr("the file does not exist"));
    if (!d->file.open((mode == ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered))
        throw d->error(tr("the file cannot be opened in mode %1").arg(mode));
    // Replaced since the rename, the file is read as any other.
    struct stat opened;
    struct stat own;
    if (::fstat(d->file.handle(), &opened) != 0 || ::fstat(from.file.handle(), &own) != 0
        || opened.st_dev != own.st_dev || opened.st_ino != own.st_ino) {
        d->closeFile();
        written.close(true);
        open(fileName, mode);
        return;
    }
    d->index = from.index;
    d->values = std::move(from.values);
    d->saved = from.saved;
    d->blockSize = quint32(d->values[QLatin1String(blockSizeKey)].toInt());
    d->endOffset = d->blockAreaEnd(d->saved.indexOffset);
    d->writable = mode != ReadOnly;
    d->modified = false;
    d->fileChanged = false;
    d->headerSynced = true;
    from.closeFile();
}

bool ValueStorePrivate::takeBack(bool headerWritten, qint64 offset, const QByteArray& overwritten, qint64 size)
{
    // The old header is on disk before the bytes it no longer points at are written back.
    if (headerWritten && (writeHeader(saved.indexOffset) != 0 || !sync()))
        return false;
    iovec part{const_cast<char*>(overwritten.constData()), size_t(overwritten.size())};
    int failure = 0;
    if (writeAt(offset, &part, 1, &failure) != overwritten.size())
        return false;
    return file.size() <= size || file.resize(size);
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
    // Written, it would make the file unreadable.
    if (!isStoredType(quint32(value.userType())))
        throw d->error(tr("cannot write %1: a value of type %2 cannot be stored").arg(key, QLatin1String(value.typeName())));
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
    const Block block{id, data};
    writeBlocks(&block, 1);
}

void ValueStore::writeBlocks(const Block* blocks, int count, int* written)
{
    std::unique_lock<std::recursive_mutex> locker(d->mutex);
    while (d->endReadsInPlace(blocks, count, locker)) {
    }
    if (written)
        *written = 0;
    if (count <= 0)
        return;
    if (!d->file.isOpen())
        throw d->error(tr("cannot write block %1: the store is not open").arg(blocks[0].id));
    if (!d->writable)
        throw d->error(tr("cannot write block %1: the store is read-only").arg(blocks[0].id));
    if (d->blockSize == 0)
        d->blockSize = quint32(blocks[0].data.size());

    for (int k = 0; k < count;) {
        const auto known = d->index.constFind(blocks[k].id);
        if (known != d->index.constEnd()) {
            d->writeKnownBlock(blocks[k], known.value());
            ++k;
            if (written)
                ++*written;
            continue;
        }
        // The new blocks from k on, up to one whose id is known or comes again.
        int end = k + 1;
        while (end < count && end - k < maxBlocksPerWrite) {
            const qint64 id = blocks[end].id;
            if (d->index.contains(id)
                || std::any_of(blocks + k, blocks + end, [id](const Block& earlier) { return earlier.id == id; }))
                break;
            ++end;
        }
        d->appendBlocks(blocks + k, end - k, written);
        k = end;
    }
}

qint64 ValueStorePrivate::writeAt(qint64 offset, iovec* parts, int count, int* error)
{
    *error = 0;
    qint64 done = 0;
    int next = 0;
    while (next < count) {
        if (parts[next].iov_len == 0) {
            ++next;
            continue;
        }
        const ssize_t result = ::pwritev(file.handle(), parts + next, count - next, offset + done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            // A write that takes nothing would be tried for ever.
            *error = result < 0 ? errno : ENOSPC;
            return done;
        }
        done += result;
        // Past the parts written whole, into the one written in part.
        size_t left = size_t(result);
        while (next < count && left >= parts[next].iov_len) {
            left -= parts[next].iov_len;
            ++next;
        }
        if (left > 0) {
            parts[next].iov_base = static_cast<char*>(parts[next].iov_base) + left;
            parts[next].iov_len -= left;
        }
    }
    return done;
}

void ValueStorePrivate::appendBlocks(const ValueStore::Block* first, int count, int* written)
{
    iovec parts[ValueStore::maxBlocksPerWrite];
    qint64 bytes = 0;
    for (int k = 0; k < count; ++k) {
        parts[k].iov_base = const_cast<char*>(first[k].data.constData());
        parts[k].iov_len = size_t(first[k].data.size());
        bytes += first[k].data.size();
    }
    const qint64 offset = endOffset;
    aboutToWrite(offset, offset + bytes);
    int error = 0;
    const qint64 done = writeAt(offset, parts, count, &error);
    // What went in whole belongs to the store, also when a later block failed.
    qint64 end = offset;
    int k = 0;
    for (; k < count && end + first[k].data.size() <= offset + done; ++k) {
        index.insert(first[k].id, end);
        if (sortedOffsetsValid) {
            if (sortedOffsets.empty() || sortedOffsets.back() <= end)
                sortedOffsets.push_back(end);
            else
                sortedOffsetsValid = false;
        }
        end += first[k].data.size();
        modified = true;
        if (written)
            ++*written;
    }
    endOffset = end;
    if (error != 0)
        throw this->error(QCoreApplication::translate("hmi::ValueStore", "block %1 cannot be written: %2")
                              .arg(first[k].id)
                              .arg(QString::fromLocal8Bit(std::strerror(error))));
}

bool ValueStorePrivate::endReadsInPlace(const ValueStore::Block* blocks, int count,
                                        std::unique_lock<std::recursive_mutex>& locker)
{
    if (!mapping || mapRewritten)
        return false;
    const bool intoMap = std::any_of(blocks, blocks + count, [this](const ValueStore::Block& block) {
        const auto known = index.constFind(block.id);
        return known != index.constEnd() && known.value() < mappedSize;
    });
    if (!intoMap)
        return false;
    mapRewritten = true;
    // The store's hold and this one; any further one is a reader's.
    const std::shared_ptr<const uchar> held = mapping;
    if (held.use_count() <= 2)
        return false;
    locker.unlock();
    while (held.use_count() > 2)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    locker.lock();
    return true;
}

void ValueStorePrivate::writeKnownBlock(const ValueStore::Block& block, qint64 offset)
{
    // A block written again must stay inside its own slot, which ends where the next
    // block (or the block area) begins; blocks may be shorter than the block size.
    const qint64 end = slotEnd(offset);
    const qint64 size = block.data.size();
    if (offset < ValueStore::headerSize || offset + size > end)
        throw error(QCoreApplication::translate("hmi::ValueStore", "block %1 of %2 bytes does not fit its place of %3 bytes")
                        .arg(block.id)
                        .arg(size)
                        .arg(qMax<qint64>(end - offset, 0)));
    if (offset < mappedSize)
        mapRewritten = true;
    aboutToWrite(offset, offset + size);
    iovec part{const_cast<char*>(block.data.constData()), size_t(size)};
    int failure = 0;
    writeAt(offset, &part, 1, &failure);
    if (failure != 0)
        throw error(QCoreApplication::translate("hmi::ValueStore", "block %1 cannot be written: %2")
                        .arg(block.id)
                        .arg(QString::fromLocal8Bit(std::strerror(failure))));
    modified = true;
}

qint64 ValueStorePrivate::slotEnd(qint64 offset)
{
    if (indexHandedOut > 0) {
        qint64 end = endOffset;
        for (const qint64 other : qAsConst(index)) {
            if (other > offset && other < end)
                end = other;
        }
        return end;
    }
    if (!sortedOffsetsValid) {
        sortedOffsets.assign(index.cbegin(), index.cend());
        std::sort(sortedOffsets.begin(), sortedOffsets.end());
        sortedOffsetsValid = true;
    }
    const auto next = std::upper_bound(sortedOffsets.cbegin(), sortedOffsets.cend(), offset);
    return next == sortedOffsets.cend() ? endOffset : qMin(*next, endOffset);
}

QByteArray ValueStorePrivate::readFromFile(qint64 offset, qint64 length) const
{
    if (length <= 0)
        return QByteArray();
    QByteArray data(int(length), Qt::Uninitialized);
    const ssize_t read = ::pread(file.handle(), data.data(), size_t(length), offset);
    data.resize(read > 0 ? int(read) : 0);
    return data;
}

// Enters the pages first .. last of the map in the page tables; false when they cannot
// all be read any more.
bool ValueStorePrivate::populate(qint64 first, qint64 last) const
{
    if (populateUnavailable)
        return true;
#ifdef MADV_POPULATE_READ
    if (madvise(mapped + first * pageSize, size_t((last + 1 - first) * pageSize), MADV_POPULATE_READ) == 0)
        return true;
    // A kernel without it faults the pages in one by one, as any map does.
    if (errno == EINVAL) {
        populateUnavailable = true;
        return true;
    }
    // The file has become shorter than the map (changed from outside): touching the
    // missing pages would end the program.
    return false;
#else
    populateUnavailable = true;
    return true;
#endif
}

ValueStorePrivate::Placement ValueStorePrivate::inPageTables(qint64 offset, qint64 length) const
{
    const auto begin = pageStates.begin() + offset / pageSize;
    const auto end = pageStates.begin() + (offset + length - 1) / pageSize + 1;
    const auto isMapped = [](quint8 state) { return state == Mapped; };
    if (std::all_of(begin, end, isMapped)) {
        mapDebt = qMax<qint64>(mapDebt - preadAverage / mapDebtShare, 0);
        return InTables;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (mapDebt <= 0 && std::find(begin, end, Untouched) == end
        && populate(begin - pageStates.begin(), end - pageStates.begin() - 1)) {
        std::fill(begin, end, quint8(Mapped));
        const qint64 spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        mapDebt += qMax<qint64>(spent - preadAverage, 0);
        return MovedThere;
    }
    return NotInTables;
}

QByteArray ValueStorePrivate::readFromMap(qint64 offset, qint64 length) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto nanoseconds = [start] {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    };
    const Placement placement = inPageTables(offset, length);
    if (placement != NotInTables) {
        const Clock::time_point copied = Clock::now();
        QByteArray data(reinterpret_cast<const char*>(mapped + offset), int(length));
        // A block just moved pays for its first copy as well.
        if (placement == MovedThere)
            mapDebt += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - copied).count();
        return data;
    }
    const auto begin = pageStates.begin() + offset / pageSize;
    const auto end = pageStates.begin() + (offset + length - 1) / pageSize + 1;
    std::replace(begin, end, quint8(Untouched), quint8(ReadOnce));
    QByteArray data = readFromFile(offset, length);
    const qint64 spent = nanoseconds();
    preadAverage = preadAverage == 0 ? spent : (7 * preadAverage + spent) / 8;
    mapDebt = qMax<qint64>(mapDebt - spent / mapDebtShare, 0);
    return data;
}

QByteArray ValueStore::readBlock(qint64 id) const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    if (!d->file.isOpen())
        throw d->error(tr("cannot read block %1: the store is not open").arg(id));
    const qint64 offset = d->index.value(id, 0);
    if (offset <= 0)
        return QByteArray();
    if (offset < d->mappedSize)
        return d->readFromMap(offset, qMin<qint64>(d->blockSize, d->mappedSize - offset));
    // The block size comes from the file: bounded by what the file holds before anything is allocated.
    return d->readFromFile(offset, qMin<qint64>(d->blockSize, d->file.size() - offset));
}

ValueStore::MappedBlock ValueStore::mappedBlock(qint64 id) const
{
    std::lock_guard<std::recursive_mutex> locker(d->mutex);
    MappedBlock block;
    if (!d->file.isOpen() || !d->mapping || d->mapRewritten)
        return block;
    const qint64 offset = d->index.value(id, 0);
    if (offset <= 0 || offset >= d->mappedSize)
        return block;
    const qint64 length = qMin<qint64>(d->blockSize, d->mappedSize - offset);
    if (length <= 0 || d->inPageTables(offset, length) == ValueStorePrivate::NotInTables)
        return block;
    block.data = reinterpret_cast<const char*>(d->mapped + offset);
    block.size = length;
    block.pin = d->mapping;
    return block;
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
    ++d->indexHandedOut;
    return &d->index;
}

void ValueStore::unlockIndex(bool modified)
{
    // The caller may have changed any entry.
    --d->indexHandedOut;
    d->sortedOffsets.clear();
    d->sortedOffsetsValid = false;
    d->modified = d->modified || modified;
    d->mutex.unlock();
}

} // namespace hmi
