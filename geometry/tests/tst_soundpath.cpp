// Sound paths: the point and the segment at a distance, heads and tails, the lengths,
// the strip between neighbouring paths, and the distances that have no point.

#include "base/exception.h"
#include "geometry/soundpath.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::geometry::tracing;

// Lets Vector3f be a column type for addColumn and QFETCH. The macro has to stand at global scope,
// outside the namespaces.
Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

// Points go in with zero lengths and updatePathLengths fills them in afterwards. Without that
// call, a lookup by distance would find no length to walk along.
SoundPath pathThrough(const QVector<Vector3f>& points)
{
    SoundPath path;
    for (const Vector3f& p : points)
        path.append(PathPoint{p, 0.0, 0.0});
    updatePathLengths(path);
    return path;
}

// Two legs of 10: along x, then along z.
SoundPath twoLegs()
{
    // The cumulative lengths come to 0, 10 and 20; the distances in the tables below rest on
    // these.
    return pathThrough({Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, 0, 10)});
}

} // namespace

class tst_SoundPath : public QObject
{
    Q_OBJECT
private slots:
    void lookups_data();
    void lookups();
    void distancesWithoutAPoint_data();
    void distancesWithoutAPoint();
    void onePointPath();
    void heads_data();
    void heads();
    void tailsAnswerTheDistancesOfTheirPath();
    void lengthsFromThePoints();
    void repeatedPointStaysFinite();
    void stripOfNeighbouringPaths();
};

// A segment carries the index of the point it ends at, so segment 1 runs from point 0 to point 1
// and the start of the path already answers 1.
void tst_SoundPath::lookups_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("index");
    QTest::addColumn<Vector3f>("point");
    QTest::newRow("start") << 0.0 << 1 << Vector3f(0, 0, 0);
    QTest::newRow("first leg") << 2.5 << 1 << Vector3f(2.5f, 0, 0);
    // Distance 10 is both the end of segment 1 and the start of segment 2; the earlier segment has
    // to win.
    QTest::newRow("the turn") << 10.0 << 1 << Vector3f(10, 0, 0);
    QTest::newRow("second leg") << 15.0 << 2 << Vector3f(10, 0, 5);
    QTest::newRow("the end") << 20.0 << 2 << Vector3f(10, 0, 10);
}

void tst_SoundPath::lookups()
{
    QFETCH(double, s);
    QFETCH(Vector3f, point);
    const SoundPath path = twoLegs();
    // QTEST reads the expected value from the named column itself, which is why index is not
    // fetched above.
    QTEST(segmentIndexAt(path, s), "index");
    QVERIFY((pointAt(path, s) - point).norm() < 1e-5f);
}

void tst_SoundPath::distancesWithoutAPoint_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<double>("s");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("negative") << false << -0.5;
    // Just past the length of 20: the distance must be refused, not clamped to the end.
    QTest::newRow("beyond the end") << false << 20.001;
    // Comparisons with NaN are false, so a range check that only looks for s < 0 or s > length
    // would let this through.
    QTest::newRow("not a number") << false << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << false << inf;
    // Without points there is no start either, so even distance 0 throws, unlike on a path of one
    // point.
    QTest::newRow("empty path, start") << true << 0.0;
    QTest::newRow("empty path, inside") << true << 5.0;
}

void tst_SoundPath::distancesWithoutAPoint()
{
    QFETCH(bool, empty);
    QFETCH(double, s);
    const SoundPath path = empty ? SoundPath() : twoLegs();
    // True only for an Exception that carries InternalError. A query that returns, or throws an
    // Exception with another code, gives false.
    const auto throwsCode5 = [&](auto query) {
        try {
            query();
        } catch (const Exception& e) {
            return e.code() == InternalError;
        }
        return false;
    };
    QVERIFY(throwsCode5([&] { segmentIndexAt(path, s); }));
    QVERIFY(throwsCode5([&] { pointAt(path, s); }));
    // Distance 0 is left out because a head or tail at 0 means the whole path. NaN differs from 0,
    // so it is still tried on both.
    if (s != 0.0) {
        QVERIFY(throwsCode5([&] { pathHead(path, s); }));
        QVERIFY(throwsCode5([&] { pathTail(path, s); }));
    }
}

// A path of one point has no segment: its start is that point.
void tst_SoundPath::onePointPath()
{
    const SoundPath single = pathThrough({Vector3f(1, 2, 3)});
    // Index 0 is the answer only here, where no point 1 exists to end a segment.
    QCOMPARE(segmentIndexAt(single, 0.0), 0);
    QCOMPARE(pointAt(single, 0.0), Vector3f(1, 2, 3));
    QVERIFY_EXCEPTION_THROWN(pointAt(single, 0.5), Exception);
    QVERIFY(pathTail(single, 0.0).size() == 1);
}

// The last point of a head is the cut itself. At 13, the first leg uses up 10 and 3 remain along
// z, giving three points that end in (10, 0, 3) with a last segment of 3.
void tst_SoundPath::heads_data()
{
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("size");
    QTest::addColumn<Vector3f>("last");
    QTest::addColumn<double>("lastSegment");
    QTest::newRow("no distance: the whole path") << 0.0 << 3 << Vector3f(10, 0, 10) << 10.0;
    QTest::newRow("inside the first segment") << 4.0 << 2 << Vector3f(4, 0, 0) << 4.0;
    QTest::newRow("inside the second") << 13.0 << 3 << Vector3f(10, 0, 3) << 3.0;
    QTest::newRow("the end") << 20.0 << 3 << Vector3f(10, 0, 10) << 10.0;
}

