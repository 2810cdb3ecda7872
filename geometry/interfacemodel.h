#pragma once
// The contact surface between a wedge and the part, as the focal-law solvers see it:
// where a ray that must leave the wedge in a given refracted direction crosses the
// surface, and where the least-time path from a point in the wedge to a point in the
// part crosses it. One kind per surface shape: a plane, a cylinder whose axis runs along
// x (axial) and one whose axis runs along y (circumferential), each cylinder ridden from
// outside (convex) or inside (concave). A model is made per law and side by
// makeInterfaceModel and held by a QSharedPointer.
//
// Coordinates are millimetres, x along the beam plane, y across it, z depth growing into
// the part; the wedge lies at negative z above the plane kind's surface z = 0.

#include "base/numeric.h"

#include <QSharedPointer>

namespace hmi::geometry {

// The speeds on both sides of the surface and the cylinder radius, read from the
// probe's set-up and the law set-up by the caller.
struct InterfaceMedia
{
    double wedgeVelocity = 0;
    double partVelocity = 0;
    double partRadius = 0;
};

enum class EntryStatus : int {
    Found = 0,
    // No entry point: the inputs give no finite path (a speed that is zero or not a
    // number, a point that is not finite).
    NotFound = 1
};

class InterfaceModel
{
public:
    virtual ~InterfaceModel();

    // The point where a ray from `origin` (in the wedge) crosses the surface so that it
    // travels along `direction` (any length) in the part, and in `tilt` the angle by which
    // the surface normal there is turned about y; the caller turns the refracted
    // direction by it. A ray that cannot refract into the direction (beyond the critical
    // angle, or a cylinder it cannot reach) gives a point that is not finite.
    virtual Vector3 traceExitPoint(Vector3 origin, const InterfaceMedia& media, const Vector3& direction,
                                   double& tilt, const Vector3& centre) const = 0;
    // Where the least-time path from `source` (wedge speed) to `target` (part speed)
    // crosses the surface; `entry` is left alone unless the answer is Found.
    virtual EntryStatus minimumTimeEntry(const Vector3& source, const InterfaceMedia& media, Vector3& entry,
                                         const Vector3& target, const Vector3& centre) const = 0;

    // The cylinder kinds refine a gridSize x gridSize table of travel times until its
    // steps (radians and millimetres) fall below the tolerance; the plane kind takes spans
    // shorter than (gridSize - 1) * tolerance as too short to search.
    int gridSize = 5;
    double tolerance = 1e-5;
};

using InterfaceModelPointer = QSharedPointer<InterfaceModel>;

// The plane z = 0.
class PlanarInterface : public InterfaceModel
{
public:
    Vector3 traceExitPoint(Vector3 origin, const InterfaceMedia& media, const Vector3& direction, double& tilt,
                           const Vector3& centre) const override;
    // Works in x and z: the caller puts source and target into one plane y = source.y.
    EntryStatus minimumTimeEntry(const Vector3& source, const InterfaceMedia& media, Vector3& entry,
                                 const Vector3& target, const Vector3& centre) const override;
};

// A cylinder of the part radius about a line through `centre`, ridden from outside
// (convex) or inside (concave); the least-time search is the same about either axis.
class CylinderInterface : public InterfaceModel
{
public:
    bool isConvex() const { return m_convex; }

    EntryStatus minimumTimeEntry(const Vector3& source, const InterfaceMedia& media, Vector3& entry,
                                 const Vector3& target, const Vector3& centre) const override;

protected:
    CylinderInterface(bool convex, bool axisAlongY) : m_convex(convex), m_axisAlongY(axisAlongY) {}

private:
    bool m_convex;
    bool m_axisAlongY;
};

// The cylinder's axis parallel to x.
class AxialCylinderInterface : public CylinderInterface
{
public:
    explicit AxialCylinderInterface(bool convex) : CylinderInterface(convex, false) {}

    Vector3 traceExitPoint(Vector3 origin, const InterfaceMedia& media, const Vector3& direction, double& tilt,
                           const Vector3& centre) const override;
};

// The cylinder's axis parallel to y.
class CircumferentialCylinderInterface : public CylinderInterface
{
public:
    explicit CircumferentialCylinderInterface(bool convex) : CylinderInterface(convex, true) {}

    Vector3 traceExitPoint(Vector3 origin, const InterfaceMedia& media, const Vector3& direction, double& tilt,
                           const Vector3& centre) const override;
};

// The model of a probe's surface shape: 0 plane, 1 axial convex, 2 circumferential
// convex, 3 axial concave, 4 circumferential concave; null for any other shape.
InterfaceModelPointer makeInterfaceModel(int surfaceShape);
// Whether makeInterfaceModel has a model for the shape.
bool isKnownSurfaceShape(int surfaceShape);

} // namespace hmi::geometry
