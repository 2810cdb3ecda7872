// The gates a 3D view collects for a scan from the file's cursor list: the gate cursors on
// views of that scan with their law, lengths, level and colour; the failures that leave
// the list empty without letting an exception out of the refresh slot; and a gate moved
// in the model moving its drawn stretch once the queued notification arrives.

#include "beamtestsource.h"

#include "model/state/tests/cursortestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/state/cursorvariants.h"
#include "model/state/gatecolours.h"
#include "view3d/beamrangeobject.h"

#include <QtTest>

using namespace cursortest;
using beamtest::TestBeamSource;
using hmi::view3d::BeamRangeObject;
using hmi::view3d::GateRecord;

namespace {

ExtendedCursorNode* addGate(Scene& scene, int startStep, int endStep, const QString& viewId = QStringLiteral("view1"))
{
    static int number = 0;
    ParamSysLocker locker;
    auto* gate = dynamic_cast<ExtendedCursorNode*>(
        createCursorNode(cursorNodeClass(CursorNode::GateKind, false), scene.worker->itemsA,
                         QStringLiteral("gate%1").arg(++number), -1, CursorNode::GateKind, defaultStylePair(), viewId));
    gate->pointCount.setCount(2);
    gate->point(0)->setPositionFromView(startStep, 1);
    gate->point(1)->setPositionFromView(endStep, 1);
    return gate;
}

QString scanNameOf(const Scene& scene)
{
    ParamSysLocker locker;
    return scene.scan->entry()->objectName();
}

QString fileIdOf(const Scene& scene)
{
    ParamSysLocker locker;
    return scene.file->objectName();
}

// Three laws whose rays run 200 along x.
TestBeamSource threeRays()
{
    TestBeamSource source;
    for (int i = 0; i < 3; ++i) {
        source.laws.append(hmi::view3d::BeamLawGeometry());
        source.rays.append(beamtest::straightPath(Vector3f(0, 0, float(i)), Vector3f(50, 0, 0), 5));
    }
    return source;
}

double lastRangeX(BeamRangeObject& gates)
{
    const vtkIdType n = gates.rangePoints()->GetNumberOfPoints();
    return n == 0 ? -1.0 : gates.rangePoints()->GetPoint(n - 1)[0];
}

} // namespace

