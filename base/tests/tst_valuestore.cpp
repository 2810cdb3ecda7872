#include "base/valuestore.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <thread>

using hmi::ValueStore;
using hmi::ValueStoreError;

namespace {

QByteArray blockFor(qint64 id, int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((id * 31 + i) & 0xff);
    return data;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A store file written field by field, for formats and damage the store's own writer never produces.
struct RawStore
{
    qint64 magic = ValueStore::magic;
    qint64 version = 3;
    qint64 reserved = 0;
    QMap<qint64, QByteArray> blocks;
    QMap<QString, QVariant> values;
    qint64 indexOffsetDelta = 0; // added to the true index offset
    bool indexOffsetAtEnd = false;
    int trailerCut = 0;          // bytes cut from the end of the file

    void write(const QString& path) const
    {
        QByteArray body;
        QHash<qint64, qint64> index;
        qint64 offset = ValueStore::headerSize;
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
            index.insert(it.key(), offset);
            body += it.value();
            offset += it.value().size();
        }
        QMap<QString, QVariant> allValues = values;
        if (!blocks.isEmpty())
            allValues.insert(QLatin1String(ValueStore::blockSizeKey), uint(blocks.first().size()));
        QByteArray trailer;
        {
            QDataStream out(&trailer, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_8);
            out << index << allValues;
        }
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_8);
            out << magic << version << reserved
                << (indexOffsetAtEnd ? offset + trailer.size() : offset + indexOffsetDelta);
        }
        bytes += body + trailer;
        bytes.chop(trailerCut);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
};

