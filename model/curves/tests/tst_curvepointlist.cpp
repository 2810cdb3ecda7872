// The curve point list on a file's scan axis: sorted insertion with one point per index,
// clipping to the samples of an axis, the blends of two lists, and the interpolation
// helpers.
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/curvepointlist.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;
using curvetest::indicesOf;

namespace {

// The lock is held only while the mapping is made and is released on return. A test that reads
// axis values itself therefore takes its own lock.
QSharedPointer<AxisMapping> firstScanAxis(FileNode* file)
{
    ParamSysLocker locker;
    return QSharedPointer<AxisMapping>::create(file->config()->scans()->children().first());
}

// Each point lies on the line value = 10 · index, with half the index as its position: index 4
// gives {2.0, 4, 40.0}. The order of the indices is kept, so a test can also build an unsorted
// list.
AxisPointList pointsAt(const QList<int>& indices)
{
    AxisPointList points;
    for (int index : indices)
        points.append({double(index) / 2, index, double(index) * 10});
    return points;
}

} // namespace

class TestCurvePointList : public Fixture
{
    Q_OBJECT

private slots:
    void insertionKeepsOnePointPerIndex()
    {
        OwnedItemList list(0, firstScanAxis(addFile()), nullptr);
        // insertPoint() returns the place the point got in the list. Index 20 opens the empty list
        // at 0, index 10 then goes in front of it, also at 0, and index 30 lands behind both at 2.
        QCOMPARE(list.insertPoint(1.0, 20, 5.0), 0);
        QCOMPARE(list.insertPoint(0.5, 10, 6.0), 0);
        QCOMPARE(list.insertPoint(2.0, 30, 7.0), 2);
        // Index 20 is already there, so its point is replaced in place and the list stays at
        // three. Sorting goes by index alone: the new position 9.0 exceeds the 2.0 of index 30,
        // yet the point stays in the middle.
        QCOMPARE(list.insertPoint(9.0, 20, 8.0), 1);
        QCOMPARE(indicesOf(list.points()), QList<int>({10, 20, 30}));
        QCOMPARE(list.points().at(1).position, 9.0);
        QCOMPARE(list.points().at(1).value, 8.0);
        // The place of the first point at or behind the index: for 21 that is index 30 at place 2.
        // For 31 there is none, and the answer is the size of the list.
        QCOMPARE(list.lowerBound(21), 2);
        QCOMPARE(list.lowerBound(31), 3);
        // What is given is stored as given.
        list.setPoints(pointsAt({5, 1}));
        QCOMPARE(indicesOf(list.points()), QList<int>({5, 1}));
        // setPoints() neither sorts nor merges, so a caller with unordered points needs this step
        // to restore the order by index.
        list.reinsertAll();
        QCOMPARE(indicesOf(list.points()), QList<int>({1, 5}));
        // With two points the valid places are 0 and 1. Place 7, the negative place and the one
        // just past the end are ignored, and the list stays as it was.
        list.setPointAt(7, {0, 99, 0});
        list.removeAt(-1);
        list.removeAt(2);
        QCOMPARE(indicesOf(list.points()), QList<int>({1, 5}));
    }

    void insertAtIndexTakesTheAxisCoordinate()
    {
        QSharedPointer<AxisMapping> axis = firstScanAxis(addFile());
        OwnedItemList list(0, axis, nullptr);
        ParamSysLocker locker;
        // No position is passed here: the list looks it up on its axis, which is why it must have
        // been made with one.
        list.insertAtIndex(4, 1.5);
        QCOMPARE(list.points().first().position, axis->valueAt(4));
    }

