#pragma once
// Arc lengths on the part for the cursor's measurement leaves. The part of the node's
// file answers two queries for a point on its scanning surface (its first wall): the
// centre of the surface's curvature for the point, and the point's place on the surface.
// A flat surface has its centre infinitely far into the part: its arcs are straight,
// measured along the surface.
//
//     const double along = partArcLength(leaf, p, q);   // throws without a file or part
//
// signedArcLength (c, a, b) is |a - c| times the angle between a - c and b - c, negative
// when (b - c) x (a - c) in the x-y plane is 0 or more.

#include <QVector3D>

namespace hmi::param {
class Param;
}

namespace hmi::geometry::tracing {
class Surface;
}

namespace hmi::model {

using WallSurface = hmi::geometry::tracing::Surface;

// signedArcLength (centre for q, surface position of q, p).
double partArcLength(const hmi::param::Param* node, const QVector3D& p, const QVector3D& q);
// signedArcLength (centre for p, q, p).
double partArcLength2(const hmi::param::Param* node, const QVector3D& p, const QVector3D& q);

// The point of the part's scanning surface nearest to p (on a pipe: along the line from
// its axis), in the axes of the part's walls. Throws as the arc lengths do.
QVector3D partSurfacePoint(const hmi::param::Param* node, const QVector3D& p);

// The two forms on a given wall (what the functions above do with the part's first wall).
double wallArcLength(const WallSurface& wall, const QVector3D& p, const QVector3D& q);
double wallArcLength2(const WallSurface& wall, const QVector3D& p, const QVector3D& q);

} // namespace hmi::model
