#pragma once
// What the probe object tests read back of points, and of dimension labels.

#include "view3d/dimensionset.h"

#include <vtkActor.h>
#include <vtkPoints.h>

#include <QString>

namespace scenetest {

using hmi::Vector3f;

inline Vector3f pointAt(vtkPoints* points, vtkIdType id)
{
    double p[3];
    points->GetPoint(id, p);
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}

inline bool near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    return (a - b).norm() <= tolerance;
}

inline QString text(const Vector3f& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(p.x())).arg(double(p.y())).arg(double(p.z()));
}

// Whether a dimension entry shows its label.
inline bool shown(hmi::view3d::DimensionSet* set, int i)
{
    return set->labelActor(i)->GetVisibility() != 0;
}

} // namespace scenetest
