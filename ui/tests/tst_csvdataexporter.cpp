// The data CSV file. Exports of stores written in the unit's frame layout: the rows per
// frame and scan, law ranges, frames and scans that do not fit their bytes, decimated
// blocks, encoded files, every 16-bit value raw and as amplitude, the same bytes in every
// locale, cancelling. The reader: which header lines take a file and from which line on
// data counts, the value column, raw and amplitude cells, spreadsheet forms (byte-order
// mark, quoted fields), what makes a read fail. Files written here are also parsed by
// Python's csv module (check_csvdataexports.py).

#include "model/document/tests/documentfixture.h"

#include "model/config/encodersetupnode.h"
#include "ui/csvdataexporter.h"
#include "ui/currentfileid.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QProgressDialog>
#include <QtEndian>

#include <algorithm>

using namespace documenttest;
using hmi::ui::CsvDataExporter;

namespace {

// The header block as the CSV files write it, and the rows before the samples.
const QByteArray header = "#File,b.vldata\n#Application,Vorlan Standard\n#Application version,3.19.4\n"
                          "#Acquisition,\n#File version,10.1\n#CSV format version,1\n";
const QByteArray amplitudeRows = "#Data type,Amplitude(%)\nExported data, values in percent of full scale\n"
                                 "#Frame,1,of,1\n#Scan,1,of,1\n#Size,samples:,3,laws:,1\nLaw 1\n";

// One block of a frame: its scan, the decimation field (bits 7-14 of the word at 20), the
// raw point count and the samples law after law (laws × points / (decimation + 1)).
struct Block
{
    quint32 scan = 0;
    quint32 laws = 1;
    quint32 points = 0;
    quint32 decimation = 0;
    QVector<short> samples;
};

// A frame record: the blocks one after the other, each header giving blockCount.
QByteArray frameOf(quint32 blockCount, const QVector<Block>& blocks)
{
    QByteArray frame;
    for (const Block& block : blocks) {
        QByteArray bytes(256 + int(block.laws) * 16, '\0');
        auto* head = reinterpret_cast<uchar*>(bytes.data());
        qToLittleEndian<quint32>(blockCount, head + 4);
        qToLittleEndian<quint32>(block.laws | (block.scan << 11), head + 16);
        qToLittleEndian<quint32>(block.decimation << 7, head + 20);
        qToLittleEndian<quint32>(block.points, head + 28);
        for (short sample : block.samples) {
            char le[2];
            qToLittleEndian<qint16>(sample, le);
            bytes.append(le, 2);
        }
        frame.append(bytes);
    }
    return frame;
}

// Two laws of three samples, the 16-bit ends among them.
Block smallBlock(quint32 scan = 0)
{
    const short base = short(scan * 10);
    return Block{scan, 2, 3, 0, {short(base + 1), short(base - 2), short(base + 3), 100, -32768, 32767}};
}

// A file that records to a device and, while an export or import runs, notes how its
// progress dialog is shown and can press its Cancel. Unbuffered, so that every write and
// read reaches it while it happens.
class WatchedFile : public QFile
{
public:
    WatchedFile(const QString& name, const hmi::ui::CsvFile* watched, bool cancel)
        : QFile(name)
        , m_watched(watched)
        , m_cancel(cancel)
    {
    }
    bool open(OpenMode mode) override { return QFile::open(mode | QIODevice::Unbuffered); }

    QVector<Qt::WindowModality> modalities;

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        watch();
        return QFile::writeData(data, length);
    }
    qint64 readData(char* data, qint64 length) override
    {
        watch();
        return QFile::readData(data, length);
    }
    qint64 readLineData(char* data, qint64 length) override
    {
        watch();
        return QFile::readLineData(data, length);
    }

private:
    void watch()
    {
        QProgressDialog* progress = m_watched->progressDialog();
        if (!progress)
            return;
        modalities << progress->windowModality();
        if (m_cancel)
            progress->cancel();
    }

    const hmi::ui::CsvFile* m_watched;
    bool m_cancel;
};

} // namespace

class TestCsvDataExporter : public Fixture
{
    Q_OBJECT

