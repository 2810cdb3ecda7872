// The correction curves of a file's scan and the vertex edits of the curve cursors: the
// nodes the scan makes (read back with its scan), the edits on a correction curve, on a sampled curve and on a read-only set, the
// sample index of a coordinate and the scan's levels.
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/sampledcurveset.h"
#include "model/curves/curvesetedits.h"
#include "model/curves/scanlevels.h"
#include "model/curves/snappingcurve.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/tests/documentfixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace documenttest;

namespace {

// The first scan of a file with its curve nodes, looked up once for the tests. The pointers lead
// into the file's configuration and this struct frees none of them, so it must not be used after
// that file is gone.
struct CorrectionScan
{
    explicit CorrectionScan(FileNode* file)
    {
        ParamSysLocker locker;
        // The cast gives null if the first child is no ScanEntry, and the lookups below build on
        // its result.
        entry = dynamic_cast<ScanEntry*>(file->config()->scans()->children().first());
        scan = scanOf(entry);
        scan->rangeStart().setValue(0.0);
        scan->range().setValue(40.0);
        curves = correctionCurvesOf(entry);
        settings = correctionCurveSettingsOf(entry);
        parameters = curveParametersOf(entry);
        deviceName = file->config()->inspection()->devReference()->target()->objectName();
    }
    ScanEntry* entry = nullptr;
    ScanNode* scan = nullptr;
    CorrectionCurveMapNode* curves = nullptr;
    CorrectionCurveNode* settings = nullptr;
    CurveParametersNode* parameters = nullptr;
    QString deviceName;
};

// The scan's persistent XML as bytes, so a test can search it for a node's name. It takes the lock
// itself.
QByteArray storedForm(Param* node)
{
    ParamSysLocker locker;
    XmlContext context(node, XmlContext::Persistent);
    return context.bytes(-1);
}

QString describe(const AxisPointList& points)
{
    QStringList parts;
    for (const AxisPoint& point : points)
        parts.append(QStringLiteral("%1:%2").arg(point.index).arg(point.value));
    return parts.join(QLatin1Char(' '));
}

// Which arguments count depends on the edit: Value and Position use the vertex and the delta,
// Remove uses only the vertex, and Clear uses neither.
enum class Edit { Value, Position, Remove, Clear };

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestCorrectionCurves : public Fixture
{
    Q_OBJECT

private slots:
    // The scan's curve-cursor nodes are stored with it and read back; a map without curves
    // stores nothing.
    void storedWithTheScan()
    {
        CorrectionScan s(addFile());
        QVERIFY(s.curves);
        QVERIFY(s.settings);
        QVERIFY(s.parameters);
        // No curve has been added yet, so the map's name must be missing here. Together with the
        // check after the edits this shows that the curve is what brings the node into the stored
        // form.
        QVERIFY(!storedForm(s.entry).contains(CorrectionCurveMapNode::nodeName));
        {
            ParamSysLocker locker;
            MapItemHandle set = s.curves->addItem(3);
            set->insertPoint({s.curves->axis()->valueAt(0), 0, 1.5});
            set->insertPoint({s.curves->axis()->valueAt(40), 40, 6.5});
            s.settings->enabled.setValue(true);
            s.settings->tolerance.setValue(8.0);
            s.parameters->referenceLevel.setValue(12.5);
        }
        QVERIFY(storedForm(s.entry).contains(CorrectionCurveMapNode::nodeName));

        // A second file takes the stored form, so the values checked below cannot be those set
        // directly on the first scan.
        CorrectionScan back(addFile());
        {
            ParamSysLocker locker;
            XmlContext context(s.entry, XmlContext::Persistent);
            back.entry->fromXml(context.document().documentElement());
        }
        ParamSysLocker locker;
        QVERIFY(back.curves->contains(3));
        QCOMPARE(describe(back.curves->item(3)->points()), QStringLiteral("0:1.5 40:6.5"));
        // The item read back must still be usable as a correction curve, not just hold the right
        // points.
        QVERIFY(CorrectionCurveMapNode::curveOf(back.curves->itemRef(3).data()));
        QVERIFY(back.settings->enabled.value());
        QCOMPARE(back.settings->tolerance.value(), 8.0);
        QCOMPARE(back.parameters->referenceLevel.value(), 12.5);
    }

    // A gain difference scales every stored recorded curve: 6.02 dB doubles it.
    void shiftCurveSets()
    {
        CorrectionScan s(addFile());
        ParamSysLocker locker;
        auto* recorded = s.scan->childAs<SampledCurveSetNode>(SampledCurvesChild);
        MapItemHandle set = recorded->addItem(2);
        set->insertPoint({recorded->axis()->valueAt(10), 10, 40.0});
        // The serial is the sign that the set's data changed. It is read after the insertion so
        // that only the shift can account for a difference.
        const quint64 serial = recorded->serial();
        // 20 · log10(2) is about 6.02, and the shift scales by 10^(6.02 / 20) = 2, so the stored
        // 40 becomes 80.
        QVERIFY(s.parameters->shiftCurveSets(20.0 * std::log10(2.0)));
        QVERIFY(std::abs(set->points().first().value - 80.0) < 1e-4);
        QVERIFY(recorded->serial() != serial);
        // A shift that is not finite would spoil each stored value for good, so it must be refused
        // before anything is scaled. The check after the loop shows that the value is still 80.
        for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
            QVERIFY(!s.parameters->shiftCurveSets(bad));
        QVERIFY(std::abs(set->points().first().value - 80.0) < 1e-4);
    }

    // Each edit on a correction curve of three vertices (0:2, 20:4, 30:6); the map is told
    // of every change and of nothing else.
    void correctionCurveEdits_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("vertex");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("points");
        // The edits start from 0:4 20:4 30:6. Vertex 1 goes from 4 to 6, and the first vertex
        // follows it.
        QTest::newRow("value up two") << Edit::Value << 1 << 2.0 << true << "0:6 20:6 30:6";
        // Lowering the last vertex from 6 to 4 leaves the first alone, since that follows only the
        // second.
        QTest::newRow("value down, the last") << Edit::Value << 2 << -2.0 << true << "0:4 20:4 30:4";
        // The change is too small to reach the next value step, so the edit reports false and the
        // map's serial stays.
        QTest::newRow("value below one step") << Edit::Value << 1 << 0.04 << false << "0:4 20:4 30:6";
        QTest::newRow("value of the first, which follows the second") << Edit::Value << 0 << 2.0 << false
                                                                        << "0:4 20:4 30:6";
        // Vertex 3 is one past the last of the three and must be refused.
        QTest::newRow("value of no vertex") << Edit::Value << 3 << 2.0 << false << "0:4 20:4 30:6";
        QTest::newRow("position forward") << Edit::Position << 1 << 5.0 << true << "0:4 25:4 30:6";
        // 20 + 50 would pass the next vertex at 30. The move stops one index before it, at 29, and
        // still counts as a change.
        QTest::newRow("position past the next") << Edit::Position << 1 << 50.0 << true << "0:4 29:4 30:6";
        // The first vertex is the curve's anchor at the axis start, not a neighbour.
        QTest::newRow("position before the previous") << Edit::Position << 1 << -50.0 << true << "0:4 0:4 30:6";
        // The end of the axis is known only once the scan exists, so the row holds a placeholder
        // that the test fills in with the last index.
        QTest::newRow("position past the axis") << Edit::Position << 2 << 5000.0 << true << "0:4 20:4 %1:6";
        // The vertex at 30 becomes the second one, so the first takes its value 6.
        QTest::newRow("remove the middle") << Edit::Remove << 1 << 0.0 << true << "0:6 30:6";
        QTest::newRow("remove no vertex") << Edit::Remove << -1 << 0.0 << false << "0:4 20:4 30:6";
        QTest::newRow("clear") << Edit::Clear << 0 << 0.0 << true << "";
    }
    void correctionCurveEdits()
    {
        QFETCH(Edit, edit);
        QFETCH(int, vertex);
        QFETCH(double, delta);
        QFETCH(bool, changed);
        QFETCH(QString, points);
        CorrectionScan s(addFile());
        // The limits are wide, so the expected values come from the edits alone and not from
        // clipping.
        curvetest::LimitWorker worker(s.deviceName, -300, 300);
        ParamSysLocker locker;
        MapItemHandle set = s.curves->addItem(0);
        auto* curve = CorrectionCurveMapNode::curveOf(set.data());
        QVERIFY(curve);
        curve->insertPoint(curve->makePoint(0, 2.0));
        curve->insertPoint(curve->makePoint(20, 4.0));
        curve->insertPoint(curve->makePoint(30, 6.0));
        // The first vertex follows the second once the curve is touched.
        curve->anchorStart();
        QCOMPARE(describe(set->points()), QStringLiteral("0:4 20:4 30:6"));
        // Read after the curve is set up, so only the edit below can change it.
        const quint64 serial = s.curves->serial();
        bool result = false;
        switch (edit) {
        case Edit::Value: result = moveVertexValue(*set, vertex, delta); break;
        // One column serves both kinds of edit. A position moves by whole indices, so the delta is
        // cut to an int here.
        case Edit::Position: result = moveVertexPosition(*set, vertex, int(delta)); break;
        case Edit::Remove: result = removeVertex(*set, vertex); break;
        case Edit::Clear: result = clearVertices(*set); break;
        }
        QCOMPARE(result, changed);
        // Only one row has the placeholder. Calling arg on a text without one would print a
        // warning.
        if (points.contains(QLatin1String("%1")))
            points = points.arg(s.curves->axis()->count() - 1);
        QCOMPARE(describe(set->points()), points);
        // The serial must move exactly when the edit reports a change, so a refused edit causes no
        // needless update.
        QCOMPARE(s.curves->serial() != serial, changed);
    }

