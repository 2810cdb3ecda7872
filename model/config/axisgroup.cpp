/*
 * Picks the leaf that bounds the scan's extent and reads its maximum, not its present value, under
 * the tree lock.
 */
#include "model/config/axisgroup.h"

#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

hmi::param::ValueLeaf<double>& AxisGroup::sourceLeaf() const
{
    auto& end = *m_scan.childAs<NamedSourceLeaf>(20);
    if (hmi::param::DoubleLeaf* named = end.sourceLeaf())
        return *named;
    return end;
}

double AxisGroup::sourceValue() const
{
    hmi::param::ParamSysLocker locker;
    return sourceLeaf().maximum();
}

} // namespace hmi::model
