#pragma once
// The sound paths of a scan in the 3D view: for each drawn law one polyline per active
// element, from the element through its ray; in the single-path kind the first ray alone.
// Drawn are every law, or only the selected one; a rebuild also says which element of the
// selected law is its centre element, when that one is active.

#include "view3d/sceneobject.h"

class vtkCellArray;
class vtkPoints;

namespace hmi::view3d {

class BeamSource;
struct Look;

class BeamPathObject : public SceneObject
{
    Q_OBJECT

public:
    // The source outlives the object.
    explicit BeamPathObject(BeamSource* source);
    ~BeamPathObject() override;

    // Geometry from the source, then the pose.
    bool rebuild() override;
    void buildGeometry();

    // The part's look for paths of the scan's first or second probe.
    static Look look(bool secondProbe);

    bool showAllBeams = false;
    bool showSelectedBeam = true;
    int selectedBeam = 0;
    // The selected law's centre element as the last rebuild found it; -1 when it is not
    // drawn or not active.
    int currentElement() const { return m_currentElement; }

    vtkPoints* points() const;
    vtkCellArray* lines() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    BeamSource* m_source;
    int m_currentElement = -1;
};

} // namespace hmi::view3d
