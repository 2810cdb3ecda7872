// The focal-law calculator's checks, the number of laws and the solver choice: the
// status a combination ends with, and what is left in the law table.

#include "geometry/focallaws.h"

#include <QtTest>

using namespace hmi::geometry::focal;

Q_DECLARE_METATYPE(LawSetup)
Q_DECLARE_METATYPE(ProbeSetup)

namespace {

// A 1 x 32 linear array on a wedge over a flat part.
ProbeSetup wedgeProbe()
{
    ProbeSetup probe;
    probe.elementCount = 32;
    probe.elementsPerRow = 32;
    probe.rowCount = 1;
    probe.elementLengthX = 0.5;
    probe.gapX = 0.1;
    probe.hasWedge = true;
    probe.wedgeHeight1 = 20;
    probe.wedgeHeight2 = 30;
    probe.wedgeAngle = 0.6;
    probe.wedgeWidth = 30;
    probe.wedgeLength = 40;
    probe.partRadius = 100;
    probe.wedgeVelocity = 2330;
    return probe;
}

LawSetup sweep(double from, double to, int focusMode = 1)
{
    LawSetup setup;
    setup.scanKind = 0;
    setup.focusMode = focusMode;
    setup.angleStart = from;
    setup.angleEnd = to;
    setup.angleStep = 0.01;
    setup.firstElementA = 0;
    setup.lastElementA = 15;
    setup.firstElementB = 0;
    setup.lastElementB = 15;
    setup.partVelocity = 5900;
    return setup;
}

LawSetup stepping(int first, int last, int aperture)
{
    LawSetup setup = sweep(0.1, 0.2);
    setup.scanKind = 1;
    setup.firstElementA = first;
    setup.lastElementA = last;
    setup.firstElementB = first;
    setup.lastElementB = last;
    setup.apertureSize = aperture;
    return setup;
}

} // namespace

