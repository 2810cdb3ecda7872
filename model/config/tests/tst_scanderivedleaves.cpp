// The two leaves a scan derives from its own values, on a test owner that stands for the
// scan: the exponent of a power-of-two factor and the value capped by two bounds when
// the mode changes to 1.

#include "paramfixture.h"

#include "model/config/scanderivedleaves.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Counts the changes that reach it.
class CountingObserver : public Param
{
public:
    using Param::Param;
    void dependencyChanged(Param*) override { ++changes; }
    int changes = 0;
};

// The scan's values the leaves use, and the two leaves, as a scan builds them.
struct ScanValues
{
    Param owner{nullptr, QStringLiteral("owner")};
    IntLeaf overrideValue{&owner, QStringLiteral("overrideValue"), 0};
    IntLeaf factor{&owner, QStringLiteral("factor"), 4};
    DoubleLeaf secondBound{&owner, QStringLiteral("secondBound"), 7.0};
    DoubleLeaf firstBound{&owner, QStringLiteral("firstBound"), 12.5};
    IntLeaf mode{&owner, QStringLiteral("mode"), 0};
    ScanExponentLeaf exponent{&owner, QStringLiteral("exponent"), nullptr, overrideValue, factor};
    ScanCappedLeaf capped{&owner, QStringLiteral("capped"), nullptr, mode, firstBound, secondBound};
};

} // namespace

class TestScanDerivedLeaves : public ParamFixture
{
    Q_OBJECT
private slots:
    // The leaf first reads 2 (factor 4); a factor without an exponent keeps that value and
    // leaves the leaf dirty, to be computed again at the next read.
    void exponentFollowsOverrideAndFactor_data()
    {
        QTest::addColumn<int>("overrideValue");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<bool>("computed");
        QTest::newRow("factor 8") << 0 << 8 << 3 << true;
        QTest::newRow("factor 1") << 0 << 1 << 0 << true;
        QTest::newRow("factor 32, the largest") << 0 << 32 << 5 << true;
        QTest::newRow("factor 12 counts its trailing zeros") << 0 << 12 << 2 << true;
        QTest::newRow("override set, factor 8") << 2 << 8 << 0 << true;
        QTest::newRow("override set, factor 64") << 2 << 64 << 0 << true;
        QTest::newRow("negative override, factor 0") << -1 << 0 << 0 << true;
        QTest::newRow("factor 64: six trailing zeros") << 0 << 64 << 2 << false;
        QTest::newRow("factor 0: no exponent") << 0 << 0 << 2 << false;
        QTest::newRow("lowest int: 31 trailing zeros") << 0 << std::numeric_limits<int>::min() << 2 << false;
    }

    void exponentFollowsOverrideAndFactor()
    {
        QFETCH(int, overrideValue);
        QFETCH(int, factor);
        QFETCH(int, exponent);
        QFETCH(bool, computed);
        ParamSysLocker locker;
        ScanValues scan;
        QVERIFY(scan.exponent.isDirty());
        QCOMPARE(scan.exponent.value(), 2);
        QVERIFY(!scan.exponent.isDirty());
        CountingObserver observer(nullptr, QStringLiteral("observer"));
        observer.addDependency(&scan.exponent);
        scan.overrideValue.setValue(overrideValue);
        scan.factor.setValue(factor);
        QVERIFY(scan.exponent.isDirty());
        QVERIFY(observer.changes > 0);
        QCOMPARE(scan.exponent.value(), exponent);
        QCOMPARE(scan.exponent.isDirty(), !computed);
        // Still none at the second read; a factor with an exponent is read at once.
        QCOMPARE(scan.exponent.value(), exponent);
        scan.factor.setValue(16);
        QCOMPARE(scan.exponent.value(), overrideValue != 0 ? 0 : 4);
        QVERIFY(!scan.exponent.isDirty());
    }

    void exponentWritesFactorAndOverride_data()
    {
        QTest::addColumn<int>("overrideValue");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("overrideAfter");
        QTest::addColumn<int>("factorAfter");
        QTest::addColumn<int>("exponentAfter");
        QTest::newRow("3") << 0 << 1 << 3 << true << 0 << 8 << 3;
        QTest::newRow("3 clears the override") << 2 << 8 << 3 << true << 0 << 8 << 3;
        QTest::newRow("3 again") << 0 << 8 << 3 << false << 0 << 8 << 3;
        QTest::newRow("0 while overridden: nothing") << 2 << 8 << 0 << false << 2 << 8 << 0;
        QTest::newRow("0 writes factor 1") << 0 << 8 << 0 << true << 0 << 1 << 0;
        QTest::newRow("0 at factor 1") << 0 << 1 << 0 << false << 0 << 1 << 0;
        QTest::newRow("5, the largest") << 0 << 1 << 5 << true << 0 << 32 << 5;
        QTest::newRow("6: no factor") << 0 << 8 << 6 << false << 0 << 8 << 3;
        QTest::newRow("negative: no factor") << 2 << 8 << -1 << false << 2 << 8 << 0;
    }

