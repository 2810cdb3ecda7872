// The report's table model and page drawing: column widths and heading spans, shortened
// cell texts, tables that run over several pages, blocks of empty input, picture blocks,
// and the run that writes the PDF under the chosen name only when it is whole.

#include "report/reportdesignations.h"
#include "report/reportgenerator.h"
#include "report/reporttable.h"

#include "model/config/inspectionlists.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/rootsection.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/valueleaf.h"

#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using hmi::param::IntLeaf;
using hmi::param::ParamSysLocker;
using hmi::param::TextLeaf;
using hmi::report::ReportColumns;
using hmi::report::ReportGenerator;
using hmi::report::ReportRow;
using hmi::report::ReportTable;

namespace {

// The text of one page of a PDF, as a reader extracts it.
QString pageText(const QString& pdf, int page)
{
    // Each call is a fresh process for a single page: the first and last page options both carry
    // the same number, and the final "-" sends the text to standard output instead of a file
    // beside the PDF.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // The wait is bounded at 30 seconds. A tool that cannot be started leaves standard output
    // empty, so the caller then gets an empty string and no error.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs a command line tool and returns its standard output as text; standard error is not part of
// the result. The arguments go as a list, so paths with spaces need no quoting.
QString toolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of one page whose boxes reach below y (in PDF points from the top), as
// pdftotext places them.
QStringList wordsReachingBelow(const QString& pdf, int page, double y)
{
    // Words are picked by their lower edge, so one that starts above y and hangs over it counts as
    // reaching below.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString layout = QString::fromUtf8(process.readAllStandardOutput());
    QStringList words;
    // The first group is the lower edge yMax, the second the word itself. The text stays as the
    // XML output writes it, so an entity such as an ampersand is not decoded here.
    const QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"[^\"]*\" xMax=\"[^\"]*\" yMax=\"([^\"]*)\">([^<]*)</word>"));
    for (auto match = word.globalMatch(layout); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        if (next.captured(1).toDouble() > y)
            words.append(next.captured(2));
    }
    return words;
}

// The bottom margin of a page in PDF points from the top: report pixels run from the
// viewport's corner at (10, 10) to the page's far corner, 96 to the inch.
double marginInPoints(int pageHeight)
{
    // Scales report pixels to device pixels: the page's height h is squeezed into the h - 10
    // pixels below the corner. The margin lies 30 report pixels above the end. With h = 1000 this
    // is 10 + 970 * 990 / 1000 = 970.3 device pixels, or 727.7 points.
    const double device = 10.0 + double(pageHeight - 30) * double(pageHeight - 10) / double(pageHeight);
    return device * 72.0 / 96.0;
}

// Reads the count from the "Pages:" line of pdfinfo. Without that line, as for a missing or broken
// PDF, the answer is -1, which equals no page count a test expects.
int pageCount(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The parameter system with the model's sections for one test; the files it opened are
// closed at the end.
struct ModelTree
{
    // Declare the tree before any ParamSysLocker in the same scope: locals are destroyed in
    // reverse order, so the locker is gone before the destructor closes the files and takes the
    // parameter system down.
    ModelTree() { documenttest::initParamSys(); }
    ~ModelTree()
    {
        // Files are closed while the parameter system still stands; taking the system down comes
        // last.
        documenttest::closeAllFiles();
        documenttest::deinitParamSys();
    }
    // A copy would run the teardown a second time for the same system.
    ModelTree(const ModelTree&) = delete;
    ModelTree& operator=(const ModelTree&) = delete;
};

// A recording of the sample plate, written by the test run's fixture.
QString sampleDataFile()
{
    // SAMPLE_DATA_DIR has to be a macro that expands to a string literal, since the path is joined
    // to it by the compiler.
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vldata");
}

// The heading is cell 0 of a column. value(0) gives an empty string for a column without cells,
// where at(0) would assert.
QStringList headingsOf(const ReportColumns& columns)
{
    QStringList headings;
    for (const QStringList& column : columns)
        headings.append(column.value(0));
    return headings;
}

// Builds a table column by column, each column a list whose cell 0 is the heading, so it holds
// rows + 1 cells. Two rows with the prefix "before" give Heading, before1, before2 and Value, v1,
// v2. The numbered texts let a test find each row again in the extracted page text.
ReportColumns numberedTable(int rows, const QString& prefix = QStringLiteral("row"))
{
    QStringList first{QStringLiteral("Heading")};
    QStringList second{QStringLiteral("Value")};
    for (int row = 1; row <= rows; ++row) {
        first.append(prefix + QString::number(row));
        second.append(QStringLiteral("v%1").arg(row));
    }
    return {first, second};
}

} // namespace

