// The beam geometry grid: its hit tests against a polar brute force over fans of beams,
// the cases at shared edges and beam ends on small hand-made grids, its bounds and
// outlines after changes, the nearest point, copies and equality.

#include "views2d/beamgeometrygrid.h"

#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

using hmi::views2d::BeamGeometryGrid;

namespace {

// A fan of beams from one probe point: boundary r at first + r * (last - first) / beams
// degrees from the depth axis (z), samples evenly from the near to the far radius.
struct Fan
{
    QPointF apex;
    double first = 0.0;
    double last = 0.0;
    int beams = 0;
    int columns = 0;
    double nearRadius = 0.0;
    double farRadius = 0.0;

    double boundaryAngle(int r) const { return qDegreesToRadians(first + (last - first) * r / beams); }
    QPointF direction(double angle) const { return QPointF(std::sin(angle), std::cos(angle)); }
};

BeamGeometryGrid gridOf(const Fan& fan)
{
    QVector<QVector3D> points;
    for (int r = 0; r <= fan.beams; ++r) {
        const QPointF u = fan.direction(fan.boundaryAngle(r));
        for (int c = 0; c < fan.columns; ++c) {
            const double radius = fan.nearRadius + (fan.farRadius - fan.nearRadius) * c / (fan.columns - 1);
            const QPointF p = fan.apex + u * radius;
            points.append(QVector3D(float(p.x()), 0.0f, float(p.y())));
        }
    }
    BeamGeometryGrid grid;
    grid.setSize(fan.columns, fan.beams + 1);
    grid.setPoints(points);
    return grid;
}

// What the fan's geometry says of a scene point, worked out in polar terms: the beam whose
// two boundary rays enclose it and which lies between its near and far chords, and the
// sample by the point's distance along the beam's first ray. Points too close to an edge
// or to a half-sample for the grid's float points to decide are marked ambiguous.
struct Expected
{
    int beam = -1;
    int sample = -1;
    bool ambiguous = false;
    bool withinHalfASampleOfTheEnd = false;
};

Expected bruteForce(const Fan& fan, const QPointF& p)
{
    constexpr double margin = 1e-3;
    Expected expected;
    const QPointF q = p - fan.apex;
    const double radius = std::hypot(q.x(), q.y());
    const double angle = std::atan2(q.x(), q.y());
    for (int k = 0; k < fan.beams; ++k) {
        const double a0 = fan.boundaryAngle(k);
        const double a1 = fan.boundaryAngle(k + 1);
        const double halfWidth = (a1 - a0) / 2.0;
        const double along = QPointF::dotProduct(q, fan.direction(a0 + halfWidth));
        const double nearChord = fan.nearRadius * std::cos(halfWidth);
        const double farChord = fan.farRadius * std::cos(halfWidth);
        const double edgeDistances[] = {radius * std::sin(angle - a0), radius * std::sin(a1 - angle),
                                        along - nearChord, farChord - along};
        bool inside = true;
        for (double distance : edgeDistances) {
            if (std::abs(distance) < margin)
                expected.ambiguous = true;
            inside = inside && distance > 0.0;
        }
        if (!inside || expected.beam >= 0)
            continue;
        expected.beam = k;
        const double ratio = std::abs(QPointF::dotProduct(q, fan.direction(a0)) - fan.nearRadius)
                             / (fan.farRadius - fan.nearRadius);
        const double position = fan.columns * ratio;
        int nearest = 0;
        for (int i = 1; i < fan.columns; ++i) {
            if (std::abs(position - i) < std::abs(position - nearest))
                nearest = i;
        }
        if (std::abs(position - std::floor(position) - 0.5) < margin)
            expected.ambiguous = true;
        expected.withinHalfASampleOfTheEnd = position > fan.columns - 0.5;
        expected.sample = k * fan.columns + nearest;
    }
    return expected;
}

// Boundary rows at z = 0, 4 and 8, three samples each at x = 0, 5 and 10.
BeamGeometryGrid ladder()
{
    BeamGeometryGrid grid;
    grid.setSize(3, 3);
    QVector<QVector3D> points;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            points.append(QVector3D(5.0f * c, 0.0f, 4.0f * r));
    }
    grid.setPoints(points);
    return grid;
}

// One beam whose second boundary reaches twice as far as its first.
BeamGeometryGrid skewed()
{
    BeamGeometryGrid grid;
    grid.setSize(2, 2);
    grid.setPoints({QVector3D(0, 0, 0), QVector3D(10, 0, 0), QVector3D(0, 0, 4), QVector3D(20, 0, 4)});
    return grid;
}

