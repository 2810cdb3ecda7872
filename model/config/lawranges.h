#pragma once
// The arithmetic of a scan's law ranges: the bounds from the laws' paths, the start,
// length and law count the user's inputs are held to, the segments of the selected
// laws and the outline drawn around them. The range nodes read their inputs from the
// scan under the tree lock and hand them in here.

#include "model/config/lawcrossing.h"
#include "param/points.h"

#include <QVector>

namespace hmi::model {

namespace lawrange {
constexpr double minimumLength = 0.1;
constexpr double margin = 0.01;
constexpr double widthFactor = 0.5;
constexpr double spanDefault = 10.0;
constexpr qint32 countDefault = 1024;
} // namespace lawrange

// How the laws' ranges are combined into the group's bounds.
enum class LawCombination {
    Intersection = 0,
    Union = 1
};

// A focal law's path as the range reads it.
struct LawPath
{
    double width[2] = {0, 0};
    hmi::param::Point3 start;
    hmi::param::Point3 end;
};
using LawPathList = QVector<LawPath>;

// The low (boundIndex 0) or high (1) bound over the laws' path depths; false for no law.
bool lawRangeBound(const LawPathList& laws, int boundIndex, LawCombination combination, double& bound);
double lawRangeStart(double input, double low, double high);
double lawRangeLength(double input, double start, double high);
// Compared in 64 bits, so a negative input or first law cannot wrap.
qint64 lawRangeCount(qint64 input, qint64 lawCount, qint64 firstLaw);

// The paths of the laws firstLaw .. firstLaw + count - 1; laws without a path are left
// out, a single law is widened to its two edges.
LawSegmentList lawSegments(const LawPathList& laws, int firstLaw, int count);

struct OutlineInput
{
    int mode = 1;
    LawCombination combination = LawCombination::Intersection;
    bool curved = false;
    double radius = 0;
    double lowerLimit = 0;
    double start = 0;
    double length = 0;
};
// The closed outline (x, z) of the selected laws between the start and its end; empty
// when the near and far crossings do not match.
PointList2D lawOutline(const LawSegmentList& segments, const OutlineInput& input);

} // namespace hmi::model
