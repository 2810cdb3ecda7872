#pragma once
// A plate face as two parts of a scene object: a 6 by 6 grid surface (part 0 of the
// owner's) and its closed outline through four corners (part 1). The flat part draws
// its top this way and each skip layer its bottom.

#include "view3d/gridsurface.h"

#include "base/numeric.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

namespace hmi::view3d {

class SceneObject;

struct PlateParts
{
    static constexpr int gridIntervals = 6;

    // Adds the surface and the outline to owner, the surface a 200 by 200 square at
    // y = 0 and the outline collapsed to the origin until the first place.
    explicit PlateParts(SceneObject& owner);

    // The outline through the four corners in order, the grid over the square the first
    // three span.
    void place(const Vector3f (&corners)[4]);

    GridSurface surface{gridIntervals};
    vtkSmartPointer<vtkPoints> outlinePoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> outlineCells = vtkSmartPointer<vtkCellArray>::New();
};

} // namespace hmi::view3d
