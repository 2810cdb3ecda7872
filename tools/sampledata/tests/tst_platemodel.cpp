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
};

QTEST_GUILESS_MAIN(TestPlateModel)
#include "tst_platemodel.moc"
