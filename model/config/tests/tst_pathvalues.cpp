// The closed forms behind a scan's beam tables and path values: beam outlines, the
// sample grid, the total time, footprints and sample points, and the contact-point
// correction of a pitch-catch scan.

#include "base/exception.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scanbeamtables.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace hmi;
using namespace hmi::model;

namespace {

constexpr double pi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians; dividing a radian result by it, as the
// contact-point test does with its arcsine, goes back to degrees.
constexpr double degree = pi / 180.0;

// The angle is in degrees. The second coordinate is a fixed nonzero 1.5, so the outline tests can
// tell a copied coordinate from one left at zero.
LawRecord law(double x, double angle)
{
    LawRecord record;
    record.exitPoint[0] = x;
    record.exitPoint[1] = 1.5;
    record.exitPoint[2] = 0.0;
    record.beamAngle = angle;
    return record;
}

// A failed QVERIFY2 returns from this helper only, so the calling test goes on and reports its
// other wrong fields too. The tolerance is absolute, which suits the small coordinates used here.
// The index is not checked and must lie below FieldCount.
void compareField(const BeamOutlineRecord& record, int field, double expected)
{
    QVERIFY2(qAbs(record.values[field] - expected) < 1e-9,
             qPrintable(QStringLiteral("field %1: %2, expected %3").arg(field).arg(record.values[field]).arg(expected)));
}

// A beam along the depth axis at x, its boundaries one to each side.
BeamOutlineRecord straightBeam(double x)
{
    return beamOutlines({law(x, 0.0)}, 10.0, 50.0, 1.0).first();
}

// NaN never equals itself, and the difference of two equal infinities is NaN, so both cases are
// settled before the subtraction. For finite values the tolerance is absolute up to 1 and relative
// above: 1e-9 near zero, but 1000 at 1e12.
bool sameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return qAbs(a - b) <= 1e-9 * qMax(1.0, qAbs(b));
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same base name, which then runs once per row. QFETCH finds a column by its name
// and type, so both slots must agree on them. The tests share no members, so each builds its own
// input and their order does not matter.
class TestPathValues : public QObject
{
    Q_OBJECT

private slots:
    // Built on memory full of garbage, a record holds zeros but for its missing points.
    void outlineRecordStartsZeroed()
    {
        alignas(BeamOutlineRecord) unsigned char storage[sizeof(BeamOutlineRecord)];
        std::memset(storage, 0x7f, sizeof storage);
        // There are deliberately no parentheses after the type: empty ones could zero the memory
        // before the constructor runs and hide a member it forgets to set.
        auto* record = new (storage) BeamOutlineRecord;
        for (int field = 0; field < BeamOutlineRecord::FieldCount; ++field) {
            // Fields 12 to 14 are the near point and 15 to 17 the far point, three coordinates
            // each.
            const bool missing = field >= 12 && field < 18;
            // Compared exactly through a bool, since QCOMPARE on two doubles would accept a small
            // relative difference.
            QCOMPARE(record->values[field] == (missing ? BeamOutlineRecord::missingPoint : 0.0), true);
        }
        // An object made by placement new is destroyed by hand; the storage is a local array and
        // must not be deleted.
        record->~BeamOutlineRecord();
    }

