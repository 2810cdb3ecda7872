// The sampled amplitude curve on a file's scan axis: linear, parabolic and blended
// samples, what is never written (below 0, beyond the axis, beyond the vectors), curves
// without a logarithm, further curves beyond the third, gains and the listener; the
// snapping curve's insertion within its tolerance.
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/snappingcurve.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>

using namespace documenttest;

namespace {

// Gives a test the file's first scan and an axis over it, leaving the range as it is. The
// constructor takes the lock itself and runs before the test takes its own.
struct CurveScan
{
    explicit CurveScan(FileNode* file)
    {
        ParamSysLocker locker;
        scan = scanOf(file->config()->scans()->children().first());
        axis = QSharedPointer<AxisMapping>::create(file->config()->scans()->children().first());
    }
    ScanNode* scan = nullptr;
    QSharedPointer<AxisMapping> axis;
};

// Counts what the curve tells its listener.
class CountingOwner : public ItemOwner
{
public:
    void pointAdded(int) override { ++added; }
    void pointsRemoved(int id) override
    {
        // One call counts once, however many points went. lastId starts at -1, which no curve in
        // these tests has as its id.
        ++removed;
        lastId = id;
    }
    void pointMoved(int, int) override { ++moved; }
    int added = 0;
    int removed = 0;
    int moved = 0;
    int lastId = -1;
};

bool relativelyEqual(double a, double b, double tolerance)
{
    // Measured against the larger magnitude, so 1e-200 and 1e200 are judged alike. Two zeros are
    // equal, but a zero never matches a nonzero value at the small tolerances used here, and a NaN
    // matches nothing.
    return std::abs(a - b) <= tolerance * std::max(std::abs(a), std::abs(b));
}

int writtenCount(const QVector<double>& samples)
{
    // -1 marks a sample that was not written, so an amplitude of 0 counts as written. Test points
    // must not lead to a sample of exactly -1, which would be missed.
    return int(std::count_if(samples.cbegin(), samples.cend(), [](double v) { return v != -1.0; }));
}

} // namespace

// Lets the point list be a column of test data. The macro specialises a Qt template and so has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(AxisPointList)

