#include "view3d/lawgeometry.h"

#include "geometry/raytracer.h"
#include "view3d/beamframes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace hmi::view3d {

namespace {

using hmi::geometry::focal::Point;

Vector3f sceneOf(const Point& p)
{
    return scenePointOf({p.x(), p.y(), p.z()});
}

Vector3f unitFromTo(const Point& from, const Point& to)
{
    const Point d = to - from;
    const double length = std::sqrt(d.squaredNorm());
    if (!(length > 0.0) || !std::isfinite(length))
        return Vector3f::Zero();
    return sceneOf(d / length);
}

// The configuration's depth runs along +z: the law's ray in the part heads as the beam
// does on the surface (from its source to its exit) at the refracted angle from the normal.
Vector3f refractedDirectionOf(const hmi::geometry::focal::LawSide& half)
{
    const double angle = half.refractedAngle;
    if (!std::isfinite(angle))
        return Vector3f::Zero();
    Point heading = half.exitPoint - half.apertureCentre;
    heading.z() = 0.0;
    const double across = heading.norm();
    const Point horizontal = across > 0.0 && std::isfinite(across) ? Point(heading / across) : Point::Zero();
    const Point ray = horizontal * std::sin(angle) + Point(0.0, 0.0, std::cos(angle));
    const double length = ray.norm();
    return length > 0.0 ? sceneOf(ray / length) : Vector3f::Zero();
}

} // namespace

Vector3f pointAtDistance(const Vector3f& from, const Vector3f& to, double distance)
{
    const Vector3 d = toDouble3(to) - toDouble3(from);
    const double length = d.norm();
    // No direction to go in: the point stays.
    if (!(length > 0.0))
        return from;
    return toFloat3(toDouble3(from) + d * (distance / length));
}

double focusedRayLength(const Vector3f& direction, const Vector3f& source, const Vector3f& position,
                        double scanValueB)
{
    const double along =
        direction.cast<double>().dot(source.cast<double>() - position.cast<double>()) + scanValueB;
    return along > 0.0 ? along : 0.0;
}

QVector<BeamLawGeometry> convertLaws(const hmi::geometry::focal::LawTable& laws,
                                     const hmi::geometry::DelayTable& delays, const LawConversion& how)
{
    QVector<BeamLawGeometry> result;
    convertLawsInto(laws, delays, how, result);
    return result;
}