BeamGeometryGrid oneRow()
{
    BeamGeometryGrid grid;
    grid.setSize(3, 1);
    grid.setPoints({QVector3D(0, 0, 0), QVector3D(5, 0, 0), QVector3D(10, 0, 0)});
    return grid;
}

BeamGeometryGrid shortOfPoints()
{
    BeamGeometryGrid grid = ladder();
    QVector<QVector3D> points = grid.points();
    points.resize(7);
    grid.setPoints(points);
    return grid;
}

} // namespace

Q_DECLARE_METATYPE(Fan)
Q_DECLARE_METATYPE(BeamGeometryGrid)

class TestBeamGeometryGrid : public QObject
{
    Q_OBJECT

private slots:
    // Every point of a lattice over the fan and around it: the grid's beam and sample
    // against the polar brute force, the lattice reaching the last half-sample of beams.
    void hitTestsAgainstBruteForce_data()
    {
        QTest::addColumn<Fan>("fan");
        QTest::newRow("centred") << Fan{QPointF(0, 0), -30.0, 30.0, 6, 8, 10.0, 50.0};
        QTest::newRow("steered, probe off the origin") << Fan{QPointF(12, 3), 20.0, 60.0, 10, 16, 5.0, 40.0};
        QTest::newRow("one beam of four samples") << Fan{QPointF(0, 0), -5.0, 5.0, 1, 4, 2.0, 30.0};
        QTest::newRow("wide, many samples") << Fan{QPointF(-3, -2), -70.0, 70.0, 28, 64, 1.0, 80.0};
    }

    void hitTestsAgainstBruteForce()
    {
        QFETCH(Fan, fan);
        const BeamGeometryGrid grid = gridOf(fan);
        QCOMPARE(grid.outlines().size(), fan.beams);
        const QRectF area = grid.boundingRect().adjusted(-5, -5, 5, 5);
        constexpr int steps = 173;
        int inside = 0;
        int atTheEnd = 0;
        int outside = 0;
        for (int i = 0; i <= steps; ++i) {
            for (int j = 0; j <= steps; ++j) {
                const QPointF p(area.left() + area.width() * i / steps, area.top() + area.height() * j / steps);
                const Expected expected = bruteForce(fan, p);
                if (expected.ambiguous)
                    continue;
                const QByteArray where = QByteArray::number(p.x()) + ", " + QByteArray::number(p.y());
                QVERIFY2(grid.beamAt(p) == expected.beam, where);
                QVERIFY2(grid.sampleIndexAt(p) == expected.sample, where);
                (expected.beam < 0 ? outside : inside) += 1;
                atTheEnd += expected.withinHalfASampleOfTheEnd ? 1 : 0;
            }
        }
        QVERIFY(inside > 100);
        QVERIFY(outside > 100);
        QVERIFY(atTheEnd > 0);
    }

    // Shared edges, the beam's far end and beyond it, points outside and grids that hold
    // no beam.
    void hitTestsOnSmallGrids_data()
    {
        QTest::addColumn<BeamGeometryGrid>("grid");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("beam");
        QTest::addColumn<int>("sample");
        QTest::newRow("shared edge: the lower beam") << ladder() << QPointF(5, 4) << 0 << 2;
        QTest::newRow("shared corner: the lower beam") << ladder() << QPointF(0, 4) << 0 << 0;
        QTest::newRow("second beam") << ladder() << QPointF(2, 6) << 1 << 4;
        QTest::newRow("near edge") << ladder() << QPointF(3, 0) << 0 << 1;
        QTest::newRow("within half a sample of the far end") << ladder() << QPointF(9.5, 2) << 0 << 2;
        QTest::newRow("on the far end") << ladder() << QPointF(10, 6) << 1 << 5;
        QTest::newRow("beyond the far end, inside the outline") << skewed() << QPointF(15, 3) << 0 << 1;
        QTest::newRow("past the far edge") << ladder() << QPointF(10.01, 2) << -1 << -1;
        QTest::newRow("above the first boundary") << ladder() << QPointF(5, -0.01) << -1 << -1;
        QTest::newRow("one row: no beam") << oneRow() << QPointF(5, 0) << -1 << -1;
        QTest::newRow("too few points: no beam") << shortOfPoints() << QPointF(5, 2) << -1 << -1;
        QTest::newRow("no number") << ladder() << QPointF(std::numeric_limits<double>::quiet_NaN(), 2) << -1 << -1;
    }

    void hitTestsOnSmallGrids()
    {
        QFETCH(BeamGeometryGrid, grid);
        QFETCH(QPointF, point);
        QFETCH(int, beam);
        QFETCH(int, sample);
        QCOMPARE(grid.beamAt(point), beam);
        QCOMPARE(grid.sampleIndexAt(point), sample);
    }

