#pragma once
// The cross-section profile of a part feature with straight flanks, extruded between the
// part's front and back z: eight corners (the top opening, the upper and lower root
// corners, the bottom opening) in a front and a back layer, drawn as see-through faces
// and an outline, with dimensions of the openings, the root face, the root gap and the
// four flank angles. The widened copy moves every corner out by half its side.

#include "view3d/partprofileobject.h"

class vtkCellArray;

namespace hmi::view3d {

class PolygonProfileObject : public PartProfileObject
{
    Q_OBJECT

public:
    static constexpr int pointCount = 16;
    // The dimension entries: top opening, root face, root gap, bottom opening, then the
    // angles of flanks 1, 0, 3 and 2.
    static constexpr int dimensionCount = 8;

    explicit PolygonProfileObject(const double* side);
    ~PolygonProfileObject() override;

    vtkCellArray* faces() const;
    vtkCellArray* outline() const;

    void update(const QString& fileId, const PartDimensions* partDims) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hmi::view3d
