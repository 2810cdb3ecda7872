/*
 * Checks the conversion of depths in a pipe wall into distances along a slanted beam that enters
 * at the outer surface. Fixed examples and random pipes go through depthsToPaths and are held
 * against known values or a separately solved quadratic. Further cases cover depths the beam
 * cannot reach, the unfolding of back-and-forth legs into one running distance, and the line
 * functions of the same object. The slots share no state and can run in any order.
 */
#include "geometry/pipewallpath.h"

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

namespace {

constexpr double pipeDegree = M_PI / 180.0;

PipeWallPath pipePath(double wall, double radius, double theta)
{
    return PipeWallPath(wall, radius, theta, 0.0, 0.0, Vector2(0, 0), Vector2(1, 1));
}

// From the entry point (0, R) along the beam at theta to the normal, the first crossing
// with the circle of radius R - depth: the smaller root of |P + s u|^2 = (R - depth)^2.
double quadraticPath(double radius, double theta, double depth)
{
    // With P = (0, R) and u a unit vector the equation is s^2 - 2 R cos(theta) s + R^2 - (R -
    // depth)^2 = 0. For R = 100, 30 degrees and depth 10: b = -173.205, c = 1900, and s = (173.205
    // - 149.666) / 2 = 11.7694.
    const double b = -2 * radius * std::cos(theta);
    const double c = radius * radius - (radius - depth) * (radius - depth);
    // The root is real only while R - depth >= R |sin(theta)|. The beam never meets a smaller
    // circle and the result would be NaN, so callers keep to depths the beam reaches.
    return (-b - std::sqrt(b * b - 4 * c)) / 2;
}

} // namespace

class tst_PipeWallPath : public QObject
{
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void depthsAgreeWithTheCircleCrossing_data();
    void depthsAgreeWithTheCircleCrossing();
    void depthsBeyondTheBeamComeBackUnchanged();
    void unfold_data();
    void unfold();
    void valueIsZeroAndTheLineKeepsItsOwn();
};

void tst_PipeWallPath::examples_data()
{
    QTest::addColumn<double>("thetaDegrees");
    QTest::addColumn<bool>("reachesInner");
    QTest::addColumn<double>("maximumDepth");
    QTest::addColumn<double>("leg");
    QTest::addColumn<QVector<double>>("depths");
    QTest::addColumn<QVector<double>>("paths");
    // The leg ends on the inner circle of radius 80: 100 cos 30 - sqrt(80^2 - 50^2) = 86.6025 -
    // 62.4500 = 24.1526.
    QTest::newRow("30 degrees") << 30.0 << true << 20.0 << 24.1526 << QVector<double>{0, 10, 20}
                                << QVector<double>{0, 11.7694, 24.1526};
    // Leaning the other way gives the mirror image, not a path into the void.
    QTest::newRow("-30 degrees") << -30.0 << true << 20.0 << 24.1526 << QVector<double>{0, 10, 20}
                                 << QVector<double>{0, 11.7694, 24.1526};
    // A depth past the beam's deepest point: the list comes back as it was.
    QTest::newRow("60 degrees") << 60.0 << false << 13.3975 << 50.0 << QVector<double>{0, 14}
                                << QVector<double>{0, 14};
    // Past the critical angle the beam gets no deeper than 100 - 100 sin 60 = 13.3975 and misses
    // the inner wall. The leg is then half the chord, 100 cos 60 = 50, whichever way the beam
    // leans.
    QTest::newRow("-60 degrees") << -60.0 << false << 13.3975 << 50.0 << QVector<double>{0, 14}
                                 << QVector<double>{0, 14};
    QTest::newRow("normal beam") << 0.0 << true << 20.0 << 20.0 << QVector<double>{0, 7.5, 20}
                                 << QVector<double>{0, 7.5, 20};
}