    // A set that follows its neighbours refuses every edit, whatever its curve.
    void readOnlySetsRefuseEdits()
    {
        CorrectionScan s(addFile());
        ParamSysLocker locker;
        auto curve = QSharedPointer<SnappingCurve>::create(0, s.curves->axis(), nullptr);
        curve->setPoints({{0, 0, 10.0}, {0, 20, 20.0}, {0, 30, 30.0}});
        // The flag makes the set read-only. The curve is of the same kind and has the same points
        // as in sampledCurveEdits, where such edits succeed, so the refusals come from the flag.
        MapItem interpolated(true, curve);
        QVERIFY(isReadOnlyCurveSet(interpolated));
        QVERIFY(!moveVertexValue(interpolated, 1, 2.0));
        QVERIFY(!moveVertexPosition(interpolated, 1, 2));
        QVERIFY(!removeVertex(interpolated, 1));
        QVERIFY(!clearVertices(interpolated));
        QCOMPARE(describe(curve->points()), QStringLiteral("0:10 20:20 30:30"));
    }

    // On a sampled curve an edit keeps the order and brings the samples along.
    void sampledCurveEdits()
    {
        CorrectionScan s(addFile());
        ParamSysLocker locker;
        auto curve = QSharedPointer<SnappingCurve>::create(0, s.curves->axis(), nullptr);
        curve->setPoints({{0, 0, 10.0}, {0, 20, 20.0}, {0, 30, 30.0}});
        MapItem key(false, curve);
        QVERIFY(!isReadOnlyCurveSet(key));
        QVERIFY(moveVertexValue(key, 2, -10.0));
        // The samples must follow the vertex at once: 30 - 10 = 20 at index 30.
        QCOMPARE(curve->samples().at(30), 20.0);
        // 20 + 40 would pass the vertex at 30, so the move ends at 29, one index before it.
        QVERIFY(moveVertexPosition(key, 1, 40));
        QCOMPARE(describe(curve->points()), QStringLiteral("0:10 29:20 30:20"));
        // The vertices now stand at 29 and 30. One index back is taken by the previous vertex, so
        // nothing can move and the edit reports false.
        QVERIFY(!moveVertexPosition(key, 2, -1));
        // Unlike on a correction curve, the first vertex is no anchor here. It can be removed, and
        // the next one keeps its place at 29.
        QVERIFY(removeVertex(key, 0));
        QCOMPARE(describe(curve->points()), QStringLiteral("29:20 30:20"));
        QVERIFY(clearVertices(key));
        QVERIFY(curve->points().isEmpty());
    }

