/*
 * Builds a probe's geometry record and moves it as a rigid body. setUp binds the set-up and the
 * record; the moves and the centroid work through those pointers, so it must run first, and a
 * partner must itself be set up before it is passed in. Each move goes through movePoints, which
 * changes the bound record in place.
 */
#include "geometry/probemodel.h"

#include "geometry/elementgrid.h"
#include "geometry/wedgesolid.h"

#include <Eigen/Geometry>

#include <cmath>

namespace hmi::geometry {

namespace {

// The angle is in radians and the axis must have unit length. A quaternion holds the half angle: a
// quarter turn about z gives (0.707, 0, 0, 0.707).
Eigen::Quaterniond probeModelAxisTurn(double angle, const Vector3& axis)
{
    const double half = 0.5 * angle;
    const Vector3 v = std::sin(half) * axis;
    return Eigen::Quaterniond(std::cos(half), v.x(), v.y(), v.z());
}

} // namespace

Eigen::Matrix3d placementRotation(const PlacementAngles& angles)
{
    const Eigen::Quaterniond q = probeModelAxisTurn(angles[2], Vector3::UnitZ())
        * probeModelAxisTurn(angles[1], Vector3::UnitY()) * probeModelAxisTurn(-angles[0], Vector3::UnitX());
    // Normalizing takes out rounding from the products, so the matrix stays orthogonal and setUp
    // can use its transpose as the inverse.
    return q.normalized().toRotationMatrix();
}

focal::LawStatus ProbeModel::setUp(const focal::ProbeSetup& setup, const ProbeModel* partner, bool inPair,
                                   GeometryRecord& geometry)
{
    m_setup = &setup;
    m_partner = partner;
    m_inPair = inPair;
    m_geometry = &geometry;
    // A failed check returns with the pointers bound but the geometry neither built nor placed.
    const focal::LawStatus status = focal::checkProbeSetup(setup);
    if (status.code != focal::Success)
        return status;
    buildGeometry();
    if (partner) {
        const focal::ProbeSetup& other = partner->setup();
        rotateAboutPivot(setup.placementAngles);
        // With all angles zero the pivots cancel: positions 30 and 10 along x leave a shift of 20.
        translate(setup.position - other.position - other.pivot);
        rotate(Eigen::Matrix3d(placementRotation(other.placementAngles).transpose()));
        translate(other.pivot);
    }
    // The placement above went through the accumulating moves, so the sums restart here.
    m_angleSum = {};
    m_translationSum = Point::Zero();
    return {};
}

void ProbeModel::buildGeometry()
{
    GeometryRecord& geometry = *m_geometry;
    const focal::ProbeSetup& probe = *m_setup;
    if (probe.hasWedge) {
        placeGridOnWedge(probe, geometry);
        buildWedgeSolid(probe, geometry);
        return;
    }
    // movePoints moves these points with or without a wedge, so they need defined values.
    geometry.corners.fill(Point::Zero());
    geometry.curvatureCentre = Point::Zero();
    geometry.surfaceShape = probe.surfaceShape;
    geometry.partRadius = probe.partRadius;
    geometry.arrayOffsetX = probe.firstElementX;
    geometry.arrayOffsetY = probe.firstElementY;
    buildElementGrid(probe, geometry);
}

template <typename Move>
void ProbeModel::movePoints(Move move)
{
    GeometryRecord& geometry = *m_geometry;
    for (ElementRecord& element : geometry.elements) {
        for (Point* point : {&element.centre, &element.normalTip, &element.corner1, &element.corner2,
                             &element.corner3, &element.corner4})
            move(*point);
    }
    for (Point& corner : geometry.corners)
        move(corner);
    move(geometry.centre);
    move(geometry.curvatureCentre);
}

void ProbeModel::translate(const Point& offset)
{
    m_translationSum += offset;
    movePoints([&offset](Point& point) { point += offset; });
}

void ProbeModel::rotate(const PlacementAngles& angles)
{
    rotate(placementRotation(angles));
}

void ProbeModel::rotate(const Eigen::Matrix3d& rotation)
{
    movePoints([&rotation](Point& point) { point = rotation * point; });
    // The normal is a direction, so it turns but is left out of movePoints, which also serves
    // translations.
    m_geometry->normal = rotation * m_geometry->normal;
}

void ProbeModel::rotateAboutPivot(const PlacementAngles& angles)
{
    const Point pivot = m_setup->pivot;
    translate(-pivot);
    // Summed per axis; this is not the angle triple of the combined rotation.
    for (int i = 0; i < 3; ++i)
        m_angleSum[size_t(i)] += angles[size_t(i)];
    rotate(angles);
    translate(pivot);
}

std::optional<Point> ProbeModel::activeCentroid(const QVector<focal::ElementPath>& paths) const
{
    const QVector<ElementRecord>& elements = m_geometry->elements;
    const int count = std::min(int(m_setup->elementCount), std::min(paths.size(), elements.size()));
    Point sum = Point::Zero();
    int active = 0;
    for (int i = 0; i < count; ++i) {
        if (paths.at(i).active) {
            sum += elements.at(i).centre;
            ++active;
        }
    }
    // Avoids dividing by zero.
    if (active == 0)
        return std::nullopt;
    return Point(sum / double(active));
}

} // namespace hmi::geometry
