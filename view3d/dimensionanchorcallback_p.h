#pragma once
// Keeps a label on a point of another object while that object is placed by a transform:
// on the observed event the label moves to the transformed point, plus an optional lift.
// Only .cpp files include this header (it brings VTK in).

#include <vtkActor.h>
#include <vtkCommand.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

namespace hmi::view3d {

class DimensionAnchorCallback : public vtkCommand
{
public:
    static DimensionAnchorCallback* New();
    vtkTypeMacro(DimensionAnchorCallback, vtkCommand)

    void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;

    vtkSmartPointer<vtkActor> labelActor;
    vtkSmartPointer<vtkTransform> transform;
    vtkSmartPointer<vtkSphereSource> anchorSource;
    double lift[3] = {0.0, 0.0, 0.0};

protected:
    DimensionAnchorCallback() = default;
};

} // namespace hmi::view3d
