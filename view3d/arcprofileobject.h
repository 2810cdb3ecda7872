#pragma once
// The cross-section profile of a part feature with arc flanks, extruded between the
// part's front and back z: eight corners and four flanks of 16 samples each, in a front
// and a back layer, drawn as straight faces, arc faces, an outline and the profile
// filled in the front layer, with dimensions of the openings, the root face, the root
// gap and the four flank radii. The upper flanks are always arcs; the lower ones are
// straight for kind 4. The widened copy moves every flank out by half its side.

#include "view3d/partprofileobject.h"

class vtkCellArray;

namespace hmi::view3d {

class ArcProfileObject : public PartProfileObject
{
    Q_OBJECT

public:
    static constexpr int pointCount = 144;
    static constexpr int dimensionCount = 8;
    // The first point of each flank's samples (flanks 0 upper left, 1 upper right,
    // 2 lower left, 3 lower right); sample k at first + 2k (front) and first + 2k + 1.
    static constexpr int flankFirstPoint[4] = {16, 80, 48, 112};
    static constexpr int samplesPerFlank = 16;

    explicit ArcProfileObject(const double* side);
    ~ArcProfileObject() override;

    vtkCellArray* straightFaces() const;
    vtkCellArray* arcFaces() const;
    vtkCellArray* profileFaces() const;
    vtkCellArray* edgeLines() const;

    void update(const QString& fileId, const PartDimensions* partDims) override;

private:
    struct Private;
    // The cells every profile has, whatever its kind; an update starts from them.
    void resetCells();
    void sampleFlankArc(int flank, double radius, double centreX, double centreY, double frontZ, double backZ);
    std::unique_ptr<Private> d;
};

} // namespace hmi::view3d