    // A window that shows the file, with the exporter's parent inside it.
    struct Window
    {
        QWidget window;
        QWidget* inside = new QWidget(&window);
        explicit Window(const QString& fileId) { window.setProperty(hmi::ui::currentFileIdProperty, fileId); }
    };

    FileNode* m_file = nullptr;

    // The file's store holding the frames under their indexes (null ones left out), each
    // padded to the longest, as a store keeps equal-sized blocks.
    void storeFrames(const QVector<QByteArray>& frames)
    {
        int longest = 0;
        for (const QByteArray& frame : frames)
            longest = qMax(longest, frame.size());
        ValueStore* store = m_file->store();
        store->open(pathOf(QStringLiteral("frames.vldata")), ValueStore::Create);
        for (int index = 0; index < frames.size(); ++index) {
            if (!frames.at(index).isNull())
                store->writeBlock(index, frames.at(index) + QByteArray(longest - frames.at(index).size(), '\0'));
        }
    }

    // What an export writes after the header block, the data-format row and the note.
    static QByteArray dataRows(const QByteArray& written)
    {
        const QByteArray note = QByteArray("\"") + CsvDataExporter::Keys::note + "\"\n";
        const int at = written.indexOf(note);
        return at < 0 ? QByteArray("(no note row)") : written.mid(at + note.size());
    }

