#pragma once
// Where a point of the scan's plane lies in the scan's index geometry: the record whose
// footprint holds it and its step along that record.
//
//     const double p[2] = {x, z};
//     const int record = recordIndexAtPoint(p, *values);        // 0 … n − 1
//     const int step = stepIndexAtPoint(p, record, *values);    // 0 … stepCount

#include "base/numeric.h"

namespace hmi::model {

class ScanValuesRecord;
struct IndexGeometryRecord;

// The edge, start and end lines of a record: anchor and direction in the (x, z) plane.
struct GeometryLine
{
    Vector2 anchor;
    Vector2 direction;
};
GeometryLine firstEdgeLine(const IndexGeometryRecord& record);
GeometryLine secondEdgeLine(const IndexGeometryRecord& record);
// The start and end lines share their direction.
GeometryLine startLine(const IndexGeometryRecord& record);
GeometryLine endLine(const IndexGeometryRecord& record);

// Exception code 2 for an empty geometry; -1 for a point that is not finite.
int recordIndexAtPoint(const double p[2], ScanValuesRecord& values);
// Exception code 2 for an empty geometry; -1 for a record outside it or a point that is
// not finite.
int stepIndexAtPoint(const double p[2], int k, ScanValuesRecord& values);

} // namespace hmi::model
