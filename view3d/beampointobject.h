#pragma once
// The two marker points of every shown law of a scan in the 3D view: the exit point in
// yellow and, where it lies elsewhere, the end point in a dark blue-green, as screen
// points of one size. The markers form one poly-vertex cell and carry a colour each.

#include "view3d/sceneobject.h"

#include <array>

class vtkCellArray;
class vtkPoints;
class vtkUnsignedCharArray;

namespace hmi::view3d {

class BeamSource;

class BeamPointObject : public SceneObject
{
    Q_OBJECT

public:
    static constexpr std::array<unsigned char, 3> exitColour{255, 255, 0};
    static constexpr std::array<unsigned char, 3> endColour{52, 90, 99};
    static constexpr float pointSize = 5.0f;

    // The source outlives the object.
    explicit BeamPointObject(BeamSource* source);
    ~BeamPointObject() override;

    // Geometry from the source, then the pose.
    bool rebuild() override;
    void buildGeometry();

    vtkPoints* points() const;
    vtkCellArray* vertices() const;
    vtkUnsignedCharArray* pointColours() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    BeamSource* m_source;
};

} // namespace hmi::view3d
