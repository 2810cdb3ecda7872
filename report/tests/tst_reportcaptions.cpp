// The texts of the report's per-view tables on views and cursors made through the state
// model: view captions by kind, scan and number; the leaves a measurement reads by source
// group and quantity; line titles, quantity names and the quantity lookup.

#include "report/reportgenerator.h"
#include "report/reporttexts.h"

#include "model/state/cursorvariants.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/document/tests/documentfixture.h"

#include <QtTest>

#include <typeinfo>

using hmi::report::MeasurementDescriptor;
using hmi::report::ReportGenerator;
using hmi::report::ViewEntry;
using namespace cursortest;

namespace {

// The number is the place of the scan's entry among its parent's children, counted from 1, so the
// first entry gives 1. The scene must have a scan, as the pointer is followed unchecked. The
// const_cast only satisfies the list's element type; the entry is compared, not changed.
int scanNumberOf(const Scene& scene)
{
    ParamSysLocker locker;
    const Param* entry = scene.scan->entry();
    return int(entry->parentParam()->children().indexOf(const_cast<Param*>(entry))) + 1;
}

} // namespace

// Captions, titles and names are mostly expected as literal text rather than looked up with
// reportText, so a change of wording in the report has to be repeated here.
class TestReportCaptions : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    // A view's caption: its family's text with the scan's number, after the entry's
    // number; the focal-law frame of a scan whose data follow the sound paths is titled
    // as true geometry; no scan or a kind past the table, no caption.
    void captions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("withScan");
        QTest::addColumn<bool>("scanFlag");
        QTest::addColumn<QString>("caption"); // %1 the scan's number
        QTest::newRow("B-scan") << 2 << 0 << true << false << "B-scan (scan %1)";
        // With the scan in first place this row expects "3. C-scan (scan 1)". The next row shows
        // that number 0 drops the prefix instead of printing "0. ".
        QTest::newRow("numbered") << 7 << 3 << true << false << "3. C-scan (scan %1)";
        QTest::newRow("number 0 is none") << 16 << 0 << true << false << "End view (scan %1)";
        QTest::newRow("no class of its own") << 3 << 0 << true << false << "View (scan %1)";
        QTest::newRow("focal laws") << 17 << 0 << true << false << "Focal laws (scan %1)";
        QTest::newRow("focal laws along sound paths") << 17 << 0 << true << true << "True geometry (scan %1)";
        QTest::newRow("last kind") << 41 << 1 << true << false << "1. Merged top view (scan %1)";
        // The entry number is set here on purpose: without a caption the result must be wholly
        // empty, not a lone "3. ".
        QTest::newRow("kind past the table") << 42 << 3 << true << false << "";
        QTest::newRow("negative kind") << -1 << 0 << true << false << "";
        QTest::newRow("no scan") << 2 << 3 << false << false << "";
    }
    void captions()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(bool, withScan);
        QFETCH(bool, scanFlag);
        QFETCH(QString, caption);
        Scene scene = makeScene(withScan);
        if (scanFlag) {
            ParamSysLocker locker;
            scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        ViewEntry entry;
        entry.viewName = QStringLiteral("view1");
        entry.kind = kind;
        entry.number = number;
        // The scan's number is looked up only when a caption is expected, which keeps scanNumberOf
        // away from the scene without a scan.
        const QString expected = caption.isEmpty() ? QString() : caption.arg(scanNumberOf(scene));
        QCOMPARE(generator.viewCaption(entry), expected);
    }

    // Every kind a measurement layout lists has a caption of its family, not the plain one.
    void layoutKindsHaveFamilyCaptions()
    {
        Scene scene = makeScene();
        ReportGenerator generator(scene.file->objectName(), QString());
        const QString plain = QStringLiteral("View (scan %1)").arg(scanNumberOf(scene));
        // The list is written out by hand, so a kind added to a measurement layout must be added
        // here too. Kind 3 is not in it, since the captions test expects the plain text for that
        // kind.
        for (int kind : {0, 9, 1, 30, 14, 28, 21, 37, 41, 7, 25, 36, 40, 16, 29, 20, 2, 8, 4, 5, 6, 24, 26, 18, 22, 31,
                         27, 23}) {
            ViewEntry entry;
            entry.viewName = QStringLiteral("view1");
            entry.kind = kind;
            const QString caption = generator.viewCaption(entry);
            // Being non-empty is not enough: a kind that fell back to the plain text would still
            // have a caption, so that text is ruled out as well.
            QVERIFY2(!caption.isEmpty() && caption != plain, qPrintable(QString::number(kind)));
        }
    }

    // A view the list lacks throws the common exception, an item that is no view bad_cast.
    void captionLookupFailures()
    {
        Scene scene = makeScene();
        {
            ParamSysLocker locker;
            new ViewItemNode(scene.worker->itemsC, QStringLiteral("item1"));
        }
        ReportGenerator generator(scene.file->objectName(), QString());
        ViewEntry entry;
        // Kind 2 has a caption of its own, so what is thrown below comes from the view's name and
        // not from the kind.
        entry.kind = 2;
        entry.viewName = QStringLiteral("item1");
        // The name item1 is found among the worker's items but belongs to a node of another type,
        // while "gone" matches nothing. The two failures have different exception types, so a
        // caller can tell them apart.
        QVERIFY_EXCEPTION_THROWN(generator.viewCaption(entry), std::bad_cast);
        entry.viewName = QStringLiteral("gone");
        QVERIFY_EXCEPTION_THROWN(generator.viewCaption(entry), hmi::Exception);
    }

    // The leaf of a measurement: the point of its group (two groups read point 0), the
    // records only while the cursor measures and the second only on a cursor that carries
    // it; quantities 15 and 16 by the scan's flag; nothing outside the tables.
    void measurementLeaves_data()
    {
        // Group and quantity together make the descriptor. The group picks the source: 0 and 1
        // read point 0, 2 reads point 2, 3 reads point 1, 5 the first record and 6 the second. The
        // quantity then picks the leaf, so {3, 2} ends at the y leaf of point 1.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<bool>("scanFlag");
        QTest::addColumn<QString>("expected"); // "point<k>/<leaf>", "first/<leaf>", "second/<leaf>" or ""
        QTest::newRow("point group 0") << 0 << 6 << false << false << false << "point0/pathDistance";
        QTest::newRow("point group 1 reads point 0 too") << 1 << 3 << false << false << false << "point0/z";
        QTest::newRow("point group 2") << 2 << 1 << false << false << false << "point2/x";
        QTest::newRow("point group 3 reads point 1") << 3 << 2 << false << false << false << "point1/y";
        QTest::newRow("point group 4 on a cursor of three points") << 4 << 6 << false << false << false << "";
        QTest::newRow("first record, not measuring") << 5 << 4 << false << false << false << "";
        QTest::newRow("first record, measuring") << 5 << 4 << false << true << false << "first/sizingAmplitude";
        QTest::newRow("gate's record on a measuring node") << 5 << 4 << true << true << false << "first/sizingAmplitude";
        QTest::newRow("second record, plain cursor") << 6 << 4 << false << true << false << "";
        QTest::newRow("second record, measuring node") << 6 << 5 << true << true << false << "second/beamAngle";
        QTest::newRow("second record, not measuring") << 6 << 5 << true << false << false << "";
        // Quantities 15 and 16 exclude each other: with the scan flag set only the leg has a leaf,
        // without it only the part depth.
        QTest::newRow("leg on a scan along sound paths") << 0 << 15 << false << false << true << "point0/legText";
        QTest::newRow("leg on another scan") << 0 << 15 << false << false << false << "";
        QTest::newRow("part depth on another scan") << 0 << 16 << false << false << false << "point0/partDepth";
        QTest::newRow("part depth on a scan along sound paths") << 0 << 16 << false << false << true << "";
        QTest::newRow("title quantity") << 0 << 0 << false << false << false << "";
        QTest::newRow("quantity 17") << 0 << 17 << false << false << false << "";
        // Measuring is on in this row and the next, so the null result comes from the group number
        // and not from a cursor that does not measure.
        QTest::newRow("group 7") << 7 << 1 << false << true << false << "";
        QTest::newRow("negative group") << -1 << 1 << false << true << false << "";
    }
    void measurementLeaves()
    {
        QFETCH(int, group);
        QFETCH(int, quantity);
        QFETCH(bool, extended);
        QFETCH(bool, measuring);
        QFETCH(bool, scanFlag);
        QFETCH(QString, expected);
        Scene scene = makeScene();
        CursorNode* cursor = nullptr;
        {
            ParamSysLocker locker;
            if (scanFlag)
                scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
            if (extended)
                cursor = new ExtendedCursorNode(scene.worker->itemsA, QStringLiteral("gate1"), -1, 5,
                                                defaultStylePair(), QStringLiteral("view1"));
            else
                cursor = new CursorNode(scene.worker->itemsA, QStringLiteral("cursor1"), -1, 1, defaultStylePair(),
                                        QStringLiteral("view1"));
            // Three points means indices 0 to 2, which is why group 4 finds no leaf while group 2
            // still does.
            cursor->pointCount.setCount(3u);
            cursor->measurementEnabled.setValue(measuring);
        }
        Param* leaf = ReportGenerator::measurementLeaf({group, quantity}, *cursor);
        if (expected.isEmpty()) {
            QVERIFY(!leaf);
            return;
        }
        QVERIFY(leaf);
        ParamSysLocker locker;
        // The expected text splits at the slash: "point2/x" gives the source "point2", whose
        // digits from position 5 on are the point's index, and the member "x". The source "second"
        // may stand only in rows with extended set, because the cast below is used unchecked.
        const QString source = expected.section(QLatin1Char('/'), 0, 0);
        const QString member = expected.section(QLatin1Char('/'), 1);
        CursorMeasurements* point = nullptr;
        if (source == QLatin1String("first"))
            point = cursor->firstMeasurementNode();
        else if (source == QLatin1String("second"))
            point = &dynamic_cast<ExtendedCursorNode*>(cursor)->measurementB;
        else
            point = cursor->point(source.mid(5).toInt());
        const QHash<QString, Param*> members{
            {QStringLiteral("x"), point->scanPoint->source(0)},
            {QStringLiteral("y"), point->scanPoint->source(1)},
            {QStringLiteral("z"), point->scanPoint->source(2)},
            {QStringLiteral("pathDistance"), point->pathDistance},
            {QStringLiteral("sizingAmplitude"), point->sizingAmplitude},
            {QStringLiteral("beamAngle"), point->beamAngle},
            {QStringLiteral("legText"), point->legText},
            {QStringLiteral("partDepth"), point->partDepth},
        };
        // A member name missing from the table above fails here, apart from the case where the
        // wrong leaf came back.
        QVERIFY(members.value(member));
        // The nodes themselves are compared, not their values, since leaves of different points
        // could hold equal values and hide a mix-up.
        QCOMPARE(leaf, members.value(member));
    }

    // Line titles by group and form, quantity names by quantity (the records' amplitude
    // apart), the short default outside the tables.
    void titlesAndNames()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        QString own;
        {
            ParamSysLocker locker;
            cursor->secondaryTextLeaf.setValue(QStringLiteral("Gate A"));
            // The cursor's own name is the one its views show, never its node's.
            cursor->primaryTextLeaf.setValue(QStringLiteral("Gate1"));
            own = QStringLiteral("Gate1");
        }
        const QString separator = hmi::report::reportText(hmi::report::CaptionSeparator);
        // For group 0 the long form puts the secondary text first and the cursor's own name in
        // brackets, "Gate A (Gate1)", and the short form is the name alone. Group 5 below reads
        // the same in both forms.
        QCOMPARE(ReportGenerator::measurementGroupTitle({0, 0}, *cursor, true), QStringLiteral("Gate A (") + own + ')');
        QCOMPARE(ReportGenerator::measurementGroupTitle({0, 0}, *cursor, false), own);
        QCOMPARE(ReportGenerator::measurementGroupTitle({1, 0}, *cursor, true),
                 QStringLiteral("Gate A") + separator + QStringLiteral("first corner"));
        QCOMPARE(ReportGenerator::measurementGroupTitle({4, 0}, *cursor, false), own + QStringLiteral(" corner 2"));
        QCOMPARE(ReportGenerator::measurementGroupTitle({5, 0}, *cursor, true), own + QStringLiteral(" gate"));
        QCOMPARE(ReportGenerator::measurementGroupTitle({5, 0}, *cursor, false), own + QStringLiteral(" gate"));
        // Having a leaf does not imply having a title: group 2 reads point 2 in the leaf test but
        // gets the default here.
        QCOMPARE(ReportGenerator::measurementGroupTitle({2, 0}, *cursor, true), QStringLiteral("?"));
        QCOMPARE(ReportGenerator::measurementGroupTitle({7, 0}, *cursor, true), QStringLiteral("?"));

        // Only quantity 4 is named by its group as well, so that a record's amplitude is told from
        // a point's. Depth, quantity 3, keeps one name for a record too.
        QCOMPARE(ReportGenerator::measurementName({0, 4}), QStringLiteral("Amplitude"));
        QCOMPARE(ReportGenerator::measurementName({5, 4}), QStringLiteral("Gate amplitude"));
        QCOMPARE(ReportGenerator::measurementName({6, 4}), QStringLiteral("Gate amplitude"));
        QCOMPARE(ReportGenerator::measurementName({5, 3}), QStringLiteral("Depth"));
        // Quantity 17 has a name although measurementLeaf returns nothing for it; the names end
        // one later, at 18.
        QCOMPARE(ReportGenerator::measurementName({0, 17}), QStringLiteral("Extent"));
        QCOMPARE(ReportGenerator::measurementName({0, 18}), QStringLiteral("?"));

        // The lookup goes by quantity alone and returns the first match. {0, 4} therefore gives 2,
        // the column {5, 4}, although the exact pair stands at 3, and {6, 3} gives 1 through {0,
        // 3}. An empty list or an absent quantity gives -1.
        const QList<MeasurementDescriptor> columns{{0, 0}, {0, 3}, {5, 4}, {0, 4}};
        QCOMPARE(hmi::report::indexOfQuantity({}, {0, 4}), -1);
        QCOMPARE(hmi::report::indexOfQuantity(columns, {0, 4}), 2);
        QCOMPARE(hmi::report::indexOfQuantity(columns, {6, 3}), 1);
        QCOMPARE(hmi::report::indexOfQuantity(columns, {0, 9}), -1);
    }
};

QTEST_MAIN(TestReportCaptions)
#include "tst_reportcaptions.moc"
