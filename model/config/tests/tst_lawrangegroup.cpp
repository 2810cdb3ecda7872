/*
 * Drives a law range group on a small scan whose limits, law count and mode leaves hang under one
 * holder, the same holder the group adds its own members to. The tests change a leaf or the paths
 * and then read bounds, inputs and outline back, so a missing link between source and result shows
 * as an old value. A state that a finished transaction would refuse is read while a ParamSysLocker
 * is held; its release brings the accepted values back.
 */
#include "model/config/lawrangegroup.h"
#include "param/paramsys.h"

#include "paramfixture.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// A scan reduced to what the groups read: its limits, its laws and its flag.
class RangeScan : public LawRangeScan
{
public:
    Param holder{nullptr, QStringLiteral("scan")};
    DoubleLeaf lower{&holder, QStringLiteral("lowerLimit"), 2.0};
    DoubleLeaf upper{&holder, QStringLiteral("upperLimit"), 30.0};
    IntLeaf laws{&holder, QStringLiteral("lawCount"), 16};
    IntLeaf records{&holder, QStringLiteral("lawRecords"), 0};
    BoolValueLeaf flag{&holder, QStringLiteral("flag"), false};
    IntLeaf modeA{&holder, QStringLiteral("rangeModeA"), 0};
    IntLeaf modeC{&holder, QStringLiteral("rangeCMode"), 2};
    LawPathList paths;
    bool pathsValid = true;

    void setPaths(const LawPathList& list)
    {
        paths = list;
        // The paths are a plain list that nothing can watch, so the value behind lawRecordsNode()
        // moves with each new list. It has to follow the assignment: whoever recomputes on the
        // change must already read the new paths.
        records.setValue(records.value() + 1);
    }

    bool lawPaths(LawPathList& out) const override
    {
        out = paths;
        return pathsValid;
    }
    int lawCount() const override { return laws.value(); }
    double lowerLimit() const override { return lower.value(); }
    double upperLimit() const override { return upper.value(); }
    bool isCurved() const override { return flag.value(); }
    double partRadius() const override { return 100.0; }
    Param* lawRecordsNode() const override { return const_cast<IntLeaf*>(&records); }
    Param* lowerLimitNode() const override { return const_cast<DoubleLeaf*>(&lower); }
    Param* upperLimitNode() const override { return const_cast<DoubleLeaf*>(&upper); }
    Param* lawCountNode() const override { return const_cast<IntLeaf*>(&laws); }
    Param* flagNode() const override { return const_cast<BoolValueLeaf*>(&flag); }

    LawRangeModeSource mode(IntLeaf& leaf) const
    {
        // The reader holds the leaf by reference, so the leaf has to outlive the group that is
        // given this source.
        return {&leaf, [&leaf] { return leaf.value(); }};
    }
};

LawPath law(double x, double startZ, double endZ)
{
    LawPath path;
    path.start = {x, 0, startZ};
    path.end = {x, 0, endZ};
    return path;
}

} // namespace

class TestLawRangeGroup : public ParamFixture
{
    Q_OBJECT

private slots:

    void membersInOrder()
    {
        RangeScan scan;
        LawRangeGroup group(&scan.holder, lawRangeRows[1], &scan, scan.mode(scan.modeA));
        QStringList names;
        for (Param* child : scan.holder.children())
            names << child->objectName();
        // The scan's own seven leaves come first among the holder's children, so the group's
        // members start at index 7.
        QCOMPARE(names.mid(7), (QStringList{"rangeBLow", "rangeBHigh", "rangeBStart", "rangeBLength",
                                            "rangeBFirstLaw", "rangeBLawCount", "rangeBOutline"}));
    }

