// Part bodies rendered on a real display: a plate with two skip layers and a
// straight-flank weld, and a pipe wall with an arc-flank weld. The pictures are kept
// beside the test as tst_partrender_plate.png and tst_partrender_pipe.png.

#include "profiletestsupport.h"
#include "rendertestsupport.h"

#include "view3d/partobject.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace profiletest;
using namespace hmi::view3d;

namespace {

// The widened profile's red, also as seen through a wall; the origin sphere's yellow
// has green as well.
bool isWeldRed(const unsigned char* p)
{
    // Red has to lead both other channels by more than 25. A dim (70, 40, 40) passes, as 70 > 65,
    // while a yellow (200, 200, 0) fails on green.
    return p[0] > 40 && p[0] > p[1] + 25 && p[0] > p[2] + 25;
}

void setCapLength(const QString& fileId, double length)
{
    ParamSysLocker locker;
    QVERIFY(static_cast<DoubleLeaf*>(partOf(fileId)->definition(PartDefinitions::PartValue3))->setValue(length));
}

// Takes the part's actors once, at construction, so the part has to be updated and its profiles
// built before a Picture is made. Later visibility changes on those same actors show at the next
// render.
struct Picture
{
    explicit Picture(PartObject& part)
    {
        for (vtkActor* actor : part.actors())
            renderer->AddActor(actor);
        window->AddRenderer(renderer);
        window->SetSize(480, 360);
        window->OffScreenRenderingOn();
        // The camera sits 65 above its focal point and 160 in front of it, so it looks down at
        // about 22 degrees. The clipping range is reset afterwards because it depends on the
        // camera's position.
        renderer->GetActiveCamera()->SetPosition(0, 40, 160);
        renderer->GetActiveCamera()->SetFocalPoint(0, -25, 0);
        renderer->ResetCameraClippingRange();
    }

    template <typename Test>
    int pixels(Test test)
    {
        // Each count renders anew, so it reflects what was shown or hidden since the last one.
        window->Render();
        return vtktest::countPixels(window, test);
    }

    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderWindow> window = vtkSmartPointer<vtkRenderWindow>::New();
};

} // namespace

class TestPartRender : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void partsWithTheirWelds_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("picture");
        QTest::newRow("plate") << false << "tst_partrender_plate.png";
        QTest::newRow("pipe wall") << true << "tst_partrender_pipe.png";
    }
    void partsWithTheirWelds()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, picture);
        const QString fileId = openFile(20.0, pipe ? 5 : 2);
        if (pipe) {
            // The lock lasts for this block only; setCapLength() below takes its own.
            ParamSysLocker locker;
            PartNode* part = partOf(fileId);
            part->shape()->setValue(hmi::param::PartEnum(1));
            QVERIFY(static_cast<DoubleLeaf*>(part->definition(PartDefinitions::Diameter))->setValue(300.0));
        }
        setCapLength(fileId, 6.0);
        std::unique_ptr<PartObject> part;
        if (pipe)
            part = std::make_unique<CurvedPartObject>();
        else
            part = std::make_unique<FlatPartObject>();
        part->setSkipCount(pipe ? 1 : 2);
        part->update(fileId, 50.0);
        // The profiles are updated after the part and before its actors are gathered for the
        // picture.
        part->updateProfiles(fileId);
        part->setConeVisible(false);
        Picture scene(*part);
        const QString path = QDir::current().absoluteFilePath(picture);
        scene.window->Render();
        vtktest::writePng(scene.window, path);
        QVERIFY(QFileInfo(path).size() > 0);

        // The widened profiles are the only red in the scene.
        const int red = scene.pixels(isWeldRed);
        part->setWidenedProfilesVisible(false);
        const int withoutWidened = scene.pixels(isWeldRed);
        // The same scene is counted twice, with only the widened profiles' visibility changed
        // between. The limit of 5 leaves room for a few stray pixels, while more than 100 shows
        // that the weld was really drawn.
        QVERIFY2(red > 100 && withoutWidened < 5,
                 qPrintable(QStringLiteral("%1 red pixels, %2 without the widened profiles").arg(red).arg(withoutWidened)));
        // Counted with the widened profiles hidden, so the lit pixels have to come from the rest
        // of the scene.
        QVERIFY(scene.pixels(vtktest::isLit) > 2000);
    }
};

QTEST_GUILESS_MAIN(TestPartRender)
#include "tst_partrender.moc"
