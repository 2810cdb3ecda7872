/*
 * Runs the contact solvers on small hand-built law tables and checks the angles and focal points
 * they write to side 1, or the status they throw when a law cannot be focused. Each test takes its
 * rows from the function of the same name ending in _data, and a row names its solver kind as
 * text. A fixture holds the set-up, probe and table, the solver reaches them through a context of
 * pointers, and the test then reads the results straight from the fixture's table.
 */
#include "geometry/contactsolver.h"

#include <QtTest>

#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

Q_DECLARE_METATYPE(QVector<double>)

namespace {

// Matches on the name stored in the kind itself, so a data row needs only text; the result is null
// when no kind has that name.
const ContactSolverKind* contactKindNamed(const QByteArray& name)
{
    namespace k = solverkinds;
    for (const ContactSolverKind* kind :
         {&k::contactSectorialProjection, &k::contactLinearProjection, &k::contactSectorialTrueDepth,
          &k::contactLinearTrueDepth, &k::contactSectorialSoundPath, &k::contactLinearSoundPath}) {
        if (name == kind->name)
            return kind;
    }
    return nullptr;
}

// A probe in contact and a table of laws whose aperture centres step along x.
struct ContactFixture
{
    // The context points at these members, so the fixture has to outlive the solver built from it.
    focal::ProbeSetup probe;
    focal::LawSetup setup;
    focal::LawTable table;

    ContactFixture(int laws, double start, double end, double step, double focalValue)
    {
        setup.angleStart = start;
        setup.angleEnd = end;
        setup.angleStep = step;
        setup.focalValue = focalValue;
        setup.partVelocity = 5.92;
        table.resize(laws);
        // Centres run -4, -2.5, -1 and so on, with y and z away from zero, so a result measured
        // from the origin instead of the aperture would fail.
        for (int i = 0; i < laws; ++i)
            table[i].sides[1].apertureCentre = Vector3(1.5 * i - 4, 0.25, 0.5);
    }
    SolverContext context()
    {
        SolverContext c;
        c.setup = &setup;
        c.table = &table;
        c.probes = {SolverProbe{&probe, Vector3::Zero()}, SolverProbe{&probe, Vector3::Zero()}};
        return c;
    }
};

} // namespace

class tst_ContactSolver : public QObject
{
    Q_OBJECT
private slots:
    void lawsFollowTheirAngles_data();
    void lawsFollowTheirAngles();
    void projectionStops_data();
    void projectionStops();
};

// The test passes a step of +0.1 for every row, so whether the angles rise or fall has to come
// from the first and last angle.
void tst_ContactSolver::lawsFollowTheirAngles_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QVector<double>>("angles");

    for (const QByteArray& kind : {QByteArray("ContactSectorialProjectionSolver"),
                                  QByteArray("ContactSectorialTrueDepthSolver"),
                                  QByteArray("ContactSectorialSoundPathSolver")}) {
        QTest::newRow(kind + " upward") << kind << 0.2 << 0.5 << QVector<double>{0.2, 0.3, 0.4, 0.5};
        // From 0.7 to 0.4 the angles fall although the step is positive.
        QTest::newRow(kind + " downward") << kind << 0.7 << 0.4 << QVector<double>{0.7, 0.6, 0.5, 0.4};
        // Equal ends give no direction, and the laws then count upwards: 0.3, 0.4, 0.5, 0.6.
        QTest::newRow(kind + " equal ends rise") << kind << 0.3 << 0.3 << QVector<double>{0.3, 0.4, 0.5, 0.6};
    }
    QTest::newRow("ContactSectorialTrueDepthSolver negative")
        << QByteArray("ContactSectorialTrueDepthSolver") << -0.1 << -0.4 << QVector<double>{-0.1, -0.2, -0.3, -0.4};
    QTest::newRow("ContactSectorialProjectionSolver negative")
        << QByteArray("ContactSectorialProjectionSolver") << -0.6 << -0.3 << QVector<double>{-0.6, -0.5, -0.4, -0.3};
    // The linear kinds hold the first angle for every law, whatever the end angle says.
    for (const QByteArray& kind : {QByteArray("ContactLinearProjectionSolver"),
                                  QByteArray("ContactLinearTrueDepthSolver"),
                                  QByteArray("ContactLinearSoundPathSolver")}) {
        QTest::newRow(kind + " keeps the first angle") << kind << 0.35 << 0.9 << QVector<double>{0.35, 0.35, 0.35, 0.35};
        QTest::newRow(kind + " negative") << kind << -0.25 << -0.9 << QVector<double>{-0.25, -0.25, -0.25, -0.25};
    }
}

