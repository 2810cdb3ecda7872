/*
 * Compiles the listed parameter leaves once, matching the header's extern template declarations.
 */
#include "model/definitions/parameterleaf.h"

namespace hmi::model {

#define VORLAN_PARAMETER_LEAF_INSTANCE(Base) template class ParameterLeaf<Base>;
VORLAN_PARAMETER_LEAF_BASES(VORLAN_PARAMETER_LEAF_INSTANCE)
#undef VORLAN_PARAMETER_LEAF_INSTANCE

} // namespace hmi::model