void tst_PipeWallPath::examples()
{
    QFETCH(double, thetaDegrees);
    QFETCH(bool, reachesInner);
    QFETCH(double, maximumDepth);
    QFETCH(double, leg);
    QFETCH(QVector<double>, depths);
    QFETCH(QVector<double>, paths);
    const PipeWallPath path = pipePath(20, 100, thetaDegrees * pipeDegree);
    // asin(80 / 100) = 53.1301 degrees: the angle depends on wall and radius alone, so one value
    // serves every row.
    QVERIFY(std::fabs(path.criticalAngle() / pipeDegree - 53.1301) <= 1e-4);
    QCOMPARE(path.reachesInnerWall(), reachesInner);
    QVERIFY(std::fabs(path.maximumDepth() - maximumDepth) <= 1e-4);
    QVERIFY(std::fabs(path.legLength() - leg) <= 1e-4);
    const QVector<double> converted = path.depthsToPaths(depths);
    QCOMPARE(converted.size(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        QVERIFY2(std::isfinite(converted[i]), qPrintable(QString::number(converted[i])));
        QVERIFY2(std::fabs(converted[i] - paths[i]) <= 1e-4, qPrintable(QString::number(converted[i])));
    }
}

void tst_PipeWallPath::depthsAgreeWithTheCircleCrossing_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void tst_PipeWallPath::depthsAgreeWithTheCircleCrossing()
{
    QFETCH(int, seed);
    QRandomGenerator random{quint32(seed)};
    const auto uniform = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };
    const double radius = uniform(20, 500);
    const double wall = uniform(1, 0.9 * radius);
    const double theta = uniform(-1.4, 1.4);
    const PipeWallPath path = pipePath(wall, radius, theta);
    QVector<double> depths;
    for (int i = 0; i < 10; ++i)
        depths << uniform(0, path.maximumDepth());
    const QVector<double> paths = path.depthsToPaths(depths);
    for (int i = 0; i < depths.size(); ++i) {
        const double expected = quadraticPath(radius, theta, depths[i]);
        QVERIFY2(std::fabs(paths[i] - expected) <= 1e-9,
                 qPrintable(QStringLiteral("%1 against %2").arg(paths[i]).arg(expected)));
    }
    // Only a beam that reaches the inner wall has a leg ending at the full wall depth; for the
    // others the quadratic has no real root there.
    if (path.reachesInnerWall())
        QVERIFY(std::fabs(path.legLength() - quadraticPath(radius, theta, wall)) <= 1e-9);
}

void tst_PipeWallPath::depthsBeyondTheBeamComeBackUnchanged()
{
    const PipeWallPath path = pipePath(20, 100, 60 * pipeDegree);
    // The 14 lies past 13.3975, and that alone keeps 2 and 5 from being converted: a list is
    // converted as a whole or not at all.
    const QVector<double> depths{2, 14, 5};
    QCOMPARE(path.depthsToPaths(depths), depths);
    QCOMPARE(path.depthsToPaths({}), QVector<double>{});
}

void tst_PipeWallPath::unfold_data()
{
    QTest::addColumn<QVector<double>>("paths");
    QTest::addColumn<QVector<double>>("unfolded");
    // Falling values mark the way back. With legs of 10, the 6 becomes 2 * 10 - 6 = 14 and the 0
    // becomes 20; the next rise to 3 counts on from there, 20 + 3 = 23.
    QTest::newRow("two pairs of legs") << QVector<double>{0, 4, 8, 6, 2, 0, 3}
                                       << QVector<double>{0, 4, 8, 14, 18, 20, 23};
    QTest::newRow("empty") << QVector<double>{} << QVector<double>{};
    QTest::newRow("one value") << QVector<double>{7} << QVector<double>{7};
}

void tst_PipeWallPath::unfold()
{
    QFETCH(QVector<double>, paths);
    QFETCH(QVector<double>, unfolded);
    // A normal beam in a 10 mm wall has legs of 10 mm.
    const PipeWallPath path = pipePath(10, 100, 0);
    QCOMPARE(path.legLength(), 10.0);
    path.unfold(paths);
    QCOMPARE(paths, unfolded);
}

void tst_PipeWallPath::valueIsZeroAndTheLineKeepsItsOwn()
{
    // The line from (0, 1) to (2, 5) is y = 1 + 2x, hence the inverse 1 at y = 3 and the slope 2.
    // valueAt departs from it and gives 0 at x = 1, where the line itself has 3.
    const PipeWallPath path(20, 100, 0.5, 1.5, 2.5, Vector2(0, 1), Vector2(2, 5));
    QCOMPARE(path.valueAt(1.0), 0.0);
    QCOMPARE(path.valueAt(-7.0), 0.0);
    QCOMPARE(path.inverseAt(3.0), 1.0);
    QCOMPARE(path.derivativeAt(0.0), 2.0);
    QCOMPARE(path.extra1(), 1.5);
    QCOMPARE(path.extra2(), 2.5);
    const PipeWallPath same(20, 100, 0.5, 1.5, 2.5, Vector2(0, 1), Vector2(2, 5));
    const PipeWallPath other(20, 100, 0.6, 1.5, 2.5, Vector2(0, 1), Vector2(2, 5));
    const LineSegment2D line(Vector2(0, 1), Vector2(2, 5));
    QVERIFY(path.equals(&same));
    QVERIFY(!path.equals(&other));
    QVERIFY(!path.equals(&line));
}

QTEST_APPLESS_MAIN(tst_PipeWallPath)
#include "tst_pipewallpath.moc"
