/*
 * Holds the arithmetic of the law ranges as free functions without state or locks. The depths of
 * the laws' ends give the bounds, the bounds limit the start, and the start limits the length. The
 * first law and the count select segments, and lawOutline joins the points where these meet the
 * start and the end of the range into a closed polygon.
 */
#include "model/config/lawranges.h"

#include <cmath>

namespace hmi::model {

using namespace lawrange;

bool lawRangeBound(const LawPathList& laws, int boundIndex, LawCombination combination, double& bound)
{
    if (laws.isEmpty())
        return false;
    // Laws from 5 to 40 and from 8 to 30 give the bounds 8 and 30 as an intersection, 5 and 40 as
    // a union.
    const bool low = boundIndex == 0;
    // The intersection is the deepest start and the shallowest end; the union the reverse.
    const bool takeLarger = low == (combination == LawCombination::Intersection);
    double result = low ? laws.first().start.z : laws.first().end.z;
    for (int i = 1; i < laws.size(); ++i) {
        const double z = low ? laws.at(i).start.z : laws.at(i).end.z;
        if (takeLarger ? z > result : z < result)
            result = z;
    }
    bound = result;
    return true;
}

double lawRangeStart(double input, double low, double high)
{
    if (input < low)
        return low;
    // Keeps room for the smallest length and the margin: with high 20 an input of 25 becomes
    // 19.89, which still leaves a length of 0.1.
    return qMin(input, high - minimumLength - margin);
}

double lawRangeLength(double input, double start, double high)
{
    if (start > high)
        return minimumLength;
    // With start 10 and high 20 an input of 15 would end at 25, past 19.99, so the length becomes
    // 9.99.
    if (start + input > high - margin)
        return qMax(minimumLength, high - margin - start);
    return input;
}

qint64 lawRangeCount(qint64 input, qint64 lawCount, qint64 firstLaw)
{
    // With 64 laws and first law 60 an input of 1024 becomes 4.
    return lawCount < firstLaw + input ? lawCount - firstLaw : input;
}

LawSegmentList lawSegments(const LawPathList& laws, int firstLaw, int count)
{
    LawSegmentList segments;
    const qint64 last = qint64(firstLaw) + count - 1;
    // A start at exactly zero in both x and z marks a law without a path; y is not looked at.
    const auto hasPath = [](const LawPath& law) { return !(law.start.x == 0.0 && law.start.z == 0.0); };
    if (firstLaw < 0 || last >= laws.size() || last < firstLaw)
        return segments;
    if (last == firstLaw) {
        const LawPath& law = laws.at(firstLaw);
        if (!hasPath(law))
            return segments;
        // One segment alone would enclose no area. Widths of -3 and 5 give w 4, so the edges lie 4
        // to either side of the path.
        const double w = std::abs(law.width[0] - law.width[1]) * widthFactor;
        segments.append({law.start.x - w, law.start.z, law.end.x - w, law.end.z});
        segments.append({law.start.x + w, law.start.z, law.end.x + w, law.end.z});
        return segments;
    }
    for (int i = firstLaw; i <= last; ++i) {
        const LawPath& law = laws.at(i);
        if (hasPath(law))
            segments.append({law.start.x, law.start.z, law.end.x, law.end.z});
    }
    return segments;
}

PointList2D lawOutline(const LawSegmentList& segments, const OutlineInput& input)
{
    const double s = input.start;
    const double e = input.start + input.length;
    PointList2D near;
    PointList2D far;
    if (input.mode == 1) {
        near = alongPath(segments, input.lowerLimit, s);
        far = alongPath(segments, input.lowerLimit, e);
    } else if (input.mode == 0 || input.mode == 2) {
        if (input.combination == LawCombination::Union) {
            near = nearestCrossing(segments, s);
            far = nearestCrossing(segments, e);
        } else {
            near = input.curved ? curvedCrossing(segments, s, input.radius) : depthCrossing(segments, s);
            far = depthCrossing(segments, e);
            // Depth crossings leave out laws that miss, so unequal sizes mean the near and far
            // points no longer pair up. The other functions answer one point per segment and need
            // no such test.
            if (near.size() != segments.size() || far.size() != segments.size())
                return {};
        }
    }
    PointList2D polygon = near;
    // The far points are added backwards so that the polygon runs along one side and returns along
    // the other instead of crossing itself.
    for (int i = far.size() - 1; i >= 0; --i)
        polygon.append(far.at(i));
    // A mode outside 0 to 2 leaves the polygon empty, and an empty list has no first point to
    // repeat.
    if (!polygon.isEmpty())
        polygon.append(polygon.first());
    return polygon;
}

} // namespace hmi::model
