#include "model/state/partarclength.h"

#include "model/config/partnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "geometry/raytracer.h"
#include "base/planegeometry.h"

#include <QCoreApplication>

namespace hmi::model {

namespace {

Vector3 toDoubles(const QVector3D& v)
{
    return {double(v.x()), double(v.y()), double(v.z())};
}

using hmi::geometry::tracing::CylinderSurface;
using hmi::geometry::tracing::PlaneSurface;

Vector3 meshVector(const Vector3f& point)
{
    return toDouble3(point);
}

// The point of the cylinder's axis nearest to p: the centre of the surface's curvature there.
Vector3 axisCentre(const CylinderSurface& cylinder, const Vector3& p)
{
    const Vector3 first = meshVector(cylinder.axisPoint1);
    const Vector3 axis = meshVector(cylinder.axisPoint2) - first;
    const double length2 = axis.squaredNorm();
    if (length2 == 0.0)
        return first;
    return first + axis * ((p - first).dot(axis) / length2);
}

Vector3 surfacePosition(const WallSurface& wall, const Vector3& p)
{
    if (const auto* cylinder = dynamic_cast<const CylinderSurface*>(&wall)) {
        const Vector3 centre = axisCentre(*cylinder, p);
        const Vector3 out = p - centre;
        const double distance = out.norm();
        // The axis itself lies nowhere on the surface: it stays where it is.
        return distance > 0.0 ? Vector3(centre + out * (double(cylinder->radius) / distance)) : p;
    }
    const auto& plane = static_cast<const PlaneSurface&>(wall);
    const Vector3 normal = meshVector(plane.normal).normalized();
    return p - normal * (p - meshVector(plane.point)).dot(normal);
}

// signedArcLength (centre for the point `from`, a, b). On a plane the centre lies
// infinitely far along the wall's normal (which points into the part): the arc is the
// distance from a to b along the surface, and the sign is the limit of the cross
// product's: (b - c) x (a - c) grows as (normal x (b - a)) times the distance.
double arcAbout(const WallSurface& wall, const Vector3& from, const Vector3& a, const Vector3& b)
{
    if (const auto* cylinder = dynamic_cast<const CylinderSurface*>(&wall))
        return signedArcLengthAround3(axisCentre(*cylinder, from), a, b);
    const auto& plane = static_cast<const PlaneSurface&>(wall);
    const Vector3 normal = meshVector(plane.normal).normalized();
    const Vector3 step = b - a;
    const double along = (step - normal * step.dot(normal)).norm();
    double turn = cross2d(to2D(normal), to2D(step));
    if (turn == 0.0) {
        const Vector3 s = surfacePosition(wall, from);
        turn = cross2d(to2D(b - s), to2D(a - s));
    }
    return turn >= 0.0 ? -along : along;
}

// The scanning surface of the part of node's file: its first wall, refreshed first.
const WallSurface& scanningSurface(const hmi::param::Param* node)
{
    FileNode* file = findOwningFile(node);
    PartNode* part = file && file->config() ? file->config()->part() : nullptr;
    if (!part)
        throw Exception(QCoreApplication::translate("hmi::model::PartArcLength", "%1 lies in no file with a part")
                            .arg(node ? node->path() : QString()),
                        WrongTypeError);
    const hmi::geometry::tracing::Surfaces& walls = part->geometry()->tracer().surfaces();
    if (walls.empty() || !walls.front())
        throw Exception(QCoreApplication::translate("hmi::model::PartArcLength", "The part of %1 has no surface")
                            .arg(file->objectName()),
                        ValueError);
    return *walls.front();
}

} // namespace

double wallArcLength(const WallSurface& wall, const QVector3D& p, const QVector3D& q)
{
    const Vector3 qd = toDoubles(q);
    return arcAbout(wall, qd, surfacePosition(wall, qd), toDoubles(p));
}

double wallArcLength2(const WallSurface& wall, const QVector3D& p, const QVector3D& q)
{
    const Vector3 pd = toDoubles(p);
    return arcAbout(wall, pd, toDoubles(q), pd);
}

QVector3D partSurfacePoint(const hmi::param::Param* node, const QVector3D& p)
{
    hmi::param::ParamSysLocker locker;
    const Vector3 on = surfacePosition(scanningSurface(node), toDoubles(p));
    return QVector3D(float(on.x()), float(on.y()), float(on.z()));
}

double partArcLength(const hmi::param::Param* node, const QVector3D& p, const QVector3D& q)
{
    hmi::param::ParamSysLocker locker;
    return wallArcLength(scanningSurface(node), p, q);
}

double partArcLength2(const hmi::param::Param* node, const QVector3D& p, const QVector3D& q)
{
    hmi::param::ParamSysLocker locker;
    return wallArcLength2(scanningSurface(node), p, q);
}

} // namespace hmi::model
