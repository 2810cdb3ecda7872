// The corners of a scan's beam coverage: the contact trapezoid against its closed form,
// the wedge-flagged corners and a totally reflected edge, and inputs that give no spread
// keeping the previous corners.

#include "view3d/beamcoverage.h"

#include <QtTest>

#include <cmath>

using namespace hmi::view3d;
using hmi::Vector3f;

Q_DECLARE_METATYPE(Vector3f)

namespace {

// A contact probe of 10 mm aperture whose elements lie on the part.
CoverageInputs contact()
{
    CoverageInputs in;
    in.exit = Vector3f(5.0f, -20.0f, 1.0f);
    in.origin = Vector3f(5.0f, 0.0f, 1.0f);
    in.source = Vector3f(5.0f, 0.0f, 1.0f);
    in.wedgeValue = 2330.0;
    in.probeValueA = 5.0e3;
    in.probeValueB = 10.0;
    in.scanValueC = 5920.0;
    in.scanKind = 4;
    in.coverageIndex = 3;
    return in;
}

bool near(const Vector3f& a, const Vector3f& b)
{
    return (a - b).norm() <= 1e-4f * std::max(1.0f, b.norm());
}

} // namespace

class tst_BeamCoverage : public QObject
{
    Q_OBJECT

private slots:
    // On the part the corners are a trapezoid symmetric about the origin, the aperture at
    // the source's depth, widened by |S.y - X.y|·tan α at the exit's.
    void contactTrapezoid()
    {
        const CoverageInputs in = contact();
        std::array<Vector3f, 4> c{};
        QVERIFY(computeCoverageCorners(in, c));
        const double k = double(coverage::spreadCoefficients[3]);
        const double sine = k * in.scanValueC / (in.probeValueB * in.probeValueA);
        const double widening = 20.0 * std::tan(std::asin(sine));
        QVERIFY(widening > 0.5);
        QVERIFY(near(c[0], Vector3f(float(5.0 - 5.0 - widening), -20.0f, 1.0f)));
        QVERIFY(near(c[1], Vector3f(float(5.0 + 5.0 + widening), -20.0f, 1.0f)));
        QVERIFY(near(c[2], Vector3f(0.0f, 0.0f, 1.0f)));
        QVERIFY(near(c[3], Vector3f(10.0f, 0.0f, 1.0f)));
    }

    // With the wedge flag the far corners span the aperture and the near end continues the
    // spread edge to the exit's depth; an edge past the critical angle ends at (X.x, 0).
    void wedgeFlaggedCorners_data()
    {
        QTest::addColumn<double>("partVelocity");
        QTest::addColumn<bool>("reflected");
        QTest::newRow("refracted") << 2330.0 << false;
        QTest::newRow("totally reflected") << 80000.0 << true;
    }
    void wedgeFlaggedCorners()
    {
        QFETCH(double, partVelocity);
        QFETCH(bool, reflected);
        CoverageInputs in = contact();
        in.origin = Vector3f(5.0f, -4.0f, 1.0f);
        in.source = Vector3f(5.0f, 6.0f, 1.0f);
        in.scanValueC = partVelocity;
        in.wedgeFlag = true;
        in.coverageIndex = 7;
        std::array<Vector3f, 4> c{};
        QVERIFY(computeCoverageCorners(in, c));
        const double alpha = std::asin(1.0 * (in.wedgeValue / in.probeValueA) / in.probeValueB);
        const double A = std::tan(-alpha) * -10.0 + 0.0;
        const double B = std::tan(alpha) * -10.0 + 10.0;
        QVERIFY(near(c[2], Vector3f(float(A), 6.0f, 1.0f)));
        QVERIFY(near(c[3], Vector3f(float(B), 6.0f, 1.0f)));
        const double theta2 = std::atan2(std::abs(10.0 - B), 10.0);
        QCOMPARE(std::sin(theta2) / in.wedgeValue * partVelocity > 1.0, reflected);
        const Vector3f nearEnd =
            reflected ? Vector3f(5.0f, 0.0f, 1.0f) : Vector3f(float(B + std::tan(theta2) * 26.0), -20.0f, 1.0f);
        QVERIFY2(near(c[1], nearEnd), qPrintable(QStringLiteral("%1 %2").arg(c[1].x()).arg(c[1].y())));
        // Inside the mirror window the near start mirrors the near end about the exit.
        QVERIFY(near(c[0], Vector3f(2.0f * 5.0f - c[1].x(), 2.0f * -20.0f - c[1].y(), 1.0f)));
    }

