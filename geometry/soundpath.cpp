#include "geometry/soundpath.h"

#include "base/exception.h"
#include "geometry/vectorhelpers.h"

#include <cmath>

namespace hmi::geometry::tracing {

namespace {

// The point at distance d from p towards q; p itself when they coincide (a repeated
// point of a path), so that no query answers a point that is not finite.
Vector3f soundpathMove(const Vector3f& p, const Vector3f& q, double d)
{
    if (pointDistance(p, q) == 0.0f)
        return p;
    return pointAtDistance(p, q, d);
}

[[noreturn]] void soundpathOutside(const SoundPath& path, double s)
{
    const QString text = path.isEmpty() ? QStringLiteral("an empty sound path has no distance %1")
                                        : QStringLiteral("no point of the sound path lies at distance %1");
    throw Exception(text.arg(s, 0, 'g', -1, QLatin1Char(' ')), InternalError);
}

} // namespace

int segmentIndexAt(const SoundPath& path, double s)
{
    if (!std::isfinite(s) || s < 0.0 || path.isEmpty())
        soundpathOutside(path, s);
    // The first segment; a path of one point has none, and its point is the answer.
    if (s == 0.0)
        return path.size() == 1 ? 0 : 1;
    if (s > path.last().cumulativeLength)
        soundpathOutside(path, s);
    if (s <= path.first().cumulativeLength)
        return 0;
    int i = 1;
    while (s > path[i].cumulativeLength)
        ++i;
    return i;
}

Vector3f pointAt(const SoundPath& path, double s)
{
    const int i = segmentIndexAt(path, s);
    if (i == 0)
        return path[0].point;
    return soundpathMove(path[i - 1].point, path[i].point, s - path[i - 1].cumulativeLength);
}

SoundPath pathHead(const SoundPath& path, double s)
{
    if (s == 0.0)
        return path;
    const int i = segmentIndexAt(path, s);
    if (i == 0)
        return {};
    SoundPath head = path.mid(0, i + 1);
    const double before = path[i - 1].cumulativeLength;
    head[i] = PathPoint{soundpathMove(path[i - 1].point, path[i].point, s - before), s, s - before};
    return head;
}

SoundPath pathTail(const SoundPath& path, double s)
{
    if (s == 0.0)
        return path;
    const int i = segmentIndexAt(path, s);
    const int n = path.size();
    if (i >= 1) {
        SoundPath tail;
        tail.reserve(n - i + 1);
        const double before = path[i - 1].cumulativeLength;
        tail.append(PathPoint{soundpathMove(path[i - 1].point, path[i].point, s - before), s, before});
        tail.append(path.mid(i));
        return tail;
    }
    // A distance at or before the first point of a tail: the cut moves back along its
    // first segment.
    if (n == 1)
        return {};
    SoundPath tail = path;
    const double first = path[1].cumulativeLength;
    tail[0] = PathPoint{soundpathMove(path[1].point, path[0].point, first - s), s, first - 2.0 * s};
    return tail;
}

void updatePathLength(SoundPath& path, int i, double& running)
{
    PathPoint& record = path[i];
    if (i == 0) {
        record.cumulativeLength = 0.0;
        record.segmentLength = 0.0;
        return;
    }
    record.segmentLength = pointDistance(record.point, path[i - 1].point);
    running += record.segmentLength;
    record.cumulativeLength = running;
}

void updatePathLengths(SoundPath& path)
{
    double running = 0.0;
    for (int i = 0; i < path.size(); ++i)
        updatePathLength(path, i, running);
}

void buildPathStrip(PathStrip& strip)
{
    // The quads hold addresses: every path gets its own data first.
    for (SoundPath& path : strip.paths)
        path.detach();
    for (int i = 1; i < strip.paths.size(); ++i) {
        const SoundPath& previous = strip.paths[i - 1];
        const SoundPath& current = strip.paths[i];
        const int shorter = std::min(previous.size(), current.size());
        for (int j = 1; j < shorter; ++j)
            strip.quads.append(
                {&current[j - 1].point, &previous[j - 1].point, &previous[j].point, &current[j].point});
    }
}

} // namespace hmi::geometry::tracing
