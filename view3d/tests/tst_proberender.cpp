// One probe on a rotated wedge over a plate, shown alone with its wedge dimensions, on a
// real display. The picture is kept beside the test as tst_proberender.png.

#include "rendertestsupport.h"

#include "view3d/elementarray.h"
#include "view3d/partobject.h"
#include "view3d/probeassembly.h"
#include "view3d/wedgeshape.h"

#include "model/config/probetypes.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace documenttest;
using namespace hmi::view3d;

namespace {

// The first transmitting element's red box, seen through the wedge's side.
bool isTransmitterRed(const unsigned char* p)
{
    // The margins ask for a hue, not brightness: (180, 90, 100) passes, while light grey (200,
    // 200, 200) fails because 200 is not above 260. The bytes are promoted to int, so the sums
    // cannot wrap at 255.
    return p[0] > 120 && p[0] > p[1] + 60 && p[0] > p[2] + 40;
}

// The see-through wedge's pale blue.
bool isWedgeBlue(const unsigned char* p)
{
    return p[2] > 60 && p[2] > p[0] + 20;
}

} // namespace

// The picture is not compared with a stored one: pixels of a colour are counted with a part shown
// and again with it hidden, and the drop shows that the part drew them.
class TestProbeRender : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void probeOnAPlate()
    {
        FileNode* file = addFile();
        const QString fileId = file->objectName();
        ProbeNode* probe = nullptr;
        {
            // The edits are committed while the lock is held, and the block ends before the
            // assembly looks the probe up by name.
            ParamSysLocker locker(false);
            probe = arrayscantest::replaceWithLinearArray(file->config());
            arrayscantest::putOnRotatedWedge(probe, 2330.0, 40.0, 20.0, 5.0);
            ParamSys::commitPending();
        }
        FlatPartObject plate;
        plate.update(fileId, 60.0);
        ProbeAssembly assembly(probe->objectName(), fileId, true);
        assembly.setDimensionMode(1);
        QVERIFY(assembly.updateIfDirty());
        QVERIFY(assembly.wedgeShape());

        auto renderer = vtkSmartPointer<vtkRenderer>::New();
        auto window = vtkSmartPointer<vtkRenderWindow>::New();
        for (vtkActor* actor : plate.actors())
            renderer->AddActor(actor);
        for (vtkActor* actor : assembly.actors())
            renderer->AddActor(actor);
        window->AddRenderer(renderer);
        window->SetSize(480, 360);
        window->OffScreenRenderingOn();
        vtkCamera* camera = renderer->GetActiveCamera();
        // From above the probe's face, in front of it: the elements stand on the
        // wedge's slope in plain view.
        camera->SetFocalPoint(20, 8, -6);
        camera->SetPosition(10, 110, 60);
        camera->SetViewUp(0, 1, 0);
        // Fitting the box keeps only the viewing direction set above: the focal point moves to the
        // box's centre, (22.5, 12.5, -5), and the distance follows from its size.
        renderer->ResetCamera(-5, 50, -5, 30, -25, 15);
        // The clipping planes are taken from the visible actors again, since the box may be
        // smaller than what is drawn.
        renderer->ResetCameraClippingRange();
        window->Render();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("tst_proberender.png"));
        vtktest::writePng(window, path);
        // A missing file also has size 0, so this covers a failed write.
        QVERIFY(QFileInfo(path).size() > 0);

        const int red = vtktest::countPixels(window, isTransmitterRed);
        const int blue = vtktest::countPixels(window, isWedgeBlue);
        // Each change of visibility needs a new render before its pixels are counted.
        assembly.elements()->setVisible(false);
        window->Render();
        const int redWithoutElements = vtktest::countPixels(window, isTransmitterRed);
        assembly.elements()->setVisible(true);
        assembly.setDisplayFlags(false, true, false, false, false, false, false);
        window->Render();
        const int blueWithoutWedge = vtktest::countPixels(window, isWedgeBlue);
        // The division is in integers: with 11 red pixels, 11 / 10 is 1 and none may remain.
        QVERIFY2(red > 10 && redWithoutElements < red / 10,
                 qPrintable(QStringLiteral("%1 red pixels, %2 without the elements").arg(red).arg(redWithoutElements)));
        QVERIFY2(blue > 1000 && blueWithoutWedge < blue / 10,
                 qPrintable(QStringLiteral("%1 wedge pixels, %2 without the wedge").arg(blue).arg(blueWithoutWedge)));
    }
};

QTEST_GUILESS_MAIN(TestProbeRender)
#include "tst_proberender.moc"
