/*
 * Draws the exit and end points of a scan's laws as coloured markers. The constructor wires one
 * set of points, vertices and colours into a poly data once; after that buildGeometry refills the
 * same arrays in place, so the pipeline never needs new input. rebuild reads the laws from the
 * source and then applies the pose.
 */
#include "view3d/beampointobject.h"

#include "view3d/beampaths_p.h"
#include "view3d/look.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>

namespace hmi::view3d {

namespace {

constexpr double beamPointOpacity = 1.0;
constexpr double beamPointAmbient = 0.6;

// Adds a point, its id and its colour together. The colours are point data, matched by index, so a
// point added without a colour would shift the colours of those after it.
void beamPointAppend(vtkPoints* points, vtkUnsignedCharArray* colours, vtkIdList* ids, const Vector3f& p,
                     const std::array<unsigned char, 3>& colour)
{
    ids->InsertNextId(points->InsertNextPoint(double(p.x()), double(p.y()), double(p.z())));
    colours->InsertNextTypedTuple(colour.data());
}

} // namespace

struct BeamPointObject::Private
{
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> vertices = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkUnsignedCharArray> colours = vtkSmartPointer<vtkUnsignedCharArray>::New();
};

BeamPointObject::BeamPointObject(BeamSource* source)
    : d(std::make_unique<Private>())
    , m_source(source)
{
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(d->points);
    polyData->SetVerts(d->vertices);
    // Set before a tuple goes in: InsertNextTypedTuple reads as many values as the array has
    // components.
    d->colours->SetNumberOfComponents(3);
    d->colours->SetName("marks");
    polyData->GetPointData()->SetScalars(d->colours);
    vtkActor* actor = addTransformedActorPart();
    currentTransformFilter()->SetInputData(polyData);
    currentTransformFilter()->Update();
    Look look;
    look.colour = {1.0, 1.0, 0.0};
    look.opacity = beamPointOpacity;
    look.ambient = beamPointAmbient;
    applyLook(actor, look);
    actor->GetProperty()->SetPointSize(pointSize);
}

BeamPointObject::~BeamPointObject() = default;

vtkPoints* BeamPointObject::points() const
{
    return d->points;
}

vtkCellArray* BeamPointObject::vertices() const
{
    return d->vertices;
}

vtkUnsignedCharArray* BeamPointObject::pointColours() const
{
    return d->colours;
}

bool BeamPointObject::rebuild()
{
    buildGeometry();
    applyPose();
    return true;
}

void BeamPointObject::buildGeometry()
{
    clearPoints(d->points);
    clearCells(d->vertices);
    d->colours->Reset();
    d->colours->Modified();
    const int n = m_source->lawCount();
    // The arrays are already empty here, so a scan without laws also removes the old markers.
    if (n == 0)
        return;
    auto ids = vtkSmartPointer<vtkIdList>::New();
    // Room for the most a scan can need, two markers per law; hidden laws and coinciding points
    // use less.
    ids->Allocate(2 * vtkIdType(n));
    for (int i = 0; i < n; ++i) {
        const BeamLawGeometry law = m_source->lawAt(i);
        if (law.hidden)
            continue;
        beamPointAppend(d->points, d->colours, ids, law.exitPoint, exitColour);
        // An exact comparison: when both points coincide only the exit marker is added, so the end
        // colour cannot cover it.
        if (law.endPoint != law.exitPoint)
            beamPointAppend(d->points, d->colours, ids, law.endPoint, endColour);
    }
    d->vertices->InsertNextCell(ids);
    // InsertNextPoint does not mark the points as changed, so this comes after the loop for the
    // pipeline to see the new ones.
    d->points->Modified();
}

} // namespace hmi::view3d
