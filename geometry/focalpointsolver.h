#pragma once
// A focal-point solver fixes, for every law of a law table, where the beam of the
// reference probe (side 1) leaves the wedge, its steering angle and its focal point. The
// calculator makes one with makeSolver (solverfactory.h), runs solve() and copies side 1
// to side 0 afterwards. A solver that cannot place a law throws a focal::LawStatus; the
// laws before it keep what was written.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"
#include "geometry/interfacemodel.h"

#include <QSharedPointer>

#include <array>

namespace hmi::geometry {

// What a solver reads of one probe: its set-up and the curvature centre of its contact
// surface (a point of the cylinder's axis).
struct SolverProbe
{
    const focal::ProbeSetup* setup = nullptr;
    Vector3 curvatureCentre = Vector3::Zero();
    // The probe's computed geometry, for the solvers that work from its wedge outline and
    // element centres (the pipe cross-section); null where a caller has none.
    const GeometryRecord* geometry = nullptr;
};

// A probe's set-up with the curvature centre of its computed geometry.
inline SolverProbe solverProbe(const focal::ProbeSetup& setup, const GeometryRecord& geometry)
{
    return SolverProbe{&setup, geometry.curvatureCentre, &geometry};
}

// The calculator's state a solver works on; none of it is owned. probes[0] is probe A,
// probes[1] probe B (the reference probe, the same as A for one probe).
struct SolverContext
{
    const focal::LawSetup* setup = nullptr;
    focal::LawTable* table = nullptr;
    std::array<SolverProbe, 2> probes;
};

class FocalPointSolver
{
public:
    explicit FocalPointSolver(const SolverContext& context) : m_context(context) {}
    virtual ~FocalPointSolver();

    virtual void solve() = 0;

protected:
    const focal::LawSetup& setup() const { return *m_context.setup; }
    focal::LawTable& table() const { return *m_context.table; }
    const SolverProbe& referenceProbe() const { return m_context.probes[referenceSide]; }
    const SolverProbe& probe(int side) const { return m_context.probes[size_t(side)]; }

    static constexpr int referenceSide = 1;

private:
    SolverContext m_context;
};

using FocalPointSolverPointer = QSharedPointer<FocalPointSolver>;

// In the beam plane (x and z; y ignored), on the line through d and e: the x at depth z,
// and the depth at x.
double xAtDepth(const Vector3& d, const Vector3& e, double z);
double depthAtX(const Vector3& d, const Vector3& e, double x);

// The interface model of a probe's surface shape; a shape without one is an invalid
// probe set-up, thrown as status 26 of the side.
InterfaceModelPointer interfaceModelFor(const focal::ProbeSetup& probe, int side);
// The speeds and radius the interface model of a probe reads.
InterfaceMedia interfaceMedia(const focal::ProbeSetup& probe, double partVelocity);

} // namespace hmi::geometry
