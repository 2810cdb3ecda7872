/*
 * Instantiates once the switchable leaves that the header declares extern.
 */
#include "model/state/switchableleaf.h"

namespace hmi::model {

// Explicit instantiation cannot name an alias, hence Base.
#define VORLAN_SWITCHABLE_INSTANCE(Alias, Base) template class SwitchableLeaf<Base>;
VORLAN_SWITCHABLE_LEAVES(VORLAN_SWITCHABLE_INSTANCE)
#undef VORLAN_SWITCHABLE_INSTANCE

} // namespace hmi::model
