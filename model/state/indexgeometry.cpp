#include "model/state/indexgeometry.h"

#include "model/state/scanvaluesrecord.h"

#include "base/exception.h"
#include "base/planegeometry.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

namespace {

const QVector<IndexGeometryRecord>& refreshedGeometry(ScanValuesRecord& values)
{
    values.indexGeometry().refresh();
    const QVector<IndexGeometryRecord>& records = values.indexGeometry().records();
    if (records.isEmpty())
        throw Exception(QCoreApplication::translate("hmi::model::IndexGeometry", "The scan has no index geometry"),
                        NotFoundError);
    return records;
}

bool isFinitePoint(const double p[2])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

} // namespace

GeometryLine firstEdgeLine(const IndexGeometryRecord& r)
{
    return {Vector2(r.v[0], r.v[2]), Vector2(r.v[5], r.v[4])};
}

GeometryLine secondEdgeLine(const IndexGeometryRecord& r)
{
    return {Vector2(r.v[6], r.v[8]), Vector2(r.v[11], r.v[10])};
}

GeometryLine startLine(const IndexGeometryRecord& r)
{
    return {Vector2(r.v[12], r.v[14]), Vector2(-r.v[19], r.v[20])};
}

GeometryLine endLine(const IndexGeometryRecord& r)
{
    return {Vector2(r.v[15], r.v[17]), Vector2(-r.v[19], r.v[20])};
}

int recordIndexAtPoint(const double p[2], ScanValuesRecord& values)
{
    const QVector<IndexGeometryRecord>& records = refreshedGeometry(values);
    if (!isFinitePoint(p))
        return -1;
    const Vector2 point(p[0], p[1]);
    const int n = records.size();
    const bool ascending = records[n - 1].v[12] >= records[0].v[12];
    const GeometryLine e0 = ascending ? firstEdgeLine(records[0]) : secondEdgeLine(records[n - 1]);
    const GeometryLine e1 = ascending ? secondEdgeLine(records[n - 1]) : firstEdgeLine(records[0]);
    const double g1 = lineDistance(point, e1.anchor, e1.direction);
    const double g0 = lineDistance(point, e0.anchor, e0.direction);
    const double h = g0 + g1;
    if (h == 0.0)
        return 0;
    const double c = values.intMember(ScanValuesRecord::RecordCount).value();
    const double guess = c * (ascending ? g0 : g1) / h;
    // Geometry that is not finite gives no record rather than an undefined conversion.
    if (!std::isfinite(guess))
        return -1;
    int t = guess >= n ? n - 1 : (guess <= 0.0 ? 0 : int(guess));
    const int forward = ascending ? 1 : -1;
    const int last = ascending ? n - 1 : 0;
    auto forwardEdge = ascending ? secondEdgeLine : firstEdgeLine;
    auto backwardEdge = ascending ? firstEdgeLine : secondEdgeLine;
    while (t != last) {
        const GeometryLine edge = forwardEdge(records[t]);
        if (lineSide(point, edge.anchor, edge.direction))
            break;
        t += forward;
    }
    const int first = ascending ? 0 : n - 1;
    while (t != first) {
        const GeometryLine edge = backwardEdge(records[t]);
        if (!lineSide(point, edge.anchor, edge.direction))
            break;
        t -= forward;
    }
    return t;
}

// The share of a step by which a point counts as standing on the next one.
constexpr double stepReadBackSlack = 0.01;

int stepIndexAtPoint(const double p[2], int k, ScanValuesRecord& values)
{
    const QVector<IndexGeometryRecord>& records = refreshedGeometry(values);
    if (k < 0 || k >= records.size() || !isFinitePoint(p))
        return -1;
    const Vector2 point(p[0], p[1]);
    const GeometryLine start = startLine(records[k]);
    const GeometryLine end = endLine(records[k]);
    const double g1 = lineDistance(point, end.anchor, end.direction);
    const double g0 = lineDistance(point, start.anchor, start.direction);
    const double h = g0 + g1;
    if (h == 0.0)
        return 0;
    // A point stored on a step comes back from its stored digits a hair short of it (a
    // coordinate keeps six): truncated, it would fall to the step below. A hundredth of a
    // step is far more than that rounding and far less than any step a user means.
    const double step = values.intMember(ScanValuesRecord::StepCount).value() * g0 / h + stepReadBackSlack;
    if (!std::isfinite(step) || step >= double(std::numeric_limits<int>::max()) || step <= -1.0)
        return -1;
    return int(step);
}

} // namespace hmi::model
