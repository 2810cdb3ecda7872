#include "view3d/dimensionanchorcallback_p.h"

#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>

namespace hmi::view3d {

vtkStandardNewMacro(DimensionAnchorCallback);

void DimensionAnchorCallback::Execute(vtkObject* /*caller*/, unsigned long /*eventId*/, void* /*callData*/)
{
    if (!labelActor || !transform || !anchorSource)
        return;
    const double* centre = anchorSource->GetCenter();
    transform->Update();
    // Only the turn acts on the point; the transform's position is added afterwards.
    const double point[4] = {centre[0], centre[1], centre[2], 0.0};
    double turned[4];
    transform->GetMatrix()->MultiplyPoint(point, turned);
    double position[3];
    transform->GetPosition(position);
    labelActor->SetPosition(position[0] + turned[0] + lift[0], position[1] + turned[1] + lift[1],
                           position[2] + turned[2] + lift[2]);
}

} // namespace hmi::view3d
