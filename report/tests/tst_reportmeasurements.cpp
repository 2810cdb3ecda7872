// The report's per-view tables on views and cursors made through the state model: the
// measurement table of a view (columns by view kind, lines by cursor kind, difference
// lines, columns the encoder and the scan leave out) and the cursor table of page 1
// (which cursors it lists, the cells of its layouts, gates that do not measure, freehand
// extents, pair views); and both in a whole report as a reader sees it.

#include "report/reportgenerator.h"
#include "report/reportdesignations.h"
#include "report/reporttexts.h"
#include "report/tests/reporttestsupport.h"

#include "model/config/encodersetupnode.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/tests/cursortestsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using hmi::report::ReportColumns;
using hmi::report::ReportGenerator;
using hmi::report::ViewEntry;
using namespace cursortest;

namespace {

QString placeholder()
{
    return hmi::report::reportText(hmi::report::Placeholder);
}

// A cursor of the view "view1" that holds readings: placed, with its points.
CursorNode* placedCursor(Scene& scene, int kind, int points)
{
    CursorNode* cursor = addCursor(scene, kind, points);
    ParamSysLocker locker;
    cursor->placed.setValue(true);
    return cursor;
}

ViewEntry entryOf(int kind, const QList<CursorNode*>& cursors)
{
    ViewEntry entry;
    entry.viewName = QStringLiteral("view1");
    entry.kind = kind;
    for (const CursorNode* cursor : cursors)
        entry.cursorNames << cursor->objectName();
    return entry;
}

void setScanX(CursorNode* cursor, double x)
{
    ParamSysLocker locker;
    CursorUpdateScope scope(*cursor, 0);
    static_cast<LinkableDoubleLeaf*>(cursor->point(0)->scanPoint->source(0))->setValue(x);
}

QStringList headings(const ReportColumns& table)
{
    QStringList names;
    for (const QStringList& column : table)
        names << column.first();
    return names;
}

} // namespace

