/*
 * Snaps an int setting to a power of two when a node it follows changed after it, then tells the
 * observers unless the leaf is pending.
 */
#include "model/config/poweroftwoleaf.h"

#include "param/paramsys.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

PowerOfTwoLeaf::PowerOfTwoLeaf(Param* parent, const QString& name, const ValueLeaf<bool>* hold, qint32 initial)
    : FileTouchingLeaf<qint32>(parent, name, initial)
    , m_hold(hold)
{
}

qint32 PowerOfTwoLeaf::snapped(qint32 value)
{
    const quint32 magnitude = quint32(value);
    // The logarithm of 0 is no number to truncate.
    if (magnitude == 0)
        return 1;
    // A value of 3 gives 1.58 + 0.5, truncated to 2, so 4; 5 gives 2.32 + 0.5 and also ends at 4.
    const int exponent = int(std::trunc(std::log2(double(magnitude)) + double(roundingOffset)));
    return exponent > 5 ? largest : qint32(1) << exponent;
}

void PowerOfTwoLeaf::dependencyChanged(Param* source)
{
    ParamSysLocker locker;
    if (source && source->latestSerial(false, false) >= serial() && !(m_hold && m_hold->value()))
        setValue(snapped(value()));
    if (!isPending())
        notifyObservers(false);
}

} // namespace hmi::model
