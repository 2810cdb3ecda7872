// The level figures of an annotation point: the level in decibels, the four terms, the
// path count's rounding and the failures that keep a figure from being computed.

#include "cursortestsupport.h"

#include "model/state/annotationmeasurements.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace cursortest;

class TestAnnotationLevels : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void pathCountRounding_data()
    {
        QTest::addColumn<double>("pathDistance");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<double>("count");
        // v = 2 · (p · 0.5 − 1): to the nearest integer, halves away from zero.
        QTest::newRow("v = 2.4") << 4.4 << true << 2.0;
        QTest::newRow("v = -2.5") << -0.5 << true << -3.0;
        QTest::newRow("v = 2.5") << 4.5 << true << 3.0;
        QTest::newRow("v = 0") << 2.0 << true << 0.0;
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << false << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0.0;
        QTest::newRow("beyond an int") << 1e12 << false << 0.0;
    }
    void pathCountRounding()
    {
        QFETCH(double, pathDistance);
        double count = 0.0;
        QTEST(AnnotationMeasurements::pathCountOf(pathDistance, count), "computed");
        QTEST(count, "count");
    }

    // A path origin that is no number is not taken, so the point's path distance and its
    // count stay numbers.
    void pathCountOfAPointWithoutNumber()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 15, 0);
        ParamSysLocker locker;
        AnnotationMeasurements& point = cursor->auxiliaryPointA;
        point.setPositionFromView(4, 1);
        QCOMPARE(point.levelTerms.pathCount.value(), 38.0);
        QVERIFY(!scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(std::numeric_limits<double>::quiet_NaN()));
        point.setPositionFromView(5, 1);
        QVERIFY(std::isfinite(point.pathDistance->value()));
        QVERIFY(std::isfinite(point.levelTerms.pathCount.value()));
    }

    // A zero level and a zero value make the figures that divide by them invalid.
    void zeroLevelAndZeroValueFailValidation()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 15, 0);
        ParamSysLocker locker;
        scene.values->doubleMember(ScanValuesRecord::LevelFirst).setValue(2.0);
        scene.values->doubleMember(ScanValuesRecord::LevelSecond).setValue(1.0);
        scene.values->doubleMember(ScanValuesRecord::LevelThird).setValue(0.5);
        AnnotationMeasurements& point = cursor->auxiliaryPointA;
        point.setPositionFromView(4, 1);
        QString message = QStringLiteral("");

        QVERIFY(std::isinf(point.inputLevelDb.value()));
        QVERIFY(!point.inputLevelDb.validate(message));
        point.inputLevel.setValue(0.1);
        QCOMPARE(point.inputLevelDb.value(), -20.0);
        QVERIFY(point.inputLevelDb.validate(message));

        point.unitScaledValue->setValue(0.0);
        // No ratio to give: no infinite one either, nor a balance made from it.
        QVERIFY(std::isfinite(point.levelTerms.ratioDb.value()));
        QVERIFY(!point.levelTerms.ratioDb.validate(message));
        QVERIFY(std::isfinite(point.levelTerms.termBalance.value()));
        QVERIFY(!point.levelTerms.termBalance.validate(message));
        point.unitScaledValue->setValue(0.2);
        QCOMPARE(point.levelTerms.ratioDb.value(), 21.0);
        QVERIFY(point.levelTerms.ratioDb.validate(message));
        QCOMPARE(point.levelTerms.scanTerm.value(), 0.5);
        QCOMPARE(point.levelTerms.termBalance.value(), 21.0 - 0.5 - 38.0);
        // No item of the beam: the lookup is not computed and not valid.
        QVERIFY(!point.beamLookupValue.validate(message));
    }

    // Built without a cursor: the children exist without the scan, with a critical line.
    void withoutCursor()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        setLogLevel(LogCritical);
        AnnotationMeasurements loose(scene.worker->itemsB, QStringLiteral("loose"));
        setLogLevel(LogCritical + 1);
        QCOMPARE(loose.levelTerms.childCount(), 4);
        QCOMPARE(loose.levelTerms.ratioDb.value(), 0.0);
        QVERIFY(loose.levelTerms.ratioDb.isDirty());
    }
};

QTEST_GUILESS_MAIN(TestAnnotationLevels)
#include "tst_annotationlevels.moc"
