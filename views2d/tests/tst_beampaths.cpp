// Leg geometry against a ray marched through the part, the back-wall path by view type,
// skip-line positions, and box extraction over a synthetic sector.

#include "views2d/layers/beampaths.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace hmi::views2d;

namespace {

constexpr double pi = 3.14159265358979323846;

// Takes an angle in degrees and returns radians, the unit that `marchedPath` and `legGeometry`
// work in: 180 gives pi.
double degrees(double d)
{
    return d * pi / 180.0;
}

// The first s > 0 where inside(s) turns true, marched in small steps and then bisected
// to the last bit; -1 when it never does up to limit.
double firstCrossing(const std::function<bool(double)>& inside, double step, double limit)
{
    // The march begins just past zero because the probe itself lies on the outer circle, where the
    // leaving condition already holds. Starting at 0 would let a beam count as having left before
    // it had moved.
    double previous = 1e-9;
    // A stretch shorter than one step can be jumped over, so the step has to be small against the
    // shortest crossing a caller wants found.
    for (double s = step; s <= limit; s += step) {
        if (inside(s)) {
            double lo = previous;
            double hi = s;
            // The bracket keeps `inside` false at `lo` and true at `hi`. Halving ends when the
            // midpoint rounds to one of the two, meaning no double lies between them; the bound of
            // 200 is only a backstop.
            for (int i = 0; i < 200 && hi - lo > 0.0; ++i) {
                const double mid = 0.5 * (lo + hi);
                if (mid == lo || mid == hi)
                    break;
                (inside(mid) ? hi : lo) = mid;
            }
            // The upper end is the one known to satisfy `inside`, so the result lies on or just
            // past the wall, not before it.
            return hi;
        }
        previous = s;
    }
    // No valid path is negative, so -1 is free to mean a miss; `marchedPath` relies on this to go
    // on from the inner wall to the outer one.
    return -1.0;
}

// The probe at the top of the part; the beam leaves at `angle` from the inward normal.
// A flat wall is the line z = -t; a curved one the circle of radius R - t inside the
// outer circle R around the origin, the beam leaving the outer circle when it misses it.
double marchedPath(const LegPart& part, double angle)
{
    // The direction is a unit vector, so `s` is the path length itself. At angle 0 it is (0, -1),
    // straight into the part, and the sign of the angle changes only `ux`.
    const double ux = std::sin(angle);
    const double uz = -std::cos(angle);
    if (!part.curved) {
        // Only depth counts here: at 60 degrees and thickness 20 the wall is met at 20 / cos 60 =
        // 40. The march gives up at 100 thicknesses, so a nearly grazing beam would yield -1.
        return firstCrossing([&](double s) { return s * uz <= -part.thickness; }, part.thickness / 2000.0,
                             part.thickness * 100.0);
    }
    const double r = part.radius;
    // Zero for a solid bar and negative when the thickness exceeds the radius; neither leaves an
    // inner wall to hit, so the search below is skipped.
    const double inner = r - part.thickness;
    const auto radius = [&](double s) { return std::hypot(s * ux, r + s * uz); };
    if (inner > 0.0) {
        // The step must resolve a grazing hit. For radius 100, thickness 20 and an angle 1e-4
        // below the tangent, the beam is inside the inner circle for only about 2 units, while the
        // step is 0.0025.
        const double hit = firstCrossing([&](double s) { return radius(s) <= inner; }, r / 40000.0, 2.0 * r);
        if (hit > 0.0)
            return hit;
    }
    // Reached when the inner wall is missed or absent. The path is then the chord 2r cos(angle),
    // about 68.4 for radius 100 at 70 degrees. No chord exceeds 2r, so the limit of 2.5r leaves
    // room.
    return firstCrossing([&](double s) { return radius(s) >= r; }, r / 40000.0, 2.5 * r);
}

} // namespace

