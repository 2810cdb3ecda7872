// The part objects and their skip layers over an open file's part: each layer at its
// depth, every second one mirrored, the profile class chosen by the feature's kind, the
// plate's outline and grid, the pipe wall placed and turned the same however often it is
// rebuilt, and a failed lookup that leaves the part as it was.

#include "profiletestsupport.h"
#include "vtktestsupport.h"

#include "base/logger.h"
#include "view3d/arcprofileobject.h"
#include "view3d/dimensionset.h"
#include "view3d/partobject.h"
#include "view3d/partskiplayer.h"
#include "view3d/polygonprofileobject.h"
#include "view3d/scenemarkers.h"

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <QtTest>

#include <cmath>

using namespace profiletest;
using namespace hmi::view3d;

namespace {

bool near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    return (a - b).norm() < tolerance;
}

QString text(const Vector3f& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(v.x())).arg(double(v.y())).arg(double(v.z()));
}

Vector3f pointAt(vtkPoints* points, vtkIdType i)
{
    const double* p = points->GetPoint(i);
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}

// Where the actor puts a point of its input.
Vector3f placed(vtkActor* actor, const Vector3f& p)
{
    const double in[4] = {double(p.x()), double(p.y()), double(p.z()), 1.0};
    double out[4];
    actor->GetMatrix()->MultiplyPoint(in, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}

// Where the actor turns a direction of its input.
Vector3f turned(vtkActor* actor, const Vector3f& v)
{
    return placed(actor, v) - placed(actor, Vector3f::Zero());
}

QVector<double> matrixOf(vtkActor* actor)
{
    QVector<double> values;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values.append(actor->GetMatrix()->GetElement(r, c));
    return values;
}

// A pipe of diameter 200 and wall 12, on its outer or inner wall, scanned along or
// around, with a feature of the kind.
QString openPipe(bool inner, int side, int shapeOption, int kind = 0)
{
    const QString fileId = openFile(12.0, kind);
    ParamSysLocker locker;
    PartNode* part = partOf(fileId);
    part->shape()->setValue(hmi::param::PartEnum(inner ? 2 : 1));
    static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(200.0);
    part->thickness()->setValue(12.0);
    part->currentItem()->side.setValue(side);
    part->childAs<ShapeOptionLeaf>(PartDefinitions::ShapeOption)->setValue(hmi::param::PartFlagEnum(shapeOption));
    return fileId;
}

} // namespace