    // Without the wedge flag the far end's edge refracts at the exit's surface: from the
    // far end corner to the near end it runs at the angle Snell's law gives for the
    // incident edge, the wedge's velocity against the part's. (A part faster than the
    // wedge puts the near end on the surface, where the clamp hides the angle.)
    void refractedEdgeObeysSnell_data()
    {
        QTest::addColumn<double>("partVelocity");
        // A part slower than the wedge bends the edge towards the normal, so that it
        // reaches the exit's x below the surface.
        QTest::newRow("1500 m/s") << 1500.0;
        QTest::newRow("2000 m/s") << 2000.0;
    }
    void refractedEdgeObeysSnell()
    {
        QFETCH(double, partVelocity);
        CoverageInputs in = contact();
        in.exit = Vector3f(0.0f, 0.0f, 0.0f);
        in.origin = Vector3f(0.0f, 0.0f, 0.0f);
        in.source = Vector3f(-2.0f, 10.0f, 0.0f);
        in.scanKind = 0;
        in.coverageIndex = 3;
        in.scanValueC = partVelocity;
        std::array<Vector3f, 4> c{};
        QVERIFY(computeCoverageCorners(in, c));
        QVERIFY(c[1].y() < 0.0f);
        // The incident edge runs from the source's side through the origin's offset.
        const double B = double(c[3].x());
        const double theta2 = std::atan2(std::abs(0.0 - B), 10.0);
        const Vector3f edge = (c[1] - c[3]).normalized();
        const double refracted = std::asin(std::abs(double(edge.x())));
        const double snell = std::sin(theta2) / in.wedgeValue - std::sin(refracted) / partVelocity;
        QVERIFY2(std::abs(snell) * partVelocity < 1e-5,
                 qPrintable(QStringLiteral("incident %1, refracted %2").arg(theta2).arg(refracted)));
    }

    // Inputs that give no spread: the previous corners stay and the update says so; the
    // next good inputs are taken again.
    void noSpreadKeepsThePreviousCorners_data()
    {
        QTest::addColumn<double>("probeValueA");
        QTest::addColumn<double>("probeValueB");
        QTest::addColumn<int>("coverageIndex");
        QTest::newRow("spread past 90°") << 5.0e3 << 0.2 << 7;
        QTest::newRow("zero frequency") << 0.0 << 10.0 << 3;
        QTest::newRow("zero aperture") << 5.0e3 << 0.0 << 3;
        QTest::newRow("no such coverage") << 5.0e3 << 10.0 << 8;
    }
    void noSpreadKeepsThePreviousCorners()
    {
        QFETCH(double, probeValueA);
        QFETCH(double, probeValueB);
        QFETCH(int, coverageIndex);
        CoverageCorners coverage(QStringLiteral("scan"));
        QVERIFY(coverage.update(contact()));
        const std::array<Vector3f, 4> before = coverage.corners();
        for (const bool flagged : {false, true}) {
            CoverageInputs bad = contact();
            bad.probeValueA = probeValueA;
            bad.probeValueB = probeValueB;
            bad.coverageIndex = coverageIndex;
            bad.wedgeFlag = flagged;
            bad.origin.y() = flagged ? -4.0f : 0.0f;
            QVERIFY(!coverage.update(bad));
            QVERIFY(!coverage.update(bad));
            for (int i = 0; i < 4; ++i) {
                QVERIFY(coverage.corners()[size_t(i)].allFinite());
                QCOMPARE(coverage.corners()[size_t(i)], before[size_t(i)]);
            }
        }
        CoverageInputs moved = contact();
        moved.origin.x() = 7.0f;
        QVERIFY(coverage.update(moved));
        QVERIFY(coverage.corners()[2] != before[2]);
    }
};

QTEST_GUILESS_MAIN(tst_BeamCoverage)
#include "tst_beamcoverage.moc"
