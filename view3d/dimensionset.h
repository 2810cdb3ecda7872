#pragma once
// A fixed number of dimension annotations: each entry is a measured value written as
// camera-facing 3D text at an anchor point, with the dimension line of a
// DimensionLineObject. Entry i owns part 2i (the label) and part 2i+1 (the anchor, a small
// sphere on a transformed follower whose transform places the entry); the label follows
// the transformed anchor. An entry given a point or value that is not finite, or an arc
// no circle fits, is hidden instead of drawn.

#include "view3d/sceneobject.h"

#include <QString>

namespace hmi::view3d {

class DimensionLineObject;
struct DimensionSetPrivate;

// A curved dimension: the circle's radius, a point on the side of the chord where the
// centre lies, and the normal of the circle's plane.
struct ArcDimension
{
    double radius = 0.0;
    Vector3f side = Vector3f::Zero();
    Vector3f normal = Vector3f::UnitZ();
};

class DimensionSet : public SceneObject
{
    Q_OBJECT

public:
    // Label placements relative to the label position; any other code leaves the label
    // on the position itself.
    enum Placement { LeftOf, Below, LeftOfCentre, BelowLeft, RightOf, Above };

    explicit DimensionSet(const int& entryCount);
    ~DimensionSet() override;

    int entryCount() const;
    vtkActor* labelActor(int i) const;
    vtkActor* anchorActor(int i) const;
    DimensionLineObject* lineObject(int i) const;
    QString entryText(int i) const;
    Vector3f anchorPoint(int i) const;

    virtual bool isEntryVisible(int i) const;
    void setEntryShown(int i, bool shown);
    // Shows or hides the label and the line; the anchor keeps its state.
    void setEntryVisible(int i, const bool& visible);
    void setEntryText(int i, const QString& text);
    void setEntry(int i, const Vector3f& position, const QString& text, const Vector3f& offset);
    void setEntryLeftOfLabel(int i, const Vector3f& position, const QString& text, const Vector3f& offset);
    void setEntryValue(int i, const double& value, const Vector3f& position, int placement);
    void setLinearEntry(int i, const Vector3f& p1, const Vector3f& p2, const Vector3f& extra, int placement);
    void setArcEntry(int i, const Vector3f& p1, const Vector3f& p2, const Vector3f& extra, const ArcDimension& arc,
                     int placement);
    // Clears the placement of every shown entry.
    void resetEntries();
    // Composes a placement onto a shown entry's line and anchor; the label follows.
    void placeEntry(int i, const Vector3f& offset, const Vector3f& angles, const Vector3f& centre);
    // The unit-system preference asks for the alternate units.
    static bool useAlternateUnits();

    QList<vtkActor*> actors() const override;
    void resetAllParts() override;
    void placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre) override;

private:
    void hideEntry(int i);
    void moveLabelToAnchor(int i);

    std::unique_ptr<DimensionSetPrivate> d;
};

// A scene object that annotates itself with a dimension set of its own: the set's actors
// are listed after the object's own, and while dimensions are enabled the per-part reset
// and placement reach the set's entries first.
class DimensionedSceneObject : public SceneObject
{
    Q_OBJECT

public:
    // A set without entries, whose changes are not relayed.
    DimensionedSceneObject();
    // A set of entryCount entries whose change signal is relayed as this object's own.
    explicit DimensionedSceneObject(const int& entryCount);
    ~DimensionedSceneObject() override;

    DimensionSet* dimensionSet() const { return m_dimensionSet; }
    bool dimensionsEnabled() const { return m_dimensionsEnabled; }
    void setDimensionsEnabled(bool enabled) { m_dimensionsEnabled = enabled; }

    QList<vtkActor*> actors() const override;
    void resetAllParts() override;
    void placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre) override;

private:
    DimensionSet* m_dimensionSet;
    QMetaObject::Connection m_relay;
    bool m_dimensionsEnabled = true;
};

} // namespace hmi::view3d