    QByteArray exportBytes(CsvDataExporter& exporter)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!exporter.saveTo(&buffer))
            return QByteArray("(not saved)");
        return bytes;
    }

    QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        QCoreApplication::setApplicationName(QStringLiteral("Vorlan Standard"));
    }

    void init()
    {
        Fixture::init();
        m_file = addFile();
    }

    void construction()
    {
        const CsvDataExporter importer(nullptr, 0, 0, 1, 0, 1, false);
        QCOMPARE(importer.scan(), 0);
        QCOMPARE(importer.frameTo(), 1);
        QCOMPARE(importer.lawTo(), 1);
        QVERIFY(!importer.isRaw());
        const CsvDataExporter all(nullptr);
        QCOMPARE(all.scan(), -1);
        QCOMPARE(all.frameFrom(), 0);
        QCOMPARE(all.frameTo(), -1);
        QCOMPARE(all.lawFrom(), 0);
        QCOMPARE(all.lawTo(), -1);
        QVERIFY(!all.isRaw());
    }

    // The rows of stores in the frame layout; frames and scans the walk cannot place
    // write nothing, and the export goes on with the next.
    void exports_data()
    {
        QTest::addColumn<QVector<QByteArray>>("frames");
        QTest::addColumn<QVector<int>>("range"); // scan, frameFrom, frameTo, lawFrom, lawTo
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QByteArray>("rows");

        const QByteArray small = frameOf(1, {smallBlock()});
        const QByteArray smallRows = "#Frame,1,of,1\n#Scan,1,of,1\n#Size,samples:,3,laws:,2\nLaw 1,Law 2\n"
                                     "1,100\n-2,-32768\n3,32767\n";
        QTest::newRow("one block") << QVector<QByteArray>{small} << QVector<int>{-1, 0, -1, 0, -1} << true
                                   << smallRows + "\n";
        QTest::newRow("amplitudes") << QVector<QByteArray>{small} << QVector<int>{0, 0, 1, 0, -1} << false
                                    << QByteArray("#Frame,1,of,1\n#Scan,1,of,1\n#Size,samples:,3,laws:,2\nLaw 1,Law 2\n"
                                                  "0.00305185,0.305185\n-0.0061037,-100.003\n0.00915555,100\n\n");
        QTest::newRow("law end beyond the laws") << QVector<QByteArray>{small} << QVector<int>{0, 0, 1, 1, 9} << true
                                                 << QByteArray("#Frame,1,of,1\n#Scan,1,of,1\n#Size,samples:,3,laws:,1\nLaw 2\n"
                                                               "100\n-32768\n32767\n\n");
        QTest::newRow("law start not below the end") << QVector<QByteArray>{small} << QVector<int>{0, 0, 1, 2, 2}
                                                     << true << smallRows + "\n";
        // Points 6 at decimation field 1: three samples per law, the block ends there.
        Block decimated = smallBlock();
        decimated.points = 6;
        decimated.decimation = 1;
        QTest::newRow("decimation 1") << QVector<QByteArray>{frameOf(1, {decimated})}
                                      << QVector<int>{0, 0, 1, 0, -1} << true << smallRows + "\n";
        const QByteArray two = frameOf(2, {smallBlock(0), smallBlock(1)});
        QTest::newRow("two scans") << QVector<QByteArray>{two} << QVector<int>{-1, 0, -1, 0, 1} << true
                                   << QByteArray("#Frame,1,of,1\n#Scan,1,of,2\n#Size,samples:,3,laws:,1\nLaw 1\n1\n-2\n3\n"
                                                 "#Scan,2,of,2\n#Size,samples:,3,laws:,1\nLaw 1\n11\n8\n13\n\n");
        QTest::newRow("second scan") << QVector<QByteArray>{two} << QVector<int>{1, 0, 1, 0, 1} << true
                                     << QByteArray("#Frame,1,of,1\n#Scan,2,of,2\n#Size,samples:,3,laws:,1\nLaw 1\n11\n8\n13\n\n");
        const QByteArray frameTwoRows = "#Frame,2,of,2\n#Scan,1,of,1\n#Size,samples:,3,laws:,2\nLaw 1,Law 2\n"
                                        "1,100\n-2,-32768\n3,32767\n\n";
        QTest::newRow("block count 0") << QVector<QByteArray>{frameOf(0, {smallBlock()}), small}
                                       << QVector<int>{-1, 0, -1, 0, -1} << true << frameTwoRows;
        QTest::newRow("block count 9") << QVector<QByteArray>{frameOf(9, {smallBlock()}), small}
                                       << QVector<int>{-1, 0, -1, 0, -1} << true << frameTwoRows;
        Block truncated = smallBlock();
        truncated.points = 3000;
        QTest::newRow("samples beyond the bytes") << QVector<QByteArray>{frameOf(1, {truncated}), small}
                                                  << QVector<int>{-1, 0, -1, 0, -1} << true << frameTwoRows;
        Block manyLaws = smallBlock();
        manyLaws.laws = 2047;
        QTest::newRow("law headers beyond the bytes") << QVector<QByteArray>{frameOf(1, {manyLaws}).left(400), small}
                                                      << QVector<int>{-1, 0, -1, 0, -1} << true << frameTwoRows;
        // A frame whose second block is missing: the scan it lacks writes nothing.
        QTest::newRow("scan missing") << QVector<QByteArray>{frameOf(2, {smallBlock(0)}), two}
                                      << QVector<int>{1, 0, 2, 0, 1} << true
                                      << QByteArray("#Frame,2,of,2\n#Scan,2,of,2\n#Size,samples:,3,laws:,1\nLaw 1\n11\n8\n13\n\n");
        QTest::newRow("scan beyond the blocks") << QVector<QByteArray>{two} << QVector<int>{5, 0, 1, 0, 1} << true
                                                << QByteArray("\n");
        QTest::newRow("frame not stored") << QVector<QByteArray>{QByteArray(), small}
                                          << QVector<int>{-1, 0, 2, 0, -1} << true << frameTwoRows;
        QTest::newRow("no frames") << QVector<QByteArray>{small} << QVector<int>{-1, 1, -1, 0, -1} << true
                                   << QByteArray("\n");
    }
    void exports()
    {
        QFETCH(QVector<QByteArray>, frames);
        QFETCH(QVector<int>, range);
        QFETCH(bool, raw);
        storeFrames(frames);
        Window window(m_file->objectName());
        CsvDataExporter exporter(window.inside, range[0], range[1], range[2], range[3], range[4], raw);
        const QByteArray written = exportBytes(exporter);
        QVERIFY2(written.startsWith("#File,"), written.left(100).constData());
        QVERIFY(written.contains(QByteArray("\n#Data type,") + (raw ? "Raw samples(16bit)\n" : "Amplitude(%)\n")));
        QTEST(dataRows(written), "rows");
        QVERIFY(!exporter.progressDialog());
    }

    // An encoded file keeps the frame of position p in cell p: the export of the whole
    // file ends after the last position.
    void encodedFileExportsEveryPosition()
    {
        int positions = 0;
        {
            ParamSysLocker locker;
            EncoderSetupNode* setup = m_file->config()->encoderSetup();
            setup->mode()->setValue(setup->mode()->maximum());
            for (EncoderAxisNode* axis : {setup->scanAxis(), setup->indexAxis()}) {
                axis->step()->setValue(1.0);
                axis->length()->setValue(2.0);
            }
            positions = setup->frameCount()->value();
        }
        QVERIFY(positions >= 2 && positions <= 1000);
        storeFrames(QVector<QByteArray>(positions, frameOf(1, {smallBlock()})));
        QCOMPARE(CsvDataExporter::defaultFrameEnd(m_file), positions);
        Window window(m_file->objectName());
        CsvDataExporter exporter(window.inside);
        const QByteArray written = exportBytes(exporter);
        QCOMPARE(written.count("#Frame,"), positions);
        QVERIFY(written.contains(QStringLiteral("#Frame,%1,of,%1\n").arg(positions).toLatin1()));
    }

    void withoutFileNothingIsWritten()
    {
        storeFrames({frameOf(1, {smallBlock()})});
        Window window{QString()};
        CsvDataExporter exporter(window.inside);
        QCOMPARE(exportBytes(exporter), QByteArray());
    }

    // Every 16-bit sample is written as its cell, handed to the target in row order, and
    // read back as itself, raw and as amplitude.
    void everySampleValueReadsBack_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("raw") << true;
        QTest::newRow("amplitude") << false;
    }
    void everySampleValueReadsBack()
    {
        QFETCH(bool, raw);
        Block all{0, 1, 1 << 16, 0, {}};
        for (int value = -32768; value <= 32767; ++value)
            all.samples << short(value);
        storeFrames({frameOf(1, {all})});
        Window window(m_file->objectName());
        QVector<short> written;
        CsvDataExporter exporter(window.inside, 0, 0, 1, 0, 1, raw);
        exporter.setTarget(&written);
        const QString path = pathOf(QStringLiteral("all.csv"));
        QVERIFY(exporter.save(path));
        QCOMPARE(written, all.samples);

        QVector<short> read;
        CsvDataExporter importer(window.inside, 0, 0, 1, 0, 1, !raw);
        importer.setTarget(&read);
        QVERIFY(importer.load(path));
        QCOMPARE(importer.isRaw(), raw);
        QCOMPARE(importer.clampedCount(), 0);
        QCOMPARE(read, all.samples);
    }

    // The A-scan's reference export of one frame, scan and law reads back through the
    // reference import unchanged.
    void referenceExportReadsBack()
    {
        storeFrames({frameOf(2, {smallBlock(0), smallBlock(1)})});
        Window window(m_file->objectName());
        QVector<short> saved;
        CsvDataExporter exporter(window.inside, 1, 0, 1, 1, 2, false);
        exporter.setTarget(&saved);
        const QString path = pathOf(QStringLiteral("refAScan.csv"));
        QVERIFY(exporter.save(path));
        QCOMPARE(saved, (QVector<short>{100, -32768, 32767}));
        QVector<short> imported{7};
        CsvDataExporter importer(window.inside, 0, 0, 1, 0, 1, false);
        importer.setTarget(&imported);
        QVERIFY(importer.load(path));
        QCOMPARE(imported, saved);
        QCOMPARE(importer.scan(), 1);
    }

    // Cells are the program's own format, not the user's: the same bytes in any locale.
    void sameBytesInEveryLocale()
    {
        Block block = smallBlock();
        block.samples = {1, -2, 12345, -32768, 32767, -1};
        storeFrames({frameOf(1, {block})});
        Window window(m_file->objectName());
        const auto exported = [&](bool raw) {
            CsvDataExporter exporter(window.inside, -1, 0, -1, 0, -1, raw);
            return exportBytes(exporter);
        };
        const QLocale previous;
        QLocale::setDefault(QLocale::c());
        const QByteArray amplitudes = exported(false);
        const QByteArray raw = exported(true);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QByteArray germanAmplitudes = exported(false);
        const QByteArray germanRaw = exported(true);
        QLocale::setDefault(previous);
        QVERIFY(amplitudes.contains("\n37.6751,-0.00305185\n"));
        QCOMPARE(germanAmplitudes, amplitudes);
        QCOMPARE(germanRaw, raw);
    }

    // Cancel leaves no file; the dialog keeps every other window from closing the file
    // while the export or the import runs.
    void progressDialogs_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("run") << false;
        QTest::newRow("cancelled") << true;
    }
    void progressDialogs()
    {
        QFETCH(bool, cancel);
        storeFrames({frameOf(1, {smallBlock()}), frameOf(1, {smallBlock()})});
        Window window(m_file->objectName());
        const QString path = pathOf(QStringLiteral("watched.csv"));
        {
            CsvDataExporter exporter(window.inside);
            WatchedFile file(path, &exporter, cancel);
            QCOMPARE(exporter.saveTo(&file), !cancel);
            QVERIFY(!file.modalities.isEmpty());
            QVERIFY(std::all_of(file.modalities.cbegin(), file.modalities.cend(),
                                [](Qt::WindowModality m) { return m == Qt::ApplicationModal; }));
        }
        QCOMPARE(QFile::exists(path), !cancel);
        if (cancel)
            return;
        QVector<short> samples;
        CsvDataExporter importer(window.inside, 0, 0, 1, 0, 1, false);
        importer.setTarget(&samples);
        WatchedFile file(path, &importer, false);
        QVERIFY(importer.loadFrom(&file));
        QCOMPARE(samples.size(), 6);
        QVERIFY(!file.modalities.isEmpty());
        QVERIFY(std::all_of(file.modalities.cbegin(), file.modalities.cend(),
                            [](Qt::WindowModality m) { return m == Qt::ApplicationModal; }));
    }

    // Files for the Python check: raw and amplitude exports of two frames of two scans,
    // the first frame's blocks decimated.
    void filesForTheCsvModule()
    {
        Block first = smallBlock(0);
        first.points = 7;
        first.decimation = 1;
        Block second{1, 4, 2, 0, {0, 1, -1, 32767, -32768, 16384, 5, -5}};
        storeFrames({frameOf(2, {first, second}), frameOf(2, {smallBlock(0), smallBlock(1)})});
        Window window(m_file->objectName());
        const QDir folder(QStringLiteral(CSV_EXPORT_DIR));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        for (const bool raw : {true, false}) {
            const QString path = folder.filePath(raw ? QStringLiteral("raw.csv") : QStringLiteral("amplitude.csv"));
            CsvDataExporter exporter(window.inside, -1, 0, -1, 0, -1, raw);
            QVERIFY(exporter.save(path));
            QCOMPARE(readAll(path).count("#Size,"), 4);
        }
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("lawFrom");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVector<short>>("samples");
        QTest::newRow("amplitudes") << header + amplitudeRows + "100\n50\n-50\n\n" << 0 << true
                                    << QVector<short>{32767, 16384, -16384};
        QTest::newRow("second law") << header + amplitudeRows + "1,100\n2,-100\n" << 1 << true
                                    << QVector<short>{32767, -32767};
        QTest::newRow("too few fields for the law") << header + "100\n0,50\n" << 1 << true << QVector<short>{16384};
        QTest::newRow("raw") << header + "#Data type,Raw samples(16bit)\n5,9\n-7\n1.5\n" << 0 << true
                             << QVector<short>{5, -7, 2};
        // Beyond 16 bits a raw cell stops at the range's end; a cell that is no number
        // gives no sample (not a 0 the file never held).
        QTest::newRow("raw beyond 16 bits") << header + "#Data type,Raw samples(16bit)\n40000\n-40000\n70000\n" << 0
                                            << true << QVector<short>{32767, -32768, 32767};
        QTest::newRow("raw cell no number") << header + "#Data type,Raw samples(16bit)\n1,x\n2,\n3,7\n" << 1 << true
                                            << QVector<short>{7};
        QTest::newRow("amplitude cell no number") << header + amplitudeRows + "1,abc\n2,50\n" << 1 << true
                                                  << QVector<short>{16384};
        // The law-title row and other text lines are skipped, numbers in any form are taken.
        QTest::newRow("text lines skipped") << header + "Law 1\n,5\n1e2\n" << 0 << true << QVector<short>{32767};
        QTest::newRow("unknown header key ignored") << header + "#Colour,red\n#Scan\n#Frame,2\n100\n" << 0 << true
                                                    << QVector<short>{32767};
        QTest::newRow("line ends of another system") << QByteArray(header).replace("\n", "\r\n") + "100\r\n50\r\n"
                                                     << 0 << true << QVector<short>{32767, 16384};
        // What a spreadsheet makes of the file when it saves it again.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF#CSV format version,1\n100\n") << 0 << true
                                         << QVector<short>{32767};
        QTest::newRow("quoted fields") << QByteArray("\"#CSV format version\",\"1\"\n\"#Data type\",\"Raw samples"
                                                     "(16bit)\"\n\"Law 1\",\"Law 2\"\n\"5\",\"-7\"\n")
                                       << 1 << true << QVector<short>{-7};
        QTest::newRow("quoted comma before the column")
            << header + "#Data type,Raw samples(16bit)\n1,\"a,b\",4\n" << 2 << true << QVector<short>{4};
        QTest::newRow("quoted line break") << header + "\"note\n5\"\n#Data type,Raw samples(16bit)\n3\n" << 0 << true
                                           << QVector<short>{3};
        QTest::newRow("data before the version line") << QByteArray("100\n#CSV format version,2\n50\n") << 0 << true
                                                      << QVector<short>{16384};
        QTest::newRow("no version line") << QByteArray(amplitudeRows + "100\n") << 0 << false << QVector<short>{};
        // What was read before the failing line stays read.
        QTest::newRow("version too old") << QByteArray("#CSV format version,1\n100\n#CSV format version,0\n50\n")
                                         << 0 << false << QVector<short>{32767};
        QTest::newRow("version not a number") << QByteArray("#CSV format version\n100\n") << 0 << false
                                              << QVector<short>{};
        QTest::newRow("unknown data format") << header + "#Data type,Decibels\n100\n" << 0 << false << QVector<short>{};
        QTest::newRow("empty file") << QByteArray() << 0 << false << QVector<short>{};
        QTest::newRow("line too long") << header + QByteArray(CsvDataExporter::maximumLineLength + 10, '1') + "\n"
                                       << 0 << false << QVector<short>{};
        QTest::newRow("quote never closed") << header + "\"" + (QByteArray(1000, 'x') + "\n").repeated(70)
                                            << 0 << false << QVector<short>{};
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, lawFrom);
        QFETCH(bool, accepted);
        QBuffer buffer(&content);
        QVector<short> samples{1, 2};
        CsvDataExporter importer(nullptr, 0, 0, 1, lawFrom, lawFrom + 1, false);
        importer.setTarget(&samples);
        QCOMPARE(importer.loadFrom(&buffer), accepted);
        QTEST(samples, "samples");
        QVERIFY(!importer.progressDialog());
        QVERIFY(!buffer.isOpen());
    }

    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringLiteral("a,,b") << QStringList{"a", "", "b"};
        QTest::newRow("quoted separator") << QStringLiteral("\"a,b\",c") << QStringList{"a,b", "c"};
        QTest::newRow("doubled quote") << QStringLiteral("\"say \"\"hi\"\"\",x") << QStringList{"say \"hi\"", "x"};
        QTest::newRow("empty quoted") << QStringLiteral("\"\",1") << QStringList{"", "1"};
        QTest::newRow("line break kept") << QStringLiteral("\"a\nb\"") << QStringList{"a\nb"};
        QTest::newRow("never closed") << QStringLiteral("\"a,b") << QStringList{"a,b"};
    }
    void fields()
    {
        QFETCH(QString, line);
        QTEST(CsvDataExporter::splitFields(line), "fields");
    }

    // Every field the document quotes reads back as it was.
    void quotedFieldsReadBack()
    {
        const QStringList fields{"plain", "a,b", "say \"hi\"", "", "two\nlines", "50%"};
        QStringList written;
        for (const QString& field : fields)
            written << hmi::ui::CsvDocument::quoted(field);
        QCOMPARE(CsvDataExporter::splitFields(written.join(QLatin1Char(','))), fields);
    }

    void headerLinesSetTheReader()
    {
        CsvDataExporter importer(nullptr);
        importer.parseHeaderLine(QStringLiteral("#Scan,3,of,4"));
        QCOMPARE(importer.scan(), 2);
        importer.parseHeaderLine(QStringLiteral("#Frame,5,of,9"));
        QCOMPARE(importer.rowIndex(), 4);
        QCOMPARE(importer.rowCount(), 9);
        // Numbers no int holds leave the reader as it was.
        importer.parseHeaderLine(QStringLiteral("#Scan,-2147483648"));
        importer.parseHeaderLine(QStringLiteral("#Frame,99999999999,of,1"));
        QCOMPARE(importer.scan(), 2);
        QCOMPARE(importer.rowIndex(), 4);
        importer.parseHeaderLine(QStringLiteral("#Data type,Raw samples(16bit)"));
        QVERIFY(importer.isRaw());
        QVERIFY(!importer.isVersionAccepted());
        importer.parseHeaderLine(QStringLiteral("#CSV format version,1"));
        QVERIFY(importer.isVersionAccepted());
    }

    void withoutTargetNothingIsRead()
    {
        QByteArray content = header + "100\n";
        QBuffer buffer(&content);
        CsvDataExporter importer(nullptr);
        QVERIFY(!importer.loadFrom(&buffer));
    }

    void amplitudeCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<short>("sample");
        QTest::newRow("full scale") << QStringLiteral("100") << short(32767);
        QTest::newRow("half away from zero") << QStringLiteral("50") << short(16384);
        QTest::newRow("negative half") << QStringLiteral("-50") << short(-16384);
        QTest::newRow("tiny") << QStringLiteral("1e-300") << short(0);
        QTest::newRow("just beyond full scale") << QStringLiteral("101") << short(32767);
        QTest::newRow("half again full scale") << QStringLiteral("150") << short(32767);
        QTest::newRow("twice full scale") << QStringLiteral("200") << short(32767);
        QTest::newRow("below negative full scale") << QStringLiteral("-150") << short(-32768);
        QTest::newRow("huge") << QStringLiteral("1e300") << short(32767);
        QTest::newRow("beyond double after scaling") << QStringLiteral("1e308") << short(32767);
        QTest::newRow("not a number") << QStringLiteral("nan") << short(0);
        QTest::newRow("infinite") << QStringLiteral("inf") << short(0);
        QTest::newRow("text") << QStringLiteral("abc") << short(0);
    }
    void amplitudeCells()
    {
        QFETCH(QString, cell);
        QTEST(CsvDataExporter::amplitudeSample(cell), "sample");
    }

    // A reference recorded beyond full scale reads as full scale, and the reader counts
    // the cells it had to clamp so that the log can say so.
    void amplitudesBeyondFullScaleAreClampedAndCounted()
    {
        QByteArray content = header + amplitudeRows + "101\n150\n200\n50\n-150\n";
        QBuffer buffer(&content);
        QVector<short> samples;
        CsvDataExporter importer(nullptr, 0, 0, 1, 0, 1, false);
        importer.setTarget(&samples);
        QVERIFY(importer.loadFrom(&buffer));
        QCOMPARE(samples, (QVector<short>{32767, 32767, 32767, 16384, -32768}));
        QCOMPARE(importer.clampedCount(), 4);
    }

    // Cells written with six significant digits read back as the samples they came from.
    void amplitudesReadBackExactly()
    {
        for (int sample = -32768; sample <= 32767; ++sample) {
            const double cell = double(float(sample)) * double(CsvDataExporter::amplitudeMultiplier)
                / double(CsvDataExporter::amplitudeDivisor);
            const short back = CsvDataExporter::amplitudeSample(QString::number(cell, 'g', 6));
            if (back != sample)
                QFAIL(qPrintable(QStringLiteral("%1 reads back as %2").arg(sample).arg(back)));
        }
    }
};

QTEST_MAIN(TestCsvDataExporter)
#include "tst_csvdataexporter.moc"
