/*
 * Instantiates the value-leaf classes and hands out the registries that create some of them by
 * name. Both the instantiations and the switch are generated from the header's row lists.
 */
#include "param/leafclasses.h"

namespace hmi::param {

// The header declares these instantiations extern, so they must be defined here for other units to
// link.
#define VORLAN_LEAF_CLASS_INSTANCE(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) \
    template class LeafClass<Type, LeafClassId::Id>;
VORLAN_LEAF_CLASSES(VORLAN_LEAF_CLASS_INSTANCE)
#undef VORLAN_LEAF_CLASS_INSTANCE

namespace {

template <typename LeafType>
Param* createWithHolder(Param* parent, const QString& name)
{
    return new LeafType(parent, name, 0.0, true);
}

template <typename LeafType, bool WithHolder>
TypeRegistry* registryOf()
{
    // createWithHolder() starts the leaf at 0.0, which suits double values.
    static_assert(std::is_same_v<typename LeafType::ValueType, double>);
    if constexpr (WithHolder)
        return KindRegistry<LeafType, &createWithHolder<LeafType>>::instance();
    else
        return KindRegistry<LeafType>::instance();
}

} // namespace

TypeRegistry* leafClassRegistry(LeafClassId id)
{
    switch (id) {
#define VORLAN_LEAF_CLASS_REGISTRY(Id, WithHolder) \
    case LeafClassId::Id: return registryOf<Id##Leaf, WithHolder>();
        VORLAN_REGISTERED_LEAF_CLASSES(VORLAN_LEAF_CLASS_REGISTRY)
#undef VORLAN_LEAF_CLASS_REGISTRY
    default: return nullptr;
    }
}

} // namespace hmi::param
