// The report's annotation table on annotations made through the state model: its columns
// and rows, what it draws and leaves out, the parts of a table wider than the page (each
// beginning with the names, every column in some part, each part as wide as the page),
// and the PDF as a reader sees it.

#include "annotations/tests/annotationtesting.h"

#include "report/reportgenerator.h"
#include "report/reporttexts.h"
#include "report/tests/reporttestsupport.h"

#include <QPainter>
#include <QProcess>
#include <QtTest>

using namespace annotationtest;
using hmi::report::AnnotationColumn;
using hmi::report::AnnotationTableColumns;
using hmi::report::ReportGenerator;

namespace {

const QString nameHeading()
{
    return hmi::report::reportText(hmi::report::AnnotationNameHeading);
}

// Columns titled "c1", "c2", ... after the name column, one cell each.
AnnotationTableColumns numberedColumns(int count)
{
    AnnotationTableColumns columns{{QString(), nameHeading(), {QStringLiteral("zone1")}}};
    for (int i = 1; i < count; ++i)
        columns.append({QStringLiteral("group"), QStringLiteral("c%1").arg(i), {QStringLiteral("v%1").arg(i)}});
    return columns;
}

} // namespace

class TestReportAnnotations : public AnnotationFixture
{
    Q_OBJECT

private:
    // The tables' annotation list, with ids as the sheet gives them.
    struct Annotations
    {
        Scene scene;
        QStringList ids;
    };
    Annotations makeAnnotations()
    {
        Annotations made{makeScene(), {}};
        const MixedAnnotations annotations = addMixedAnnotations(made.scene);
        annotations.first->setUserText(QStringLiteral("crack"), 0);
        for (const QString& name : MixedAnnotations::names())
            made.ids << made.scene.file->objectName() + QLatin1Char('/') + name;
        return made;
    }

private slots:
    // The columns: the names, then those the preferences show, titled by their flags and
    // grouped by the flags' groups; one row per annotation of the list, the gate left out;
    // the annotation whose view has gone keeps its row with an empty view cell; every
    // column as long as the names.
    void columnsAndRows()
    {
        Annotations made = makeAnnotations();
        showColumns({QStringLiteral("viewName"), QStringLiteral("cursorType"), QStringLiteral("evalAmplitude1"),
                     QStringLiteral("customColumn1")});
        ReportGenerator generator(made.scene.file->objectName(), QString());
        AnnotationTableColumns columns;
        generator.buildAnnotationColumns(columns);
        generator.fillAnnotationRows(made.ids, columns);
        QVERIFY(ReportGenerator::padAnnotationColumns(columns));
        QStringList titles;
        QStringList groups;
        for (const AnnotationColumn& column : qAsConst(columns)) {
            titles << column.title;
            groups << column.group;
            QCOMPARE(column.cells.size(), 3);
        }
        QCOMPARE(titles, (QStringList{nameHeading(), labelOf(QStringLiteral("viewName")),
                                      labelOf(QStringLiteral("cursorType")), labelOf(QStringLiteral("evalAmplitude1")),
                                      labelOf(QStringLiteral("customColumn1"))}));
        QCOMPARE(groups, (QStringList{QString(), groupLabelOf(QStringLiteral("viewName")),
                                      groupLabelOf(QStringLiteral("cursorType")),
                                      groupLabelOf(QStringLiteral("evalAmplitude1")),
                                      groupLabelOf(QStringLiteral("customColumn1"))}));
        QCOMPARE(columns.at(0).cells, (QStringList{QStringLiteral("zone1"), QStringLiteral("zone2"), QStringLiteral("zone3")}));
        QCOMPARE(columns.at(1).cells, (QStringList{QStringLiteral("A-scan"), QStringLiteral("Top, merged"), QString()}));
        QCOMPARE(columns.at(3).cells, (QStringList{QStringLiteral("80.0%"), QStringLiteral("42.5%"), QStringLiteral("12.0%")}));
        QCOMPARE(columns.at(4).cells, (QStringList{QStringLiteral("crack"), QString(), QString()}));
    }

