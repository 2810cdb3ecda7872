/*
 * Turns mouse drags and wheel steps into camera moves on the renderer under the pointer.
 * OnMouseMove acts on the interaction state, sending drags to Rotate, while the wheel goes through
 * wheelZoom to ZoomByFactor. Both paths end by rendering the window. The azimuth hold is one value
 * for all views, so a drag in one view carries on from what another left.
 */
#include "view3d/camerastyle.h"

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>
#include <cstdlib>

namespace hmi::view3d {

vtkStandardNewMacro(TerrainCameraStyle)
vtkStandardNewMacro(ViewTerrainCameraStyle)

namespace {
// Shared by every view and every style; GUI thread only.
double g_azimuthHold = 0.0;
} // namespace

double TerrainCameraStyle::azimuthHold()
{
    return g_azimuthHold;
}

void TerrainCameraStyle::setAzimuthHold(double hold)
{
    g_azimuthHold = hold;
}

// A factor above 1 zooms in. A parallel scale of 100 with factor 2 becomes 50; the camera stays
// put, so the clipping range needs no reset. In perspective Dolly moves the camera, and the range
// must follow.
void TerrainCameraStyle::ZoomByFactor(double factor)
{
    if (!CurrentRenderer)
        return;
    vtkCamera* camera = CurrentRenderer->GetActiveCamera();
    if (camera->GetParallelProjection()) {
        camera->SetParallelScale(camera->GetParallelScale() / factor);
    } else {
        camera->Dolly(factor);
        if (AutoAdjustCameraClippingRange)
            CurrentRenderer->ResetCameraClippingRange();
    }
    if (Interactor->GetLightFollowCamera())
        CurrentRenderer->UpdateLightsGeometryToFollowCamera();
    Interactor->Render();
}

void TerrainCameraStyle::OnMouseMove()
{
    const int x = Interactor->GetEventPosition()[0];
    const int y = Interactor->GetEventPosition()[1];
    switch (State) {
    case VTKIS_ROTATE:
    // A pan drag turns the camera just as a rotate drag does.
    case VTKIS_PAN:
        FindPokedRenderer(x, y);
        Rotate();
        InvokeEvent(vtkCommand::InteractionEvent, nullptr);
        break;
    case VTKIS_DOLLY:
        FindPokedRenderer(x, y);
        // Factor 1 leaves the zoom as it is: a dolly drag only renders again and sends its event.
        ZoomByFactor(1.0);
        InvokeEvent(vtkCommand::InteractionEvent, nullptr);
        break;
    default:
        break;
    }
}

void TerrainCameraStyle::OnMouseWheelForward()
{
    wheelZoom(wheelForward);
}

void TerrainCameraStyle::OnMouseWheelBackward()
{
    wheelZoom(wheelBackward);
}

void TerrainCameraStyle::wheelZoom(double coefficient)
{
    FindPokedRenderer(Interactor->GetEventPosition()[0], Interactor->GetEventPosition()[1]);
    if (!CurrentRenderer)
        return;
    StartDolly();
    const double step = coefficient * MotionFactor * wheelShare * MouseWheelMotionFactor;
    // The step is an exponent, so successive wheel steps multiply and each changes the view by the
    // same proportion at any zoom.
    ZoomByFactor(std::pow(zoomBase, step));
    EndDolly();
    ReleaseFocus();
}

void TerrainCameraStyle::Rotate()
{
    if (!CurrentRenderer)
        return;
    const int dx = Interactor->GetLastEventPosition()[0] - Interactor->GetEventPosition()[0];
    const int dy = Interactor->GetLastEventPosition()[1] - Interactor->GetEventPosition()[1];
    const int* size = CurrentRenderer->GetRenderWindow()->GetSize();
    // A hidden or collapsed view has no extent to measure a drag by: no turn at all,
    // rather than an infinite or NaN one.
    if (size[0] <= 0 || size[1] <= 0)
        return;
    // A drag across the full width or height gives dragScale degrees, whatever the size of the
    // view.
    double a = double(dx) / size[0] * double(dragScale);
    double e = double(dy) / size[1] * double(dragScale);
    if (Interactor->GetShiftKey()) {
        // With Shift only the larger movement counts; a tie goes to the horizontal one.
        if (std::abs(dx) >= std::abs(dy))
            e = 0.0;
        else
            a = 0.0;
    }

    vtkCamera* camera = CurrentRenderer->GetActiveCamera();
    const double ox = camera->GetOrientation()[0];
    const double oy = camera->GetOrientation()[1];
    const double low = double(holdLow);
    const double high = double(holdHigh);
    // The angle the view would have after this move and those already held back. From oy 0 and
    // hold 0, a move of 0.5 gives -0.5; inside the band the 0.5 goes into the hold and the camera
    // turns by oy, here 0, so it stands still.
    const double held = oy - (g_azimuthHold + a);
    if (a != 0.0 && low < held && held < high) {
        g_azimuthHold += a;
        camera->Azimuth(oy);
    } else {
        // A move that is not held starts the count from zero again.
        g_azimuthHold = 0.0;
        const double turned = a - oy;
        if (low < turned && turned < high)
            camera->Azimuth(a < 0.0 ? low - oy : high - oy);
        else
            camera->Azimuth(a);
    }

    double direction[3];
    double up[3];
    camera->GetDirectionOfProjection(direction);
    camera->GetViewUp(up);
    vtkMath::Normalize(direction);
    vtkMath::Normalize(up);
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the limits.
    const double angle = vtkMath::DegreesFromRadians(std::acos(std::max(-1.0, std::min(1.0, vtkMath::Dot(direction, up)))));
    // A step past a tilt limit is dropped whole, not shortened. Otherwise a tilt ending within 1
    // degree of level snaps to it: ox 0.6 and e -0.2 would give 0.4, so e becomes -0.6. A move
    // without tilt is left alone.
    if (angle + e > double(tiltHighest) || angle + e < double(tiltLowest))
        e = 0.0;
    else if (-1.0 < ox + e && ox + e < 1.0 && e != 0.0)
        e = -ox;
    camera->Elevation(e);

    if (AutoAdjustCameraClippingRange)
        CurrentRenderer->ResetCameraClippingRange();
    Interactor->Render();
}

} // namespace hmi::view3d
