/*
 * Builds the curves of the leading segment surface and leaves the strip between them to the base
 * class. buildGeometry clears the old surface, picks the curves by scan kind and hands them to
 * fillSurface.
 */
#include "view3d/beamsegmentsurfaceobject.h"

#include "view3d/beampaths_p.h"
#include "view3d/look.h"

namespace hmi::view3d {

const Look& BeamSegmentSurfaceObject::segmentLook()
{
    static const Look look = [] {
        Look yellow;
        yellow.colour = {1.0, 1.0, 0.0};
        yellow.opacity = 0.4;
        yellow.ambient = 0.5;
        return yellow;
    }();
    return look;
}

BeamSegmentSurfaceObject::BeamSegmentSurfaceObject(BeamSource* source)
    : BeamCoverageObject(source)
{
    // The surface part must exist before it can take this look, so this follows the base
    // constructor.
    applyLook(vtkObjectAt(Surface), segmentLook());
}

BeamSegmentSurfaceObject::~BeamSegmentSurfaceObject() = default;

void BeamSegmentSurfaceObject::buildGeometry()
{
    clearGeometry();
    BeamSource* s = source();
    const bool coverage = s->isCoverageMode();
    // Index 0 switches the surface off for the coverage kinds only; the window paths are drawn
    // whatever it is.
    if (coverage && s->coverageIndex() == 0)
        return;
    QVector<PathPolyline> curves;
    if (coverage)
        curvesFromPaths(curves);
    else
        curvesFromConfiguration(curves);
    fillSurface(curves);
}

void BeamSegmentSurfaceObject::curvesFromConfiguration(QVector<PathPolyline>& out)
{
    out.resize(2);
    out[0] = source()->windowPath(0);
    out[1] = source()->windowPath(1);
}

void BeamSegmentSurfaceObject::curvesFromPaths(QVector<PathPolyline>& out)
{
    BeamSource* s = source();
    const int n = s->rayCount();
    // Without one ray per law the indices do not match, and the list stays as it was passed, empty
    // from buildGeometry.
    if (n != s->lawCount())
        return;
    out.resize(n);
    for (int i = 0; i < n; ++i) {
        const double reach = s->lawPathLength(i);
        // An undrawn law keeps an empty curve at its place, so its neighbours are not joined
        // across it.
        out[i].clear();
        if (!(reach > 0.0))
            continue;
        PathPolyline polyline = s->rayAt(i);
        // The origin goes in front with length 0, so the lengths must be worked out again before
        // the curve is cut at reach, which counts from the origin.
        polyline.prepend(PathPoint{s->lawOrigin(i), 0.0, 0.0});
        hmi::geometry::tracing::updatePathLengths(polyline);
        out[i] = reach <= pathEndLength(polyline) ? pathBetween(polyline, 0.0, reach) : polyline;
    }
}

} // namespace hmi::view3d
