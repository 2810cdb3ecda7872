#pragma once
// The area the beams of a scan sweep, in the 3D view: quadrilaterals between consecutive
// outline curves and, in the sweeping kinds, the first and the last curve of the fan as
// edge lines. Which curves outline the area depends on the scan's kind: the rays in the
// single-path kind, the fan in the sweeping kinds, else the configured outline. The
// segment surface derives from it and replaces the curve choice.

#include "view3d/beamsource.h"
#include "view3d/sceneobject.h"

class vtkCellArray;
class vtkPoints;

namespace hmi::view3d {

struct Look;

class BeamCoverageObject : public SceneObject
{
    Q_OBJECT

public:
    // The fan's curves that are drawn as edges.
    static constexpr int firstEdgeCurve = 0;
    static constexpr int lastEdgeCurve = 9;
    static constexpr int sweepCurveCount = 10;

    enum Part { Surface = 0, Edges = 1 };

    // The source outlives the object.
    explicit BeamCoverageObject(BeamSource* source);
    ~BeamCoverageObject() override;

    // Geometry from the source, then the pose.
    bool rebuild() override;
    virtual void buildGeometry();

    // Each fills a set of curves; out keeps what it held when there is nothing to fill.
    // The configured outline: curves 0 and 1 (curve 0 alone when there is one).
    virtual void curvesFromConfiguration(QVector<PathPolyline>& out);
    // One curve per ray, with the source's trim length cut off its start.
    virtual void curvesFromPaths(QVector<PathPolyline>& out);
    // The fan's curves; also draws its first and last curve as edges.
    virtual void curvesFromSweep(QVector<PathPolyline>& out);

    static const Look& surfaceLook();
    static const Look& edgeLook();

    vtkPoints* surfacePoints() const;
    vtkCellArray* surfaceQuads() const;
    vtkPoints* edgePoints() const;
    vtkCellArray* edgeLines() const;

protected:
    BeamSource* source() const { return m_source; }
    // Empties the surface and the edges.
    void clearGeometry();
    // Quadrilaterals between neighbouring curves into the surface.
    void fillSurface(const QVector<PathPolyline>& curves);

private:
    struct Private;
    std::unique_ptr<Private> d;
    BeamSource* m_source;
};

} // namespace hmi::view3d