// Tests the report generator on three levels: static helpers that compute widths and texts, single
// drawing calls between beginOutput and endOutput, and whole runs through generate. Qt Test calls
// the private slots in turn, with a slot named after a test plus _data supplying its rows.
// Finished PDFs are read back with external tools, so these must be on the path. The tests share
// one output folder and therefore need distinct file names, while tests that use the model's
// sections set the parameter system up and take it down themselves.
class TestReportGenerator : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run. Some tests look for leftover side files by pattern in it, so a
    // file that another test leaves behind under a matching name would fail them.
    QTemporaryDir m_folder;

    QString outputPath(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Without this the folder would vanish with the test object, and with it the PDFs and the
        // pictures that cleanupTestCase makes of them.
        m_folder.setAutoRemove(false);
        qInfo("report output in %s", qPrintable(m_folder.path()));
        // Model start and root section are done once for all tests; the parameter system comes and
        // goes with the tests that need it.
        documenttest::startModel();
        hmi::model::installRootSection();
    }

    // The details flag follows the options of the preferences and the flags the word held
    // on entry, unless only the summary is asked for.
    void readOptions_data()
    {
        // The entry word is kept and added to. Entry 0x10000 with no option gives 0x20000 +
        // 0x10000 + 1 = 0x30001, where the 1 is the details flag that the entry flag brought
        // about. In mode 1 the same entry stops at 0x30000. The two rows with all options differ
        // in that lowest bit alone, 0x2d73f against 0x2d73e.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("optionsOn");
        QTest::addColumn<uint>("entry");
        QTest::addColumn<uint>("expected");
        QTest::newRow("no option") << 0 << false << 0u << 0x20000u;
        QTest::newRow("no option, entry flag") << 0 << false << 0x10000u << 0x30001u;
        QTest::newRow("summary only, entry flag") << 1 << false << 0x10000u << 0x30000u;
        QTest::newRow("all options") << 0 << true << 0u << 0x2d73fu;
        QTest::newRow("all options, summary only") << 1 << true << 0u << 0x2d73eu;
    }
    void readOptions()
    {
        QFETCH(int, mode);
        QFETCH(bool, optionsOn);
        QFETCH(uint, entry);
        QFETCH(uint, expected);
        documenttest::initParamSys();
        // A guard object instead of a call at the end: QVERIFY and QCOMPARE return from the
        // function when they fail, and the destructor still takes the system down.
        struct Tree {
            ~Tree() { documenttest::deinitParamSys(); }
        } tree;
        {
            // The block ends the locker's life before readOptions is called below.
            ParamSysLocker locker;
            hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
            QVERIFY(prefs);
            auto* modeLeaf = prefs->childAs<hmi::param::MigratedChoiceLeaf>("reportMode");
            QVERIFY(modeLeaf);
            // Back to mode 0 first, so that each row sets its options from the same starting mode;
            // the row's own mode follows once the options are in place.
            modeLeaf->setValue(hmi::param::PrefsMigratedEnum(0));
            for (int number = 1; number <= 10; ++number)
                prefs->reportSection(number)->setValue(optionsOn);
            modeLeaf->setValue(hmi::param::PrefsMigratedEnum(mode));
            // Reads the mode back, so that a value the leaf did not accept shows up here and not
            // as a puzzling flag word later.
            QCOMPARE(int(modeLeaf->value()), mode);
        }
        // The word is passed by reference: it carries the entry flags in and the complete flags
        // out.
        uint flags = entry;
        ReportGenerator::readOptions(flags);
        QCOMPARE(flags, expected);
    }

    void headingWidths_data()
    {
        // A heading spans the columns to its right whose headings are empty, and the one-pixel
        // gaps between them: 10 + 20 + 30 + 2 = 62 for one over three, 10 + 20 + 1 = 31 and 30 +
        // 40 + 1 = 71 for two spans. A spanned column gets 0, and so does an empty first column,
        // which has no heading to its left.
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("each its own") << QStringList{"a", "b", "c"} << QVector<int>{10, 20, 30} << QVector<int>{10, 20, 30};
        QTest::newRow("one over three") << QStringList{"a", "", ""} << QVector<int>{10, 20, 30} << QVector<int>{62, 0, 0};
        QTest::newRow("first empty") << QStringList{"", "b", "c"} << QVector<int>{10, 20, 30} << QVector<int>{0, 20, 30};
        QTest::newRow("span stops at next") << QStringList{"a", "", "c", ""} << QVector<int>{10, 20, 30, 40}
                                            << QVector<int>{31, 0, 71, 0};
    }
    void headingWidths()
    {
        QFETCH(QStringList, headings);
        QFETCH(QVector<int>, widths);
        // Each column gets a filled body cell, so the spans must come from the headings alone and
        // not from columns that are empty throughout.
        ReportColumns columns;
        for (const QString& heading : headings)
            columns.append(QStringList{heading, QStringLiteral("x")});
        QFETCH(QVector<int>, expected);
        QCOMPARE(ReportGenerator::headingWidths(columns, widths), expected);
    }

    // The value cell of a number: a leaf that keeps every digit (ten decimals) is written
    // with at most four, its trailing zeros dropped; the largest number stands for a bound
    // nothing sets and is written as words, never as its 309 digits.
    void numberCells_data()
    {
        // Four decimals turn 35.623801692 into 35.6238 and 0.002 into 0.0020, whose last zero is
        // then dropped. -0.00001 rounds to zero and must lose its minus sign too, so the cell
        // reads 0 and not -0.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 1.0 << "1";
        QTest::newRow("many digits") << 35.623801692 << "35.6238";
        QTest::newRow("negative") << -9.0 << "-9";
        QTest::newRow("rounds to zero") << -0.00001 << "0";
        QTest::newRow("a fraction") << 0.002 << "0.002";
        QTest::newRow("largest number") << std::numeric_limits<double>::max() << "no limit";
    }
    void numberCells()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        ModelTree tree;
        ParamSysLocker locker;
        hmi::param::DoubleLeaf leaf(nullptr, QStringLiteral("setting"), value);
        // Pins the precondition of the test: the leaf itself keeps ten decimals, so the shortening
        // seen below is the work of rowTexts.
        QCOMPARE(leaf.decimals(), 10);
        QString text;
        QString label;
        QVERIFY(ReportGenerator::rowTexts(ReportRow{QStringLiteral("Setting"), {&leaf}}, text, label));
        QCOMPARE(text, shown);
    }

    // A value is written as its holder shows it: the probe's frequency, held in Hz, in MHz.
    void valueCellsTakeTheHoldersUnit()
    {
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        // value(0) yields null for an empty list and dynamic_cast passes null on, so the check
        // after it covers both a missing probe and an element of another type.
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->children().value(0));
        QVERIFY(probe);
        auto* frequency = dynamic_cast<hmi::param::DoubleLeaf*>(probe->child(QStringLiteral("frequency")));
        QVERIFY(frequency);
        // The leaf is set in its own unit: 2.25e6 Hz must come out as 2.25 MHz, number and unit in
        // one cell.
        QVERIFY(frequency->setValue(2.25e6));
        QString text;
        QString label;
        // The label argument is required but not looked at here; this test is about the value
        // text.
        QVERIFY(ReportGenerator::rowTexts(ReportRow{QString(), {frequency}}, text, label));
        QCOMPARE(text, QStringLiteral("2.25 MHz"));
    }

    void columnWidths_data()
    {
        // Width 0 asks for natural widths, any other value for columns that fill it. The widths
        // leave uneven shares: 402 less two gaps is 400 for three columns, 200 less one gap is 199
        // for two. The last row sets a 309-digit cell beside a short label to see that the label's
        // column survives.
        QTest::addColumn<ReportColumns>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("natural") << ReportColumns{{"a", "long cell text"}, {"heading", ""}} << 0;
        QTest::newRow("scaled three") << ReportColumns{{"a", "bb"}, {"ccc", "d"}, {"e", "ffffffff"}} << 402;
        QTest::newRow("scaled one") << ReportColumns{{"a", "b"}} << 97;
        QTest::newRow("empty heading") << ReportColumns{{"", ""}, {"x", "y"}} << 200;
        QTest::newRow("one very long cell")
            << ReportColumns{{"Setting", "Sampling rate"}, {"Value", QString(309, QLatin1Char('9'))}} << 300;
    }
    void columnWidths()
    {
        QFETCH(ReportColumns, columns);
        QFETCH(int, width);
        // Metrics are taken from the same font here and inside the checks, so the expectations
        // follow whatever font the machine substitutes for the family.
        QFont font(QStringLiteral("Sans"));
        font.setPointSize(7);
        const QFontMetrics metrics(font);
        const QVector<int> widths = ReportGenerator::columnWidths(columns, metrics, width);
        QCOMPARE(widths.size(), columns.size());
        if (width == 0) {
            for (int column = 0; column < columns.size(); ++column) {
                // The natural width is the longest cell, heading included, plus 5 pixels. A column
                // of empty cells would come to 5.
                int longest = 0;
                for (const QString& cell : columns.at(column))
                    longest = qMax(longest, cell.isEmpty() ? 0 : metrics.horizontalAdvance(cell));
                QCOMPARE(widths.at(column), longest + 5);
            }
        } else {
            // The widths and the gaps between them fill the width exactly.
            QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0) + int(widths.size()) - 1, width);
            // However long a neighbour's cell, a column keeps a third of the width or all
            // it needs: a value is elided before its label.
            for (int column = 0; columns.size() > 1 && column < columns.size(); ++column) {
                // A single column is skipped, since it simply takes the full width. For the others
                // the floor is an integer third: of 300 pixels, a label column gets at least 100,
                // or its longest text if that is shorter.
                int longest = 0;
                for (const QString& cell : columns.at(column))
                    longest = qMax(longest, metrics.horizontalAdvance(cell));
                QVERIFY2(widths.at(column) >= qMin(longest, width / 3), qPrintable(QString::number(column)));
            }
        }
    }

    void elideToWidth_data()
    {
        // False means that no shortening makes the text fit, and then the text is left untouched.
        // That holds for an empty text, for a single character wider than the box, and for a word
        // in a box too narrow even for the dots.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("empty") << QString() << 1 << false << false;
        QTest::newRow("one character") << QStringLiteral("W") << 1 << false << false;
        QTest::newRow("fits") << QStringLiteral("short") << 500 << true << false;
        QTest::newRow("too wide") << QStringLiteral("a rather long cell text that cannot fit") << 60 << true << true;
        QTest::newRow("nothing fits") << QStringLiteral("wide") << 1 << false << false;
    }
    void elideToWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, boxWidth);
        QFETCH(bool, shortened);
        QFont font(QStringLiteral("Sans"));
        font.setPointSize(7);
        const QFontMetrics metrics(font);
        // elideToWidth changes its argument in place, so the original is kept for comparison.
        const QString original = text;
        QFETCH(bool, result);
        QCOMPARE(ReportGenerator::elideToWidth(text, QRect(0, 0, boxWidth, 10), metrics), result);
        if (shortened) {
            QVERIFY(text.endsWith(QStringLiteral("...")));
            // With the three dots removed, what remains must be the beginning of the original:
            // text is cut from the right end, not from the middle.
            QVERIFY(original.startsWith(text.chopped(3)));
            // The fit is measured on the text's bounding rectangle with the dots included.
            QVERIFY(metrics.boundingRect(text).width() <= boxWidth);
        } else {
            QCOMPARE(text, original);
        }
    }

    // A logo is always a file of the logo folder: the preference gives its name only.
    void logoPathFor_data()
    {
        // What follows the last slash is taken as the name, so "../../outside/plant.png" and
        // "/etc/plant.png" both become plant.png in the logo folder. "../" has nothing after its
        // slash and counts as no logo.
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << QStringLiteral("plant.png") << QStringLiteral("plant.png");
        QTest::newRow("parent folders") << QStringLiteral("../../outside/plant.png") << QStringLiteral("plant.png");
        QTest::newRow("absolute") << QStringLiteral("/etc/plant.png") << QStringLiteral("plant.png");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("folder only") << QStringLiteral("../") << QString();
    }
    void logoPathFor()
    {
        QFETCH(QString, preference);
        QFETCH(QString, name);
        const QString path = hmi::report::reportLogoPathFor(preference);
        // Without a name the path is empty, not the bare folder, so a caller can tell "no logo" by
        // an empty string.
        QCOMPARE(path, name.isEmpty() ? QString() : hmi::report::reportLogoFolder() + name);
        // The folder must end in a slash, because the path is made by appending the name directly.
        QVERIFY(hmi::report::reportLogoFolder().endsWith(QStringLiteral("/logofile/")));
    }

    // A table taller than the rest of the page goes on over the next pages, each part under
    // its own heading row and above the bottom margin, with every row drawn once.
    void longTableContinuesOnNextPages_data()
    {
        // 150 rows are meant to exceed one page; the check on the last page number further down
        // makes sure that they do.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("startAtTop");
        QTest::newRow("below a block") << 150 << false;
        QTest::newRow("at the top of a page") << 150 << true;
    }
    void longTableContinuesOnNextPages()
    {
        QFETCH(int, rows);
        QFETCH(bool, startAtTop);
        // The data tag goes into the file name with its spaces replaced, as in
        // long-below-a-block.pdf, so both rows keep their own PDF.
        const QString pdf = outputPath(QStringLiteral("long-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
        // The drawing calls in this test work from the cells they are given, so the generator may
        // carry a file name that belongs to no open file.
        ReportGenerator generator(QStringLiteral("nofile"), QString());
        // The order matters for the single calls: beginOutput opens the PDF, the header starts a
        // page and sets y() to the first free position, blocks follow, and footer and endOutput
        // close it.
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        int y = generator.y();
        if (!startAtTop) {
            // The prefix "before" keeps this block's rows out of the search for "row" cells below.
            ReportColumns small = numberedTable(2, QStringLiteral("before"));
            int height = 0;
            QVERIFY(generator.drawTable(small, 0, height, 0, y, false, true));
            y = generator.y() + 5;
        }
        ReportColumns columns = numberedTable(rows);
        int height = 0;
        QVERIFY(generator.drawTable(columns, 300, height, 0, y, true, true));
        // The table must end above the bottom margin of 30 report pixels, the same 30 that
        // marginInPoints uses.
        QVERIFY(generator.y() <= generator.pageHeight() - 30);
        // After a page break y and height belong to the part on the last page. The height of all
        // 150 rows could not satisfy this, as they cover more than one page.
        QCOMPARE(y + height, generator.y());
        // Page number and height are read while the output is still open.
        const int lastPage = generator.pageNumber();
        const int pageHeight = generator.pageHeight();
        generator.drawFooter(true);
        QVERIFY(generator.endOutput());

        // Guards the test itself: on one page, nothing below would say anything about continuing a
        // table.
        QVERIFY(lastPage > 1);
        QCOMPARE(pageCount(pdf), lastPage);
        // Collects the row names of all pages, so a row repeated after a page break is caught even
        // though its two copies stand on different pages.
        QSet<QString> seen;
        const double margin = marginInPoints(pageHeight);
        for (int page = 1; page <= lastPage; ++page) {
            // Below the margin stands the footer alone.
            const QStringList footer{QFileInfo(pdf).fileName(), QStringLiteral("Page"), QString::number(page),
                                     QStringLiteral("-"), QStringLiteral("Last")};
            // The footer's words are the file name and those of "Page n - Last", so any other word
            // here is a table row or heading that ran over the margin.
            for (const QString& word : wordsReachingBelow(pdf, page, margin))
                QVERIFY2(footer.contains(word), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(word)));
            const QString text = pageText(pdf, page);
            // A table at the top of page 1 starts there, below a block it moves on only
            // when it does not fit; every part of it has its heading.
            QVERIFY2(text.contains(QStringLiteral("Heading")), qPrintable(QString::number(page)));
            // The word boundaries make row1 and row12 separate names and keep the value cells such
            // as v12 out of the match.
            const QRegularExpression cell(QStringLiteral("\\brow(\\d+)\\b"));
            for (auto match = cell.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(0);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen.insert(name);
            }
        }
        // No name was seen twice, so the full count means that none of the rows was lost at a page
        // break.
        QCOMPARE(seen.size(), rows);
    }

    // Input without cells draws nothing and leaves the position where it was.
    void emptyInputDrawsNothing()
    {
        ReportGenerator generator(QStringLiteral("nofile"), QString());
        QVERIFY(generator.beginOutput(outputPath(QStringLiteral("empty.pdf"))));
        generator.drawPageHeader();
        const int start = generator.y();
        int y = start;
        // Starts at -1 so that the 0 expected at the end proves that the calls wrote the height
        // and did not merely leave it alone.
        int height = -1;
        // Two kinds of empty input: a table without columns here, and below a table of one column
        // that has no cells.
        ReportColumns noColumns;
        QVERIFY(generator.drawTable(noColumns, 400, height, 0, y, true, true));
        ReportColumns noCells{QStringList()};
        QVERIFY(generator.drawTable(noCells, 0, height, 0, y, true, true));
        // The titles are passed by reference and are used up by the call: both come back empty
        // even when the table has no rows to stand under them.
        QStringList titleA{QStringLiteral("Title")};
        QStringList titleB{QString()};
        QVERIFY(generator.drawBlockTable(400, height, 0, y, 3, 0, 5, ReportTable(), titleA, titleB));
        QVERIFY(titleA.isEmpty() && titleB.isEmpty());
        // Null pixmaps must take no room either; the unchanged position and page number at the end
        // cover all three picture calls.
        generator.drawCenteredPixmap(QPixmap());
        generator.drawPixmapPair(QPixmap(), QPixmap());
        generator.drawFullWidthPixmap(QPixmap());
        QCOMPARE(height, 0);
        QCOMPARE(y, start);
        QCOMPARE(generator.y(), start);
        QCOMPARE(generator.pageNumber(), 1);
        QVERIFY(generator.endOutput());
    }

    void blockTableLayout_data()
    {
        // Rows are shared out by rounding up: seven rows in three blocks give (7 + 3 - 1) / 3 = 3
        // per block, filled 3, 3 and 1. Two rows in two blocks give 3 / 2 = 1 each, with integer
        // division.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("blocks");
        QTest::newRow("seven in three") << 7 << 3;
        QTest::newRow("two in two") << 2 << 2;
    }
    void blockTableLayout()
    {
        QFETCH(int, rows);
        QFETCH(int, blocks);
        ParamSysLocker locker;
        // The table stores plain pointers to the leaves, so the leaves are owned here and declared
        // first to outlive the table.
        std::vector<std::unique_ptr<TextLeaf>> leaves;
        ReportTable table;
        for (int row = 1; row <= rows; ++row) {
            leaves.push_back(std::make_unique<TextLeaf>(nullptr, QStringLiteral("t%1").arg(row)));
            leaves.back()->setValue(QStringLiteral("value%1").arg(row));
            table.addRow(QStringLiteral("label%1").arg(row), leaves.back().get());
        }
        const QString pdf = outputPath(QStringLiteral("blocks-%1.pdf").arg(rows));
        ReportGenerator generator(QStringLiteral("nofile"), QString());
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        int y = generator.y();
        const int start = y;
        int height = 0;
        QStringList titleA{QStringLiteral("Section")};
        QStringList titleB{QString()};
        // Adding blocks - 1 before the integer division rounds up; without it seven rows in three
        // blocks would get 2 each and leave the last row without a place.
        const int perBlock = (rows + blocks - 1) / blocks;
        QVERIFY(generator.drawBlockTable(600, height, 0, y, blocks, perBlock, 5, table, titleA, titleB));
        // A row is one line of the painter's font plus the 5 pixels handed to drawBlockTable. The
        // font is asked of the painter itself, because its metrics decide the layout.
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        // The height counts the rows of the tallest block and leaves the title row out. At a pitch
        // of 15 pixels, seven rows in three blocks give height 45, y moved on by 15 past the
        // title, and the next free position at start + 60.
        QCOMPARE(height, perBlock * pitch);
        QCOMPARE(y, start + pitch);
        QCOMPARE(generator.y(), start + pitch + perBlock * pitch);
        QVERIFY(generator.endOutput());
        const QString text = pageText(pdf, 1);
        // Looks for each value, so a last block that is only partly filled is covered as well.
        for (int row = 1; row <= rows; ++row)
            QVERIFY(text.contains(QStringLiteral("value%1").arg(row)));
    }

    void addRowAndRowTexts()
    {
        ParamSysLocker locker;
        // The leaves live on the stack and are declared before the table, which refers to them by
        // pointer.
        IntLeaf gain(nullptr, QStringLiteral("gain"), 12);
        TextLeaf name(nullptr, QStringLiteral("name"));
        name.setValue(QStringLiteral("plate"));
        TextLeaf blank(nullptr, QStringLiteral("blank"));
        ReportTable table;
        // A row whose parameters are all null is dropped entirely, label included. This lets the
        // callers add optional members without asking first.
        table.addRow(QStringLiteral("none"), nullptr, nullptr, nullptr, nullptr);
        QVERIFY(table.isEmpty());
        // Null parameters between others are skipped and the order of the rest is kept, so this
        // row holds gain and name.
        table.addRow(QStringLiteral("pair"), nullptr, &gain, nullptr, &name);
        table.addRow(QString(), &name);
        table.addRow(QStringLiteral("empty"), &blank);
        QCOMPARE(table.size(), 3);
        // The extra parentheses are needed: the preprocessor would take the comma inside the
        // braces for one between macro arguments.
        QCOMPARE(table.at(0).params, (QVector<hmi::param::Param*>{&gain, &name}));

        QString value;
        QString label;
        QVERIFY(ReportGenerator::rowTexts(table.at(0), value, label));
        QCOMPARE(label, QStringLiteral("pair"));
        // Several values share one cell, joined by a comma and a space in the order they were
        // added.
        QCOMPARE(value, QStringLiteral("12, plate"));
        QVERIFY(ReportGenerator::rowTexts(table.at(1), value, label));
        // A row without a label of its own takes the long label of its parameter.
        QCOMPARE(label, name.longLabel());
        QCOMPARE(value, QStringLiteral("plate"));
        QVERIFY(ReportGenerator::rowTexts(table.at(2), value, label));
        // An empty value is written as a dash, so the cell is never blank; a row without any
        // parameter is treated the same way below.
        QCOMPARE(value, QStringLiteral("-"));
        QVERIFY(ReportGenerator::rowTexts(ReportRow{QStringLiteral("only a label"), {}}, value, label));
        QCOMPARE(value, QStringLiteral("-"));
    }

    // The scope of a new file: its scans in order, the probes they use once each and no
    // empty name, also when a scan's second reference names no probe.
    void scopeOfANewFile_data()
    {
        QTest::addColumn<QString>("scanName");
        QTest::addColumn<bool>("emptySecondProbe");
        QTest::addColumn<bool>("result");
        QTest::newRow("all scans") << QString() << false << true;
        QTest::newRow("second probe empty") << QString() << true << true;
        QTest::newRow("one scan") << QStringLiteral("first") << false << true;
        QTest::newRow("unknown scan") << QStringLiteral("no such scan") << false << false;
    }
    void scopeOfANewFile()
    {
        QFETCH(QString, scanName);
        QFETCH(bool, emptySecondProbe);
        QFETCH(bool, result);
        documenttest::initParamSys();
        // This test opens a file, so the guard closes files as well, before the parameter system
        // goes down. It also runs on the early return for the failing row.
        struct Tree {
            ~Tree()
            {
                documenttest::closeAllFiles();
                documenttest::deinitParamSys();
            }
        } tree;
        hmi::model::FileNode* file = documenttest::addFile();
        QVERIFY(file);
        ParamSysLocker locker;
        hmi::model::ScanListNode* scans = file->config()->scans();
        QVERIFY(!scans->children().isEmpty());
        const QString firstScan = scans->children().first()->objectName();
        hmi::model::ScanNode* scan = hmi::model::scanOf(scans->children().first());
        // The reference is emptied before prepareScope reads it.
        if (emptySecondProbe) {
            scan->secondProbeRef().setValue(QString());
            QVERIFY(scan->secondProbeRef().value().isEmpty());
        }
        // Has to be registered before the call that warns. It also works as a check: Qt Test fails
        // the test if the announced message does not come.
        if (!result)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report scope: ")));
        ReportGenerator generator(file->objectName(), scanName == QLatin1String("first") ? firstScan : scanName);
        QCOMPARE(generator.prepareScope(), result);
        if (!result)
            return;
        QVERIFY(!generator.probeNames().isEmpty());
        QVERIFY(!generator.probeNames().contains(QString()));
        // A copy, because removeDuplicates changes the list. It returns how many entries it
        // removed, so 0 means the names were unique already.
        QStringList probes = generator.probeNames();
        QCOMPARE(probes.removeDuplicates(), 0);
        if (scanName.isEmpty()) {
            QStringList expected;
            // The expected order is that of the scan list's children, so a sorted result would
            // fail.
            for (hmi::param::Param* element : scans->children())
                expected.append(element->objectName());
            QCOMPARE(generator.scanNames(), expected);
            QVERIFY(generator.hasKind0or1Scan() || generator.hasKind2or3Scan());
        } else {
            QCOMPARE(generator.scanNames(), QStringList{firstScan});
            // The two kind flags are gathered for a whole file only. With one chosen scan both
            // stay false, which later keeps the step rows out of the identification table.
            QVERIFY(!generator.hasKind0or1Scan() && !generator.hasKind2or3Scan());
        }
    }

    // The report appears under the chosen name only when it was written whole.
    void generateWritesUnderTheChosenName()
    {
        ModelTree tree;
        // Keeps the file's name and not a pointer to it: the generator looks the file up by name.
        const QString fileId = documenttest::addFile()->objectName();
        QPixmap sheet(200, 100);
        sheet.fill(Qt::darkCyan);
        const QString pdf = outputPath(QStringLiteral("report.pdf"));
        {
            // The generator is gone before the files are examined, so nothing can depend on its
            // still being alive.
            ReportGenerator generator(fileId, QString());
            generator.setPixmaps(QPixmap(), sheet, QPixmap(), QPixmap());
            QVERIFY(generator.generate(pdf));
        }
        QVERIFY(QFileInfo::exists(pdf));
        // The sheet picture is saved beside the report, with .png added to the full name:
        // report.pdf.png.
        QVERIFY(QFileInfo::exists(pdf + QStringLiteral(".png")));
        // The hidden filter is needed because side files may begin with a dot, and the listing
        // leaves such names out by default.
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), 0);
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(toolOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("(letter)")));
        // Every font is embedded: the last-but-fourth column of the listing says "yes".
        const QStringList fonts = toolOutput(QStringLiteral("pdffonts"), {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        // Without this an empty listing would pass, as the loop below would have nothing to check.
        QVERIFY(!fonts.isEmpty());
        // The columns are counted from the right because font types such as "CID TrueType" contain
        // spaces. From the end come the two numbers of the object ID, then uni, sub and emb, which
        // puts emb at size - 5.
        for (const QString& font : fonts)
            QCOMPARE(font.split(' ', Qt::SkipEmptyParts).value(font.split(' ', Qt::SkipEmptyParts).size() - 5), QStringLiteral("yes"));
        const QString text = pageText(pdf, 1);
        // The footer and the file block name the report as chosen, not the file it was
        // written to first.
        QVERIFY(text.contains(QStringLiteral("report.pdf")));
        QVERIFY(!text.contains(QStringLiteral(".part")));
        QVERIFY(text.contains(QStringLiteral("Page 1 - Last")));
        // A configuration holds no recording: no identification line.
        QVERIFY(!text.contains(QStringLiteral("Version")));
        // Without the summary the file block names the report, then the file and the date.
        QVERIFY(text.contains(QStringLiteral("Date")));

        // A second run replaces the first report and leaves no side file behind.
        {
            // A new generator writes to the same name while the first report is still there, so
            // the finished file has to replace an existing one.
            ReportGenerator again(fileId, QString());
            QVERIFY(again.generate(pdf));
        }
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral(".report.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
        // Still one page: the second report took the place of the first and was not added to it.
        QCOMPARE(pageCount(pdf), 1);

        ReportGenerator unwritable(fileId, QString());
        // generate does not create missing folders; it answers false and nothing appears under the
        // name.
        const QString missing = outputPath(QStringLiteral("no/such/folder/report.pdf"));
        QVERIFY(!unwritable.generate(missing));
        QVERIFY(!QFileInfo::exists(missing));
        // An empty name is not an error: the run answers true.
        ReportGenerator nothing(fileId, QString());
        QVERIFY(nothing.generate(QString()));
    }

    // A run that fails after its pages were begun (the file was closed before the report
    // could identify it) answers false and leaves neither a report, nor its side file,
    // nor the sheet picture, and no older report of that name is touched.
    void failureHalfwayLeavesNothing()
    {
        ModelTree tree;
        const QString fileId = documenttest::addFile()->objectName();
        // The generator gets an id that no longer belongs to an open file, which makes the scope
        // fail. The tree's destructor will call closeAllFiles again with nothing left to close.
        documenttest::closeAllFiles();
        const QString pdf = outputPath(QStringLiteral("halfway.pdf"));
        // Placed under the chosen name beforehand, with known bytes, so that any write or
        // replacement by the failed run can be seen.
        QFile older(pdf);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older report");
        older.close();
        // A real sheet picture is handed over so that the missing .png below means something;
        // without one there would be nothing to save.
        QPixmap sheet(20, 10);
        sheet.fill(Qt::red);
        // Both warnings are required, first the cause from the scope, then the report that was not
        // written. A missing one fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report scope: ")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report not written: ")));
        ReportGenerator generator(fileId, QString());
        generator.setPixmaps(QPixmap(), sheet, QPixmap(), QPixmap());
        QVERIFY(!generator.generate(pdf));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older report"));
        older.close();
        QVERIFY(!QFileInfo::exists(pdf + QStringLiteral(".png")));
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral(".halfway.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
        QVERIFY(older.remove());
    }

    // A folder under the chosen name is no report to replace: the run fails and the
    // folder stays where it was, with what it holds.
    void folderUnderTheChosenName()
    {
        ModelTree tree;
        const QString fileId = documenttest::addFile()->objectName();
        const QString folder = outputPath(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkpath(folder));
        // A file inside shows whether the folder was emptied or replaced by a new one of the same
        // name; the folder's mere existence would not.
        QFile kept(folder + QStringLiteral("/kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report not written: ")));
        ReportGenerator generator(fileId, QString());
        QVERIFY(!generator.generate(folder));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/kept.txt")));
        // Looks for entries of any type under the side file's name, folders as well as files.
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral(".folder.pdf*")}, QDir::AllEntries | QDir::Hidden).size(), 0);
        QVERIFY(QDir(folder).removeRecursively());
    }

    // Each designation names the member of its node that the tables show.
    void designationsResolve()
    {
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::ConfigNode* config = file->config();
        const hmi::model::PartNode& part = *config->part();
        const hmi::model::InspectionNode& inspection = *config->inspection();
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(config->probes()->children().value(0));
        QVERIFY(probe);
        const hmi::model::WedgeNode& wedge = *probe->wedge();
        using hmi::report::memberOf;
        // The strings are the object names in the parameter tree. Changing a designation so that
        // it points to another member changes what the report prints, and this table has to follow
        // it.
        const QList<std::pair<hmi::param::Param*, const char*>> expected = {
            {memberOf(part, hmi::report::PartMember::P1), "material"},
            {memberOf(part, hmi::report::PartMember::P4), "partText2"},
            {memberOf(part, hmi::report::PartMember::P7), "longitudinalVelocity"},
            {memberOf(part, hmi::report::PartMember::P8), "shearVelocity"},
            {memberOf(part, hmi::report::PartMember::P14), "shape"},
            {memberOf(part, hmi::report::PartMember::P16), "radius"},
            {memberOf(part, hmi::report::PartMember::P17), "thickness"},
            {memberOf(inspection, hmi::report::InspectionMember::H3), "infoText3"},
            {memberOf(inspection, hmi::report::InspectionMember::H5), "infoText5"},
            {memberOf(inspection, hmi::report::InspectionMember::H9), "primaryStep"},
            {memberOf(inspection, hmi::report::InspectionMember::H10), "secondaryStep"},
            {memberOf(inspection, hmi::report::InspectionMember::H13), "listedValue"},
            {memberOf(*probe, hmi::report::ProbeMember::D3), "infoText1"},
            {memberOf(*probe, hmi::report::ProbeMember::D4), "frequency"},
            {memberOf(wedge, hmi::report::WedgeMember::WT), "wedgeMode"},
            {memberOf(wedge, hmi::report::WedgeMember::E2), "identText1"},
            {memberOf(wedge, hmi::report::WedgeMember::E4), "identText3"},
        };
        for (const auto& [member, name] : expected) {
            // The member's name serves as the failure message, so a null result says which
            // designation did not resolve.
            QVERIFY2(member, name);
            QCOMPARE(member->objectName(), QLatin1String(name));
        }
        // The name alone would not tell which node a member hangs on, so the parent is checked
        // too, by address.
        QCOMPARE(memberOf(part, hmi::report::PartMember::P4)->parentParam(), &part);
        QCOMPARE(memberOf(wedge, hmi::report::WedgeMember::E4)->parentParam(), &wedge);
    }

    // The identification rows: the inspection's rate, its steps as the scope's scan kinds
    // ask, one numbered row per probe and one per wedge, a wedge of kind 0 under its
    // kind's own caption.
    void probeWedgeTable_data()
    {
        // A wedge kind of -1 leaves the wedges as the new file has them; 0 and 2 are set on the
        // wedge of each probe before the scope is built.
        QTest::addColumn<bool>("wholeFile");
        QTest::addColumn<int>("wedgeKind");
        QTest::newRow("all scans") << true << -1;
        QTest::newRow("one scan: no steps") << false << -1;
        QTest::newRow("wedge of kind 0") << true << 0;
        QTest::newRow("wedge of kind 2") << true << 2;
    }
    void probeWedgeTable()
    {
        QFETCH(bool, wholeFile);
        QFETCH(int, wedgeKind);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::ConfigNode* config = file->config();
        if (wedgeKind >= 0) {
            for (hmi::param::Param* element : config->probes()->children())
                dynamic_cast<hmi::model::ProbeNode*>(element)->wedge()->wedgeMode.setValue(
                    hmi::param::WedgeKind(wedgeKind));
        }
        const QString scanName = wholeFile ? QString() : config->scans()->children().value(0)->objectName();
        ReportGenerator generator(file->objectName(), scanName);
        // Has to come before probeWedgeTable, which draws on the probe names and the scan kind
        // flags gathered here.
        QVERIFY(generator.prepareScope());
        const ReportTable table = generator.probeWedgeTable();

        const hmi::model::InspectionNode& inspection = *config->inspection();
        using hmi::report::InspectionMember;
        using hmi::report::memberOf;
        // The expected rows are worked out from the model in the table's order: inspection rows,
        // then the probes, then the wedges.
        QVector<ReportRow> expected;
        for (const auto& [member, wanted] :
             {std::pair{InspectionMember::H13, true}, std::pair{InspectionMember::H9, generator.hasKind0or1Scan()},
              std::pair{InspectionMember::H10, generator.hasKind2or3Scan()}}) {
            hmi::param::Param* node = memberOf(inspection, member);
            // Two conditions must meet: the scope asks for the member, and the member is active in
            // the model. The first is fixed at true for H13.
            if (wanted && node->isSelfActive())
                expected.append(ReportRow{QString(), {node}});
        }
        QVERIFY(!generator.probeNames().isEmpty());
        // Kept apart until the loop ends, because the wedges follow after all probes: with two
        // probes the order is Probe 1, Probe 2, Wedge 1, Wedge 2.
        QVector<ReportRow> wedgeRows;
        for (const QString& name : generator.probeNames()) {
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(config->probes()->child(name));
            QVERIFY(probe);
            // Probe numbers count from 0 in the model and from 1 on paper, so probe 0 is printed
            // as "Probe 1".
            const QString number = QString::number(probe->probeNumber()->value() + 1);
            expected.append(ReportRow{QStringLiteral("Probe ") + number,
                                      {memberOf(*probe, hmi::report::ProbeMember::D3),
                                       memberOf(*probe, hmi::report::ProbeMember::D4)}});
            const hmi::model::WedgeNode& wedge = *probe->wedge();
            if (wedgeKind >= 0)
                QCOMPARE(int(wedge.wedgeMode.value()), wedgeKind);
            // For kind 0 the row has an empty label, so rowTexts fills in the parameter's own
            // label. Other kinds get the wedge number and two identification texts, E4 before E2.
            if (int(wedge.wedgeMode.value()) == 0)
                wedgeRows.append(ReportRow{QString(), {memberOf(wedge, hmi::report::WedgeMember::WT)}});
            else
                wedgeRows.append(ReportRow{QStringLiteral("Wedge ") + number,
                                           {memberOf(wedge, hmi::report::WedgeMember::E4),
                                            memberOf(wedge, hmi::report::WedgeMember::E2)}});
        }
        expected += wedgeRows;
        // The sizes are compared first, so the loop cannot index past the end of either table.
        QCOMPARE(table.size(), expected.size());
        for (int row = 0; row < table.size(); ++row) {
            QCOMPARE(table.at(row).label, expected.at(row).label);
            QCOMPARE(table.at(row).params, expected.at(row).params);
        }
        if (!wholeFile) {
            // A report of one scan leaves the kind flags alone: no step rows.
            QVERIFY(!generator.hasKind0or1Scan() && !generator.hasKind2or3Scan());
        }
        // The last row, a wedge's, has both texts: a wedge of kind 0 its kind's caption and
        // name, the others their number and identification.
        QString value;
        QString label;
        QVERIFY(ReportGenerator::rowTexts(table.last(), value, label));
        QVERIFY(!label.isEmpty());
        QVERIFY(!value.isEmpty());
    }

    // The part's rows in their order, the velocities in one labelled row, the current
    // item's kind last; rows of members that do not apply are left out.
    void partTable()
    {
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        const hmi::model::PartNode& part = *file->config()->part();
        using hmi::report::PartMember;
        using hmi::report::memberOf;
        // partTable is called without prepareScope: it takes its rows from the file's part and
        // needs neither scans nor probes.
        ReportGenerator generator(file->objectName(), QString());
        const ReportTable table = generator.partTable();
        QVERIFY(table.size() >= 2);
        QCOMPARE(table.at(0).params, QVector<hmi::param::Param*>{memberOf(part, PartMember::P1)});
        QCOMPARE(table.at(1).label, QStringLiteral("Velocities"));
        QCOMPARE(table.at(1).params,
                 (QVector<hmi::param::Param*>{memberOf(part, PartMember::P7), memberOf(part, PartMember::P8)}));
        // P1 and the velocities make up the two fixed rows. The rest depends on which members are
        // active, plus the current item's kind, so the table has between 3 and 6 rows.
        QVector<hmi::param::Param*> rest;
        for (PartMember member : {PartMember::P14, PartMember::P16, PartMember::P17})
            if (memberOf(part, member)->isSelfActive())
                rest.append(memberOf(part, member));
        rest.append(&part.currentItem()->kind);
        QCOMPARE(table.size(), 2 + rest.size());
        for (int row = 0; row < rest.size(); ++row) {
            // Apart from the velocities, the rows carry no label of their own and are printed
            // under the label of their parameter.
            QVERIFY(table.at(2 + row).label.isEmpty());
            QCOMPARE(table.at(2 + row).params, QVector<hmi::param::Param*>{rest.at(row)});
        }
    }

    // The file block's columns: the part setting or the report file first, the file, with
    // the summary the container's counts and two inspection settings, the date last.
    void fileBlockColumns_data()
    {
        // countA is the expected text under "Format" and countB that under "Data format". A null
        // countB means that the row has no such column and nothing is compared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("countA");
        QTest::addColumn<QString>("countB");
        // The second heading is left empty here and filled in by the test body, since it is the
        // same for all rows.
        const QStringList summaryHeadings{QStringLiteral("Drawing"), QString(), QStringLiteral("Format"),
                                          QStringLiteral("Free text 3"), QStringLiteral("Free text 5"),
                                          QStringLiteral("Date")};
        // A recording has one column more, "Data format", which moves the columns after it one
        // place to the right.
        const QStringList dataHeadings{QStringLiteral("Drawing"), QString(), QStringLiteral("Format"),
                                       QStringLiteral("Data format"), QStringLiteral("Free text 3"),
                                       QStringLiteral("Free text 5"), QStringLiteral("Date")};
        QTest::newRow("new configuration: no container") << "new" << true << summaryHeadings << "-" << QString();
        QTest::newRow("saved configuration") << "saved" << true << summaryHeadings << "10" << QString();
        QTest::newRow("details only") << "saved" << false
                                      << QStringList{QStringLiteral("Report file"), QString(), QStringLiteral("Date")}
                                      << QString() << QString();
        QTest::newRow("recording") << "data" << true << dataHeadings << "10" << "1";
    }
    void fileBlockColumns()
    {
        QFETCH(QString, kind);
        QFETCH(bool, summary);
        QFETCH(QStringList, headings);
        QFETCH(QString, countA);
        QFETCH(QString, countB);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        QString stored;
        if (kind == QLatin1String("saved")) {
            // Two texts are set before saving, in a block of their own that drops the locker
            // before the file is written.
            stored = outputPath(QStringLiteral("identified.vlcfg"));
            {
                ParamSysLocker locker;
                dynamic_cast<TextLeaf*>(hmi::report::memberOf(*file->config()->part(), hmi::report::PartMember::P4))
                    ->setValue(QStringLiteral("DRW-17"));
                dynamic_cast<TextLeaf*>(
                    hmi::report::memberOf(*file->config()->inspection(), hmi::report::InspectionMember::H5))
                    ->setValue(QStringLiteral("bay 4"));
            }
            // Saving and loading again gives the file a container whose count can be shown; a
            // configuration that was never stored has none and shows a dash.
            file->saveAs(stored, false);
            file->load(stored, false);
        } else if (kind == QLatin1String("data")) {
            stored = sampleDataFile();
            file->load(stored, true);
            QVERIFY(file->hasData());
        }
        ReportGenerator generator(file->objectName(), QString());
        // Only the summary flag decides here whether the block has its long or its short form; no
        // other content is passed.
        generator.setContent({}, nullptr, summary ? hmi::report::reportflags::summary : 0u);
        // The clock is read before and after the call, so that a change of the minute in between
        // does not fail the test; either text is accepted further down.
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const ReportColumns columns = generator.fileBlockColumns();
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        for (const QStringList& column : columns)
            QCOMPARE(column.size(), 2);
        QStringList expectedHeadings = headings;
        // The file's heading is a word a person reads, not the node's name.
        expectedHeadings[1] = QStringLiteral("File");
        QCOMPARE(headingsOf(columns), expectedHeadings);
        QCOMPARE(columns.at(1).at(1), QFileInfo(stored).fileName());
        if (summary) {
            QCOMPARE(columns.at(2).at(1), countA);
            // isNull and not isEmpty: a null text stands for "not compared", while an empty one
            // would still be a value to expect.
            if (!countB.isNull())
                QCOMPARE(columns.at(3).at(1), countB);
        }
        if (kind == QLatin1String("saved") && summary) {
            QCOMPARE(columns.at(0).at(1), QStringLiteral("DRW-17"));
            // Column 4 is "Free text 5" in the layout of a saved configuration; in a recording's
            // layout it would be one further on.
            QCOMPARE(columns.at(4).at(1), QStringLiteral("bay 4"));
        }
        const QString date = columns.last().at(1);
        if (kind == QLatin1String("data")) {
            ParamSysLocker locker;
            // A recording shows when it was acquired, in local time and with seconds. The other
            // kinds show the time of the report, to the minute.
            QCOMPARE(date, file->acquisitionTime()->value().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        } else {
            QVERIFY2(date == before || date == after, qPrintable(date));
        }
    }

    // One column per data source: no name for a source that names none, a fixed text
    // for one whose source is gone; an empty list draws nothing.
    void inspectionListBlock()
    {
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ReportGenerator generator(file->objectName(), QString());
        hmi::model::SourceList* list = nullptr;
        {
            ParamSysLocker locker;
            list = file->config()->inspection()->sourceList();
            // A new file may already have sources, so the list is emptied from its end before the
            // empty case is tried.
            while (list->elementCount() > 0)
                list->removeElement(list->children().last());
        }
        QVERIFY(generator.inspectionListColumns().isEmpty());
        QVERIFY(generator.beginOutput(outputPath(QStringLiteral("sources.pdf"))));
        generator.drawPageHeader();
        const int start = generator.y();
        // An empty list counts as success, so a caller need not tell it apart from a drawn block;
        // the unchanged position shows that no room was taken.
        QVERIFY(generator.drawInspectionListBlock());
        QCOMPARE(generator.y(), start);

        {
            ParamSysLocker locker;
            list->addElement(QStringLiteral("source1"), QString());
            list->addElement(QStringLiteral("source2"), QString());
            auto* gone = dynamic_cast<hmi::model::SourceElement*>(list->children().last());
            QVERIFY(gone);
            // The second element now refers to a name that no source has, unlike the first, which
            // refers to none. The two cases must give different headings.
            gone->source()->setChildName(QStringLiteral("no such source"));
        }
        // The same generator answered with no columns before, so the list is read from the model
        // at each call and not remembered.
        const ReportColumns columns = generator.inspectionListColumns();
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(0).value(0), QString());
        QCOMPARE(columns.at(1).value(0), QStringLiteral("(not found)"));
        // The cell below the heading says in words that the element has no source, so its column
        // is not blank although its heading is.
        QCOMPARE(columns.at(0).value(1), QLatin1String(hmi::model::SourceElement::noSourceLabel));
        QVERIFY(generator.drawInspectionListBlock());
        QVERIFY(generator.y() > start);
        generator.drawFooter(true);
        QVERIFY(generator.endOutput());
        QVERIFY(pageText(outputPath(QStringLiteral("sources.pdf")), 1).contains(QStringLiteral("(not found)")));
    }

    // The report of a recording by report content: page 1 headed by the version and the
    // recorded text and identifying the recording; the 3D pictures open the details, on a
    // page of their own after the summary, right below the sheet picture without it.
    void reportOfARecording_data()
    {
        // The picture counts add up from one sheet picture, two 3D pictures with the details and
        // one layout picture with the summary: 1 + 2 + 1 = 4 for both, 1 + 1 = 2 for the summary,
        // 1 + 2 = 3 for the details.
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("pictures");
        // With the summary, the layout block's picture (blank without one) is one more.
        QTest::newRow("summary and details") << 0 << 3 << 4;
        QTest::newRow("summary only") << 1 << 2 << 2;
        QTest::newRow("details only") << 2 << 2 << 3;
    }
    void reportOfARecording()
    {
        QFETCH(int, content);
        QFETCH(int, pages);
        QFETCH(int, pictures);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        file->load(sampleDataFile(), true);
        QString recorded;
        {
            ParamSysLocker locker;
            // Read from the loaded file, so the expected heading follows the sample data and no
            // text is fixed here.
            recorded = file->acquisitionHostText()->value();
            hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
            QVERIFY(prefs);
            // The mode first: choosing a mode presets the options.
            prefs->childAs<hmi::param::MigratedChoiceLeaf>("reportMode")->setValue(hmi::param::PrefsMigratedEnum(content));
            for (int number = 1; number <= 10; ++number)
                prefs->reportSection(number)->setValue(true);
        }
        QVERIFY(!recorded.isEmpty());
        QPixmap sheet(300, 200);
        sheet.fill(Qt::darkGreen);
        QPixmap first(200, 100);
        first.fill(Qt::darkBlue);
        QPixmap second(200, 150);
        second.fill(Qt::darkRed);
        const QString pdf = outputPath(QStringLiteral("recording-%1.pdf").arg(content));
        ReportGenerator generator(file->objectName(), QString());
        // The same path as in use: the preferences become a flag word, and setContent passes it to
        // the run. The pictures and flags have to be set before generate.
        uint flags = 0;
        ReportGenerator::readOptions(flags);
        generator.setPixmaps(QPixmap(), sheet, first, second);
        generator.setContent({}, nullptr, flags);
        QVERIFY(generator.generate(pdf));
        QVERIFY(toolOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("(letter)")));
        QCOMPARE(pageCount(pdf), pages);
        const QStringList images =
            toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n', Qt::SkipEmptyParts);
        // The listing begins with two title lines, which are taken off to get the number of
        // pictures.
        QCOMPARE(images.size() - 2, pictures);
        const QString text = pageText(pdf, 1);
        QVERIFY2(text.contains(QStringLiteral("Version 3.19.4 - recorded on ") + recorded), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("plate-sdh.vldata")));
        // The summary's file block shows the container's counts, the details' alone names
        // the report instead.
        QCOMPARE(text.contains(QStringLiteral("Data format")), content != 2);
        // The last page's own number stands in the footer with "Last", so the footer was drawn
        // after the page count had settled.
        QVERIFY(pageText(pdf, pages).contains(QStringLiteral("Page %1 - Last").arg(pages)));
        // Page 1's summary blocks under the sheet picture, with the summary only.
        QCOMPARE(text.contains(QStringLiteral("Layout")), content != 2);
        QCOMPARE(text.contains(QStringLiteral("Encoded axes")), content != 2);
        // The details in their order, then the failing checks at the end.
        QString details;
        // With both contents page 1 belongs to the summary, so the details are gathered from page
        // 2 on. Otherwise the search covers the whole report.
        for (int page = content == 0 ? 2 : 1; page <= pages; ++page)
            details += pageText(pdf, page);
        // This list holds for the summary alone, which has none of the detail sections but still
        // ends with the failing checks.
        QStringList sections{QStringLiteral("Failing checks")};
        if (content != 1) {
            sections = QStringList{QStringLiteral("Inspection"), QStringLiteral("Part"), QStringLiteral("Probe Probe"),
                                   QStringLiteral("Wedge Probe"), QStringLiteral("Scan ")};
            if (content == 0)
                sections << QStringLiteral("Probe setup");
            // Asked of the generator after the run, as whether these settings are printed depends
            // on the recording's encoder mode.
            if (generator.encoderMode1or2())
                sections << QStringLiteral("Encoder settings");
            sections << QStringLiteral("Failing checks");
        }
        // Each search starts behind the previous hit, so the sections must appear in this order
        // and not merely somewhere. A missing one gives -1, which is below any start and fails.
        int from = 0;
        for (const QString& section : sections) {
            const int at = details.indexOf(section, from);
            QVERIFY2(at >= from, qPrintable(section));
            from = at + section.size();
        }
        // The loop above can only show that a section is there; this also shows that "Probe setup"
        // is absent when the summary and the details are not both asked for.
        QCOMPARE(details.contains(QStringLiteral("Probe setup")), content == 0);
        for (int page = 1; page <= pages; ++page) {
            const QStringList footer{QFileInfo(pdf).fileName(), QStringLiteral("Page"), QString::number(page),
                                     QStringLiteral("-"), QStringLiteral("Last")};
            // The margin check of the long table test again, now for whole reports with their
            // pictures and blocks.
            for (const QString& word : wordsReachingBelow(pdf, page, marginInPoints(generator.pageHeight())))
                QVERIFY2(footer.contains(word), qPrintable(word));
        }
    }

    void cleanupTestCase()
    {
        // The pages stay beside the test output as pictures for a person to look at.
        for (const QString& pdf : QDir(m_folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            // At 60 dots per inch a letter page becomes 510 by 660 pixels. pdftoppm adds page
            // number and extension to the base name. The exit code is not looked at, so a missing
            // tool costs the pictures and not the test result.
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                           m_folder.filePath(pdf), m_folder.filePath(QFileInfo(pdf).baseName())});
        }
    }
};

// Supplies main with the application object that the fonts and pixmaps in these tests need. The
// moc file is included after it because a class with Q_OBJECT in a .cpp file has its generated
// code compiled in the same file.
QTEST_MAIN(TestReportGenerator)
#include "tst_reportgenerator.moc"
