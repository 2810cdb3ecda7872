// A scan's beams rendered on a real display: a fan of sound paths with its coverage
// surface and one gate's stretch along a path. The picture is kept beside the test as
// tst_beamrender.png.

#include "beamtestsource.h"
#include "rendertestsupport.h"

#include "view3d/beamcoverageobject.h"
#include "view3d/beampathobject.h"
#include "view3d/beamrangeobject.h"

#include <vtkActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cmath>

using namespace beamtest;

namespace {

// Ten rays fanning out downwards from the origin over 60 degrees, 60 long, one law each
// with one active element at the origin.
TestBeamSource fan()
{
    TestBeamSource source;
    source.kind = 5;
    for (int i = 0; i < 10; ++i) {
        const double angle = (-30.0 + 60.0 * i / 9.0) * M_PI / 180.0;
        const Vector3f step(float(10 * std::sin(angle)), float(-10 * std::cos(angle)), 0);
        const PathPolyline ray = straightPath(Vector3f(0, 0, 0), step, 7);
        source.fans.append(ray);
        source.rays.append(ray);
        BeamLawGeometry law;
        law.elements.append({Vector3f(0, 0, 0), true, ray.mid(1)});
        law.centerElement = 0;
        source.laws.append(law);
    }
    return source;
}

struct Scene
{
    explicit Scene(TestBeamSource* source)
        : coverage(source)
        , paths(source)
        , gates(source, false)
    {
        paths.showAllBeams = true;
        GateRecord gate;
        gate.pointSetting = 4;
        gate.start = 20.0;
        gate.end = 45.0;
        gate.red = 255;
        gate.green = 51;
        gate.blue = 51;
        gates.setGates({gate});
        coverage.rebuild();
        paths.rebuild();
        gates.rebuild();
        for (hmi::view3d::SceneObject* object :
             std::initializer_list<hmi::view3d::SceneObject*>{&coverage, &paths, &gates})
            for (vtkActor* actor : object->actors())
                renderer->AddActor(actor);
        window->AddRenderer(renderer);
        window->SetSize(480, 360);
        window->OffScreenRenderingOn();
        renderer->ResetCamera();
    }

    // Pixels of a new picture that pass the test.
    template <typename Test>
    int pixels(Test test)
    {
        window->Render();
        return vtktest::countPixels(window, test);
    }

    hmi::view3d::BeamCoverageObject coverage;
    hmi::view3d::BeamPathObject paths;
    hmi::view3d::BeamRangeObject gates;
    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderWindow> window = vtkSmartPointer<vtkRenderWindow>::New();
};

// The gate's red, seen through the see-through coverage surface in front of it.
bool isGateRed(const unsigned char* p)
{
    return p[0] > 120 && p[0] > p[1] + 60 && p[0] > p[2] + 40;
}

} // namespace

class TestBeamRender : public QObject
{
    Q_OBJECT

private slots:
    void fanWithCoverageAndGate()
    {
        TestBeamSource source = fan();
        Scene scene(&source);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("tst_beamrender.png"));
        scene.window->Render();
        vtktest::writePng(scene.window, path);
        QVERIFY(QFileInfo(path).size() > 0);

        // The gate's stretch shows in its colour, which nothing else in the scene has.
        const int red = scene.pixels(isGateRed);
        scene.gates.setGates({});
        scene.gates.rebuild();
        const int withoutGate = scene.pixels(isGateRed);
        QVERIFY2(red > 40 && withoutGate < 5,
                 qPrintable(QStringLiteral("%1 red pixels, %2 without the gate").arg(red).arg(withoutGate)));

        // The surface fills the fan between the rays.
        const int withSurface = scene.pixels(vtktest::isLit);
        scene.coverage.setVisible(false);
        const int pathsOnly = scene.pixels(vtktest::isLit);
        QVERIFY2(withSurface > 4 * pathsOnly,
                 qPrintable(QStringLiteral("%1 lit pixels against %2 of the paths").arg(withSurface).arg(pathsOnly)));
    }
};

QTEST_GUILESS_MAIN(TestBeamRender)
#include "tst_beamrender.moc"
