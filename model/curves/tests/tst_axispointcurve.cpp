// The point curve on a file's scan axis, owned by a test host that keeps simple spacing
// rules and counts what it is told: values between and beyond the points, equal indices,
// appends (full curve, a point on the last one's index), clipping to the limits of the
// device's registered worker, removals and the flat start.
#include "model/config/inspectionnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/axispointcurve.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramref.h"

#include <cmath>
#include <memory>

using namespace documenttest;
using curvetest::indicesOf;

namespace {

// A configuration object as the curve sees one: keeps points at least spacing apart.
class TestHost : public AxisCurveHost
{
public:
    // The three counters let a test check how often the curve told its host of a change. The
    // arguments are dropped, so a test can prove the number of calls but not which point they
    // named.
    void pointListChanged(int) override { ++listChanges; }
    void pointChanged(int, int) override { ++pointChanges; }
    void sizeChanged(int) override { ++sizeChanges; }
    double valueStep() const override { return step; }
    bool startMayDiffer() const override { return mayDiffer; }
    // The host may alter the target as well as refuse it: target is passed in and out, and a
    // missing neighbour comes as a null pointer. The moved point itself is not looked at, so the
    // rule depends on its neighbours alone.
    bool acceptMove(const AxisPoint&, const AxisPoint* previous, const AxisPoint* next, double& target) const override
    {
        // Without a neighbour the bound is so far out that it never holds an index back. With
        // spacing 2 and a previous point at 10, the lowest index allowed is 12.
        const double low = previous ? previous->index + spacing : -1e18;
        const double high = next ? next->index - spacing : 1e18;
        // Neighbours too close together leave no room: previous 10, next 13 and spacing 2 give low
        // 12 and high 11. This must be settled before the clamp, because std::clamp is undefined
        // when its lower bound exceeds the upper one.
        if (low > high)
            return false;
        target = std::clamp(target, low, high);
        return true;
    }
    int minimumSpacing() const override { return spacing; }