    void boundsFollowTheMode()
    {
        RangeScan scan;
        scan.laws.setValue(3);
        scan.setPaths({law(1, 5, 40), law(2, 7, 30), law(3, 6, 35)});
        LawRangeGroup a(&scan.holder, lawRangeRows[0], &scan, scan.mode(scan.modeA));
        LawRangeGroup c(&scan.holder, lawRangeRows[2], &scan, scan.mode(scan.modeC));
        // The starts are 5, 7, 6 and the ends 40, 30, 35. Mode 0 takes the latest start and the
        // earliest end, 7 to 30; mode 2 takes the earliest start and the latest end, 5 to 40.
        QCOMPARE(a.low.value(), 7.0);
        QCOMPARE(a.high.value(), 30.0);
        QCOMPARE(c.low.value(), 5.0);
        QCOMPARE(c.high.value(), 40.0);

        // Mode 1 takes the scan's limits, and follows them once rewired.
        scan.modeA.setValue(1);
        QCOMPARE(a.low.value(), 2.0);
        scan.lower.setValue(3.5);
        QCOMPARE(a.low.value(), 3.5);
        QCOMPARE(a.high.value(), 30.0);
        scan.modeA.setValue(0);
        scan.lower.setValue(4.5);
        QCOMPARE(a.low.value(), 7.0);

        // Without laws the bounds answer 0.
        ParamSysLocker locker;
        scan.setPaths({});
        QCOMPARE(a.low.value(), 0.0);
    }

    // A scan without laws yet (a new one) holds a valid group: nothing to outline, and
    // the first law stays at 0.
    void scanWithoutLaws()
    {
        RangeScan scan;
        scan.laws.setValue(0);
        LawRangeGroup a(&scan.holder, lawRangeRows[0], &scan, scan.mode(scan.modeA));
        ParamSysLocker locker;
        QCOMPARE(a.first.maximum(), 0);
        QString message;
        QVERIFY(a.first.validate(message));
        QVERIFY(a.outline.validate(message));
        QVERIFY(a.outline.outline().isEmpty());
        scan.laws.setValue(1);
        // Neither 0 laws nor 1 may push the maximum below 0, or the first law's own value 0 would
        // be out of range.
        QCOMPARE(a.first.maximum(), 0);
        QVERIFY(a.first.validate(message));
    }

    void inputsAreHeldToTheBounds()
    {
        RangeScan scan;
        LawPathList paths;
        for (int i = 0; i < 16; ++i)
            paths.append(law(i + 1, i % 2 ? 7 : 5, i % 2 ? 30 : 40));
        scan.setPaths(paths);
        LawRangeGroup a(&scan.holder, lawRangeRows[0], &scan, scan.mode(scan.modeA));
        a.start.setValue(1.0);
        QCOMPARE(a.start.value(), 7.0);
        QCOMPARE(a.start.input().value(), 1.0);
        a.length.setValue(100.0);
        // The length gets what is left of the interval after the start: from 7 to 30, less the
        // margin.
        QCOMPARE(a.length.value(), 30.0 - lawrange::margin - 7.0);

        a.first.setValue(10);
        QCOMPARE(a.count.input().value(), lawrange::countDefault);
        // From index 10 only 6 of the 16 laws are left, so the count answers 6 while its input
        // stays at the default.
        QCOMPARE(a.count.value(), 6);
        QCOMPARE(a.first.maximum(), 14);
        QCOMPARE(a.count.maximum(), 16);
    }

    void outline()
    {
        RangeScan scan;
        scan.laws.setValue(3);
        scan.setPaths({law(1, 0, 10), law(0, 0, 10), law(3, 0, 10)});
        LawRangeGroup a(&scan.holder, lawRangeRows[0], &scan, scan.mode(scan.modeA));
        a.start.setValue(2);
        a.length.setValue(4);
        a.count.setValue(3);
        // The law without a path (at the origin) is left out.
        QCOMPARE(a.outline.lawSegments().size(), 2);
        // Start 2 and length 4 give depths 2 to 6; the x values are those of the laws at 1 and 3.
        // The first corner is repeated to close the shape.
        QCOMPARE(a.outline.outline(),
                 (PointList2D{Vector2(1, 2), Vector2(3, 2), Vector2(3, 6), Vector2(1, 6), Vector2(1, 2)}));
        {
            // A single law without a path: no segments, so the outline refuses the change.
            ParamSysLocker locker;
            a.first.setValue(1);
            a.count.setValue(1);
            QVERIFY(a.outline.lawSegments().isEmpty());
            QVERIFY(a.outline.outline().isEmpty());
            QString message;
            QVERIFY(!a.outline.validate(message));
        }
        // Releasing the locker took both changes back together, so the first law is 0 and the
        // outline has its five points again.
        QCOMPARE(a.first.value(), 0);
        QCOMPARE(a.outline.outline().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestLawRangeGroup)
#include "tst_lawrangegroup.moc"