    // Near and far points along each beam, boundaries halfway between neighbours and
    // extrapolated by half a step at both ends.
    void outlinesOfThreeBeams()
    {
        // The beams are spaced unevenly, by 2 and then 4, so a boundary built from the wrong
        // neighbour shows. The last argument, 3.0, must have no effect here: used as the half
        // width, it would put the outer ends at -3 and 9 instead of -1 and 8.
        const QVector<BeamOutlineRecord> table = beamOutlines({law(0, 40), law(2, 45), law(6, 60)}, 10.0, 50.0, 3.0);
        QCOMPARE(table.size(), 3);
        const double xs[] = {0, 2, 6};
        const double angles[] = {40, 45, 60};
        for (int i = 0; i < 3; ++i) {
            const double a = angles[i] * degree;
            // The distance runs along the beam, not straight down: beam 0 at 40 degrees has its
            // near point 10 * sin 40 = 6.43 across and 10 * cos 40 = 7.66 deep.
            compareField(table[i], 12, xs[i] + 10 * std::sin(a));
            compareField(table[i], 13, 1.5);
            compareField(table[i], 14, 10 * std::cos(a));
            compareField(table[i], 15, xs[i] + 50 * std::sin(a));
            compareField(table[i], 17, 50 * std::cos(a));
            compareField(table[i], 18, angles[i]);
            compareField(table[i], 19, std::cos(a));
            compareField(table[i], 20, std::sin(a));
        }
        // Between beams 0 and 1, then 1 and 2.
        compareField(table[0], BeamOutlineRecord::Boundary2X, 1.0);
        compareField(table[1], BeamOutlineRecord::Boundary1X, 1.0);
        // From a boundary's first field, offset 3 holds its angle in degrees, 4 the cosine and 5
        // the sine. The angle is halved between neighbours like the position, (40 + 45) / 2 =
        // 42.5, and the cosine is taken of that angle rather than averaged.
        compareField(table[1], BeamOutlineRecord::Boundary1X + 3, 42.5);
        compareField(table[1], BeamOutlineRecord::Boundary1X + 4, std::cos(42.5 * degree));
        compareField(table[1], BeamOutlineRecord::Boundary2X, 4.0);
        compareField(table[2], BeamOutlineRecord::Boundary1X + 3, 52.5);
        // The outer ends.
        compareField(table[0], BeamOutlineRecord::Boundary1X, -1.0);
        // Half the first angle step is taken off, 40 - 2.5 = 37.5; at the other end half the last
        // step is added, 60 + 7.5 = 67.5.
        compareField(table[0], BeamOutlineRecord::Boundary1X + 3, 37.5);
        compareField(table[2], BeamOutlineRecord::Boundary2X, 8.0);
        compareField(table[2], BeamOutlineRecord::Boundary2X + 3, 67.5);
        compareField(table[2], BeamOutlineRecord::Boundary2X + 5, std::sin(67.5 * degree));
    }

    void outlineOfOneBeamIsSymmetric()
    {
        // With no neighbour to measure a step from, the last argument serves as the half width: 4
        // - 2.5 = 1.5 and 4 + 2.5 = 6.5. Both boundaries keep the beam's own angle.
        const QVector<BeamOutlineRecord> table = beamOutlines({law(4, 30)}, 0.0, 20.0, 2.5);
        QCOMPARE(table.size(), 1);
        compareField(table[0], BeamOutlineRecord::Boundary1X, 1.5);
        compareField(table[0], BeamOutlineRecord::Boundary2X, 6.5);
        compareField(table[0], BeamOutlineRecord::Boundary1X + 1, 1.5);
        compareField(table[0], BeamOutlineRecord::Boundary1X + 3, 30.0);
        compareField(table[0], BeamOutlineRecord::Boundary2X + 3, 30.0);
        QVERIFY(beamOutlines({}, 0.0, 20.0, 2.5).isEmpty());
    }

    // The count must never reach the unsigned conversion not a number, negative or
    // beyond 32 bits; an infinite value stays infinite.
    void sampleGrid_data()
    {
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // At a rate of 100 the grid step is 10: 1234.5 is 123.45 steps and goes down to 123, while
        // 1236 is 123.6 steps and goes up to 124.
        QTest::newRow("on the grid") << 1234.5 << 100.0 << 1230.0;
        QTest::newRow("rounded up") << 1236.0 << 100.0 << 1240.0;
        QTest::newRow("nothing") << 0.0 << 100.0 << 0.0;
        QTest::newRow("negative") << -5000.0 << 100.0 << 0.0;
        QTest::newRow("not a number") << nan << 100.0 << nan;
        // This is 1e11 steps, more than 32 bits hold, so a wrapped or clamped count would give a
        // far smaller value.
        QTest::newRow("beyond 32 bits") << 1.0e12 << 100.0 << 1.0e12;
        QTest::newRow("infinite") << inf << 100.0 << inf;
        QTest::newRow("zero rate") << 100.0 << 0.0 << nan;
    }
    void sampleGrid()
    {
        QFETCH(double, m);
        QFETCH(double, rate);
        QFETCH(double, expected);
        const double value = sampleGridValue(m, rate);
        QVERIFY2(sameValue(value, expected), qPrintable(QString::number(value)));
    }

