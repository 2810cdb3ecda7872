/*
 * Maps points between a frame's local coordinates and the outermost frame of its chain. A handle
 * supplies the starting frame and a selector, which nextFrame() passes on at each step to find the
 * parent. Mapping outward applies the matrices from the inside out, mapping inward applies their
 * inverses from the outside in, and each frame is refreshed before its matrix is used.
 */
#include "param/transformset.h"

#include "param/paramsys.h"

#include <atomic>

namespace hmi::param {

namespace {
std::atomic<TransformSet*> globalSet{nullptr};

TransformSet* nextFrame(const TransformSet* frame, int selector)
{
    return frame->hasParentFrame() ? frame->parentFrame(selector) : nullptr;
}

QVector3D toVector(const double in[3])
{
    return QVector3D(float(in[0]), float(in[1]), float(in[2]));
}

void fromVector(const QVector3D& v, double out[3])
{
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}
} // namespace

TransformSet::TransformSet(Param* parent, const QString& name)
    : DerivedParam(parent, name)
{
}

TransformSet* TransformSet::parentFrame(int /*selector*/) const
{
    return nullptr;
}

bool TransformSet::recompute()
{
    m_frameMatrix.setToIdentity();
    return true;
}

QVector3D TransformSet::mapLocal(const QVector3D& point)
{
    refresh();
    return m_frameMatrix.map(point);
}

void TransformSet::mapLocal(const double in[3], double out[3])
{
    fromVector(mapLocal(toVector(in)), out);
}

void TransformSet::createGlobal()
{
    ParamSysLocker locker;
    globalSet = new TransformSet(nullptr, QLatin1String(globalTransformName));
}

void TransformSet::destroyGlobal()
{
    ParamSysLocker locker;
    // The pointer is cleared before the destructor runs, so global() then gives null and not a
    // frame being destroyed.
    delete globalSet.exchange(nullptr);
}

TransformSet* TransformSet::global()
{
    return globalSet;
}

ParamHandle TransformSet::globalRef()
{
    // The set of this moment: a handle captured once would outlive a restart of the
    // parameter system and point at a deleted frame.
    return ParamHandle(globalSet, 0);
}

QVector3D ParamHandle::mapToGlobal(const QVector3D& point) const
{
    QVector3D q = point;
    // With an inner frame shifting by (1,0,0) and its parent by (0,2,0), the origin becomes
    // (1,0,0), then (1,2,0).
    for (TransformSet* f = frame; f; f = nextFrame(f, selector))
        q = f->mapLocal(q);
    return q;
}

void ParamHandle::mapToGlobal(const double in[3], double out[3]) const
{
    fromVector(mapToGlobal(toVector(in)), out);
}

QVector3D ParamHandle::mapFromGlobal(const QVector3D& point) const
{
    if (!frame)
        return point;
    // The recursion undoes the outer frames first: (1,2,0) returns as (1,0,0) here, and this
    // frame's inverse then gives the origin. A matrix without an inverse is skipped.
    const QVector3D outer = ParamHandle(nextFrame(frame, selector), selector).mapFromGlobal(point);
    frame->refresh();
    bool invertible = false;
    const QMatrix4x4 inverse = frame->frameMatrix().inverted(&invertible);
    return invertible ? inverse.map(outer) : outer;
}

void ParamHandle::mapFromGlobal(const double in[3], double out[3]) const
{
    fromVector(mapFromGlobal(toVector(in)), out);
}

void ParamHandle::addDependenciesTo(Param* dependent) const
{
    // A change in any enclosing frame moves the mapped point, so the innermost frame alone is not
    // enough.
    for (TransformSet* f = frame; f; f = nextFrame(f, selector))
        dependent->addDependency(f);
}

void ParamHandle::connectChanged(QObject* receiver, const char* slot) const
{
    for (TransformSet* f = frame; f; f = nextFrame(f, selector))
        f->connectChanged(receiver, slot);
}

} // namespace hmi::param
