/*
 * Wires a plate face into an owning scene object once and then only moves it: the constructor
 * makes the outline's points and cells and hands both shapes to their mappers, and place writes
 * new corners into the same points, so the outline's cells stay valid.
 */
#include "view3d/plateparts_p.h"

#include "view3d/partprofilesupport_p.h"
#include "view3d/sceneobject.h"

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

namespace hmi::view3d {

namespace {
constexpr float plateStartHalf = 100.0f;
} // namespace

PlateParts::PlateParts(SceneObject& owner)
{
    const float s = plateStartHalf;
    surface.build(Vector3f(-s, 0, -s), Vector3f(s, 0, -s), Vector3f(s, 0, s));
    applyPlateLook(owner.addActorPart(), PlatePiece::Surface);
    owner.currentMapper()->SetInputData(surface.polyData());

    outlinePoints->SetNumberOfPoints(4);
    for (int i = 0; i < 4; ++i)
        outlinePoints->SetPoint(i, 0.0, 0.0, 0.0);
    // Five ids over four points: naming point 0 again closes the loop.
    const vtkIdType loop[5] = {0, 1, 2, 3, 0};
    outlineCells->InsertNextCell(5, loop);
    auto outline = vtkSmartPointer<vtkPolyData>::New();
    outline->SetPoints(outlinePoints);
    outline->SetLines(outlineCells);
    applyPlateLook(owner.addActorPart(), PlatePiece::Outline);
    owner.currentMapper()->SetInputData(outline);
}

void PlateParts::place(const Vector3f (&corners)[4])
{
    for (int i = 0; i < 4; ++i) {
        double p[3];
        toVtkPoint(corners[i], p);
        outlinePoints->SetPoint(i, p);
    }
    // vtkPoints::SetPoint does not raise the modified time, so without this the old outline would
    // stay drawn.
    outlinePoints->Modified();
    surface.build(corners[0], corners[1], corners[2]);
}

} // namespace hmi::view3d