    // The bounds and outlines follow every change of the points and of the size.
    void boundsAndOutlinesFollowChanges()
    {
        BeamGeometryGrid grid;
        QCOMPARE(grid.size(), QSize(-1, -1));
        QCOMPARE(grid.boundingRect(), QRectF(0, 0, 0, 0));
        QCOMPARE(grid.minimumPoint(), QVector3D());
        QVERIFY(grid.outlines().isEmpty());
        QCOMPARE(grid.boundaryLine(0), QLineF());

        grid = ladder();
        QVector<QVector3D> points = grid.points();
        points[4].setY(-2.0f);
        points[8].setY(3.0f);
        grid.setPoints(points);
        QCOMPARE(grid.minimumPoint(), QVector3D(0, -2, 0));
        QCOMPARE(grid.maximumPoint(), QVector3D(10, 3, 8));
        QCOMPARE(grid.boundingRect(), QRectF(0, 0, 10, 8));
        QCOMPARE(grid.outlines(), QVector<QPolygonF>({QPolygonF({{0, 0}, {10, 0}, {10, 4}, {0, 4}}),
                                                      QPolygonF({{0, 4}, {10, 4}, {10, 8}, {0, 8}})}));
        QCOMPARE(grid.boundaryLine(2), QLineF(0, 8, 10, 8));

        points[8] = QVector3D(20, 0, 9);
        grid.setPoints(points);
        QCOMPARE(grid.boundingRect(), QRectF(0, 0, 20, 9));
        QCOMPARE(grid.outlines().at(1), QPolygonF({{0, 4}, {10, 4}, {20, 9}, {0, 8}}));

        // The same nine points as one boundary of nine samples.
        grid.setSize(9, 1);
        QVERIFY(grid.outlines().isEmpty());
        QCOMPARE(grid.beamAt(QPointF(1, 1)), -1);
        grid.setSize(3, 3);
        QCOMPARE(grid.beamAt(QPointF(1, 1)), 0);
    }

    void nearestPoint_data()
    {
        QTest::addColumn<QVector<QVector3D>>("points");
        QTest::addColumn<QVector3D>("point");
        QTest::addColumn<QVector3D>("nearest");
        QTest::newRow("no points") << QVector<QVector3D>() << QVector3D(4, 5, 6) << QVector3D(0, 0, 0);
        QTest::newRow("equal distances: the earlier")
            << QVector<QVector3D>{{1, 0, 0}, {-1, 0, 0}} << QVector3D(0, 0, 0) << QVector3D(1, 0, 0);
        QTest::newRow("y counts") << QVector<QVector3D>{{0, 0, 0}, {0, 5, 1}} << QVector3D(0, 5, 0)
                                  << QVector3D(0, 5, 1);
        QTest::newRow("the last") << QVector<QVector3D>{{0, 0, 0}, {3, 0, 3}, {6, 0, 6}} << QVector3D(9, 0, 9)
                                  << QVector3D(6, 0, 6);
    }

    void nearestPoint()
    {
        QFETCH(QVector<QVector3D>, points);
        QFETCH(QVector3D, point);
        QFETCH(QVector3D, nearest);
        BeamGeometryGrid grid;
        grid.setSize(int(points.size()), 1);
        grid.setPoints(points);
        QCOMPARE(grid.nearestPoint(point), nearest);
    }

    // Copies are equal; a different point or size is not; an assigned grid answers with
    // the outlines of what it was given, not the ones it had built.
    void copiesAndEquality()
    {
        const BeamGeometryGrid original = ladder();
        BeamGeometryGrid copy(original);
        QVERIFY(copy == original);

        QVector<QVector3D> points = copy.points();
        points[0].setY(0.5f);
        copy.setPoints(points);
        QVERIFY(copy != original);

        BeamGeometryGrid resized = ladder();
        resized.setSize(9, 1);
        QVERIFY(resized != original);

        BeamGeometryGrid assigned = skewed();
        QCOMPARE(assigned.outlines().size(), 1);
        QCOMPARE(assigned.boundingRect(), QRectF(0, 0, 20, 4));
        assigned = original;
        QVERIFY(assigned == original);
        QCOMPARE(assigned.outlines(), original.outlines());
        QCOMPARE(assigned.boundingRect(), QRectF(0, 0, 10, 8));
    }
};

QTEST_APPLESS_MAIN(TestBeamGeometryGrid)
#include "tst_beamgeometrygrid.moc"