class TestSampledCurve : public Fixture
{
    Q_OBJECT

private slots:
    void quadraticThroughReproducesTheParabola_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<QList<double>>("xs");
        QTest::newRow("falling") << -0.001 << 0.02 << 4.0 << QList<double>{10, 20, 40};
        QTest::newRow("rising, far indices") << 1e-7 << -0.003 << 2.5 << QList<double>{100, 3000, 8000};
        QTest::newRow("negative index") << 0.0005 << 0.01 << 1.0 << QList<double>{-7, 3, 5};
    }
    void quadraticThroughReproducesTheParabola()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(QList<double>, xs);
        // The parabola stands for the logarithm of an amplitude. In the first row y(10) = -0.1 +
        // 0.2 + 4 = 4.1, so the amplitude there is exp(4.1).
        auto y = [&](double k) { return a * k * k + b * k + c; };
        const Quadratic q = quadraticThrough(xs[0], y(xs[0]), xs[1], y(xs[1]), xs[2], y(xs[2]));
        // Compared after exp, as amplitudes are: a small absolute error in the logarithm becomes a
        // relative error of the same size in the amplitude.
        for (double k : xs)
            QVERIFY2(relativelyEqual(std::exp(q(k)), std::exp(y(k)), 1e-12), qPrintable(QString::number(k)));
    }

    void samplesOfTheShapes_data()
    {
        QTest::addColumn<AxisPointList>("points");
        // Two points are joined by a straight line, and so are longer lists as soon as one
        // amplitude is 0 or negative, since it has no logarithm. Otherwise three points share one
        // parabola and more are blended.
        QTest::addColumn<bool>("linear");
        QTest::newRow("two points") << AxisPointList{{0, 10, 80.0}, {0, 20, 40.0}} << true;
        QTest::newRow("three points: one parabola") << AxisPointList{{0, 10, 80.0}, {0, 20, 40.0}, {0, 35, 30.0}}
                                                    << false;
        QTest::newRow("five points: blended")
            << AxisPointList{{0, 5, 90.0}, {0, 12, 70.0}, {0, 20, 40.0}, {0, 31, 35.0}, {0, 40, 10.0}} << false;
        QTest::newRow("an amplitude of zero: linear") << AxisPointList{{0, 10, 80.0}, {0, 20, 0.0}, {0, 30, 50.0}}
                                                      << true;
        QTest::newRow("a negative amplitude: linear")
            << AxisPointList{{0, 5, 90.0}, {0, 12, -70.0}, {0, 20, 40.0}, {0, 31, 35.0}} << true;
    }
    void samplesOfTheShapes()
    {
        QFETCH(AxisPointList, points);
        QFETCH(bool, linear);
        CurveScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(s.axis->count() > points.last().index);
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints(points);
        const QVector<double>& samples = curve.samples();
        QCOMPARE(samples.size(), SampledCurve::sampleCount);
        // Each point's own sample is its amplitude; nothing outside the points is written.
        for (const AxisPoint& point : points)
            QVERIFY2(relativelyEqual(samples.at(point.index), point.value, 1e-12) || point.value == 0.0,
                     qPrintable(QStringLiteral("%1: %2").arg(point.index).arg(samples.at(point.index))));
        QCOMPARE(writtenCount(samples), points.last().index - points.first().index + 1);
        for (double value : samples)
            QVERIFY(std::isfinite(value));
        if (linear) {
            for (int i = 1; i < points.size(); ++i) {
                const AxisPoint& p = points.at(i - 1);
                const AxisPoint& q = points.at(i);
                const int middle = (p.index + q.index) / 2;
                // The amplitude difference is a double and is multiplied first, so the integer
                // indices are not divided as integers. From 80 at 10 to 40 at 20, index 15 gives
                // 60.
                const double expected = p.value + (q.value - p.value) * (middle - p.index) / (q.index - p.index);
                QVERIFY(std::abs(samples.at(middle) - expected) < 1e-9);
            }
        } else {
            // Amplitudes along a curve of the logarithm: never a straight line between points.
            const int middle = (points.at(0).index + points.at(1).index) / 2;
            const double line = points.at(0).value
                                + (points.at(1).value - points.at(0).value) * (middle - points.at(0).index)
                                      / (points.at(1).index - points.at(0).index);
            // For the points at 10, 20 and 35 the line gives 60 at index 15, while the parabola
            // through the logarithms gives about 53.8.
            QVERIFY(std::abs(samples.at(middle) - line) > 1e-6);
        }
    }

    void nothingWrittenOutsideTheAxis()
    {
        CurveScan s(addFile());
        ParamSysLocker locker;
        const int count = s.axis->count();
        // More than 10 samples keep the points at 5 and 9 on the axis; fewer than the vector holds
        // leave a sample at index count to look at.
        QVERIFY(count > 10 && count < SampledCurve::sampleCount);
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints({{0, -10, 50.0}, {0, 5, 60.0}, {0, count + 20, 70.0}});
        QCOMPARE(writtenCount(curve.samples()), count);
        QCOMPARE(curve.samples().at(count), -1.0);
        // Three points take the single parabola and four the blend, so the cut at both ends of the
        // axis is checked on each path.
        curve.setPoints({{0, -10, 50.0}, {0, 5, 60.0}, {0, 9, 30.0}, {0, count + 20, 70.0}});
        QCOMPARE(writtenCount(curve.samples()), count);
    }

    // Every sample of a parabola or a blend of parabolas against exp of the parabolas
    // taken at that sample, over the long stretches of a full-length curve.
    void everySampleOnTheParabolas_data()
    {
        QTest::addColumn<AxisPointList>("points");
        QTest::newRow("one parabola") << AxisPointList{{0, 40, 90.0}, {0, 4000, 50.0}, {0, 8100, 70.0}};
        QTest::newRow("five blended")
            << AxisPointList{{0, 100, 90.0}, {0, 1500, 75.0}, {0, 3000, 60.0}, {0, 5000, 45.0}, {0, 8000, 30.0}};
        QTest::newRow("steep, close points")
            << AxisPointList{{0, 0, 1e-200}, {0, 1, 1e200}, {0, 2, 1e-200}, {0, 3, 1e150}, {0, 5, 1e-100}};
        QTest::newRow("nearly flat") << AxisPointList{{0, 0, 10.0}, {0, 4096, 10.0 + 1e-9}, {0, 8191, 10.0}};
    }
    void everySampleOnTheParabolas()
    {
        QFETCH(AxisPointList, points);
        CurveScan s(addFile());
        ParamSysLocker locker;
        // The long range is there to give the axis more than 8191 samples, the highest index in
        // the rows. Where the scan does not follow, the row is skipped instead of being compared
        // against samples that were cut off.
        s.scan->range().setValue(5000.0);
        if (s.axis->count() <= points.last().index)
            QSKIP("the scan keeps its point count below the curve's last index");
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints(points);
        auto parabola = [&](int first) {
            const AxisPoint& p = points.at(first);
            const AxisPoint& q = points.at(first + 1);
            const AxisPoint& r = points.at(first + 2);
            return quadraticThrough(p.index, std::log(p.value), q.index, std::log(q.value), r.index, std::log(r.value));
        };
        const int n = points.size();
        for (int k = points.first().index; k <= points.last().index; ++k) {
            // The segment holding k: the parabolas of the points around it, blended between
            // the inner points.
            int j = 0;
            // Stops with k above point j and at most at point j + 1; only the very first index
            // equals its point j, with j = 0. For points at 100, 1500, 3000, 5000 and 8000, k =
            // 3000 gives j = 1.
            while (j + 1 < n - 1 && points.at(j + 1).index < k)
                ++j;
            double expected = 0.0;
            if (n == 3 || j == 0 || j == n - 2 || k == points.at(j).index) {
                // The first and last segments have only one parabola. The clamp keeps its start at
                // n - 3 or below, as it needs three points: with five points the last segment, j =
                // 3, uses parabola 2.
                expected = std::exp(parabola(std::clamp(j - (k == points.at(j).index && j > 0 ? 1 : 0), 0, n - 3))(k));
            } else {
                const double x0 = points.at(j).index;
                const double x1 = points.at(j + 1).index;
                // The amplitudes are blended, not their logarithms. Between 1500 and 3000, k =
                // 2000 takes 2/3 of the parabola starting one point earlier and 1/3 of the one
                // starting at j. At the inner points one weight is 0, so the segments join.
                expected = ((x1 - k) * std::exp(parabola(j - 1)(k)) + (k - x0) * std::exp(parabola(j)(k))) / (x1 - x0);
            }
            QVERIFY2(relativelyEqual(curve.samples().at(k), expected, 1e-12),
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(k).arg(curve.samples().at(k)).arg(expected)));
        }
    }

    // A rebuild resets every sample it does not write, whatever the points were before.
    void rebuildsResetWhatTheyLeave_data()
    {
        QTest::addColumn<AxisPointList>("points");
        // Samples left after the second setPoints: indices 15 to 20 give 6, two points on one
        // index give 1, and a descending pair or a single point gives none.
        QTest::addColumn<int>("written");
        QTest::newRow("fewer points inside") << AxisPointList{{0, 15, 50.0}, {0, 20, 60.0}} << 6;
        QTest::newRow("descending") << AxisPointList{{0, 30, 50.0}, {0, 10, 60.0}} << 0;
        QTest::newRow("one point") << AxisPointList{{0, 12, 50.0}} << 0;
        QTest::newRow("beyond the axis") << AxisPointList{{0, 100000, 50.0}, {0, 100005, 60.0}} << 0;
        QTest::newRow("before the axis") << AxisPointList{{0, -50, 50.0}, {0, -5, 60.0}} << 0;
        QTest::newRow("two on one index") << AxisPointList{{0, 25, 50.0}, {0, 25, 60.0}} << 1;
    }
    void rebuildsResetWhatTheyLeave()
    {
        QFETCH(AxisPointList, points);
        QFETCH(int, written);
        CurveScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(s.axis->count() > 40);
        SampledCurve curve(0, s.axis, nullptr);
        curve.setCurveCount(1);
        // Fills indices 5 to 40, 36 samples, in the curve and its further curve, so that anything
        // the next setPoints fails to reset shows up in the counts.
        curve.setPoints({{0, 5, 90.0}, {0, 12, 70.0}, {0, 20, 40.0}, {0, 31, 35.0}, {0, 40, 10.0}});
        QCOMPARE(writtenCount(curve.samples()), 36);
        curve.setPoints(points);
        QCOMPARE(writtenCount(curve.samples()), written);
        QCOMPARE(writtenCount(curve.furtherSamples(0)), written);
    }

    void anAxisLongerThanTheVectors()
    {
        CurveScan s(addFile());
        ParamSysLocker locker;
        s.scan->range().setValue(5000.0);
        // Only a longer axis puts the last point beyond the vectors; the curve must then fill them
        // to the end and stop there.
        if (s.axis->count() <= SampledCurve::sampleCount)
            QSKIP("the scan keeps its point count within the sample vectors");
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints({{0, 0, 50.0}, {0, s.axis->count() - 1, 60.0}});
        QCOMPARE(curve.samples().size(), SampledCurve::sampleCount);
        QCOMPARE(writtenCount(curve.samples()), SampledCurve::sampleCount);
    }

    void furtherCurvesBeyondTheThird()
    {
        CurveScan s(addFile());
        ParamSysLocker locker;
        SampledCurve curve(0, s.axis, nullptr);
        curve.setPoints({{0, 10, 80.0}, {0, 20, 40.0}});
        // The count is cut to the limit, and the further curves are built at once from the points
        // already set.
        curve.setCurveCount(200);
        QCOMPARE(curve.curveCount(), quint8(SampledCurve::furtherCurveLimit));
        for (quint8 c = 0; c < SampledCurve::furtherCurveLimit; ++c) {
            QCOMPARE(curve.furtherPoints(c).size(), 2);
            QCOMPARE(curve.furtherSamples(c).at(15), curve.samples().at(15) * curve.curveFactor(c));
        }
        // An index past the limit is answered with unwritten samples and no points, not with an
        // error.
        QCOMPARE(writtenCount(curve.furtherSamples(7)), 0);
        QVERIFY(curve.furtherPoints(7).isEmpty());
        curve.setCurveCount(0);
        QCOMPARE(curve.curveCount(), quint8(0));
        QVERIFY(curve.furtherPoints(0).isEmpty());
    }

    void gainAndListener()
    {
        CurveScan s(addFile());
        ParamSysLocker locker;
        // Declared before the curve and therefore destroyed after it, as the curve is given only a
        // plain pointer to its listener.
        CountingOwner owner;
        SampledCurve curve(6, s.axis, &owner);
        curve.setPoints({{0, 10, 8.0}, {0, 20, 4.0}, {0, 30, 2.0}});
        QCOMPARE(owner.removed, 0);
        // The gain is in decibels: 20 multiplies by 10^(20/20) = 10, so 8 becomes 80. It is not
        // reported as a removal.
        curve.applyGain(20.0);
        QCOMPARE(curve.points().at(0).value, 80.0);
        curve.removePoint(2);
        QCOMPARE(owner.removed, 1);
        QCOMPARE(owner.lastId, 6);
        QCOMPARE(writtenCount(curve.samples()), 11);
        curve.clearPoints();
        // Clearing the two remaining points is one notification, so the count goes from 1 to 2.
        QCOMPARE(owner.removed, 2);
        QCOMPARE(writtenCount(curve.samples()), 0);
        // Without steps the factor is 1 everywhere.
        QVERIFY(curve.steps().isEmpty());
        QCOMPARE(curve.stepFactorAt(100), 1.0);
    }

    void snapTolerance_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("count2");
        // The rows fit the larger of count / 200 and the second count: 2000 / 200 = 10 beats 8,
        // while 100 / 200 = 0 leaves 3. A second count of 0 or less gives 1, whatever the point
        // count.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("from the second count") << 100 << 3 << 3;
        QTest::newRow("from the point count") << 2000 << 8 << 10;
        QTest::newRow("no second count: equal indices") << 2000 << 0 << 1;
        QTest::newRow("negative second count") << 2000 << -5 << 1;
        QTest::newRow("huge point count") << std::numeric_limits<int>::max() << 1 << 10737418;
    }
    void snapTolerance()
    {
        QFETCH(int, count);
        QFETCH(int, count2);
        QFETCH(int, tolerance);
        // Qualified because the test slot of the same name hides the free function inside this
        // class.
        QCOMPARE(hmi::model::snapTolerance(count, count2), tolerance);
    }

    // Offsets from a point, in units of the scan's tolerance t: within t − 1 the point is
    // overwritten, at t a new point goes beside it.
    void snappingInsertion_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("same index") << 0 << true;
        QTest::newRow("just above, within") << 1 << true;
        QTest::newRow("just below, within") << -1 << true;
        QTest::newRow("at the tolerance above") << 1000 << false;
        QTest::newRow("at the tolerance below") << -1000 << false;
    }
    void snappingInsertion()
    {
        QFETCH(int, offset);
        QFETCH(bool, snaps);
        CurveScan s(addFile());
        ParamSysLocker locker;
        const int tolerance = hmi::model::snapTolerance(s.axis->count(), s.axis->count2());
        QVERIFY(tolerance >= 1);
        // 1000 stands for the tolerance itself; ±1 for the nearest index within it.
        const int shift = offset == 1000 ? tolerance : offset == -1000 ? -tolerance : offset * (tolerance - 1);
        // Leaves room on both sides: with a tolerance of 3 the points lie at 14 and 38, so no
        // shift goes below index 0 or comes near the second point.
        const int first = 4 * tolerance + 2;
        const int second = first + 8 * tolerance;
        CountingOwner owner;
        SnappingCurve curve(3, s.axis, &owner);
        curve.setPoints({{0, first, 40.0}, {0, second, 20.0}});
        const int at = curve.insertPoint(1.5, first + shift, 80.0);
        // Overwriting a point is reported as an addition too.
        QCOMPARE(owner.added, 1);
        QCOMPARE(curve.size(), snaps ? 2 : 3);
        // The returned position is 1 only for a new point above the first; a new one below it, or
        // the overwritten point itself, is at 0.
        QCOMPARE(at, shift > 0 && !snaps ? 1 : 0);
        // A snap moves the existing point to the inserted index as well as giving it the new
        // amplitude.
        QCOMPARE(curve.points().at(at).index, first + shift);
        QCOMPARE(curve.points().at(at).value, 80.0);
        // The samples follow the insertion.
        QCOMPARE(curve.samples().at(first + shift), 80.0);
    }
};

// These tests need no windows, so the main function made here runs them on a QCoreApplication.
QTEST_GUILESS_MAIN(TestSampledCurve)
#include "tst_sampledcurve.moc"
