/*
 * Builds a scene item from several VTK actors, each with its own mapper and, on request, its own
 * transform filter. Parts sit in parallel lists under one index, with null entries where a part
 * has no transform. Two ways of placing follow from that: placePart moves the geometry of
 * transformed parts through their filters, while applyPose turns the actors of the others to the
 * item's pose. Calls to placePart accumulate until the part's transform is reset.
 */
#include "view3d/sceneobject.h"

#include "view3d/sceneitem_p.h"
#include "view3d/scenemarkers.h"

#include <vtkFollower.h>
#include <vtkProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <QVector>

namespace hmi::view3d {

struct SceneObjectPrivate
{
    vtkSmartPointer<vtkTransform> currentTransform;
    vtkSmartPointer<vtkTransformPolyDataFilter> currentTransformFilter;
    QList<vtkSmartPointer<vtkPolyDataMapper>> mappers;
    QList<vtkSmartPointer<vtkActor>> actors;
    QList<vtkSmartPointer<vtkTransform>> transforms;
    QList<vtkSmartPointer<vtkTransformPolyDataFilter>> transformFilters;
    QVector<bool> partVisible;
};

SceneObject::SceneObject()
    : d(std::make_unique<SceneObjectPrivate>())
{
}

SceneObject::~SceneObject()
{
    // Cuts the connections from this object's signals first, so releasing the parts reaches no
    // listener.
    disconnect(this, nullptr, nullptr, nullptr);
    d->transforms.clear();
    d->transformFilters.clear();
    d->actors.clear();
    d->mappers.clear();
}

vtkActor* SceneObject::addPart(bool follower, bool transformed)
{
    vtkSmartPointer<vtkActor> actor;
    if (follower)
        actor = vtkSmartPointer<vtkFollower>::New();
    else
        actor = vtkSmartPointer<vtkActor>::New();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    setCurrentActor(actor);
    setCurrentMapper(mapper);
    vtkSmartPointer<vtkTransform> transform;
    vtkSmartPointer<vtkTransformPolyDataFilter> filter;
    // Without a transform, null entries still go into the lists below to keep the indices aligned,
    // the mapper is left without input for the caller to connect, and the current transform and
    // filter stay as they were.
    if (transformed) {
        transform = vtkSmartPointer<vtkTransform>::New();
        transform->Identity();
        filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
        filter->SetTransform(transform);
        mapper->SetInputConnection(filter->GetOutputPort(0));
        d->currentTransform = transform;
        d->currentTransformFilter = filter;
    }
    actor->SetMapper(mapper);
    d->actors.append(actor);
    d->mappers.append(mapper);
    d->transforms.append(transform);
    d->transformFilters.append(filter);
    d->partVisible.append(true);
    return actor;
}

vtkActor* SceneObject::addActorPart()
{
    return addPart(false, false);
}

vtkActor* SceneObject::addTransformedActorPart()
{
    return addPart(false, true);
}

vtkActor* SceneObject::addFollowerPart()
{
    return addPart(true, false);
}

vtkActor* SceneObject::addTransformedFollowerPart()
{
    return addPart(true, true);
}

vtkTransform* SceneObject::currentTransform() const
{
    return d->currentTransform;
}

vtkTransformPolyDataFilter* SceneObject::currentTransformFilter() const
{
    return d->currentTransformFilter;
}

int SceneObject::partCount() const
{
    return d->actors.size();
}

vtkActor* SceneObject::vtkObjectAt(int i) const
{
    return d->actors.at(i);
}

vtkPolyDataMapper* SceneObject::mapperAt(int i) const
{
    return d->mappers.at(i);
}

vtkTransform* SceneObject::transformAt(int i) const
{
    return d->transforms.at(i);
}

vtkTransformPolyDataFilter* SceneObject::transformFilterAt(int i) const
{
    return d->transformFilters.at(i);
}

void SceneObject::setPartVisible(int i, bool visible)
{
    // Only the flag changes here; the actor follows at the next setVisible. Until then placePart
    // and applyPose already skip a part flagged false.
    d->partVisible[i] = visible;
}

QList<vtkActor*> SceneObject::actors() const
{
    QList<vtkActor*> list;
    list.reserve(d->actors.size());
    for (const auto& actor : d->actors)
        list.append(actor);
    return list;
}

bool SceneObject::isPartVisible(int i) const
{
    return d->partVisible.at(i);
}

void SceneObject::resetAllParts()
{
    for (int i = 0; i < d->transforms.size(); ++i)
        resetPartTransform(i);
}

void SceneObject::placePart(int i, const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    if (!isPartVisible(i) || !d->transforms.at(i))
        return;
    // A new transform for each call, because Concatenate keeps a reference to it: changing a
    // shared one would move parts placed earlier. currentTransform() returns this step afterwards,
    // not the part's own transform.
    d->currentTransform = vtkSmartPointer<vtkTransform>::New();
    vtkTransform* step = d->currentTransform;
    step->Identity();
    // VTK premultiplies by default, so a point meets these calls from last to first: centre to
    // zero, turns about Y, Z and X, then the offset. With centre x = 10 and offset x = 50, the
    // point at x = 10 ends at 50.
    step->Translate(double(offset.x()), double(offset.y()), double(offset.z()));
    step->RotateX(double(angles.x()));
    step->RotateZ(double(angles.z()));
    step->RotateY(double(angles.y()));
    step->Translate(-double(centre.x()), -double(centre.y()), -double(centre.z()));
    vtkTransform* transform = d->transforms.at(i);
    // PostMultiply makes the new step act after the placements the part already holds.
    transform->PostMultiply();
    transform->Concatenate(step);
}

void SceneObject::placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    for (int i = 0; i < d->actors.size(); ++i)
        placePart(i, offset, angles, centre);
}

void SceneObject::resetPartTransform(int i)
{
    if (vtkTransform* transform = d->transforms.at(i))
        transform->Identity();
}

void SceneObject::setVisible(const bool& visible)
{
    // With no parts yet, the stored visibility is left unchanged.
    if (d->actors.isEmpty())
        return;
    storeVisible(visible);
    // A part its owner hid (a guide the part's shape has no use for, an empty dimension
    // entry) stays hidden when the object is shown.
    for (int i = 0; i < d->actors.size(); ++i)
        d->actors[i]->SetVisibility(visible && d->partVisible.at(i) ? 1 : 0);
}

void SceneObject::setWireframe(bool wireframe)
{
    for (const auto& actor : d->actors) {
        vtkProperty* property = actor->GetProperty();
        if (isWireframeExempt(property->GetSpecularPower()))
            continue;
        if (wireframe)
            property->SetRepresentationToWireframe();
        else
            property->SetRepresentationToSurface();
    }
}

void SceneObject::applyPose()
{
    for (int i = 0; i < d->actors.size(); ++i) {
        if (!d->partVisible.at(i))
            continue;
        vtkActor* actor = d->actors.at(i);
        if (!d->transforms.at(i))
            sceneItemPlaceActor(actor, position(), rotation(), appliedRotation(), origin());
        actor->Modified();
    }
    // Stored after the loop, since the undo for each part placed there needs the old rotation.
    setAppliedRotation(rotation());
    notifyChanged();
}

} // namespace hmi::view3d
