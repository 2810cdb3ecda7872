#pragma once
// An int setting that keeps to a power of two from 1 to 32 (a count of averaged or
// grouped samples): when a node it follows changes after the setting did, the value is
// taken to the power of two nearest to it on a logarithmic scale, unless the flag given
// holds it (a value the device took from elsewhere). The write goes through the setter,
// which touches the file first, so a snap is a change of the file like any other.
//
//     auto* leaf = new PowerOfTwoLeaf(node, "averaging", &node->lockFlag());
//     leaf->addDependency(&node->mode());

#include "model/config/leafpolicies.h"

#include <QPointer>

namespace hmi::model {

class PowerOfTwoLeaf : public FileTouchingLeaf<qint32>
{
public:
    static constexpr qint32 largest = 32;
    // Added to the base-2 logarithm before it is truncated: a value snaps up from
    // 2^(k + 1/2), the geometric middle between two powers.
    static constexpr float roundingOffset = 0.5f;

    // hold: the flag that keeps the value as it is while true; none never holds.
    PowerOfTwoLeaf(hmi::param::Param* parent, const QString& name, const hmi::param::ValueLeaf<bool>* hold,
                   qint32 initial = 1);

    // The power of two that value snaps to: 0 gives 1, a value read as unsigned above the
    // largest power gives the largest.
    static qint32 snapped(qint32 value);

    void dependencyChanged(hmi::param::Param* source) override;

private:
    QPointer<const hmi::param::ValueLeaf<bool>> m_hold;
};

} // namespace hmi::model
