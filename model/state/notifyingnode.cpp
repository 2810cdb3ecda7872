/*
 * Holds a target number under the tree lock and signals a copy of it on request; storing a number
 * emits nothing, so listeners learn of a change only through announceTarget().
 */
#include "model/state/notifyingnode.h"

#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::ParamSysLocker;

TargetNotifyingNode::TargetNotifyingNode(hmi::param::Param* parent, const QString& name, qint32 target)
    : NotifyingNode(parent, name)
    , m_target(target)
{
}

qint32 TargetNotifyingNode::target() const
{
    ParamSysLocker locker;
    return m_target;
}

void TargetNotifyingNode::setTarget(qint32 target)
{
    ParamSysLocker locker;
    m_target = target;
}

void TargetNotifyingNode::announceTarget()
{
    // Listeners run without the lock held for them.
    const qint32 announced = target();
    emit signalTarget(announced);
}

} // namespace hmi::model
