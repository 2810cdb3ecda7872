#pragma once
// A pipe section set-up as the calculator prepares it (probe geometry, law table with
// its apertures), for the tests that run a section solver by hand or check what one
// wrote. Not copyable: the probe model points into it.

#include "focalfixtures.h"

#include "geometry/lawapertures.h"
#include "geometry/pathconstants.h"
#include "geometry/probemodel.h"
#include "geometry/sectionrays.h"
#include "geometry/sectionsolver.h"

#include <QtTest>

#include <cmath>

struct SectionRig
{
    explicit SectionRig(const hmi::geometry::focal::LawSetup& lawSetup)
        : probe(focalfixture::pipeProbe())
        , setup(lawSetup)
    {
        using namespace hmi::geometry;
        model.setUp(probe, nullptr, true, geometry);
        prepareLawTable(setup, probe, probe, table);
        ElementMasks all;
        for (auto& mask : all)
            mask.set();
        markActiveElements(setup, all, table, true);
        updateApertureCentres(model, model, table, true);
    }
    SectionRig(const SectionRig&) = delete;
    SectionRig& operator=(const SectionRig&) = delete;

    hmi::geometry::SolverContext context()
    {
        using namespace hmi::geometry;
        return SolverContext{&setup, &table, {solverProbe(probe, geometry), solverProbe(probe, geometry)}};
    }

    hmi::geometry::focal::ProbeSetup probe;
    hmi::geometry::focal::LawSetup setup;
    hmi::geometry::GeometryRecord geometry;
    hmi::geometry::ProbeModel model;
    hmi::geometry::focal::LawTable table;
};

// Checks every element path of a solved section table against the physics: a direct
// path meets its element through the outer surface within the root tolerance and obeys
// Snell's law there; a skip path's legs meet the inner wall at equal angles.
inline void verifySectionPaths(SectionRig& rig)
{
    using namespace hmi;
    using namespace hmi::geometry;
    namespace pc = pathconstants;
    const SectionSolver frame(rig.context(), SectionTarget::SoundPath);
    const double partVelocity = rig.setup.partVelocity;
    const double wedgeVelocity = rig.probe.wedgeVelocity;
    const auto angle = [](const Vector2& a, const Vector2& b) {
        return std::acos(std::clamp(a.normalized().dot(b.normalized()), -1.0, 1.0));
    };
    int checked = 0;
    for (const focal::LawRecord& law : rig.table) {
        const focal::LawSide& side = law.sides[1];
        const Vector2 target = frame.toSection(side.focalPoint);
        for (int e = 0; e < side.elements.size(); ++e) {
            const focal::ElementPath& path = side.elements[e];
            if (!path.active)
                continue;
            const Vector2 element = frame.toSection(rig.geometry.elements[e].centre);
            const Vector2 surface = frame.toSection(path.interfacePoint);
            const Vector2 outward = surface.normalized();
            QVERIFY(std::fabs(surface.norm() - rig.setup.outerRadius) <= 1e-9);
            const double beta = angle(element - surface, outward);
            if (side.pathKind == 0) {
                const double theta = std::atan2(surface.y(), surface.x());
                const DirectRayFunction f(rig.setup.outerRadius, target, element, wedgeVelocity / partVelocity,
                                          partVelocity, wedgeVelocity);
                QVERIFY(std::fabs(f.evaluate(theta)) <= pc::rootTolerance);
                const double alpha = angle(target - surface, -outward);
                QVERIFY(std::fabs(std::sin(alpha) / partVelocity - std::sin(beta) / wedgeVelocity) * partVelocity
                        <= 1e-9);
            } else {
                const Vector2 inner = frame.toSection(path.extraPoint);
                QVERIFY(std::fabs(inner.norm() - (rig.setup.outerRadius - rig.setup.wallThickness)) <= 1e-9);
                QVERIFY(std::fabs(angle(target - inner, inner) - angle(surface - inner, inner)) <= 1e-9);
            }
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}
