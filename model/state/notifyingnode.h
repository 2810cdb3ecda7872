#pragma once
// A node that tells its listeners a target: the number of the item its users are to turn
// to (a cursor, a view). The node keeps the number; announcing it sends it again, as
// often as asked:
//
//     auto* node = new TargetNotifyingNode(parent, QStringLiteral("target"), 4);
//     connect(node, &NotifyingNode::signalTarget, listener, &Listener::show);
//     node->announceTarget();   // signalTarget(4)

#include "param/param.h"

namespace hmi::model {

class NotifyingNode : public hmi::param::Param
{
    Q_OBJECT
public:
    using Param::Param;
    // Sends the node's target through signalTarget.
    virtual void announceTarget() = 0;

signals:
    void signalTarget(qint32 target);
};

// The notifying node of one target number.
class TargetNotifyingNode : public NotifyingNode
{
    Q_OBJECT
public:
    TargetNotifyingNode(hmi::param::Param* parent, const QString& name, qint32 target = 0);

    qint32 target() const;
    void setTarget(qint32 target);
    // Emits signalTarget with the target, read under the tree lock and sent after it.
    void announceTarget() override;

private:
    qint32 m_target;
};

} // namespace hmi::model
