// The samples a length of a scan's probe spans: the length the kind chooses, the scan's
// velocity and sampling rate, and the outcomes that have no meaning.

#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scansamplescale.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>
#include <limits>

using namespace documenttest;

namespace {

// Takes the lock for this call alone and releases it on return, so a caller takes its own before
// it touches the scan. The kind becomes a stored class name first, since the list builds its
// elements from names.
ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// The velocity (m/s) and rate (samples per microsecond) the scan holds now.
double velocityOf(ScanNode* scan)
{
    return scan->velocity().value();
}
double rateOf(ScanNode* scan)
{
    // Child 12 is derived, so the test does not write the rate itself: it sets other leaves and
    // checks what comes out here.
    return scan->childAs<DerivedLeaf<double>>(12)->value();
}

} // namespace

class TestScanSampleScale : public Fixture
{
    Q_OBJECT

private slots:
    // A phased-array scan counts its probe's pitch, the others their element's size:
    // 1 mm there and back at 5000 m/s is 0.4 µs, 40 samples at 100 samples per µs.
    void samplesOfTheProbesLength_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lengthRow");
        QTest::newRow("kind 0: the pitch") << 0 << int(ProbeDefinitions::PitchPrimary);
        QTest::newRow("kind 1: the pitch") << 1 << int(ProbeDefinitions::PitchPrimary);
        QTest::newRow("kind 2: the element") << 2 << int(ProbeDefinitions::ElementSizePrimary);
        QTest::newRow("kind 3: the element") << 3 << int(ProbeDefinitions::ElementSizePrimary);
    }
    void samplesOfTheProbesLength()
    {
        QFETCH(int, kind);
        QFETCH(int, lengthRow);
        ConfigNode* config = addFile()->config();
        {
            ParamSysLocker locker;
            config->probes()->appendElement(QLatin1String(SingleElementProbe::storedClassName));
        }
        ScanNode* scan = addScan(config, kind);
        ParamSysLocker locker(false);
        // The reference may lead nowhere or to a node of another type; the cast then gives null
        // and the check ends the test before the pointer is used.
        auto* probe = dynamic_cast<ProbeNode*>(scan->probeRef().tryTarget());
        QVERIFY(probe);
        // Distinct lengths, so that the wrong one shows.
        probe->childAs<DoubleLeaf>(ProbeDefinitions::PitchPrimary)->setValue(1.0);
        probe->childAs<DoubleLeaf>(ProbeDefinitions::ElementSizePrimary)->setValue(0.5);
        QCOMPARE(probe->doubleValue(ProbeDefinitions::Row(lengthRow)), lengthRow == ProbeDefinitions::PitchPrimary ? 1.0 : 0.5);
        config->part()->childAs<DoubleLeaf>(PartDefinitions::LongitudinalVelocity)->setValue(5000.0);
        scan->childAs<IntLeaf>(13)->setValue(0);
        scan->childAs<IntLeaf>(11)->setValue(3);
        // The factor 40 below holds only for this velocity and rate, so a setup that did not take
        // effect fails here and not as a wrong scale.
        QCOMPARE(velocityOf(scan), 5000.0);
        QCOMPARE(rateOf(scan), 100.0);
        const double length = probe->doubleValue(ProbeDefinitions::Row(lengthRow));
        // Kinds 0 and 1 must give 40 samples for the pitch of 1 mm, kinds 2 and 3 only 20 for the
        // element of 0.5 mm; picking the other length misses by 20, far above the tolerance.
        QVERIFY(qAbs(scanSampleScale(*scan) - 40.0 * length) < 1e-9);
        ParamSys::discardPending();
    }

    void samplesAcrossALength_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("samples");
        // In the samples column this marks a row whose call must throw; in the input columns it is
        // an ordinary bad input.
        const double none = std::numeric_limits<double>::quiet_NaN();
        const double infinite = std::numeric_limits<double>::infinity();
        // 1 mm at 1 m/s takes 1000 µs, and there and back doubles it, hence 2000: 2000 / 5920 is
        // about 0.338 µs, at 50 per µs about 16.89 samples.
        QTest::newRow("1 mm at 5920 m/s, 50 per us") << 1.0 << 5920.0 << 50.0 << 2000.0 * 50.0 / 5920.0;
        QTest::newRow("no length, no samples") << 0.0 << 5920.0 << 50.0 << 0.0;
        // No meaning: thrown, never an infinite or undefined count.
        QTest::newRow("velocity 0") << 1.0 << 0.0 << 50.0 << none;
        QTest::newRow("negative velocity") << 1.0 << -3230.0 << 50.0 << none;
        QTest::newRow("rate 0") << 1.0 << 5920.0 << 0.0 << none;
        QTest::newRow("infinite velocity") << 1.0 << infinite << 50.0 << none;
        QTest::newRow("undefined rate") << 1.0 << 5920.0 << none << none;
        // The inputs are finite and positive, yet 2000 * 1e10 / 1e-300 is 2e313, beyond the
        // largest double of about 1.8e308: checking the inputs alone would not catch it.
        QTest::newRow("vanishing velocity") << 1.0 << 1e-300 << 1e10 << none;
        QTest::newRow("undefined length") << none << 5920.0 << 50.0 << none;
    }
    void samplesAcrossALength()
    {
        QFETCH(double, length);
        QFETCH(double, velocity);
        QFETCH(double, rate);
        QFETCH(double, samples);
        if (std::isnan(samples)) {
            try {
                samplesAcross(length, velocity, rate);
                QFAIL("a count without meaning was answered");
            } catch (const Exception& error) {
                QCOMPARE(error.code(), int(ValueError));
            }
            return;
        }
        QVERIFY(qAbs(samplesAcross(length, velocity, rate) - samples) < 1e-9);
    }

    // Without a probe to measure there is no length.
    void aScanWithoutProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = addScan(config, 0);
        ParamSysLocker locker(false);
        // Cleared only after the scan was added, so the scan exists with a reference that no
        // longer finds a target.
        config->probes()->clearElements();
        QVERIFY(!scan->probeRef().tryTarget());
        try {
            scanSampleScale(*scan);
            QFAIL("a scale without a probe was answered");
        } catch (const Exception& error) {
            // A missing probe has its own code, apart from the ValueError that samplesAcross()
            // gives for meaningless numbers.
            QCOMPARE(error.code(), int(NotFoundError));
        }
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestScanSampleScale)
#include "tst_scansamplescale.moc"
