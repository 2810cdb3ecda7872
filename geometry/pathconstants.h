#pragma once
// The fixed values of the pipe cross-section solvers, the tandem solver and the
// curved-wall sound path, gathered here with the reason for each so that they are
// reviewed together. Lengths in millimetres, angles in radians.

#include <cmath>

namespace hmi::geometry::pathconstants {

// Every root search over an entry angle stops when the bracket is this narrow or the
// ray misses its point by this much: a nanoradian moves a point 100 mm away by 0.1 um,
// far below any element or sample size, and Brent's method gets there in a few dozen
// evaluations.
inline constexpr double rootTolerance = 1e-9;
// The one iteration limit every root search of the calculator passes.
inline constexpr int rootIterations = 100;

// A start point this close (squared: a micrometre) to its surface point lies on the
// surface: the ray has no direction of its own and the radial line stands in for it.
// Closer than that, the leg's direction carries rounding of the coordinates' size
// (1e-14 mm over a leg of a few nanometres) that can turn it away from the surface and
// refuse a refraction that exists.
inline constexpr double onSurfaceDistanceSquared = 1e-6;
// The marker point of a direct ray lies this fraction of the outer radius from its
// surface point along the ray angle; the one of a skip ray at this fraction of the way
// from its exit point back to its reflection point. Both only place a drawing mark.
inline constexpr double directMarkerFactor = 0.05;
inline constexpr double skipMarkerFactor = 0.5;

// The tangent limit of a point outside the outer circle: from its polar angle a quarter
// turn less the tangent's arcsine gives the far tangent point (the entry angles the
// point can reach through the part start there) ...
inline constexpr double tangentQuarterTurn = M_PI / 2;
// ... and a microradian more keeps the search off the tangent itself, where the ray
// grazes the surface and the refraction has no solution.
inline constexpr double tangentMargin = 1e-6;

// The section ray tracer: the wedge stands on top of the pipe (polar angle a quarter
// turn); the arc targets are placed from the wedge's front edge, half its arc off the
// top point.
inline constexpr double topPolarAngle = M_PI / 2;
inline constexpr double halfArcFraction = 0.5;
// The reflection point of a skip ray is searched from just past the target's own polar
// angle: exactly at it the ray runs along the radius and the bracket end would be the
// normal-incidence ray of every target.
inline constexpr double innerBracketMargin = 1e-6;
// A segment that meets the inner circle no farther than this from one of its ends only
// touches it where it starts or ends (squared, like the comparison).
inline constexpr double lineOfSightDistanceSquared = 1e-12;
// Without a direct ray every skip ray is kept: ray angles stay below a quarter turn.
inline constexpr double skipAngleLimitWithoutDirectRay = M_PI / 2;

// The tandem solver counts two passes as equal when their first steering angles agree
// at this many steps per radian (a tenth of a milliradian, below a hundredth of a
// degree, finer than any angle a set-up is given in).
inline constexpr double tandemAngleScale = 1e4;
// The passes of one tandem solve, the first included.
inline constexpr int tandemPassLimit = 5;
// A steering angle at or beyond this (89 degrees) has no usable depth crossing: tan
// grows past 57 and the focal point runs away along the surface.
inline constexpr double tandemAngleLimit = 89.0 * M_PI / 180.0;

// The curved-wall sound path: a beam angle below a nanoradian is a normal beam, and a
// path value below a micrometre's thousandth is the outer surface.
inline constexpr double pipeAngleTolerance = 1e-9;
inline constexpr double pipePathTolerance = 1e-6;

} // namespace hmi::geometry::pathconstants