class TestReportMeasurements : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    // The columns of a view's table by its kind, after the columns that do not apply are
    // left out: the step without an encoder, the scan position with one, the index
    // position only in encoder mode 2; the mode value, the leg and the part depth by the
    // scan's flags. A kind without a layout has no table.
    void columnsByViewKind_data()
    {
        QTest::addColumn<int>("viewKind");
        QTest::addColumn<int>("encoderMode");
        QTest::addColumn<QStringList>("scanFlags"); // designations switched on
        QTest::addColumn<QStringList>("names");     // after the caption column
        const QStringList none;
        QTest::newRow("A") << 0 << 0 << none
                           << QStringList{"Scan", "Index", "Depth", "Angle", "Sound path", "Gate amplitude", "Extent"};
        QTest::newRow("B, no flags") << 1 << 0 << none << QStringList{"Scan", "Index", "Depth", "Amplitude"};
        QTest::newRow("B, value group on")
            << 30 << 0 << QStringList{"N4f"}
            << QStringList{"Scan", "Index", "Depth", "Amplitude", "Leg", "Part depth", "Mode value"};
        QTest::newRow("B, second flag")
            << 30 << 0 << QStringList{"N3a"} << QStringList{"Scan", "Index", "Depth", "Amplitude", "Leg", "Part depth"};
        QTest::newRow("B, first flag")
            << 1 << 0 << QStringList{"N2a"} << QStringList{"Scan", "Index", "Depth", "Amplitude", "Leg", "Part depth"};
        QTest::newRow("C, no encoder") << 14 << 0 << none << QStringList{"Depth", "Step", "Amplitude"};
        QTest::newRow("C, encoder mode 1") << 7 << 1 << none << QStringList{"Depth", "Scan position", "Amplitude"};
        QTest::newRow("C, encoder mode 2")
            << 41 << 2 << none << QStringList{"Depth", "Scan position", "Index position", "Amplitude"};
        QTest::newRow("D") << 16 << 0 << none << QStringList{"Index", "Step", "Amplitude"};
        QTest::newRow("E") << 2 << 2 << none
                           << QStringList{"Scan", "Index", "Depth", "Scan position", "Index position", "Angle", "Amplitude"};
        QTest::newRow("F") << 31 << 0 << none << QStringList{"Scan", "Index", "Depth", "Step", "Gate amplitude"};
        QTest::newRow("no layout") << 3 << 0 << none << QStringList();
        QTest::newRow("focal laws, no layout") << 17 << 0 << none << QStringList();
        QTest::newRow("past the kinds") << 42 << 0 << none << QStringList();
    }
    void columnsByViewKind()
    {
        QFETCH(int, viewKind);
        QFETCH(int, encoderMode);
        QFETCH(QStringList, scanFlags);
        QFETCH(QStringList, names);
        Scene scene = makeScene();
        CursorNode* cursor = placedCursor(scene, 1, 1);
        {
            ParamSysLocker locker;
            scene.file->config()->encoderSetup()->mode()->setValue(EncoderModeEnum(encoderMode));
            const QHash<QString, hmi::report::ScanMember> flags{{QStringLiteral("N4f"), hmi::report::ScanMember::N4f},
                                                                {QStringLiteral("N3a"), hmi::report::ScanMember::N3a},
                                                                {QStringLiteral("N2a"), hmi::report::ScanMember::N2a}};
            for (auto flag = flags.begin(); flag != flags.end(); ++flag) {
                auto* leaf = dynamic_cast<Leaf*>(hmi::report::memberOf(*scene.scan, flag.value()));
                QVERIFY(leaf);
                leaf->setFromVariant(scanFlags.contains(flag.key()));
                QCOMPARE(leaf->toVariant().toBool(), scanFlags.contains(flag.key()));
            }
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        const ReportColumns table = generator.measurementTable(entryOf(viewKind, {cursor}));
        if (names.isEmpty()) {
            QVERIFY(table.isEmpty());
            return;
        }
        QStringList shown = headings(table);
        QVERIFY(!shown.takeFirst().isEmpty());
        QCOMPARE(shown, names);
        for (const QStringList& column : table)
            QCOMPARE(column.size(), 2);
    }

    // The lines of a view of layout A: a box gives two lines (its two corners), a cursor
    // of kind 1 one; each fills its own quantities, the rest of a line the filler. Cursors
    // without readings give no line, and a view whose cursors give none no table at all.
    void linesOfTheCursors()
    {
        Scene scene = makeScene();
        CursorNode* box = placedCursor(scene, 6, 4);
        CursorNode* point = placedCursor(scene, 1, 1);
        CursorNode* unplaced = addCursor(scene, 1, 1);
        ReportGenerator generator(scene.file->objectName(), QString());
        const ReportColumns table = generator.measurementTable(entryOf(0, {box, unplaced, point}));
        QCOMPARE(table.size(), 8);
        for (const QStringList& column : table)
            QCOMPARE(column.size(), 4);
        QCOMPARE(table[0].mid(1), (QStringList{ReportGenerator::measurementGroupTitle({1, 0}, *box, true),
                                               ReportGenerator::measurementGroupTitle({4, 0}, *box, true),
                                               ReportGenerator::measurementGroupTitle({0, 0}, *point, true)}));
        // Index and Depth hold the box's corners; Scan only the point's line.
        const QString filler;
        for (int column : {2, 3}) {
            QVERIFY(!table[column][1].isEmpty());
            QVERIFY(!table[column][2].isEmpty());
        }
        QCOMPARE(table[1][1], filler);
        QCOMPARE(table[1][2], filler);
        QVERIFY(!table[1][3].isEmpty());
        // The angle and sound path columns: filled by no cursor of these kinds.
        QCOMPARE(table[4].mid(1), (QStringList{filler, filler, filler}));

        // Only cursors without readings: no line, and nothing is drawn.
        const ReportColumns empty = generator.measurementTable(entryOf(0, {unplaced}));
        QCOMPARE(empty[1].size(), 1);
        const QString pdf = QDir::current().filePath(QStringLiteral("nothing.pdf"));
        QVERIFY(generator.beginOutput(pdf));
        int y = 100;
        int height = -1;
        QVERIFY(generator.drawViewMeasurementTable(entryOf(0, {unplaced}), generator.pageWidth(), height, 0, y));
        QCOMPARE(height, 0);
        QVERIFY(generator.endOutput());
    }

    // Difference lines: between cursors of one kind (11 counts as 1), each pair once with
    // the earlier first; a cursor kept out of pairs is never first; two of kind 11 alone
    // make none.
    void differenceLines_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QList<bool>>("references");
        QTest::addColumn<QStringList>("pairs"); // "a-b" by position in the list
        const QList<bool> free{false, false, false};
        QTest::newRow("two of kind 1") << QList<int>{1, 1} << free << QStringList{"0-1"};
        QTest::newRow("kinds 1 and 11") << QList<int>{1, 11} << free << QStringList{"0-1"};
        QTest::newRow("kinds 11 and 1") << QList<int>{11, 1} << free << QStringList{"0-1"};
        QTest::newRow("three of kind 1") << QList<int>{1, 1, 1} << free << QStringList{"0-1", "0-2", "1-2"};
        QTest::newRow("two of kind 11") << QList<int>{11, 11} << free << QStringList();
        QTest::newRow("kinds 1 and 3") << QList<int>{1, 3} << free << QStringList();
        QTest::newRow("two of kind 3") << QList<int>{3, 3} << free << QStringList{"0-1"};
        QTest::newRow("first a reference") << QList<int>{1, 1} << QList<bool>{true, false} << QStringList();
        QTest::newRow("second a reference") << QList<int>{1, 1} << QList<bool>{false, true} << QStringList{"0-1"};
    }
    void differenceLines()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QList<bool>, references);
        QFETCH(QStringList, pairs);
        Scene scene = makeScene();
        QList<CursorNode*> cursors;
        for (int i = 0; i < kinds.size(); ++i) {
            cursors << placedCursor(scene, kinds[i], 1);
            ParamSysLocker locker;
            cursors.last()->locked.setValue(references[i]);
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        const ReportColumns table = generator.measurementTable(entryOf(0, cursors));
        QStringList expected;
        for (const QString& pair : pairs) {
            CursorNode* a = cursors[pair.section('-', 0, 0).toInt()];
            CursorNode* b = cursors[pair.section('-', 1, 1).toInt()];
            expected << ReportGenerator::measurementGroupTitle({0, 0}, *a, false) + QStringLiteral(" - ")
                            + ReportGenerator::measurementGroupTitle({0, 0}, *b, false);
        }
        QCOMPARE(table[0].mid(1 + cursors.size()), expected);
    }

    // A difference cell: A - B with A's decimals and unit; the placeholder, not the
    // filler, where one of the two has no value.
    void differenceCells()
    {
        Scene scene = makeScene();
        CursorNode* a = placedCursor(scene, 1, 1);
        CursorNode* b = placedCursor(scene, 1, 1);
        setScanX(a, 0.5);
        setScanX(b, 2.25);
        {
            ParamSysLocker locker;
            b->measurementEnabled.setValue(false);
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        const ReportColumns table = generator.measurementTable(entryOf(0, {a, b}));
        QCOMPARE(table[0].size(), 4);
        ParamSysLocker locker;
        auto* x = dynamic_cast<Leaf*>(a->point(0)->scanPoint->source(0));
        auto* other = dynamic_cast<Leaf*>(b->point(0)->scanPoint->source(0));
        const QString difference =
            QString::number(x->toVariant().toDouble() - other->toVariant().toDouble(), 'f', x->decimals());
        QVERIFY(difference.startsWith('-'));
        QCOMPARE(table[1][3], difference + hmi::report::reportText(hmi::report::CaptionSeparator)
                                  + hmi::labelTableText(x->unit(), false));
        // The gate amplitude: b's record is off.
        QCOMPARE(table[6][3], placeholder());
        // Cells no descriptor of kind 1 fills stay filler.
        QCOMPARE(table[4][3], QString());
    }

    // The cursor table's lines: which cursors it lists and what each cell layout shows.
    void cursorTable_data()
    {
        QTest::addColumn<int>("viewKind");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<QStringList>("cells"); // per line, the four value cells as "c" (a value), "" or "-"
        QTest::newRow("layout 2") << 27 << QList<int>{1} << true << true << QStringList{"|c||c"};
        QTest::newRow("layout 1") << 7 << QList<int>{1} << true << true << QStringList{"c|c|c|"};
        QTest::newRow("layout 4") << 16 << QList<int>{1} << true << true << QStringList{"c|c||"};
        QTest::newRow("not placed") << 2 << QList<int>{1, 11} << false << true << QStringList();
        QTest::newRow("boxes never") << 0 << QList<int>{6, 7} << true << true << QStringList();
        QTest::newRow("kinds 13 and 14 always, not measuring")
            << 1 << QList<int>{13, 14} << false << false << QStringList{"-|-|-|-", "-|-|-|-"};
        QTest::newRow("gate not measuring") << 1 << QList<int>{5} << true << false << QStringList{"-|-|-|-"};
        QTest::newRow("gate measuring") << 30 << QList<int>{5} << true << true << QStringList{"c|c|c|c"};
        QTest::newRow("path gate measuring") << 0 << QList<int>{14} << false << true << QStringList{"c|c|c|c"};
        QTest::newRow("value gate measuring") << 0 << QList<int>{13} << false << true << QStringList{"c||c|c"};
        QTest::newRow("gate in another layout") << 2 << QList<int>{5} << true << false << QStringList{"c|c|c|c"};
        QTest::newRow("no layout") << 3 << QList<int>{1} << true << true << QStringList{"|||"};
    }
    void cursorTable()
    {
        QFETCH(int, viewKind);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, placed);
        QFETCH(bool, measuring);
        QFETCH(QStringList, cells);
        Scene scene = makeScene();
        QList<CursorNode*> cursors;
        for (int kind : kinds) {
            cursors << addCursor(scene, kind, kind == 5 || kind == 6 || kind == 7 ? (kind == 5 ? 2 : 4) : 1);
            ParamSysLocker locker;
            cursors.last()->placed.setValue(placed);
            cursors.last()->measurementEnabled.setValue(measuring);
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        const ViewEntry entry = entryOf(viewKind, cursors);
        const ReportColumns table = generator.cursorTableColumns({entry});
        QCOMPARE(table.size(), 5);
        QCOMPARE(table[0].size(), 1 + cells.size());
        const QString caption = generator.viewCaption(entry);
        for (int line = 0; line < cells.size(); ++line) {
            // The cursor by the name its views show.
            QCOMPARE(table[0][line + 1], caption + QStringLiteral(" / ") + cursors[line]->primaryTextLeaf.value());
            QVERIFY(!table[0][line + 1].endsWith(cursors[line]->objectName()));
            QStringList shown;
            for (int k = 1; k <= 4; ++k) {
                const QString cell = table[k][line + 1];
                shown << (cell.isEmpty() ? QString() : cell == placeholder() ? QStringLiteral("-") : QStringLiteral("c"));
            }
            QCOMPARE(shown.join('|'), cells[line]);
        }
        // Nothing listed: nothing drawn, and the result is true.
        if (cells.isEmpty()) {
            int height = -1;
            QVERIFY(generator.drawCursorTable({entry}, 400, height, 0, 100));
            QCOMPARE(height, 0);
        }
    }

    // A view without a scan has no caption and its cursors are left out; an empty list
    // lists nothing.
    void cursorTableLeavesOutViewsWithoutCaption()
    {
        Scene scene = makeScene(false);
        CursorNode* cursor = placedCursor(scene, 1, 1);
        ReportGenerator generator(scene.file->objectName(), QString());
        QCOMPARE(generator.cursorTableColumns({entryOf(2, {cursor})})[0].size(), 1);
        QCOMPARE(generator.cursorTableColumns({})[0].size(), 1);
    }

    // A freehand cursor shows its extent along the view's two axes, never negative,
    // whichever of its points comes first.
    void freehandExtent_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("first point lower") << false;
        QTest::newRow("first point higher") << true;
    }
    void freehandExtent()
    {
        QFETCH(bool, reversed);
        Scene scene = makeScene();
        CursorNode* cursor = nullptr;
        {
            ParamSysLocker locker;
            const StylePair styles(StyleHandle(StyleKind::XAxis), StyleHandle(StyleKind::ZAxis), false, false, false);
            cursor = new CursorNode(scene.worker->itemsA, QStringLiteral("freehand"), -1, 4, styles,
                                    QStringLiteral("view1"));
            cursor->pointCount.setCount(2u);
            cursor->placed.setValue(true);
            const double along[2] = {reversed ? 30.0 : 10.0, reversed ? 10.0 : 30.0};
            const double down[2] = {reversed ? 40.0 : 5.0, reversed ? 5.0 : 40.0};
            for (int i = 0; i < 2; ++i) {
                CursorUpdateScope scope(*cursor, i);
                cursor->point(i)->setPosition(along[i] / 10.0, 0.0, down[i] / 10.0);
            }
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        const ReportColumns table = generator.cursorTableColumns({entryOf(2, {cursor})});
        QCOMPARE(table[0].size(), 2);
        ParamSysLocker locker;
        Leaf* x0 = dynamic_cast<Leaf*>(cursor->styles.first.coordinateLeafOf(cursor->point(0)));
        Leaf* x1 = dynamic_cast<Leaf*>(cursor->styles.first.coordinateLeafOf(cursor->point(1)));
        Leaf* y0 = dynamic_cast<Leaf*>(cursor->styles.second.coordinateLeafOf(cursor->point(0)));
        Leaf* y1 = dynamic_cast<Leaf*>(cursor->styles.second.coordinateLeafOf(cursor->point(1)));
        QVERIFY(x0 && x1 && y0 && y1);
        const double dx = x0->toVariant().toDouble() - x1->toVariant().toDouble();
        const double dy = y0->toVariant().toDouble() - y1->toVariant().toDouble();
        QVERIFY2(dx != 0.0 && dy != 0.0, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(x0->toVariant().toString(), x1->toVariant().toString(), y0->toVariant().toString(), y1->toVariant().toString())));
        QVERIFY((dx < 0) != reversed);
        const QString extent = table[4][1];
        QVERIFY2(extent.contains(QString::number(std::abs(dy), 'f', y0->decimals()) + QStringLiteral(" x ")
                                 + QString::number(std::abs(dx), 'f', x0->decimals())),
                 qPrintable(extent));
        QVERIFY2(!extent.contains(QStringLiteral("-")), qPrintable(extent));
        // The first point's readings as numbers with their units, not the leaves' names.
        for (const auto& [cell, leaf] : {std::pair{table[2][1], y0}, std::pair{table[3][1], x0}}) {
            const QRegularExpressionMatch reading =
                QRegularExpression(QStringLiteral(" - (-?[0-9]+(?:\\.[0-9]+)?) ?mm$")).match(cell);
            QVERIFY2(reading.hasMatch(), qPrintable(cell));
            QVERIFY2(std::abs(reading.captured(1).toDouble() - leaf->toVariant().toDouble()) < 0.01, qPrintable(cell));
        }
    }

    // Pair views (layout 7): two cursors of one class and none of the others give a line
    // of their differences after the second; the distance is that of scan and depth.
    void cursorPairs_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("pairView");
        QTest::newRow("kinds 1, 11 and a freehand") << QList<int>{1, 11, 4} << true;
        QTest::newRow("two of kind 3") << QList<int>{3, 3} << true;
        QTest::newRow("kinds 1 and 3") << QList<int>{1, 3} << false;
        QTest::newRow("three of kind 1") << QList<int>{1, 1, 1} << false;
        QTest::newRow("one of kind 2") << QList<int>{2} << false;
    }
    void cursorPairs()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(bool, pairView);
        Scene scene = makeScene();
        QList<CursorNode*> cursors;
        for (int kind : kinds)
            cursors << placedCursor(scene, kind, kind == 4 ? 2 : 1);
        setScanX(cursors[0], 1.0);
        if (cursors.size() > 1)
            setScanX(cursors[1], 2.5);
        ReportGenerator generator(scene.file->objectName(), QString());
        const ViewEntry entry = entryOf(2, cursors);
        QCOMPARE(generator.isCursorPairView(entry), pairView);
        const ReportColumns table = generator.cursorTableColumns({entry});
        QCOMPARE(table[0].size(), 1 + cursors.size() + (pairView ? 1 : 0));
        if (!pairView)
            return;
        ParamSysLocker locker;
        const QString pairLine = table[0][3];
        QVERIFY2(pairLine.endsWith(cursors[0]->primaryTextLeaf.value() + QStringLiteral(" to ")
                                   + cursors[1]->primaryTextLeaf.value()),
                 qPrintable(pairLine));
        auto* x = dynamic_cast<Leaf*>(cursors[0]->point(0)->scanPoint->source(0));
        const double dx = std::abs(x->toVariant().toDouble()
                                   - dynamic_cast<Leaf*>(cursors[1]->point(0)->scanPoint->source(0))->toVariant().toDouble());
        QVERIFY(dx > 0.0);
        QVERIFY2(table[3][3].contains(QString::number(dx, 'f', x->decimals())), qPrintable(table[3][3]));
        QVERIFY2(table[4][3].startsWith(QStringLiteral("Distance")), qPrintable(table[4][3]));
    }

    // A whole report with the views flag: page 1 lists the cursors of the sheet's views,
    // and the details end with one table per view that has one (a view without a layout
    // does not stop the others), its difference line included; without the flag neither.
    void reportShowsTheTables_data()
    {
        QTest::addColumn<bool>("views");
        QTest::newRow("views") << true;
        QTest::newRow("no views") << false;
    }
    void reportShowsTheTables()
    {
        QFETCH(bool, views);
        Scene scene = makeScene();
        CursorNode* a = placedCursor(scene, 1, 1);
        CursorNode* b = placedCursor(scene, 1, 1);
        setScanX(a, 1.0);
        setScanX(b, 2.0);
        const QList<ViewEntry> entries{entryOf(3, {a}), entryOf(2, {a, b})};
        const QString pdf = QDir::current().filePath(QStringLiteral("report-views.pdf"));
        {
            ReportGenerator generator(scene.file->objectName(), QString());
            uint flags = hmi::report::reportflags::details | hmi::report::reportflags::inspection;
            if (views)
                flags |= hmi::report::reportflags::views;
            generator.setContent(entries, nullptr, flags);
            QVERIFY(generator.generate(pdf));
        }
        const QString text = reporttest::pageText(pdf);
        const QString pairTitle = a->primaryTextLeaf.value() + QStringLiteral(" - ") + b->primaryTextLeaf.value();
        const int listed = text.indexOf(QStringLiteral(" / ") + a->primaryTextLeaf.value());
        const int pair = text.indexOf(pairTitle);
        QCOMPARE(listed >= 0, views);
        QCOMPARE(pair >= 0, views);
        if (!views)
            return;
        // The cursor table before the details, the measurement table after the inspection
        // section.
        const int inspection = text.indexOf(hmi::report::reportText(hmi::report::InspectionTitle), listed);
        QVERIFY(inspection > listed);
        QVERIFY(pair > inspection);
        QProcess pictures;
        pictures.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                                                    QDir::current().filePath(QStringLiteral("report-views"))});
        QVERIFY(pictures.waitForFinished(60000));
        QCOMPARE(pictures.exitCode(), 0);
    }
};

QTEST_MAIN(TestReportMeasurements)
#include "tst_reportmeasurements.moc"