class TestGateList : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::Fixture::initTestCase();
        // The failures below are logged on purpose.
        setLogLevel(LogCritical + 1);
    }

    // A gate's record: its start's law, both ends' path distances, its colour; no level
    // while its level switch is off, the level of its start while on.
    void recordOfAGate()
    {
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene, 2, 6);
        addCursor(scene, 1, 1);
        ParamSysLocker locker;
        gate->color.setValue(3);
        gate->point(0)->extractionLevel->setValue(40.0);
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(gates.gates().size(), 1);
        GateRecord record = gates.gates().first();
        QCOMPARE(record.pointSetting, gate->point(0)->pathIndex->value());
        QCOMPARE(record.start, gate->point(0)->pathDistance->value());
        QCOMPARE(record.end, gate->point(1)->pathDistance->value());
        QVERIFY(record.end > record.start);
        QCOMPARE(record.level, 0.0);
        const QRgb colour = gateColour(3);
        QCOMPARE((QVector<int>{record.red, record.green, record.blue}),
                 (QVector<int>{qRed(colour), qGreen(colour), qBlue(colour)}));
        gate->auxiliaryPointAFlag.setValue(true);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(gates.gates().first().level, 40.0);
    }

    void colourOutsideTheTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("16") << 16;
        QTest::newRow("-1") << -1;
    }
    void colourOutsideTheTable()
    {
        QFETCH(int, code);
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene, 2, 6);
        {
            ParamSysLocker locker;
            QVERIFY(gate->color.setValue(code));
        }
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(gates.gates().size(), 1);
        const GateRecord record = gates.gates().first();
        QCOMPARE((QVector<int>{record.red, record.green, record.blue}), (QVector<int>{0, 0, 0}));
    }

    // Only gates on views of the overlay's scan count: a view of a second scan, a view
    // without a scan and a cursor of another kind give none.
    void gatesOfOtherViews()
    {
        Scene scene = makeScene();
        ScanNode* other = scantest::addScan(scene.file->config(), 2);
        {
            ParamSysLocker locker;
            auto* view2 = new ViewNode(scene.worker->itemsC, QStringLiteral("view2"));
            view2->setScan(other->entry());
            new ViewNode(scene.worker->itemsC, QStringLiteral("view3"));
        }
        addGate(scene, 1, 3, QStringLiteral("view2"));
        addGate(scene, 1, 3, QStringLiteral("view3"));
        addCursor(scene, CursorNode::FreehandKind, 2);
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(gates.gates().size(), 0);
        addGate(scene, 1, 3);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(gates.gates().size(), 1);
    }

    // What cannot be collected leaves the list empty and never throws out of the slot:
    // an unknown file, an unknown scan, and (read through the second coordinate) a gate
    // whose node is not a gate's.
    void failuresLeaveNoGate()
    {
        Scene scene = makeScene();
        addGate(scene, 2, 6);
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        gates.setSource(QStringLiteral("noSuchScan"), fileIdOf(scene));
        QCOMPARE(gates.gates().size(), 0);
        QCOMPARE(gates.scanName(), QStringLiteral("noSuchScan"));
        gates.setSource(scanNameOf(scene), QStringLiteral("noSuchFile"));
        QCOMPARE(gates.gates().size(), 0);

        CursorNode* plain = addCursor(scene, CursorNode::GateKind, 2);
        {
            ParamSysLocker locker;
            plain->auxiliaryPointAFlag.setValue(true);
        }
        BeamRangeObject normal(&source, true);
        normal.setSource(scanNameOf(scene), fileIdOf(scene));
        QCOMPARE(normal.gates().size(), 0);
        QVERIFY(normal.refreshGates());
        QCOMPARE(normal.gates().size(), 0);
    }

    // Every edit of the scan's nodes collects again: a lasting failure is logged once, and
    // again only after a collection that worked.
    void failureLoggedOnceWhileItLasts()
    {
        Scene scene = makeScene();
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        gates.setSource(QStringLiteral("noSuchScan"), fileIdOf(scene));
        gates.refreshGates();
        gates.refreshGates();
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        gates.setSource(QStringLiteral("noSuchScan"), fileIdOf(scene));
        const QByteArray text = errors.text();
        setLogLevel(LogCritical + 1);
        QCOMPARE(text.count("shows no gates of scan noSuchScan"), 2);
    }

    // An object never bound keeps its list and answers false.
    void refreshWhileUnbound()
    {
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        GateRecord record;
        record.start = 3.0;
        gates.setGates({record});
        QVERIFY(!gates.refreshGates());
        QCOMPARE(gates.gates().size(), 1);
        QCOMPARE(gates.fileId(), QLatin1String(BeamRangeObject::unboundFileId));
    }

    // Moving the gate's end in the model moves the drawn stretch once the queued change
    // notification is delivered, and only then.
    void movedGateMovesItsStretch()
    {
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene, 2, 6);
        TestBeamSource source = threeRays();
        BeamRangeObject gates(&source, false);
        gates.setSource(scanNameOf(scene), fileIdOf(scene));
        gates.rebuild();
        QCoreApplication::processEvents();
        double end = 0.0;
        {
            ParamSysLocker locker;
            end = gate->point(1)->pathDistance->value();
        }
        QCOMPARE(lastRangeX(gates), end);
        QSignalSpy changed(&gates, &BeamRangeObject::changed);
        double moved = 0.0;
        {
            ParamSysLocker locker;
            gate->point(1)->setPositionFromView(8, 1);
            moved = gate->point(1)->pathDistance->value();
        }
        QVERIFY(moved > end);
        QCOMPARE(lastRangeX(gates), end);
        QTRY_COMPARE(lastRangeX(gates), moved);
        QVERIFY(changed.count() > 0);
    }
};

QTEST_GUILESS_MAIN(TestGateList)
#include "tst_gatelist.moc"
