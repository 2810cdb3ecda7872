/*
 * Converts depths in a pipe wall to distances along a straight beam, then strings those distances
 * together over the beam's successive legs. The constructor settles whether the beam reaches the
 * inner wall; the depth limit and the leg length both rest on that choice. unfold() expects
 * first-leg paths such as depthsToPaths() returns, not depths.
 */
#include "geometry/pipewallpath.h"

#include "geometry/pathconstants.h"

#include <algorithm>
#include <cmath>

namespace hmi::geometry {


PipeWallPath::PipeWallPath(double wallThickness, double outerRadius, double theta, double extra1, double extra2,
                           const Vector2& p1, const Vector2& p2)
    : LineSegment2D(p1, p2)
    , m_wallThickness(wallThickness)
    , m_outerRadius(outerRadius)
    , m_theta(theta)
    , m_criticalAngle(std::asin((outerRadius - wallThickness) / outerRadius))
    , m_extra1(extra1)
    , m_extra2(extra2)
{
    // A beam leaning the other way is the mirror image: only its size against the
    // normal decides what it reaches.
    const double angle = std::fabs(theta);
    // With R = 100 and t = 20 the limit is asin(0.8), about 53.1 degrees; a beam at 60 degrees
    // turns back at depth 100 * (1 - 0.866) = 13.4.
    m_reachesInnerWall = m_criticalAngle >= angle;
    m_maximumDepth = m_reachesInnerWall ? wallThickness : outerRadius * (1 - std::sin(angle));
}

double PipeWallPath::legLength() const
{
    const double r = m_outerRadius;
    const double t = m_wallThickness;
    const double along = r * std::cos(std::fabs(m_theta));
    // The nearer crossing with the inner circle; the root is real because the angle is within the
    // critical one.
    if (m_reachesInnerWall)
        return along - std::sqrt(along * along - t * (2 * r - t));
    return along;
}

QVector<double> PipeWallPath::depthsToPaths(const QVector<double>& depths) const
{
    if (depths.isEmpty())
        return depths;
    // One depth too deep returns the whole list unconverted. Past this check the asin argument
    // below stays within 1.
    if (*std::max_element(depths.begin(), depths.end()) > m_maximumDepth)
        return depths;
    QVector<double> paths;
    paths.reserve(depths.size());
    const bool normalBeam = fuzzyIsZero(m_theta, pathconstants::pipeAngleTolerance);
    const double sine = std::sin(m_theta);
    for (const double depth : depths) {
        if (normalBeam) {
            paths.append(depth);
            continue;
        }
        const double u = m_outerRadius - depth;
        const double a = std::asin(m_outerRadius * sine / u);
        // Sine rule in the triangle of pipe centre, entry point and crossing: R = 100, 30 degrees
        // and depth 20 give u = 80, a = 38.7 degrees and a path of 24.15. A normal beam would
        // divide by zero here.
        paths.append(u * std::sin(a - m_theta) / sine);
    }
    return paths;
}

void PipeWallPath::unfold(QVector<double>& paths) const
{
    if (paths.size() < 2)
        return;
    const double leg = legLength();
    // Rising or falling is judged on the values as given, since paths is overwritten on the way.
    // With a leg of 25, the list 0, 10, 20, 10, 0, 10 becomes 0, 10, 20, 40, 50, 60.
    const QVector<double> original = paths;
    int legPair = 1;
    for (int i = 1; i < paths.size(); ++i) {
        const double value = original[i];
        const bool atSurface = fuzzyIsZero(value, pathconstants::pipePathTolerance);
        if (value > original[i - 1]) {
            paths[i] = (2 * legPair - 2) * leg + value;
        } else if (paths[i] <= paths[i - 1] && !atSurface) {
            paths[i] = 2 * legPair * leg - value;
        } else if (atSurface) {
            paths[i] = 2 * legPair * leg;
            ++legPair;
        }
    }
}

double PipeWallPath::valueAt(double /*x*/) const
{
    return 0.0;
}

bool PipeWallPath::equals(const Curve2D* other) const
{
    const auto* path = dynamic_cast<const PipeWallPath*>(other);
    return path && LineSegment2D::equals(other) && m_wallThickness == path->m_wallThickness
           && m_outerRadius == path->m_outerRadius && m_theta == path->m_theta && m_extra1 == path->m_extra1
           && m_extra2 == path->m_extra2;
}

} // namespace hmi::geometry
