/*
 * Fills one vtkPolyData with a flat grid of quadrilaterals. The constructor ties the points and
 * the cells to it once, and build refills those two arrays in place for each new rectangle. The
 * cells name their corners through pointIndex, so points must go in exactly in the order it counts
 * them.
 */
#include "view3d/gridsurface.h"

#include "view3d/partprofileobject.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

namespace hmi::view3d {

struct GridSurfacePrivate
{
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> cells = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkPolyData> polyData = vtkSmartPointer<vtkPolyData>::New();
};

// At least one interval, since build divides by m_n.
GridSurface::GridSurface(int n)
    : d(std::make_unique<GridSurfacePrivate>())
    , m_n(std::max(n, 1))
{
    d->points->SetDataTypeToFloat();
    d->polyData->SetPoints(d->points);
    d->polyData->SetPolys(d->cells);
}

GridSurface::~GridSurface() = default;

vtkPolyData* GridSurface::polyData() const
{
    return d->polyData;
}

void GridSurface::build(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
{
    d->points->Reset();
    d->cells->Reset();
    const float dx = std::abs(p1.x() - p0.x()) / float(m_n);
    const float dz = std::abs(p2.z() - p0.z()) / float(m_n);
    for (int i = 0; i <= m_n; ++i) {
        // j runs inside i to match pointIndex: with m_n = 2, point (1, 0) is the fourth inserted
        // and has index 3.
        for (int j = 0; j <= m_n; ++j) {
            const float point[3] = {p0.x() + float(i) * dx, p0.y(), p0.z() + float(j) * dz};
            d->points->InsertNextPoint(point);
        }
    }
    for (int i = 1; i <= m_n; ++i) {
        for (int j = 1; j <= m_n; ++j)
            insertQuadCell(d->cells, pointIndex(i - 1, j - 1), pointIndex(i, j - 1), pointIndex(i, j),
                           pointIndex(i - 1, j));
    }
    d->points->Modified();
    d->cells->Modified();
}

} // namespace hmi::view3d