// The store's refusal, or an empty text when the operation went through.
QString refusal(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const ValueStoreError& e) {
        return e.code() == hmi::FileError ? e.message() : QStringLiteral("wrong code %1").arg(e.code());
    }
    return QString();
}

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int);
};

} // namespace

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
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        {
            ValueStore store(file, ValueStore::Create);
            store.writeBlock(7, block);
            store.save();
            QVERIFY(!store.isModified());
        }
        const QByteArray bytes = fileBytes(file);
        QCOMPARE(bytes.size(), 223);
        QCOMPARE(bytes.left(32).toHex(), QByteArray("a33dfa861e94e4d1"
                                                     "0000000000000003"
                                                     "0000000000000000"
                                                     "0000000000000084"));
        QCOMPARE(bytes.mid(32, 100), block);
        QCOMPARE(bytes.mid(132, 20).toHex(), QByteArray("00000001"
                                                        "0000000000000007"
                                                        "0000000000000020"));
        // Values in descending key order: the save time first, then the block size.
        QCOMPARE(bytes.mid(152, 4).toHex(), QByteArray("00000002"));
        QCOMPARE(bytes.mid(156, 22), QByteArray::fromHex("00000012" "0073006100760065006400540069006d0065"));
        QCOMPARE(bytes.mid(178, 5).toHex(), QByteArray("0000001000"));
        QDataStream time(bytes.mid(183, 9));
        time.setVersion(QDataStream::Qt_4_8);
        QDate date;
        QTime clock;
        qint8 spec;
        time >> date >> clock >> spec;
        const QDateTime saved = QDateTime(date, clock, Qt::UTC).toLocalTime();
        QVERIFY(saved >= before && saved <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(bytes.mid(192, 22), QByteArray::fromHex("00000012" "0062006c006f0063006b00530069007a0065"));
        QCOMPARE(bytes.mid(214).toHex(), QByteArray("000000030000000064"));

        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.readBlock(7), block);
        QCOMPARE(reopened.value(QLatin1String(ValueStore::blockSizeKey)).toUInt(), 100u);
    }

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

    void valuesAndBlocks()
    {
        const QString file = path("values.vldata");
        ValueStore store(file, ValueStore::Create);
        QCOMPARE(store.value(QStringLiteral("absent"), 5).toInt(), 5);
        QVERIFY(!store.values().contains(QStringLiteral("absent")));
        store.setValue(QStringLiteral("sessionLayout"), QStringLiteral("<layout/>"));
        QVERIFY(store.isModified());

        QVERIFY(store.readBlock(1).isNull());
        store.writeBlock(1, blockFor(1, 64));
        QCOMPARE(store.readBlock(1), blockFor(1, 64)); // through the file, nothing mapped yet
        QVERIFY(store.readBlock(2).isEmpty());

        // A new block of another size is stored whole; it reads back with the file's block size.
        store.writeBlock(2, blockFor(2, 100));
        QCOMPARE(store.readBlock(2), blockFor(2, 100).left(64));
        store.writeBlock(3, blockFor(3, 16));
        QCOMPARE(store.readBlock(3), blockFor(3, 16)); // fewer at the end of the file

        // Rewriting in place keeps the count; a longer rewrite would spill into the next block.
        store.writeBlock(1, blockFor(9, 64));
        QCOMPARE(store.readBlock(1), blockFor(9, 64));
        QCOMPARE(store.blockCount(), 3);
        QVERIFY(!refusal([&] { store.writeBlock(1, blockFor(1, 65)); }).isEmpty());
        QCOMPARE(store.readBlock(2), blockFor(2, 100).left(64));

        store.close(true);
        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.value(QStringLiteral("sessionLayout")).toString(), QStringLiteral("<layout/>"));
        QCOMPARE(reopened.readBlock(1), blockFor(9, 64)); // through the map now
        QCOMPARE(reopened.readBlock(3), blockFor(3, 16)); // bounded by the end of the block area
    }

    void indexCanBeEditedUnderTheLock()
    {
        ValueStore store(path("rekey.vldata"), ValueStore::Create);
        store.writeBlock(1, blockFor(1, 8));
        store.save();
        QHash<qint64, qint64>* index = store.lockIndex();
        const qint64 offset = index->take(1);
        index->insert(10, offset);
        store.unlockIndex(true);
        QVERIFY(store.isModified());
        QCOMPARE(store.readBlock(10), blockFor(1, 8));
        QCOMPARE(store.blockIds(), QList<qint64>{10});
    }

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
        auto rawFile = [&](const char* name, const std::function<void(RawStore&)>& change) {
            RawStore raw;
            raw.blocks = {{1, blockFor(1, 16)}};
            change(raw);
            raw.write(path(name));
            return path(name);
        };
        const QString reserved = rawFile("reserved.vldata", [](RawStore& r) { r.reserved = 7; });
        const QString indexAtEnd = rawFile("indexatend.vldata", [](RawStore& r) { r.indexOffsetAtEnd = true; });
        const QString indexInHeader = rawFile("indexinheader.vldata", [](RawStore& r) { r.indexOffsetDelta = -30; });
        const QString damagedTrailer = rawFile("damaged.vldata", [](RawStore& r) { r.trailerCut = 3; });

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
            {"value when closed", [](ValueStore& s) { s.value(QStringLiteral("k")); }, false},
            {"setValue when closed", [](ValueStore& s) { s.setValue(QStringLiteral("k"), 1); }, false},
            {"writeBlock when closed", [](ValueStore& s) { s.writeBlock(1, "x"); }, false},
            {"readBlock when closed", [](ValueStore& s) { s.readBlock(1); }, false},
            {"setValue read-only", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.setValue(QStringLiteral("k"), 1); }, true},
            {"writeBlock read-only", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.writeBlock(2, "x"); }, true},
            {"rename while open", [&](ValueStore& s) { s.open(good, ValueStore::ReadOnly); s.setFileName(empty); }, true},
        };
        for (const Case& c : cases) {
            ValueStore store;
            const QString error = refusal([&] { c.operation(store); });
            QVERIFY2(!error.isEmpty() && !error.startsWith(QLatin1String("wrong code")), c.name);
            QVERIFY2(store.isOpen() == c.openAfterwards, c.name);
        }
        // A damaged file is left as it was.
        QCOMPARE(QFileInfo(damagedTrailer).size(), fileBytes(damagedTrailer).size());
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
            store.save();
        }
        {
            ValueStore store(file, ValueStore::ReadOnly);
            store.save();
        }
        QCOMPARE(fileBytes(file), saved);

        ValueStore store(file, ValueStore::ReadWrite);
        store.setValue(QStringLiteral("k"), 2);
        store.close(false);
        QVERIFY(store.isModified());
        QCOMPARE(fileBytes(file), saved);
    }

    void closingWithoutSavingKeepsTheLastSave()
    {
        const QString file = path("append.vldata");
        {
            ValueStore store(file, ValueStore::Create);
            store.writeBlock(1, blockFor(1, 32));
            store.setValue(QStringLiteral("k"), QStringLiteral("saved"));
        }
        {
            ValueStore store(file, ValueStore::ReadWrite);
            store.writeBlock(2, blockFor(2, 32)); // lands where the trailer was
            store.setValue(QStringLiteral("k"), QStringLiteral("dropped"));
            store.close(false);
        }
        ValueStore store(file, ValueStore::ReadOnly);
        QCOMPARE(store.value(QStringLiteral("k")).toString(), QStringLiteral("saved"));
        QCOMPARE(store.blockCount(), 1);
        QCOMPARE(store.readBlock(1), blockFor(1, 32));
    }

    void failedSaveStaysModified()
    {
        const QString file = path("full.vldata");
        ValueStore store(file, ValueStore::Create);
        store.writeBlock(1, blockFor(1, 1024));
        store.setValue(QStringLiteral("k"), QStringLiteral("first"));
        store.save();
        const qint64 size = QFileInfo(file).size();

        store.setValue(QStringLiteral("k"), QString(100000, QLatin1Char('x')));
        QString error;
        {
            FileSizeLimit limit(rlim_t(size + 64));
            error = refusal([&] { store.save(); });
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(store.isModified());
        QVERIFY(store.isOpen());

        store.close(false);
        ValueStore reopened(file, ValueStore::ReadOnly);
        QCOMPARE(reopened.value(QStringLiteral("k")).toString(), QStringLiteral("first"));
        QCOMPARE(reopened.readBlock(1), blockFor(1, 1024));
    }

    void concurrentWritesAndReads()
    {
        const QString file = path("threads.vldata");
        constexpr int blocks = 2000;
        constexpr int size = 256;
        ValueStore store(file, ValueStore::Create);
        std::atomic<bool> done{false};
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
