/*
 * Copies a look into one actor's property; actors sharing that property change together.
 */
#include "view3d/look.h"

#include <vtkActor.h>
#include <vtkProperty.h>

namespace hmi::view3d {

void applyLook(vtkActor* actor, const Look& look)
{
    vtkProperty* property = actor->GetProperty();
    property->SetColor(look.colour[0], look.colour[1], look.colour[2]);
    property->SetOpacity(look.opacity);
    property->SetAmbient(look.ambient);
    property->SetDiffuse(look.diffuse);
    // styleMarkedProps compares this value exactly to find labels and grey parts.
    property->SetSpecularPower(look.specularPower);
    property->SetLineWidth(look.lineWidth);
    property->SetEdgeVisibility(look.edges ? 1 : 0);
}

} // namespace hmi::view3d
