// A probe's wedge in the scene: the band builders' arcs, the block wedge by wedge kind
// and contour, its housing and dimensions, the cylinder wedge, and which object the
// wedge and the part are drawn by.

#include "view3d/partobject.h"
#include "view3d/wedgecylinder.h"
#include "view3d/wedgeshape.h"
#include "view3d/wedgeshapeselection.h"

#include "view3d/tests/vtktestsupport.h"

#include "view3d/tests/scenetestsupport.h"
#include "model/config/partnode.h"
#include "model/config/probetypes.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCylinderSource.h>
#include <vtkPoints.h>

#include <QtTest>

#include <cmath>

using namespace documenttest;
using namespace scenetest;
using namespace hmi::view3d;

namespace {

enum Builder { BandYZ, BandXY, SideYZ, SideXY };

} // namespace

class tst_WedgeShape : public documenttest::Fixture
{
    Q_OBJECT

    QString m_fileId;

    // A 16-element linear array on a wedge of the given class in a new open file.
    ProbeNode* openProbe(const QString& wedgeClass)
    {
        FileNode* file = addFile();
        m_fileId = file->objectName();
        ParamSysLocker locker(false);
        ProbeNode* probe = arrayscantest::replaceWithLinearArray(file->config());
        if (wedgeClass == RotatedWedge::staticClassName())
            arrayscantest::putOnRotatedWedge(probe, 2330.0, 40.0, 20.0, 5.0);
        else
            probe->wedgeList()->changeElementType(probe->wedgeList()->first(), wedgeClass);
        ParamSys::commitPending();
        return probe;
    }

    void setContact(ProbeNode* probe, int partShape, int contact, double diameter)
    {
        ParamSysLocker locker(false);
        PartNode* part = static_cast<ConfigNode*>(probe->probeList()->parentParam())->part();
        part->shape()->setValue(PartEnum(partShape));
        part->radius()->setValue(diameter / 4);
        probe->wedge()->contactShape.setValue(contact);
        probe->wedge()->contactDiameter.setValue(diameter);
        ParamSys::commitPending();
        QCOMPARE(probe->wedge()->contactShape.value(), contact);
        hmi::geometry::GeometryRecord record;
        QVERIFY(sceneGeometryOf(probe, record));
    }

private slots:
    // Every arc point of the four builders lies on the circle; each call adds 44 points
    // and 21 quads; the straight edge of a side runs evenly to its end.
    void builders_data()
    {
        QTest::addColumn<int>("builder");
        QTest::addColumn<QVector<float>>("ends"); // A0..A3 and C, three floats each
        QTest::addColumn<double>("radius");
        const float s = float(std::sqrt(50.0));
        // The YZ arcs lie in the plane x = const about C, the XY ones in z = const.
        QTest::newRow("band across the width")
            << int(BandYZ) << QVector<float>{2, 0, 10, 2, 0, -10, 8, 0, 10, 8, 0, -10, 0, -10, 0} << 10.0 * std::sqrt(2.0);
        QTest::newRow("side across the width")
            << int(SideYZ) << QVector<float>{2, 0, 5, 2, 0, -5, 2, 9, 5, 2, 9, -5, 0, -5, 0} << std::sqrt(50.0);
        QTest::newRow("band along the length")
            << int(BandXY) << QVector<float>{-s, 0, 3, s, 0, 3, -s, 0, -4, s, 0, -4, 0, -s, 0} << 10.0;
        QTest::newRow("side along the length")
            << int(SideXY) << QVector<float>{-5, 0, 3, 5, 0, 3, -5, 6, 3, 5, 6, 3, 0, -5, 0} << std::sqrt(50.0);
    }
    void builders()
    {
        QFETCH(int, builder);
        QFETCH(QVector<float>, ends);
        QFETCH(double, radius);
        WedgeShape shape;
        const float* a = ends.constData();
        const float* c = a + 12;
        const int n = WedgeShape::arcSegments;
        switch (Builder(builder)) {
        case BandYZ: shape.addArcBandYZ(a, a + 3, a + 6, a + 9, c, radius, n, false); break;
        case BandXY: shape.addArcBandXY(a, a + 3, a + 6, a + 9, c, radius, n, false); break;
        case SideYZ: shape.addArcSideYZ(a, a + 3, a + 6, a + 9, c, radius, n, false); break;
        case SideXY: shape.addArcSideXY(a, a + 3, a + 6, a + 9, c, radius, n, false); break;
        }
        vtkPoints* points = shape.points();
        QCOMPARE(points->GetNumberOfPoints(), vtkIdType(44));
        const bool band = builder == BandYZ || builder == BandXY;
        const bool yz = builder == BandYZ || builder == SideYZ;
        vtkCellArray* cells = band ? shape.faceCells() : shape.sideCells();
        QCOMPARE(cells->GetNumberOfCells(), vtkIdType(n + 1));
        const Vector3f centre(c[0], c[1], c[2]);
        const auto inPlane = [yz](Vector3f v) {
            if (yz)
                v.x() = 0.0f;
            else
                v.z() = 0.0f;
            return v;
        };
        // Ids 2, 4, ... carry the first edge, 3, 5, ... the second.
        for (vtkIdType id = 2; id < 42; ++id) {
            const bool firstEdge = id % 2 == 0;
            if (!firstEdge && !band)
                continue;
            const Vector3f p = pointAt(points, id);
            QVERIFY2(std::abs(double(inPlane(p - centre).norm()) - radius) < 1e-4,
                     qPrintable(QStringLiteral("point %1 at %2").arg(id).arg(double(inPlane(p - centre).norm()))));
        }
        // The last arc points meet the edges' ends, appended after them.
        const Vector3f firstEnd = pointAt(points, 40);
        const Vector3f expectedEnd = yz ? Vector3f(a[0], a[1], a[2]) : Vector3f(a[3], a[4], a[5]);
        QVERIFY(near(firstEnd, expectedEnd, 1e-3f));
        if (!band) {
            const Vector3f straightEnd = pointAt(points, 41);
            const Vector3f end = yz ? Vector3f(a[6], a[7], a[8]) : Vector3f(a[9], a[10], a[11]);
            QVERIFY(near(straightEnd, end, 1e-3f));
        }
    }