class TestFocalLaws : public QObject
{
    Q_OBJECT

private slots:
    void lawCounts_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<int>("count");
        QTest::newRow("sweep -0.5..0.5 by 0.01") << sweep(-0.5, 0.5) << 101;
        QTest::newRow("sweep given high to low") << sweep(0.5, -0.5) << 101;
        QTest::newRow("stepping 0..63 by 16") << stepping(0, 63, 16) << 49;
        LawSetup half = stepping(0, 63, 16);
        half.halfStep = true;
        QTest::newRow("stepping with half steps") << half << 98;
        LawSetup section = sweep(0, 1, 4);
        section.sectionDepthCount = 3;
        section.sectionArcCount = 4;
        QTest::newRow("section ray tracer") << section << 14;
        LawSetup single = sweep(0, 1);
        single.scanKind = 2;
        QTest::newRow("kind 2") << single << 1;
        single.scanKind = 3;
        QTest::newRow("kind 3") << single << 1;
    }
    void lawCounts()
    {
        QFETCH(LawSetup, setup);
        QFETCH(int, count);
        QCOMPARE(lawCount(setup), count);
    }

    // The first failing check decides; a combination that passes every check names a
    // solver, and none is built yet.
    void statuses_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<ProbeSetup>("a");
        QTest::addColumn<ProbeSetup>("b");
        QTest::addColumn<bool>("twoProbes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("side");

        const ProbeSetup probe = wedgeProbe();
        QTest::newRow("sweep, solver not built") << sweep(-0.3, 0.3) << probe << probe << false << 22 << 0;
        QTest::newRow("projection across 0") << sweep(-0.3, 0.3, 3) << probe << probe << false << 8 << 0;
        QTest::newRow("projection touching 0") << sweep(0.0, 0.3, 3) << probe << probe << false << 8 << 0;
        QTest::newRow("projection below 0") << sweep(-0.3, -0.1, 3) << probe << probe << false << 21 << 0;
        QTest::newRow("stepping 0..127 by 16") << stepping(0, 127, 16) << probe << probe << false << 22 << 0;
        QTest::newRow("stepping 0..128") << stepping(0, 128, 16) << probe << probe << false << 9 << 0;
        QTest::newRow("stepping shorter than aperture") << stepping(0, 7, 16) << probe << probe << false << 18 << 0;
        LawSetup reversed = stepping(5, 4, 1);
        QTest::newRow("stepping over an empty range") << reversed << probe << probe << false << 19 << 0;
        LawSetup unequal = stepping(0, 15, 4);
        unequal.lastElementB = 14;
        QTest::newRow("stepping ranges differ") << unequal << probe << probe << false << 17 << 0;
        LawSetup wide = sweep(0.1, 0.2);
        wide.lastElementA = 32;
        QTest::newRow("sweep over 33 elements") << wide << probe << probe << false << 9 << 0;
        LawSetup wideB = sweep(0.1, 0.2);
        wideB.lastElementB = 32;
        QTest::newRow("sweep, second range over 32") << wideB << probe << probe << false << 9 << 1;
        LawSetup reversedSweep = sweep(0.1, 0.2);
        reversedSweep.firstElementA = 3;
        reversedSweep.lastElementA = 1;
        QTest::newRow("reversed range wraps") << reversedSweep << probe << probe << false << 9 << 0;

        ProbeSetup rows = probe;
        rows.rowCount = 2;
        rows.elementsPerRow = 16;
        QTest::newRow("single row with two rows") << sweep(0.1, 0.2) << rows << rows << false << 6 << 0;
        rows.arrayType = 1;
        QTest::newRow("matrix stepping refused") << stepping(0, 15, 4) << rows << rows << false << 13 << 0;
        ProbeSetup longWedge = probe;
        longWedge.surfaceShape = 2;
        longWedge.partRadius = 19;
        QTest::newRow("wedge longer than the part") << sweep(0.1, 0.2) << longWedge << longWedge << false << 2 << 0;
        ProbeSetup wideWedge = probe;
        wideWedge.surfaceShape = 1;
        wideWedge.partRadius = 14;
        QTest::newRow("wedge wider than the part") << sweep(0.1, 0.2) << wideWedge << wideWedge << false << 3 << 0;
        ProbeSetup flat = probe;
        flat.wedgeHeight2 = 20.3;
        flat.wedgeAngle = 0.2;
        QTest::newRow("equal heights, angled") << sweep(0.1, 0.2) << flat << flat << false << 20 << 0;
        flat.wedgeHeight2 = 20.5;
        QTest::newRow("heights 0.5 apart") << sweep(0.1, 0.2) << flat << flat << false << 22 << 0;

        ProbeSetup shapeA = probe;
        shapeA.surfaceShape = 1;
        shapeA.partRadius = 50;
        ProbeSetup shapeB = shapeA;
        shapeB.partRadius = 50.0001;
        QTest::newRow("pair radii differ") << sweep(0.1, 0.2) << shapeA << shapeB << true << 5 << 0;
        ProbeSetup narrow = shapeA;
        narrow.wedgeWidth = 20;
        narrow.pairSpacing = 31;
        QTest::newRow("pair wider than the part") << sweep(0.1, 0.2) << narrow << narrow << true << 4 << 0;
        ProbeSetup secondBad = probe;
        secondBad.rowCount = 2;
        secondBad.elementsPerRow = 16;
        QTest::newRow("second probe's rows") << sweep(0.1, 0.2) << probe << secondBad << true << 6 << 1;

        ProbeSetup empty = probe;
        empty.elementCount = 0;
        QTest::newRow("no elements") << sweep(0.1, 0.2) << empty << empty << false << 26 << 0;
        ProbeSetup uneven = probe;
        uneven.wedgeAngle = 0;
        uneven.wedgeHeight2 = 20.0001;
        QTest::newRow("flat wedge, heights differ") << sweep(0.1, 0.2) << uneven << uneven << false << 26 << 0;

        ProbeSetup contact = probe;
        contact.hasWedge = false;
        LawSetup single = sweep(0, 0);
        single.scanKind = 3;
        single.focusMode = 0;
        QTest::newRow("kind 3 in contact") << single << contact << contact << false << 23 << 0;
        QTest::newRow("kind 3 on a wedge") << single << probe << probe << false << 22 << 0;
        single.scanKind = 4;
        QTest::newRow("kind 4") << single << probe << probe << false << 24 << 0;
        LawSetup tandem = sweep(0.1, 0.2);
        tandem.tandemMode = true;
        QTest::newRow("tandem sweep") << tandem << probe << probe << false << 24 << 0;
    }
    void statuses()
    {
        QFETCH(LawSetup, setup);
        QFETCH(ProbeSetup, a);
        QFETCH(ProbeSetup, b);
        QFETCH(bool, twoProbes);
        QFETCH(int, code);
        QFETCH(int, side);
        LawTable table;
        const LawStatus status =
            twoProbes ? computeFocalLaws(setup, a, b, table, false) : computeFocalLaws(setup, a, a, table, false);
        QCOMPARE(status.code, code);
        QCOMPARE(status.side, side);
        QCOMPARE(status.value, 0);
        // A failed check leaves the table alone; a missing solver leaves it sized.
        const bool checked = code >= ModeNotSupported && code <= KindNotSupported;
        QCOMPARE(table.size(), checked ? lawCount(setup) : 0);
    }

    void tableIsSizedForTheLaws()
    {
        LawSetup setup = stepping(0, 63, 16);
        setup.unfocused = true;
        ProbeSetup a = wedgeProbe();
        ProbeSetup b = wedgeProbe();
        b.elementCount = 16;
        b.elementsPerRow = 16;
        LawTable table;
        QCOMPARE(computeFocalLaws(setup, a, b, table, false).code, int(ModeNotSupported));
        QCOMPARE(table.size(), 49);
        QCOMPARE(table[48].sides[0].elements.size(), 32);
        QCOMPARE(table[48].sides[1].elements.size(), 16);
        QVERIFY(table[0].sides[1].unfocused);
        QVERIFY(!table[0].sides[0].elements[0].active);
    }
};

QTEST_APPLESS_MAIN(TestFocalLaws)
#include "tst_focallaws.moc"
