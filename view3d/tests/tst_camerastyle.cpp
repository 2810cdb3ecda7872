// The 3D views' camera style driven through its interactor as VTK's event loop drives
// it: drags turn, the right button does not zoom, the wheel zooms by the parallel scale,
// and a window without extent turns nothing. No window is opened: the interactor is not
// enabled, so its render requests draw nothing.

#include "view3d/camerastyle.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkMath.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QtTest>

#include <array>
#include <cmath>

using hmi::view3d::TerrainCameraStyle;
using hmi::view3d::ViewTerrainCameraStyle;

namespace {

// Holds copies rather than references, so a state taken before an event stays as it was while the
// style goes on moving the live camera.
struct CameraState
{
    std::array<double, 3> position;
    std::array<double, 3> focalPoint;
    std::array<double, 3> viewUp;
    double parallelScale;
};

// Reads the camera only through its getters, so taking a state never disturbs the scene; the
// returned copy also outlives a temporary Scene.
CameraState stateOf(vtkCamera* camera)
{
    CameraState s{};
    camera->GetPosition(s.position.data());
    camera->GetFocalPoint(s.focalPoint.data());
    camera->GetViewUp(s.viewUp.data());
    s.parallelScale = camera->GetParallelScale();
    return s;
}

// The angle between the view direction and the view-up, degrees.
double tiltOf(vtkCamera* camera)
{
    // Dividing the dot product by both lengths leaves the cosine, so neither vector has to be of
    // unit length. A view-up square to the view direction gives acos(0) = 90 degrees, which is
    // where a Scene starts.
    double direction[3];
    double up[3];
    camera->GetDirectionOfProjection(direction);
    camera->GetViewUp(up);
    return std::acos(vtkMath::Dot(direction, up) / vtkMath::Norm(direction) / vtkMath::Norm(up)) * 180.0 / M_PI;
}

// Needed beside samePose: a comparison with NaN is false, so samePose would take a pose full of
// NaN for an unchanged one.
bool allFinite(const CameraState& s)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s.position[i]) || !std::isfinite(s.focalPoint[i]) || !std::isfinite(s.viewUp[i]))
            return false;
    return std::isfinite(s.parallelScale);
}

// Compares position and view-up only. The focal point and the parallel scale are left out, so a
// test that cares about the zoom under parallel projection has to compare the scale itself.
bool samePose(const CameraState& a, const CameraState& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a.position[i] - b.position[i]) > 1e-9 || std::abs(a.viewUp[i] - b.viewUp[i]) > 1e-9)
            return false;
    return true;
}

// One renderer in a window of the given size, a camera looking down -z from (0, 0, 100)
// tilted a little, so that neither orientation angle sits on a hold.
struct Scene
{
    vtkSmartPointer<vtkRenderWindow> window = vtkSmartPointer<vtkRenderWindow>::New();
    vtkSmartPointer<vtkRenderer> renderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderWindowInteractor> interactor = vtkSmartPointer<vtkRenderWindowInteractor>::New();
    vtkSmartPointer<TerrainCameraStyle> style;
    // The observer's callback writes to this member through its address, so a Scene has to stay
    // where it was built: a copy or a move would leave the callback counting in the old object.
    int interactionEvents = 0;
    int renders = 0;

    // The default argument is evaluated anew for each call, so two scenes never share a style. The
    // constructor takes over the caller's reference to whatever style it is given.
    Scene(int width, int height, bool parallel, TerrainCameraStyle* chosen = TerrainCameraStyle::New())
    {
        // New() hands out an object with a reference count of one; TakeReference adopts that
        // count, where a plain assignment would add a second one and leak the style.
        style.TakeReference(chosen);
        window->SetSize(width, height);
        window->AddRenderer(renderer);
        interactor->SetRenderWindow(window);
        // Keeps the style from resetting the clipping range after a move, so the tests see only
        // what the style does to the pose and the scale.
        style->AutoAdjustCameraClippingRangeOff();
        interactor->SetInteractorStyle(style);
        // The renderer creates its camera on this first request, so the pose can only be set from
        // here on.
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->SetPosition(0.0, 0.0, 100.0);
        camera->SetFocalPoint(0.0, 0.0, 0.0);
        camera->SetViewUp(0.0, 1.0, 0.0);
        // Elevation leaves the view-up alone, so it is no longer square to the view direction
        // until OrthogonalizeViewUp puts it right. Both turns go about the focal point, so the
        // distance stays 100.
        camera->Elevation(20.0);
        camera->Azimuth(30.0);
        camera->OrthogonalizeViewUp();
        camera->SetParallelProjection(parallel);
        camera->SetParallelScale(50.0);
        auto count = vtkSmartPointer<vtkCallbackCommand>::New();
        // The counter travels as client data because a lambda that captures nothing is the only
        // kind that converts to the plain function pointer SetCallback takes.
        count->SetClientData(&interactionEvents);
        count->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
        style->AddObserver(vtkCommand::InteractionEvent, count);
        // The hold is set through a static function and so outlasts a single scene; clearing it
        // here keeps one test's hold out of the next. A test that wants a hold must set it after
        // building its Scene.
        TerrainCameraStyle::setAzimuthHold(0.0);
    }

