#pragma once
// A scan of hand-made beams for the tests that place samples by the scan: beam i leaves
// the wedge at x = 10 i and runs down and to the right, 3 across for every 4 deep. Its
// sound path runs 100 units (60 across, 80 deep); its outline (the index geometry record
// the samples are placed on) runs along the same line over the sample axis, from `origin`
// to `origin` + 100 along the beam.

#include "model/state/tests/cursortestsupport.h"

#include <cmath>

namespace slantedbeams {

using hmi::Vector3f;
using hmi::model::IndexGeometryRecord;
using hmi::model::PathPolyline;
using hmi::model::ScanValuesRecord;

inline PathPolyline slantedPath(int i)
{
    PathPolyline path;
    // In the path's axes, as the scan's paths are: the part's depth is the second axis, negated.
    for (const Vector3f& p : {Vector3f(10.0f * i, 0, 0), Vector3f(10.0f * i + 60.0f, -80.0f, 0)})
        path.append(hmi::geometry::tracing::PathPoint{p, 0.0, 0.0});
    hmi::geometry::tracing::updatePathLengths(path);
    return path;
}

// The outline's start anchor (12, 14) and end anchor (15, 17) in (x, depth).
inline IndexGeometryRecord slantedOutline(int i, double origin)
{
    IndexGeometryRecord record;
    const double near = origin;
    const double far = origin + 100.0;
    record.v[12] = 10.0 * i + 0.6 * near;
    record.v[14] = 0.8 * near;
    record.v[15] = 10.0 * i + 0.6 * far;
    record.v[17] = 0.8 * far;
    return record;
}

// Gives the scene's scan `count` such beams, paths and outlines alike, with the sample
// axis from origin over 100.
inline void setSlantedBeams(cursortest::Scene& scene, int count, double origin = 0.0)
{
    hmi::param::ParamSysLocker locker;
    QVector<PathPolyline> paths;
    QVector<IndexGeometryRecord> outlines;
    for (int i = 0; i < count; ++i) {
        paths << slantedPath(i);
        outlines << slantedOutline(i, origin);
    }
    scene.values->pathList().setRecords(paths);
    scene.values->indexGeometry().setRecords(outlines);
    if (std::isfinite(origin))
        scene.values->doubleMember(ScanValuesRecord::PathOrigin).setValue(origin);
}

} // namespace slantedbeams