    void totalTime_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("expected");
        // 1 + (2 + 3 + 4) + 5 + 6 = 21, then the larger of 7 + 8 and the delay.
        QTest::newRow("length term larger") << 10.0 << 36.0;
        QTest::newRow("delay larger") << 20.0 << 41.0;
    }
    void totalTime()
    {
        QFETCH(double, delay);
        QFETCH(double, expected);
        // The members are filled by position, so reordering the struct changes what this means.
        // The values all differ from zero, so a dropped term shows in the sum.
        const TotalTimeInputs inputs{1, 2, 3, 4, 5, 6, 7, 8, delay};
        QCOMPARE(scanTotalTime(inputs), expected);
        QCOMPARE(cycleTime(90, 100.0, 2.0), 1002.0);
    }

    void footprints()
    {
        const QVector<Quad2D> quads = lawFootprints({straightBeam(0), straightBeam(5)}, false);
        QCOMPARE(quads.size(), 2);
        // Corners run along the first boundary from near to far, then back along the second. The
        // edges lie at 5 - 1 and 5 + 1, taken from the beam's own stored boundaries and not from
        // the neighbour at 0.
        const Quad2D expected = {Vector2(4, 10), Vector2(4, 50), Vector2(6, 50), Vector2(6, 10)};
        for (int k = 0; k < 4; ++k)
            QVERIFY((quads[1][size_t(k)] - expected[size_t(k)]).norm() < 1e-9);
        // Beams running towards smaller x swap the two boundary edges.
        const QVector<Quad2D> reversed = lawFootprints({straightBeam(5), straightBeam(0)}, false);
        QVERIFY((reversed[0][0] - Vector2(6, 10)).norm() < 1e-9);
        QVERIFY((reversed[0][2] - Vector2(4, 50)).norm() < 1e-9);
        // A boundary parallel to the near line never meets it.
        BeamOutlineRecord flat = straightBeam(0);
        // Cosine 0 and sine 1 turn the boundary sideways while its angle field still says 0, so
        // the exception has to come from the direction fields.
        flat.values[BeamOutlineRecord::Boundary1X + 4] = 0.0;
        flat.values[BeamOutlineRecord::Boundary1X + 5] = 1.0;
        QVERIFY_EXCEPTION_THROWN(lawFootprints({flat}, true), Exception);
    }

    void samplePoints()
    {
        // Points are stored beam by beam, evenly spaced from near to far. Index 1 is the middle of
        // the first beam, 10 + 40 / 2 = 30; index 5 is the last point of the second.
        const QVector<Vector2> points = lawSamplePoints({straightBeam(0), straightBeam(5)}, 3);
        QCOMPARE(points.size(), 6);
        QVERIFY((points[1] - Vector2(0, 30)).norm() < 1e-9);
        QVERIFY((points[5] - Vector2(5, 50)).norm() < 1e-9);
        QVERIFY(lawSamplePoints({straightBeam(0)}, 0).isEmpty());
        // One point per beam is its near point.
        const QVector<Vector2> single = lawSamplePoints({straightBeam(2)}, 1);
        QCOMPARE(single.size(), 1);
        QVERIFY((single[0] - Vector2(2, 10)).norm() < 1e-9);
    }