    // A half circle's direction: without the flag it is swept the other way round.
    void halfCircle_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<float>("middleY");
        QTest::newRow("flag off") << false << 5.0f;
        QTest::newRow("flag on") << true << -5.0f;
    }
    void halfCircle()
    {
        QFETCH(bool, flag);
        QFETCH(float, middleY);
        WedgeShape shape;
        // Chord exactly 2R along x about the origin.
        const float a0[3] = {-5, 0, 0};
        const float a1[3] = {5, 0, 0};
        const float a2[3] = {-5, 0, -2};
        const float a3[3] = {5, 0, -2};
        const float c[3] = {0, 0, 0};
        shape.addArcBandXY(a0, a1, a2, a3, c, 5.0, 2, flag);
        // Point 2 is the first edge's middle point.
        const Vector3f middle = pointAt(shape.points(), 2);
        QVERIFY2(std::abs(middle.y() - middleY) < 1e-4f, qPrintable(QString::number(double(middle.y()))));
    }

    // The block wedge by wedge kind and contour: the common cells, the collapsed kinds,
    // the body of each contour.
    void shapes_data()
    {
        QTest::addColumn<QString>("wedgeClass");
        QTest::addColumn<int>("contact");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("faces");
        QTest::addColumn<int>("sides");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("collapsed");
        const QString rotated = RotatedWedge::staticClassName();
        QTest::newRow("kind 0") << ProbeSizedWedge::staticClassName() << 0 << 18 << 1 << 8 << 0 << true;
        QTest::newRow("kind 2, flat") << ZeroAngleWedge::staticClassName() << 0 << 18 << 6 << 8 << 5 << true;
        QTest::newRow("kind 1, flat") << rotated << 0 << 18 << 6 << 8 << 5 << false;
        // The model fits a wedge's contact to the part: along the length (2) on a pipe
        // of shape 1, flagged (4) on one of shape 2.
        QTest::newRow("along the length") << rotated << 2 << 18 + 3 * 44 << 4 + 21 << 10 + 42 << 4 << false;
        QTest::newRow("along the length, flagged") << rotated << 4 << 18 + 3 * 44 << 4 + 21 << 10 + 42 << 4 << false;
    }
    void shapes()
    {
        QFETCH(QString, wedgeClass);
        QFETCH(int, contact);
        QFETCH(int, points);
        QFETCH(int, faces);
        QFETCH(int, sides);
        QFETCH(int, lines);
        QFETCH(bool, collapsed);
        ProbeNode* probe = openProbe(wedgeClass);
        if (contact != 0)
            setContact(probe, contact == 2 ? 1 : 2, contact, 200.0);
        WedgeShape shape;
        shape.buildFromProbe(probe->objectName(), m_fileId);
        QCOMPARE(shape.points()->GetNumberOfPoints(), vtkIdType(points));
        QCOMPARE(shape.faceCells()->GetNumberOfCells(), vtkIdType(faces));
        QCOMPARE(shape.sideCells()->GetNumberOfCells(), vtkIdType(sides));
        QCOMPARE(shape.outlineCells()->GetNumberOfCells(), vtkIdType(lines));
        QCOMPARE(shape.isCollapsed(), collapsed);
        vtkPoints* p = shape.points();
        if (wedgeClass == ProbeSizedWedge::staticClassName()) {
            for (vtkIdType i = 0; i < 18; ++i)
                QVERIFY(near(pointAt(p, i), Vector3f::Zero(), 0.0f));
        } else if (collapsed) {
            QVERIFY(near(pointAt(p, 6), pointAt(p, 5), 0.0f));
            QVERIFY(near(pointAt(p, 7), pointAt(p, 4), 0.0f));
        }
        if (!collapsed) {
            // The wedge stands on the part: its contact face at the scene's y = 0 or
            // below (a curved face), its top above.
            QVERIFY(pointAt(p, 6).y() > 0.0f);
            // No housing height: the housing's top is its footprint.
            QVERIFY(near(pointAt(p, 10), pointAt(p, 15), 0.0f));
            QVERIFY(near(pointAt(p, 13), pointAt(p, 16), 0.0f));
        }
    }

    // A probe whose geometry does not validate (a contact the part does not take) shows
    // nothing and no dimension, however it was drawn before.
    void invalidGeometryShowsNothing()
    {
        ProbeNode* probe = openProbe(RotatedWedge::staticClassName());
        WedgeShape shape;
        shape.setDimensionMode(1);
        shape.buildFromProbe(probe->objectName(), m_fileId);
        QVERIFY(shape.points()->GetNumberOfPoints() > 0);
        {
            ParamSysLocker locker(false);
            probe->wedge()->contactShape.setValue(1);
            ParamSys::commitPending();
        }
        shape.buildFromProbe(probe->objectName(), m_fileId);
        QCOMPARE(shape.points()->GetNumberOfPoints(), vtkIdType(0));
        QCOMPARE(shape.faceCells()->GetNumberOfCells() + shape.sideCells()->GetNumberOfCells() +
                     shape.outlineCells()->GetNumberOfCells(),
                 vtkIdType(0));
        for (int i = 0; i < 5; ++i)
            QVERIFY(!shown(shape.dimensionSet(), i));
    }

    // Dimensions in mode 1: the contact face, the heights, the angle's text; a zero
    // wedge angle leaves the text out.
    void dimensions_data()
    {
        QTest::addColumn<QString>("wedgeClass");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<bool>>("visible");
        QTest::addColumn<QString>("angle");
        const QString rotated = RotatedWedge::staticClassName();
        QTest::newRow("mode 0") << rotated << 0 << QVector<bool>{false, false, false, false, false} << QString();
        QTest::newRow("mode 1") << rotated << 1 << QVector<bool>{true, true, true, true, true}
                                << QStringLiteral("36.0\u00b0");
        QTest::newRow("mode 1, zero angle") << ZeroAngleWedge::staticClassName() << 1
                                            << QVector<bool>{true, true, true, false, false} << QString();
    }
    void dimensions()
    {
        QFETCH(QString, wedgeClass);
        QFETCH(int, mode);
        QFETCH(QVector<bool>, visible);
        QFETCH(QString, angle);
        ProbeNode* probe = openProbe(wedgeClass);
        WedgeShape shape;
        shape.setDimensionMode(mode);
        shape.buildFromProbe(probe->objectName(), m_fileId);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(shown(shape.dimensionSet(), i) == visible[i], qPrintable(QString::number(i)));
        if (!angle.isEmpty())
            QCOMPARE(shape.dimensionSet()->entryText(4), angle);
        // A second build does not pile cells up.
        const vtkIdType faces = shape.faceCells()->GetNumberOfCells();
        shape.buildFromProbe(probe->objectName(), m_fileId);
        QCOMPARE(shape.faceCells()->GetNumberOfCells(), faces);
    }

    // The footprint's direction by the elements' order along the first axis.
    void elementsRunForward()
    {
        hmi::geometry::GeometryRecord record;
        QVERIFY(!hmi::view3d::elementsRunForward(record));
        record.elements.resize(1);
        QVERIFY(hmi::view3d::elementsRunForward(record));
        record.elements.resize(2);
        record.elements[0].corner1 = {0, 0, 0};
        record.elements[1].corner2 = {2, 0, 0};
        QVERIFY(hmi::view3d::elementsRunForward(record));
        record.elements[1].corner2 = {-2, 0, 0};
        QVERIFY(!hmi::view3d::elementsRunForward(record));
    }

    // The cylinder: radius D/2, height L, centred so that it touches x = 0 and z = 0;
    // mode 1 measures height and diameter, mode 0 only resizes.
    void cylinder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 1") << 1;
    }
    void cylinder()
    {
        QFETCH(int, mode);
        ProbeNode* probe = openProbe(ZeroAngleWedge::staticClassName());
        double diameter = 0.0;
        double height = 0.0;
        {
            ParamSysLocker locker(false);
            probe->wedge()->contactDiameter.setValue(24.0);
            probe->wedge()->height.setValue(15.0);
            ParamSys::commitPending();
            diameter = probe->wedge()->contactDiameter.value();
            height = probe->wedge()->height.value();
        }
        QVERIFY(diameter > 0.0);
        WedgeCylinderObject wedge;
        wedge.setDimensionMode(mode);
        wedge.buildFromProbe(probe->objectName(), m_fileId);
        vtkCylinderSource* body = wedge.cylinder();
        QCOMPARE(body->GetRadius(), diameter / 2);
        QCOMPARE(body->GetHeight(), height);
        const double* centre = body->GetCenter();
        QVERIFY(near(Vector3f(float(centre[0]), float(centre[1]), float(centre[2])),
                     Vector3f(float(diameter / 2), float(height / 2), float(-diameter / 2))));
        DimensionSet* set = wedge.dimensionSet();
        QCOMPARE(shown(set, 0), mode == 1);
        QCOMPARE(shown(set, 1), mode == 1);
        if (mode == 1) {
            QCOMPARE(set->entryText(0), QString::number(height, 'f', 2));
            QCOMPARE(set->entryText(1), QString::number(diameter, 'f', 2));
        }
    }

    // A failed lookup keeps what the cylinder showed.
    void cylinderWithoutProbe()
    {
        openProbe(ZeroAngleWedge::staticClassName());
        WedgeCylinderObject wedge;
        wedge.buildFromProbe(QStringLiteral("no such probe"), m_fileId);
        QCOMPARE(wedge.cylinder()->GetRadius(), WedgeCylinderObject::initialRadius);
    }

    // The ten wedge shape kinds: matching shapes for the modifier variants, nothing for
    // kind 0 and beyond 9.
    void shapeKinds()
    {
        QCOMPARE(createWedgeShape(0), std::unique_ptr<WedgeObject>());
        QCOMPARE(createWedgeShape(10), std::unique_ptr<WedgeObject>());
        QCOMPARE(createWedgeShape(-1), std::unique_ptr<WedgeObject>());
        for (int base : {1, 4, 7}) {
            const bool cylinder = base == 4;
            for (int kind = base; kind < base + 3; ++kind) {
                std::unique_ptr<WedgeObject> object = createWedgeShape(kind);
                QVERIFY(object);
                QCOMPARE(dynamic_cast<WedgeCylinderObject*>(object.get()) != nullptr, cylinder);
                QCOMPARE(dynamic_cast<WedgeShape*>(object.get()) != nullptr, !cylinder);
            }
        }
    }

    // The classification by wedge kind and contact shape.
    void classify_data()
    {
        QTest::addColumn<QString>("wedgeClass");
        QTest::addColumn<int>("contact");
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 0 whatever the contact") << ProbeSizedWedge::staticClassName() << 3 << 0;
        QTest::newRow("rotated, flat") << RotatedWedge::staticClassName() << 0 << 1;
        QTest::newRow("rotated, 2") << RotatedWedge::staticClassName() << 2 << 3;
        QTest::newRow("rotated, 4") << RotatedWedge::staticClassName() << 4 << 3;
        QTest::newRow("zero angle on an array") << ZeroAngleWedge::staticClassName() << 0 << 7;
        QTest::newRow("zero angle on an array, 2") << ZeroAngleWedge::staticClassName() << 2 << 9;
        QTest::newRow("zero angle on an array, 4") << ZeroAngleWedge::staticClassName() << 4 << 9;
    }
    void classify()
    {
        QFETCH(QString, wedgeClass);
        QFETCH(int, contact);
        QFETCH(int, kind);
        ProbeNode* probe = openProbe(wedgeClass);
        if (contact != 0)
            setContact(probe, contact == 2 ? 1 : 2, contact, 200.0);
        int classified = -1;
        classifyWedge(classified, probe);
        QCOMPARE(classified, kind);
    }

    // The part's shape picks its body; other shapes keep the default.
    void partBodies_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("kind");
        QTest::newRow("flat") << 0 << flatPartKind;
        QTest::newRow("curved 1") << 1 << curvedPartKind;
        QTest::newRow("curved 2") << 2 << curvedPartKind;
    }
    void partBodies()
    {
        QFETCH(int, shape);
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        {
            ParamSysLocker locker(false);
            config->part()->shape()->setValue(PartEnum(shape));
            ParamSys::commitPending();
        }
        int chosen = 0;
        defaultPartKind(chosen);
        partKind(chosen, config->part());
        QCOMPARE(chosen, kind);
        std::unique_ptr<PartObject> body = createPartBody(chosen);
        QCOMPARE(dynamic_cast<CurvedPartObject*>(body.get()) != nullptr, kind == curvedPartKind);
        QCOMPARE(dynamic_cast<FlatPartObject*>(body.get()) != nullptr, kind == flatPartKind);
        QVERIFY(!createPartBody(0));
    }
};

QTEST_GUILESS_MAIN(tst_WedgeShape)
#include "tst_wedgeshape.moc"
