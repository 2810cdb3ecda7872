#pragma once
// A beam source of hand-made laws and paths for the beam drawing tests, and what they
// read back of VTK point sets and cell arrays.

#include "view3d/beamsource.h"

#include "vtktestsupport.h"

#include <vtkPoints.h>

#include <QVector>

namespace beamtest {

using namespace hmi;
using namespace hmi::view3d;

class TestBeamSource : public BeamSource
{
public:
    int lawCount() override { return laws.size(); }
    BeamLawGeometry lawAt(int i) override { return laws.at(i); }
    double lawPathLength(int i) override { return pathLengths.at(i); }
    Vector3f lawOrigin(int i) override { return origins.at(i); }
    int rayCount() override { return rays.size(); }
    PathPolyline rayAt(int i) override { return rays.at(i); }
    PathPolyline normalPath() override { return normal; }
    PathPolyline windowPath(int i) override { return windows[i]; }
    int edgePathCount() override { return edges.size(); }
    PathPolyline edgePathAt(int i) override { return edges.at(i); }
    int fanPathCount() override { return fans.size(); }
    PathPolyline fanPathAt(int i) override { return fans.at(i); }
    double scanValueB() override { return trim; }
    int coverageIndex() override { return coverage; }
    bool secondProbe() override { return second; }
    bool isValid() override { return valid; }
    int scanKind() override { return kind; }

    QVector<BeamLawGeometry> laws;
    QVector<double> pathLengths;
    QVector<Vector3f> origins;
    QVector<PathPolyline> rays;
    PathPolyline normal;
    PathPolyline windows[2];
    QVector<PathPolyline> edges;
    QVector<PathPolyline> fans;
    double trim = 0.0;
    int coverage = 1;
    bool second = false;
    bool valid = true;
    int kind = 0;
};

// A path through the points with the lengths a tracer gives them.
inline PathPolyline pathThrough(const QVector<Vector3f>& points)
{
    PathPolyline path;
    for (const Vector3f& p : points)
        path.append(PathPoint{p, 0.0, 0.0});
    hmi::geometry::tracing::updatePathLengths(path);
    return path;
}

// n points from start, one step apart.
inline PathPolyline straightPath(const Vector3f& start, const Vector3f& step, int n)
{
    QVector<Vector3f> points;
    for (int k = 0; k < n; ++k)
        points.append(start + float(k) * step);
    return pathThrough(points);
}

// The coordinates of every point, rounded to 1e-4 so that interpolated points compare.
inline QVector<double> coordinates(vtkPoints* points)
{
    QVector<double> values;
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
        double p[3];
        points->GetPoint(i, p);
        for (double v : p)
            values.append(std::round(v * 1e4) / 1e4);
    }
    return values;
}

inline QVector<double> flatten(const QVector<Vector3f>& points)
{
    QVector<double> values;
    for (const Vector3f& p : points)
        for (int k = 0; k < 3; ++k)
            values.append(std::round(double(p[k]) * 1e4) / 1e4);
    return values;
}

using vtktest::cellList;

} // namespace beamtest
