/*
 * Stores a part's walls and thickness together; each build deletes the previous walls.
 */
#include "model/config/partmesh.h"

namespace hmi::model {

WallSurface::~WallSurface() = default;

void PartMesh::build(WallSurfaces surfaces, double thickness)
{
    m_surfaces = std::move(surfaces);
    m_thickness = thickness;
}

} // namespace hmi::model