void tst_ContactSolver::lawsFollowTheirAngles()
{
    QFETCH(QByteArray, kind);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QVector<double>, angles);

    const double focalValue = 30;
    // The number of expected angles sets the number of laws.
    ContactFixture fixture(angles.size(), start, end, 0.1, focalValue);
    const ContactSolverKind* solverKind = contactKindNamed(kind);
    // Ends the test here for an unknown name, before the pointer is dereferenced.
    QVERIFY(solverKind);
    ContactSolver solver(fixture.context(), *solverKind);
    solver.solve();

    for (int i = 0; i < angles.size(); ++i) {
        const focal::LawSide& side = fixture.table[i].sides[1];
        const Vector3 aperture = side.apertureCentre;
        const Vector3 offset = side.focalPoint - aperture;
        QVERIFY2(std::abs(side.steeringAngle - angles[i]) < 1e-12, qPrintable(QString::number(side.steeringAngle)));
        QCOMPARE(side.targetPoint, side.focalPoint);
        QCOMPARE(side.exitPoint, aperture);
        // The beam leaves the aperture centre at the law's angle.
        QCOMPARE(offset.y(), 0.0);
        // Taking x before z keeps the sign, so a negative angle must lean towards negative x.
        QVERIFY(std::abs(std::atan2(offset.x(), offset.z()) - angles[i]) < 1e-12);
        switch (solverKind->focusing) {
        case Focusing::Projection:
            // The focal value is the horizontal distance here. At 0.2 rad the point lies 30 across
            // and about 148 down; a negative angle puts it at -30, hence the inner abs.
            QVERIFY(std::abs(std::abs(offset.x()) - focalValue) < 1e-9);
            QVERIFY(offset.z() > 0);
            break;
        case Focusing::TrueDepth:
            // Depth counts from the aperture centre at z = 0.5, so the focal point itself sits at
            // z = 30.5.
            QVERIFY(std::abs(offset.z() - focalValue) < 1e-9);
            break;
        default:
            // The sound path in the part is the focal value.
            QVERIFY(std::abs((side.focalPoint - aperture).norm() - focalValue) < 1e-9);
            break;
        }
    }
}

// Each row gives the index of the law that stops the sweep and the status code expected from it.
// Sweeping from 0.25 in steps of 0.1 gives 0.25, 0.15, 0.05, -0.05, so law 3 is the first past
// zero.
void tst_ContactSolver::projectionStops_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("laws");
    QTest::addColumn<int>("failingLaw");
    QTest::addColumn<int>("code");

    // The side of the focal line follows the first angle: past 0 the focal points rise
    // above the aperture.
    QTest::newRow("sweep across zero") << QByteArray("ContactSectorialProjectionSolver") << 0.25 << -0.25 << 5 << 3 << 16;
    // The angles are -0.15, -0.05, 0.05, so law 2 is the first on the other side.
    QTest::newRow("negative sweep across zero")
        << QByteArray("ContactSectorialProjectionSolver") << -0.15 << 0.15 << 5 << 2 << 16;
    // A law straight down never meets the focal line.
    QTest::newRow("sweep through zero") << QByteArray("ContactSectorialProjectionSolver") << 0.2 << -0.2 << 5 << 2 << 27;
    // The third and last law, index 2, is the one that reaches 0.
    QTest::newRow("sweep ending at zero") << QByteArray("ContactSectorialProjectionSolver") << 0.2 << 0.0 << 3 << 2 << 27;
    QTest::newRow("stepping straight down") << QByteArray("ContactLinearProjectionSolver") << 0.0 << 0.0 << 4 << 0 << 27;
}

// Checks the thrown status and also what the table holds afterwards: laws before the failing one
// stay solved, laws after it stay untouched.
void tst_ContactSolver::projectionStops()
{
    QFETCH(QByteArray, kind);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(int, laws);
    QFETCH(int, failingLaw);
    QFETCH(int, code);

    ContactFixture fixture(laws, start, end, 0.1, 20);
    ContactSolver solver(fixture.context(), *contactKindNamed(kind));
    try {
        solver.solve();
        // Reached only if solve returns normally, which would otherwise pass unnoticed.
        QFAIL("the solver did not stop");
    } catch (const focal::LawStatus& status) {
        QCOMPARE(status, (focal::LawStatus{code, 1, 0}));
    }
    for (int i = 0; i < failingLaw; ++i)
        QVERIFY(fixture.table[i].sides[1].focalPoint.z() > fixture.table[i].sides[1].apertureCentre.z());
    // Starts one past the failing law, whose own focal point is only required to be finite by the
    // last loop. The eval call turns Eigen's zero expression into a plain vector, as QCOMPARE
    // needs two operands of one type.
    for (int i = failingLaw + 1; i < fixture.table.size(); ++i)
        QCOMPARE(fixture.table[i].sides[1].focalPoint, Vector3::Zero().eval());
    for (const focal::LawRecord& law : fixture.table)
        QVERIFY(law.sides[1].focalPoint.allFinite());
}

QTEST_GUILESS_MAIN(tst_ContactSolver)
#include "tst_contactsolver.moc"
