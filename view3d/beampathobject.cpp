/*
 * Draws a scan's beam paths as lines, one polyline per drawn ray. A rebuild empties the shared
 * point and line arrays, refills them from the source's laws or from its first ray, and then
 * applies the pose. Along the way it notes in m_currentElement which element the selected beam is
 * centred on.
 */
#include "view3d/beampathobject.h"

#include "view3d/beampaths_p.h"
#include "view3d/look.h"
#include "view3d/partprofileobject.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>

namespace hmi::view3d {

namespace {

// Blue paths for the first probe, green and fainter for the second, so that the two
// probes' paths of one scan stay apart where they cross.
constexpr double beamPathShade = 0.6;
constexpr double beamPathOpacity = 0.9;
constexpr double beamPathAmbient = 0.4;

} // namespace

struct BeamPathObject::Private
{
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> lines = vtkSmartPointer<vtkCellArray>::New();
};

// beamPathShade serves as a colour component for both probes and as the second probe's opacity, so
// changing it alters all of these.
Look BeamPathObject::look(bool secondProbe)
{
    Look look;
    look.colour = secondProbe ? std::array<double, 3>{0.0, 1.0, beamPathShade}
                              : std::array<double, 3>{0.0, beamPathShade, 1.0};
    look.opacity = secondProbe ? beamPathShade : beamPathOpacity;
    look.ambient = beamPathAmbient;
    look.lineWidth = 1.0f;
    return look;
}

BeamPathObject::BeamPathObject(BeamSource* source)
    : d(std::make_unique<Private>())
    , m_source(source)
{
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(d->points);
    polyData->SetLines(d->lines);
    vtkActor* actor = addTransformedActorPart();
    currentTransformFilter()->SetInputData(polyData);
    currentTransformFilter()->Update();
    // The probe role is read once here; rebuilding the geometry does not choose the look again.
    applyLook(actor, look(m_source->secondProbe()));
}

BeamPathObject::~BeamPathObject() = default;

vtkPoints* BeamPathObject::points() const
{
    return d->points;
}

vtkCellArray* BeamPathObject::lines() const
{
    return d->lines;
}

bool BeamPathObject::rebuild()
{
    buildGeometry();
    applyPose();
    return true;
}

void BeamPathObject::buildGeometry()
{
    clearPoints(d->points);
    clearCells(d->lines);
    const int n = m_source->lawCount();
    // Laws and rays have to pair up: 16 laws with 15 rays draw nothing.
    if (n != m_source->rayCount() || n == 0)
        return;
    m_currentElement = -1;
    if (m_source->isSinglePathMode()) {
        m_currentElement = 0;
        appendPolyline(d->points, d->lines, m_source->rayAt(0));
    } else {
        for (int i = 0; i < n; ++i) {
            // showAllBeams overrides the selection; with both switches off no beam is drawn.
            if (!showAllBeams && !(showSelectedBeam && i == selectedBeam))
                continue;
            const BeamLawGeometry law = m_source->lawAt(i);
            for (int j = 0; j < law.elements.size(); ++j) {
                const BeamElementGeometry& element = law.elements[j];
                if (!element.active)
                    continue;
                // Reached only for drawn beams and active elements, otherwise the value stays -1.
                // The index counts inactive elements too.
                if (i == selectedBeam && j == law.centerElement)
                    m_currentElement = j;
                // The ray is copied and the element's position put in front, so the line starts at
                // the element: a ray of 3 points is drawn with 4.
                PathPolyline path = element.ray;
                path.prepend(PathPoint{element.position, 0.0, 0.0});
                appendPolyline(d->points, d->lines, path);
            }
        }
    }
    d->points->Modified();
}

} // namespace hmi::view3d
