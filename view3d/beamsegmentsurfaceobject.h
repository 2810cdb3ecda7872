#pragma once
// The surface the leading segments of a scan's laws span, in the 3D view: each law's
// curve runs from its origin along its ray up to its path length; outside the coverage
// kinds the surface between the two window paths. Yellow, without edge lines; it reuses
// the coverage surface's parts and quadrilateral strip.

#include "view3d/beamcoverageobject.h"

namespace hmi::view3d {

class BeamSegmentSurfaceObject : public BeamCoverageObject
{
    Q_OBJECT

public:
    explicit BeamSegmentSurfaceObject(BeamSource* source);
    ~BeamSegmentSurfaceObject() override;

    void buildGeometry() override;
    // The two window paths.
    void curvesFromConfiguration(QVector<PathPolyline>& out) override;
    // One curve per law (when there is one ray per law): the law's origin, then its ray,
    // cut at the law's path length; empty for a law whose length is not positive.
    void curvesFromPaths(QVector<PathPolyline>& out) override;

    static const Look& segmentLook();
};

} // namespace hmi::view3d
