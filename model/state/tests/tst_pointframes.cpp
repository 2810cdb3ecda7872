// A cursor point's frames, depth, leg text and reference point, and the path lookups they
// use, on a file with one scan and one view.

#include "cursortestsupport.h"

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/config/wedgenode.h"
#include "model/state/pointleaves.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace cursortest;
using hmi::Vector3f;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A path through the points, its lengths measured along them.
PathPolyline pathThrough(const QVector<Vector3f>& points)
{
    PathPolyline path;
    for (const Vector3f& p : points)
        path.append(hmi::geometry::tracing::PathPoint{p, 0.0, 0.0});
    hmi::geometry::tracing::updatePathLengths(path);
    return path;
}

PathPolyline twoLegs()
{
    return pathThrough({Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(10, -10, 0)});
}

// A sound path refracted at the angle (degrees from the normal) that bounces between
// the surface and the back wall of a part of thickness t, for the given number of legs;
// traced as the scan's rays are, with the depth along -y.
PathPolyline refractedPath(double angle, double t, int legs)
{
    const double radians = angle * M_PI / 180.0;
    const double leg = t / std::cos(radians);
    QVector<Vector3f> points;
    for (int k = 0; k <= legs; ++k)
        points.append(Vector3f(float(k * t * std::tan(radians)), float(k % 2 == 1 ? -t : 0.0), 0.0f));
    PathPolyline path = pathThrough(points);
    for (int k = 0; k <= legs; ++k)
        path[k].cumulativeLength = k * leg;
    return path;
}

QSet<Param*> sourcesOf(DerivedLeaf<double>* leaf)
{
    const QVector<Param*> own = leaf->dependencies();
    const QVector<Param*> stamped = leaf->stamp().dependencies();
    return QSet<Param*>(own.begin(), own.end()) + QSet<Param*>(stamped.begin(), stamped.end());
}

int sourceCount(DerivedLeaf<double>* leaf)
{
    return leaf->dependencies().size() + leaf->stamp().dependencies().size();
}

} // namespace