class TestPartObjects : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::Fixture::initTestCase();
        setLogLevel(LogCritical + 1); // the unknown file below is logged on purpose
    }

    // Layer i's bottom at y = -i t over the part's section; its profiles down by the
    // even part of i thicknesses and turned half about y and z per layer past the first.
    void skipLayerPlacement_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("down");
        QTest::addColumn<float>("turn");
        QTest::newRow("layer 1") << 1 << 0.0f << 0.0f;
        QTest::newRow("layer 2") << 2 << 20.0f << -180.0f;
        QTest::newRow("layer 3") << 3 << 20.0f << -360.0f;
        QTest::newRow("layer 4") << 4 << 40.0f << -540.0f;
    }
    void skipLayerPlacement()
    {
        QFETCH(int, index);
        QFETCH(float, down);
        QFETCH(float, turn);
        const QString fileId = openFile(10.0, 2);
        PartDimensions dims;
        dims.thickness = 10.0;
        dims.backZ = 50.0;
        dims.frontZ = -50.0;
        PartSkipLayer layer;
        layer.setGeometry(dims, index);
        const float y = -10.0f * float(index);
        const Vector3f corners[4] = {{-50, y, -50}, {50, y, -50}, {50, y, 50}, {-50, y, 50}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(pointAt(layer.outlinePoints(), i), corners[i]), qPrintable(text(pointAt(layer.outlinePoints(), i))));
        vtkPoints* grid = layer.surfacePolyData()->GetPoints();
        QCOMPARE(grid->GetNumberOfPoints(), vtkIdType(49));
        for (vtkIdType i = 0; i < grid->GetNumberOfPoints(); ++i)
            QCOMPARE(pointAt(grid, i).y(), y);
        // Twice: the new pair takes the layer's place once, not on top of the old one's.
        for (int round = 0; round < 2; ++round) {
            layer.updateProfiles(fileId);
            for (PartProfileObject* profile : {layer.plainProfile(), layer.widenedProfile()}) {
                QVERIFY(dynamic_cast<PolygonProfileObject*>(profile));
                QCOMPARE(profile->position(), Vector3f(0, -down, 0));
                QCOMPARE(profile->rotation(), Vector3f(0, turn, turn));
            }
        }
        QCOMPARE(layer.widenedProfile()->side(), 0.0); // the weld cap's default length
    }

    // The feature's kind chooses the profile class; kind 0 draws none.
    void skipLayerProfileClass_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected"); // 0 none, 1 arc, 2 polygon
        for (int kind = 0; kind <= 6; ++kind)
            QTest::addRow("kind %d", kind) << kind << (kind == 0 ? 0 : kind >= 4 ? 1 : 2);
    }
    void skipLayerProfileClass()
    {
        QFETCH(int, kind);
        QFETCH(int, expected);
        const QString fileId = openFile(10.0, kind);
        PartSkipLayer layer;
        layer.setGeometry(PartDimensions{}, 1);
        const int ownActors = layer.actors().size();
        layer.updateProfiles(fileId);
        for (PartProfileObject* profile : {layer.plainProfile(), layer.widenedProfile()}) {
            const int found = dynamic_cast<ArcProfileObject*>(profile) ? 1
                : dynamic_cast<PolygonProfileObject*>(profile)        ? 2
                                                                       : 0;
            QCOMPARE(found, expected);
        }
        const int profileActors = expected == 0 ? 0 : expected == 1 ? 4 : 2;
        QCOMPARE(layer.actors().size(), ownActors + 2 * profileActors);
    }

    // Layer 2's profile, put in place by its actor, is layer 1's mirrored about the
    // bottom of the part y = -t (with z reversed: the half turn about x swaps the section's
    // ends, which lie symmetric about z = 0).
    void secondLayerMirrorsTheFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("straight flanks") << 1;
        QTest::newRow("arc flanks") << 5;
    }
    void secondLayerMirrorsTheFirst()
    {
        QFETCH(int, kind);
        const double t = 25.0;
        const QString fileId = openFile(t, kind);
        FlatPartObject plate;
        plate.setSkipCount(2);
        plate.update(fileId, 40.0);
        plate.updateProfiles(fileId);
        QCOMPARE(plate.skipLayerCount(), 2);
        PartProfileObject* first = plate.skipLayer(0)->plainProfile();
        PartProfileObject* second = plate.skipLayer(1)->plainProfile();
        vtkActor* firstActor = first->vtkObjectAt(0);
        vtkActor* secondActor = second->vtkObjectAt(0);
        QVERIFY(first->points()->GetNumberOfPoints() > 0);
        for (vtkIdType i = 0; i < first->points()->GetNumberOfPoints(); ++i) {
            const Vector3f p = placed(firstActor, pointAt(first->points(), i));
            const Vector3f mirror(p.x(), float(-2.0 * t) - p.y(), -p.z());
            const Vector3f q = placed(secondActor, pointAt(second->points(), i));
            QVERIFY2(near(q, mirror), qPrintable(QStringLiteral("point %1: %2 for %3").arg(i).arg(text(q), text(mirror))));
            // Layer 1 lies in the part, layer 2 below it.
            QVERIFY(p.y() <= 1e-4f && p.y() >= float(-t) - 1e-4f);
        }
    }

    // The plate's top: outline and a 6 by 6 grid over [-H, H] at y = 0 (at least the
    // minimum half length), and each layer's bottom i thicknesses down.
    void plateOutlineAndGrid_data()
    {
        QTest::addColumn<double>("halfLength");
        QTest::addColumn<float>("drawn");
        QTest::newRow("30") << 30.0 << 30.0f;
        QTest::newRow("below the minimum") << 2.0 << float(PartObject::minimumHalfLength);
    }
    void plateOutlineAndGrid()
    {
        QFETCH(double, halfLength);
        QFETCH(float, drawn);
        const QString fileId = openFile(8.0, 0);
        FlatPartObject plate;
        plate.setSkipCount(3);
        plate.setDimensionMode(1);
        plate.update(fileId, halfLength);
        const float h = drawn;
        const Vector3f corners[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(pointAt(plate.outlinePoints(), i), corners[i]), qPrintable(text(pointAt(plate.outlinePoints(), i))));
        vtkPoints* grid = plate.surfacePolyData()->GetPoints();
        QCOMPARE(grid->GetNumberOfPoints(), vtkIdType(49));
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) {
                const Vector3f expected(-h + float(i) * h / 3.0f, 0.0f, -h + float(j) * h / 3.0f);
                QVERIFY(near(pointAt(grid, 7 * i + j), expected));
            }
        QCOMPARE(plate.skipLayerCount(), 3);
        for (int layer = 1; layer <= 3; ++layer) {
            PartSkipLayer* skip = plate.skipLayer(layer - 1);
            const float y = -8.0f * float(layer);
            for (int i = 0; i < 4; ++i)
                QVERIFY(near(pointAt(skip->outlinePoints(), i), Vector3f(corners[i].x(), y, corners[i].z())));
            vtkPoints* bottom = skip->surfacePolyData()->GetPoints();
            for (vtkIdType i = 0; i < bottom->GetNumberOfPoints(); ++i)
                QVERIFY(near(pointAt(bottom, i), Vector3f(pointAt(grid, i).x(), y, pointAt(grid, i).z())));
        }
        // The thickness at the plate's back edge.
        QVERIFY(plate.dimensionSet()->isEntryVisible(0));
        QVERIFY(plate.dimensionSet()->entryText(0).startsWith(QLatin1String("8")));
        // Own parts, the dimension's and every layer's.
        QCOMPARE(plate.actors().size(), 3 + plate.dimensionSet()->actors().size() + 3 * 2);
        plate.setConeVisible(false);
        for (int part = 0; part < plate.partCount(); ++part)
            QVERIFY(plate.vtkObjectAt(part)->GetVisibility());
    }

    // The pipe wall touches y = 0 with its outer wall, or its inner one on a part scanned
    // from inside; its axis and the cone run along z when the feature's side is 1, along x
    // otherwise; and a second and third rebuild leave every matrix as the first.
    void pipeWallPlacedFromScratch_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("shapeOption");
        QTest::newRow("outer, along z, cone turned") << false << 1 << 0;
        QTest::newRow("outer, along x, cone turned") << false << 2 << 0;
        QTest::newRow("inner, along z") << true << 1 << 1;
        QTest::newRow("inner, along x") << true << 2 << 1;
    }
    void pipeWallPlacedFromScratch()
    {
        QFETCH(bool, inner);
        QFETCH(int, side);
        QFETCH(int, shapeOption);
        const QString fileId = openPipe(inner, side, shapeOption);
        CurvedPartObject pipe;
        pipe.update(fileId, 60.0);
        const float y = inner ? 100.0f - 12.0f : -100.0f;
        const Vector3f axis = side == 1 ? Vector3f::UnitZ() : Vector3f::UnitX();
        QVector<QVector<double>> first;
        for (int part = 1; part <= 3; ++part) {
            vtkActor* actor = pipe.vtkObjectAt(part);
            QVERIFY2(near(placed(actor, Vector3f::Zero()), Vector3f(0, y, 0)), qPrintable(text(placed(actor, Vector3f::Zero()))));
            first.append(matrixOf(actor));
        }
        // The cylinders' axis is y in their source, the cone's x.
        for (int part = 1; part <= 2; ++part)
            QVERIFY2(std::abs(turned(pipe.vtkObjectAt(part), Vector3f::UnitY()).dot(axis)) > 0.9999f,
                     qPrintable(text(turned(pipe.vtkObjectAt(part), Vector3f::UnitY()))));
        QVERIFY2(std::abs(turned(pipe.vtkObjectAt(3), Vector3f::UnitX()).dot(axis)) > 0.9999f,
                 qPrintable(text(turned(pipe.vtkObjectAt(3), Vector3f::UnitX()))));
        // The scanned wall touches y = 0 and both walls span the section, -H to H.
        vtkActor* scanned = pipe.vtkObjectAt(inner ? 2 : 1);
        scanned->GetMapper()->Update();
        const double* bounds = scanned->GetBounds();
        QVERIFY2(std::abs(inner ? bounds[2] : bounds[3]) < 1e-3, qPrintable(QString::number(inner ? bounds[2] : bounds[3])));
        const int along = side == 1 ? 4 : 0;
        QVERIFY(std::abs(bounds[along] + 60.0) < 1e-3 && std::abs(bounds[along + 1] - 60.0) < 1e-3);
        pipe.rebuild();
        pipe.update(fileId, 60.0);
        for (int part = 1; part <= 3; ++part)
            QCOMPARE(matrixOf(pipe.vtkObjectAt(part)), first[part - 1]);
    }

    // The count takes effect at the next rebuild; the inner wall joins wireframe mode
    // from two layers on; hiding the part leaves the thickness shown in dimension mode 1.
    void pipeLayersAndVisibility()
    {
        const QString fileId = openPipe(false, 1, 1, 5);
        CurvedPartObject pipe;
        QVERIFY(pipe.setSkipCount(1));
        QVERIFY(!pipe.setSkipCount(1));
        pipe.setDimensionMode(1);
        pipe.update(fileId, 40.0);
        QCOMPARE(pipe.vtkObjectAt(2)->GetProperty()->GetSpecularPower(), axesMarker);
        QVERIFY(pipe.setSkipCount(2));
        QCOMPARE(pipe.skipLayerCount(), 1);
        pipe.rebuild();
        QCOMPARE(pipe.skipLayerCount(), 2);
        QCOMPARE(pipe.vtkObjectAt(2)->GetProperty()->GetSpecularPower(), 1.0);
        pipe.updateProfiles(fileId);
        // The pipe's layers keep no plate of their own but their profiles run the section.
        auto* profile = dynamic_cast<ArcProfileObject*>(pipe.skipLayer(0)->plainProfile());
        QVERIFY(profile);
        QCOMPARE(profile->points()->GetPoint(0)[2], -40.0);
        QCOMPARE(profile->points()->GetPoint(8)[2], 40.0);
        QCOMPARE(pipe.skipLayer(0)->plainProfile()->dimensionMode(), 1);
        QCOMPARE(pipe.skipLayer(1)->plainProfile()->dimensionMode(), 0);
        pipe.setWidenedProfilesVisible(false);
        QVERIFY(!pipe.skipLayer(1)->widenedProfile()->isVisible());
        QVERIFY(pipe.skipLayer(1)->plainProfile()->isVisible());
        pipe.setVisible(false);
        QVERIFY(!pipe.isVisible());
        QVERIFY(!pipe.skipLayer(0)->isVisible());
        QVERIFY(!pipe.skipLayer(0)->plainProfile()->isVisible());
        QVERIFY(pipe.dimensionSet()->isVisible());
        pipe.setConeVisible(false);
        QVERIFY(!pipe.vtkObjectAt(3)->GetVisibility());
        QVERIFY(pipe.isPartVisible(3));
    }

    // A file that is not open is logged and leaves what was drawn.
    void unknownFileKeepsThePart()
    {
        const QString fileId = openFile(8.0, 0);
        FlatPartObject plate;
        plate.setSkipCount(1);
        plate.update(fileId, 30.0);
        plate.update(QStringLiteral("no such file"), 80.0);
        QCOMPARE(plate.partDims().backZ, 30.0);
        QVERIFY(near(pointAt(plate.outlinePoints(), 2), Vector3f(30, 0, 30)));
        QCOMPARE(plate.skipLayerCount(), 1);
        CurvedPartObject pipe;
        pipe.update(QStringLiteral("no such file"), 80.0);
        QCOMPARE(pipe.partDims().backZ, 0.0);
        QCOMPARE(pipe.skipLayerCount(), 0);
    }
};

QTEST_MAIN(TestPartObjects)
#include "tst_partobjects.moc"
