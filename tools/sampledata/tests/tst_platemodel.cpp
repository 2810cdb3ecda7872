// The plate model on its own: the Fermat entry point keeps Snell's law, the law's own ray
// meets the closed form, and the noise has the spread it is given.

#include "tools/sampledata/platemodel.h"

#include <QtTest>

#include <cmath>

using namespace sampledata;

class TestPlateModel : public QObject
{
    Q_OBJECT

private slots:
    // For every law and hole the least-time ray bends by Snell's law at its entry point,
    // and no other entry point is quicker.
    void fermatRayKeepsSnellsLaw()
    {
        const PlateSetup setup = PlateSetup::defaults(ScanType::Sectorial, false);
        const double pi = std::acos(-1.0);
        for (const FocalLaw& law : focalLaws(setup)) {
            for (const SideDrilledHole& hole : setup.holes) {
                const FermatRay ray = fermatRayToHole(setup, law, 20.0, hole);
                const double run = ray.entryX - (20.0 + law.centreX);
                const double incidence = std::atan2(run, law.centreHeight);
                const double ratio = std::sin(incidence) / setup.wedgeVelocity;
                QVERIFY(std::fabs(ratio - std::sin(ray.angle * pi / 180.0) / setup.shearVelocity) < 1e-7);
                for (double x = -20.0; x <= 200.0; x += 0.25) {
                    const double other = std::hypot(x - (20.0 + law.centreX), law.centreHeight) / setup.wedgeVelocity
                        + (std::hypot(hole.x - x, hole.depth) - setup.holeRadius()) / setup.shearVelocity;
                    QVERIFY(other >= ray.time - 1e-9);
                }
            }
        }
    }

    // The positions a size asks for: never fewer than the setup's own, enough that the
    // samples alone fill the bytes, and none when the unit data file they need would pass
    // 2 GiB or the size is no number. The sectorial default's position carries 31 laws of
    // 2200 samples (136,400 bytes), its unit data frame 61 rows (268,400 bytes).
    void positionsForDataSize_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<double>("bytes");
        QTest::addColumn<int>("positions");
        QTest::newRow("below the default") << false << 1.0e6 << 200;
        QTest::newRow("zero") << false << 0.0 << 200;
        QTest::newRow("one byte past whole positions") << false << 136400.0 * 1000 + 1 << 1001;
        QTest::newRow("whole positions") << false << 136400.0 * 1000 << 1000;
        QTest::newRow("a gigabyte") << false << 1.05e9 << 7698;
        // (2^31 - 1 - 12) / 268,400 - 1 = 8,000 positions at most.
        QTest::newRow("largest unit data") << false << 136400.0 * 8000 << 8000;
        QTest::newRow("unit data past 2 GiB") << false << 136400.0 * 8001 << 0;
        QTest::newRow("not a number") << false << std::nan("") << 0;
        QTest::newRow("infinite") << false << HUGE_VAL << 0;
        QTest::newRow("negative") << false << -1.0 << 0;
        // Seven laws (5 degree steps): 30,800 bytes a position.
        QTest::newRow("small") << true << 5.0e6 << 163;
    }
    void positionsForDataSize()
    {
        QFETCH(bool, small);
        QFETCH(double, bytes);
        QFETCH(int, positions);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, small);
        QCOMPARE(sampledata::positionsForDataSize(setup, bytes), positions);
    }
};

QTEST_GUILESS_MAIN(TestPlateModel)
#include "tst_platemodel.moc"
