#pragma once
// One mirrored copy of the part below the real one, for one skip of the sound path:
// layer i lies i thicknesses down, draws its bottom face (a grid and its outline over the
// part's section) and holds the plain and the widened profile of the current part
// feature, turned over on every second layer as the reflections alternate.

#include "view3d/partprofileobject.h"

class vtkPolyData;

namespace hmi::view3d {

struct PlateParts;

class PartSkipLayer : public SceneObject
{
    Q_OBJECT

public:
    PartSkipLayer();
    ~PartSkipLayer() override;

    int layerIndex() const { return m_layerIndex; }
    const PartDimensions& layerDims() const { return m_layerDims; }
    PartProfileObject* plainProfile() const { return m_plainProfile.get(); }
    PartProfileObject* widenedProfile() const { return m_widenedProfile.get(); }
    vtkPoints* outlinePoints() const;
    vtkPolyData* surfacePolyData() const;

    // Copies the block, takes the layer's number (1 for the first) and rebuilds.
    void setGeometry(const PartDimensions& dims, const int& i);
    bool rebuild() override;
    // Makes the two profiles of the file's current part feature and places them for the
    // layer; they are updated by the part object. A failed lookup is logged and keeps
    // the profiles there were.
    void updateProfiles(const QString& fileId);

    void setVisible(const bool& visible) override;
    QList<vtkActor*> actors() const override;

private:
    std::unique_ptr<PlateParts> m_plate;
    int m_layerIndex = 0;
    PartDimensions m_layerDims{};
    std::unique_ptr<PartProfileObject> m_plainProfile;
    std::unique_ptr<PartProfileObject> m_widenedProfile;
};

} // namespace hmi::view3d
