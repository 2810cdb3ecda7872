/*
 * Draws a plate with two dimensions off screen and checks what only a real scene can show: that
 * the dimensions add visible pixels, that the labels turn with the camera, and that the lines do
 * not widen the framing. Scene builds plate, renderer and window; addDimensions must follow before
 * the first render, as it fills the entries, ties the camera-facing parts to the renderer's camera
 * and adds the actors. Pixel counts belong to the latest render, so a change to the scene needs
 * another Render before counting.
 */
#include "view3d/dimensionlineobject.h"
#include "view3d/dimensionset.h"

#include "rendertestsupport.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkFollower.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <array>

using namespace hmi;
using namespace hmi::view3d;

namespace {

// A 40 x 20 x 5 plate with two dimensions: its length and its width, drawn well outside it.
struct Scene
{
    // The members declared further down are ready for use here, as their initialisers run before
    // the constructor body.
    Scene()
    {
        auto cube = vtkSmartPointer<vtkCubeSource>::New();
        cube->SetBounds(0, 40, 0, 20, 0, 5);
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputConnection(cube->GetOutputPort());
        plate->SetMapper(mapper);
        plate->GetProperty()->SetColor(0.2, 0.4, 0.8);
        renderer->AddActor(plate);
        window->AddRenderer(renderer);
        window->SetSize(480, 360);
        // Has to be set before the first Render, which would otherwise open a window on the
        // screen.
        window->OffScreenRenderingOn();
    }

    // The two placements say where each label sits relative to its point; -1 stands outside the
    // codes and leaves the label on the point itself.
    void addDimensions(int placement0 = DimensionSet::Below, int placement1 = DimensionSet::RightOf)
    {
        // Both entries measure edges of the top face at z = 5. The length of 40 is drawn at y =
        // -30, the width of 20 at x = 40 + 30 = 70, so neither line is covered by the plate.
        dimensions.setLinearEntry(0, Vector3f(0, 0, 5), Vector3f(40, 0, 5), Vector3f(0, -30, 0), placement0);
        dimensions.setLinearEntry(1, Vector3f(40, 0, 5), Vector3f(40, 20, 5), Vector3f(30, 0, 0), placement1);
        for (vtkActor* actor : dimensions.actors()) {
            // As the 3D view does for every camera-facing part it shows.
            if (auto* follower = vtkFollower::SafeDownCast(actor))
                follower->SetCamera(renderer->GetActiveCamera());
            renderer->AddActor(actor);
        }
    }

    int litPixels() { return vtktest::countPixels(window, vtktest::isLit); }

    void writePng(const QString& path) { vtktest::writePng(window, path); }

    vtkSmartPointer<vtkActor> plate = vtkSmartPointer<vtkActor>::New();
    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderWindow> window = vtkSmartPointer<vtkRenderWindow>::New();
    // The count must match the entries 0 and 1 that addDimensions fills.
    DimensionSet dimensions{2};
};

void verifyFacesCamera(vtkActor* label, vtkCamera* camera)
{
    vtkMatrix4x4* m = label->GetMatrix();
    // The third column of the matrix is the label's z axis in world coordinates. Its length may
    // carry the label's scale, which is why it is divided out below.
    const std::array<double, 3> axis = {m->GetElement(0, 2), m->GetElement(1, 2), m->GetElement(2, 2)};
    const double* from = label->GetPosition();
    const double* eye = camera->GetPosition();
    std::array<double, 3> view = {eye[0] - from[0], eye[1] - from[1], eye[2] - from[2]};
    const double axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double viewLength = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
    const double cosine = (axis[0] * view[0] + axis[1] * view[1] + axis[2] * view[2]) / (axisLength * viewLength);
    QVERIFY2(cosine > 0.9999, qPrintable(QString::number(cosine)));
}

} // namespace

class TestDimensionRender : public QObject
{
    Q_OBJECT

private slots:
    void renderedAndKept()
    {
        Scene scene;
        scene.addDimensions();
        scene.renderer->ResetCamera();
        scene.window->Render();
        QVERIFY(scene.dimensions.labelActor(0)->GetVisibility());
        QVERIFY(scene.dimensions.labelActor(1)->GetVisibility());
        // Written to the working directory and left there after the test, so the picture can be
        // looked at.
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("tst_dimensionrender.png"));
        scene.writePng(path);
        QVERIFY(QFileInfo(path).size() > 0);
        const int withDimensions = scene.litPixels();
        // The same view with both entries hidden: only the plate is left.
        for (int i = 0; i < 2; ++i)
            scene.dimensions.setEntryVisible(i, false);
        // Rendered again without ResetCamera: a new framing without the labels would show the
        // plate at another size, and the two counts could no longer be compared.
        scene.window->Render();
        const int plateOnly = scene.litPixels();
        QVERIFY2(withDimensions > plateOnly, qPrintable(QStringLiteral("%1 lit pixels against %2 of the plate alone")
                                                            .arg(withDimensions)
                                                            .arg(plateOnly)));
    }

    void labelsFaceTheTurnedCamera()
    {
        Scene scene;
        scene.addDimensions();
        scene.renderer->ResetCamera();
        scene.window->Render();
        vtkCamera* camera = scene.renderer->GetActiveCamera();
        for (int i = 0; i < 2; ++i)
            verifyFacesCamera(scene.dimensions.labelActor(i), camera);
        camera->Azimuth(70);
        camera->Elevation(35);
        // Elevation leaves the view-up as it was, so it is made square to the new view direction
        // again before rendering.
        camera->OrthogonalizeViewUp();
        scene.window->Render();
        for (int i = 0; i < 2; ++i)
            verifyFacesCamera(scene.dimensions.labelActor(i), camera);
    }

    void linesAndAnchorsLeaveTheFraming()
    {
        Scene scene;
        // Labels on the dimension lines' midpoints: the text runs right and up from there.
        scene.addDimensions(-1, -1);
        // The framing takes the plate and the labels, never the dimension lines.
        std::array<double, 6> expected;
        // Starts from the plate and grows with each label. Bounds come in pairs, the minimum of
        // axis k at 2 * k and its maximum at 2 * k + 1.
        std::copy_n(scene.plate->GetBounds(), 6, expected.begin());
        for (int i = 0; i < 2; ++i) {
            const double* b = scene.dimensions.labelActor(i)->GetBounds();
            for (int k = 0; k < 3; ++k) {
                expected[2 * k] = std::min(expected[2 * k], b[2 * k]);
                expected[2 * k + 1] = std::max(expected[2 * k + 1], b[2 * k + 1]);
            }
        }
        // The ticks of the length's line reach below its label.
        vtkActor* tick = scene.dimensions.lineObject(0)->vtkObjectAt(DimensionLineObject::Tick1);
        QVERIFY(tick->GetVisibility());
        // Index 2 is the lowest y. The tick must reach clearly past the expected box; if it lay
        // inside, a framing that wrongly took in the lines would give the same numbers.
        QVERIFY(tick->GetBounds()[2] < expected[2] - 0.5);
        double bounds[6];
        // Skips props that are hidden or have their use of bounds switched off, the same rule the
        // renderer follows when it frames the scene.
        scene.renderer->ComputeVisiblePropBounds(bounds);
        for (int k = 0; k < 6; ++k)
            QVERIFY2(std::abs(bounds[k] - expected[k]) < 1e-9,
                     qPrintable(QStringLiteral("bound %1: %2 against %3").arg(k).arg(bounds[k]).arg(expected[k])));
    }
};

QTEST_GUILESS_MAIN(TestDimensionRender)
#include "tst_dimensionrender.moc"
