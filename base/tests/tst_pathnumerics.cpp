/*
 * Checks slopes with a cap, rotation matrices about an arbitrary axis, and several closed formulas
 * for spans, refraction and ray distances. Slopes and rotations are driven by tables; the formulas
 * are compared directly with values worked out by hand. NaN is an expected result in several
 * places and not a failure, so callers have to be ready for it.
 */
#include "base/pathnumerics.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace hmi;

// Lets the vectors travel through the table columns of the rotation test.
Q_DECLARE_METATYPE(hmi::Vector3f)

class TestPathNumerics : public QObject
{
    Q_OBJECT
private slots:
    void clampedSlopes_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("slope");
        // (-3 - 1) / (3 - 1) = -2, well below the limit and so unchanged.
        QTest::newRow("ordinary") << 1.0 << 3.0 << 1.0 << -3.0 << -2.0;
        // The limit itself is still allowed; only steeper slopes are replaced by slopeCap.
        QTest::newRow("at the limit") << 0.0 << 1.0 << 0.0 << maxSlope << maxSlope;
        QTest::newRow("vertical up") << 0.0 << 0.0 << 0.0 << 1.0 << double(slopeCap);
        // The cap is positive even for a falling line, so the direction of a steep slope cannot be
        // read from the result.
        QTest::newRow("vertical down keeps no sign") << 0.0 << 0.0 << 1.0 << 0.0 << double(slopeCap);
        QTest::newRow("steep negative") << 0.0 << 1e-9 << 0.0 << -1.0 << double(slopeCap);
    }
    void clampedSlopes()
    {
        QFETCH(double, x1);
        QFETCH(double, x2);
        QFETCH(double, y1);
        QFETCH(double, y2);
        QFETCH(double, slope);
        QCOMPARE(clampedSlope(x1, x2, y1, y2), slope);
        QCOMPARE(clampedSlope2(Vector2(x1, y1), Vector2(x2, y2)), slope);
    }

    // Two equal points give 0 / 0. Comparisons with NaN are false, so a limit check does not catch
    // it and the NaN reaches the caller.
    void nanSlopePassesThrough()
    {
        QVERIFY(std::isnan(clampedSlope2(Vector2(1, 1), Vector2(1, 1))));
    }

    void rotations_data()
    {
        // Angles are in radians and the axes are unit vectors; the diagonal one is normalised for
        // that reason.
        QTest::addColumn<float>("angle");
        QTest::addColumn<Vector3f>("axis");
        QTest::addColumn<Vector3f>("pivot");
        QTest::addColumn<Vector3f>("point");
        QTest::addColumn<Vector3f>("moved");
        QTest::newRow("no angle") << 0.0f << Vector3f(0, 0, 1) << Vector3f(5, 6, 7) << Vector3f(1, 2, 3)
                                  << Vector3f(1, 2, 3);
        // Relative to the pivot the point is (1, 0, 0); a quarter turn makes it (0, 1, 0), and
        // adding the pivot back gives (1, 1, 0).
        QTest::newRow("quarter about z through (1, 0, 0)")
            << float(M_PI / 2) << Vector3f(0, 0, 1) << Vector3f(1, 0, 0) << Vector3f(2, 0, 0) << Vector3f(1, 1, 0);
        QTest::newRow("half about x through the origin")
            << float(M_PI) << Vector3f(1, 0, 0) << Vector3f(0, 0, 0) << Vector3f(1, 2, 3) << Vector3f(1, -2, -3);
        QTest::newRow("third about the diagonal cycles the axes")
            << float(2 * M_PI / 3) << Vector3f(1, 1, 1).normalized() << Vector3f(0, 0, 0) << Vector3f(1, 0, 0)
            << Vector3f(0, 1, 0);
        QTest::newRow("points on the axis stay")
            << 1.234f << Vector3f(0, 1, 0) << Vector3f(2, 0, 2) << Vector3f(2, 9, 2) << Vector3f(2, 9, 2);
    }
    void rotations()
    {
        QFETCH(float, angle);
        QFETCH(Vector3f, axis);
        QFETCH(Vector3f, pivot);
        QFETCH(Vector3f, point);
        QFETCH(Vector3f, moved);
        const std::array<float, 16> m = rotationAboutAxis(angle, axis, pivot);
        // Column-major, as the 3D views take it.
        const Eigen::Map<const Eigen::Matrix4f> matrix(m.data());
        // The fourth component of 1 makes the matrix's translation part, which carries the pivot,
        // take effect.
        const Eigen::Vector4f result = matrix * Eigen::Vector4f(point.x(), point.y(), point.z(), 1);
        QVERIFY2((result.head<3>() - moved).norm() < 1e-5f, qPrintable(QStringLiteral("%1 %2 %3")
                                                                           .arg(double(result.x()))
                                                                           .arg(double(result.y()))
                                                                           .arg(double(result.z()))));
        // A last row of exactly 0 0 0 1 means the matrix only rotates and shifts, so the result
        // needs no division by its fourth component.
        QVERIFY(matrix.row(3) == Eigen::RowVector4f(0, 0, 0, 1));
    }

    void formulas()
    {
        QCOMPARE(countedSpan(1, 2.5, 7), 2.5);
        // Three pieces of width 1 set 2 apart span (3 - 1) * 2 + 1 = 5; a single piece, as above,
        // leaves the spacing unused.
        QCOMPARE(countedSpan(3, 1, 2), 5.0);

        // Angles are in degrees: 3 * cos 60 / cos 0 = 1.5, and swapping the angles gives 3 / 0.5 =
        // 6.
        QCOMPARE(cosineRatio(60, 0, 3), 1.5);
        QVERIFY(std::abs(cosineRatio(0, 60, 3) - 6) < 1e-12);

        // Near-field length D^2 / (4 lambda): 10 mm element at 0.5 mm wavelength.
        QCOMPARE(scaledSquareRatio(10, 0.5), 50.0);
        // A negative divisor gives 0 instead of a negative length, but 0 / 0 stays NaN.
        QCOMPARE(scaledSquareRatio(10, -0.5), 0.0);
        QVERIFY(std::isnan(scaledSquareRatio(0, 0)));
        // The rectangle uses its longer side and the factor of its side ratio, either way round.
        QCOMPARE(scaledSquareRatioRect(Vector2(5, 10), 0.5), polynomialOfPower(0.5) * 50);
        QCOMPARE(scaledSquareRatioRect(Vector2(10, 5), 0.5), polynomialOfPower(0.5) * 50);
    }

    void refraction()
    {
        // Same velocities, normal incidence: what is left of d after e.
        QCOMPARE(refractedRemainder(10, 3, 3, 4, 0), 6.0);
        // 3 - 4 would be negative; the remainder stops at 0.
        QCOMPARE(refractedRemainder(3, 3, 3, 4, 0), 0.0);
        // Same velocities at an angle: no bend, the cosines cancel.
        QVERIFY(std::abs(refractedRemainder(10, 3, 3, 4, 40) - 6) < 1e-12);
        // Beyond the critical angle.
        QVERIFY(std::isnan(refractedRemainder(10, 2, 1, 1, 60)));
    }

    // The first two arguments enter as their difference, so 3 and 1 mean the point (2, 0). The
    // third is the ray's angle in degrees and the last its height at x = 0. In the second case the
    // point is 4 along the axis from the ray's foot, and 4 * sin 45 is about 2.83.
    void rayFoot()
    {
        // A horizontal ray at height 3 is 3 away from any point of the x axis.
        QVERIFY(std::abs(rayFootDistance(5, 1, 0, 3) - 3) < 1e-12);
        // A ray at 45 degrees through (0, 2) passes (-2, 0): the point (2, 0) is 4 / sqrt 2 from it.
        QVERIFY(std::abs(rayFootDistance(3, 1, 45, 2) - 4 / std::sqrt(2.0)) < 1e-12);
        // A point on the ray.
        QVERIFY(rayFootDistance(-2, 0, 45, 2) < 1e-12);
    }
};

// No application object is created, as these are pure calculations.
QTEST_APPLESS_MAIN(TestPathNumerics)
#include "tst_pathnumerics.moc"