void tst_SoundPath::heads()
{
    QFETCH(double, s);
    QFETCH(int, size);
    QFETCH(Vector3f, last);
    QFETCH(double, lastSegment);
    const SoundPath path = twoLegs();
    const SoundPath head = pathHead(path, s);
    QCOMPARE(head.size(), size);
    QVERIFY((head.last().point - last).norm() < 1e-5f);
    QVERIFY(std::abs(head.last().segmentLength - lastSegment) < 1e-9);
    // A distance of 0 asks for the whole path, so the total is then 20 and not s.
    QVERIFY(std::abs(head.last().cumulativeLength - (s == 0.0 ? 20.0 : s)) < 1e-9);
    // The last point is left out, since it may be a cut that the path does not hold.
    for (int i = 0; i + 1 < size; ++i)
        QCOMPARE(head[i].point, path[i].point);
}

// A tail keeps counting from the start of the full path: cut at 5, its first point stands at 5 and
// not at 0. One distance therefore names the same place on both.
void tst_SoundPath::tailsAnswerTheDistancesOfTheirPath()
{
    const SoundPath path = twoLegs();
    QCOMPARE(pathTail(path, 0.0).size(), 3);
    const SoundPath tail = pathTail(path, 5.0);
    QCOMPARE(tail.size(), 3);
    QCOMPARE(tail[0].point, Vector3f(5, 0, 0));
    QCOMPARE(tail[0].cumulativeLength, 5.0);
    QCOMPARE(tail[1].cumulativeLength, 10.0);
    for (double s : {5.0, 7.5, 10.0, 12.0, 20.0})
        QVERIFY2((pointAt(tail, s) - pointAt(path, s)).norm() < 1e-5f, qPrintable(QString::number(s)));
    // 15 lies past the turn at 10, so the start and the turn both drop out, leaving the cut and
    // the end.
    const SoundPath late = pathTail(path, 15.0);
    QCOMPARE(late.size(), 2);
    QCOMPARE(late[0].point, Vector3f(10, 0, 5));
    QCOMPARE(late[1].point, Vector3f(10, 0, 10));
}

void tst_SoundPath::lengthsFromThePoints()
{
    SoundPath path = twoLegs();
    QCOMPARE(path[0].cumulativeLength, 0.0);
    QCOMPARE(path[2].segmentLength, 10.0);
    QCOMPARE(path[2].cumulativeLength, 20.0);
    // Shortens the second leg from 10 to 4, so the total must fall from 20 to 14.
    path[2].point = Vector3f(10, 0, 4);
    // A stale value that the update of point 0 has to reset.
    path[0].cumulativeLength = 7.0;
    // Carries the total from one call to the next, so the indices have to go up from 0.
    double running = 0.0;
    for (int i = 0; i < path.size(); ++i)
        updatePathLength(path, i, running);
    QCOMPARE(path[0].cumulativeLength, 0.0);
    QCOMPARE(path[2].segmentLength, 4.0);
    QCOMPARE(path[2].cumulativeLength, 14.0);
    QCOMPARE(running, 14.0);
}

// A point repeated on a path (a ray that stood still) has a segment of no length.
void tst_SoundPath::repeatedPointStaysFinite()
{
    const SoundPath path = pathThrough({Vector3f(1, 1, 1), Vector3f(1, 1, 1)});
    // Interpolating by a share of the segment length would divide 0 by 0 here and give NaN.
    const Vector3f p = pointAt(path, 0.0);
    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
    QCOMPARE(p, Vector3f(1, 1, 1));
    // A cut exactly on the turn ends there, without a second point at the same place.
    QCOMPARE(pathHead(twoLegs(), 10.0).size(), 2);
}

void tst_SoundPath::stripOfNeighbouringPaths()
{
    PathStrip strip;
    const SoundPath five = pathThrough({Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(2, 1, 0), Vector3f(3, 1, 0),
                                        Vector3f(4, 1, 0)});
    // Kept as a separate path so that its address can be compared with the strip's at the end.
    const SoundPath three = twoLegs();
    // The paths have 3, 5 and 4 points. In a pair of neighbours the shorter one sets the number of
    // quads, and the surplus points of the longer one are left out.
    strip.paths = {three, five, pathThrough({Vector3f(0, 2, 0), Vector3f(1, 2, 0), Vector3f(2, 2, 0), Vector3f(3, 2, 0)})};
    buildPathStrip(strip);
    // (3 - 1) + (4 - 1).
    QCOMPARE(strip.quads.size(), 5);
    const PathStrip::Quad& first = strip.quads.first();
    // Corners run around the quad: start on the next path, start and end on this path, then end on
    // the next path. Swapping two would make the outline cross itself.
    QCOMPARE(first[0], &strip.paths[1][0].point);
    QCOMPARE(first[1], &strip.paths[0][0].point);
    QCOMPARE(first[2], &strip.paths[0][1].point);
    QCOMPARE(first[3], &strip.paths[1][1].point);
    // The last quad spans the last two paths; its final corner is the end of the 4-point path.
    QCOMPARE(*strip.quads.last()[3], Vector3f(3, 2, 0));
    // The quads point into the strip's own paths, not into shared data.
    QVERIFY(first[1] != &three[0].point);
}

QTEST_APPLESS_MAIN(tst_SoundPath)
#include "tst_soundpath.moc"
