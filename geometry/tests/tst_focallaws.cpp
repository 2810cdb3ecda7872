// The focal-law calculator's checks, the number of laws, the apertures of each law and
// the solver choice: the status a combination ends with, and what is left in the law
// table.

#include "geometry/focallaws.h"

#include "base/pathnumerics.h"
#include "geometry/lawapertures.h"
#include "geometry/tests/focalfixtures.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi::geometry;
using namespace hmi::geometry::focal;

// Qt Test stores column values in a QVariant, so both structs must be declared as metatypes before
// addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(LawSetup)
Q_DECLARE_METATYPE(ProbeSetup)

namespace {

// A 1 x 32 linear array on a wedge over a flat part.
ProbeSetup rowsOf(ProbeSetup probe)
{
    // The product 2 x 16 stays at the 32 elements of the probe passed in, so the row layout is the
    // one thing that changes. The argument is a copy; the caller's probe keeps its single row.
    probe.rowCount = 2;
    probe.elementsPerRow = 16;
    return probe;
}

ProbeSetup wedgeProbe()
{
    // The base that the rows below copy and then change in a field or two. They count on its 32
    // elements, its wedge height of 35 and its wedge angle of 0.6 rad, so changing a number here
    // can move a row to another status.
    ProbeSetup probe = focalfixture::onWedge(focalfixture::linearArray(32, 0), 35, 20, 0.6);
    probe.partRadius = 100;
    probe.wedgeVelocity = 2330;
    return probe;
}

// Angles are in radians and both ends count: 0.5 to 0.9 by 0.01 is 40 steps and so 41 laws. A row
// that needs another step overwrites angleStep afterwards.
LawSetup sweep(double from, double to, int focusMode = 1)
{
    LawSetup setup = focalfixture::allElements(0, focusMode, 30, 5900, 15);
    setup.angleStart = from;
    setup.angleEnd = to;
    setup.angleStep = 0.01;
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

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once per
// row, so the column names and types in a pair must match exactly.
class TestFocalLaws : public QObject
{
    Q_OBJECT

private slots:
    void lawCounts_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<int>("count");
        // (0.5 + 0.5) / 0.01 is 100 steps, plus one law for the end angle. The next row swaps the
        // ends and must give the same count.
        QTest::newRow("sweep -0.5..0.5 by 0.01") << sweep(-0.5, 0.5) << 101;
        QTest::newRow("sweep given high to low") << sweep(0.5, -0.5) << 101;
        QTest::newRow("stepping 0..63 by 16") << stepping(0, 63, 16) << 49;
        // Half steps put a second, shorter law after each full one, so the 49 laws become 98.
        LawSetup half = stepping(0, 63, 16);
        half.halfStep = true;
        QTest::newRow("stepping with half steps") << half << 98;
        // The count must come from the depth and arc numbers here. Counted by its angles, 0 to 1
        // by 0.01, the same setup would give 101 laws.
        LawSetup section = sweep(0, 1, 4);
        section.sectionDepthCount = 3;
        section.sectionArcCount = 4;
        QTest::newRow("section ray tracer") << section << 14;
        // The angles still span 101 steps; kinds 2 and 3 must ignore them and give one law.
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

    // The first failing check decides; a combination that passes every check is solved
    // and evaluated.
    void statuses_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<ProbeSetup>("a");
        QTest::addColumn<ProbeSetup>("b");
        // When false, the test passes a for both sides and the row's b is not used. side is the
        // probe side the status blames, and is 0 on success.
        QTest::addColumn<bool>("twoProbes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("side");

        const ProbeSetup probe = wedgeProbe();
        QTest::newRow("sweep on the wedge") << sweep(0.5, 0.9) << probe << probe << false << 0 << 0;
        // Mode 3 refuses a range that contains 0 or merely starts at it with code 8. A range
        // wholly below 0 gets past that check and ends with another code, 21.
        QTest::newRow("projection across 0") << sweep(-0.3, 0.3, 3) << probe << probe << false << 8 << 0;
        QTest::newRow("projection touching 0") << sweep(0.0, 0.3, 3) << probe << probe << false << 8 << 0;
        QTest::newRow("projection below 0") << sweep(-0.3, -0.1, 3) << probe << probe << false << 21 << 0;
        const ProbeSetup long128 = focalfixture::linearArray(128);
        QTest::newRow("stepping 0..127 by 16") << stepping(0, 127, 16) << long128 << long128 << false << 0 << 0;
        QTest::newRow("stepping past the probe's elements") << stepping(0, 47, 16) << probe << probe << false << 7 << 0;
        // The probe does have elements 100..139, so its size is not what refuses the range:
        // element 127 is the last one that can be used. The range is 40 long, well under the
        // length that gives code 9.
        const ProbeSetup long200 = focalfixture::linearArray(200);
        QTest::newRow("stepping past element 127") << stepping(100, 139, 16) << long200 << long200 << false << 7 << 0;
        // 20..35 is 16 elements long, an allowed length, but the probe ends at element 31. Only
        // the second range is wrong, so side must be 1.
        LawSetup pastB = sweep(0.1, 0.2);
        pastB.firstElementB = 20;
        pastB.lastElementB = 35;
        QTest::newRow("second range past the probe's elements") << pastB << probe << probe << false << 7 << 1;
        LawSetup negative = sweep(0.1, 0.2);
        negative.firstElementA = -2;
        negative.lastElementA = 3;
        QTest::newRow("range below element 0") << negative << probe << probe << false << 7 << 0;
        // Two faults at once: the range alone would give 7 and the two rows alone give 6. The
        // expected 6 pins the order, with the probe's own checks ahead of the element range.
        LawSetup pastA = sweep(0.1, 0.2);
        pastA.firstElementA = 20;
        pastA.lastElementA = 35;
        const ProbeSetup twoRows = rowsOf(probe);
        QTest::newRow("past the elements, after the probe checks") << pastA << twoRows << twoRows << false << 6 << 0;
        LawSetup maskedA = sweep(0.1, 0.2);
        maskedA.elementMasks[0].reset();
        QTest::newRow("first side masked out") << maskedA << probe << probe << false << 10 << 0;
        // With apertures of 2 elements, masking 6 and 7 empties only law 6; laws 5 and 7 keep one
        // element each. A single empty aperture is enough to end the whole calculation with code
        // 10, and the table keeps its 32 - 2 + 1 = 31 laws.
        LawSetup maskedB = stepping(0, 31, 4);
        maskedB.elementMasks[1].reset(6);
        maskedB.elementMasks[1].reset(7);
        maskedB.apertureSize = 2;
        QTest::newRow("one stepped aperture masked out") << maskedB << probe << probe << false << 10 << 1;
        // The step is refused before it can be divided by. Not-a-number needs its own row because
        // it compares false with everything, so a plain test for step <= 0 would let it pass.
        LawSetup noStep = sweep(0.1, 0.2);
        noStep.angleStep = 0;
        QTest::newRow("angle step 0") << noStep << probe << probe << false << 14 << 0;
        noStep.angleStep = -0.01;
        QTest::newRow("negative angle step") << noStep << probe << probe << false << 14 << 0;
        noStep.angleStep = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("angle step not a number") << noStep << probe << probe << false << 14 << 0;
        noStep.angleStep = std::numeric_limits<double>::infinity();
        QTest::newRow("infinite angle step") << noStep << probe << probe << false << 14 << 0;
        LawSetup infiniteEnd = sweep(0.1, std::numeric_limits<double>::infinity());
        QTest::newRow("infinite end angle") << infiniteEnd << probe << probe << false << 14 << 0;
        // (1.522 - 0.5) / 0.001 is 1022 steps, so 1023 laws, which must still be solved. The next
        // sweep has 1200 steps and 1201 laws and is refused, so the limit lies between the two.
        LawSetup many = sweep(0.5, 1.522);
        many.angleStep = 0.001;
        QTest::newRow("1023 laws") << many << probe << probe << false << 0 << 0;
        many = sweep(-0.6, 0.6);
        many.angleStep = 0.001;
        QTest::newRow("1201 laws") << many << probe << probe << false << 14 << 0;
        // The section counts are left as the fixture sets them, without targets to aim at; a
        // negative count must be refused in the same way.
        LawSetup noSection = sweep(0, 1, 4);
        noSection.sectionMode = true;
        QTest::newRow("section tracer without targets") << noSection << probe << probe << false << 14 << 0;
        noSection.sectionDepthCount = -3;
        QTest::newRow("section tracer, negative count") << noSection << probe << probe << false << 14 << 0;
        // The probe has only 32 elements, so this range also runs past them. Code 9 instead of 7
        // shows that the length of the range is checked first.
        QTest::newRow("stepping 0..128") << stepping(0, 128, 16) << probe << probe << false << 9 << 0;
        QTest::newRow("stepping shorter than aperture") << stepping(0, 7, 16) << probe << probe << false << 18 << 0;
        // 5..4 holds 0 elements, which is also shorter than the aperture of 1. The empty range
        // must be reported as 19, ahead of the 18 for a range that is too short.
        LawSetup reversed = stepping(5, 4, 1);
        QTest::newRow("stepping over an empty range") << reversed << probe << probe << false << 19 << 0;
        // 16 elements on the first side against 15 on the second. The two apertures step together,
        // so both ranges must give the same number of positions.
        LawSetup unequal = stepping(0, 15, 4);
        unequal.lastElementB = 14;
        QTest::newRow("stepping ranges differ") << unequal << probe << probe << false << 17 << 0;
        // A sweep fires its whole range at once and is held to 32 elements; 0..32 is 33. Stepping
        // takes ranges of up to 128, as the row 0..127 shows.
        LawSetup wide = sweep(0.1, 0.2);
        wide.lastElementA = 32;
        QTest::newRow("sweep over 33 elements") << wide << probe << probe << false << 9 << 0;
        LawSetup wideB = sweep(0.1, 0.2);
        wideB.lastElementB = 32;
        QTest::newRow("sweep, second range over 32") << wideB << probe << probe << false << 9 << 1;
        // 1 - 3 + 1 is -1. A sweep reports this as a range that is too long, code 9, not as the
        // empty range that stepping reports with 19.
        LawSetup reversedSweep = sweep(0.1, 0.2);
        reversedSweep.firstElementA = 3;
        reversedSweep.lastElementA = 1;
        QTest::newRow("reversed range wraps") << reversedSweep << probe << probe << false << 9 << 0;

        ProbeSetup rows = probe;
        rows.rowCount = 2;
        rows.elementsPerRow = 16;
        QTest::newRow("single row with two rows") << sweep(0.1, 0.2) << rows << rows << false << 6 << 0;
        // As a matrix array the two rows are legal and code 6 no longer applies; the refusal now
        // comes from stepping, which matrix arrays do not take.
        rows.arrayType = 1;
        QTest::newRow("matrix stepping refused") << stepping(0, 15, 4) << rows << rows << false << 13 << 0;
        ProbeSetup longWedge = probe;
        longWedge.surfaceShape = 2;
        longWedge.partRadius = 19;
        QTest::newRow("wedge longer than the part") << sweep(0.1, 0.2) << longWedge << longWedge << false << 2 << 0;
        // Shape 2 curves along the length of the wedge and shape 1 across its width, so each one
        // limits a different side of the wedge and has its own code.
        ProbeSetup wideWedge = probe;
        wideWedge.surfaceShape = 1;
        wideWedge.partRadius = 14;
        QTest::newRow("wedge wider than the part") << sweep(0.1, 0.2) << wideWedge << wideWedge << false << 3 << 0;
        // The heights 35 and 35.3 still count as equal, which contradicts a wedge angle of 0.2. At
        // 35.5 they count as different, so the tolerance lies between 0.3 and 0.5.
        ProbeSetup flat = probe;
        flat.wedgeHeight2 = 35.3;
        flat.wedgeAngle = 0.2;
        QTest::newRow("equal heights, angled") << sweep(0.1, 0.2) << flat << flat << false << 20 << 0;
        flat.wedgeHeight2 = 35.5;
        // Not 20; the array, tilted on a nearly flat top face, then rises above it.
        QTest::newRow("heights 0.5 apart") << sweep(0.1, 0.2) << flat << flat << false << 11 << 0;

        ProbeSetup shapeA = probe;
        shapeA.surfaceShape = 1;
        shapeA.partRadius = 50;
        // A difference of 0.0001 in radius is already too much for two probes on one part. Passing
        // a twice would hide it, so this row needs twoProbes.
        ProbeSetup shapeB = shapeA;
        shapeB.partRadius = 50.0001;
        QTest::newRow("pair radii differ") << sweep(0.1, 0.2) << shapeA << shapeB << true << 5 << 0;
        ProbeSetup narrow = shapeA;
        narrow.wedgeWidth = 20;
        narrow.pairSpacing = 31;
        QTest::newRow("pair wider than the part") << sweep(0.1, 0.2) << narrow << narrow << true << 4 << 0;
        // The same fault as in the single-probe row, but on b alone: the code stays 6 and side
        // moves to 1.
        ProbeSetup secondBad = probe;
        secondBad.rowCount = 2;
        secondBad.elementsPerRow = 16;
        QTest::newRow("second probe's rows") << sweep(0.1, 0.2) << probe << secondBad << true << 6 << 1;

        ProbeSetup empty = probe;
        empty.elementCount = 0;
        QTest::newRow("no elements") << sweep(0.1, 0.2) << empty << empty << false << 26 << 0;
        // With no wedge angle the heights have no slack like the one above: 0.0001 apart is
        // refused.
        ProbeSetup uneven = probe;
        uneven.wedgeAngle = 0;
        uneven.wedgeHeight2 = 35.0001;
        QTest::newRow("flat wedge, heights differ") << sweep(0.1, 0.2) << uneven << uneven << false << 26 << 0;

        ProbeSetup contact = probe;
        contact.hasWedge = false;
        // Kind 3 takes its direction from the wedge, so it has none in contact. On the wedge, sin
        // 0.6 * 5900 / 2330 is about 1.43, more than 1, and no refracted angle exists.
        LawSetup single = sweep(0, 0);
        single.scanKind = 3;
        single.focusMode = 0;
        QTest::newRow("kind 3 in contact") << single << contact << contact << false << 23 << 0;
        // The wedge's 0.6 rad incidence is past the critical angle of steel.
        QTest::newRow("kind 3 on a wedge") << single << probe << probe << false << 27 << 1;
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
        // A fresh table for each row, so that a size of 0 below means it was not touched.
        LawTable table;
        const LawStatus status =
            twoProbes ? computeFocalLaws(setup, a, b, table, false) : computeFocalLaws(setup, a, a, table, false);
        QCOMPARE(status.code, code);
        QCOMPARE(status.side, side);
        QCOMPARE(status.value, 0);
        // A failed check leaves the table alone; what fails after the checks leaves it
        // sized.
        const bool checked = code == Success || code == EmptyAperture || code == NoRefractedAngle
                             || (code >= ModeNotSupported && code <= KindNotSupported);
        QCOMPARE(table.size(), checked ? lawCount(setup) : 0);
    }

    // What the probes' computed elements refuse: an array longer than the wedge's slope
    // stands out of the block; a surface curved along the length limits the angles a beam
    // reaches (value: that limit in whole radians).
    void elementChecks_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<ProbeSetup>("a");
        QTest::addColumn<ProbeSetup>("b");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("value");
        const ProbeSetup probe = wedgeProbe();
        // Lowering the first height from 35 to 25 shortens the slope under an array of unchanged
        // length.
        ProbeSetup shortSlope = probe;
        shortSlope.wedgeHeight1 = 25;
        QTest::newRow("array past the slope") << sweep(0.5, 0.9) << shortSlope << shortSlope << 11 << 0 << 0;
        QTest::newRow("second probe past its slope") << sweep(0.5, 0.9) << probe << shortSlope << 11 << 1 << 0;
        const ProbeSetup contact = focalfixture::linearArray(32);
        QTest::newRow("in contact, no wedge to leave") << sweep(0.1, 0.2) << contact << contact << 0 << 0 << 0;
        // The limit lies between 0.9, which passes, and 1.2, which does not, and is reported as 1.
        // The row with negative angles shows that the size of the angle counts and not its sign.
        ProbeSetup curved = probe;
        curved.surfaceShape = 4;
        curved.partRadius = 35;
        // Past the angle check; the beam then leaves this wedge beyond its length.
        QTest::newRow("curved, reachable") << sweep(0.5, 0.9) << curved << curved << 12 << 0 << 0;
        QTest::newRow("curved, past the reachable angle") << sweep(0.5, 1.2) << curved << curved << 15 << 0 << 1;
        LawSetup negative = sweep(-1.2, -0.5);
        QTest::newRow("curved, negative angles") << negative << curved << curved << 15 << 0 << 1;
    }
    void elementChecks()
    {
        QFETCH(LawSetup, setup);
        QFETCH(ProbeSetup, a);
        QFETCH(ProbeSetup, b);
        QFETCH(int, code);
        QFETCH(int, side);
        QFETCH(int, value);
        LawTable table;
        // There is no twoProbes column here. Two probes count as different only if their first
        // wedge height or hasWedge differs; a new row whose probes differ in another field would
        // run with a on both sides.
        const bool one = a.wedgeHeight1 == b.wedgeHeight1 && a.hasWedge == b.hasWedge;
        const LawStatus status = one ? computeFocalLaws(setup, a, a, table, false)
                                     : computeFocalLaws(setup, a, b, table, false);
        QCOMPARE(status.code, code);
        QCOMPARE(status.side, side);
        QCOMPARE(status.value, value);
    }

    // One probe fires both sides: side 0 takes the placed focal point and angles of side 1
    // and is evaluated like it.
    void pulseEchoSidesAgree()
    {
        const ProbeSetup probe = wedgeProbe();
        LawTable table;
        QCOMPARE(computeFocalLaws(sweep(0.5, 0.9), probe, probe, table, false).code, int(Success));
        QCOMPARE(table.size(), 41);
        for (const LawRecord& law : table) {
            const LawSide& zero = law.sides[0];
            const LawSide& one = law.sides[1];
            QCOMPARE(zero.focalPoint, one.focalPoint);
            QCOMPARE(zero.exitPoint, one.exitPoint);
            QCOMPARE(zero.refractedAngle, one.refractedAngle);
            QCOMPARE(zero.steeringAngle, one.steeringAngle);
            // Two sides left at the same defaults would also agree; these two checks show that the
            // solver filled them.
            QVERIFY(one.focalPoint.z() > 0.0);
            QVERIFY(one.refractedAngle > 0.0);
        }
        // The first law belongs to the start angle, so the solved angle must come back to 0.5.
        QVERIFY(std::fabs(table[0].sides[1].refractedAngle - 0.5) < 1e-6);
    }

    void tableIsSizedForTheLaws()
    {
        // 16 elements with an aperture of 4 give 13 laws. The probes differ in size on purpose:
        // each side's element list must follow its own probe, 32 and 16, and not the aperture or
        // the other side.
        LawSetup setup = stepping(0, 15, 4);
        setup.unfocused = true;
        const ProbeSetup a = focalfixture::linearArray(32);
        const ProbeSetup b = focalfixture::linearArray(16);
        LawTable table;
        QCOMPARE(computeFocalLaws(setup, a, b, table, false).code, int(Success));
        QCOMPARE(table.size(), 13);
        QCOMPARE(table[12].sides[0].elements.size(), 32);
        QCOMPARE(table[12].sides[1].elements.size(), 16);
        QVERIFY(table[0].sides[1].unfocused);
        // Law 0 fires elements 0..3, so element 4 is the first that must stay off.
        QVERIFY(!table[0].sides[0].elements[4].active);
    }

    // The near field of a 16-element aperture (9.5 x 10 mm) at 5 MHz in steel under a
    // wedge: projected through the angles, less what the wedge path spends of it.
    void nearFields_data()
    {
        QTest::addColumn<double>("incidence");
        QTest::addColumn<double>("refracted");
        QTest::addColumn<double>("inWedge");
        QTest::newRow("contact, straight") << 0.0 << 0.0 << 0.0;
        QTest::newRow("contact, steered") << 0.0 << 30.0 << 0.0;
        QTest::newRow("wedge") << 20.0 << 45.0 << 12.0;
        QTest::newRow("wedge path longer than the near field") << 20.0 << 45.0 << 500.0;
    }
    void nearFields()
    {
        QFETCH(double, incidence);
        QFETCH(double, refracted);
        QFETCH(double, inWedge);
        // The range is 32 elements long but the aperture is 16. The near field must be built on
        // the aperture.
        const LawSetup setup = stepping(0, 31, 16);
        ProbeSetup probe = focalfixture::linearArray(32);
        probe.frequency = 5;
        probe.wedgeVelocity = 2330;
        LawSide side;
        side.incidenceAngleDeg = incidence;
        side.refractedAngleDeg = refracted;
        // The exit point lies straight below the centre, so their distance, the path in the wedge,
        // is exactly inWedge.
        side.apertureCentre = Point(3, 4, -inWedge);
        side.exitPoint = Point(3, 4, 0);
        QCOMPARE(activeElementCount(setup, 1), 16);
        // 16 elements of 0.5 and the 15 gaps of 0.1 between them: 8 + 1.5 = 9.5.
        QVERIFY(std::fabs(apertureLength(setup, 0.5, 0.1, 0) - 9.5) < 1e-12);
        const double degree = M_PI / 180.0;
        const double projected = 9.5 * std::cos(incidence * degree) / std::cos(refracted * degree);
        // 5900 m/s over 5 MHz is the wavelength in micrometres, 1180.
        const double inPart = hmi::scaledSquareRatioRect(hmi::Vector2(projected, 10.0), 5900.0 / 5.0);
        const double ratio = 2330.0 / 5900.0;
        // The wedge angle follows from the refracted angle by Snell's law, not from the incidence
        // column: 45 degrees gives about 16.2, while the row says 20.
        const double wedgeAngle = std::asin(std::sin(refracted * degree) * ratio);
        // Wedge path counts by the velocity ratio of about 0.395, so 12 mm of it uses up 4.7 mm of
        // near field. 500 mm would use up about 197, more than there is, and the result is held at
        // 0 instead of going negative.
        const double expected =
            std::max(0.0, (inPart - ratio * inWedge) * std::cos(refracted * degree) / std::cos(wedgeAngle));
        const double nearField = nearFieldLength(setup, probe, side, 0);
        QVERIFY2(std::fabs(nearField - expected) < 1e-9, qPrintable(QString::number(nearField)));
        QVERIFY(nearField >= 0.0);
        // Only law 1, side 1 is set up, so a result written to the wrong law or side would show.
        LawTable table(2);
        table[1].sides[1] = side;
        const GeometryRecord geometry;
        const ProbePairs probes{ProbePair(probe, geometry), ProbePair(probe, geometry)};
        updateNearFields(setup, probes, table);
        QCOMPARE(table[1].sides[1].nearField, nearField);
    }

    // The elements each law fires on both sides, and the centre of the aperture, on a
    // 64-element array in contact (pitch 0.6, element 0 centred at 0.25).
    void apertures_data()
    {
        QTest::addColumn<LawSetup>("setup");
        QTest::addColumn<bool>("twoProbes");
        QTest::addColumn<int>("law");
        QTest::addColumn<QVector<int>>("activeA");
        QTest::addColumn<QVector<int>>("activeB");
        // Both ends are included, so run(0, 15) is 16 elements.
        const auto run = [](int first, int last) {
            QVector<int> elements;
            for (int e = first; e <= last; ++e)
                elements << e;
            return elements;
        };
        const LawSetup plain = stepping(0, 63, 16);
        QTest::newRow("first aperture") << plain << false << 0 << run(0, 15) << run(0, 15);
        QTest::newRow("last aperture") << plain << false << 48 << run(48, 63) << run(48, 63);
        // Law 2k fires the full aperture from element k; law 2k + 1 drops its first element. Laws
        // 0, 1 and 2 fire 0..15, 1..15 and 1..16, which moves the centre by half a pitch, 0.3,
        // each time. The last law, 97, is the short one from 48 and fires 49..63.
        LawSetup half = plain;
        half.halfStep = true;
        QTest::newRow("half step, short law") << half << false << 1 << run(1, 15) << run(1, 15);
        QTest::newRow("half step, full law") << half << false << 2 << run(1, 16) << run(1, 16);
        QTest::newRow("half step, last law") << half << false << 97 << run(49, 63) << run(49, 63);
        // A masked element leaves a hole: law 3 fires 15 elements and does not reach on to element
        // 19 to make up for it.
        LawSetup masked = plain;
        masked.elementMasks[0].reset(5);
        masked.elementMasks[1].reset(5);
        QTest::newRow("element 5 masked") << masked << false << 3 << (run(3, 4) + run(6, 18)) << (run(3, 4) + run(6, 18));
        QTest::newRow("element 5 masked, past it") << masked << false << 6 << run(6, 21) << run(6, 21);
        LawSetup oneSide = plain;
        oneSide.elementMasks[1].reset(2);
        QTest::newRow("one side masked") << oneSide << false << 0 << run(0, 15) << (run(0, 1) + run(3, 15));
        // Both ranges hold 54 elements, as stepping demands. Law 4 starts 4 elements into each: at
        // 4 on the first side and at 14 on the second.
        LawSetup shifted = plain;
        shifted.firstElementB = 10;
        shifted.lastElementB = 63;
        shifted.lastElementA = 53;
        QTest::newRow("second range shifted") << shifted << true << 4 << run(4, 19) << run(14, 29);
        // 41 laws, so 40 is the last. A sweep changes the angle and not the aperture, and unlike
        // stepping it takes ranges of different lengths, here 8 and 12.
        LawSetup sweepSetup = sweep(-0.2, 0.2);
        sweepSetup.firstElementA = 2;
        sweepSetup.lastElementA = 9;
        sweepSetup.firstElementB = 20;
        sweepSetup.lastElementB = 31;
        QTest::newRow("sweep, whole ranges") << sweepSetup << false << 40 << run(2, 9) << run(20, 31);
        LawSetup single = sweepSetup;
        single.scanKind = 2;
        QTest::newRow("single law") << single << true << 0 << run(2, 9) << run(20, 31);
    }
    void apertures()
    {
        QFETCH(LawSetup, setup);
        QFETCH(bool, twoProbes);
        QFETCH(int, law);
        QFETCH(QVector<int>, activeA);
        QFETCH(QVector<int>, activeB);
        const ProbeSetup a = focalfixture::linearArray(64);
        const ProbeSetup b = focalfixture::linearArray(64);
        LawTable table;
        const LawStatus status = computeFocalLaws(setup, a, twoProbes ? b : a, table, false);
        // A single law of kind 2 needs focusing mode 0.
        QCOMPARE(status.code, setup.scanKind == 2 ? int(ModeNotSupported) : int(Success));
        // This holds for the refused kind 2 as well: apertures are laid out before the solver is
        // chosen, so they can be checked although nothing was solved.
        QVERIFY(law < table.size());
        for (int s = 0; s < 2; ++s) {
            const LawSide& side = table[law].sides[size_t(s)];
            const QVector<int>& expected = s == 0 ? activeA : activeB;
            QVector<int> active;
            double sum = 0.0;
            for (int e = 0; e < side.elements.size(); ++e) {
                if (side.elements[e].active) {
                    active << e;
                    sum += 0.25 + 0.6 * e;
                }
            }
            QCOMPARE(active, expected);
            // The centre is the mean of the active elements, not the middle of the range. Law 3
            // with element 5 masked averages index 163 / 15, so x is 6.77 instead of 6.55 for the
            // full aperture.
            QVERIFY(std::fabs(side.apertureCentre.x() - sum / double(expected.size())) < 1e-9);
            QCOMPARE(side.apertureCentre.y(), 5.0);
        }
    }
};

// These tests need no application object. The moc file must be included below because the Q_OBJECT
// class is defined in a .cpp.
QTEST_APPLESS_MAIN(TestFocalLaws)
#include "tst_focallaws.moc"
