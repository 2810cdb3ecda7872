/*
 * Gives the focal-point solvers their shared helpers: straight-line interpolation in the beam
 * plane and the set-up of a probe's interface model.
 */
#include "geometry/focalpointsolver.h"

namespace hmi::geometry {

FocalPointSolver::~FocalPointSolver() = default;

double xAtDepth(const Vector3& d, const Vector3& e, double z)
{
    // The points must differ in depth. From (0, 0) to (5, 10) in x and z, depth 20 extrapolates to
    // x = 10.
    return d.x() + (z - d.z()) * (e.x() - d.x()) / (e.z() - d.z());
}

double depthAtX(const Vector3& d, const Vector3& e, double x)
{
    return d.z() + (x - d.x()) * (e.z() - d.z()) / (e.x() - d.x());
}

InterfaceModelPointer interfaceModelFor(const focal::ProbeSetup& probe, int side)
{
    InterfaceModelPointer model = makeInterfaceModel(probe.surfaceShape);
    if (!model)
        throw focal::LawStatus{focal::InvalidProbeSetup, side, 0};
    return model;
}

InterfaceMedia interfaceMedia(const focal::ProbeSetup& probe, double partVelocity)
{
    return InterfaceMedia{probe.wedgeVelocity, partVelocity, probe.partRadius};
}

} // namespace hmi::geometry