void convertLawsInto(const hmi::geometry::focal::LawTable& laws, const hmi::geometry::DelayTable& delays,
                     const LawConversion& how, QVector<BeamLawGeometry>& result)
{
    const int side = how.secondProbe ? 1 : 0;
    const bool mapped = how.secondProbe && how.firstToSecond;
    // One law with its range the wrong way round keeps only its first element.
    const bool reversed = laws.size() <= 1 && unsigned(how.lastElement) < unsigned(how.firstElement);
    const unsigned lo = reversed ? 0u : unsigned(how.firstElement);
    const unsigned hi = reversed ? 0u : unsigned(how.lastElement);

    result.resize(laws.size());
    for (int i = 0; i < laws.size(); ++i) {
        const hmi::geometry::focal::LawSide& half = laws[i].sides[size_t(side)];
        BeamLawGeometry& law = result[i];
        // Every field starts over; the element records and their rays keep their storage.
        QVector<BeamElementGeometry> elements = std::move(law.elements);
        law = BeamLawGeometry();
        elements.resize(half.elements.size());
        law.elements = std::move(elements);
        law.exitPoint = sceneOf(half.exitPoint);
        law.pointB = sceneOf(half.focalPoint);
        law.pointC = sceneOf(half.targetPoint);
        law.origin = sceneOf(half.exitPoint);
        law.direction = unitFromTo(half.apertureCentre, half.exitPoint);
        law.sourcePointFirst = sceneOf(laws[i].sides[0].apertureCentre);
        law.sourcePointSecond = sceneOf(laws[i].sides[1].apertureCentre);
        law.pathLength = half.partPath;
        law.focused = !half.unfocused;
        law.pathKind = half.pathKind;
        law.endPoint = law.pointB;
        law.refractedDirection = refractedDirectionOf(half);

        const hmi::geometry::DelayHalf* delay =
            i < delays.size() ? &delays[i].halves[size_t(side)] : nullptr;
        BeamElementGeometry* const converted = law.elements.data();
        for (int j = 0; j < half.elements.size(); ++j) {
            const hmi::geometry::focal::ElementPath& source = half.elements[j];
            BeamElementGeometry& element = converted[j];
            // Every field of the element is written here: a record of the conversion
            // before only lends its ray's storage.
            element.ray.clear();
            element.active = false;
            element.delay = 0.0;
            element.position = sceneOf(source.elementCentre);
            element.pointA = sceneOf(source.interfacePoint);
            element.viaPoint = sceneOf(source.extraPoint);
            if (mapped) {
                element.position = how.firstToSecond(element.position);
                element.pointA = how.firstToSecond(element.pointA);
            }
            if (source.active) {
                const double extra = delay && j < delay->elements.size() ? delay->elements[j].delay : 0;
                element.delay = ((delay ? delay->referenceDelay : 0) + extra) / beam::delayDivisor;
                element.active = lo <= unsigned(j) && unsigned(j) <= hi;
            }
            if (element.active) {
                if (law.firstActive < 0)
                    law.firstActive = j;
                law.lastActive = j;
            }
        }
        if (!law.elements.isEmpty())
            law.centerElement =
                int((law.lastActive - law.firstActive) * beam::centerFraction + law.firstActive);
        law.hidden = law.firstActive < 0;
    }
    if (how.scanKind == 4 && !result.isEmpty()) {
        BeamLawGeometry& first = result[0];
        const Vector3f source = how.secondProbe ? first.sourcePointSecond : first.sourcePointFirst;
        first.exitPoint = pointAtDistance(source, first.exitPoint, how.scanValueB);
        first.pointB = first.exitPoint;
        first.endPoint = first.pointB;
    }
}

namespace {

// A path through the given points, with the lengths a traced path carries.
PathPolyline pathThrough(std::initializer_list<Vector3f> points)
{
    PathPolyline path;
    double length = 0.0;
    for (const Vector3f& p : points) {
        PathPoint entry;
        entry.point = p;
        entry.segmentLength = path.isEmpty() ? 0.0 : double((p - path.last().point).norm());
        length += entry.segmentLength;
        entry.cumulativeLength = length;
        path.append(entry);
    }
    return path;
}

} // namespace

