#pragma once
// One probe of a focal-law computation: its set-up bound to the geometry record built
// for it. setUp checks the set-up, builds the geometry in the probe's own frame and,
// for the second probe of a pair, carries it into the frame of its partner, so that
// both probes' paths are computed in one frame. Lives for one computation.

#include "geometry/focallaws.h"
#include "geometry/geometryrecord.h"

#include <Eigen/Core>

#include <optional>

namespace hmi::geometry {

using PlacementAngles = std::array<double, 3>;

// The rotation of placement angles (a0, a1, a2): about x by -a0, then about y by a1,
// then about z by a2, about fixed axes through the origin, right-handed; built from
// the product of the three unit quaternions.
Eigen::Matrix3d placementRotation(const PlacementAngles& angles);

class ProbeModel
{
public:
    // Binds the set-up and the record (both outlive the model), checks the set-up
    // (status 26), builds the geometry and, with a partner, places it in the partner's
    // frame: a point p ends at M(b)^T (M(a) (p - c) + c + t - c_p - t_p) + c_p, with a,
    // c, t this probe's placement angles, pivot and position and b, c_p, t_p the
    // partner's; that is the partner's placement undone after this probe's.
    focal::LawStatus setUp(const focal::ProbeSetup& setup, const ProbeModel* partner, bool inPair,
                           GeometryRecord& geometry);
    void buildGeometry();
    // Moves every point of the geometry; the normal and the scalars stay.
    void translate(const Point& offset);
    // Turns every point of the geometry and the normal about the origin.
    void rotate(const PlacementAngles& angles);
    void rotate(const Eigen::Matrix3d& rotation);
    void rotateAboutPivot(const PlacementAngles& angles);

    // The mean centre of the elements that paths marks active; none when no element is.
    std::optional<Point> activeCentroid(const QVector<focal::ElementPath>& paths) const;

    const focal::ProbeSetup& setup() const { return *m_setup; }
    const GeometryRecord& geometry() const { return *m_geometry; }
    const ProbeModel* partner() const { return m_partner; }
    bool inPair() const { return m_inPair; }
    // What rotateAboutPivot and translate accumulated since setUp ended.
    const PlacementAngles& angleSum() const { return m_angleSum; }
    const Point& translationSum() const { return m_translationSum; }

private:
    template <typename Move>
    void movePoints(Move move);

    const focal::ProbeSetup* m_setup = nullptr;
    PlacementAngles m_angleSum{};
    Point m_translationSum = Point::Zero();
    bool m_inPair = false;
    const ProbeModel* m_partner = nullptr;
    GeometryRecord* m_geometry = nullptr;
};

} // namespace hmi::geometry

namespace hmi::geometry {

// The set-up and the geometry of one side's probe, as the solvers and the path
// evaluation read them.
class ProbePair
{
public:
    ProbePair(const focal::ProbeSetup& setup, const GeometryRecord& geometry)
        : m_setup(&setup)
        , m_geometry(&geometry)
    {
    }
    explicit ProbePair(const ProbeModel& model)
        : ProbePair(model.setup(), model.geometry())
    {
    }

    const focal::ProbeSetup& first() const { return *m_setup; }
    const GeometryRecord& second() const { return *m_geometry; }
    const ElementRecord& element(int i) const { return m_geometry->elements.at(i); }
    const QVector<ElementRecord>& elements() const { return m_geometry->elements; }

private:
    const focal::ProbeSetup* m_setup;
    const GeometryRecord* m_geometry;
};

// Index 0 probe A, index 1 probe B.
using ProbePairs = std::array<ProbePair, 2>;

} // namespace hmi::geometry
