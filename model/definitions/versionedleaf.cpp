/*
 * Holds the two instantiations that the header's extern template declarations promise.
 */
#include "model/definitions/versionedleaf.h"

namespace hmi::model {

template class VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewTypeEnum>>;
template class VersionedLeaf<hmi::param::ValueLeaf<hmi::param::ViewLeafEnum>>;

} // namespace hmi::model
