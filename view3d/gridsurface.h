#pragma once
// A flat rectangle at constant y drawn as an n by n grid of quadrilaterals. The owner shows
// polyData in a part of its own and calls build again when the rectangle moves; the poly
// data object stays the same, so the owner's pipeline follows.

#include "base/numeric.h"

#include <memory>

class vtkPolyData;

namespace hmi::view3d {

struct GridSurfacePrivate;

class GridSurface
{
public:
    explicit GridSurface(int n);
    ~GridSurface();

    GridSurface(const GridSurface&) = delete;
    GridSurface& operator=(const GridSurface&) = delete;

    int intervals() const { return m_n; }
    // Point (i, j), i along x and j along z.
    int pointIndex(int i, int j) const { return (m_n + 1) * i + j; }
    vtkPolyData* polyData() const;
    // The grid from p0 towards positive x by |p1.x - p0.x| and positive z by
    // |p2.z - p0.z|, at p0's height; the previous grid is discarded.
    void build(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2);

private:
    std::unique_ptr<GridSurfacePrivate> d;
    int m_n;
};

} // namespace hmi::view3d
