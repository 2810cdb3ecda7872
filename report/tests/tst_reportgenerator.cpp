// The report's table model and page drawing: column widths and heading spans, shortened
// cell texts, tables that run over several pages, blocks of empty input, picture blocks,
// and the run that writes the PDF under the chosen name only when it is whole.

#include "report/reportgenerator.h"
#include "report/reporttable.h"

#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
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
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString toolOutput(const QString& tool, const QString& pdf)
{
    QProcess process;
    process.start(tool, {pdf});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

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

class TestReportGenerator : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString outputPath(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_folder.setAutoRemove(false);
        qInfo("report output in %s", qPrintable(m_folder.path()));
        documenttest::startModel();
        hmi::model::installRootSection();
    }

    // The details flag follows the options of the preferences and the flags the word held
    // on entry, unless only the summary is asked for.
    void readOptions_data()
    {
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
        struct Tree {
            ~Tree() { documenttest::deinitParamSys(); }
        } tree;
        {
            ParamSysLocker locker;
            hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
            QVERIFY(prefs);
            auto* modeLeaf = prefs->childAs<hmi::param::MigratedChoiceLeaf>("reportMode");
            QVERIFY(modeLeaf);
            modeLeaf->setValue(hmi::param::PrefsMigratedEnum(0));
            for (int number = 1; number <= 10; ++number)
                prefs->reportSection(number)->setValue(optionsOn);
            modeLeaf->setValue(hmi::param::PrefsMigratedEnum(mode));
            QCOMPARE(int(modeLeaf->value()), mode);
        }
        uint flags = entry;
        ReportGenerator::readOptions(flags);
        QCOMPARE(flags, expected);
    }

    void headingWidths_data()
    {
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
        ReportColumns columns;
        for (const QString& heading : headings)
            columns.append(QStringList{heading, QStringLiteral("x")});
        QFETCH(QVector<int>, expected);
        QCOMPARE(ReportGenerator::headingWidths(columns, widths), expected);
    }

    void columnWidths_data()
    {
        QTest::addColumn<ReportColumns>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("natural") << ReportColumns{{"a", "long cell text"}, {"heading", ""}} << 0;
        QTest::newRow("scaled three") << ReportColumns{{"a", "bb"}, {"ccc", "d"}, {"e", "ffffffff"}} << 402;
        QTest::newRow("scaled one") << ReportColumns{{"a", "b"}} << 97;
        QTest::newRow("empty heading") << ReportColumns{{"", ""}, {"x", "y"}} << 200;
    }
    void columnWidths()
    {
        QFETCH(ReportColumns, columns);
        QFETCH(int, width);
        QFont font(QStringLiteral("Sans"));
        font.setPointSize(7);
        const QFontMetrics metrics(font);
        const QVector<int> widths = ReportGenerator::columnWidths(columns, metrics, width);
        QCOMPARE(widths.size(), columns.size());
        if (width == 0) {
            for (int column = 0; column < columns.size(); ++column) {
                int longest = 0;
                for (const QString& cell : columns.at(column))
                    longest = qMax(longest, cell.isEmpty() ? 0 : metrics.horizontalAdvance(cell));
                QCOMPARE(widths.at(column), longest + 5);
            }
        } else {
            // The widths and the gaps between them fill the width exactly.
            QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0) + int(widths.size()) - 1, width);
        }
    }

    void elideToWidth_data()
    {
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
        const QString original = text;
        QFETCH(bool, result);
        QCOMPARE(ReportGenerator::elideToWidth(text, QRect(0, 0, boxWidth, 10), metrics), result);
        if (shortened) {
            QVERIFY(text.endsWith(QStringLiteral("...")));
            QVERIFY(original.startsWith(text.chopped(3)));
            QVERIFY(metrics.boundingRect(text).width() <= boxWidth);
        } else {
            QCOMPARE(text, original);
        }
    }

    // A logo is always a file of the logo folder: the preference gives its name only.
    void logoPathFor_data()
    {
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
        QCOMPARE(path, name.isEmpty() ? QString() : hmi::report::reportLogoFolder() + name);
        QVERIFY(hmi::report::reportLogoFolder().endsWith(QStringLiteral("/logofile/")));
    }

    // A table taller than the rest of the page goes on over the next pages, each part under
    // its own heading row and above the bottom margin, with every row drawn once.
    void longTableContinuesOnNextPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("startAtTop");
        QTest::newRow("below a block") << 150 << false;
        QTest::newRow("at the top of a page") << 150 << true;
    }
    void longTableContinuesOnNextPages()
    {
        QFETCH(int, rows);
        QFETCH(bool, startAtTop);
        const QString pdf = outputPath(QStringLiteral("long-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
        ReportGenerator generator(QStringLiteral("nofile"), QString());
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        int y = generator.y();
        if (!startAtTop) {
            ReportColumns small = numberedTable(2, QStringLiteral("before"));
            int height = 0;
            QVERIFY(generator.drawTable(small, 0, height, 0, y, false, true));
            y = generator.y() + 5;
        }
        ReportColumns columns = numberedTable(rows);
        int height = 0;
        QVERIFY(generator.drawTable(columns, 300, height, 0, y, true, true));
        QVERIFY(generator.y() <= generator.pageHeight() - 30);
        QCOMPARE(y + height, generator.y());
        const int lastPage = generator.pageNumber();
        generator.drawFooter(true);
        QVERIFY(generator.endOutput());

        QVERIFY(lastPage > 1);
        QCOMPARE(pageCount(pdf), lastPage);
        QSet<QString> seen;
        for (int page = 1; page <= lastPage; ++page) {
            const QString text = pageText(pdf, page);
            // A table at the top of page 1 starts there, below a block it moves on only
            // when it does not fit; every part of it has its heading.
            QVERIFY2(text.contains(QStringLiteral("Heading")), qPrintable(QString::number(page)));
            const QRegularExpression cell(QStringLiteral("\\brow(\\d+)\\b"));
            for (auto match = cell.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(0);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen.insert(name);
            }
        }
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
        int height = -1;
        ReportColumns noColumns;
        QVERIFY(generator.drawTable(noColumns, 400, height, 0, y, true, true));
        ReportColumns noCells{QStringList()};
        QVERIFY(generator.drawTable(noCells, 0, height, 0, y, true, true));
        QStringList titleA{QStringLiteral("Title")};
        QStringList titleB{QString()};
        QVERIFY(generator.drawBlockTable(400, height, 0, y, 3, 0, 5, ReportTable(), titleA, titleB));
        QVERIFY(titleA.isEmpty() && titleB.isEmpty());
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
        const int perBlock = (rows + blocks - 1) / blocks;
        QVERIFY(generator.drawBlockTable(600, height, 0, y, blocks, perBlock, 5, table, titleA, titleB));
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        QCOMPARE(height, perBlock * pitch);
        QCOMPARE(y, start + pitch);
        QCOMPARE(generator.y(), start + pitch + perBlock * pitch);
        QVERIFY(generator.endOutput());
        const QString text = pageText(pdf, 1);
        for (int row = 1; row <= rows; ++row)
            QVERIFY(text.contains(QStringLiteral("value%1").arg(row)));
    }

    void addRowAndRowTexts()
    {
        ParamSysLocker locker;
        IntLeaf gain(nullptr, QStringLiteral("gain"), 12);
        TextLeaf name(nullptr, QStringLiteral("name"));
        name.setValue(QStringLiteral("plate"));
        TextLeaf blank(nullptr, QStringLiteral("blank"));
        ReportTable table;
        table.addRow(QStringLiteral("none"), nullptr, nullptr, nullptr, nullptr);
        QVERIFY(table.isEmpty());
        table.addRow(QStringLiteral("pair"), nullptr, &gain, nullptr, &name);
        table.addRow(QString(), &name);
        table.addRow(QStringLiteral("empty"), &blank);
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.at(0).params, (QVector<hmi::param::Param*>{&gain, &name}));

        QString value;
        QString label;
        QVERIFY(ReportGenerator::rowTexts(table.at(0), value, label));
        QCOMPARE(label, QStringLiteral("pair"));
        QCOMPARE(value, QStringLiteral("12, plate"));
        QVERIFY(ReportGenerator::rowTexts(table.at(1), value, label));
        QCOMPARE(label, name.longLabel());
        QCOMPARE(value, QStringLiteral("plate"));
        QVERIFY(ReportGenerator::rowTexts(table.at(2), value, label));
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
        if (emptySecondProbe) {
            scan->secondProbeRef().setValue(QString());
            QVERIFY(scan->secondProbeRef().value().isEmpty());
        }
        if (!result)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report scope: ")));
        ReportGenerator generator(file->objectName(), scanName == QLatin1String("first") ? firstScan : scanName);
        QCOMPARE(generator.prepareScope(), result);
        if (!result)
            return;
        QVERIFY(!generator.probeNames().isEmpty());
        QVERIFY(!generator.probeNames().contains(QString()));
        QStringList probes = generator.probeNames();
        QCOMPARE(probes.removeDuplicates(), 0);
        if (scanName.isEmpty()) {
            QStringList expected;
            for (hmi::param::Param* element : scans->children())
                expected.append(element->objectName());
            QCOMPARE(generator.scanNames(), expected);
            QVERIFY(generator.hasKind0or1Scan() || generator.hasKind2or3Scan());
        } else {
            QCOMPARE(generator.scanNames(), QStringList{firstScan});
            QVERIFY(!generator.hasKind0or1Scan() && !generator.hasKind2or3Scan());
        }
    }

    // The report appears under the chosen name only when it was written whole.
    void generateWritesUnderTheChosenName()
    {
        QPixmap sheet(200, 100);
        sheet.fill(Qt::darkCyan);
        const QString pdf = outputPath(QStringLiteral("report.pdf"));
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report scope: ")));
            ReportGenerator generator(QStringLiteral("nofile"), QString());
            generator.setPixmaps(QPixmap(), sheet, QPixmap(), QPixmap());
            QVERIFY(generator.generate(pdf));
        }
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(QFileInfo::exists(pdf + QStringLiteral(".png")));
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), 0);
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(toolOutput(QStringLiteral("pdfinfo"), pdf).contains(QStringLiteral("(letter)")));
        // Every font is embedded: the last-but-fourth column of the listing says "yes".
        const QStringList fonts = toolOutput(QStringLiteral("pdffonts"), pdf).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts)
            QCOMPARE(font.split(' ', Qt::SkipEmptyParts).value(font.split(' ', Qt::SkipEmptyParts).size() - 5), QStringLiteral("yes"));
        const QString text = pageText(pdf, 1);
        // The footer names the report as chosen, not the file it was written to first.
        QVERIFY(text.contains(QStringLiteral("report.pdf")));
        QVERIFY(!text.contains(QStringLiteral(".part")));
        QVERIFY(text.contains(QStringLiteral("Page 1 - Last")));

        // A second run replaces the first report and leaves no side file behind.
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report scope: ")));
            ReportGenerator again(QStringLiteral("nofile"), QString());
            QVERIFY(again.generate(pdf));
        }
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral(".report.pdf*")}, QDir::Files | QDir::Hidden).size(), 0);
        QCOMPARE(pageCount(pdf), 1);

        ReportGenerator unwritable(QStringLiteral("nofile"), QString());
        const QString missing = outputPath(QStringLiteral("no/such/folder/report.pdf"));
        QVERIFY(!unwritable.generate(missing));
        QVERIFY(!QFileInfo::exists(missing));
        ReportGenerator nothing(QStringLiteral("nofile"), QString());
        QVERIFY(nothing.generate(QString()));
    }

    void cleanupTestCase()
    {
        // The pages stay beside the test output as pictures for a person to look at.
        for (const QString& pdf : QDir(m_folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                           m_folder.filePath(pdf), m_folder.filePath(QFileInfo(pdf).baseName())});
        }
    }
};

QTEST_MAIN(TestReportGenerator)
#include "tst_reportgenerator.moc"