    vtkCamera* camera() const { return renderer->GetActiveCamera(); }

    void send(unsigned long event, int x, int y, bool shift = false)
    {
        // The position and the keys must be stored before the event is invoked, since the event
        // itself carries no data and a style asks the interactor for them. The third argument is
        // the control key, which is never down here.
        interactor->SetEventInformation(x, y, 0, shift ? 1 : 0);
        interactor->InvokeEvent(event, nullptr);
    }

    // Press at (x0, y0), one move to (x1, y1), release.
    void drag(unsigned long press, unsigned long release, int x0, int y0, int x1, int y1, bool shift = false)
    {
        // The interactor keeps the previous position as its last one whenever a new one is set.
        // The press therefore fixes the start, the move spans (x1 - x0, y1 - y0), and the release
        // at the same point adds nothing.
        send(press, x0, y0, shift);
        send(vtkCommand::MouseMoveEvent, x1, y1, shift);
        send(release, x1, y1, shift);
    }
};

} // namespace

// Each test function builds its own scenes, so camera, style and event count start afresh and the
// tests may run in any order.
class TestCameraStyle : public QObject
{
    Q_OBJECT

private slots:
    void dragsTurnTheCamera_data()
    {
        // dx and dy are the drag in pixels; turned and tilted say which of its two parts should
        // reach the camera.
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("tilted");
        QTest::newRow("horizontal") << 40 << 0 << false << true << false;
        QTest::newRow("vertical") << 0 << 30 << false << false << true;
        QTest::newRow("diagonal") << 40 << 30 << false << true << true;
        // With shift held only the larger part of the move counts: 40 against 30 drops the tilt,
        // 20 against 30 drops the turn. The tie of 30 against 30 goes to the horizontal part.
        QTest::newRow("shift keeps the wider move") << 40 << 30 << true << true << false;
        QTest::newRow("shift keeps the taller move") << 20 << 30 << true << false << true;
        QTest::newRow("shift with equal moves turns only") << 30 << 30 << true << true << false;
    }

