#include "param/startup.h"

#include "base/messagebox.h"

#include "param/enumcatalogue.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"

namespace hmi::param {

void registerParamCore()
{
    ParamSys::instance();
    setTreeLockProbe(&ParamSys::ownsLock);
    registerCatalogueEnumerations();
    paramRegistry();
    KindRegistry<ListParam>::instance();
}

} // namespace hmi::param