    // What is drawn: nothing without ids or without an annotation among them (y and the
    // page untouched); the names alone with no column shown.
    void drawnOrNot_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("anyColumn");
        QTest::addColumn<int>("columnCount"); // 0: nothing drawn
        QTest::newRow("no ids") << QStringList() << true << 0;
        QTest::newRow("a gate only") << QStringList{QStringLiteral("gate")} << true << 0;
        QTest::newRow("an id of no element") << QStringList{QStringLiteral("zone9")} << true << 0;
        QTest::newRow("no column shown") << QStringList{QStringLiteral("zone1"), QStringLiteral("zone3")} << false << 1;
        QTest::newRow("two columns shown") << QStringList{QStringLiteral("zone2")} << true << 3;
    }
    void drawnOrNot()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, anyColumn);
        QFETCH(int, columnCount);
        Annotations made = makeAnnotations();
        showColumns(anyColumn ? QStringList{QStringLiteral("viewName"), QStringLiteral("cursorType")} : QStringList());
        QStringList ids;
        for (const QString& name : qAsConst(names))
            ids << made.scene.file->objectName() + QLatin1Char('/') + name;
        ReportGenerator generator(made.scene.file->objectName(), QString());
        QVERIFY(generator.beginOutput(pathOf(QStringLiteral("drawn.pdf"))));
        generator.drawPageHeader();
        const int top = generator.y();
        int height = -1;
        QVERIFY(generator.drawAnnotationSection(&ids, generator.pageWidth(), height, 0, top + 5));
        if (columnCount == 0) {
            QCOMPARE(height, 0);
            QCOMPARE(generator.y(), top);
            QVERIFY(generator.endOutput());
            return;
        }
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        QCOMPARE(height, (2 + names.size()) * pitch);
        QCOMPARE(generator.y(), top + 5 + height);
        QVERIFY(generator.endOutput());
        const QString text = reporttest::pageText(pathOf(QStringLiteral("drawn.pdf")));
        QCOMPARE(text.count(nameHeading()), 1);
        for (const QString& name : qAsConst(names))
            QVERIFY2(text.contains(name), qPrintable(text));
        // Both shown columns' switches sit in one group: one group box, its title once.
        if (columnCount == 3)
            QCOMPARE(text.count(groupLabelOf(QStringLiteral("viewName"))), 1);
    }

    // The widths of a table for the page: stretched when it fits, the name column kept;
    // else parts that each begin with the name column and hold at least one more, each
    // exactly as wide as the page, every column of the table in one of them in order. A
    // column wider than the page, or a name column that leaves no room, still ends.
    void tableLayout_data()
    {
        QTest::addColumn<QVector<int>>("natural");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("parts");
        QTest::newRow("fits") << QVector<int>{60, 30, 40} << 400 << 1;
        QTest::newRow("exactly the page") << QVector<int>{200, 99, 99} << 400 << 1;
        QTest::newRow("twice the page") << QVector<int>{60, 100, 100, 100, 100, 100, 100, 100, 100} << 400 << 3;
        QTest::newRow("the last column does not fit") << QVector<int>{60, 150, 150, 150} << 400 << 2;
        QTest::newRow("a column wider than the page") << QVector<int>{60, 900, 40} << 400 << 2;
        QTest::newRow("two columns wider than the page") << QVector<int>{60, 900, 1000} << 400 << 2;
        QTest::newRow("a name column wider than the page") << QVector<int>{700, 40, 40} << 400 << 2;
    }
    void tableLayout()
    {
        QFETCH(QVector<int>, natural);
        QFETCH(int, width);
        QFETCH(int, parts);
        AnnotationTableColumns columns = numberedColumns(natural.size());
        const AnnotationTableColumns original = columns;
        const hmi::report::AnnotationTableLayout layout = ReportGenerator::annotationTableLayout(columns, natural, width);
        QCOMPARE(layout.partStarts.size(), parts);
        QCOMPARE(layout.widths.size(), columns.size());
        QStringList seen;
        for (int part = 0; part < parts; ++part) {
            const int begin = layout.partStarts.at(part);
            const int end = part + 1 < parts ? layout.partStarts.at(part + 1) : int(columns.size());
            QVERIFY2(end - begin >= 2 || columns.size() == 1, qPrintable(QString::number(part)));
            QCOMPARE(columns.at(begin).title, nameHeading());
            QCOMPARE(columns.at(begin).cells, original.first().cells);
            if (natural.first() < width / 2)
                QCOMPARE(layout.widths.at(begin), natural.first());
            int drawn = end - begin - 1;
            for (int k = begin; k < end; ++k) {
                QVERIFY(layout.widths.at(k) > 0);
                drawn += layout.widths.at(k);
                if (k > begin)
                    seen << columns.at(k).title;
            }
            QCOMPARE(drawn, width);
        }
        QStringList all;
        for (int k = 1; k < original.size(); ++k)
            all << original.at(k).title;
        QCOMPARE(seen, all);
    }

    // A whole report with the annotation flag ends with the annotation table, after the
    // first page's blocks; without the flag the table is not there.
    void reportEndsWithTheTable_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::newRow("annotation flag") << uint(hmi::report::reportflags::annotations);
        QTest::newRow("no annotation flag") << 0u;
    }
    void reportEndsWithTheTable()
    {
        QFETCH(uint, flags);
        Annotations made = makeAnnotations();
        showColumns({QStringLiteral("viewName")});
        const QString pdf = pathOf(QStringLiteral("report.pdf"));
        {
            ReportGenerator generator(made.scene.file->objectName(), QString());
            generator.setContent({}, &made.ids, flags);
            QVERIFY(generator.generate(pdf));
        }
        const QString text = reporttest::pageText(pdf);
        const int heading = text.indexOf(nameHeading());
        QCOMPARE(heading >= 0, flags != 0);
        if (heading < 0)
            return;
        QVERIFY(text.indexOf(hmi::report::reportText(hmi::report::ReportTitle)) < heading);
        QVERIFY(text.indexOf(QStringLiteral("zone3")) > text.indexOf(QStringLiteral("zone1")));
        QVERIFY(text.indexOf(QStringLiteral("zone1")) > heading);
        // Nothing but the footer below the table's last row.
        const QStringList after = text.mid(text.indexOf(QStringLiteral("zone3"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(after.size() <= 3, qPrintable(after.join(QLatin1Char('|'))));
    }

    // A table twice the page width in the PDF: stacked parts 5 pixels apart, each
    // beginning with the name column, every annotation in every part; its pictures stay
    // beside the test's output.
    void wideTableInThePdf()
    {
        Annotations made = makeAnnotations();
        showColumns(columnFlags().keys());
        ReportGenerator generator(made.scene.file->objectName(), QString());
        const QString pdf = pathOf(QStringLiteral("wide.pdf"));
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        const int top = generator.y();
        int height = 0;
        QVERIFY(generator.drawAnnotationSection(&made.ids, generator.pageWidth(), height, 0, top + 5));
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        const int partHeight = (2 + 3) * pitch;
        QCOMPARE((height + 5) % (partHeight + 5), 0);
        const int parts = (height + 5) / (partHeight + 5);
        QVERIFY2(parts >= 2, qPrintable(QString::number(parts)));
        QCOMPARE(generator.y(), top + 5 + height);
        QVERIFY(generator.endOutput());

        const QString text = reporttest::pageText(pdf);
        QCOMPARE(text.count(nameHeading()), parts);
        // Each part's lines begin with the names: the heading, then the three annotations.
        QStringList firstWords;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString word = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            if (word == nameHeading() || word.startsWith(QLatin1String("zone")))
                firstWords << word;
        }
        QStringList expected;
        for (int part = 0; part < parts; ++part)
            expected << nameHeading() << QStringLiteral("zone1") << QStringLiteral("zone2") << QStringLiteral("zone3");
        QCOMPARE(firstWords, expected);
        QProcess pictures;
        pictures.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                                                    QDir::current().filePath(QStringLiteral("report-annotations"))});
        QVERIFY(pictures.waitForFinished(60000));
        QCOMPARE(pictures.exitCode(), 0);
    }
};

QTEST_MAIN(TestReportAnnotations)
#include "tst_reportannotations.moc"