    void dragsTurnTheCamera()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, shift);
        QFETCH(bool, turned);
        QFETCH(bool, tilted);
        Scene scene(400, 300, true);
        double directionBefore[3];
        scene.camera()->GetDirectionOfProjection(directionBefore);
        const double tiltBefore = tiltOf(scene.camera());
        scene.drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 200, 150, 200 + dx, 150 + dy, shift);
        // One move with the button down gives one interaction event; the press and the release add
        // none.
        QCOMPARE(scene.interactionEvents, 1);
        const CameraState after = stateOf(scene.camera());
        QVERIFY(allFinite(after));
        double direction[3];
        scene.camera()->GetDirectionOfProjection(direction);
        const bool tiltChanged = std::abs(tiltOf(scene.camera()) - tiltBefore) > 1e-6;
        // The direction of projection has unit length, so the distance between the two tips grows
        // with the angle between them and can serve as a measure of the turn.
        const bool moved = std::sqrt(vtkMath::Distance2BetweenPoints(direction, directionBefore)) > 1e-6;
        QCOMPARE(tiltChanged, tilted);
        // A turn about the view-up moves the view direction but keeps its tilt.
        QCOMPARE(moved && !tiltChanged, turned && !tilted);
        // In the rows that tilt, both sides of the comparison above are false. This check asks for
        // a changed view direction in all rows, the diagonal one included.
        QVERIFY(moved);
    }

    // The middle button turns exactly as the left one.
    void middleDragTurnsAsTheLeft()
    {
        Scene left(400, 300, true);
        // Only this scene gets the other style class; both drags cover the same 60 by 30 pixels in
        // windows of equal size, so the poses must agree.
        Scene middle(400, 300, true, ViewTerrainCameraStyle::New());
        left.drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 100, 100, 160, 130);
        middle.drag(vtkCommand::MiddleButtonPressEvent, vtkCommand::MiddleButtonReleaseEvent, 100, 100, 160, 130);
        QVERIFY(samePose(stateOf(left.camera()), stateOf(middle.camera())));
        // Guards the comparison above, which two cameras that had not moved at all would pass as
        // well. The untouched third scene supplies the starting pose.
        QVERIFY(!samePose(stateOf(left.camera()), stateOf(Scene(400, 300, true).camera())));
        QCOMPARE(middle.interactionEvents, 1);
    }

    // A hidden or collapsed view: its window has no extent, the drag cannot be measured.
    void windowWithoutExtentTurnsNothing_data()
    {
        // Each extent is zero once alone and once together with the other, as the two directions
        // of a drag are measured against different sides of the window.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("no width") << 0 << 300;
        QTest::newRow("no height") << 400 << 0;
        QTest::newRow("collapsed") << 0 << 0;
    }

    void windowWithoutExtentTurnsNothing()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Scene scene(width, height, true);
        const CameraState before = stateOf(scene.camera());
        scene.drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 0, 0, 25, 15);
        const CameraState after = stateOf(scene.camera());
        QVERIFY(allFinite(after));
        QVERIFY(samePose(before, after));
    }

    void rightDragDoesNotZoom()
    {
        Scene scene(400, 300, true);
        const CameraState before = stateOf(scene.camera());
        scene.send(vtkCommand::RightButtonPressEvent, 200, 150);
        scene.send(vtkCommand::MouseMoveEvent, 200, 190);
        scene.send(vtkCommand::MouseMoveEvent, 200, 230);
        scene.send(vtkCommand::RightButtonReleaseEvent, 200, 230);
        const CameraState after = stateOf(scene.camera());
        QVERIFY(samePose(before, after));
        QCOMPARE(after.parallelScale, before.parallelScale);
        // The right drag still counts as an interaction: both moves fire the event although the
        // camera stays put.
        QCOMPARE(scene.interactionEvents, 2);
    }

    // Without a press the style is in no state that would react to a move, so hovering neither
    // fires events nor turns the camera.
    void movesWithoutAButtonFireNothing()
    {
        Scene scene(400, 300, true);
        const CameraState before = stateOf(scene.camera());
        scene.send(vtkCommand::MouseMoveEvent, 10, 10);
        scene.send(vtkCommand::MouseMoveEvent, 90, 50);
        QCOMPARE(scene.interactionEvents, 0);
        QVERIFY(samePose(before, stateOf(scene.camera())));
    }

    // A step forward brings the scene closer by the factor a step backward takes back:
    // through the parallel scale under parallel projection, else the distance.
    void wheelZooms()
    {
        // Indexed as [parallel][forward], with false as 0 and true as 1: factors[1][0] is the step
        // backward under parallel projection.
        double factors[2][2] = {};
        for (bool parallel : {true, false}) {
            for (bool forward : {true, false}) {
                Scene scene(400, 300, parallel);
                const CameraState before = stateOf(scene.camera());
                const double distance = scene.camera()->GetDistance();
                scene.send(forward ? vtkCommand::MouseWheelForwardEvent : vtkCommand::MouseWheelBackwardEvent, 200, 150);
                const CameraState after = stateOf(scene.camera());
                if (parallel) {
                    // Before over after, so a value above 1 means closer: a smaller parallel scale
                    // shows less of the scene. The camera itself must not move in this mode.
                    factors[parallel][forward] = before.parallelScale / after.parallelScale;
                    QVERIFY(samePose(before, after));
                } else {
                    // The same ratio taken from the distance, again above 1 when the camera comes
                    // closer; here it is the parallel scale that must stay.
                    factors[parallel][forward] = distance / scene.camera()->GetDistance();
                    QCOMPARE(after.parallelScale, before.parallelScale);
                }
                // In and out of the dolly state within the one step.
                QCOMPARE(scene.style->GetState(), VTKIS_NONE);
            }
        }
        QVERIFY(factors[1][1] > 1.0);
        // A step in and a step out multiply to 1, so a factor f one way needs 1 / f the other way.
        // qFuzzyCompare is relative, which suits factors that are not near zero.
        QVERIFY(qFuzzyCompare(factors[1][1] * factors[1][0], 1.0));
        QVERIFY(qFuzzyCompare(factors[0][1], factors[1][1]));
        QVERIFY(qFuzzyCompare(factors[0][0], factors[1][0]));
    }

    // One notch zooms as far as one notch of VTK's own trackball style on the same camera,
    // either way and under either projection.
    void wheelNotchIsVtksOwnStep()
    {
        for (bool forward : {true, false}) {
            const unsigned long notch = forward ? vtkCommand::MouseWheelForwardEvent : vtkCommand::MouseWheelBackwardEvent;
            Scene own(400, 300, false);
            auto vtkStyle = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
            vtkStyle->AutoAdjustCameraClippingRangeOff();
            Scene reference(400, 300, false);
            // Replaces the style that the Scene constructor installed, so this scene's events go
            // to VTK's style while camera and window are set up exactly as in the other one.
            reference.interactor->SetInteractorStyle(vtkStyle);
            const double ownBefore = own.camera()->GetDistance();
            const double referenceBefore = reference.camera()->GetDistance();
            own.send(notch, 200, 150);
            reference.send(notch, 200, 150);
            const double ownFactor = ownBefore / own.camera()->GetDistance();
            const double referenceFactor = referenceBefore / reference.camera()->GetDistance();
            QVERIFY2(std::abs(ownFactor - referenceFactor) < 1e-9,
                     qPrintable(QStringLiteral("%1 against VTK's %2").arg(ownFactor).arg(referenceFactor)));

            Scene parallel(400, 300, true);
            parallel.send(notch, 200, 150);
            // 50.0 is the parallel scale a Scene starts with. The factor of the scale is held
            // against the factor of the reference's distance, so one notch looks the same under
            // both projections.
            QVERIFY(std::abs(50.0 / parallel.camera()->GetParallelScale() - referenceFactor) < 1e-9);
        }
    }

    void wheelWithoutARendererDoesNothing()
    {
        Scene scene(400, 300, true);
        // The scene's own smart pointer keeps the renderer and its camera alive, so the camera can
        // still be read after the window has let go of them.
        scene.window->RemoveRenderer(scene.renderer);
        const CameraState before = stateOf(scene.camera());
        scene.send(vtkCommand::MouseWheelForwardEvent, 200, 150);
        QCOMPARE(scene.style->GetCurrentRenderer(), static_cast<vtkRenderer*>(nullptr));
        QCOMPARE(stateOf(scene.camera()).parallelScale, before.parallelScale);
        // The style must not be left in the dolly state when there was nothing to zoom, or later
        // moves would be handled as part of a zoom.
        QCOMPARE(scene.style->GetState(), VTKIS_NONE);
    }

    // A turn without horizontal motion lets go of the hold on the horizontal turn.
    void verticalTurnReleasesTheHold()
    {
        Scene scene(400, 300, true);
        // Set after the Scene, whose constructor clears the hold; set earlier, it would be 0
        // already and the check below would show nothing.
        TerrainCameraStyle::setAzimuthHold(3.0);
        scene.drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 200, 150, 200, 170);
        QCOMPARE(TerrainCameraStyle::azimuthHold(), 0.0);
        // The first drag has cleared the hold, so it is set again. The second drag is 5 across and
        // 20 up; with shift the 5 is dropped and the turn again has no horizontal part.
        TerrainCameraStyle::setAzimuthHold(3.0);
        // The shift key takes the smaller, horizontal part of this drag away.
        scene.drag(vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent, 200, 150, 205, 170, true);
        QCOMPARE(TerrainCameraStyle::azimuthHold(), 0.0);
    }
};

// Runs the tests on a core application without GUI support, so no display is needed.
QTEST_GUILESS_MAIN(TestCameraStyle)
#include "tst_camerastyle.moc"
