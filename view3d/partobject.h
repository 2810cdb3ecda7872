#pragma once
// The inspected part around the probe in a 3D view: the part itself (a plate or a pipe
// wall), its mirrored copies for the skips of the sound path, each carrying the profiles
// of the current part feature, and the thickness as a dimension. PartObject holds what
// both shapes share; CurvedPartObject and FlatPartObject draw the part itself.

#include "view3d/partprofileobject.h"

#include <vector>

class vtkPolyData;

namespace hmi::view3d {

class PartSkipLayer;

class PartObject : public SceneObject
{
    Q_OBJECT

public:
    // A section shorter than this either way is drawn this long.
    static constexpr double minimumHalfLength = 10.0;

    PartObject();
    ~PartObject() override;

    const PartDimensions& partDims() const { return m_partDims; }
    DimensionSet* dimensionSet() const { return m_dimensionSet.get(); }
    int skipCount() const { return m_skipCount; }
    int skipLayerCount() const { return int(m_skipLayers.size()); }
    PartSkipLayer* skipLayer(int index) const { return m_skipLayers[std::size_t(index)].get(); }

    // Reads the part of the open file fileId and draws its section from -H to H (at
    // least the minimum half length each way), then rebuilds. A failed lookup is logged
    // and leaves the object as it was.
    virtual void update(const QString& fileId, double halfLength) = 0;
    // Makes the profiles of the file's current part feature in every skip layer.
    virtual void updateProfiles(const QString& fileId);
    virtual void setWidenedProfilesVisible(const bool& visible);
    // Takes effect at the next rebuild; true when the count changed.
    virtual bool setSkipCount(const int& count);
    virtual void setConeVisible(bool visible) = 0;

    void setVisible(const bool& visible) override;
    QList<vtkActor*> actors() const override;
    void clearSkipLayers();

protected:
    // Reads the file's part into the block, the section's ends from the half length
    // (the curved part's radius and flags too; the flat part follows the unit
    // preference); false, logged and with the block as it was, when the lookup fails.
    bool readPart(const QString& fileId, double halfLength, bool curved);
    // Builds skipCount layers afresh from the block given.
    void rebuildSkipLayers(const PartDimensions& layerDims);
    // Shows the thickness from top to bottom at z by the dimension mode (1 shows,
    // 0 hides), then applies the pose.
    void updateDimension(float z);

private:
    PartDimensions m_partDims{};
    std::unique_ptr<DimensionSet> m_dimensionSet;
    QMetaObject::Connection m_relay;
    int m_skipCount = 0;
    std::vector<std::unique_ptr<PartSkipLayer>> m_skipLayers;
};

// A pipe wall: outer and inner wall cylinders (parts 1 and 2), a cone along the wall's
// axis (part 3) and an origin sphere (part 0).
class CurvedPartObject : public PartObject
{
    Q_OBJECT

public:
    // The cone's extra turn when the part's shape option is 0, degrees: it points the
    // other way along the wall's axis.
    static constexpr double coneTurnAngle = 180.0;

    CurvedPartObject();
    ~CurvedPartObject() override;

    void update(const QString& fileId, double halfLength) override;
    bool rebuild() override;
    void setConeVisible(bool visible) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A plate: its top as a grid with its outline (parts 0 and 1) and an origin sphere
// (part 2). It has no cone.
class FlatPartObject : public PartObject
{
    Q_OBJECT

public:
    FlatPartObject();
    ~FlatPartObject() override;

    vtkPoints* outlinePoints() const;
    vtkPolyData* surfacePolyData() const;

    void update(const QString& fileId, double halfLength) override;
    bool rebuild() override;
    void setConeVisible(bool visible) override;
    // A change of units writes the thickness again.
    int doRefresh() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hmi::view3d
