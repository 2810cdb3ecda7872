/*
 * Computes a double from an owner node through a plain function, and instantiates the leaf
 * templates shared by the model.
 */
#include "model/config/leafpolicies.h"

namespace hmi::model {

OwnerDerivedDouble::OwnerDerivedDouble(hmi::param::Param* parent, const QString& name, hmi::param::Param* owner,
                                       int firstChild, int secondChild, Rule rule)
    : DerivedLeaf<double>(parent, name)
    , m_owner(owner)
    , m_rule(rule)
{
    hmi::param::ParamSysLocker locker;
    if (!owner)
        return;
    addSource(owner);
    for (const int place : {firstChild, secondChild}) {
        if (place < 0 || place >= owner->children().size())
            continue;
        // Each added source gives the leaf a new serial and tells its observers.
        addSource(owner->childAt(uint(place)));
    }
}

bool OwnerDerivedDouble::recompute() const
{
    hmi::param::ParamSysLocker locker;
    double value = 0.0;
    // Returning before store() leaves the previous value in place, also once the owner has been
    // deleted and the QPointer reads null.
    if (!m_owner || !m_rule || !m_rule(*m_owner, value))
        return false;
    store(value);
    return true;
}

// The header declares these instantiations extern, so they must be defined here for its users to
// link.
template class FileTouchingLeaf<qint32>;
template class FileTouchingLeaf<bool>;
template class FileTouchingLeaf<double>;
template class ProtectedResetLeaf<qint32>;

} // namespace hmi::model
