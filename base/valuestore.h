#pragma once
// The container file behind every data and configuration file: a 32-byte header,
// an area of equal-sized binary blocks addressed by 64-bit ids, and a trailer with
// the block index and a map of named values. Every operation that touches the
// file holds the store's recursive mutex, so one store can be shared by the GUI
// thread and a file's worker thread. Every failure raises ValueStoreError.

#include "base/exception.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>

#include <memory>

namespace hmi {

class ValueStoreError : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(ValueStoreError)
public:
    ValueStoreError(const QString& fileName, const QString& reason);
};

class ValueStorePrivate;

class ValueStore : public QObject
{
    Q_OBJECT
public:
    enum OpenMode {
        ReadWrite = 0,         // a missing file is created, an empty one starts a new store
        Create = 1,            // truncates
        ReadOnly = 2,
        ReadWriteExisting = 3, // the file must exist and hold a store
        // A new file, made here (fails when the name is taken), that nothing reads before
        // the store's first save has ended (a temporary renamed over its target after that
        // save): the first save syncs once, after the trailer and the header are both
        // written, where a store read in place syncs between them as well.
        CreateUnread = 4
    };

    static const qint64 magic;
    static const qint64 legacyMagic; // format versions 1 and 2
    static const qint64 formatVersion;
    static const int headerSize = 32;
    static const char savedTimeKey[];
    static const char blockSizeKey[];

    explicit ValueStore(QObject* parent = nullptr);
    ValueStore(const QString& fileName, int mode, QObject* parent = nullptr);
    ~ValueStore() override;

    void open(const QString& fileName, int mode);
    // Opens fileName, the file that written saved last and that was renamed since, taking
    // the values from written instead of reading them back; written ends closed. When
    // written holds blocks, is not saved as it stands, or fileName is no longer its file,
    // written is closed (saving it) and fileName opened as open() opens it.
    void openRenamed(const QString& fileName, int mode, ValueStore& written);
    void setFileName(const QString& fileName);
    // Saves first when asked to. Without saving, the file keeps its last saved content,
    // also after writes that failed half-way; a store never saved is left empty.
    void close(bool save);
    // Writes the index and the values when the store is open, writable and modified. The
    // new trailer overwrites nothing of the last saved one, and the header points at it only
    // once it is on disk; a save that fails leaves the file as it was. A trailer goes to
    // the room an earlier one left behind the blocks when it fits there, so a file saved
    // again and again does not grow.
    void save();

    QString fileName() const;
    bool isOpen() const;
    bool isWritable() const;
    bool isModified() const;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // Values are plain: numbers, booleans, characters, texts, bytes, dates and times, or
    // invalid. Other types are refused here and by save(), and a file holding one is damaged.
    void setValue(const QString& key, const QVariant& value);
    // The three below take no lock: use them only where no other thread changes the store.
    void clearValues();
    QMap<QString, QVariant> values() const;
    QMap<QString, QVariant>& valueMap();

    // The first block written fixes the block size of the file. A known block is written
    // again in place and must fit the room it has up to the next block.
    void writeBlock(qint64 id, const QByteArray& data);
    struct Block
    {
        qint64 id = 0;
        QByteArray data;
    };
    // As writeBlock() for each block in turn, but new blocks that follow one another go
    // to the file in one call: a call per block costs the file system more than its
    // bytes. When one fails, the blocks before it are in the store, *written (when
    // given) tells how many they are, and the rest are not written.
    void writeBlocks(const Block* blocks, int count, int* written = nullptr);
    // New blocks written in one call at most.
    static const int maxBlocksPerWrite = 64;
    // Empty when the id is unknown.
    QByteArray readBlock(qint64 id) const;
    // A block's bytes where the file's map holds them, to be read without a copy: valid
    // while `pin` is held, also past a close of the store. Null data when the block is
    // outside the map or its pages are not in the page tables yet (it moves there as
    // readBlock() moves blocks), and for every block once a block inside the map has been
    // written again since the store was opened: read it with readBlock() then. The first
    // such write waits until no reader holds a pin, so that no reader sees a block change;
    // hold one for one block's use only, with no lock held that the writer may hold.
    struct MappedBlock
    {
        const char* data = nullptr;
        qint64 size = 0;
        std::shared_ptr<const uchar> pin;
    };
    MappedBlock mappedBlock(qint64 id) const;
    int blockCount() const;
    QList<qint64> blockIds() const;

    // Holds the store's mutex until the matching unlockIndex().
    QHash<qint64, qint64>* lockIndex();
    void unlockIndex(bool modified);

private:
    std::unique_ptr<ValueStorePrivate> d;
};

} // namespace hmi
