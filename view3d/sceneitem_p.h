#pragma once

#include "view3d/sceneitem.h"

#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

namespace hmi::view3d {

struct SceneItemPrivate
{
    vtkSmartPointer<vtkPolyDataMapper> currentMapper;
    vtkSmartPointer<vtkActor> currentActor;
};

// Turns the actor from the orientation last applied to the requested one and puts the
// pivot on the position. The undo must mirror the redo exactly: nothing else may turn
// the actor.
void sceneItemPlaceActor(vtkActor* actor, const Vector3f& position, const Vector3f& rotation,
                         const Vector3f& appliedRotation, const Vector3f& origin);

} // namespace hmi::view3d
