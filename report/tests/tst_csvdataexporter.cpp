// The data CSV file's reader: which header lines take a file and from which line on data
// counts, the value column, raw and amplitude cells, and what makes a read fail.

#include "report/csvdataexporter.h"

#include <QBuffer>
#include <QtTest>

using hmi::report::CsvDataExporter;

namespace {

// The header block as the CSV files write it, and the rows before the samples.
const QByteArray header = "#File,b.vldata\n#Application,Vorlan Standard\n#Application version,3.19.4\n"
                          "#Acquisition,\n#File version,10.1\n#CSV format version,1\n";
// This block has no version line, so a file made of it alone is refused and the tests put header
// in front. Its text rows hold no number in either of the fields read here.
const QByteArray amplitudeRows = "#Data type,Amplitude(%)\nExported data, values in percent of full scale\n"
                                 "#Frame,1,of,1\n#Scan,1,of,1\n#Size,samples:,3,laws:,1\nLaw 1\n";

} // namespace

class TestCsvDataExporter : public QObject
{
    Q_OBJECT

private slots:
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

    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("lawFrom");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVector<short>>("samples");
        // A cell of 100 is sample 32767, so 50 comes to 16383.5 and rounds away from zero to
        // 16384. The blank last line adds no sample.
        QTest::newRow("amplitudes") << header + amplitudeRows + "100\n50\n-50\n\n" << 0 << true
                                    << QVector<short>{32767, 16384, -16384};
        // Law 1 is the second field of each row. Here -100 gives -32767, not -32768, because the
        // scale is the same on both sides of zero.
        QTest::newRow("second law") << header + amplitudeRows + "1,100\n2,-100\n" << 1 << true
                                    << QVector<short>{32767, -32767};
        // The row 100 has no field for law 1. It is passed over without a sample and without
        // failing the read, so only the 50 of the next row counts.
        QTest::newRow("too few fields for the law") << header + "100\n0,50\n" << 1 << true << QVector<short>{16384};
        // Raw cells are taken unscaled. The cell 1.5 is no integer, yet its row still yields a
        // sample, 0, so samples after such a cell do not shift.
        QTest::newRow("raw") << header + "#Data type,Raw samples(16bit)\n5,9\n-7\n1.5\n" << 0 << true
                             << QVector<short>{5, -7, 0};
        // The law-title row and other text lines are skipped, numbers in any form are taken.
        QTest::newRow("text lines skipped") << header + "Law 1\n,5\n1e2\n" << 0 << true << QVector<short>{32767};
        QTest::newRow("unknown header key ignored") << header + "#Colour,red\n#Scan\n#Frame,2\n100\n" << 0 << true
                                                    << QVector<short>{32767};
        QTest::newRow("line ends of another system") << QByteArray(header).replace("\n", "\r\n") + "100\r\n50\r\n"
                                                     << 0 << true << QVector<short>{32767, 16384};
        // Data counts only after an accepted version line, so the 100 is dropped and the 50 is
        // read.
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
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, lawFrom);
        QFETCH(bool, accepted);
        QBuffer buffer(&content);
        // The target starts with two samples that no row expects, so the comparison also shows
        // that a read discards the old content, even when it fails.
        QVector<short> samples{1, 2};
        // The end of the law range is not read: with 0 and 1, the raw row 5,9 gives 5 alone.
        CsvDataExporter importer(nullptr, 0, 0, 1, lawFrom, lawFrom + 1, false);
        importer.setTarget(&samples);
        QCOMPARE(importer.loadFrom(&buffer), accepted);
        QTEST(samples, "samples");
        QVERIFY(!importer.progressDialog());
        QVERIFY(!buffer.isOpen());
    }

    void headerLinesSetTheReader()
    {
        CsvDataExporter importer(nullptr);
        importer.parseHeaderLine(QStringLiteral("#Scan,3,of,4"));
        // The file counts scans and frames from 1 and the reader from 0, so 3 becomes 2 and,
        // below, 5 becomes 4. The total after "of" stays as written.
        QCOMPARE(importer.scan(), 2);
        importer.parseHeaderLine(QStringLiteral("#Frame,5,of,9"));
        QCOMPARE(importer.rowIndex(), 4);
        QCOMPARE(importer.rowCount(), 9);
        // Numbers no int holds leave the reader as it was.
        importer.parseHeaderLine(QStringLiteral("#Scan,-2147483648"));
        // The scan number above still fits an int, but the zero-based index, one less, does not.
        // Here the frame number itself is too large. Both lines must leave the earlier values
        // alone.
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
        // With a target this content would be read, as it has the version line and a data row, so
        // the missing setTarget call is what fails it.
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
        // At 327.67 samples per percent, 200 comes to 65534, which would turn into -2 if cut to 16
        // bits, so the limit must apply before the value is narrowed. The lower limit is -32768,
        // one step further out than the upper.
        QTest::newRow("just beyond full scale") << QStringLiteral("101") << short(32767);
        QTest::newRow("half again full scale") << QStringLiteral("150") << short(32767);
        QTest::newRow("twice full scale") << QStringLiteral("200") << short(32767);
        QTest::newRow("below negative full scale") << QStringLiteral("-150") << short(-32768);
        QTest::newRow("huge") << QStringLiteral("1e300") << short(32767);
        // Qt's own conversion from text to double takes nan and inf as numbers, so a successful
        // parse is not enough. Both give 0, whereas the finite 1e300 above is clamped.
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
        // The counter is an int because a short could not pass 32767 to end the loop. Neighbouring
        // samples lie about 0.00305 percent apart, while six digits are off by at most 0.0005
        // percent, about 0.16 of a sample, so rounding finds the same sample again. The widest
        // cell, for -32768, is written as -100.003.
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
