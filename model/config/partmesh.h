#pragma once
// The part's mesh as the model knows it: the wall surfaces of the part, its thickness
// and the display setting the 3D views read. The mesh is the one owner of its
// surfaces; giving it new ones deletes the old.

#include <array>
#include <memory>
#include <vector>

namespace hmi::model {

using MeshPoint = std::array<float, 3>;

class WallSurface
{
public:
    explicit WallSurface(bool outer)
        : outer(outer)
    {
    }
    virtual ~WallSurface();

    // True for the outer wall of a curved part; false for a plane and an inner wall.
    bool outer;
};

class PlaneSurface : public WallSurface
{
public:
    PlaneSurface(const MeshPoint& point, const MeshPoint& normal)
        : WallSurface(false)
        , point(point)
        , normal(normal)
    {
    }

    MeshPoint point;
    MeshPoint normal;
};

class CylinderSurface : public WallSurface
{
public:
    CylinderSurface(bool outer, const MeshPoint& axisPoint1, const MeshPoint& axisPoint2, float radius)
        : WallSurface(outer)
        , axisPoint1(axisPoint1)
        , axisPoint2(axisPoint2)
        , radius(radius)
    {
    }

    MeshPoint axisPoint1;
    MeshPoint axisPoint2;
    float radius;
};

using WallSurfaces = std::vector<std::unique_ptr<WallSurface>>;

class PartMesh
{
public:
    // Takes the surfaces (the old ones are deleted) and the wall thickness.
    void build(WallSurfaces surfaces, double thickness);

    const WallSurfaces& surfaces() const { return m_surfaces; }
    double thickness() const { return m_thickness; }
    int displaySetting() const { return m_displaySetting; }
    void setDisplaySetting(int setting) { m_displaySetting = setting; }

private:
    WallSurfaces m_surfaces;
    double m_thickness = 0.0;
    int m_displaySetting = 0;
};

} // namespace hmi::model