class TestPointFrames : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(qEnvironmentVariableIsSet("VORLAN_TEST_LOG") ? LogError : LogCritical + 1);
        documenttest::startModel();
    }

    // The path's queries as the point leaves read them: a distance off the path has no
    // segment (code 5), a path of one point has its point and no segment.
    void pathLookups_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QVector<float>>("point");
        QTest::newRow("before the path") << -5.0 << -1 << QVector<float>{};
        QTest::newRow("first entry") << 0.0 << 1 << QVector<float>{0, 0, 0};
        QTest::newRow("first leg") << 5.0 << 1 << QVector<float>{5, 0, 0};
        QTest::newRow("second entry") << 10.0 << 1 << QVector<float>{10, 0, 0};
        QTest::newRow("second leg") << 15.0 << 2 << QVector<float>{10, -5, 0};
        QTest::newRow("beyond the path") << 25.0 << -1 << QVector<float>{};
        QTest::newRow("not a number") << notANumber << -1 << QVector<float>{};
    }
    void pathLookups()
    {
        QFETCH(double, length);
        QFETCH(int, segment);
        QFETCH(QVector<float>, point);
        const PathPolyline path = twoLegs();
        if (segment < 0) {
            QVERIFY_EXCEPTION_THROWN(segmentIndexAt(path, length), hmi::Exception);
            QVERIFY_EXCEPTION_THROWN(pointAt(path, length), hmi::Exception);
        } else {
            QCOMPARE(segmentIndexAt(path, length), segment);
            const Vector3f p = pointAt(path, length);
            QCOMPARE((QVector<float>{p.x(), p.y(), p.z()}), point);
        }
        const PathPolyline single = pathThrough({Vector3f(1, 2, 3)});
        QCOMPARE(segmentIndexAt(single, 0.0), 0);
        QCOMPARE(pointAt(single, 0.0), Vector3f(1, 2, 3));
        QCOMPARE(swapAxes(std::array<double, 3>{1, 2, 3}), (std::array<double, 3>{1, -3, -2}));
        QCOMPARE(swapAxes(Vector3f(1, 2, 3)), (std::array<double, 3>{1, -3, -2}));
        QCOMPARE(swapAxes(swapAxes(std::array<double, 3>{1, 2, 3})), (std::array<double, 3>{1, 2, 3}));
    }

    // S, the record's frame: the identity keeps the view position and its limits, a mirror
    // stores the lower limit above the upper one, a flattening frame gives no position.
    void frameMatrices_data()
    {
        QTest::addColumn<QMatrix4x4>("s");
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("invertible");
        QTest::addColumn<double>("position");
        QMatrix4x4 mirror;
        mirror.scale(-1.0f, 1.0f, 1.0f);
        QMatrix4x4 flat;
        flat.scale(0.0f, 1.0f, 1.0f);
        QMatrix4x4 moved;
        moved.translate(0.0f, 2.0f);
        QTest::newRow("identity") << QMatrix4x4() << 0 << -4.0 << 6.0 << true << 3.0;
        QTest::newRow("mirror of x") << mirror << 0 << 4.0 << -6.0 << true << -3.0;
        QTest::newRow("moved in y") << moved << 1 << -2.0 << 8.0 << true << 1.0;
        QTest::newRow("flattened x") << flat << 0 << 0.0 << 0.0 << false << 0.0;
    }
    void frameMatrices()
    {
        QFETCH(QMatrix4x4, s);
        QFETCH(int, axis);
        QFETCH(bool, invertible);
        const std::array<double, 2> limits = frameLimits(s, -4.0, 6.0, axis);
        QTEST(limits[0], "lower");
        QTEST(limits[1], "upper");
        const std::optional<double> position = framePositionFor(s, 3.0, axis);
        QCOMPARE(bool(position), invertible);
        if (position)
            QTEST(*position, "position");
    }

    void wholeArcLengths()
    {
        QCOMPARE(wholeArcLength(12.9), 12.0);
        QCOMPARE(wholeArcLength(-12.9), 12.0);
        QCOMPARE(wholeArcLength(0.4), 0.0);
    }

    // A new configuration's probe is an array probe on a wedge sized by it, whose
    // reference point stands at the middle of the probe (half its length, half its width,
    // on the flat face). The record's frame takes that point to the origin, so frameX and
    // frameY show pointX and pointY less those halves, their limits likewise, and frameY's
    // setter adds the half back.
    void viewPositionInTheRecordFrame()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        auto* probe = static_cast<ProbeNode*>(scene.file->config()->probes()->children().first());
        WedgeNode* wedge = probe->wedge();
        QVERIFY(!probe->isConventional());
        QCOMPARE(wedge->typeTag(), ProbeSizedWedge::staticClassName());
        QCOMPARE(wedge->contactShape.value(), 0);
        const double halfLength = 0.5 * wedge->probeLength();
        const double halfWidth = 0.5 * wedge->probeWidth();
        QVERIFY(halfLength > 0.0 && halfWidth > 0.0);
        QCOMPARE(wedge->length.value(), 2.0 * halfLength);
        QCOMPARE(wedge->width.value(), 2.0 * halfWidth);
        CursorNode* cursor = addCursor(scene, 1, 1);
        QCOMPARE(cursor->scanRecordHandle(0).frame, &wedge->referenceFrame);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.0);
        auto* frameX = static_cast<FrameAxisLeaf*>(point->frameX);
        auto* frameY = static_cast<FrameAxisLeaf*>(point->frameY);
        // The frames map in single precision.
        const auto near = [](double actual, double expected) { return std::abs(actual - expected) < 1e-5; };
        QVERIFY(near(frameX->value(), point->pointX->value() - halfLength));
        QVERIFY(near(frameY->value(), 3.0 - halfWidth));
        QVERIFY(near(frameY->lowerLimit(), point->pointY->minimum() - halfWidth));
        QVERIFY(near(frameY->upperLimit(), 9.0 - halfWidth));
        QVERIFY(near(frameX->lowerLimit(), point->pointX->minimum() - halfLength));
        QVERIFY(near(frameX->upperLimit(), point->pointX->maximum() - halfLength));
        QVERIFY(frameY->setValue(5.0 - halfWidth));
        QVERIFY(near(point->pointY->value(), 5.0));
        QVERIFY(near(frameY->value(), 5.0 - halfWidth));
    }

    // S is the frame of the scan's record (the reference frame of the wedge of the scan's
    // probe), not the frame the scan's positions are given in: a wedge whose reference
    // point lies off its origin shifts frameY by as much, and frameY's setter takes it back.
    void frameOfTheRecord()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        // A single-element probe places its wedge's reference point at the middle of a
        // round contact face.
        ProbeNode* probe = scantest::addProbe(scene.file->config(), SingleElementProbe::storedClassName);
        scene.scan->probeRef().setChildName(probe->objectName());
        WedgeNode* wedge = probe->wedge();
        wedge->contactShape.setValue(1);
        wedge->width.setValue(20.0);
        const double offset = wedge->referencePoint.value().y;
        QVERIFY2(offset != 0.0, "the wedge's reference point stayed at its origin");
        CursorNode* cursor = addCursor(scene, 1, 1);
        QCOMPARE(cursor->scanRecordHandle(0).frame, &wedge->referenceFrame);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.0);
        auto* frameY = static_cast<FrameAxisLeaf*>(point->frameY);
        QCOMPARE(frameY->value(), 3.0 - offset);
        QVERIFY(frameY->setValue(5.0 - offset));
        QCOMPARE(point->pointY->value(), 5.0);
    }

    // The chain's x runs through the record's frame: a wedge that moves that frame makes
    // it compute again.
    void chainXFollowsTheRecordFrame()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        ProbeNode* probe = scantest::addProbe(scene.file->config(), SingleElementProbe::storedClassName);
        scene.scan->probeRef().setChildName(probe->objectName());
        WedgeNode* wedge = probe->wedge();
        wedge->contactShape.setValue(1);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.0);
        auto* chainX = static_cast<DerivedLeaf<double>*>(point->chainPoint->source(0));
        chainX->value();
        QVERIFY(!chainX->isDirty());
        QVERIFY(wedge->width.setValue(24.0));
        QVERIFY(chainX->isDirty());
    }

    // frameX and frameY follow the record's frame: a wedge whose size moves its
    // reference point moves them, their limits and their setters with it; so does a
    // scan that takes another probe.
    void frameFollowsTheWedge_data()
    {
        QTest::addColumn<int>("contactShape");
        QTest::addColumn<int>("axis");
        // Round faces centre the reference point across the wedge (its width), the
        // other shapes along it (its length).
        QTest::newRow("width, frameY") << 1 << 1;
        QTest::newRow("length, frameX") << 2 << 0;
    }
    void frameFollowsTheWedge()
    {
        QFETCH(int, contactShape);
        QFETCH(int, axis);
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        ProbeNode* probe = scantest::addProbe(scene.file->config(), SingleElementProbe::storedClassName);
        scene.scan->probeRef().setChildName(probe->objectName());
        WedgeNode* wedge = probe->wedge();
        wedge->contactShape.setValue(contactShape);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.0);
        auto* leaf = static_cast<FrameAxisLeaf*>(axis == 0 ? point->frameX : point->frameY);
        auto* view = static_cast<hmi::param::ValueLeaf<double>*>(axis == 0 ? static_cast<Param*>(point->pointX)
                                                                           : point->pointY);
        auto offsetOf = [axis](WedgeNode* w) {
            const hmi::param::Point3 p = w->referencePoint.value();
            return axis == 0 ? p.x : p.y;
        };
        auto expectFrame = [&](double offset) {
            QCOMPARE(leaf->value(), view->value() - offset);
            QCOMPARE(leaf->lowerLimit(), view->minimum() - offset);
            QCOMPARE(leaf->upperLimit(), view->maximum() - offset);
        };
        auto sizeOf = [axis](WedgeNode* w) -> hmi::param::DoubleLeaf& {
            if (axis == 0)
                return w->length;
            return w->width;
        };
        leaf->value();
        hmi::param::DoubleLeaf& size = sizeOf(wedge);
        QVERIFY(size.setValue(24.0));
        QCOMPARE(offsetOf(wedge), 12.0);
        expectFrame(12.0);
        QVERIFY(size.setValue(30.0));
        expectFrame(15.0);
        QVERIFY(leaf->setValue(view->value() - 15.0 + 1.0));
        expectFrame(15.0);

        // Another probe, another wedge: the frame is the new wedge's.
        ProbeNode* other = scantest::addProbe(scene.file->config(), SingleElementProbe::storedClassName);
        other->wedge()->contactShape.setValue(contactShape);
        QVERIFY(sizeOf(other->wedge()).setValue(16.0));
        scene.scan->probeRef().setChildName(other->objectName());
        expectFrame(8.0);
        QVERIFY(size.setValue(40.0));
        expectFrame(8.0);
        QVERIFY(sizeOf(other->wedge()).setValue(18.0));
        expectFrame(9.0);
    }

    // A view that shows another scan brings that scan's probe and so another record frame:
    // frameX and frameY take it at once, their limits with them, while the point stays.
    void frameFollowsTheViewsScan_data() { frameFollowsTheWedge_data(); }
    void frameFollowsTheViewsScan()
    {
        QFETCH(int, contactShape);
        QFETCH(int, axis);
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->inspection()->entryCount()->setValue(10);
        auto probeOfSize = [&](double size) {
            ProbeNode* probe = scantest::addProbe(scene.file->config(), SingleElementProbe::storedClassName);
            WedgeNode* wedge = probe->wedge();
            wedge->contactShape.setValue(contactShape);
            if (axis == 0)
                wedge->length.setValue(size);
            else
                wedge->width.setValue(size);
            return probe;
        };
        scene.scan->probeRef().setChildName(probeOfSize(24.0)->objectName());
        ScanNode* other = scantest::addScan(scene.file->config(), 2);
        other->probeRef().setChildName(probeOfSize(16.0)->objectName());
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(0.0, 3.0);
        auto* leaf = static_cast<FrameAxisLeaf*>(axis == 0 ? point->frameX : point->frameY);
        auto* view = static_cast<hmi::param::ValueLeaf<double>*>(axis == 0 ? static_cast<Param*>(point->pointX)
                                                                           : point->pointY);
        auto expectFrame = [&](double offset) {
            QCOMPARE(leaf->value(), view->value() - offset);
            QCOMPARE(leaf->lowerLimit(), view->minimum() - offset);
            QCOMPARE(leaf->upperLimit(), view->maximum() - offset);
        };
        expectFrame(12.0);
        // The view changes what it shows itself: it lifts its protection for the change.
        auto show = [&](ScanNode* scan) {
            ViewItemWriteLock unprotected(scene.view);
            scene.view->setScan(scan->entry());
        };
        show(other);
        expectFrame(8.0);
        show(scene.scan);
        expectFrame(12.0);
    }

    // On a scan that follows sound paths, axis 0 of chainPoint is the whole arc length
    // on the part from the path's first point to the point, and the depth is the point's
    // distance from the part's scanning surface. The path runs 40 along the surface and
    // then down; a pipe (radius 50, scanned from outside) curves away below the path.
    void pathFormsOnThePart_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("arc");
        QTest::addColumn<double>("depth");
        QTest::newRow("flat, on the surface") << 0 << 4 << 20.0 << 0.0;
        QTest::newRow("flat, below the surface") << 0 << 9 << 40.0 << 5.0;
        QTest::newRow("pipe, on the surface") << 1 << 4 << 19.0 << std::hypot(20.0, 50.0) - 50.0;
        // 50 x atan(40 / 45) = 36.3 along the pipe's surface.
        QTest::newRow("pipe, below the surface") << 1 << 9 << 36.0 << std::hypot(40.0, 45.0) - 50.0;
    }
    void pathFormsOnThePart()
    {
        QFETCH(int, shape);
        QFETCH(int, step);
        QFETCH(double, arc);
        QFETCH(double, depth);
        Scene scene = makeScene();
        ParamSysLocker locker;
        PartNode* part = scene.file->config()->part();
        part->shape()->setValue(PartEnum(shape));
        part->radius()->setValue(50.0);
        part->thickness()->setValue(10.0);
        // Five per step.
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(50.0);
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        scene.values->pathList().setRecords(
            {pathThrough({Vector3f(0, 0, 0), Vector3f(40, 0, 0), Vector3f(40, -10, 0)})});
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(step, 0);
        QCOMPARE(point->pathIndex->value(), 0);
        QCOMPARE(point->pathDistance->value(), 5.0 * step);
        if (arc >= 0.0) {
            auto* axis0 = static_cast<DerivedLeaf<double>*>(point->chainPoint->source(0));
            QCOMPARE(axis0->value(), arc);
            QVERIFY(!axis0->isDirty());
        }
        point->partDepth->value();
        QVERIFY(!point->partDepth->isDirty());
        QVERIFY2(std::abs(point->partDepth->value() - depth) < 1e-3, qPrintable(QString::number(point->partDepth->value())));
    }

    // On refracted paths through a flat part of thickness 10, axis 0 of framePoint is
    // the distance along the surface above the point (path distance x sin angle), and
    // of chainPoint the same as a whole number; the depth folds at the walls. The depth
    // must not count as a distance along the surface.
    void surfaceDistanceOnRefractedPaths_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("legs");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("depth");
        QTest::addColumn<int>("leg");
        const double rad = M_PI / 180.0;
        QTest::newRow("45 degrees, first leg") << 45.0 << 2 << 12.7 << 12.7 * std::cos(45 * rad) << 1;
        QTest::newRow("45 degrees, second leg")
            << 45.0 << 3 << 20.0 << 10.0 - (20.0 - 10.0 / std::cos(45 * rad)) * std::cos(45 * rad) << 2;
        QTest::newRow("60 degrees, second leg") << 60.0 << 2 << 30.0 << 5.0 << 2;
        QTest::newRow("60 degrees, third leg") << 60.0 << 4 << 45.0 << 2.5 << 3;
        QTest::newRow("30 degrees, first leg") << 30.0 << 3 << 6.3 << 6.3 * std::cos(30 * rad) << 1;
        QTest::newRow("30 degrees, third leg") << 30.0 << 3 << 31.0 << 31.0 * std::cos(30 * rad) - 20.0 << 3;
    }
    void surfaceDistanceOnRefractedPaths()
    {
        QFETCH(double, angle);
        QFETCH(int, legs);
        QFETCH(double, distance);
        QFETCH(double, depth);
        Scene scene = makeScene();
        ParamSysLocker locker;
        PartNode* part = scene.file->config()->part();
        part->thickness()->setValue(10.0);
        // A tenth per step.
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(1000);
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        scene.values->pathList().setRecords({refractedPath(angle, 10.0, legs)});
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(int(std::lround(distance * 10.0)), 0);
        QVERIFY(std::abs(point->pathDistance->value() - distance) < 1e-9);
        const double along = distance * std::sin(angle * M_PI / 180.0);
        auto* frameAxis0 = static_cast<DerivedLeaf<double>*>(point->framePoint->source(0));
        auto* chainAxis0 = static_cast<DerivedLeaf<double>*>(point->chainPoint->source(0));
        QVERIFY2(std::abs(frameAxis0->value() - along) < 1e-3, qPrintable(QString::number(frameAxis0->value())));
        QVERIFY(!frameAxis0->isDirty());
        QCOMPARE(chainAxis0->value(), std::trunc(along));
        QVERIFY2(std::abs(point->partDepth->value() - depth) < 1e-3, qPrintable(QString::number(point->partDepth->value())));
        // Legs are numbered as on a folded depth (from 1), the depth rounded to its decimals.
        QFETCH(int, leg);
        QCOMPARE(point->legText->value(),
                 QStringLiteral("%1 (L%2)").arg(point->partDepth->value(), 0, 'f', PartDepthLeaf::depthDecimals).arg(leg));
    }

    // On a scan that follows sound paths, a point outside the scan's paths leaves axis 0
    // of framePoint and chainPoint uncomputed; the other axes are computed.
    void outsideThePathsAxis0StaysDirty()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        scene.values->pathList().setRecords({twoLegs()});
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        QCOMPARE(point->pathIndex->value(), -1);
        for (MeasurementPoint* set : {point->framePoint, point->chainPoint}) {
            auto* axis0 = static_cast<DerivedLeaf<double>*>(set->source(0));
            axis0->value();
            QVERIFY(axis0->isDirty());
            auto* axis1 = static_cast<DerivedLeaf<double>*>(set->source(1));
            axis1->value();
            QVERIFY(!axis1->isDirty());
        }
    }

    void foldedDepths_data()
    {
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<double>("depth");
        QTest::addColumn<int>("leg");
        QTest::newRow("first wall") << 4.0 << 10.0 << true << 4.0 << 1;
        QTest::newRow("second wall") << 13.0 << 10.0 << true << 7.0 << 2;
        QTest::newRow("third wall") << 22.0 << 10.0 << true << 2.0 << 3;
        QTest::newRow("above, within one wall") << -3.0 << 10.0 << true << -3.0 << 1;
        QTest::newRow("above, beyond one wall") << -13.0 << 10.0 << true << -7.0 << -2;
        // No wall: the depth is kept, there is no leg.
        QTest::newRow("thickness 0") << 5.0 << 0.0 << true << 5.0 << 0;
        QTest::newRow("beyond the int range") << 1e300 << 1.0 << false << 0.0 << 0;
        QTest::newRow("not a number") << notANumber << 10.0 << false << 0.0 << 0;
    }
    void foldedDepths()
    {
        QFETCH(double, z);
        QFETCH(double, thickness);
        QFETCH(bool, folded);
        QFETCH(int, leg);
        const std::optional<double> depth = foldDepth(z, thickness);
        QCOMPARE(bool(depth), folded);
        if (depth)
            QTEST(*depth, "depth");
        const std::optional<int> number = legNumber(z, thickness);
        QCOMPARE(number.value_or(0), leg);
    }

    // The point's depth and leg text from its scan depth and the part's thickness; the
    // scan flag moves both leaves to the path's sources and back, leaving one set.
    void depthAndLegOfAPoint()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.file->config()->part()->thickness()->setValue(10.0);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPosition(1.5, 0.0, 13.0);
        QCOMPARE(point->partDepth->value(), 7.0);
        QCOMPARE(point->legText->value(), QStringLiteral("7.00 (L2)"));

        auto* depth = point->partDepth;
        const QSet<Param*> plain = sourcesOf(depth);
        const int plainCount = sourceCount(depth);
        QVERIFY(plain.contains(point->scanPoint->source(2)));
        QVERIFY(plain.contains(scene.file->config()->part()->thickness()));
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        const QSet<Param*> onPaths = sourcesOf(depth);
        QVERIFY(onPaths.contains(point->pathIndex));
        QVERIFY(onPaths.contains(&scene.values->pathList()));
        QVERIFY(!onPaths.contains(point->scanPoint->source(2)));
        // Outside the scan's paths: not computed.
        depth->value();
        QVERIFY(depth->isDirty());
        point->legText->value();
        QVERIFY(point->legText->isDirty());
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(0);
        QCOMPARE(sourcesOf(depth), plain);
        QCOMPARE(sourceCount(depth), plainCount);
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(0);
        QCOMPARE(sourceCount(depth), plainCount);
        QCOMPARE(point->partDepth->value(), 7.0);
    }

    // The reference point follows chainPoint (selector 0) or framePoint (1) and keeps its
    // source for any other selector; on a scan that follows sound paths its third axis is
    // the depth, except for a box cursor.
    void referenceSources()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorNode* box = addCursor(scene, 6, 1);
        CursorMeasurements* point = cursor->point(0);
        auto* selector = scene.file->config()->inspection()->encodedAxisReference();
        auto sourceOf = [](CursorMeasurements* p, int axis) {
            return static_cast<ReferenceCoordinateLeaf*>(p->referencePoint->source(axis))->source();
        };
        selector->setValue(InspectionSecondEnum(0));
        QCOMPARE(sourceOf(point, 0), point->chainPoint->source(0));
        selector->setValue(InspectionSecondEnum(1));
        QCOMPARE(sourceOf(point, 0), point->framePoint->source(0));
        QCOMPARE(sourceOf(point, 2), point->framePoint->source(2));
        selector->setValue(InspectionSecondEnum(2));
        QCOMPARE(int(selector->value()), 2);
        QCOMPARE(sourceOf(point, 0), point->framePoint->source(0));
        QCOMPARE(sourceOf(point, 1), point->framePoint->source(1));

        scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(1);
        QCOMPARE(sourceOf(point, 2), static_cast<Param*>(point->partDepth));
        QCOMPARE(sourceOf(box->point(0), 2), box->point(0)->framePoint->source(2));
    }
};

QTEST_GUILESS_MAIN(TestPointFrames)
#include "tst_pointframes.moc"
