// The correction curve's adjustment arithmetic: an echo that follows the applied
// correction reaches the reference at step 1 and is left there; the fixed steps when the
// echo moves away; every stop (no echo, an unchanged echo, too small a change, a result
// that is no number); the wait between steps.
#include "views2d/cursors/correctionadjustment.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi::views2d;

namespace {

constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();
constexpr double endless = std::numeric_limits<double>::infinity();

// An echo whose amplitude follows the correction in decibels: B0 at A0.
double echoAt(double a, double a0, double b0)
{
    return b0 * std::pow(10.0, (a - a0) / 20.0);
}

} // namespace

class TestCorrectionAdjustment : public QObject
{
    Q_OBJECT

private slots:
    void anEchoThatFollowsReachesTheReference_data()
    {
        QTest::addColumn<double>("a0");
        QTest::addColumn<double>("b0");
        QTest::addColumn<double>("reference");
        QTest::newRow("low echo") << 0.0 << 20.0 << 80.0;
        QTest::newRow("high echo, a correction already there") << 6.5 << 150.0 << 80.0;
        QTest::newRow("negative echo") << -3.0 << -35.0 << 50.0;
        QTest::newRow("tiny echo") << 0.0 << 0.01 << 100.0;
    }
    void anEchoThatFollowsReachesTheReference()
    {
        QFETCH(double, a0);
        QFETCH(double, b0);
        QFETCH(double, reference);
        std::array<double, 4> applied{a0, 0, 0, 0};
        // B0 is a magnitude, as the procedure reads it.
        std::array<double, 3> measured{std::abs(b0), 0, 0};
        const std::optional<double> a1 = correctionFirstValue(a0, reference, b0);
        QVERIFY(a1);
        applied[1] = *a1;
        measured[1] = std::abs(echoAt(*a1, a0, b0));
        QVERIFY2(std::abs(measured[1] - reference) <= 0.001 * reference, qPrintable(QString::number(measured[1])));
        // Step 2 finds nothing missing: the correction stays.
        const std::optional<double> a2 = correctionNextValue(reference, applied, measured, 1);
        QVERIFY(a2);
        QVERIFY(std::abs(*a2 - *a1) < 1e-9);
    }

    // A0 = 0, A1 = 6, B0 = 40, B1 as given; reference 80.
    void laterSteps_data()
    {
        QTest::addColumn<double>("b1");
        QTest::addColumn<double>("a1");
        QTest::addColumn<double>("reference");
        QTest::addColumn<double>("a2"); // NaN: the procedure stops
        // 3.01 dB still missing, the echo moved 3.01 dB for the 6 applied.
        QTest::newRow("half way at half the slope")
            << 56.568542494923804 << 6.0 << 80.0 << 6.0 + std::pow(10.0 * std::log10(2.0), 2) / 6.0;
        QTest::newRow("fell while below: one step up") << 30.0 << 6.0 << 80.0 << 6.0 + correctionStepUp;
        QTest::newRow("rose while above: one step down") << 50.0 << 6.0 << 20.0 << 6.0 + correctionStepDown;
        QTest::newRow("unchanged echo") << 40.0 << 6.0 << 80.0 << noNumber;
        QTest::newRow("too small a change applied") << 45.0 << correctionMinimumChange << 80.0 << noNumber;
        QTest::newRow("echo gone") << 0.0 << 6.0 << 80.0 << noNumber;
        QTest::newRow("echo no number") << noNumber << 6.0 << 80.0 << noNumber;
        QTest::newRow("reference zero: no finite result") << 30.0 << 6.0 << 0.0 << noNumber;
    }
    void laterSteps()
    {
        QFETCH(double, b1);
        QFETCH(double, a1);
        QFETCH(double, reference);
        QFETCH(double, a2);
        const std::optional<double> next = correctionNextValue(reference, {0.0, a1, 0, 0}, {40.0, b1, 0}, 1);
        QCOMPARE(bool(next), !std::isnan(a2));
        if (next)
            QVERIFY2(std::abs(*next - a2) < 1e-9, qPrintable(QString::number(*next, 'g', 17)));
    }

    void noEchoNoFirstStep_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("reference");
        QTest::newRow("zero") << 0.0 << 80.0;
        QTest::newRow("no number") << noNumber << 80.0;
        QTest::newRow("infinite") << endless << 80.0;
        QTest::newRow("reference zero") << 40.0 << 0.0;
        QTest::newRow("negative reference") << 40.0 << -80.0;
    }
    void noEchoNoFirstStep()
    {
        QFETCH(double, amplitude);
        QFETCH(double, reference);
        QVERIFY(!correctionFirstValue(2.0, reference, amplitude));
    }

    void stepsOutOfTheProcedure()
    {
        QVERIFY(!correctionNextValue(80.0, {0, 6, 9, 0}, {40, 60, 70}, 0));
        QVERIFY(!correctionNextValue(80.0, {0, 6, 9, 0}, {40, 60, 70}, 3));
        QVERIFY(correctionNextValue(80.0, {0, 6, 9, 0}, {40, 60, 70}, 2));
    }

    void waitBetweenSteps_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("interval");
        QTest::newRow("no period") << 0.0 << 200;
        QTest::newRow("short cycle") << 20000.0 << 200;
        QTest::newRow("long cycle") << 250400.0 << 500;
        QTest::newRow("rounds half up") << 150500.0 << 302;
        QTest::newRow("negative") << -5e6 << 200;
        QTest::newRow("no number") << noNumber << 200;
        QTest::newRow("endless") << endless << 2 * (std::numeric_limits<int>::max() / 2);
    }
    void waitBetweenSteps()
    {
        QFETCH(double, period);
        QFETCH(int, interval);
        QCOMPARE(correctionStepInterval(period), interval);
    }
};

QTEST_MAIN(TestCorrectionAdjustment)
#include "tst_correctionadjustment.moc"