    void exponentWritesFactorAndOverride()
    {
        QFETCH(int, overrideValue);
        QFETCH(int, factor);
        QFETCH(int, written);
        QFETCH(bool, changed);
        QFETCH(int, overrideAfter);
        QFETCH(int, factorAfter);
        QFETCH(int, exponentAfter);
        ParamSysLocker locker;
        ScanValues scan;
        scan.overrideValue.setValue(overrideValue);
        scan.factor.setValue(factor);
        scan.exponent.value();
        QCOMPARE(scan.exponent.setValue(written), changed);
        QCOMPARE(scan.overrideValue.value(), overrideAfter);
        QCOMPARE(scan.factor.value(), factorAfter);
        QCOMPARE(scan.exponent.isDirty(), changed);
        QCOMPARE(scan.exponent.value(), exponentAfter);
    }

    // When the mode changes to 1 the value becomes the smaller bound (the first on a tie).
    void modeOneTakesTheSmallerBound_data()
    {
        QTest::addColumn<double>("firstBound");
        QTest::addColumn<double>("secondBound");
        QTest::addColumn<double>("capped");
        QTest::newRow("second smaller") << 12.5 << 7.0 << 7.0;
        QTest::newRow("first smaller") << 5.0 << 7.0 << 5.0;
        QTest::newRow("equal") << 4.0 << 4.0 << 4.0;
        QTest::newRow("negative first") << -2.5 << 7.0 << -2.5;
    }

    void modeOneTakesTheSmallerBound()
    {
        QFETCH(double, firstBound);
        QFETCH(double, secondBound);
        QFETCH(double, capped);
        ParamSysLocker locker;
        ScanValues scan;
        scan.firstBound.setValue(firstBound);
        scan.secondBound.setValue(secondBound);
        QCOMPARE(scan.capped.value(), ScanCappedLeaf::initialValue);
        scan.mode.setValue(1);
        QCOMPARE(scan.capped.value(), capped);
    }

    // Only a change of the mode to 1 writes: other modes, the bounds and a written value
    // are left alone until the mode comes back to 1.
    void cappedValueIsResetOnlyWhenTheModeBecomesOne()
    {
        ParamSysLocker locker;
        ScanValues scan;
        CountingObserver observer(nullptr, QStringLiteral("observer"));
        observer.addDependency(&scan.capped);
        QVERIFY(scan.capped.isValid());
        scan.mode.setValue(1);
        QCOMPARE(scan.capped.value(), 7.0);

        QVERIFY(scan.capped.setValue(3.0));
        scan.secondBound.setValue(2.0);
        scan.firstBound.setValue(1.0);
        QCOMPARE(scan.capped.value(), 3.0);

        const quint64 serial = scan.capped.serial();
        scan.mode.setValue(2);
        QCOMPARE(scan.capped.value(), 3.0);
        QCOMPARE(scan.capped.serial(), serial);
        scan.mode.setValue(1);
        QCOMPARE(scan.capped.value(), 1.0);

        // The first bound is heard by the capped leaf's observers, the second is not.
        observer.changes = 0;
        scan.secondBound.setValue(5.0);
        QCOMPARE(observer.changes, 0);
        scan.firstBound.setValue(6.0);
        QCOMPARE(observer.changes, 1);
        QCOMPARE(scan.capped.value(), 1.0);
    }

    // Out of use while the mode is 0: valid whatever it holds; in use, above the first
    // bound is refused.
    void cappedValueIsCheckedOnlyInUse_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("valid");
        QTest::newRow("mode 0, above the first bound") << 0 << 20.0 << false << true;
        QTest::newRow("mode 2, above the first bound") << 2 << 20.0 << true << false;
        QTest::newRow("mode 2, below") << 2 << 10.0 << true << true;
    }

    void cappedValueIsCheckedOnlyInUse()
    {
        QFETCH(int, mode);
        QFETCH(double, value);
        QFETCH(bool, active);
        QFETCH(bool, valid);
        ParamSysLocker locker;
        ScanValues scan;
        scan.mode.setValue(mode);
        scan.capped.setValue(value);
        QCOMPARE(scan.capped.maximum(), 12.5);
        QCOMPARE(scan.capped.isActive(), active);
        QCOMPARE(scan.capped.isValid(), valid);
    }
};

QTEST_GUILESS_MAIN(TestScanDerivedLeaves)
#include "tst_scanderivedleaves.moc"
