/*
 * Checks where a dimension line puts its parts and when it shows them: two extension lines, a tick
 * at either end and the measuring line between, straight or bent to an arc. Table rows feed
 * showLinear and showArc on a fresh object that is hidden first; the returned label point, the end
 * points from linePoints, the arc centre and the resolution are then held against values worked
 * out by hand. Input that gives no arc has to leave both the label point and the hidden object as
 * they were.
 */
#include "view3d/dimensionlineobject.h"

#include <vtkActor.h>
#include <vtkMapper.h>

#include <QTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::view3d;

// Lets the vector type travel through test columns and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(hmi::Vector3f)

namespace {

// A NaN in either vector makes the norm NaN and the comparison false, so a broken result counts as
// not near.
bool near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    return (a - b).norm() < tolerance;
}

// Returns a QByteArray because it converts to the const char* that QVERIFY2 takes as its message.
QByteArray text(const Vector3f& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()).toLatin1();
}

// Asks both the actors and the object's own flag, as either could be right while the other lags
// behind.
bool allShown(const DimensionLineObject& line)
{
    for (vtkActor* actor : line.actors())
        if (!actor->GetVisibility())
            return false;
    return line.isVisible();
}

} // namespace

class TestDimensionLineObject : public QObject
{
    Q_OBJECT

private slots:
    void linear_data()
    {
        QTest::addColumn<Vector3f>("a");
        QTest::addColumn<Vector3f>("b");
        QTest::addColumn<Vector3f>("extra");
        // The tick column is half a tick: it is added on one side of the line's end and subtracted
        // on the other.
        QTest::addColumn<Vector3f>("tick");
        QTest::addColumn<Vector3f>("label");
        // The label sits at the midpoint of a and b moved by extra: (0, -5, 0) + (15, 0, 0) = (15,
        // -5, 0).
        QTest::newRow("along x") << Vector3f(0, 0, 0) << Vector3f(0, -10, 0) << Vector3f(15, 0, 0)
                                 << Vector3f(1, 0, 0) << Vector3f(15, -5, 0);
        // The tick still points along +x although extra points along -x, so the order of a tick's
        // end points does not depend on the sign of extra.
        QTest::newRow("along -x") << Vector3f(0, 0, 0) << Vector3f(0, 10, 0) << Vector3f(-2, 0, 0)
                                  << Vector3f(1, 0, 0) << Vector3f(-2, 5, 0);
        QTest::newRow("along y") << Vector3f(0, 0, 0) << Vector3f(10, 0, 0) << Vector3f(0, 5, 0)
                                 << Vector3f(0, 1, 0) << Vector3f(5, 5, 0);
        // An extra along z gets its ticks along y, unlike the rows above, where the tick runs
        // parallel to extra.
        QTest::newRow("along z") << Vector3f(0, 0, 0) << Vector3f(10, 0, 0) << Vector3f(0, 0, 4)
                                 << Vector3f(0, 1, 0) << Vector3f(5, 0, 4);
    }
    void linear()
    {
        QFETCH(Vector3f, a);
        QFETCH(Vector3f, b);
        QFETCH(Vector3f, extra);
        QFETCH(Vector3f, tick);
        QFETCH(Vector3f, label);
        DimensionLineObject line;
        // Hidden first, so that allShown can only pass if showLinear itself turns the parts on.
        line.setVisible(false);
        const Vector3f got = line.showLinear(a, b, extra);
        QVERIFY2(near(got, label), text(got));
        QVERIFY(allShown(line));
        Vector3f p, q;
        line.linePoints(DimensionLineObject::ExtensionLine1, p, q);
        QVERIFY(near(p, a) && near(q, a + extra));
        line.linePoints(DimensionLineObject::ExtensionLine2, p, q);
        QVERIFY(near(p, b) && near(q, b + extra));
        line.linePoints(DimensionLineObject::Tick1, p, q);
        QVERIFY2(near(p, a + extra + tick) && near(q, a + extra - tick), text(p));
        line.linePoints(DimensionLineObject::Tick2, p, q);
        QVERIFY(near(p, b + extra + tick) && near(q, b + extra - tick));
        line.linePoints(DimensionLineObject::DimensionLine, p, q);
        QVERIFY(near(p, a + extra) && near(q, b + extra));
        // A straight line is a single segment; an arc is drawn with 100.
        QCOMPARE(line.arcResolution(), 1);
    }

