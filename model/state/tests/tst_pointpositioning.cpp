// Placing cursor points on a hand-made index geometry of three records (ascending and
// descending): the point setters, including a line scan, and repositioning. The lookups
// they use are tst_indexgeometry.

#include "cursortestsupport.h"

#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/state/indexgeometry.h"

#include "base/logger.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace cursortest;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestPointPositioning : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void setPosition_data()
    {
        QTest::addColumn<bool>("reposition");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("storedX");
        QTest::newRow("inside") << false << 2.5 << 4.5 << 2 << 4 << 2.5;
        QTest::newRow("beyond line A, moved onto it") << true << -2.0 << 5.0 << 0 << 5 << 0.0;
        QTest::newRow("beyond line B, moved onto it") << true << 7.0 << 5.0 << 2 << 5 << 3.0;
        QTest::newRow("beyond line A, kept") << false << -2.0 << 5.0 << -1 << -1 << -2.0;
        QTest::newRow("beyond line B, kept") << false << 7.0 << 5.0 << -1 << -1 << 7.0;
        QTest::newRow("before the start line") << false << 1.5 << -3.0 << 1 << -1 << 1.5;
        // Moved onto the start line for the check only: the step is measured at the point.
        QTest::newRow("before the start line, moved") << true << 1.5 << -3.0 << 1 << 1 << 1.5;
        QTest::newRow("not finite") << false << notANumber << 5.0 << -1 << -1 << notANumber;
        QTest::newRow("not finite, repositioning") << true << notANumber << 5.0 << -1 << -1 << notANumber;
    }
    void setPosition()
    {
        QFETCH(bool, reposition);
        QFETCH(double, x);
        QFETCH(double, z);
        QFETCH(int, record);
        QFETCH(int, step);
        QFETCH(double, storedX);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        cursor->repositionFlag.setValue(reposition);
        CursorMeasurements* point = cursor->point(0);
        point->setPosition(x, 0.0, z);
        QCOMPARE(point->pathIndex->value(), record);
        QCOMPARE(point->stepIndex->value(), step);
        QCOMPARE(point->hasData->value(), record != -1 && step != -1);
        if (std::isnan(storedX))
            QVERIFY(std::isnan(point->position().value3));
        else
            QCOMPARE(point->position().value3, storedX);
        if (step >= 0)
            QCOMPARE(point->pathDistance->value(), 10.0 * step);
        QVERIFY(cursor->placed.value());
    }

    // The record is the scan's working state: a configuration is written without it, and
    // every scan read back carries one of its own.
    void valuesRecordIsNotStored()
    {
        Scene scene = makeScene();
        const QByteArray written = XmlContext(scene.file->config(), XmlContext::Persistent).text();
        QVERIFY(written.contains("model::ScanKind2"));
        QVERIFY(!written.contains(ScanValuesRecord::nodeName));
        ConfigNode* fresh = documenttest::addFile()->config();
        XmlContext read;
        read.setContent(written);
        read.restore(fresh);
        ParamSysLocker locker;
        QCOMPARE(fresh->scans()->elementCount(), scene.file->config()->scans()->elementCount());
        for (Param* element : fresh->scans()->children())
            QVERIFY(ScanValuesRecord::ofOrNull(scanOf(element)));
        QCOMPARE(XmlContext(fresh, XmlContext::Persistent).text(), written);
    }

    void setPositionFromView()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(12, 1);
        // The step is bounded by the steps; the point moves to the record's step.
        QCOMPARE(point->stepIndex->value(), 10);
        QCOMPARE(point->position().value5, 10.0);
        QCOMPARE(point->scanModeValue->value(), 180.0 * 0.2 / M_PI);
        const PointPosition placed = point->position();
        const quint64 serial = point->serial();
        point->setPositionFromView(-1, 1);
        point->setPositionFromView(3, -1);
        QVERIFY(point->position() == placed);
        QCOMPARE(point->serial(), serial);
        // Without steps nothing can be mapped: nothing changes.
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(0);
        const PointPosition withoutSteps = point->position();
        point->setPositionFromView(4, 0);
        QVERIFY(point->position() == withoutSteps);
    }

    void setClampedPositionAndFollowing()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ViewItemWriteLock locker(scene.view);
        // Without an encoded axis the view's y runs over the inspection's positions.
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorMeasurements* point = cursor->point(0);
        point->setClampedPosition(-std::numeric_limits<double>::infinity(), 2.0);
        QCOMPARE(point->pointX->value(), point->pointX->minimum());
        QCOMPARE(point->pointY->value(), 2.0);
        cursor->placed.setValue(false);
        scene.view->position.setValues(3.0, 4.0);
        QCOMPARE(point->position().value2, scene.view->position.axis0SnappedPosition->value());
        QVERIFY(!cursor->placed.value());
    }

    // A move of the view that leaves its snapped position where it was still reaches the
    // point: the point stays. A move to another cell moves the point there. Either way the
    // cursor's placed flag is left as it was, never written (its readers are not told).
    void followingAViewMove_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("sameCell");
        QTest::addColumn<bool>("placed");
        QTest::newRow("within the cell") << 3.2 << true << false;
        QTest::newRow("to another cell") << 5.0 << false << false;
        QTest::newRow("to another cell, placed") << 5.0 << false << true;
    }
    void followingAViewMove()
    {
        QFETCH(double, to);
        QFETCH(bool, sameCell);
        QFETCH(bool, placed);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 2);
        ViewItemWriteLock locker(scene.view);
        scene.file->config()->inspection()->entryCount()->setValue(10);
        scene.view->position.setValues(3.0, 0.0);
        const double snapped = scene.view->position.axis0SnappedPosition->value();
        QCOMPARE(cursor->point(0)->position().value2, snapped);
        cursor->placed.setValue(placed);
        QVERIFY(ParamSys::deliverNotifications());
        const quint64 placedSerial = cursor->placed.serial();
        const quint64 pointSerial = cursor->point(1)->serial();
        QCOMPARE(cursor->reportFlag.value(), placed ? cursor->points->elementCount() : 0);
        const quint64 reportedSerial = cursor->reportFlag.serial();

        scene.view->position.setValues(to, 0.0);
        const double now = scene.view->position.axis0SnappedPosition->value();
        QCOMPARE(now == snapped, sameCell);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(cursor->point(i)->position().value2, now);
        QCOMPARE(cursor->point(1)->serial() == pointSerial, sameCell);
        // Nobody hears the point: its change waits apart, committed through its list.
        QVERIFY(ParamSys::isQueuedApart(cursor->point(1)));
        QCOMPARE(cursor->placed.value(), placed);
        QCOMPARE(cursor->placed.serial(), placedSerial);
        QVERIFY(!cursor->placed.isChanged());
        QCOMPARE(cursor->reportFlag.serial(), reportedSerial);
    }

    // A refused transaction puts a point back where it was committed, and what its
    // children show with it: the children read the point's record and keep no copy.
    // Two moves in one transaction go back to the first one's start.
    void rolledBackMoveRestoresThePoint_data()
    {
        QTest::addColumn<int>("move");
        QTest::newRow("coordinates") << 0;
        QTest::newRow("from the view's steps") << 1;
        QTest::newRow("within the view") << 2;
        QTest::newRow("following the view") << 3;
        QTest::newRow("unit-scaled value") << 4;
    }
    void rolledBackMoveRestoresThePoint()
    {
        QFETCH(int, move);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ViewItemWriteLock locker(scene.view);
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorMeasurements* point = cursor->point(0);
        point->setPosition(2.5, 0.0, 4.5);
        point->setClampedPosition(1.0, 2.0);
        point->unitScaledValue->setValue(0.25);
        QVERIFY(ParamSys::deliverNotifications());
        const PointPosition committed = point->position();
        const int step = point->stepIndex->value();
        const double distance = point->pathDistance->value();
        const double y = point->pointY->value();
        const double scaled = point->unitScaledValue->value();
        QCOMPARE(step, 4);

        for (double shift : {1.0, 2.0}) {
            switch (move) {
            case 0: point->setPosition(1.5, 0.0, 4.5 + shift); break;
            case 1: point->setPositionFromView(int(6 + shift), 0); break;
            case 2: point->setClampedPosition(1.0, 2.0 + shift); break;
            case 3: scene.view->position.setValues(3.0 + shift, 0.0); break;
            default: point->unitScaledValue->setValue(0.25 + 0.125 * shift); break;
            }
        }
        QVERIFY(point->position() != committed);
        ParamSys::discardPending();
        QVERIFY(point->position() == committed);
        QCOMPARE(point->stepIndex->value(), step);
        QCOMPARE(point->pathDistance->value(), distance);
        QCOMPARE(point->pointY->value(), y);
        QCOMPARE(point->unitScaledValue->value(), scaled);
    }

    // What is no position moves nothing: no number leaves its axis where it is, and
    // tells no one; a record index below the records names none, unless the point may
    // be moved back onto the first.
    void settersPassOverWhatIsNoPosition()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ViewItemWriteLock locker(scene.view);
        QVERIFY(scene.view->viewType.setValue(40));
        scene.file->config()->inspection()->entryCount()->setValue(10);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(3, 1);
        point->setClampedPosition(point->pointX->minimum(), 2.0);
        const PointPosition placed = point->position();
        const quint64 serial = point->serial();
        point->setClampedPosition(notANumber, notANumber);
        point->setClampedPosition(notANumber, notANumber);
        QVERIFY(point->position() == placed);
        QCOMPARE(point->serial(), serial);
        point->setClampedPosition(notANumber, 4.0);
        QCOMPARE(point->position().value1, placed.value1);
        QCOMPARE(point->position().value2, 4.0);

        const PointPosition moved = point->position();
        point->setPositionFromView(3, -7);
        QVERIFY(point->position() == moved);
        QCOMPARE(point->pathIndex->value(), 1);
        QVERIFY(point->hasData->value());
        cursor->repositionFlag.setValue(true);
        point->setPositionFromView(3, -7);
        QCOMPARE(point->pathIndex->value(), 0);
        QCOMPARE(point->stepIndex->value(), 3);
    }

    // A line scan: the point lies on the line between its start and end values.
    void lineScan()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.values->intMember(ScanValuesRecord::Kind).setValue(3);
        scene.values->doubleMember(ScanValuesRecord::LineEnd).setValue(100.0);
        scene.values->doubleMember(ScanValuesRecord::OriginX).setValue(7.0);
        scene.values->doubleMember(ScanValuesRecord::Divisor).setValue(1.0);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPosition(1.0, 2.0, -5.0);
        QCOMPARE(point->position().value5, 0.0);
        QCOMPARE(point->pathIndex->value(), 0);
        QCOMPARE(point->stepIndex->value(), 0);
        QCOMPARE(point->position().value3, 7.0);
        point->setPosition(1.0, 2.0, 45.0);
        QCOMPARE(point->stepIndex->value(), 4);
        point->setPosition(1.0, 2.0, 250.0);
        QCOMPARE(point->stepIndex->value(), 10);
        point->setPositionFromView(5, 0);
        QCOMPARE(point->position().value5, 50.0);
    }

    // A line scan whose end is its start has no step to place a point on: the point lies
    // on none, whichever way it is placed, and the file still closes.
    void lineScanWithoutLength_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("placed on it") << QStringLiteral("placed");
        QTest::newRow("its end moved onto its start") << QStringLiteral("shrunk");
        QTest::newRow("repositioning switched on") << QStringLiteral("switched");
        QTest::newRow("every file closed") << QStringLiteral("closed");
    }
    void lineScanWithoutLength()
    {
        QFETCH(QString, way);
        Scene scene = makeScene();
        CursorNode* cursor = nullptr;
        CursorMeasurements* point = nullptr;
        {
            ParamSysLocker locker;
            scene.values->intMember(ScanValuesRecord::Kind).setValue(3);
            scene.values->doubleMember(ScanValuesRecord::LineStart).setValue(20.0);
            const bool shrinks = way == QLatin1String("shrunk");
            scene.values->doubleMember(ScanValuesRecord::LineEnd).setValue(shrinks ? 100.0 : 20.0);
            cursor = addCursor(scene, 1, 1);
            point = cursor->point(0);
            point->setPosition(1.0, 2.0, 45.0);
            if (way == QLatin1String("shrunk")) {
                QCOMPARE(point->stepIndex->value(), 3);
                scene.values->doubleMember(ScanValuesRecord::LineEnd).setValue(20.0);
            } else if (way == QLatin1String("switched")) {
                QVERIFY(cursor->repositionFlag.setValue(true));
            }
        }
        if (way == QLatin1String("closed")) {
            hmi::model::closeAllFiles();
            QCOMPARE(FilesSection::instance()->elementCount(), 0);
            return;
        }
        ParamSysLocker locker;
        QCOMPARE(point->pathIndex->value(), -1);
        QCOMPARE(point->stepIndex->value(), -1);
        QVERIFY(!point->hasData->value());
    }

    void repositioningByView_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<bool>("allows");
        QTest::newRow("listed type") << 2 << true;
        QTest::newRow("last listed type") << 31 << true;
        QTest::newRow("type 40") << 40 << false;
    }
    void repositioningByView()
    {
        QFETCH(int, viewType);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ViewItemWriteLock locker(scene.view);
        scene.view->viewType.setValue(viewType);
        QTEST(cursor->allowsRepositioning(), "allows");
    }

    // On a beam range scan a point that may be repositioned keeps its angle when the scan
    // changes, and takes the record the scan maps that angle to: the default range's laws
    // run from 0 to 10 degrees by 0.5, so path 2 is at 1 degree, and a range starting at
    // 0.5 degrees holds that angle at path 1. Another scan keeps the point's record.
    void repositionedOnABeamRange_data()
    {
        QTest::addColumn<int>("scanKind");
        QTest::addColumn<int>("record");
        QTest::newRow("beam range") << 0 << 1;
        QTest::newRow("other scan") << 2 << 2;
    }
    void repositionedOnABeamRange()
    {
        QFETCH(int, scanKind);
        Scene scene = makeScene(true, scanKind);
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        cursor->repositionFlag.setValue(true);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(3, 2);
        QCOMPARE(point->pathIndex->value(), 2);
        if (auto* ranged = dynamic_cast<ScanNodeVariantB*>(scene.scan))
            QVERIFY(ranged->rangeStart.setValue(0.5));
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(20);
        QTEST(point->pathIndex->value(), "record");
        QCOMPARE(point->stepIndex->value(), 3);
    }

    // Linked to a point of a kind-3 cursor through the record index: repositioning is allowed.
    void repositioningThroughALink()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorNode* linked = addCursor(scene, 3, 1);
        ViewItemWriteLock locker(scene.view);
        QVERIFY(scene.view->viewType.setValue(40));
        QVERIFY(!cursor->allowsRepositioning());
        cursor->point(0)->pathIndex->setNextLinked(linked->point(0)->pathIndex);
        linked->point(0)->pathIndex->setPreviousLinked(cursor->point(0)->pathIndex);
        QVERIFY(cursor->allowsRepositioning());
    }
};

QTEST_GUILESS_MAIN(TestPointPositioning)
#include "tst_pointpositioning.moc"