    void indexOfCoordinate_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("index");
        QTest::newRow("start") << 0.0 << 0.0 << 10.0 << 101 << 0;
        QTest::newRow("end") << 10.0 << 0.0 << 10.0 << 101 << 100;
        // The expected index is (x - a) / (b - a) · (n - 1), rounded: 0.25 / 10 · 20 is exactly
        // 0.5 and goes up to 1. In the next row 0.48 goes down to 0.
        QTest::newRow("rounds up at a half") << 0.25 << 0.0 << 10.0 << 21 << 1;
        QTest::newRow("rounds down below a half") << 0.24 << 0.0 << 10.0 << 21 << 0;
        QTest::newRow("shifted axis") << 7.5 << 5.0 << 10.0 << 11 << 5;
        // Both differences are negative and cancel: -2.5 / -5 · 10 = 5, the same index as on the
        // axis that runs forward.
        QTest::newRow("reversed axis") << 7.5 << 10.0 << 5.0 << 11 << 5;
        QTest::newRow("before the axis") << -3.0 << 0.0 << 10.0 << 11 << 0;
        QTest::newRow("past the axis") << 30.0 << 0.0 << 10.0 << 11 << 10;
        // Equal ends would divide by zero, so the result is fixed at 0.
        QTest::newRow("no extent") << 3.0 << 4.0 << 4.0 << 11 << 0;
        // Without samples there is no last index to clamp to, and 0 is given. A caller must not
        // take it as proof that a sample 0 exists.
        QTest::newRow("no samples") << 3.0 << 0.0 << 10.0 << 0 << 0;
        // A NaN fails every comparison, so clamping alone would not catch it, and converting it to
        // int is undefined.
        QTest::newRow("no number") << std::nan("") << 0.0 << 10.0 << 11 << 0;
        // The quotient overflows to infinity. It has to be limited to the last index before it
        // becomes an int, as that conversion is undefined outside the range of int.
        QTest::newRow("huge") << 1e300 << 0.0 << 1e-300 << 11 << 10;
    }
    void indexOfCoordinate()
    {
        QFETCH(double, x);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, n);
        QFETCH(int, index);
        // The full name is needed: inside the class, the test slot of the same name hides the
        // function under test.
        QCOMPARE(hmi::model::indexOfCoordinate(x, a, b, n), index);
    }

    void scanLevels()
    {
        CorrectionScan s(addFile());
        ParamSysLocker locker;
        QVERIFY(scanCurrentLevelLeaf(*s.scan));
        QVERIFY(setScanCurrentLevel(*s.scan, 24.5));
        QCOMPARE(scanCurrentLevel(*s.scan), 24.5);
        // The axis reads the same gain.
        QCOMPARE(s.scan->childAs<ValueLeaf<double>>(38)->value(), 24.5);
        // The last entry is the level already set. Setting it again reports false like the two
        // values that are not finite, so true means a real change.
        for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 24.5}) {
            QVERIFY(!setScanCurrentLevel(*s.scan, bad));
            QCOMPARE(scanCurrentLevel(*s.scan), 24.5);
        }
        s.scan->childAs<ValueLeaf<double>>(24)->setValue(80.0);
        QCOMPARE(scanReferenceLevel(*s.scan), 80.0);
        // Neither -1 nor 1048576 is an index with an offset of its own. Such an index gives 0, so
        // a caller can add the result without checking first.
        QCOMPARE(scanLevelOffset(*s.scan, -1), 0.0);
        QCOMPARE(scanLevelOffset(*s.scan, 1 << 20), 0.0);
    }
};

QTEST_MAIN(TestCorrectionCurves)
#include "tst_correctioncurves.moc"