    void arc_data()
    {
        QTest::addColumn<Vector3f>("side");
        QTest::addColumn<Vector3f>("extra");
        QTest::addColumn<Vector3f>("centre");
        QTest::addColumn<Vector3f>("label");
        // p1 = (10, 0, 0) and p2 = (0, 10, 0) on circles of radius 10 about (0, 0, 0) or (10, 10, 0).
        const float h = 10.0f / std::sqrt(2.0f);
        // The quarter arc has its midpoint at 45 degrees, 10 / sqrt(2) = 7.07 along both axes.
        QTest::newRow("centre at origin") << Vector3f(0, 0, 0) << Vector3f(0, 0, 0) << Vector3f(0, 0, 0)
                                          << Vector3f(h, h, 0);
        // Two circles of radius 10 pass through both points, and the side point picks between
        // their centres. About (10, 10, 0) the arc bulges towards the origin, with its midpoint at
        // 10 - 7.07 = 2.93 on both axes.
        QTest::newRow("other side") << Vector3f(10, 10, 0) << Vector3f(0, 0, 0) << Vector3f(10, 10, 0)
                                    << Vector3f(10 - h, 10 - h, 0);
        // Out in the plane by 2 and up along the normal by 3: radius 12, lifted to z = 3.
        const float g = 12.0f / std::sqrt(2.0f);
        QTest::newRow("displaced") << Vector3f(0, 0, 0) << Vector3f(2, 0, 3) << Vector3f(0, 0, 3)
                                   << Vector3f(g, g, 3);
    }
    void arc()
    {
        QFETCH(Vector3f, side);
        QFETCH(Vector3f, extra);
        QFETCH(Vector3f, centre);
        QFETCH(Vector3f, label);
        DimensionLineObject line;
        line.setVisible(false);
        Vector3f got;
        QVERIFY(line.showArc(got, Vector3f(10, 0, 0), Vector3f(0, 10, 0), extra, 10.0, side, Vector3f(0, 0, 1)));
        QVERIFY2(near(got, label), text(got));
        QVERIFY2(near(line.arcCentre(), centre), text(line.arcCentre()));
        QCOMPARE(line.arcResolution(), 100);
        QVERIFY(allShown(line));
        Vector3f p, q;
        // In the displaced row this line goes 2 outward and 3 up, so its length must be sqrt(13),
        // about 3.61.
        line.linePoints(DimensionLineObject::ExtensionLine1, p, q);
        QVERIFY(near(p, Vector3f(10, 0, 0)));
        // Radially out by the in-plane part of extra and along the normal by the rest: as
        // long as extra itself (nothing with no extra).
        QVERIFY2(std::abs((q - p).norm() - extra.norm()) < 1e-4f, text(q));
    }

    void arcThatCannotBeDrawn_data()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::addColumn<Vector3f>("p2");
        QTest::addColumn<double>("radius");
        QTest::addColumn<Vector3f>("normal");
        QTest::newRow("chord longer than the diameter") << Vector3f(30, 0, 0) << 10.0 << Vector3f(0, 0, 1);
        QTest::newRow("negative radius") << Vector3f(0, 10, 0) << -10.0 << Vector3f(0, 0, 1);
        QTest::newRow("nan radius") << Vector3f(0, 10, 0) << double(nan) << Vector3f(0, 0, 1);
        QTest::newRow("nan point") << Vector3f(nan, 10, 0) << 10.0 << Vector3f(0, 0, 1);
        QTest::newRow("infinite point") << Vector3f(0, inf, 0) << 10.0 << Vector3f(0, 0, 1);
        // This normal is parallel to the chord (-10, 10, 0), and no plane with such a normal
        // contains both points.
        QTest::newRow("normal along the chord") << Vector3f(0, 10, 0) << 10.0 << Vector3f(-1, 1, 0);
    }
    void arcThatCannotBeDrawn()
    {
        QFETCH(Vector3f, p2);
        QFETCH(double, radius);
        QFETCH(Vector3f, normal);
        DimensionLineObject line;
        line.setVisible(false);
        // A value no arc here would return, so an untouched label can be told from one that was
        // written.
        Vector3f label(7, 7, 7);
        bool drawn = true;
        // Refusal is reported through the return value; an escaping exception is turned into a
        // failure with its own message.
        try {
            drawn = line.showArc(label, Vector3f(10, 0, 0), p2, Vector3f(1, 0, 0), radius, Vector3f(0, 0, 0), normal);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(!drawn);
        QCOMPARE(label, Vector3f(7, 7, 7));
        // The object stays hidden and keeps the resolution of a fresh, straight line, so nothing
        // of the refused arc is left on show.
        QVERIFY(!line.isVisible());
        QCOMPARE(line.vtkObjectAt(DimensionLineObject::DimensionLine)->GetVisibility(), 0);
        QCOMPARE(line.arcResolution(), 1);
    }

    void straightWhateverTheCentre()
    {
        DimensionLineObject line;
        line.setGeometry(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0),
                         Vector3f(1, 1, 0), Vector3f(0, 0, 0), Vector3f(50, -50, 0), false);
        QCOMPARE(line.arcResolution(), 1);
        vtkActor* actor = line.vtkObjectAt(DimensionLineObject::DimensionLine);
        // Brings the mapper's input up to date before its bounds are read.
        actor->GetMapper()->Update();
        const double* bounds = actor->GetMapper()->GetBounds();
        // The line runs from (0, 1, 0) to (1, 1, 0), so its lowest and highest y are both 1. A
        // bend caused by the far-off centre would pull these bounds apart.
        QCOMPARE(bounds[0], 0.0);
        QCOMPARE(bounds[1], 1.0);
        QCOMPARE(bounds[2], 1.0);
        QCOMPARE(bounds[3], 1.0);
    }
};

QTEST_GUILESS_MAIN(TestDimensionLineObject)
#include "tst_dimensionlineobject.moc"
