/*
 * Checks ValueStore, a file of numbered data blocks and named values, both through its calls and
 * byte by byte in the file. The file is a 32-byte header, the blocks, and a trailer of block index
 * and values; the header's last field points at the index. A typical test writes or damages a
 * file, then reads it with a second store. refusal() and storeContents() turn exceptions into text
 * that can be compared. Tests of failed writes cap the file size, and those of mapped reads look
 * into /proc/self/smaps.
 */
#include "base/valuestore.h"

#include "filesizelimit.h"

#include <QtTest>
#include <QtEndian>
#include <QBuffer>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>

using hmi::ValueStore;
using hmi::ValueStoreError;

namespace {

// Byte i is (id * 31 + i) modulo 256, so block 1 starts with 31 and block 2 with 62. Ids give
// different contents unless they are a multiple of 256 apart. A shorter block is the beginning of
// a longer one with the same id, which tests use when they expect a block cut to the block size.
QByteArray blockFor(qint64 id, int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((id * 31 + i) & 0xff);
    return data;
}

// A file that cannot be opened gives empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A store file written field by field, for formats and damage the store's own writer never produces.
struct RawStore
{
    // The defaults make a file that opens, so a test sets just the field it is about. This and the
    // next two fields, with the index offset behind them, are the header: four 64-bit integers, 32
    // bytes.
    qint64 magic = ValueStore::magic;
    qint64 version = 3;
    qint64 reserved = 0;
    // Sorted by id, so the blocks lie in the file in ascending order and their offsets can be
    // predicted.
    QMap<qint64, QByteArray> blocks;
    QMap<QString, QVariant> values;
    QByteArray rawValues;        // written in place of the values section when not empty
    qint64 indexOffsetDelta = 0; // added to the true index offset
    bool indexOffsetAtEnd = false;
    int trailerCut = 0;          // bytes cut from the end of the file

    void write(const QString& path) const
    {
        QByteArray body;
        QHash<qint64, qint64> index;
        // Offsets count from the start of the file, not from the first block. Two blocks of 32
        // bytes get 32 and 64, and the index then starts at 96.
        qint64 offset = ValueStore::headerSize;
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
            index.insert(it.key(), offset);
            body += it.value();
            offset += it.value().size();
        }
        QMap<QString, QVariant> allValues = values;
        // The block size is taken from the first block and stored as an unsigned int, the type the
        // store itself writes. It is missing from the file when rawValues takes the place of the
        // values.
        if (!blocks.isEmpty())
            allValues.insert(QLatin1String(ValueStore::blockSizeKey), uint(blocks.first().size()));
        QByteArray trailer;
        {
            QDataStream out(&trailer, QIODevice::WriteOnly);
            // The stream version fixes how dates, times and variants are encoded, whatever Qt the
            // test is built with. It has to be the one the store reads with.
            out.setVersion(QDataStream::Qt_4_8);
            out << index;
            if (rawValues.isEmpty())
                out << allValues;
            else
                out.writeRawData(rawValues.constData(), rawValues.size());
        }
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_8);
            // By now offset stands behind the last block, which is where the index starts. Adding
            // the trailer's size gives the end of the file instead, where no index can be.
            out << magic << version << reserved
                << (indexOffsetAtEnd ? offset + trailer.size() : offset + indexOffsetDelta);
        }
        bytes += body + trailer;
        // Cut after the header was made, so the header still points at the index and the damage is
        // at the trailer's end.
        bytes.chop(trailerCut);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
};

// A values section of one key whose variant starts with the given type id and carries `payload`.
QByteArray oneRawValue(quint32 type, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    // One entry, its key, then the variant: the type id, a byte saying that it is not null, and
    // the value's own bytes.
    out << quint32(1) << QStringLiteral("k") << type << qint8(0);
    out.writeRawData(payload.constData(), payload.size());
    return bytes;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    // Big-endian is QDataStream's default byte order, so these bytes read back as a count or a
    // length.
    qToBigEndian(value, bytes.data());
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    file.write(bytes);
}

// The store's refusal, or an empty text when the operation went through.
QString refusal(const std::function<void()>& operation)
{
    // An exception of another type is not caught here and fails the test.
    try {
        operation();
    } catch (const ValueStoreError& e) {
        // An error with another code must not pass for a proper refusal, so it gets a text of its
        // own that callers can look for.
        return e.code() == hmi::FileError ? e.message() : QStringLiteral("wrong code %1").arg(e.code());
    }
    return QString();
}

qint64 indexOffsetOf(const QByteArray& bytes)
{
    // The index offset is the fourth 64-bit field of the header, at 3 * 8 = 24. With one block of
    // 100 bytes it is 32 + 100 = 132.
    return qFromBigEndian<qint64>(bytes.constData() + 24);
}

// Everything a reader gets from the store in the file: its values and its blocks, or why
// the file is refused.
QString storeContents(const QString& file)
{
    try {
        ValueStore store(file, ValueStore::ReadOnly);
        QStringList parts;
        const QMap<QString, QVariant> values = store.values();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QVariant& value = it.value();
            const QString text = value.userType() == QMetaType::QDateTime
                                     ? value.toDateTime().toString(Qt::ISODateWithMs)
                                     : value.toString();
            parts << it.key() + QLatin1Char('=') + text;
        }
        QList<qint64> ids = store.blockIds();
        // The index is a hash without a fixed order; sorting makes the texts of two stores
        // comparable.
        std::sort(ids.begin(), ids.end());
        for (const qint64 id : ids)
            parts << QStringLiteral("block %1=%2").arg(id).arg(QLatin1String(store.readBlock(id).toHex()));
        return parts.join(QLatin1Char('\n'));
    } catch (const ValueStoreError& e) {
        // A refused file gives a text as well, so callers compare such texts only after making
        // sure that they do not start with "refused".
        return QStringLiteral("refused: ") + e.message();
    }
}

QString storeContents(const QString& file, const QByteArray& bytes)
{
    writeFile(file, bytes);
    return storeContents(file);
}

// Kilobytes of the file's maps that this process has in its page tables.
qint64 mappedKilobytes(const QString& file)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    // The -1 keeps both kinds of check from passing by accident: one asks for more than zero, the
    // other for exactly zero.
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray name = QFile::encodeName(file);
    qint64 kilobytes = 0;
    // Set by the head line of a map and kept for its field lines until the next head. A file can
    // have several maps, whose sizes add up; pages that were not touched do not count in Rss.
    bool inFile = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A map's first line starts with its address range; the lines after it start with a field name.
        const int space = line.indexOf(' ');
        if (space > 0 && line.left(space).contains('-'))
            inFile = line.endsWith(' ' + name);
        else if (inFile && line.startsWith("Rss:"))
            kilobytes += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return kilobytes;
}

// What happens to a store between its last save and closing without saving.
enum Change { AppendBlock, AppendOverLimit, SaveOverLimit, NeverSaved };

} // namespace