// Checks path lengths, skip lines and sample extraction against results obtained independently: a
// numerical march, values worked by hand, or a direct recount of samples. Each `_data` slot
// supplies rows to the test of the same name, which runs once per row. The extraction tests go
// through two stages, first a column layout and then the lists of sample indices built from it.
class TestBeamPaths : public QObject
{
    Q_OBJECT

private slots:
    // Thickness 20 in a radius of 100: the beam passes the inner wall beyond asin(0.8).
    void legGeometryAgainstTheRay_data()
    {
        QTest::addColumn<double>("thickness");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("curved");
        QTest::addColumn<double>("angle");
        const double tangent = std::asin(0.8);
        QTest::newRow("flat, normal") << 20.0 << 0.0 << false << 0.0;
        QTest::newRow("flat, 35 degrees") << 20.0 << 0.0 << false << degrees(35);
        QTest::newRow("flat, -60 degrees") << 20.0 << 0.0 << false << degrees(-60);
        QTest::newRow("curved, 10 degrees") << 20.0 << 100.0 << true << degrees(10);
        QTest::newRow("curved, 45 degrees") << 20.0 << 100.0 << true << degrees(45);
        QTest::newRow("curved, -45 degrees") << 20.0 << 100.0 << true << degrees(-45);
        // The two rows around the tangent pin the jump between the cases: the path is about 59
        // just before it, where the inner wall is still met, and about 120 just past it, where the
        // beam runs the full chord.
        QTest::newRow("curved, just before the tangent") << 20.0 << 100.0 << true << tangent - 1e-4;
        QTest::newRow("curved, just past the tangent") << 20.0 << 100.0 << true << tangent + 1e-4;
        QTest::newRow("curved, 70 degrees: the chord") << 20.0 << 100.0 << true << degrees(70);
        QTest::newRow("curved, -70 degrees: the chord") << 20.0 << 100.0 << true << degrees(-70);
        QTest::newRow("solid bar") << 50.0 << 50.0 << true << degrees(30);
        QTest::newRow("solid bar along the normal") << 50.0 << 50.0 << true << 0.0;
        // The inner radius would be 50 - 80 = -30, so the expected path is the whole chord, 100
        // cos 40, about 76.6. A formula that squares the inner radius without checking its sign
        // would find a wall here.
        QTest::newRow("thicker than the radius, -40 degrees") << 80.0 << 50.0 << true << degrees(-40);
        QTest::newRow("thicker than the radius") << 80.0 << 50.0 << true << degrees(20);
    }
    void legGeometryAgainstTheRay()
    {
        QFETCH(double, thickness);
        QFETCH(double, radius);
        QFETCH(bool, curved);
        QFETCH(double, angle);
        const LegPart part{thickness, radius, curved};
        const double expected = marchedPath(part, angle);
        // A march that ran out returns -1, which is no reference value and would make the relative
        // tolerance below negative.
        QVERIFY(expected > 0.0);
        const double path = legGeometry(part, angle);
        QVERIFY2(std::abs(path - expected) <= 1e-9 * expected,
                 qPrintable(QStringLiteral("%1 against %2").arg(path, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }

    void backWallPath_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<bool>("curved");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("path");
        // For the end views the expected path is the bare thickness, whatever the angle or
        // curvature. Type 1 with the same flat part and angle expects 10 / cos 60 = 20.
        QTest::newRow("end view 16 at 60 degrees") << 16 << false << 60.0 << 10.0;
        QTest::newRow("end view 20, curved") << 20 << true << 45.0 << 10.0;
        QTest::newRow("A-scan, flat, 60 degrees") << 1 << false << 60.0 << 20.0;
        QTest::newRow("curved, along the normal") << 8 << true << 0.0 << 10.0;
        // With radius 40 and thickness 10 the inner wall is missed beyond asin(30 / 40), about
        // 48.6 degrees, so 80 degrees gives the chord.
        QTest::newRow("curved, past the inner wall") << 8 << true << 80.0 << 2.0 * 40.0 * std::cos(degrees(80));
    }
    void backWallPath()
    {
        QFETCH(int, typeCode);
        QFETCH(bool, curved);
        QFETCH(double, angle);
        QFETCH(double, path);
        // The table holds angles in degrees, and they are converted only here.
        QVERIFY(std::abs(hmi::views2d::backWallPath(typeCode, LegPart{10.0, 40.0, curved}, degrees(angle)) - path)
                <= 1e-12 * path);
    }

    // The surface, then one line per leg at multiples of the path, at most `lines`.
    void skipLinePositions_data()
    {
        QTest::addColumn<double>("path");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QVector<int>>("positions");
        // A value v lands at (v - low) * 200 / 25, so legs at 10 and 20 come to 80 and 160. The
        // count includes the surface line, hence 3 for two legs.
        QTest::newRow("leg count 2: three lines") << 10.0 << 3 << 0.0 << 25.0 << false << QVector<int>{0, 80, 160};
        QTest::newRow("one leg") << 10.0 << 2 << 0.0 << 25.0 << false << QVector<int>{0, 80};
        QTest::newRow("the extent ends them") << 10.0 << 5 << 0.0 << 15.0 << false << QVector<int>{0, 133};
        // The second leg would land at 20 * 200 / 20 = 200, one past the last pixel of an extent
        // of 200, and is dropped.
        QTest::newRow("at the extent: no line") << 10.0 << 5 << 0.0 << 20.0 << false << QVector<int>{0, 100};
        // Each position is mirrored as 200 - p, so the surface moves to 200 and stays in the list;
        // the order still runs from the surface inwards.
        QTest::newRow("reversed") << 10.0 << 3 << 0.0 << 25.0 << true << QVector<int>{200, 120, 40};
        // The surface would be at (0 - 5) * 8 = -40 and is left out, while the legs after it are
        // kept.
        QTest::newRow("before the axis start: left out") << 10.0 << 3 << 5.0 << 30.0 << false << QVector<int>{40, 120};
        // The span counts by its size, 25, so the positions equal those of the first row.
        QTest::newRow("high and low swapped") << 10.0 << 3 << 0.0 << -25.0 << false << QVector<int>{0, 80, 160};
        QTest::newRow("no value span") << 10.0 << 3 << 5.0 << 5.0 << false << QVector<int>{};
        // A path that is not a number yields an empty list, without even the surface line.
        QTest::newRow("path no number") << qQNaN() << 3 << 0.0 << 25.0 << false << QVector<int>{};
    }
    void skipLinePositions()
    {
        QFETCH(double, path);
        QFETCH(int, lines);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, reversed);
        QFETCH(QVector<int>, positions);
        SkipLineAxis axis;
        axis.low = low;
        axis.high = high;
        axis.extent = 200;
        axis.reversed = reversed;
        QCOMPARE(hmi::views2d::skipLinePositions(path, lines, axis), positions);
    }

    void skipLinesAreDrawnAcross_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("rows") << false;
        QTest::newRow("columns") << true;
    }
    void skipLinesAreDrawnAcross()
    {
        QFETCH(bool, horizontal);
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            // The inner scope ends the painter before the picture's pixels are read.
            QPainter painter(&picture);
            drawSkipLines(painter, picture.size(), {7, 30}, horizontal);
        }
        const QRgb colour = qRgb(0, 128, 255);
        int drawn = 0;
        for (int i = 0; i < 40; ++i) {
            // With `horizontal` set, a position is an x and the line runs down the picture;
            // otherwise it is a y and the line runs across.
            const QRgb at7 = horizontal ? picture.pixel(7, i) : picture.pixel(i, 7);
            // Exact colours only: a blended pixel from antialiasing would fail here, and the
            // neighbour check below holds the line to one pixel on that side.
            QVERIFY(at7 == colour || at7 == qRgb(0, 0, 0));
            drawn += at7 == colour;
            QCOMPARE(horizontal ? picture.pixel(8, i) : picture.pixel(i, 8), qRgb(0, 0, 0));
        }
        // Dashed: some of the line, not all of it.
        QVERIFY(drawn > 10 && drawn < 40);
    }

    // Seven laws from the origin at -30 to 30 degrees, 200 samples over a path of 100:
    // every sample inside the box lands in exactly one column, the one its position falls
    // into; no sample outside it is listed.
    void extractionOverASector_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("columns");
        QTest::newRow("top view: columns along x") << 14 << 10;
        QTest::newRow("end view: columns along z") << 16 << 6;
    }
    void extractionOverASector()
    {
        QFETCH(int, typeCode);
        QFETCH(int, columns);
        const int laws = 7;
        const int samples = 200;
        QVector<PathSegment> paths;
        for (int i = 0; i < laws; ++i) {
            const double a = degrees(-30.0 + 10.0 * i);
            // The point's y holds depth z, growing into the part, so angle 0 runs along (0, 100).
            paths << PathSegment{QPointF(0, 0), QPointF(100.0 * std::sin(a), 100.0 * std::cos(a))};
        }
        // The order is x0, x2, z0, z1. The middle law has samples at depths 0.5k, so the edges
        // 20.2 and 70.7 fall between samples; it contributes k = 41 to 141, which is 101 samples.
        const ExtractionBox box{-20.3, 30.1, 20.2, 70.7};
        ExtractionColumns layout;
        // The layout has to be filled first, since the list building below takes its columns from
        // it.
        QVERIFY(extractionColumnsFor(typeCode, box, columns, paths, 0.0, layout));
        QVector<QVector<int>> lists;
        QCOMPARE(buildExtractionColumns(paths, laws, samples, box, layout, lists), ExtractionResult::Built);
        QCOMPARE(lists.size(), columns);
        // Turns the lists round into sample index to column. Inserting the same key again would
        // overwrite silently, so duplicates are checked before each insert.
        QHash<int, int> columnOf;
        for (int j = 0; j < lists.size(); ++j) {
            for (int index : lists.at(j)) {
                QVERIFY2(!columnOf.contains(index), qPrintable(QStringLiteral("sample %1 listed twice").arg(index)));
                columnOf.insert(index, j);
            }
        }
        int inside = 0;
        for (int i = 0; i < laws; ++i) {
            // Dividing by the sample count, not by one less, means the last sample stops one step
            // short of the path's end, at 99.5 of 100.
            const QPointF step = (paths[i].end - paths[i].start) / samples;
            for (int k = 0; k < samples; ++k) {
                const QPointF p = paths[i].start + k * step;
                const bool inBox = p.x() >= box.x0 && p.x() <= box.x2 && p.y() >= box.z0 && p.y() <= box.z1;
                // Samples are numbered law by law: sample 41 of law 3 is 3 * 200 + 41 = 641.
                const int index = i * samples + k;
                // Compares both ways, so a missing inside sample fails as surely as a listed
                // outside one.
                QCOMPARE(columnOf.contains(index), inBox);
                if (!inBox)
                    continue;
                ++inside;
                const double along = typeCode == 14 ? p.x() : p.y();
                const int column = int((along - layout.start) * columns / layout.extent);
                // A sample exactly on the far edge computes to `columns`, one past the end, and
                // belongs to the last column.
                QCOMPARE(columnOf.value(index), std::min(column, columns - 1));
            }
        }
        // Keeps the loop from passing on a box that catches hardly any samples.
        QVERIFY(inside > 300);
    }

    // A box drawn backwards or flat leaves the lists; missing or miscounted paths empty
    // them; merged views without index span or lateral extent have no layout.
    void extractionEdges_data()
    {
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("z1");
        QTest::addColumn<int>("pathCount");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("result");
        QTest::newRow("inverted box") << -30.0 << 50.0 << 3 << 3 << int(ExtractionResult::Unchanged);
        QTest::newRow("zero width") << 0.0 << 50.0 << 3 << 3 << int(ExtractionResult::Unchanged);
        QTest::newRow("zero height") << 10.0 << 0.0 << 3 << 3 << int(ExtractionResult::Unchanged);
        QTest::newRow("no path") << 10.0 << 50.0 << 0 << 3 << int(ExtractionResult::Emptied);
        QTest::newRow("paths not the line count") << 10.0 << 50.0 << 2 << 3 << int(ExtractionResult::Emptied);
    }
    void extractionEdges()
    {
        QFETCH(double, x2);
        QFETCH(double, z1);
        QFETCH(int, pathCount);
        QFETCH(int, lineCount);
        QFETCH(int, result);
        const QVector<PathSegment> paths(pathCount, PathSegment{QPointF(0, 0), QPointF(0, 100)});
        const ExtractionBox box{0.0, x2, 0.0, z1};
        ExtractionColumns layout;
        layout.count = 4;
        layout.start = 0.0;
        layout.extent = 10.0;
        // Content from before the call tells the two outcomes apart: `Unchanged` must leave it as
        // it is, `Emptied` must clear it.
        QVector<QVector<int>> lists = {{1, 2}};
        QCOMPARE(int(buildExtractionColumns(paths, lineCount, 10, box, layout, lists)), result);
        if (result == int(ExtractionResult::Unchanged))
            QCOMPARE(lists, (QVector<QVector<int>>{{1, 2}}));
        else
            QVERIFY(lists.isEmpty());
    }

    // Columns of a merged view span the first and last laws; a law reaching beyond them
    // lands in the first or last column.
    void extractionColumnsStayInRange()
    {
        const QVector<PathSegment> paths = {PathSegment{QPointF(0, 0), QPointF(10, 100)},
                                            PathSegment{QPointF(0, 0), QPointF(-40, 100)},
                                            PathSegment{QPointF(0, 0), QPointF(20, 100)}};
        const ExtractionBox box{-50.0, 50.0, 0.0, 100.0};
        ExtractionColumns layout;
        QVERIFY(extractionColumnsFor(41, box, 4, paths, 0.0, layout));
        QCOMPARE(layout.count, 4);
        QVector<QVector<int>> lists;
        QCOMPARE(buildExtractionColumns(paths, 3, 10, box, layout, lists), ExtractionResult::Built);
        QCOMPARE(lists.size(), 4);
        // Sample k of law 1 stands at x = -4k, down to -36, inside the box but short of both outer
        // laws. Sample 0 is left out because it sits at the shared origin.
        for (int k = 1; k < 10; ++k)
            QVERIFY(lists.at(0).contains(10 + k));
        // Index 29 is sample 9 of law 2, at x = 18 on a law that ends at 20.
        QVERIFY(lists.at(3).contains(29));
    }

    void mergedColumns_data()
    {
        QTest::addColumn<double>("indexSpan");
        QTest::addColumn<double>("lateral");
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("count");
        // 100 columns are requested but the layout settles on 25, so callers must use the layout's
        // count, not the number they asked for.
        QTest::newRow("span and extent") << 30.0 << 10.0 << true << 25;
        QTest::newRow("q is 0: no layout") << 0.4 << 0.0 << false << 0;
    }
    void mergedColumns()
    {
        QFETCH(double, indexSpan);
        QFETCH(double, lateral);
        QFETCH(bool, built);
        QFETCH(int, count);
        const QVector<PathSegment> paths = {PathSegment{QPointF(0, 0), QPointF(0, 50)},
                                            PathSegment{QPointF(lateral, 0), QPointF(lateral, 50)}};
        ExtractionColumns layout;
        QCOMPARE(extractionColumnsFor(37, ExtractionBox{0, 5, 0, 5}, 100, paths, indexSpan, layout), built);
        // The layout is compared only after success; the count of 0 in the failing row is a
        // placeholder.
        if (built) {
            QCOMPARE(layout.count, count);
            QCOMPARE(layout.start, 0.0);
            QCOMPARE(layout.extent, lateral);
        }
    }
};

QTEST_MAIN(TestBeamPaths)
#include "tst_beampaths.moc"
