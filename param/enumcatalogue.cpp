#include "param/enumcatalogue.h"

namespace hmi::param {

void registerCatalogueEnumerations()
{
#define VORLAN_ENUM_REGISTER(Name, ...) registerEnumeration<Name>();
    VORLAN_ENUMERATIONS(VORLAN_ENUM_REGISTER)
#undef VORLAN_ENUM_REGISTER
}

} // namespace hmi::param
