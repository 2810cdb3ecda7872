/*
 * Draws the swept area of a scan's beams as a surface, with edge lines for the fan. A rebuild
 * empties the point and cell arrays, lets the source's mode choose which curves outline the area,
 * fills the arrays from those curves and then applies the pose. The arrays are created once and
 * shared with the poly data behind both actors, so they are refilled in place and never replaced.
 */
#include "view3d/beamcoverageobject.h"

#include "view3d/beampaths_p.h"
#include "view3d/look.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>

namespace hmi::view3d {

namespace {

// A see-through blue-grey surface with darker, more solid edges; both share the green
// and the ambient light so that they read as one object.
constexpr double coverageGreen = 0.55;
constexpr double coverageAmbient = 0.5;

Look coverageLook(double red, double blue, double opacity, float lineWidth)
{
    Look look;
    look.colour = {red, coverageGreen, blue};
    look.opacity = opacity;
    look.ambient = coverageAmbient;
    look.lineWidth = lineWidth;
    return look;
}

// The poly data holds references to the arrays, not copies, which is why later refills reach the
// actors without setting the input again.
vtkSmartPointer<vtkPolyData> coveragePolyData(vtkPoints* points, vtkCellArray* cells, bool polygons)
{
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    if (polygons)
        polyData->SetPolys(cells);
    else
        polyData->SetLines(cells);
    return polyData;
}

} // namespace

struct BeamCoverageObject::Private
{
    vtkSmartPointer<vtkPoints> surfacePoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> surfaceQuads = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkPoints> edgePoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> edgeLines = vtkSmartPointer<vtkCellArray>::New();
};

const Look& BeamCoverageObject::surfaceLook()
{
    static const Look look = coverageLook(0.45, 0.85, 0.35, 1.0f);
    return look;
}

const Look& BeamCoverageObject::edgeLook()
{
    static const Look look = coverageLook(0.2, 0.6, 0.8, 3.0f);
    return look;
}

BeamCoverageObject::BeamCoverageObject(BeamSource* source)
    : d(std::make_unique<Private>())
    , m_source(source)
{
    // The surface is added before the edges to match the order of the Part enum. Each input is set
    // before the next part is added, because currentTransformFilter() is asked for without naming
    // a part.
    vtkActor* surface = addTransformedActorPart();
    currentTransformFilter()->SetInputData(coveragePolyData(d->surfacePoints, d->surfaceQuads, true));
    currentTransformFilter()->Update();
    applyLook(surface, surfaceLook());
    vtkActor* edges = addTransformedActorPart();
    currentTransformFilter()->SetInputData(coveragePolyData(d->edgePoints, d->edgeLines, false));
    currentTransformFilter()->Update();
    applyLook(edges, edgeLook());
}

BeamCoverageObject::~BeamCoverageObject() = default;

vtkPoints* BeamCoverageObject::surfacePoints() const
{
    return d->surfacePoints;
}

vtkCellArray* BeamCoverageObject::surfaceQuads() const
{
    return d->surfaceQuads;
}

vtkPoints* BeamCoverageObject::edgePoints() const
{
    return d->edgePoints;
}

vtkCellArray* BeamCoverageObject::edgeLines() const
{
    return d->edgeLines;
}

bool BeamCoverageObject::rebuild()
{
    buildGeometry();
    applyPose();
    return true;
}

void BeamCoverageObject::clearGeometry()
{
    clearPoints(d->surfacePoints);
    clearCells(d->surfaceQuads);
    clearPoints(d->edgePoints);
    clearCells(d->edgeLines);
}

void BeamCoverageObject::fillSurface(const QVector<PathPolyline>& curves)
{
    appendQuadStrip(d->surfacePoints, d->surfaceQuads, curves);
    // Moves the points' time stamp on, so that the pipeline takes up the refilled array at its
    // next update.
    d->surfacePoints->Modified();
}

void BeamCoverageObject::buildGeometry()
{
    // Clearing comes first, so each early return below leaves an empty object instead of the
    // previous geometry.
    clearGeometry();
    // Index 0 hides the area in coverage mode only; in other modes the index is not looked at.
    if (m_source->isCoverageMode() && m_source->coverageIndex() == 0)
        return;
    if (m_source->secondProbe())
        return;
    QVector<PathPolyline> curves;
    // The order matters: single-path mode wins over sweep mode, and isValid() is asked only for
    // the configured outline. The curve methods are virtual, so a derived class can change the
    // curves and keep this choice.
    if (m_source->isSinglePathMode())
        curvesFromPaths(curves);
    else if (m_source->isSweepMode())
        curvesFromSweep(curves);
    else if (m_source->isValid())
        curvesFromConfiguration(curves);
    else
        return;
    fillSurface(curves);
}

void BeamCoverageObject::curvesFromConfiguration(QVector<PathPolyline>& out)
{
    const int count = m_source->edgePathCount();
    if (count == 0)
        return;
    // An outline of one curve spans no area: it stays a lone curve.
    const int used = std::min(count, 2);
    // Curves past the second are ignored: a count of 5 gives 2 curves, a count of 1 gives 1.
    out.resize(used);
    for (int i = 0; i < used; ++i)
        out[i] = m_source->edgePathAt(i);
}

void BeamCoverageObject::curvesFromPaths(QVector<PathPolyline>& out)
{
    const int n = m_source->rayCount();
    const double trim = m_source->scanValueB();
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out[i] = trimmedPath(m_source->rayAt(i), trim);
}

void BeamCoverageObject::curvesFromSweep(QVector<PathPolyline>& out)
{
    // All or nothing: 9 fan paths leave both the surface and the edges empty, while 12 use the
    // first ten.
    if (m_source->fanPathCount() < sweepCurveCount)
        return;
    out.resize(sweepCurveCount);
    for (int i = 0; i < sweepCurveCount; ++i)
        out[i] = m_source->fanPathAt(i);
    // The edges go straight into the object's arrays, not through out, so this relies on
    // clearGeometry() having run; a second call without it would add the edges twice. Both indices
    // fit because out was just resized to ten.
    for (const int edge : {firstEdgeCurve, lastEdgeCurve})
        appendPolyline(d->edgePoints, d->edgeLines, out[edge]);
    d->edgePoints->Modified();
}

} // namespace hmi::view3d