    // Each exit point moves along the line from its anchor to the distance the triangle
    // gives: d sin A_i / sin(180 - A1 - A2), A_i = 90 - asin(d / 2r) - angle_i.
    void contactPoints_data()
    {
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("angle1");
        QTest::addColumn<double>("angle2");
        QTest::newRow("general") << 30.0 << 60.0 << 40.0 << 55.0;
        QTest::newRow("small chord") << 10.0 << 1.0e6 << 45.0 << 45.0;
        QTest::newRow("unequal") << 24.0 << 40.0 << 20.0 << 65.0;
    }
    void contactPoints()
    {
        QFETCH(double, d);
        QFETCH(double, r);
        QFETCH(double, angle1);
        QFETCH(double, angle2);
        ContactPoints points;
        // The old exit points set only a direction: (3, 4, 0) has length 5 and gives (0.6, 0.8,
        // 0), and the second pair points along z. Their old lengths do not enter the expected
        // result.
        points.anchor1 = Vector3(1, 2, 0);
        points.exit1 = Vector3(4, 6, 0);
        points.anchor2 = Vector3(-3, 0, 1);
        points.exit2 = Vector3(-3, 0, 9);
        QVERIFY(updateContactPoints(Vector3(0, 0, 0), Vector3(d, 0, 0), r, angle1, angle2, points));
        // In the general row this is asin(30 / 120) = 14.48 degrees, so A1 = 35.52, A2 = 20.52,
        // and the new distances are about 21.01 and 12.68.
        const double half = std::asin(d / (2 * r)) / degree;
        const double a1 = 90 - half - angle1;
        const double a2 = 90 - half - angle2;
        const double l1 = d * std::sin(a1 * degree) / std::sin((180 - a1 - a2) * degree);
        const double l2 = d * std::sin(a2 * degree) / std::sin((180 - a1 - a2) * degree);
        QVERIFY(qAbs((points.exit1 - points.anchor1).norm() - l1) <= 1e-4 * l1);
        QVERIFY(qAbs((points.exit2 - points.anchor2).norm() - l2) <= 1e-4 * l2);
        // Still on the line from the anchor through the old point.
        QVERIFY(qAbs((points.exit1 - points.anchor1).normalized().dot(Vector3(0.6, 0.8, 0)) - 1.0) < 1e-6);
        QVERIFY(qAbs(points.exit2.z() - (1.0 + l2)) <= 1e-4 * l2);
        // Only the small chord row gets here. With equal angles the triangle is isosceles, and the
        // huge radius makes the half angle vanish, leaving d / (2 sin angle) = 10 / (2 sin 45) =
        // 7.07 as an independent check of the formula.
        if (angle1 == angle2 && r > 10 * d)
            QVERIFY(qAbs(l1 - d / (2 * std::sin(angle1 * degree))) <= 1e-4 * l1);
    }

    // A triangle without a finite solution leaves the calculator's points as they were.
    void contactPointsWithoutASolution_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("exitOnAnchor");
        // The chord is 10 in all rows. Here the arcsine would be taken of 10 / 8 = 1.25, which has
        // no real value.
        QTest::newRow("radius below half the chord") << 4.0 << 30.0 << false;
        // The arcsine is 90, so both angles are 90 - 90 + 90 = 90 and the divisor is sin(180 -
        // 180) = 0.
        QTest::newRow("flat triangle") << 5.0 << -90.0 << false;
        // The triangle itself can be solved, but an exit point on its anchor gives no direction to
        // move along. Only the first pair is degenerate, yet the second must stay put too: either
        // both points move or neither does.
        QTest::newRow("exit point on its anchor") << 60.0 << 30.0 << true;
    }
    void contactPointsWithoutASolution()
    {
        QFETCH(double, r);
        QFETCH(double, angle);
        QFETCH(bool, exitOnAnchor);
        ContactPoints points;
        points.anchor1 = Vector3(1, 2, 0);
        points.exit1 = exitOnAnchor ? points.anchor1 : Vector3(4, 6, 0);
        points.anchor2 = Vector3(-3, 0, 1);
        points.exit2 = Vector3(-3, 0, 9);
        const ContactPoints before = points;
        QVERIFY(!updateContactPoints(Vector3(0, 0, 0), Vector3(10, 0, 0), r, angle, angle, points));
        QCOMPARE(points.exit1, before.exit1);
        QCOMPARE(points.exit2, before.exit2);
    }
};

// This main creates no application object, so a test added here cannot rely on an event loop or on
// widgets.
QTEST_APPLESS_MAIN(TestPathValues)
#include "tst_pathvalues.moc"
