#pragma once
// The root of everything placed in the 3D scene: a pose (position, rotation in degrees
// about X, Z, Y, and a pivot in the object's own coordinates), visibility, a deferred
// rebuild flag and two change signals the 3D view listens to.

#include "base/numeric.h"

#include <QObject>

#include <memory>

class vtkActor;
class vtkPolyDataMapper;

namespace hmi::view3d {

struct SceneItemPrivate;

class SceneItem : public QObject
{
    Q_OBJECT

public:
    SceneItem();
    ~SceneItem() override;

    SceneItem(const SceneItem&) = delete;
    SceneItem& operator=(const SceneItem&) = delete;

    // The actor and mapper of the part added last; null before the first part.
    vtkActor* currentActor() const;
    vtkPolyDataMapper* currentMapper() const;

    // Pose setters and adders; they do nothing while the pose is locked and take effect
    // at the next applyPose.
    void setPosition(const Vector3f& position);
    void setOrigin(const Vector3f& origin);
    virtual void setRotation(const Vector3f& angles);
    virtual void translateBy(const Vector3f& offset);
    virtual void rotateBy(const Vector3f& angles);
    // Origin, then rotation, then position.
    virtual void setTransform(const Vector3f& position, const Vector3f& angles, const Vector3f& origin);

    // Writes the pose into the current actor (the pivot lands on position) and emits changed.
    virtual void applyPose();

    virtual void setVisible(const bool& visible);
    bool isVisible() const { return m_visible; }

    // Recreates the geometry; scene objects rebuild and then apply their pose.
    virtual bool rebuild();
    virtual int doRefresh();
    virtual void notifyChanged();
    virtual void notifyStructureChanged();

    const Vector3f& position() const { return m_position; }
    const Vector3f& rotation() const { return m_rotation; }
    const Vector3f& appliedRotation() const { return m_appliedRotation; }
    const Vector3f& origin() const { return m_origin; }
    bool isDirty() const { return m_dirty; }
    int dimensionMode() const { return m_dimensionMode; }
    void setDimensionMode(int mode) { m_dimensionMode = mode; }
    bool isPoseLocked() const { return m_poseLocked; }
    void setPoseLocked(bool locked) { m_poseLocked = locked; }

signals:
    void changed();
    void structureChanged();

public slots:
    // Sets the rebuild flag and emits changed, every time.
    void markDirty();
    // When the flag is set: clears it, rebuilds once, returns true.
    bool rebuildIfDirty();
    void refresh();

protected:
    void setCurrentActor(vtkActor* actor);
    void setCurrentMapper(vtkPolyDataMapper* mapper);
    void setAppliedRotation(const Vector3f& angles) { m_appliedRotation = angles; }
    void storeVisible(bool visible) { m_visible = visible; }

private:
    std::unique_ptr<SceneItemPrivate> d;
    int m_dimensionMode = 0;
    bool m_dirty = false;
    Vector3f m_position = Vector3f::Zero();
    Vector3f m_rotation = Vector3f::Zero();
    Vector3f m_appliedRotation = Vector3f::Zero();
    Vector3f m_origin = Vector3f::Zero();
    bool m_poseLocked = false;
    bool m_visible = true;
};

} // namespace hmi::view3d