    int listChanges = 0;
    int pointChanges = 0;
    int sizeChanges = 0;
    // Value step the curve asks for through valueStep. Tests change it on the host before they
    // build the curve.
    double step = 0.5;
    // When false, the curve has to keep its first value equal to the second, and the flat start
    // tests count the extra pointChanged call this causes.
    bool mayDiffer = true;
    int spacing = 2;
};

// The first scan of a file, set to start at 0 with a range of 40, plus the axis mapping that the
// curves under test share. The device name is kept so that a LimitWorker can be made for the same
// device.
struct CurveScan
{
    explicit CurveScan(FileNode* file)
    {
        // The lock covers the whole constructor, so the range is set and the mapping built from it
        // under one hold.
        ParamSysLocker locker;
        Param* entry = file->config()->scans()->children().first();
        scanOf(entry)->rangeStart().setValue(0.0);
        scanOf(entry)->range().setValue(40.0);
        axis = QSharedPointer<AxisMapping>::create(entry);
        deviceName = file->config()->inspection()->devReference()->target()->objectName();
    }
    // A display that starts at index first: the scan's display offset first · count2.
    void startDisplayAt(int first) const
    {
        ParamSysLocker locker;
        const int count2 = axis->count2();
        // A failed QVERIFY returns only from this helper. The test that called it runs on,
        // although it is already marked as failed.
        QVERIFY(count2 > 0);
        scanOf(axis->holder())->childAs<ValueLeaf<double>>(48)->setValue(double(first) * count2);
        // Checks that the offset really lands on the wanted index. The quotient is rounded up, so
        // a current index that is no multiple of count2 counts as the next display index.
        QCOMPARE(int(std::ceil(double(axis->currentIndex()) / count2)), first);
    }
    QSharedPointer<AxisMapping> axis;
    QString deviceName;
};

// Indices and values of a list, as one comparable text.
QString describe(const AxisPointList& points)
{
    // Numbers are printed with the default six significant digits, so rounding noise in an
    // interpolated value such as 4.6 does not reach the compared text. An empty list gives an
    // empty string.
    QStringList parts;
    for (const AxisPoint& point : points)
        parts.append(QStringLiteral("%1:%2").arg(point.index).arg(point.value));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The test data tables carry whole point lists as columns, and QTest can store a column type only
// if it is known to the meta type system.
Q_DECLARE_METATYPE(AxisPointList)

class TestAxisPointCurve : public Fixture
{
    Q_OBJECT

private slots:
    void valueAtIndex_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("value");
        QTest::newRow("before the first") << 0 << 10.0;
        QTest::newRow("at the first") << 10 << 10.0;
        // Index 15 lies halfway between 10 and 20, so the value is halfway between 10.0 and 20.0.
        QTest::newRow("between") << 15 << 15.0;
        QTest::newRow("at a point") << 20 << 20.0;
        // Two points share index 30, with 30.0 and 40.0. A lookup at that index gives the first,
        // while anything beyond it gives the second, as the next row shows.
        QTest::newRow("at the first of two equal indices") << 30 << 30.0;
        QTest::newRow("beyond the last") << 99 << 40.0;
    }
    void valueAtIndex()
    {
        QFETCH(int, n);
        QFETCH(double, value);
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        // Every position is 0 here, so the expected values can only come from the indices.
        curve.setPoints({{0, 10, 10.0}, {0, 20, 20.0}, {0, 30, 30.0}, {0, 30, 40.0}});
        QCOMPARE(curve.valueAtIndex(n), value);
        AxisPointCurve single(1, s.axis, &host);
        single.setPoints({{0, 10, 7.0}});
        // With one point there is no segment to interpolate on, so each row's index has to give
        // that point's value.
        QCOMPARE(single.valueAtIndex(n), 7.0);
    }

    void interpolateOnEqualIndices()
    {
        // Equal indices would make the divisor zero. The second point's value is expected instead,
        // so a vertical step is left at its far end.
        QCOMPARE(AxisPointCurve::interpolate({0, 5, 1.0}, {0, 5, 3.0}, 5), 3.0);
        // Index 7 is 2 of the 4 steps from 5 to 9, so the value is 1.0 + 2.0 · 2 / 4 = 2.0.
        QCOMPARE(AxisPointCurve::interpolate({0, 5, 1.0}, {0, 9, 3.0}, 7), 2.0);
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 10, 10.0}, {0, 30, 30.0}, {0, 30, 40.0}});
        ParamSysLocker locker;
        // Here the second of the two points at index 30 counts, in contrast to valueAtIndex, which
        // gives the first one's value there.
        QCOMPARE(curve.pointAtIndex(2, 30, -1.0).value, 40.0);
    }

    void appendsStopBeforeTheyStack()
    {
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        ParamSysLocker locker;
        int appended = 0;
        // The loop ends only because appendPoint returns a negative number once it refuses. It
        // starts from an empty curve, so the first append has no last point to go after.
        while (curve.appendPoint() >= 0)
            ++appended;
        QVERIFY(appended >= 2);
        // One notification for each point added, and none for the refused attempt that ended the
        // loop.
        QCOMPARE(host.listChanges, appended);
        QVERIFY(curve.size() <= AxisPointCurve::pointLimit);
        // Each point goes after the last one: the indices ascend.
        const QList<int> indices = indicesOf(curve.points());
        for (int i = 1; i < indices.size(); ++i)
            QVERIFY2(indices.at(i) > indices.at(i - 1), qPrintable(QString::number(i)));
        // A full curve takes no more.
        AxisPointList full;
        // The indices are only 1 apart, closer than the host's spacing of 2. The list goes in
        // through setPoints, and the size checked below shows that no point was dropped for it.
        for (int i = 0; i < AxisPointCurve::pointLimit; ++i)
            full.append({0, i, 1.0});
        curve.setPoints(full);
        QCOMPARE(curve.appendPoint(), -1);
        QCOMPARE(curve.size(), AxisPointCurve::pointLimit);
    }

    void clippedToTheWorkerLimits_data()
    {
        QTest::addColumn<AxisPointList>("points");
        QTest::addColumn<QList<double>>("values");
        // The value is a tenth of the index, so it crosses 2 at index 20 and 8 at index 80. The
        // ends are clamped to 2 and 8, which makes four points out of two.
        QTest::newRow("rising through both") << AxisPointList{{0, 0, 0.0}, {100, 100, 10.0}}
                                             << QList<double>{2.0, 2.0, 8.0, 8.0};
        // The value is 10 minus a tenth of the index. The crossings are again at 20 and 80, but
        // the upper limit is now met first.
        QTest::newRow("falling through both") << AxisPointList{{0, 0, 10.0}, {100, 100, 0.0}}
                                              << QList<double>{8.0, 8.0, 2.0, 2.0};
        // Both values lie between the limits, so no crossing is added and the points keep their
        // values.
        QTest::newRow("inside") << AxisPointList{{0, 0, 3.0}, {10, 10, 5.0}} << QList<double>{3.0, 5.0};
    }
    void clippedToTheWorkerLimits()
    {
        QFETCH(AxisPointList, points);
        QFETCH(QList<double>, values);
        CurveScan s(addFile());
        // The worker has to live as long as the curve is asked for clipped points, since the
        // limits come from the worker registered for this device. Its 20 and 80 appear as 2 and 8
        // in curve values.
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints(points);
        const AxisPointList clipped = curve.clippedPoints();
        QList<double> read;
        for (const AxisPoint& point : clipped)
            read.append(point.value);
        // The clamped end points share their index with the crossing next to them only
        // when the crossing lies on it; consecutive equal indices are merged.
        QCOMPARE(read.first(), values.first());
        QCOMPARE(read.last(), values.last());
        QVERIFY(read.size() <= values.size());
        // Only the lists with four values have crossings. They stand at positions 1 and 2, between
        // the two clamped ends.
        if (values.size() == 4) {
            QCOMPARE(clipped.at(1).index, 20);
            QCOMPARE(clipped.at(2).index, 80);
        }
        const QList<int> indices = indicesOf(clipped);
        for (int i = 1; i < indices.size(); ++i)
            QVERIFY(indices.at(i) != indices.at(i - 1));
    }

    void resampleUpTo_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("reached");
        // Index 5 is halfway from 10.0 to 20.0, which gives 15. The result is flat from index 0 to
        // 5 at that value, and the position moves on to 1, the point that ends the segment.
        QTest::newRow("inside a segment") << 0 << 5 << "0:15 5:15" << 1;
        // The point at index 10 already holds the value 20, so the flat part needs only its start.
        // Position 1 names that very point, which the caller can go on with.
        QTest::newRow("onto a point of that value") << 0 << 10 << "0:20" << 1;
        // Beyond the last point its value 40 is held. The position becomes 3, the size of the
        // list, so no point is left to follow.
        QTest::newRow("past the end") << 0 << 30 << "0:40 30:40" << 3;
        // The search starts at position 1: index 15 is halfway between 20.0 and 40.0, so the flat
        // value is 30.
        QTest::newRow("from a later position") << 1 << 15 << "0:30 15:30" << 2;
        QTest::newRow("before the first point") << 0 << 0 << "0:10" << 0;
    }
    void resampleUpTo()
    {
        QFETCH(int, position);
        QFETCH(int, n);
        QFETCH(QString, points);
        QFETCH(int, reached);
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        ParamSysLocker locker;
        const AxisPointList list{{0, 0, 10.0}, {0, 10, 20.0}, {0, 20, 40.0}};
        // position is passed in and out. The call moves it forward to the first point still to be
        // used, which is compared with reached below.
        const AxisPointList out = curve.resampleUpTo(list, position, n);
        QCOMPARE(describe(out), points);
        QCOMPARE(position, reached);
        // The list was built with position 0 throughout, so the start point's coordinate has to
        // match what the axis gives for index 0.
        QCOMPARE(out.first().position, s.axis->valueAt(0));
    }

    // The display starts flat from the axis start at the value of its first shown index.
    void startSegment_data()
    {
        QTest::addColumn<AxisPointList>("list");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("reached");
        const AxisPointList list{{0, 0, 10.0}, {0, 10, 20.0}, {0, 20, 40.0}};
        QTest::newRow("from the axis start") << list << 0 << "0:10" << 0;
        QTest::newRow("from index 5") << list << 5 << "0:15 5:15" << 1;
        QTest::newRow("from beyond the points") << list << 25 << "0:40 25:40" << 3;
        // The value comes from the first point on the axis, 30 at index 4. Interpolating from the
        // skipped point at -6 would give 18.4 at index 0 instead.
        QTest::newRow("points before the axis skipped")
            << AxisPointList{{0, -6, 1.0}, {0, 4, 30.0}, {0, 8, 50.0}} << 0 << "0:30" << 1;
        // Without points the segment is a single zero at index 0, although the display starts at
        // 3.
        QTest::newRow("empty list") << AxisPointList{} << 3 << "0:0" << 0;
    }
    void startSegment()
    {
        QFETCH(AxisPointList, list);
        QFETCH(int, first);
        QFETCH(QString, points);
        QFETCH(int, reached);
        CurveScan s(addFile());
        s.startDisplayAt(first);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        ParamSysLocker locker;
        // Starts at a value that no row expects, so a result of 0 proves that the call wrote it.
        int position = -1;
        QCOMPARE(describe(curve.startSegment(list, position)), points);
        QCOMPARE(position, reached);
    }

    // Limits 2 and 8 (the worker's 20 and 80 units).
    void displayPoints_data()
    {
        QTest::addColumn<AxisPointList>("curvePoints");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("points");
        const AxisPointList inside{{0, 0, 3.0}, {0, 10, 5.0}, {0, 20, 4.0}};
        // 40 samples end at index 39, so the last value 4 is carried from index 20 to 39.
        QTest::newRow("to the display's end") << inside << 0 << 40 << "0:3 10:5 20:4 39:4";
        // 15 samples end at index 14, which is 4 of the 10 steps from 5 down to 4, hence 4.6.
        QTest::newRow("ends inside a segment") << inside << 0 << 15 << "0:3 10:5 14:4.6";
        // The last sample, 20, falls on a point, and that point is not given twice.
        QTest::newRow("ends on a point") << inside << 0 << 21 << "0:3 10:5 20:4";
        // The value at index 5 is halfway between 3 and 5. It is held back to index 0, so the
        // slope before the display start is not drawn.
        QTest::newRow("starts later") << inside << 5 << 40 << "0:4 5:4 10:5 20:4 39:4";
        // The value is half the index, so it meets 2 at index 4 and 8 at index 16. Both the start
        // and the tail are held at the limits.
        QTest::newRow("clipped") << AxisPointList{{0, 0, 0.0}, {0, 20, 10.0}} << 0 << 40
                                 << "0:2 4:2 16:8 20:8 39:8";
        QTest::newRow("one sample") << inside << 0 << 1 << "0:3";
        // The start takes the value at index 30, which is the last point's 4. The end is still
        // read at the last sample: 3 + 2 · 9 / 10 = 4.8 at index 9.
        QTest::newRow("starts beyond its end") << inside << 30 << 10 << "0:4 9:4.8";
        QTest::newRow("no samples") << inside << 0 << 0 << "";
    }
    void displayPoints()
    {
        QFETCH(AxisPointList, curvePoints);
        QFETCH(int, first);
        QFETCH(int, n);
        QFETCH(QString, points);
        CurveScan s(addFile());
        s.startDisplayAt(first);
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints(curvePoints);
        QCOMPARE(describe(curve.displayPoints(n)), points);
        // Asked again unchanged: the same list.
        QCOMPARE(describe(curve.displayPoints(n)), points);
    }

    // The kept display list is given again only while what it was built from holds.
    void displayFollowsItsInputs_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("points");
        // The second point is now the last, so its value 6 is held to the end.
        QTest::newRow("points set through the list") << "points" << "0:3 10:6 39:6";
        QTest::newRow("a value step") << "step" << "0:3 10:5.5 20:4 39:4";
        QTest::newRow("fewer samples") << "count" << "0:3 10:5 20:4 29:4";
        // The upper limit falls to 4. The rise from 3 to 5 meets it at index 5, and the fall back
        // to 4 ends at index 20, so the clipped peak at 10 leaves no point of its own.
        QTest::newRow("other limits") << "limits" << "0:3 5:4 20:4 39:4";
        QTest::newRow("another display start") << "start" << "0:4 5:4 10:5 20:4 39:4";
    }
    void displayFollowsItsInputs()
    {
        QFETCH(QString, change);
        QFETCH(QString, points);
        CurveScan s(addFile());
        // Held by pointer because one case replaces the worker while the curve lives on.
        auto worker = std::make_unique<curvetest::LimitWorker>(s.deviceName, 20, 80);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 0, 3.0}, {0, 10, 5.0}, {0, 20, 4.0}});
        // This first call fills the kept list. Without it the later call would build a new one
        // anyway and could not show that a stale list is dropped.
        QCOMPARE(describe(curve.displayPoints(40)), QStringLiteral("0:3 10:5 20:4 39:4"));
        int n = 40;
        if (change == QLatin1String("points")) {
            curve.setPoints({{0, 0, 3.0}, {0, 10, 6.0}});
        } else if (change == QLatin1String("step")) {
            curve.stepPoint(1, 1);
            QCOMPARE(host.pointChanges, 1);
        } else if (change == QLatin1String("count")) {
            n = 30;
        } else if (change == QLatin1String("limits")) {
            // The old worker goes first. A plain assignment would build the new one while the old
            // one still exists, leaving two workers for the same device at once.
            worker.reset();
            worker = std::make_unique<curvetest::LimitWorker>(s.deviceName, 20, 40);
        } else {
            s.startDisplayAt(5);
        }
        QCOMPARE(describe(curve.displayPoints(n)), points);
    }

    // A move by whole value steps: the host's rule moves the value by steps · step
    // within the limits (2 and 8) and keeps the index.
    void stepPoint_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("changes");
        QTest::newRow("two steps up") << 1 << 2 << 0.5 << "0:3 10:6 20:4" << 1;
        QTest::newRow("down") << 2 << -3 << 0.5 << "0:3 10:5 20:2.5" << 1;
        // 4 + 40 · 0.5 would be 24. The step is cut to the limit of 8 and still counts as one
        // change.
        QTest::newRow("up to the upper limit") << 2 << 40 << 0.5 << "0:3 10:5 20:8" << 1;
        // The first point is not stepped itself, and the host hears nothing.
        QTest::newRow("the first point stays") << 0 << 2 << 0.5 << "0:3 10:5 20:4" << 0;
        // Position 3 is one past the last of the three points, so the call must leave the curve
        // alone.
        QTest::newRow("beyond the points") << 3 << 2 << 0.5 << "0:3 10:5 20:4" << 0;
        // A step this small counts as none. The change count of 0 shows this, since the compared
        // text could not show such a tiny move.
        QTest::newRow("no value step") << 1 << 2 << 1e-12 << "0:3 10:5 20:4" << 0;
    }
    void stepPoint()
    {
        QFETCH(int, position);
        QFETCH(int, steps);
        QFETCH(double, step);
        QFETCH(QString, points);
        QFETCH(int, changes);
        CurveScan s(addFile());
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        host.step = step;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 0, 3.0}, {0, 10, 5.0}, {0, 20, 4.0}});
        curve.stepPoint(position, steps);
        QCOMPARE(describe(curve.points()), points);
        QCOMPARE(host.pointChanges, changes);
        // The moved point's coordinate follows its index.
        ParamSysLocker locker;
        // The rows without a change include position 3, which at() must not be asked for. The
        // points were set with position 0, so a match means that the step itself filled in the
        // coordinate.
        if (changes > 0)
            QCOMPARE(curve.points().at(position).position, s.axis->valueAt(curve.points().at(position).index));
    }

    // The first value follows the second after a step unless the host lets them differ.
    void stepKeepsTheFlatStart()
    {
        CurveScan s(addFile());
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        host.mayDiffer = false;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 5.0}, {0, 20, 4.0}});
        curve.stepPoint(1, 2);
        QCOMPARE(describe(curve.points()), QStringLiteral("0:6 10:6 20:4"));
        // One call for the stepped point and one for the first point that follows it from 5 to 6.
        QCOMPARE(host.pointChanges, 2);
    }

    void clippedListsAreShort()
    {
        CurveScan s(addFile());
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        AxisPointList zigzag;
        // The values alternate between 0 and 10, so each segment crosses both limits and clipping
        // would add two points per segment. The result has to stop at clippedLimit.
        for (int i = 0; i < AxisPointCurve::pointLimit; ++i)
            zigzag.append({double(i), 10 * i, i % 2 ? 10.0 : 0.0});
        curve.setPoints(zigzag);
        QCOMPARE(curve.clippedPoints().size(), AxisPointCurve::clippedLimit);
    }

    void removalsAndTheFlatStart()
    {
        CurveScan s(addFile());
        TestHost host;
        host.mayDiffer = false;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}});
        // Removing one of two points leaves an empty curve, not a curve of one point, and the host
        // is told of a single size change.
        curve.removeAt(1);
        QVERIFY(curve.isEmpty());
        QCOMPARE(host.sizeChanges, 1);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}, {0, 20, 7.0}});
        // The point at 20 becomes the second one, so the first takes over its value 7. That is the
        // only pointChanged call so far; emptying the curve above caused none.
        curve.removeAt(1);
        QCOMPARE(indicesOf(curve.points()), QList<int>({0, 20}));
        QCOMPARE(curve.points().first().value, 7.0);
        QCOMPARE(host.pointChanges, 1);
        // No point has position 9, so the size and its change count stay as they were.
        curve.removeAt(9);
        QCOMPARE(host.sizeChanges, 2);
        QCOMPARE(curve.size(), 2);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}, {0, 20, 7.0}, {0, 30, 8.0}});
        // The points at 10 and 20 go. The one at 0 stays, although the call names 0 as well.
        curve.removeRange(0, 20);
        QCOMPARE(indicesOf(curve.points()), QList<int>({0, 30}));
    }

    void insertionsKeepTheSpacing()
    {
        CurveScan s(addFile());
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        host.spacing = 5;
        AxisPointCurve curve(0, s.axis, &host);
        ParamSysLocker locker;
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}, {0, 20, 7.0}});
        // The point at 10 is only 2 away from the new one and gives way to it, while the one at 20
        // is 8 away and stays. The result is the new point's position in the list.
        const int at = curve.insertPoint(curve.makePoint(12, 1.0));
        QCOMPARE(indicesOf(curve.points()), QList<int>({0, 12, 20}));
        QCOMPARE(at, 1);
        // The value goes to the step: 1.3 with step 0.5 rounds to 1.5.
        curve.insertPointAt(s.axis->valueAt(30), 1.3);
        // 1.5 lies below the lower limit of 2, so an inserted value is stored without being
        // clipped.
        QCOMPARE(curve.points().last().value, 1.5);
        // The host's rule holds the point back: the next one is at 20 and the spacing is 5, so it
        // stops at 15, not at 100.
        curve.movePoint(1, 100);
        QCOMPARE(curve.points().at(1).index, curve.points().at(2).index - host.spacing);
        // The host would accept index 5, since there is no previous point and the next is 10
        // further on. It is the curve itself that keeps its first point at the start.
        curve.movePoint(0, 5);
        QCOMPARE(curve.points().at(0).index, 0);
    }
};

QTEST_GUILESS_MAIN(TestAxisPointCurve)
#include "tst_axispointcurve.moc"
