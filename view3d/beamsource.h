#pragma once
// What the beam drawing objects read of the scan they draw: its laws with their elements
// and element rays, the rays themselves, the coverage outline, the fan, the window and
// normal-incidence paths, and the scan's kind. The scan assembly of the 3D view answers
// it from the configuration, rebuilding a stale cache inside the getter; the objects
// only read. Paths are sound paths: points with the length from the start of the
// untrimmed path and the length of the segment that ends there.
//
//     for (int i = 0; i < source->lawCount(); ++i)
//         draw(source->lawAt(i).exitPoint);

#include "base/numeric.h"
#include "geometry/soundpath.h"

#include <QVector>

namespace hmi::view3d {

using PathPoint = hmi::geometry::tracing::PathPoint;
using PathPolyline = hmi::geometry::tracing::SoundPath;

// One element of a law as the drawing sees it.
struct BeamElementGeometry
{
    Vector3f position = Vector3f::Zero();
    // Enabled and inside the law's active range.
    bool active = false;
    // From the element into the part; empty until traced.
    PathPolyline ray;
    // Where the element's path meets the wedge's face, and the point it passes on the way.
    Vector3f pointA = Vector3f::Zero();
    Vector3f viaPoint = Vector3f::Zero();
    // The element's firing delay in microseconds; 0 when it does not fire.
    double delay = 0.0;
};

// One focal law as the drawing sees it.
struct BeamLawGeometry
{
    Vector3f exitPoint = Vector3f::Zero();
    Vector3f endPoint = Vector3f::Zero();
    QVector<BeamElementGeometry> elements;
    // The element the law is centred on; -1 without elements.
    int centerElement = -1;
    // Set for a law without an active element: its points are not drawn.
    bool hidden = false;
    // The first and last active elements; -1 when none is.
    int firstActive = -1;
    int lastActive = -1;
    // The focal point, or the exit point again for a law that is not focused.
    Vector3f pointB = Vector3f::Zero();
    // The end of the first active element's ray, once traced.
    Vector3f firstRayEnd = Vector3f::Zero();
    Vector3f origin = Vector3f::Zero();
    Vector3f pointC = Vector3f::Zero();
    // From the beam's source towards the exit point; unit length.
    Vector3f direction = Vector3f::Zero();
    // The beam's source on each probe.
    Vector3f sourcePointFirst = Vector3f::Zero();
    Vector3f sourcePointSecond = Vector3f::Zero();
    double pathLength = 0.0;
    bool focused = false;
    int pathKind = 0;
    // The law's ray in the part, refracted at its exit point: unit length, along the
    // beam's heading on the surface and the law's refracted angle from the surface's
    // normal; zero when the law gives no angle.
    Vector3f refractedDirection = Vector3f::Zero();
};

class BeamSource
{
public:
    virtual ~BeamSource() = default;

    // Index arguments are not checked: callers pass an index below the matching count
    // (0 or 1 for windowPath).
    virtual int lawCount() = 0;
    virtual BeamLawGeometry lawAt(int i) = 0;
    // The length of law i's leading segment; positive when it is drawn.
    virtual double lawPathLength(int i) = 0;
    // Where law i's leading segment starts.
    virtual Vector3f lawOrigin(int i) = 0;
    // One ray per law.
    virtual int rayCount() = 0;
    virtual PathPolyline rayAt(int i) = 0;
    // The path at normal incidence.
    virtual PathPolyline normalPath() = 0;
    // The two paths bounding the segment surface outside the coverage kinds.
    virtual PathPolyline windowPath(int i) = 0;
    // The configured coverage outline.
    virtual int edgePathCount() = 0;
    virtual PathPolyline edgePathAt(int i) = 0;
    // The fan of evenly spaced rays of the sweeping kinds.
    virtual int fanPathCount() = 0;
    virtual PathPolyline fanPathAt(int i) = 0;
    // The distance from a beam's source to its exit: cut off the rays' starts.
    virtual double scanValueB() = 0;
    // 0 turns the coverage surface off.
    virtual int coverageIndex() = 0;
    // The probe is the scan's second probe.
    virtual bool secondProbe() = 0;
    // The scan's configuration exists and passes its own check.
    virtual bool isValid() = 0;
    virtual int scanKind() = 0;

    // The kinds with drawing rules of their own.
    bool isSinglePathMode() { return scanKind() == 4; }
    bool isCoverageMode()
    {
        const int kind = scanKind();
        return kind == 4 || kind == 5 || kind == 6;
    }
    bool isSweepMode()
    {
        const int kind = scanKind();
        return kind == 5 || kind == 6;
    }
    bool isOddBeamMode()
    {
        const int kind = scanKind();
        return kind == 1 || kind == 3 || kind == 5;
    }
};

} // namespace hmi::view3d
