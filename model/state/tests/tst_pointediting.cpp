// Editing a cursor point: the encoder indexes and the bounds of its coordinates, the
// setters that move it, its labels and availability, and the styles that read and write
// its coordinates; on a file with one scan and one view.

#include "cursortestsupport.h"

#include "model/config/scanvariantb.h"
#include "model/state/pointleaves.h"
#include "model/state/stylecoordinates.h"

#include "base/logger.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace cursortest;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

int errorCode(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        return e.code();
    }
    return 0;
}

// The encoder setup with both axes encoded, the index axis from 10 in cells of 0.5.
EncoderSetupNode* encodeBothAxes(Scene& scene)
{
    EncoderSetupNode* setup = scene.file->config()->encoderSetup();
    setup->mode()->setValue(EncoderModeEnum(2));
    setup->indexAxis()->start()->setValue(10.0);
    setup->indexAxis()->step()->setValue(0.5);
    setup->indexAxis()->length()->setValue(100.0);
    return setup;
}

// One way of giving a point a coordinate.
using PointSetter = std::function<void(CursorMeasurements*, double)>;

} // namespace

Q_DECLARE_METATYPE(PointSetter)

class TestPointEditing : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(qEnvironmentVariableIsSet("VORLAN_TEST_LOG") ? LogError : LogCritical + 1);
        documenttest::startModel();
    }

    // The cell of an encoded position, halves away from the start; the index of an
    // unencoded one truncated; a position that is no number gives no index.
    void encoderIndexes()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.9);
        QCOMPARE(point->yIndex->value(), 3);
        QCOMPARE(point->yIndex->maximum(), 9);
        QCOMPARE(point->pointY->maximum(), 9.0);
        QCOMPARE(point->pointX->maximum(), 0.0);

        EncoderSetupNode* setup = encodeBothAxes(scene);
        QCOMPARE(setup->indexAxis()->step()->value(), 0.5);
        QCOMPARE(point->pointX->minimum(), 10.0);
        QCOMPARE(point->pointX->step(), 0.5);
        QCOMPARE(point->xIndex->maximum(), setup->indexAxis()->count()->value() - 1);
        // A cell's setter moves the point to the cell's position.
        QVERIFY(point->xIndex->setValue(7));
        QCOMPARE(point->pointX->value(), 13.5);
        QCOMPARE(point->xIndex->value(), 7);

        // No number moves the point nowhere: its cells stay.
        const int yIndex = point->yIndex->value();
        point->setClampedPosition(notANumber, notANumber);
        QCOMPARE(point->xIndex->value(), 7);
        QCOMPARE(point->yIndex->value(), yIndex);
    }

    // An encoded position's cell: the index axis counts from its start, the scan axis from
    // its origin (its start, half a step later on a grid of cells); halves round away from
    // zero whichever the grid. The point is placed first; the axes then start elsewhere.
    void encodedCells_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<double>("xStart");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("xIndex");
        QTest::addColumn<double>("yStart");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("yIndex");
        QTest::newRow("half, grid of points") << 0 << 10.0 << 12.25 << 5 << 0.0 << 2.5 << 3;
        QTest::newRow("half, grid of cells") << 1 << 10.0 << 12.25 << 5 << 0.0 << 3.0 << 3;
        QTest::newRow("below a half") << 1 << 10.0 << 11.2 << 2 << 0.0 << 2.4 << 2;
        QTest::newRow("negative half") << 0 << 13.5 << 12.25 << -3 << 5.0 << 2.5 << -3;
        QTest::newRow("negative half, grid of cells") << 1 << 13.5 << 12.25 << -3 << 4.5 << 2.5 << -3;
    }
    void encodedCells()
    {
        QFETCH(int, grid);
        QFETCH(double, xStart);
        QFETCH(double, x);
        QFETCH(int, xIndex);
        QFETCH(double, yStart);
        QFETCH(double, y);
        QFETCH(int, yIndex);
        Scene scene = makeScene();
        ParamSysLocker locker;
        EncoderSetupNode* setup = encodeBothAxes(scene);
        EncoderAxisNode* scanAxis = setup->scanAxis();
        scanAxis->step()->setValue(1.0);
        scanAxis->length()->setValue(100.0);
        for (EncoderAxisNode* axis : {setup->indexAxis(), scanAxis}) {
            axis->start()->setValue(0.0);
            axis->gridMode()->setValue(EncoderFlagEnum(grid));
        }
        CursorNode* cursor = addCursor(scene, 1, 1);
        // The point stays where it is put: it does not follow the view's positions.
        cursor->followsView.setValue(false);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(x, y);
        setup->indexAxis()->start()->setValue(xStart);
        scanAxis->start()->setValue(yStart);
        QCOMPARE(point->position().value1, x);
        QCOMPARE(point->position().value2, y);
        QCOMPARE(scanAxis->origin()->value(), yStart + (grid == 1 ? 0.5 : 0.0));
        QCOMPARE(point->xIndex->value(), xIndex);
        QCOMPARE(point->yIndex->value(), yIndex);
    }

    // The scan-mode value selects a path only on a beam range scan: the path its value
    // maps to (the default range's laws run from 0 to 10 degrees by 0.5, so 1.5 degrees is
    // path 3); on sound paths a change below one beam step is refused. Any other scan
    // refuses the value with code 1.
    void scanModeValueSelectsAPath()
    {
        {
            Scene other = makeScene();
            CursorNode* cursor = addCursor(other, 1, 1);
            ParamSysLocker locker;
            DerivedLeaf<double>* mode = cursor->point(0)->scanModeValue;
            QCOMPARE(errorCode([mode] { mode->setValue(5.0); }), int(WrongTypeError));
        }
        Scene scene = makeScene(true, 0);
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        QCOMPARE(scene.scan->lawTable().records().size(), 21);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(3, 2);
        QCOMPARE(point->pathIndex->value(), 2);
        QVERIFY(point->scanModeValue->setValue(1.5));
        QCOMPARE(point->pathIndex->value(), 3);

        // A range that holds the point's angle; a change within one beam step is no move.
        auto* ranged = dynamic_cast<ScanNodeVariantB*>(scene.scan);
        QVERIFY(ranged);
        ranged->rangeEnd.setValue(40.0);
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        QVERIFY(point->scanFlag());
        point->setPositionFromView(3, 2);
        const double current = point->position().value7;
        QVERIFY(current > ranged->effectiveFirst.value() && current < ranged->effectiveLast.value());
        QVERIFY(ranged->rangeStep.value() > 1e-3);
        QVERIFY(!point->scanModeValue->setValue(current + 1e-3));
        QCOMPARE(point->pathIndex->value(), 2);
    }

    void linearIndexAndBounds()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        setGeometry(scene, {0, 1, 2, 3, 4}, false);
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(100);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        QCOMPARE(point->linearIndex->value(), -1);
        point->setPositionFromView(7, 3);
        QCOMPARE(point->linearIndex->value(), 307);
        QCOMPARE(point->pathIndex->maximum(), 4);
        QCOMPARE(point->stepIndex->maximum(), std::numeric_limits<qint32>::max());
        cursor->repositionFlag.setValue(true);
        QCOMPARE(point->stepIndex->maximum(), 99);

        // A point not (yet) in its cursor's list has the fixed unit bounds.
        auto* loose = new CursorMeasurements(cursor, QStringLiteral("loose"));
        QCOMPARE(loose->unitScaledValue->minimum(), -unlistedUnitBound);
        QCOMPARE(loose->unitScaledValue->maximum(), unlistedUnitBound);
        // Full scale in percent, for the unit factor 1.
        QCOMPARE(point->unitScaledValue->maximum(), 100.0);
        QCOMPARE(point->unitScaledValue->minimum(), -100.0);
        scene.values->intMember(ScanValuesRecord::UnitBound).setValue(1);
        QCOMPARE(point->unitScaledValue->minimum(), 0.0);
        delete loose;
    }

    // The limits of both view axes read together are those each axis gives on its own,
    // with the cursor's scan passed or looked up: unencoded (y over the inspection's
    // positions), the scan axis encoded, both axes encoded, and a view that shows no scan
    // (nothing found: 0 for a bound, 1 for a step). A point following its view keeps
    // within them. The two axes start and step differently, so that one read for the
    // other shows.
    void viewAxisBounds_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withScan");
        QTest::newRow("unencoded") << 0 << true;
        QTest::newRow("scan axis encoded") << 1 << true;
        QTest::newRow("both axes encoded") << 2 << true;
        QTest::newRow("no scan") << 0 << false;
    }
    void viewAxisBounds()
    {
        QFETCH(int, mode);
        QFETCH(bool, withScan);
        Scene scene = makeScene(withScan);
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        EncoderSetupNode* setup = encodeBothAxes(scene);
        setup->mode()->setValue(EncoderModeEnum(mode));
        setup->scanAxis()->start()->setValue(2.0);
        setup->scanAxis()->step()->setValue(0.25);
        setup->scanAxis()->length()->setValue(6.0);
        CursorNode* cursor = addCursor(scene, 1, 2);
        CursorMeasurements* point = cursor->point(1);

        const CoordinateBounds x = pointXBounds(point);
        const CoordinateBounds y = pointYBounds(point);
        const auto same = [](const CoordinateBounds& a, const CoordinateBounds& b) {
            return a.lower == b.lower && a.upper == b.upper && a.step == b.step;
        };
        for (ScanNode* scan : {static_cast<ScanNode*>(nullptr), scene.scan}) {
            const ViewAxisBounds both = pointViewBounds(point, scan);
            QVERIFY(same(both.x, x));
            QVERIFY(same(both.y, y));
        }
        const double xStart = mode == 2 ? 10.0 : 0.0;
        const double xStep = mode == 2 ? 0.5 : 1.0;
        const double yStart = mode == 0 ? 0.0 : 2.0;
        const double yStep = mode == 0 ? 1.0 : 0.25;
        QCOMPARE(x.lower, xStart);
        QCOMPARE(x.step, xStep);
        QCOMPARE(y.lower, withScan ? yStart : 0.0);
        QCOMPARE(y.step, withScan ? yStep : 1.0);
        QCOMPARE(y.upper, !withScan ? 0.0 : mode == 0 ? 9.0 : setup->scanAxis()->end()->value());
        if (!withScan)
            return;

        // Beyond both ends of y, then back within them.
        cursor->followsView.setValue(true);
        ViewItemWriteLock viewLock(scene.view);
        for (const double to : {y.upper + 20.0, y.lower - 20.0, 0.5 * (y.lower + y.upper)}) {
            scene.view->position.setValues(to, 0.0);
            const double snapped = scene.view->position.axis0SnappedPosition->value();
            QCOMPARE(point->position().value2, std::clamp(snapped, y.lower, y.upper));
            QCOMPARE(point->pointY->value(), point->position().value2);
        }
    }

    // A path distance moves the point to the nearest sample of the sample axis.
    void pathDistanceSamples_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("sample");
        QTest::newRow("within") << 35.0 << 250;
        QTest::newRow("before the start") << 5.0 << 0;
        QTest::newRow("at the end") << 110.0 << 1000;
        QTest::newRow("beyond the end") << 500.0 << 1000;
        QTest::newRow("nearest sample") << 35.06 << 251;
    }
    void pathDistanceSamples()
    {
        QFETCH(double, distance);
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(10.0);
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(1000);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(500, 1);
        QVERIFY(point->pathDistance->setValue(distance));
        QTEST(point->stepIndex->value(), "sample");
        QCOMPARE(point->pathIndex->value(), 1);
    }

    // Refusals: an unchanged value, a listed point of a locked cursor, a step of -1, a
    // distance back below the scan's limit. A point not yet listed still moves.
    void refusedEdits()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        QVERIFY(point->pointY->setValue(4.0));
        QCOMPARE(point->pointY->value(), 4.0);
        const quint64 serial = point->pointY->serial();
        QVERIFY(!point->pointY->setValue(4.0 + 1e-12));
        QCOMPARE(point->pointY->serial(), serial);
        QVERIFY(!point->stepIndex->setValue(-1));

        point->setPositionFromView(5, 1);
        scene.values->doubleMember(ScanValuesRecord::DistanceLimit).setValue(1000.0);
        QVERIFY(!point->pathDistance->setValue(10.0));
        QVERIFY(point->pathDistance->setValue(90.0));

        cursor->locked.setValue(true);
        QVERIFY(!point->pointY->setValue(6.0));
        QVERIFY(!point->stepIndex->setValue(2));
        QCOMPARE(point->pointY->value(), 4.0);
        auto* loose = new CursorMeasurements(cursor, QStringLiteral("loose"));
        QVERIFY(loose->pointY->setValue(6.0));
        QCOMPARE(loose->position().value2, 6.0);
        delete loose;
    }

    // A coordinate that is no finite number has no place to move the point to: every
    // setter leaves the point where it was.
    void nonFiniteCoordinatesLeaveThePoint_data()
    {
        QTest::addColumn<PointSetter>("set");
        QTest::addColumn<double>("given");
        const QVector<QPair<const char*, PointSetter>> setters = {
            {"pointY", [](CursorMeasurements* p, double v) { p->pointY->setValue(v); }},
            {"pointX", [](CursorMeasurements* p, double v) { p->pointX->setValue(v); }},
            {"scanPoint z",
             [](CursorMeasurements* p, double v) {
                 static_cast<LinkableDoubleLeaf*>(p->scanPoint->source(2))->setValue(v);
             }},
            {"frameY", [](CursorMeasurements* p, double v) { p->frameY->setValue(v); }},
            {"framePoint x",
             [](CursorMeasurements* p, double v) {
                 static_cast<hmi::param::ValueLeaf<double>*>(p->framePoint->source(0))->setValue(v);
             }},
            {"pathDistance", [](CursorMeasurements* p, double v) { p->pathDistance->setValue(v); }},
            {"style setCoordinate",
             [](CursorMeasurements* p, double v) {
                 CoordinateStyle(CoordinateSet::G, 6, 0xff000000u, 1, 1.0).setCoordinate(p, v);
             }},
            {"style shiftCoordinate",
             [](CursorMeasurements* p, double v) {
                 CoordinateStyle(CoordinateSet::G, 6, 0xff000000u, 1, 1.0).shiftCoordinate(p, v);
             }},
        };
        const QVector<QPair<const char*, double>> values = {{"NaN", notANumber},
                                                            {"+inf", std::numeric_limits<double>::infinity()},
                                                            {"-inf", -std::numeric_limits<double>::infinity()}};
        for (const auto& [setter, set] : setters) {
            for (const auto& [valueName, value] : values)
                QTest::addRow("%s, %s", setter, valueName) << set << value;
        }
    }
    void nonFiniteCoordinatesLeaveThePoint()
    {
        QFETCH(PointSetter, set);
        QFETCH(double, given);
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(10.0);
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(1000);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(500, 1);
        point->setClampedPosition(2.0, 3.0);
        const PointPosition before = point->position();
        QVERIFY(before == before);
        set(point, given);
        QVERIFY(point->position() == before);
        QVERIFY(std::isfinite(point->pointY->value()));
        QVERIFY(std::isfinite(point->pathDistance->value()));
    }

    // A depth along a record that cannot be made (no index geometry) is refused before the
    // value is stored: nothing is told of a change.
    void pathSegmentMoveCheckedFirst()
    {
        Scene scene = makeScene();
        ViewItemWriteLock locker(scene.view);
        scene.view->viewType.setValue(1);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 1);
        auto* depth = static_cast<LinkableDoubleLeaf*>(point->scanPoint->source(2));
        QVERIFY(depth->setValue(2.5));
        QCOMPARE(point->position().value5, 2.5);
        QCOMPARE(point->position().value3, 1.5);
        scene.values->indexGeometry().setRecords({});
        const quint64 serial = depth->serial();
        QCOMPARE(errorCode([depth] { depth->setValue(4.0); }), int(NotFoundError));
        QCOMPARE(depth->serial(), serial);
        QCOMPARE(point->position().value5, 2.5);
    }

    // A pitch-catch pair outlines no beam, and has no record to move a depth along: the
    // point takes the depth as it is, its indexes kept.
    void pitchCatchDepthTakenAsItIs()
    {
        Scene scene = makeScene();
        ViewItemWriteLock locker(scene.view);
        scene.view->viewType.setValue(31);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 1);
        scene.values->indexGeometry().setRecords({});
        scene.values->doubleMember(ScanValuesRecord::Separation).setValue(50.0);
        const PointPosition before = point->position();
        auto* depth = static_cast<LinkableDoubleLeaf*>(point->scanPoint->source(2));
        QCOMPARE(errorCode([depth] { depth->setValue(4.0); }), 0);
        QCOMPARE(point->position().value5, 4.0);
        QCOMPARE(point->position().index0, before.index0);
        QCOMPARE(point->position().index1, before.index1);
    }

    // Labels of every cursor kind and point index; the second point of a gate or an
    // annotation box is never available.
    void labelsAndAvailability()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        CursorNode* cursor = addCursor(scene, 1, 5);
        const QString common = QStringLiteral("X");
        for (int kind = 0; kind <= 17; ++kind) {
            cursor->kind.setValue(kind);
            for (int index = 0; index < 5; ++index) {
                CursorMeasurements* point = cursor->point(index);
                for (int operation = 0; operation < 3; ++operation) {
                    const QString label = coordinateLabel(point, operation, common);
                    QVERIFY(label.contains(common));
                    const bool named =
                        operation == 0 ? kind == 4 || kind == 6 || kind == 7 : kind >= 4 && kind <= 15;
                    QCOMPARE(label != common, named);
                }
            }
            if (kind == 4)
                QVERIFY(coordinateLabel(cursor->point(0), 0, common) != coordinateLabel(cursor->point(1), 0, common));
            if (kind == 6 || kind == 7) {
                QCOMPARE(coordinateLabel(cursor->point(0), 0, common), coordinateLabel(cursor->point(1), 0, common));
                QCOMPARE(coordinateLabel(cursor->point(2), 0, common), coordinateLabel(cursor->point(3), 0, common));
                QVERIFY(coordinateLabel(cursor->point(0), 0, common) != coordinateLabel(cursor->point(2), 0, common));
            }
        }
        auto* loose = new CursorMeasurements(cursor, QStringLiteral("loose"));
        QCOMPARE(coordinateLabel(loose, 1, common), common);
        delete loose;

        cursor->kind.setValue(1);
        for (int index = 0; index < 2; ++index)
            cursor->point(index)->setPositionFromView(3, 1);
        QVERIFY(isCoordinateAvailable(cursor->point(1)));
        for (int kind : {5, 15}) {
            cursor->kind.setValue(kind);
            QVERIFY(!isCoordinateAvailable(cursor->point(1)));
            QVERIFY(isCoordinateAvailable(cursor->point(0)));
        }
        cursor->kind.setValue(1);
        cursor->extraFlag1.setValue(true);
        QVERIFY(!isCoordinateAvailable(cursor->point(0)));
        cursor->extraFlag1.setValue(false);
        QVERIFY(!isCoordinateAvailable(cursor->point(2)));
    }

    // The coordinate styles: what each set writes, shifts and names.
    void styleCoordinates()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(5, 0);

        const Style plain(0, 0xff000000u, 1, 0.5);
        QCOMPARE(plain.rangeMin, 0.0);
        QCOMPARE(plain.rangeMax, 0.0);
        QVERIFY(!plain.clampToRange);
        QVERIFY(plain.auxFlag);
        QVERIFY(!plain.viewOffsetFlag);

        // E, rounded to the step: 0.2 + 0.6 gives 1.0 with the step 0.5, 0.8 without a step.
        CoordinateStyle unit(CoordinateSet::E, 4, 0xff000000u, 1, 0.5);
        unit.setCoordinate(point, 0.2);
        QCOMPARE(unit.coordinateOf(point), 0.2);
        unit.shiftCoordinate(point, 0.6);
        QCOMPARE(unit.coordinateOf(point), 1.0);
        unit.stepSize = 0.0;
        unit.setCoordinate(point, 0.2);
        unit.shiftCoordinate(point, 0.6);
        QCOMPARE(unit.coordinateOf(point), 0.8);

        // C and H, to the nearest integer; values that are no int are not written.
        CoordinateStyle path(CoordinateSet::C, 2, 0xff000000u, 1, 1.0);
        path.setCoordinate(point, 2.3);
        QCOMPARE(point->pathIndex->value(), 2);
        path.setCoordinate(point, notANumber);
        path.setCoordinate(point, 1e20);
        QCOMPARE(point->pathIndex->value(), 2);
        CoordinateStyle yIndex(CoordinateSet::H, 7, 0xff000000u, 1, 1.0);
        point->yIndex->setValue(3);
        yIndex.shiftCoordinate(point, 1.9);
        QCOMPARE(point->yIndex->value(), 5);

        // C's second node: the scan-mode value without the record's optional member, the
        // path index with it, and for a point without a scan.
        QCOMPARE(path.coordinateLeafOf(point), static_cast<Param*>(point->scanModeValue));
        scene.values->setOptionalMember(scene.values);
        QCOMPARE(path.coordinateLeafOf(point), static_cast<Param*>(point->pathIndex));
        CursorNode* viewless = addCursor(scene, 1, 1, -1, QStringLiteral("noView"));
        QCOMPARE(path.coordinateLeafOf(viewless->point(0)), static_cast<Param*>(viewless->point(0)->pathIndex));
        QCOMPARE(path.sourceNodeOf(point), static_cast<Param*>(point->pathIndex));

        // G and F name the view position and its frame value; D steps by one sample.
        CoordinateStyle x(CoordinateSet::G, 6, 0xff000000u, 1, 1.0);
        QCOMPARE(x.sourceNodeOf(point), static_cast<Param*>(point->pointX));
        QCOMPARE(x.coordinateLeafOf(point), static_cast<Param*>(point->frameX));
        CoordinateStyle distance(CoordinateSet::D, 3, 0xff000000u, 1, 0.5);
        QCOMPARE(distance.step(point), 10.0);
        QCOMPARE(unit.step(point), 0.0);

        // B adds the sample axis' start while the view offset applies.
        CoordinateStyle depth(CoordinateSet::B, 1, 0xff000000u, 1, 1.0);
        scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(5.0);
        scene.values->doubleMember(ScanValuesRecord::SampleStep).setValue(2.0);
        depth.setCoordinate(point, 1.0);
        QCOMPARE(point->position().value5, 1.0);
        depth.viewOffsetFlag = true;
        depth.setCoordinate(point, 1.0);
        QCOMPARE(point->position().value5, 6.0);
        scene.values->doubleMember(ScanValuesRecord::SampleStep).setValue(0.0);
        depth.setCoordinate(point, 2.0);
        QCOMPARE(point->position().value5, 2.0);
        QCOMPARE(depth.sourceNodeOf(point), point->scanPoint->source(2));
        QCOMPARE(depth.coordinateLeafOf(point), point->referencePoint->source(2));
        // A point whose cursor has no view has no offset: the value goes to the plain
        // write, which answers as it does without the flag (here: the point has no scan
        // to move on).
        scene.values->doubleMember(ScanValuesRecord::SampleStep).setValue(2.0);
        auto plainWriteOutcome = [&depth, &viewless](bool viewOffset) {
            depth.viewOffsetFlag = viewOffset;
            try {
                depth.setCoordinate(viewless->point(0), 1.0);
            } catch (const Exception& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(plainWriteOutcome(true), plainWriteOutcome(false));
    }
};

QTEST_GUILESS_MAIN(TestPointEditing)
#include "tst_pointediting.moc"