void traceLawRays(QVector<BeamLawGeometry>& laws, const hmi::geometry::tracing::RayTracer& tracer,
                  ResolvedBeamFrames& frames, const RayPassSettings& settings)
{
    // The least fall of a unit ray that still takes it into the part.
    constexpr double minimumDescent = 1e-6;
    using hmi::geometry::tracing::RayTracer;
    using hmi::geometry::tracing::TraceRay;
    const bool role = settings.secondProbe;
    // A law's rays are traced side by side, straight into their own paths.
    std::vector<TraceRay> rays;
    std::vector<int> traced;
    // For a refracted ray, the element it leaves, put in front of the traced part.
    std::vector<Vector3f> fronts;
    std::vector<char> withFront;
    std::vector<int> counts;
    std::vector<PathPolyline> paths;
    // An element's place in the scene, kept from the law before: the elements of a sweep
    // stay where they are from law to law. Taken again unless the position is the same
    // bit for bit, so that the answer is the mapping's own.
    struct Placed
    {
        Vector3f position;
        Vector3f inScene;
        bool known = false;
    };
    std::vector<Placed> placed;
    const auto placedStart = [&](int j, const Vector3f& position) {
        if (size_t(j) >= placed.size())
            placed.resize(size_t(j) + 1);
        Placed& entry = placed[size_t(j)];
        if (!entry.known || std::memcmp(entry.position.data(), position.data(), sizeof(float) * 3) != 0) {
            entry.inScene = frames.mapFromWedge(position, role);
            entry.position = position;
            entry.known = true;
        }
        return entry.inScene;
    };
    for (BeamLawGeometry& law : laws) {
        const Vector3f exitInScene = frames.mapFromWedge(law.exitPoint, false);
        rays.clear();
        traced.clear();
        fronts.clear();
        withFront.clear();
        BeamElementGeometry* const elements = law.elements.data();
        for (int j = 0; j < law.elements.size(); ++j) {
            BeamElementGeometry& element = elements[j];
            if (!element.active)
                continue;
            const Vector3f start = placedStart(j, element.position);
            if (law.focused) {
                // The wedge's leg ends where the element's path meets the part; there the
                // law table has refracted it towards the focal point. The part's walls
                // only mirror, so the ray is traced from that point on, not from the
                // element: traced from the element it would bounce back into the wedge.
                const Vector3f entry = frames.mapFromWedge(element.pointA, role);
                Vector3 inPart = toDouble3(frames.mapFromWedge(law.pointB, false)) - toDouble3(entry);
                double norm = inPart.norm();
                // Depth runs along -y in the scene.
                double descent = norm > 0.0 ? -inPart.y() / norm : 0.0;
                // A focal point on the surface (or above it) gives no way in: the element's
                // ray goes on as the law's own ray does.
                if (!(descent > minimumDescent)) {
                    inPart = toDouble3(frames.mapFromWedge(law.exitPoint + law.refractedDirection, false))
                             - toDouble3(exitInScene);
                    norm = inPart.norm();
                    descent = norm > 0.0 ? -inPart.y() / norm : 0.0;
                }
                if (settings.partDepth > 0.0 && descent > 0.0 && std::isfinite(descent)) {
                    const double length = settings.partDepth / descent;
                    const Vector3f aim = toFloat3(toDouble3(entry) + inPart * (length / norm));
                    rays.push_back(RayTracer::makeRay(entry, aim, float(length)));
                    traced.push_back(j);
                    fronts.push_back(start);
                    withFront.push_back(1);
                } else {
                    // No way into the part: the wedge's leg alone.
                    element.ray = pathThrough({start, entry});
                    frames.mapToWedge(element.ray, role);
                }
            } else if (settings.useScanPath) {
                const Vector3f exit = frames.mapFromWedge(law.exitPoint, role);
                element.ray = law.pathKind == 1
                    ? pathThrough({start, frames.mapFromWedge(element.viaPoint, role), exit})
                    : pathThrough({start, exit});
                frames.mapToWedge(element.ray, role);
            } else {
                rays.push_back(RayTracer::makeRay(start, exitInScene, (start - exitInScene).norm()));
                traced.push_back(j);
                fronts.push_back(start);
                withFront.push_back(0);
            }
        }
        if (!rays.empty()) {
            counts.assign(rays.size(), settings.pointLimit);
            // The tracer writes side by side paths: the elements' own lend it their storage.
            paths.resize(rays.size());
            for (size_t k = 0; k < traced.size(); ++k) {
                paths[k].clear();
                paths[k].swap(elements[traced[k]].ray);
            }
            // Each path comes back sized to its point count.
            tracer.traceRays(rays.data(), int(rays.size()), counts.data(), paths.data());
            for (size_t k = 0; k < traced.size(); ++k) {
                PathPolyline& ray = elements[traced[k]].ray;
                ray.swap(paths[k]);
                if (withFront[k]) {
                    PathPoint front;
                    front.point = fronts[k];
                    ray.prepend(front);
                    hmi::geometry::tracing::updatePathLengths(ray);
                }
                frames.mapToWedge(ray, role);
            }
        }
        if (law.firstActive >= 0 && !law.elements[law.firstActive].ray.isEmpty()) {
            law.firstRayEnd = law.elements[law.firstActive].ray.last().point;
            law.endPoint = law.exitPoint == law.pointB ? law.firstRayEnd : law.pointB;
        }
    }
}

} // namespace hmi::view3d