// Data rows of one test use the same file names again. A row starts afresh because Create, a
// truncating write, or removing and renaming takes away what the row before left.
class TestValueStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void savedLayoutIsByteExact()
    {
        const QString file = path("golden.vldata");
        const QByteArray block = blockFor(7, 100);
        // The save time is checked against the clock with a second to spare on both sides.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        {
            ValueStore store(file, ValueStore::Create);
            store.writeBlock(7, block);
            store.save();
            QVERIFY(!store.isModified());
        }
        const QByteArray bytes = fileBytes(file);
        // 32 bytes of header, 100 of block, 20 of index and 71 of values: 4 for the count, 22 + 5
        // + 9 for the save time, 22 + 5 + 4 for the block size.
        QCOMPARE(bytes.size(), 223);
        // Four big-endian fields: the magic number, version 3, the reserved zero, and the index
        // offset 0x84 = 132, right behind the block.
        QCOMPARE(bytes.left(32).toHex(), QByteArray("a33dfa861e94e4d1"
                                                     "0000000000000003"
                                                     "0000000000000000"
                                                     "0000000000000084"));
        QCOMPARE(bytes.mid(32, 100), block);
        // The index holds one entry: block 7 at offset 0x20 = 32, the first byte after the header.
        QCOMPARE(bytes.mid(132, 20).toHex(), QByteArray("00000001"
                                                        "0000000000000007"
                                                        "0000000000000020"));
        // Values in descending key order: the save time first, then the block size.
        QCOMPARE(bytes.mid(152, 4).toHex(), QByteArray("00000002"));
        // A key is its length in bytes, 0x12 = 18, and nine UTF-16 units, 22 bytes in all.
        QCOMPARE(bytes.mid(156, 22), QByteArray::fromHex("00000012" "0073006100760065006400540069006d0065"));
        QCOMPARE(bytes.mid(178, 5).toHex(), QByteArray("0000001000"));
        // Nine bytes in this stream version: four for the date, four for the time of day and one
        // for the time spec. They are read one by one because the clock is in UTC and is turned
        // into local time here.
        QDataStream time(bytes.mid(183, 9));
        time.setVersion(QDataStream::Qt_4_8);
        QDate date;
        QTime clock;
        qint8 spec;
        time >> date >> clock >> spec;
        const QDateTime saved = QDateTime(date, clock, Qt::UTC).toLocalTime();
        QVERIFY(saved >= before && saved <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(bytes.mid(192, 22), QByteArray::fromHex("00000012" "0062006c006f0063006b00530069007a0065"));
        // An unsigned int of 0x64 = 100, the length of the block that was written first.
        QCOMPARE(bytes.mid(214).toHex(), QByteArray("000000030000000064"));

        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.readBlock(7), block);
        QCOMPARE(reopened.value(QLatin1String(ValueStore::blockSizeKey)).toUInt(), 100u);
    }

    // Opening a missing file for writing creates it, but closing the unchanged store writes
    // nothing, so it stays at 0 bytes. ReadWrite takes such an empty file for a new store, while
    // the two modes that need an existing store refuse it.
    void newStoreOnAnEmptyFile()
    {
        const QString file = path("untouched.vlcfg");
        {
            ValueStore store(file, ValueStore::ReadWrite);
            QVERIFY(store.isOpen() && store.isWritable() && !store.isModified());
            QCOMPARE(store.fileName(), QFileInfo(file).absoluteFilePath());
        }
        QCOMPARE(QFileInfo(file).size(), 0);
        QVERIFY(!refusal([&] { ValueStore(file, ValueStore::ReadOnly); }).isEmpty());
        QVERIFY(!refusal([&] { ValueStore(file, ValueStore::ReadWriteExisting); }).isEmpty());
        ValueStore store(file, ValueStore::ReadWrite);
        QCOMPARE(store.blockCount(), 0);
    }

    // Create replaces whatever the file held: a saved store or bytes of no store at all.
    void createEmptiesAnExistingFile()
    {
        const QString saved = path("replaced.vldata");
        {
            ValueStore store(saved, ValueStore::Create);
            store.setValue(QStringLiteral("kept"), 1);
            store.writeBlock(0, blockFor(0, 64));
        }
        const QString foreign = path("foreign.vldata");
        writeFile(foreign, QByteArray(300, 'z'));
        for (const QString& file : {saved, foreign}) {
            {
                ValueStore store(file, ValueStore::Create);
                QCOMPARE(store.blockCount(), 0);
                QVERIFY(store.values().isEmpty());
                // There is no save() in this scope: the store's destructor saves, and the reader
                // below depends on it.
                store.writeBlock(5, blockFor(5, 32));
            }
            ValueStore reopened(file, ValueStore::ReadOnly);
            QCOMPARE(reopened.blockIds(), QList<qint64>{5});
            QVERIFY(!reopened.values().contains(QStringLiteral("kept")));
            QCOMPARE(reopened.readBlock(5), blockFor(5, 32));
        }
    }

    void valuesAndBlocks()
    {
        const QString file = path("values.vldata");
        ValueStore store(file, ValueStore::Create);
        // The default is handed back without being put into the store, as the next check shows.
        QCOMPARE(store.value(QStringLiteral("absent"), 5).toInt(), 5);
        QVERIFY(!store.values().contains(QStringLiteral("absent")));
        store.setValue(QStringLiteral("sessionLayout"), QStringLiteral("<layout/>"));
        QVERIFY(store.isModified());

        // An unknown id is no error; it reads as an empty block.
        QVERIFY(store.readBlock(1).isNull());
        store.writeBlock(1, blockFor(1, 64));
        QCOMPARE(store.readBlock(1), blockFor(1, 64)); // through the file, nothing mapped yet
        QVERIFY(store.readBlock(2).isEmpty());

        // A new block of another size is stored whole; it reads back with the file's block size.
        store.writeBlock(2, blockFor(2, 100));
        QCOMPARE(store.readBlock(2), blockFor(2, 100).left(64));
        // The block size is 64, set by block 1. A read of block 3 asks for 64 bytes but finds the
        // 16 that the file still has.
        store.writeBlock(3, blockFor(3, 16));
        QCOMPARE(store.readBlock(3), blockFor(3, 16)); // fewer at the end of the file

        // Rewriting in place keeps the count; a longer rewrite would spill into the next block.
        store.writeBlock(1, blockFor(9, 64));
        QCOMPARE(store.readBlock(1), blockFor(9, 64));
        QCOMPARE(store.blockCount(), 3);
        // A refused write must leave the neighbour alone, so block 2 is read again after it.
        QVERIFY(!refusal([&] { store.writeBlock(1, blockFor(1, 65)); }).isEmpty());
        QCOMPARE(store.readBlock(2), blockFor(2, 100).left(64));

        store.close(true);
        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.value(QStringLiteral("sessionLayout")).toString(), QStringLiteral("<layout/>"));
        QCOMPARE(reopened.readBlock(1), blockFor(9, 64)); // through the map now
        // Behind these 16 bytes the saved file goes on with the trailer, which must not come back
        // as part of the block.
        QCOMPARE(reopened.readBlock(3), blockFor(3, 16)); // bounded by the end of the block area
    }

    void indexCanBeEditedUnderTheLock()
    {
        ValueStore store(path("rekey.vldata"), ValueStore::Create);
        store.writeBlock(1, blockFor(1, 8));
        // Saved first, so that the store counts as modified through the index edit alone.
        store.save();
        QHash<qint64, qint64>* index = store.lockIndex();
        // Moves the block to a new id without touching its bytes: the offset is taken from entry 1
        // and put under 10. The index may be used up to unlockIndex(), whose argument says that it
        // was changed.
        const qint64 offset = index->take(1);
        index->insert(10, offset);
        store.unlockIndex(true);
        QVERIFY(store.isModified());
        QCOMPARE(store.readBlock(10), blockFor(1, 8));
        QCOMPARE(store.blockIds(), QList<qint64>{10});
    }

    // With the legacy magic number versions 1 and 2 open and others are corrupt. Another magic
    // number opens by its version alone, so even an unknown one passes with version 3.
    void openingFormats_data()
    {
        QTest::addColumn<qint64>("magic");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<bool>("opens");
        const qint64 legacy = ValueStore::legacyMagic;
        QTest::newRow("current") << ValueStore::magic << qint64(3) << true;
        QTest::newRow("legacy version 1") << legacy << qint64(1) << true;
        QTest::newRow("legacy version 2") << legacy << qint64(2) << true;
        QTest::newRow("legacy version 3 is corrupt") << legacy << qint64(3) << false;
        QTest::newRow("legacy version 4 is corrupt") << legacy << qint64(4) << false;
        QTest::newRow("other magic version 3") << qint64(0x1234) << qint64(3) << true;
        QTest::newRow("other magic version 4 is newer") << qint64(0x1234) << qint64(4) << false;
        QTest::newRow("negative version is newer") << ValueStore::magic << qint64(-1) << false;
    }
    void openingFormats()
    {
        QFETCH(qint64, magic);
        QFETCH(qint64, version);
        QFETCH(bool, opens);
        RawStore raw;
        raw.magic = magic;
        raw.version = version;
        raw.blocks = {{4, blockFor(4, 32)}, {5, blockFor(5, 32)}};
        raw.values = {{QStringLiteral("answer"), 42}};
        const QString file = path("format.vldata");
        raw.write(file);
        // Made closed and opened in a second step, so that the store can still be asked after a
        // refusal; a constructor that throws would leave nothing to ask.
        ValueStore store;
        const QString error = refusal([&] { store.open(file, ValueStore::ReadOnly); });
        QCOMPARE(error.isEmpty(), opens);
        QCOMPARE(store.isOpen(), opens);
        if (opens) {
            QCOMPARE(store.readBlock(5), blockFor(5, 32));
            QCOMPARE(store.value(QStringLiteral("answer")).toInt(), 42);
        }
    }

    void refusals()
    {
        const QString good = path("good.vldata");
        {
            ValueStore store(good, ValueStore::Create);
            store.writeBlock(1, blockFor(1, 8));
        }
        const QString empty = path("empty.vldata");
        QFile(empty).open(QIODevice::WriteOnly);
        const QString tooShort = path("short.vldata");
        {
            QFile f(tooShort);
            f.open(QIODevice::WriteOnly);
            f.write("0123456789");
        }
        // Writes a file that would open but for the one thing that change alters, and returns its
        // path.
        auto rawFile = [&](const char* name, const std::function<void(RawStore&)>& change) {
            RawStore raw;
            raw.blocks = {{1, blockFor(1, 16)}};
            change(raw);
            raw.write(path(name));
            return path(name);
        };
        const QString reserved = rawFile("reserved.vldata", [](RawStore& r) { r.reserved = 7; });
        const QString indexAtEnd = rawFile("indexatend.vldata", [](RawStore& r) { r.indexOffsetAtEnd = true; });
        // The true offset is 32 + 16 = 48, so 30 less points to byte 18, inside the header.
        const QString indexInHeader = rawFile("indexinheader.vldata", [](RawStore& r) { r.indexOffsetDelta = -30; });
        const QString damagedTrailer = rawFile("damaged.vldata", [](RawStore& r) { r.trailerCut = 3; });
        // Kept for the last check: the attempt to open this file for writing must not change it.
        const QByteArray damagedBytes = fileBytes(damagedTrailer);
        // Value types no store writes: a picture needs a GUI application, a list reserves what its count asks.
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(&buffer, "PNG"));
        }
        const QByteArray picture = bigEndian32(1) + png; // "not null", then the image
        const QString pictureValue = rawFile("picture.vldata", [&](RawStore& r) {
            r.rawValues = oneRawValue(QMetaType::QPixmap, picture);
        });
        const QString pictureByName = rawFile("picturename.vldata", [&](RawStore& r) {
            // Here the variant names its type by text, with length 7 and the letters of QPixmap,
            // so a check of the numeric id for pictures alone would miss it.
            r.rawValues = oneRawValue(127, bigEndian32(7) + "QPixmap" + picture);
        });
        const QString hugeList = rawFile("hugelist.vldata", [](RawStore& r) {
            r.rawValues = oneRawValue(QMetaType::QVariantList, bigEndian32(0x7fffffff));
        });
        // Announces 2^32 - 1 entries, and then the file ends.
        const QString valuesPastTheEnd = rawFile("valuecount.vldata", [](RawStore& r) {
            r.rawValues = bigEndian32(0xffffffff);
        });

        // openAfterwards tells two kinds of refusal apart: a failed open leaves the store closed,
        // while a refused call on an open store leaves it open.
        struct Case
        {
            const char* name;
            std::function<void(ValueStore&)> operation;
            bool openAfterwards;
        };
        const Case cases[] = {
            {"missing file, existing required", [&](ValueStore& s) { s.open(path("missing"), ValueStore::ReadWriteExisting); }, false},
            {"missing file, read-only", [&](ValueStore& s) { s.open(path("missing"), ValueStore::ReadOnly); }, false},
            {"unknown mode", [&](ValueStore& s) { s.open(good, 9); }, false},
            {"empty file, read-only", [&](ValueStore& s) { s.open(empty, ValueStore::ReadOnly); }, false},
            {"short file", [&](ValueStore& s) { s.open(tooShort, ValueStore::ReadWrite); }, false},
            {"reserved field", [&](ValueStore& s) { s.open(reserved, ValueStore::ReadOnly); }, false},
            {"index offset at the end", [&](ValueStore& s) { s.open(indexAtEnd, ValueStore::ReadOnly); }, false},
            {"index offset inside the header", [&](ValueStore& s) { s.open(indexInHeader, ValueStore::ReadOnly); }, false},
            {"damaged trailer", [&](ValueStore& s) { s.open(damagedTrailer, ValueStore::ReadWrite); }, false},
            {"picture value", [&](ValueStore& s) { s.open(pictureValue, ValueStore::ReadOnly); }, false},
            {"picture value by type name", [&](ValueStore& s) { s.open(pictureByName, ValueStore::ReadOnly); }, false},
            {"list of 2^31 values", [&](ValueStore& s) { s.open(hugeList, ValueStore::ReadOnly); }, false},
            {"more values than the trailer holds", [&](ValueStore& s) { s.open(valuesPastTheEnd, ValueStore::ReadOnly); }, false},
            {"value when closed", [](ValueStore& s) { s.value(QStringLiteral("k")); }, false},
            {"setValue when closed", [](ValueStore& s) { s.setValue(QStringLiteral("k"), 1); }, false},
            {"writeBlock when closed", [](ValueStore& s) { s.writeBlock(1, "x"); }, false},
            {"readBlock when closed", [](ValueStore& s) { s.readBlock(1); }, false},
            {"setValue read-only", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.setValue(QStringLiteral("k"), 1); }, true},
            {"writeBlock read-only", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.writeBlock(2, "x"); }, true},
            {"rename while open", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.setFileName(empty); }, true},
            {"setValue of a list", [&](ValueStore& s) { s.open(good, ValueStore::ReadWrite); s.setValue(QStringLiteral("k"), QVariantList{1}); }, true},
            {"save of a list put in the map", [&](ValueStore& s) {
                 s.open(good, ValueStore::ReadWrite);
                 // Putting the list straight into the map passes by the type check of setValue(),
                 // so save() has to look at the types again.
                 s.valueMap().insert(QStringLiteral("k"), QStringList{QStringLiteral("a")});
                 // Makes sure that the store counts as modified; save() writes nothing, and so
                 // refuses nothing, when it does not.
                 s.setValue(QStringLiteral("other"), 1);
                 s.save();
             }, true},
        };
        for (const Case& c : cases) {
            ValueStore store;
            const QString error = refusal([&] { c.operation(store); });
            QVERIFY2(!error.isEmpty() && !error.startsWith(QLatin1String("wrong code")), c.name);
            QVERIFY2(store.isOpen() == c.openAfterwards, c.name);
            // Without saving, since the map of the last case still holds the list that a save
            // refuses.
            store.close(false);
        }
        // A damaged file opened for writing is left as it was.
        QCOMPARE(fileBytes(damagedTrailer), damagedBytes);
    }

    // A store made for a temporary takes only a new name, and its one save leaves a file
    // that reads back as a store saved in place does.
    void createUnreadTakesOnlyANewName()
    {
        // CreateUnread takes no existing file, whatever is in it, and leaves that file untouched.
        const QString taken = path("taken.vlcfg");
        writeFile(taken, QByteArray("not a store"));
        QVERIFY(!refusal([&] { ValueStore(taken, ValueStore::CreateUnread); }).isEmpty());
        QCOMPARE(fileBytes(taken), QByteArray("not a store"));

        const QString made = path("made.vlcfg");
        const QString inPlace = path("inplace.vlcfg");
        // The same two saves are made in both modes, so that any difference between the files
        // comes from the mode. The second save changes the number from 7 to 8, which the reread
        // must show.
        for (const auto& [file, mode] : {std::pair{made, int(ValueStore::CreateUnread)}, std::pair{inPlace, int(ValueStore::Create)}}) {
            ValueStore store(file, mode);
            store.setValue(QStringLiteral("text"), QByteArray(50000, 'c'));
            store.setValue(QStringLiteral("number"), qint64(7));
            store.save();
            store.setValue(QStringLiteral("number"), qint64(8));
            store.save();
        }
        ValueStore reread(made, ValueStore::ReadOnly);
        ValueStore reference(inPlace, ValueStore::ReadOnly);
        QMap<QString, QVariant> values = reread.values();
        QMap<QString, QVariant> expected = reference.values();
        // The save times of the two files may differ, so they are taken out before the maps are
        // compared; for the new file the type is checked on the way.
        QCOMPARE(values.take(QLatin1String(ValueStore::savedTimeKey)).userType(), int(QMetaType::QDateTime));
        expected.remove(QLatin1String(ValueStore::savedTimeKey));
        QCOMPARE(values, expected);
        QCOMPARE(values.value(QStringLiteral("number")).toLongLong(), 8);
        QCOMPARE(QFileInfo(made).size(), QFileInfo(inPlace).size());
    }

    // A store opened on the file another store saved and that was renamed since holds what
    // a store opening it afresh reads, and saves on from there; a file that is no longer
    // that store's, or a store that does not stand as saved, is read as any file is.
    void openRenamedHoldsWhatTheFileHolds_data()
    {
        QTest::addColumn<QString>("afterSave"); // what happens to the written store and the file
        QTest::addColumn<int>("mode");
        // Then a block written over the trailer and the store closed without saving, which
        // writes back the saved state it holds; else three saves.
        QTest::addColumn<bool>("dropBlock");
        QTest::newRow("renamed") << "" << int(ValueStore::ReadWrite) << false;
        QTest::newRow("renamed, block dropped") << "" << int(ValueStore::ReadWrite) << true;
        QTest::newRow("renamed, opened read-only") << "" << int(ValueStore::ReadOnly) << false;
        QTest::newRow("replaced by another file after the rename") << "replaced" << int(ValueStore::ReadWrite) << false;
        QTest::newRow("changed after its save") << "changed" << int(ValueStore::ReadWrite) << false;
        QTest::newRow("holding a block") << "block" << int(ValueStore::ReadWrite) << false;
        QTest::newRow("holding a block, block dropped") << "block" << int(ValueStore::ReadWrite) << true;
    }

    void openRenamedHoldsWhatTheFileHolds()
    {
        QFETCH(QString, afterSave);
        QFETCH(int, mode);
        QFETCH(bool, dropBlock);
        const QString temporary = path("renamed.vlcfg.new");
        const QString target = path("renamed.vlcfg");
        // Left by the row before. QFile::rename() does not replace an existing file, and the
        // rename below would fail.
        QFile::remove(target);
        ValueStore written(temporary, ValueStore::CreateUnread);
        if (afterSave == QLatin1String("block"))
            written.writeBlock(3, blockFor(3, 64));
        written.setValue(QStringLiteral("text"), QStringLiteral("written"));
        written.setValue(QStringLiteral("bytes"), QByteArray(3000, 'b'));
        written.save();
        QVERIFY(QFile::rename(temporary, target));
        // The store no longer stands as it was saved. The text expected later is "changed", so
        // this change has to reach the file before the target is read.
        if (afterSave == QLatin1String("changed"))
            written.setValue(QStringLiteral("text"), QStringLiteral("changed"));
        // The name now leads to another store's file, while the written store still has the
        // removed one open. What counts is the file under the name.
        if (afterSave == QLatin1String("replaced")) {
            const QString other = path("other.vlcfg");
            {
                ValueStore store(other, ValueStore::Create);
                store.setValue(QStringLiteral("text"), QStringLiteral("other"));
            }
            QFile::remove(target);
            QVERIFY(QFile::rename(other, target));
        }

        ValueStore opened;
        opened.openRenamed(target, mode, written);
        // openRenamed() ends the written store in every one of the rows, also where its contents
        // could not be taken over.
        QVERIFY(!written.isOpen());
        QVERIFY(opened.isOpen());
        QCOMPARE(opened.isWritable(), mode != ValueStore::ReadOnly);
        QVERIFY(!opened.isModified());
        QCOMPARE(opened.fileName(), QFileInfo(target).absoluteFilePath());
        {
            // A store that reads the file afresh is the measure for what openRenamed() took over.
            ValueStore fresh(target, ValueStore::ReadOnly);
            QCOMPARE(opened.values(), fresh.values());
            QCOMPARE(opened.blockIds(), fresh.blockIds());
        }
        const QString expectedText = afterSave == QLatin1String("replaced") ? QStringLiteral("other")
                                     : afterSave == QLatin1String("changed") ? QStringLiteral("changed")
                                                                             : QStringLiteral("written");
        QCOMPARE(opened.value(QStringLiteral("text")).toString(), expectedText);
        if (afterSave == QLatin1String("block"))
            QCOMPARE(opened.readBlock(3), blockFor(3, 64));
        if (mode == ValueStore::ReadOnly)
            return;
        if (dropBlock) {
            const QMap<QString, QVariant> saved = opened.values();
            const QList<qint64> savedBlocks = opened.blockIds();
            // The new block goes where the trailer was, so close(false) has to put the old trailer
            // back. After openRenamed() the store must know that trailer just as if it had read it
            // from the file.
            opened.writeBlock(9, blockFor(9, 64));
            opened.setValue(QStringLiteral("text"), QStringLiteral("dropped"));
            opened.close(false);
            ValueStore fresh(target, ValueStore::ReadOnly);
            QCOMPARE(fresh.values(), saved);
            QCOMPARE(fresh.blockIds(), savedBlocks);
            return;
        }

        // Saves that follow take turns between the room before the trailer and the end,
        // and each leaves a file that reads back whole.
        for (int save = 0; save < 3; ++save) {
            opened.setValue(QStringLiteral("save"), save);
            opened.save();
            // Read by a second store while the first is open, so each of the three saves must be
            // complete in the file by itself.
            ValueStore fresh(target, ValueStore::ReadOnly);
            QCOMPARE(fresh.value(QStringLiteral("save")).toInt(), save);
            QCOMPARE(fresh.value(QStringLiteral("text")).toString(), expectedText);
        }
    }

    void saveWritesOnlyWhatChanged()
    {
        const QString file = path("unchanged.vldata");
        {
            ValueStore store(file, ValueStore::Create);
            store.setValue(QStringLiteral("k"), 1);
        }
        const QByteArray saved = fileBytes(file);
        {
            ValueStore store(file, ValueStore::ReadWrite);
            // A save that wrote anyway would put in a new save time and make the bytes differ.
            store.save();
        }
        {
            ValueStore store(file, ValueStore::ReadOnly);
            // Saving an unchanged store is no error even when it is read-only.
            store.save();
        }
        QCOMPARE(fileBytes(file), saved);

        ValueStore store(file, ValueStore::ReadWrite);
        store.setValue(QStringLiteral("k"), 2);
        store.close(false);
        // Closing without saving does not clear the flag; it still tells that changes were
        // dropped.
        QVERIFY(store.isModified());
        QCOMPARE(fileBytes(file), saved);
    }

    void closingWithoutSavingKeepsTheLastSave_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("byDestructor");
        QTest::newRow("blocks appended, closed without saving") << int(AppendBlock) << false;
        QTest::newRow("append fails at the size limit, closed without saving") << int(AppendOverLimit) << false;
        QTest::newRow("append fails at the size limit, destroyed") << int(AppendOverLimit) << true;
        QTest::newRow("save fails at the size limit, closed without saving") << int(SaveOverLimit) << false;
        QTest::newRow("never saved, blocks written, closed without saving") << int(NeverSaved) << false;
    }

    void closingWithoutSavingKeepsTheLastSave()
    {
        QFETCH(int, change);
        QFETCH(bool, byDestructor);
        const QString file = path("kept.vldata");
        const QString key = QStringLiteral("k");
        // Held by a pointer, so that the test can run the destructor at a chosen moment.
        auto store = std::make_unique<ValueStore>(file, ValueStore::Create);
        // Blocks larger than a file's write buffer, so that a write reaches the file at once.
        const int size = 32 * 1024;
        if (change != NeverSaved) {
            store->writeBlock(1, blockFor(1, size));
            store->setValue(key, QStringLiteral("saved"));
            store->save();
        }
        // Taken while the store is open: what save() wrote must be in the file by the time it
        // returns.
        const QByteArray saved = fileBytes(file);

        switch (change) {
        case AppendBlock:
            store->writeBlock(2, blockFor(2, size)); // lands where the trailer was
            store->setValue(key, QStringLiteral("dropped"));
            break;
        // The limit ends with this scope, so closing the store afterwards can write to the file
        // again.
        case AppendOverLimit: {
            // The part that is written overwrites the saved trailer.
            FileSizeLimit limit(rlim_t(saved.size() + 100));
            QVERIFY(!refusal([&] { store->writeBlock(2, blockFor(2, size)); }).isEmpty());
            break;
        }
        case SaveOverLimit: {
            // 100000 characters are 200000 bytes in UTF-16, far more than the 64 bytes by which
            // the file may grow.
            store->setValue(key, QString(100000, QLatin1Char('x')));
            FileSizeLimit limit(rlim_t(saved.size() + 64));
            QVERIFY(!refusal([&] { store->save(); }).isEmpty());
            // The change is still pending, so a later save can try again.
            QVERIFY(store->isModified());
            QVERIFY(store->isOpen());
            break;
        }
        case NeverSaved:
            store->writeBlock(1, blockFor(1, 64));
            store->writeBlock(2, blockFor(2, 64));
            store->setValue(key, QStringLiteral("dropped"));
            break;
        }
        // The destructor saves a modified store, so this way of closing is tested apart from
        // close(false). Both must bring the overwritten trailer back.
        if (byDestructor)
            store.reset();
        else
            store->close(false);

        ValueStore reopened;
        // Must hold for the store that was never saved too. An empty file is refused when opened
        // read-only, so closing has to leave a valid store without blocks.
        QCOMPARE(refusal([&] { reopened.open(file, ValueStore::ReadOnly); }), QString());
        if (change == NeverSaved) {
            QCOMPARE(reopened.blockCount(), 0);
            QVERIFY(!reopened.values().contains(key));
            return;
        }
        // Not just equal contents: the blocks or half blocks written since the save are gone from
        // the file.
        QCOMPARE(fileBytes(file), saved);
        QCOMPARE(reopened.value(key).toString(), QStringLiteral("saved"));
        QCOMPARE(reopened.blockCount(), 1);
        QCOMPARE(reopened.readBlock(1), blockFor(1, size));
    }

    // A file opened, edited and saved again and again keeps to a few trailers behind its
    // blocks: a save reuses the room that the trailer before the last one left.
    void repeatedSavesReuseTheRoomOfEarlierTrailers_data()
    {
        QTest::addColumn<bool>("addValue");      // a value added at every save, the trailer grows
        QTest::addColumn<int>("blockEvery");     // a new block at every n-th save, 0 for none
        QTest::addColumn<int>("savesPerOpening");
        QTest::newRow("one value changed") << false << 0 << 1;
        QTest::newRow("one value changed, saved twice an opening") << false << 0 << 2;
        QTest::newRow("a value added at every save") << true << 0 << 1;
        QTest::newRow("a block appended at every other save") << false << 2 << 1;
        QTest::newRow("a block appended at every third save, saved twice an opening") << false << 3 << 2;
    }

    void repeatedSavesReuseTheRoomOfEarlierTrailers()
    {
        QFETCH(bool, addValue);
        QFETCH(int, blockEvery);
        QFETCH(int, savesPerOpening);
        const QString file = path("cycles.vldata");
        const QString image = path("image.vldata");
        const int blockSize = 256;
        const QString edit = QStringLiteral("edit");
        // The 2000 bytes make the trailer longer than the blocks of 4 * 256 bytes, so trailers
        // left behind would soon show in the file's size.
        QMap<QString, QVariant> expectedValues{{QStringLiteral("sessionLayout"), QByteArray(2000, 'L')},
                                               {edit, QStringLiteral("0000")}};
        QMap<qint64, QByteArray> expectedBlocks;
        {
            ValueStore store(file, ValueStore::Create);
            for (qint64 id = 1; id <= 4; ++id) {
                expectedBlocks.insert(id, blockFor(id, blockSize));
                store.writeBlock(id, expectedBlocks.value(id));
            }
            for (auto it = expectedValues.cbegin(); it != expectedValues.cend(); ++it)
                store.setValue(it.key(), it.value());
        }

        int saves = 0;
        for (int opening = 1; opening <= 10; ++opening) {
            // Opened anew each time, so what the store knows of the free room has to come from the
            // file and not from memory of earlier saves.
            ValueStore store(file, ValueStore::ReadWriteExisting);
            for (int again = 0; again < savesPerOpening; ++again) {
                ++saves;
                // Padded to four digits, "0001" to "0020", so that changing the value leaves the
                // trailer's length as it is.
                const QString count = QStringLiteral("%1").arg(saves, 4, 10, QLatin1Char('0'));
                expectedValues.insert(edit, count);
                if (addValue)
                    expectedValues.insert(QStringLiteral("added") + count, QString(40, QLatin1Char('a')));
                for (auto it = expectedValues.cbegin(); it != expectedValues.cend(); ++it)
                    store.setValue(it.key(), it.value());
                // With every third save and two saves an opening, blocks are appended at save 3,
                // the first of its opening, and at save 6, the second of its opening, so both
                // positions occur.
                const bool appends = blockEvery > 0 && saves % blockEvery == 0;
                if (appends) {
                    const qint64 id = expectedBlocks.size() + 1;
                    expectedBlocks.insert(id, blockFor(id, blockSize));
                    store.writeBlock(id, expectedBlocks.value(id));
                }
                // Read after the block was written and before the save: this is the file that a
                // save cut short would start from.
                const QByteArray before = fileBytes(file);
                store.save();
                const QByteArray after = fileBytes(file);
                const QString where = QStringLiteral("save %1").arg(saves);

                // Read back equal, by a reader of its own while the store is still open.
                ValueStore reread(file, ValueStore::ReadOnly);
                for (auto it = expectedValues.cbegin(); it != expectedValues.cend(); ++it)
                    QVERIFY2(reread.value(it.key()) == it.value(), qPrintable(where + QLatin1Char(' ') + it.key()));
                QCOMPARE(reread.blockCount(), expectedBlocks.size());
                for (auto it = expectedBlocks.cbegin(); it != expectedBlocks.cend(); ++it)
                    QVERIFY2(reread.readBlock(it.key()) == it.value(), qPrintable(where));

                // The blocks, the trailer just written, and at most the two before it.
                const qint64 trailer = after.size() - indexOffsetOf(after);
                // The blocks lie without gaps, so with the first four this is 32 + 4 * 256 = 1056.
                const qint64 blockEnd = ValueStore::headerSize + qint64(expectedBlocks.size()) * blockSize;
                QVERIFY2(after.size() <= blockEnd + 3 * trailer,
                         qPrintable(QStringLiteral("%1: %2 bytes, %3 of blocks, a trailer of %4")
                                        .arg(where).arg(after.size()).arg(blockEnd).arg(trailer)));

                // What a crash leaves, before the header switches and before the file is
                // cut: the new trailer in its place, under the old header and the new one.
                // Blocks appended since the last save may have taken the old trailer's room.
                if (appends)
                    continue;
                // Built from the old file by copying the new trailer to its place. The old header
                // stays, so a reader must still find the old trailer intact.
                QByteArray cutShort = before;
                const qint64 offset = indexOffsetOf(after);
                // Needed when the new trailer goes behind the old end. When it goes into the room
                // before the old trailer, the file keeps its length.
                if (cutShort.size() < after.size())
                    cutShort.resize(after.size());
                cutShort.replace(int(offset), int(trailer), after.mid(int(offset)));
                QByteArray switched = cutShort;
                // Now the header points at the new trailer, and whatever lay behind it is still in
                // the file.
                switched.replace(0, ValueStore::headerSize, after.left(ValueStore::headerSize));
                const QString oldContents = storeContents(image, before);
                // Without this check two refused files would count as equal.
                QVERIFY2(!oldContents.startsWith(QLatin1String("refused")), qPrintable(where));
                QCOMPARE(storeContents(image, cutShort), oldContents);
                QCOMPARE(storeContents(image, switched), storeContents(image, after));
            }
        }
    }

    // A save that fails leaves the file as it was at once, not only once the store is
    // closed, and the store keeps its changes for another try.
    void failedSaveLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<int>("openings");  // earlier openings, each saving one change
        QTest::addColumn<int>("valueSize"); // of the text saved under the size limit
        QTest::addColumn<int>("growth");    // bytes the file may still grow by
        QTest::addColumn<bool>("saves");
        // With one save behind it the file has a single trailer right after the block. A new one
        // has to go to the end, where the limit lets no byte through.
        QTest::newRow("no room, the file may not grow") << 0 << 4 << 0 << false;
        QTest::newRow("no room, the limit inside the trailer") << 0 << 50000 << 64 << false;
        QTest::newRow("room left by the last save, too small") << 1 << 50000 << 64 << false;
        // A second save has moved the trailer and left the first one's room. Four characters make
        // a trailer of the same length, which fits there without the file growing.
        QTest::newRow("room left by the last save, the trailer fits") << 1 << 4 << 0 << true;
    }

    void failedSaveLeavesTheFileAsItWas()
    {
        QFETCH(int, openings);
        QFETCH(int, valueSize);
        QFETCH(int, growth);
        QFETCH(bool, saves);
        const QString file = path("full.vldata");
        const QString key = QStringLiteral("k");
        {
            ValueStore store(file, ValueStore::Create);
            store.writeBlock(1, blockFor(1, 4096));
            store.setValue(key, QStringLiteral("0000"));
        }
        // Each round opens the store, changes the value to a text of the same length and saves in
        // the destructor.
        for (int opening = 1; opening <= openings; ++opening) {
            ValueStore store(file, ValueStore::ReadWrite);
            store.setValue(key, QStringLiteral("%1").arg(opening, 4, 10, QLatin1Char('0')));
        }
        const QByteArray before = fileBytes(file);
        const QString contents = storeContents(file);

        ValueStore store(file, ValueStore::ReadWrite);
        const QString text(valueSize, QLatin1Char('x'));
        store.setValue(key, text);
        QString failure;
        {
            // Holds for this one save. The same store saves again at the end of the test, when the
            // limit is gone, and must then succeed.
            FileSizeLimit limit(rlim_t(before.size() + growth));
            failure = refusal([&] { store.save(); });
        }
        QCOMPARE(failure.isEmpty(), saves);
        if (saves) {
            // The trailer went into the free room, so the file did not grow.
            QVERIFY(fileBytes(file).size() <= before.size());
            QCOMPARE(ValueStore(file, ValueStore::ReadOnly).value(key).toString(), text);
            return;
        }
        QVERIFY(store.isOpen());
        QVERIFY(store.isModified());
        // Compared while the store is still open: the failed save has to clean up after itself and
        // not leave that to close().
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(storeContents(file), contents);
        store.save();
        QCOMPARE(ValueStore(file, ValueStore::ReadOnly).value(key).toString(), text);
    }

    // Blocks written together leave the store that writing them one after the other
    // leaves, up to the first that fails: the same blocks, the same bytes in the file.
    void blocksWrittenTogether_data()
    {
        QTest::addColumn<QList<int>>("before"); // ids written one by one first, 64 bytes each
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("growth"); // bytes the file may still grow by, 0 for no limit
        QTest::addColumn<int>("written");
        QList<int> many;
        QList<int> manySizes;
        for (int id = 1; id <= 150; ++id) {
            many << id;
            manySizes << 64;
        }
        QTest::newRow("new blocks") << QList<int>{} << QList<int>{1, 2, 3, 4} << QList<int>{64, 64, 64, 64} << 0 << 4;
        QTest::newRow("more than one call takes") << QList<int>{} << many << manySizes << 0 << 150;
        QTest::newRow("known blocks among new ones")
            << QList<int>{2, 5} << QList<int>{1, 2, 3, 5, 4} << QList<int>{64, 64, 64, 16, 64} << 0 << 5;
        // Block 1 is placed and rewritten within the same call. The second time it has 32 bytes,
        // which replace the first half of its 64.
        QTest::newRow("an id twice in one call")
            << QList<int>{} << QList<int>{1, 2, 1, 3} << QList<int>{64, 64, 32, 64} << 0 << 4;
        // The place of block 1 ends after 64 bytes, where block 2 starts, so 65 are refused and
        // the count stays at the 2 blocks before it.
        QTest::newRow("a block again that does not fit its place")
            << QList<int>{} << QList<int>{1, 2, 1, 3} << QList<int>{64, 64, 65, 64} << 0 << 2;
        // The limit leaves room for 2 * 4096 + 100 bytes: two whole blocks and the first 100 bytes
        // of the third, which does not count as written.
        QTest::newRow("the file's size limit inside the third block")
            << QList<int>{7} << QList<int>{1, 2, 3, 4} << QList<int>{4096, 4096, 4096, 4096} << 2 * 4096 + 100 << 2;
    }

    void blocksWrittenTogether()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, sizes);
        QFETCH(int, growth);
        QFETCH(int, written);
        const QString oneFile = path("one.vldata");
        const QString togetherFile = path("together.vldata");
        ValueStore one(oneFile, ValueStore::Create);
        ValueStore together(togetherFile, ValueStore::Create);
        for (const int id : before) {
            one.writeBlock(id, blockFor(id, 64));
            together.writeBlock(id, blockFor(id, 64));
        }
        std::vector<ValueStore::Block> blocks;
        // The position k goes into the contents, so an id that occurs twice brings different bytes
        // each time and the later ones can be told from the earlier.
        for (int k = 0; k < ids.size(); ++k)
            blocks.push_back({ids.at(k), blockFor(1000 * k + ids.at(k), sizes.at(k))});
        // Measured from the file's size just before the writes, so both stores have the same room.
        // The limit lasts as long as the returned pointer.
        const auto limited = [&](const QString& file) {
            return std::make_unique<FileSizeLimit>(growth > 0 ? rlim_t(QFileInfo(file).size() + growth)
                                                              : rlim_t(RLIM_INFINITY));
        };

        int oneWritten = 0;
        {
            const auto limit = limited(oneFile);
            for (const ValueStore::Block& block : blocks) {
                // Stops at the first refusal, as writeBlocks() does.
                if (!refusal([&] { one.writeBlock(block.id, block.data); }).isEmpty())
                    break;
                ++oneWritten;
            }
        }
        // Starts at -1 so that a call that sets no count is noticed. The count must be set even
        // when the call throws.
        int togetherWritten = -1;
        QString failure;
        {
            const auto limit = limited(togetherFile);
            failure = refusal([&] { together.writeBlocks(blocks.data(), int(blocks.size()), &togetherWritten); });
        }
        QCOMPARE(oneWritten, written);
        QCOMPARE(togetherWritten, written);
        QCOMPARE(failure.isEmpty(), written == int(blocks.size()));
        // After a failure the blocks behind the one that failed go on where it would have gone.
        if (written + 1 < int(blocks.size())) {
            // Continues behind the failed block, which both stores leave out. Whatever it wrote in
            // part must be covered by the next blocks.
            for (size_t k = size_t(written) + 1; k < blocks.size(); ++k)
                one.writeBlock(blocks[k].id, blocks[k].data);
            together.writeBlocks(blocks.data() + written + 1, int(blocks.size()) - written - 1);
        }

        QList<qint64> oneIds = one.blockIds();
        QList<qint64> togetherIds = together.blockIds();
        // The two indexes are hashes and may list the same ids in different order.
        std::sort(oneIds.begin(), oneIds.end());
        std::sort(togetherIds.begin(), togetherIds.end());
        QCOMPARE(togetherIds, oneIds);
        for (const qint64 id : oneIds)
            QCOMPARE(together.readBlock(id), one.readBlock(id));
        one.close(true);
        together.close(true);
        // The block area, between the header and the index the header points at.
        const auto blockArea = [](const QString& file) {
            const QByteArray bytes = fileBytes(file);
            return bytes.mid(ValueStore::headerSize,
                             int(qFromBigEndian<qint64>(bytes.constData() + 24)) - ValueStore::headerSize);
        };
        QCOMPARE(blockArea(togetherFile), blockArea(oneFile));

        // What the area must hold: new blocks behind each other, known ones in place.
        QByteArray area;
        // A small model of the rule: the first write of an id goes to the end of the area, a later
        // one to the offset noted here. It keeps the two stores from agreeing on a wrong result.
        QHash<qint64, int> offsets;
        const auto put = [&](qint64 id, const QByteArray& data) {
            if (offsets.contains(id)) {
                // Replaces as many bytes as the new data has, so the rest of a longer old block
                // stays behind it.
                area.replace(offsets.value(id), data.size(), data);
            } else {
                offsets.insert(id, area.size());
                area += data;
            }
        };
        for (const int id : before)
            put(id, blockFor(id, 64));
        for (int k = 0; k < int(blocks.size()); ++k) {
            // The block that failed must leave no trace. When none failed, written equals the
            // number of blocks and nothing is skipped.
            if (k != written)
                put(blocks[size_t(k)].id, blocks[size_t(k)].data);
        }
        QCOMPARE(blockArea(oneFile), area);
    }

    void blocksWrittenAgain_data()
    {
        QTest::addColumn<QList<int>>("sizes"); // of blocks 1, 2, ...
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("fits");
        // Tested on a new store, which knows its blocks from writing them, and on a reopened one,
        // which has just the offsets in the file.
        for (const bool reopened : {false, true}) {
            const char* how = reopened ? "reopened" : "new";
            QTest::addRow("%s: as long as the block", how) << QList<int>{100, 100, 100} << 2 << 100 << reopened << true;
            QTest::addRow("%s: shorter", how) << QList<int>{100, 100, 100} << 2 << 10 << reopened << true;
            QTest::addRow("%s: longer than the block size", how) << QList<int>{100, 100, 100} << 1 << 101 << reopened << false;
            // A block's room ends where the next block starts. Block 2 has 50 bytes before block
            // 3, so 100 are refused although that is the block size.
            QTest::addRow("%s: short block at the block size", how) << QList<int>{100, 50, 100} << 2 << 100 << reopened << false;
            QTest::addRow("%s: short block at its length", how) << QList<int>{100, 50, 100} << 2 << 50 << reopened << true;
            // The last block has no neighbour, and its room ends with the block area, after 50
            // bytes.
            QTest::addRow("%s: short last block at the block size", how) << QList<int>{100, 50} << 2 << 100 << reopened << false;
        }
    }

    void blocksWrittenAgain()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, id);
        QFETCH(int, size);
        QFETCH(bool, reopened);
        QFETCH(bool, fits);
        const QString file = path("rewrite.vldata");
        auto store = std::make_unique<ValueStore>(file, ValueStore::Create);
        for (int block = 1; block <= sizes.size(); ++block)
            store->writeBlock(block, blockFor(block, sizes.at(block - 1)));
        if (reopened) {
            store->close(true);
            store = std::make_unique<ValueStore>(file, ValueStore::ReadWrite);
            // Read twice, the blocks come from the map from now on.
            for (int pass = 0; pass < 2; ++pass) {
                for (int block = 1; block <= sizes.size(); ++block)
                    store->readBlock(block);
            }
        }
        const QByteArray data = blockFor(100 + id, size);
        QCOMPARE(refusal([&] { store->writeBlock(id, data); }).isEmpty(), fits);
        // A rewrite adds no block, and a refused one loses none.
        QCOMPARE(store->blockCount(), sizes.size());

        // The block area as it must be now; a read gives the block size from a block's offset.
        QByteArray area;
        // Positions within the block area, without the 32 bytes of the header.
        QList<int> offsets;
        for (int block = 1; block <= sizes.size(); ++block) {
            offsets << area.size();
            area += blockFor(block, sizes.at(block - 1));
        }
        if (fits)
            area.replace(offsets.at(id - 1), data.size(), data);
        // At once, then from the saved file.
        for (const char* pass : {"written", "saved"}) {
            for (int block = 1; block <= sizes.size(); ++block) {
                // A read returns the block size from the block's offset on, not the length it was
                // written with. With 100, 50 and 100 bytes, block 2 reads as its own 50 and the
                // first 50 of block 3.
                QVERIFY2(store->readBlock(block) == area.mid(offsets.at(block - 1), sizes.first()),
                         qPrintable(QStringLiteral("%1: block %2").arg(QLatin1String(pass)).arg(block)));
            }
            // Saves and opens the file again, so that the second pass reads what was saved.
            store->close(true);
            store->open(file, ValueStore::ReadOnly);
        }
    }

    // A block written again reads back the same whichever way the store reads it: from the
    // file, from the map, or on its way into the map.
    void blockWrittenAgainReadsBackEveryWay_data()
    {
        QTest::addColumn<int>("readsBefore"); // of the rewritten block since the store was opened
        QTest::addColumn<bool>("reopened");
        QTest::newRow("new store: appended since the open") << 0 << false;
        QTest::newRow("reopened: never read") << 0 << true;
        QTest::newRow("reopened: read once") << 1 << true;
        QTest::newRow("reopened: read from the map") << 3 << true;
    }

    void blockWrittenAgainReadsBackEveryWay()
    {
        QFETCH(int, readsBefore);
        QFETCH(bool, reopened);
        // Blocks across page boundaries, so that a block shares its pages with its neighbours.
        constexpr int size = 5000;
        // Block 2 fills the bytes from 5032 to 10031 of the file. With pages of 4096 bytes it
        // shares its first with block 1 and its last with block 3.
        constexpr int blocks = 4;
        constexpr int id = 2;
        const QString file = path("rewriteread.vldata");
        auto store = std::make_unique<ValueStore>(file, ValueStore::Create);
        for (int block = 1; block <= blocks; ++block)
            store->writeBlock(block, blockFor(block, size));
        if (reopened) {
            store->close(true);
            store = std::make_unique<ValueStore>(file, ValueStore::ReadWrite);
        }
        for (int read = 0; read < readsBefore; ++read)
            QCOMPARE(store->readBlock(id), blockFor(id, size));

        const QByteArray data = blockFor(100 + id, size);
        store->writeBlock(id, data);
        // Repeated because reading a block can change where its next read comes from. The
        // neighbours are read too, since they share pages with the rewritten block.
        for (int read = 0; read < 3; ++read) {
            for (int block = 1; block <= blocks; ++block) {
                QVERIFY2(store->readBlock(block) == (block == id ? data : blockFor(block, size)),
                         qPrintable(QStringLiteral("read %1 of block %2").arg(read).arg(block)));
            }
        }
        // Blocks read again and again are read from the map.
        if (reopened)
            QVERIFY(mappedKilobytes(file) > 0);

        store->close(true);
        // The last reads go through a store that has seen neither the old bytes nor the rewrite.
        store->open(file, ValueStore::ReadOnly);
        for (int read = 0; read < 3; ++read)
            QCOMPARE(store->readBlock(id), data);
    }

    // A block read in place holds the block's bytes where the map has them, is still there
    // once the store has closed while its pin is held, and is refused for a block the map
    // does not hold and for every block once one inside the map has been written again;
    // that first write waits until no block read in place is held.
    void blocksReadInPlace()
    {
        constexpr int size = 5000; // across page boundaries
        constexpr int blocks = 4;
        const QString file = path("inplace.vldata");
        auto store = std::make_unique<ValueStore>(file, ValueStore::Create);
        for (int block = 1; block <= blocks; ++block)
            store->writeBlock(block, blockFor(block, size));
        // A new store maps nothing: its blocks are read by copy.
        QVERIFY(!store->mappedBlock(1).data);
        store->close(true);
        // Blocks move into the page tables as they are read again.
        const auto readInPlace = [&](int id) {
            ValueStore::MappedBlock block;
            // How many reads it takes to bring a block into the page tables is left open: the
            // blocks are read until the store hands one out in place, for at most 50 rounds.
            for (int read = 0; read < 50 && !block.data; ++read) {
                for (int other = 1; other <= blocks; ++other) {
                    // Wrong bytes end the search with an empty result, which the caller's check of
                    // data then reports.
                    if (store->readBlock(other) != blockFor(other, size))
                        return ValueStore::MappedBlock();
                }
                block = store->mappedBlock(id);
            }
            return block;
        };
        store = std::make_unique<ValueStore>(file, ValueStore::ReadWrite);
        QVERIFY(!store->mappedBlock(99).data);
        ValueStore::MappedBlock held = readInPlace(2);
        QVERIFY(held.data);
        QCOMPARE(QByteArray(held.data, int(held.size)), blockFor(2, size));
        // The store is closed, but the held block keeps its part of the file mapped, so the
        // pointer stays valid.
        store->close(true);
        QCOMPARE(QByteArray(held.data, int(held.size)), blockFor(2, size));
        // Letting go of the last held block drops the map, and no page of the file may remain.
        held = ValueStore::MappedBlock();
        QCOMPARE(mappedKilobytes(file), 0);

        store = std::make_unique<ValueStore>(file, ValueStore::ReadWrite);
        held = readInPlace(2);
        QVERIFY(held.data);
        // This block is appended while another is held in place. It lies outside the map, so the
        // write does not have to wait.
        store->writeBlock(blocks + 1, blockFor(blocks + 1, size)); // behind the map
        QVERIFY(!store->mappedBlock(blocks + 1).data);
        QCOMPARE(store->readBlock(blocks + 1), blockFor(blocks + 1, size));
        std::atomic<bool> rewritten{false};
        // Runs in a thread of its own, as the write blocks until the held block is let go; in this
        // thread it would wait forever.
        std::thread writer([&] {
            store->writeBlock(2, blockFor(102, size));
            rewritten = true;
        });
        // Gives the writer time to reach its wait. A write that did not wait would be finished by
        // now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QVERIFY(!rewritten);
        QCOMPARE(QByteArray(held.data, int(held.size)), blockFor(2, size));
        // Must come before join(), since this is what the writer waits for.
        held = ValueStore::MappedBlock();
        writer.join();
        QVERIFY(rewritten);
        // One rewrite inside the map ends reading in place for all blocks, not just for the
        // rewritten one; copies still work.
        for (int block = 1; block <= blocks + 1; ++block)
            QVERIFY2(!store->mappedBlock(block).data, qPrintable(QStringLiteral("block %1").arg(block)));
        QCOMPARE(store->readBlock(2), blockFor(102, size));
    }

    // The end of a block's place follows the index as blocks are appended and as the index is
    // edited under the lock, also after a block was written again.
    void blockWrittenAgainAfterTheIndexChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        // Blocks 1, 2 and 3 of 100, 100 and 50 bytes.
        QTest::newRow("appended behind a short block: at the block size") << "append" << 3 << 100 << false;
        QTest::newRow("appended behind a short block: at its length") << "append" << 3 << 50 << true;
        // The new entry starts 40 bytes into block 1, so block 1 has 40 bytes of room left instead
        // of 100.
        QTest::newRow("block put into the middle of another: at the block size") << "insert" << 1 << 100 << false;
        QTest::newRow("block put into the middle of another: up to it") << "insert" << 1 << 40 << true;
        QTest::newRow("block put into the middle of another, written under the lock") << "insert held" << 1 << 100 << false;
        // Without block 2 the next start is that of block 3 at 200, so 150 bytes from 0 fit.
        QTest::newRow("next block dropped from the index") << "remove" << 1 << 150 << true;
        // Block 2 starts at 100 and the area ends at 250. With block 3 gone there are exactly 150
        // bytes.
        QTest::newRow("last block dropped from the index") << "remove last" << 2 << 150 << true;
    }

    void blockWrittenAgainAfterTheIndexChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, id);
        QFETCH(int, size);
        QFETCH(bool, fits);
        const QList<int> sizes{100, 100, 50};
        const QString file = path("rewriteindex.vldata");
        ValueStore store(file, ValueStore::Create);
        for (int block = 1; block <= sizes.size(); ++block)
            store.writeBlock(block, blockFor(block, sizes.at(block - 1)));
        // Known blocks written again before the change.
        for (int block = 1; block <= sizes.size(); ++block)
            store.writeBlock(block, blockFor(block, sizes.at(block - 1)));

        // The bytes of the file from the first block on, as they must be after the change.
        QByteArray area;
        for (int block = 1; block <= sizes.size(); ++block)
            area += blockFor(block, sizes.at(block - 1));
        // Where the test expects the blocks, counted from the first block on; entries dropped from
        // the index are dropped here too.
        QHash<qint64, qint64> offsets{{1, 0}, {2, 100}, {3, 200}};
        if (change == QLatin1String("append")) {
            store.writeBlock(4, blockFor(4, 100));
            area += blockFor(4, 100);
            offsets.insert(4, 250);
        } else if (change != QLatin1String("insert held")) {
            QHash<qint64, qint64>* index = store.lockIndex();
            if (change == QLatin1String("insert")) {
                // An entry without bytes of its own: it points into block 1.
                index->insert(10, ValueStore::headerSize + 40);
            } else {
                const qint64 dropped = change == QLatin1String("remove") ? 2 : 3;
                index->remove(dropped);
                offsets.remove(dropped);
            }
            store.unlockIndex(true);
        }

        const QByteArray data = blockFor(100 + id, size);
        if (change == QLatin1String("insert held")) {
            // The write comes while this thread holds the index lock. It must not wait for that
            // lock, and it must see the new entry although unlockIndex() has not announced it yet.
            store.lockIndex()->insert(10, ValueStore::headerSize + 40);
            QCOMPARE(refusal([&] { store.writeBlock(id, data); }).isEmpty(), fits);
            store.unlockIndex(true);
        } else {
            QCOMPARE(refusal([&] { store.writeBlock(id, data); }).isEmpty(), fits);
        }
        // The new bytes may reach over a dropped block, as its room is free now.
        if (fits)
            area.replace(int(offsets.value(id)), size, data);
        store.close(true);
        const QByteArray bytes = fileBytes(file);
        QCOMPARE(bytes.mid(ValueStore::headerSize, area.size()), area);
        ValueStore reopened(file, ValueStore::ReadOnly);
        // Reads give the block size of 100 at most, also from a block that was rewritten with 150
        // bytes; block 3 gives what is left up to the end of the area.
        for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
            QCOMPARE(reopened.readBlock(it.key()), area.mid(int(it.value()), 100));
    }

    void everyStoredValueTypeReadsBack_data()
    {
        QTest::addColumn<QVariant>("value");
        // An invalid value is stored like the others and is not the same as a missing key.
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("unsigned int") << QVariant(7u);
        // -2^40 does not fit 32 bits, and the 2^63 in the next row does not fit a signed 64-bit
        // integer.
        QTest::newRow("64-bit integer") << QVariant(-(qint64(1) << 40));
        QTest::newRow("unsigned 64-bit integer") << QVariant(quint64(1) << 63);
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("character") << QVariant(QChar(0x263A));
        QTest::newRow("text") << QVariant(QStringLiteral("<layout/>"));
        // The length is given because the text starts with a zero byte.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3), Qt::UTC));
    }

    void everyStoredValueTypeReadsBack()
    {
        QFETCH(QVariant, value);
        const QString file = path("types.vlcfg");
        {
            ValueStore store(file, ValueStore::Create);
            store.setValue(QStringLiteral("v"), value);
        }
        ValueStore store(file, ValueStore::ReadOnly);
        // The default would come back if the key were missing, which tells a lost value from a
        // stored invalid one.
        const QVariant read = store.value(QStringLiteral("v"), QStringLiteral("absent"));
        // Compared apart from the value, since QVariant may convert when it compares, so that an
        // int 7 can equal an unsigned 7.
        QCOMPARE(read.userType(), value.userType());
        QCOMPARE(read, value);
    }

    // A value of any other type is damage, whatever it holds: none is loaded.
    void valuesOfOtherTypesAreRefused()
    {
        const QList<int> stored{QMetaType::UnknownType, QMetaType::Bool,     QMetaType::Int,        QMetaType::UInt,
                                QMetaType::LongLong,    QMetaType::ULongLong, QMetaType::Double,    QMetaType::QChar,
                                QMetaType::QString,     QMetaType::QByteArray, QMetaType::QDate,    QMetaType::QTime,
                                QMetaType::QDateTime};
        // A count or length of 2^31 - 1 first, as a container or a picture would read it.
        const QByteArray payload = bigEndian32(0x7fffffff) + QByteArray(64, '\x7f');
        const QString file = path("type.vldata");
        // Goes well past the listed types, so that ids without a type and the one that is followed
        // by a type name are covered as well.
        for (quint32 type = 0; type < 300; ++type) {
            if (stored.contains(int(type)))
                continue;
            RawStore raw;
            raw.blocks = {{1, blockFor(1, 16)}};
            raw.rawValues = oneRawValue(type, payload);
            raw.write(file);
            // A new store for each type, so one refusal cannot affect the next.
            ValueStore store;
            QVERIFY2(!refusal([&] { store.open(file, ValueStore::ReadOnly); }).isEmpty(), qPrintable(QString::number(type)));
            QVERIFY(!store.isOpen());
        }
    }

    // Whatever a damaged file holds, opening it either works or raises ValueStoreError,
    // and a refused file leaves the store closed.
    void openingSurvivesDamage()
    {
        const QString source = path("fuzz-source.vldata");
        {
            ValueStore store(source, ValueStore::Create);
            for (int id = 1; id <= 3; ++id)
                store.writeBlock(id, blockFor(id, 24));
            store.setValue(QStringLiteral("sessionLayout"), QByteArray("<sheets/>"));
            store.setValue(QStringLiteral("writer"), QStringLiteral("1.2"));
            store.setValue(QStringLiteral("format"), qint64(10));
            store.setValue(QStringLiteral("converted"), true);
        }
        const QByteArray bytes = fileBytes(source);
        // Three blocks of 24 bytes lie between header and trailer, so the trailer starts at 32 +
        // 72 = 104.
        const int trailerStart = ValueStore::headerSize + 3 * 24;
        const QString file = path("fuzz.vldata");
        int opened = 0;
        auto tryOpen = [&](const QByteArray& damaged, const QByteArray& what) {
            writeFile(file, damaged);
            ValueStore store;
            try {
                // Only ValueStoreError counts as an orderly refusal; any other exception leaves
                // the lambda and fails the test.
                store.open(file, ValueStore::ReadOnly);
            } catch (const ValueStoreError&) {
                QVERIFY2(!store.isOpen(), what.constData());
                return;
            }
            ++opened;
            // A damaged index can pass with wrong ids or offsets. Reading every block it lists
            // shows that such offsets do no harm either.
            for (const qint64 id : store.blockIds())
                store.readBlock(id);
            store.values();
        };
        // Cuts the file at each possible length, from nothing to one byte short of the whole.
        for (int length = 0; length < bytes.size(); ++length) {
            tryOpen(bytes.left(length), "cut to " + QByteArray::number(length));
            // A failed check inside the lambda returns from the lambda alone, so the loop has to
            // ask for it.
            if (QTest::currentTestFailed())
                return;
        }
        // A fixed seed gives the same damage in each run, so a round named in a failure can be
        // repeated.
        std::mt19937 random(20240229);
        for (int round = 0; round < 2000; ++round) {
            QByteArray damaged = bytes;
            // Changes one to four bytes, all of them in the trailer: the header keeps pointing at
            // an index, and it is the parsing of index and values that is tried.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[trailerStart + int(random() % quint32(bytes.size() - trailerStart))] = char(random());
            tryOpen(damaged, "round " + QByteArray::number(round));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(opened > 0); // not everything is refused
    }

    void concurrentWritesAndReads()
    {
        const QString file = path("threads.vldata");
        constexpr int blocks = 2000;
        constexpr int size = 256;
        ValueStore store(file, ValueStore::Create);
        std::atomic<bool> done{false};
        // The threads count wrong blocks here and the main thread checks the sum after joining
        // them, as a QCOMPARE in a thread would only return from that thread's function.
        std::atomic<int> bad{0};
        std::atomic<int> seen{0};
        std::thread writer([&] {
            for (int id = 0; id < blocks; ++id)
                store.writeBlock(id, blockFor(id, size));
            done = true;
        });
        std::thread reader([&] {
            std::mt19937 random(1);
            while (!done) {
                const qint64 id = qint64(random() % blocks);
                const QByteArray data = store.readBlock(id);
                // Not written yet, which is no error. A block that is found must be complete,
                // though, even while others are being appended.
                if (data.isEmpty())
                    continue;
                ++seen;
                if (data != blockFor(id, size))
                    ++bad;
            }
        });
        writer.join();
        reader.join();
        QCOMPARE(bad.load(), 0);
        store.close(true);

        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.blockCount(), blocks);
        // Two threads read the reopened file from opposite ends, so both bring in blocks at the
        // same time and later meet blocks that the other has already read.
        std::thread second([&] {
            for (int id = blocks - 1; id >= 0; --id)
                if (reopened.readBlock(id) != blockFor(id, size))
                    ++bad;
        });
        for (int id = 0; id < blocks; ++id)
            if (reopened.readBlock(id) != blockFor(id, size))
                ++bad;
        second.join();
        QCOMPARE(bad.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestValueStore)
#include "tst_valuestore.moc"
