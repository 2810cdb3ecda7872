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

using namespace documenttest;
using curvetest::indicesOf;

namespace {

// A configuration object as the curve sees one: keeps points at least spacing apart.
class TestHost : public AxisCurveHost
{
public:
    void pointListChanged(int) override { ++listChanges; }
    void pointChanged(int, int) override { ++pointChanges; }
    void sizeChanged(int) override { ++sizeChanges; }
    double valueStep() const override { return step; }
    bool startMayDiffer() const override { return mayDiffer; }
    bool acceptMove(const AxisPoint&, const AxisPoint* previous, const AxisPoint* next, double& target) const override
    {
        const double low = previous ? previous->index + spacing : -1e18;
        const double high = next ? next->index - spacing : 1e18;
        if (low > high)
            return false;
        target = std::clamp(target, low, high);
        return true;
    }
    int minimumSpacing() const override { return spacing; }

    int listChanges = 0;
    int pointChanges = 0;
    int sizeChanges = 0;
    double step = 0.5;
    bool mayDiffer = true;
    int spacing = 2;
};

struct CurveScan
{
    explicit CurveScan(FileNode* file)
    {
        ParamSysLocker locker;
        Param* entry = file->config()->scans()->children().first();
        scanOf(entry)->rangeStart().setValue(0.0);
        scanOf(entry)->range().setValue(40.0);
        axis = QSharedPointer<AxisMapping>::create(entry);
        deviceName = file->config()->inspection()->devReference()->target()->objectName();
    }
    QSharedPointer<AxisMapping> axis;
    QString deviceName;
};

} // namespace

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
        QTest::newRow("between") << 15 << 15.0;
        QTest::newRow("at a point") << 20 << 20.0;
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
        curve.setPoints({{0, 10, 10.0}, {0, 20, 20.0}, {0, 30, 30.0}, {0, 30, 40.0}});
        QCOMPARE(curve.valueAtIndex(n), value);
        AxisPointCurve single(1, s.axis, &host);
        single.setPoints({{0, 10, 7.0}});
        QCOMPARE(single.valueAtIndex(n), 7.0);
    }

    void interpolateOnEqualIndices()
    {
        QCOMPARE(AxisPointCurve::interpolate({0, 5, 1.0}, {0, 5, 3.0}, 5), 3.0);
        QCOMPARE(AxisPointCurve::interpolate({0, 5, 1.0}, {0, 9, 3.0}, 7), 2.0);
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        curve.setPoints({{0, 10, 10.0}, {0, 30, 30.0}, {0, 30, 40.0}});
        ParamSysLocker locker;
        QCOMPARE(curve.pointAtIndex(2, 30, -1.0).value, 40.0);
    }

    void appendsStopBeforeTheyStack()
    {
        CurveScan s(addFile());
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        ParamSysLocker locker;
        int appended = 0;
        while (curve.appendPoint() >= 0)
            ++appended;
        QVERIFY(appended >= 2);
        QCOMPARE(host.listChanges, appended);
        QVERIFY(curve.size() <= AxisPointCurve::pointLimit);
        const QList<int> indices = indicesOf(curve.points());
        for (int i = 1; i < indices.size(); ++i)
            QVERIFY2(indices.at(i) != indices.at(i - 1), qPrintable(QString::number(i)));
        // A full curve takes no more.
        AxisPointList full;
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
        QTest::newRow("rising through both") << AxisPointList{{0, 0, 0.0}, {100, 100, 10.0}}
                                             << QList<double>{2.0, 2.0, 8.0, 8.0};
        QTest::newRow("falling through both") << AxisPointList{{0, 0, 10.0}, {100, 100, 0.0}}
                                              << QList<double>{8.0, 8.0, 2.0, 2.0};
        QTest::newRow("inside") << AxisPointList{{0, 0, 3.0}, {10, 10, 5.0}} << QList<double>{3.0, 5.0};
    }
    void clippedToTheWorkerLimits()
    {
        QFETCH(AxisPointList, points);
        QFETCH(QList<double>, values);
        CurveScan s(addFile());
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
        if (values.size() == 4) {
            QCOMPARE(clipped.at(1).index, 20);
            QCOMPARE(clipped.at(2).index, 80);
        }
        const QList<int> indices = indicesOf(clipped);
        for (int i = 1; i < indices.size(); ++i)
            QVERIFY(indices.at(i) != indices.at(i - 1));
    }

    void clippedListsAreShort()
    {
        CurveScan s(addFile());
        curvetest::LimitWorker worker(s.deviceName, 20, 80);
        TestHost host;
        AxisPointCurve curve(0, s.axis, &host);
        AxisPointList zigzag;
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
        curve.removeAt(1);
        QVERIFY(curve.isEmpty());
        QCOMPARE(host.sizeChanges, 1);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}, {0, 20, 7.0}});
        curve.removeAt(1);
        QCOMPARE(indicesOf(curve.points()), QList<int>({0, 20}));
        QCOMPARE(curve.points().first().value, 7.0);
        QCOMPARE(host.pointChanges, 1);
        curve.removeAt(9);
        QCOMPARE(host.sizeChanges, 2);
        QCOMPARE(curve.size(), 2);
        curve.setPoints({{0, 0, 5.0}, {0, 10, 6.0}, {0, 20, 7.0}, {0, 30, 8.0}});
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
        const int at = curve.insertPoint(curve.makePoint(12, 1.0));
        QCOMPARE(indicesOf(curve.points()), QList<int>({0, 12, 20}));
        QCOMPARE(at, 1);
        // The value goes to the step: 1.3 with step 0.5 rounds to 1.5.
        curve.insertPointAt(s.axis->valueAt(30), 1.3);
        QCOMPARE(curve.points().last().value, 1.5);
        curve.movePoint(1, 100);
        QCOMPARE(curve.points().at(1).index, curve.points().at(2).index - host.spacing);
        curve.movePoint(0, 5);
        QCOMPARE(curve.points().at(0).index, 0);
    }
};

QTEST_GUILESS_MAIN(TestAxisPointCurve)
#include "tst_axispointcurve.moc"
