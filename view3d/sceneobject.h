#pragma once
// A scene object made of parts: each part is one actor with its poly-data mapper and,
// optionally, a transform and a transform filter between the geometry and the mapper.
// Builders add parts only through the four add-part operations, connect their geometry
// to the part just added (currentMapper or currentTransformFilter) and style it.

#include "view3d/sceneitem.h"

#include <QList>

class vtkTransform;
class vtkTransformPolyDataFilter;

namespace hmi::view3d {

struct SceneObjectPrivate;

class SceneObject : public SceneItem
{
    Q_OBJECT

public:
    SceneObject();
    ~SceneObject() override;

    // Each returns the new actor and leaves it, its mapper and (for the transformed
    // forms) its transform and filter in the current members.
    vtkActor* addActorPart();
    vtkActor* addTransformedActorPart();
    vtkActor* addFollowerPart();
    vtkActor* addTransformedFollowerPart();

    vtkTransform* currentTransform() const;
    vtkTransformPolyDataFilter* currentTransformFilter() const;

    int partCount() const;
    vtkActor* vtkObjectAt(int i) const;
    vtkPolyDataMapper* mapperAt(int i) const;
    // Null for a part without own transform.
    vtkTransform* transformAt(int i) const;
    vtkTransformPolyDataFilter* transformFilterAt(int i) const;
    void setPartVisible(int i, bool visible);

    virtual QList<vtkActor*> actors() const;
    virtual bool isPartVisible(int i) const;
    virtual void resetAllParts();
    // Composes offset * Rx * Rz * Ry * translate(-centre) onto the part's transform;
    // a fresh placement needs resetPartTransform first.
    virtual void placePart(int i, const Vector3f& offset, const Vector3f& angles, const Vector3f& centre);
    virtual void placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre);
    virtual void resetPartTransform(int i);

    void setVisible(const bool& visible) override;
    // Parts whose specular power is a wireframe-exempt marker keep their representation.
    void setWireframe(bool wireframe);
    // Turns and moves every shown part without own transform, then notifies.
    void applyPose() override;

private:
    vtkActor* addPart(bool follower, bool transformed);

    std::unique_ptr<SceneObjectPrivate> d;
};

} // namespace hmi::view3d
