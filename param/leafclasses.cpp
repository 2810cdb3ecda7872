#include "param/leafclasses.h"

namespace hmi::param {

#define VORLAN_LEAF_CLASS_INSTANCE(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) \
    template class LeafClass<Type, LeafClassId::Id>;
VORLAN_LEAF_CLASSES(VORLAN_LEAF_CLASS_INSTANCE)
#undef VORLAN_LEAF_CLASS_INSTANCE

} // namespace hmi::param