    void clippedPoints_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QList<int>>("clipped");
        // The line from -4 to 0 meets the start exactly where a point stands. The result holds
        // that point once, with no extra crossing beside it.
        QTest::newRow("a point at 0 settles one below") << QList<int>{-4, 0, 6} << QList<int>{0, 6};
        // Between -4 and 4 the start is crossed halfway, from -40 to 40, giving 0. Between 4 and
        // 20 the end is crossed after 6 of 16 steps: 40 + 160 · 6 / 16 = 100.
        QTest::newRow("crossings at both ends") << QList<int>{-4, 4, 20} << QList<int>{0, 4, 10};
        // The end index itself still belongs to the result, and the line from 10 to 12 adds no
        // second point there.
        QTest::newRow("a point at the end is kept") << QList<int>{2, 10, 12} << QList<int>{2, 10};
        QTest::newRow("later points ignored") << QList<int>{2, 12, 14} << QList<int>{2, 10};
        QTest::newRow("all below") << QList<int>{-5, -1} << QList<int>{};
        QTest::newRow("empty") << QList<int>{} << QList<int>{};
    }
    void clippedPoints()
    {
        QFETCH(QList<int>, indices);
        QFETCH(QList<int>, clipped);
        OwnedItemList list(0, firstScanAxis(addFile()), nullptr);
        list.setPoints(pointsAt(indices));
        const AxisPointList result = list.clippedPoints(10);
        QCOMPARE(indicesOf(result), clipped);
        // The crossings lie on the lines between the points (value = 10 · index).
        for (const AxisPoint& point : result)
            QCOMPARE(point.value, point.index * 10.0);
    }

    void interpolateFrom()
    {
        QSharedPointer<AxisMapping> axis = firstScanAxis(addFile());
        OwnedItemList a(0, axis, nullptr);
        OwnedItemList b(4, axis, nullptr);
        a.setPoints({{0, 0, 10.0}, {1, 10, 20.0}});
        b.setPoints({{0, 0, 30.0}, {1, 20, 40.0}, {2, 30, 60.0}, {3, 40, 80.0}});
        OwnedItemList blend(2, axis, nullptr);
        // Points are paired by place, not by index: (10, 20) gives 15, (10, 30) gives 20 and (10,
        // 40) gives 25. The last value is (20 + 80) / 2 = 50.
        blend.interpolateFrom(&a, &b, 0.5);
        QCOMPARE(blend.size(), 4);
        // The shorter list repeats its last point.
        QCOMPARE(indicesOf(blend.points()), QList<int>({0, 15, 20, 25}));
        QCOMPARE(blend.points().at(3).value, 50.0);
        // The weight is the share of the first list. At 1.0 the result is that list itself with
        // its two points, not four with the last one repeated.
        blend.interpolateFrom(&a, &b, 1.0);
        QCOMPARE(blend.points(), a.points());
        // With one list missing or empty, the other is taken whole and the weight has no effect.
        blend.interpolateFrom(nullptr, &b, 0.3);
        QCOMPARE(blend.points(), b.points());
        OwnedItemList empty(9, axis, nullptr);
        blend.interpolateFrom(&empty, &a, 0.3);
        QCOMPARE(blend.points(), a.points());
        // With nothing to blend from, the target keeps the points of the call before.
        blend.interpolateFrom(nullptr, nullptr, 0.3);
        QCOMPARE(blend.points(), a.points());
    }

    void interpolatePointFrom()
    {
        QSharedPointer<AxisMapping> axis = firstScanAxis(addFile());
        OwnedItemList a(0, axis, nullptr);
        OwnedItemList b(4, axis, nullptr);
        a.setPoints({{0, 0, 10.0}, {1, 10, 20.0}});
        b.setPoints({{0, 0, 30.0}, {1, 20, 40.0}, {2, 30, 60.0}});
        OwnedItemList blend(2, axis, nullptr);
        // The target needs its three points beforehand, since only the point at the given place is
        // overwritten.
        blend.setPoints({{0, 0, 0.0}, {0, 0, 0.0}, {0, 0, 0.0}});
        // The first list has no place 2, so its last point stands in: index (10 + 30) / 2 = 20,
        // value (20 + 60) / 2 = 40.
        blend.interpolatePointFrom(&a, &b, 0.5, 2);
        QCOMPARE(blend.points().at(2).index, 20);
        QCOMPARE(blend.points().at(2).value, 40.0);
        QCOMPARE(blend.points().at(1).value, 0.0);
        // An empty list has no point to blend: the other's point is taken.
        OwnedItemList empty(9, axis, nullptr);
        blend.interpolatePointFrom(&empty, &b, 0.5, 1);
        QCOMPARE(blend.points().at(1).value, 40.0);
        blend.interpolatePointFrom(nullptr, &a, 0.5, 0);
        QCOMPARE(blend.points().at(0).value, 10.0);
    }

    void lerpIndexTruncates_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("index");
        QTest::newRow("up") << 1 << 2 << 0.5 << 1;
        // The exact result is -1.5. Rounding down would give -2, so this row tells truncation from
        // floor.
        QTest::newRow("down, toward zero") << -1 << -2 << 0.5 << -1;
        // The weight counts toward the second index here, the reverse of interpolateFrom(), and
        // may exceed 1: 0 + 10 · 1.5 = 15.
        QTest::newRow("unclamped weight") << 0 << 10 << 1.5 << 15;
        // Four times the largest int does not fit, so the result stops at the limit instead of
        // being converted out of range.
        QTest::newRow("beyond the int range") << 0 << std::numeric_limits<int>::max() << 4.0
                                              << std::numeric_limits<int>::max();
        // A NaN weight has no usable product; the first index is the answer.
        QTest::newRow("weight no number") << 3 << 9 << qQNaN() << 3;
    }
    void lerpIndexTruncates()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(double, t);
        QFETCH(int, index);
        QCOMPARE(lerpIndex(a, b, t), index);
    }
};

QTEST_GUILESS_MAIN(TestCurvePointList)
#include "tst_curvepointlist.moc"
