/*
 * Holds an item's pose, visibility and rebuild flag, and writes the pose into a VTK actor on
 * demand. The pose setters only store values; applyPose later turns the actor and announces the
 * change. Because VTK rotations add up on the actor, the rotation applied last is remembered and
 * undone before the new one. Marking an item dirty likewise defers the work until rebuildIfDirty
 * runs.
 */
#include "view3d/sceneitem_p.h"

namespace hmi::view3d {

void sceneItemPlaceActor(vtkActor* actor, const Vector3f& position, const Vector3f& rotation,
                         const Vector3f& appliedRotation, const Vector3f& origin)
{
    actor->SetOrigin(double(origin.x()), double(origin.y()), double(origin.z()));
    actor->SetPosition(0.0, 0.0, 0.0);
    // The actor is turned back in the reverse of the order used below, X, Z, Y, as rotations about
    // different axes do not commute. From y = 30 to y = 40 it turns by -30, then by 40.
    actor->RotateY(-double(appliedRotation.y()));
    actor->RotateZ(-double(appliedRotation.z()));
    actor->RotateX(-double(appliedRotation.x()));
    actor->RotateX(double(rotation.x()));
    actor->RotateZ(double(rotation.z()));
    actor->RotateY(double(rotation.y()));
    // VTK adds the origin back after rotating: pivot x = 10 and position x = 50 store 40, and the
    // pivot lands on 50.
    actor->SetPosition(double(position.x()) - double(origin.x()), double(position.y()) - double(origin.y()),
                       double(position.z()) - double(origin.z()));
    actor->Modified();
}

SceneItem::SceneItem()
    : d(std::make_unique<SceneItemPrivate>())
{
}

SceneItem::~SceneItem() = default;

vtkActor* SceneItem::currentActor() const
{
    return d->currentActor;
}

vtkPolyDataMapper* SceneItem::currentMapper() const
{
    return d->currentMapper;
}

void SceneItem::setCurrentActor(vtkActor* actor)
{
    d->currentActor = actor;
}

void SceneItem::setCurrentMapper(vtkPolyDataMapper* mapper)
{
    d->currentMapper = mapper;
}

void SceneItem::setPosition(const Vector3f& position)
{
    if (!m_poseLocked)
        m_position = position;
}

void SceneItem::setOrigin(const Vector3f& origin)
{
    if (!m_poseLocked)
        m_origin = origin;
}

void SceneItem::setRotation(const Vector3f& angles)
{
    if (!m_poseLocked)
        m_rotation = angles;
}

void SceneItem::translateBy(const Vector3f& offset)
{
    if (!m_poseLocked)
        m_position += offset;
}

void SceneItem::rotateBy(const Vector3f& angles)
{
    if (!m_poseLocked)
        m_rotation += angles;
}

void SceneItem::setTransform(const Vector3f& position, const Vector3f& angles, const Vector3f& origin)
{
    setOrigin(origin);
    setRotation(angles);
    setPosition(position);
}

void SceneItem::applyPose()
{
    if (d->currentActor) {
        sceneItemPlaceActor(d->currentActor, m_position, m_rotation, m_appliedRotation, m_origin);
        m_appliedRotation = m_rotation;
    }
    emit changed();
}

void SceneItem::setVisible(const bool& visible)
{
    m_visible = visible;
    if (d->currentActor)
        d->currentActor->SetVisibility(visible ? 1 : 0);
}

bool SceneItem::rebuild()
{
    return false;
}

int SceneItem::doRefresh()
{
    return 0;
}

void SceneItem::notifyChanged()
{
    emit changed();
}

void SceneItem::notifyStructureChanged()
{
    emit structureChanged();
}

void SceneItem::markDirty()
{
    m_dirty = true;
    emit changed();
}

bool SceneItem::rebuildIfDirty()
{
    if (!m_dirty)
        return false;
    // Cleared before rebuilding, so a markDirty during the rebuild is kept for the next call.
    m_dirty = false;
    rebuild();
    return true;
}

void SceneItem::refresh()
{
    doRefresh();
}

} // namespace hmi::view3d
