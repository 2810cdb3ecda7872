/*
 * Hands out one type registry per node family, each made on the first call and returned unchanged
 * by later ones. The scan registry is the one that fills itself here; the other three start with
 * nothing but their base class name.
 */
#include "model/config/configregistries.h"

#include "model/config/probenode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/scankinds.h"
#include "model/config/wedgenode.h"
#include "param/typeregistry.h"

namespace hmi::model {

using hmi::param::TypeRegistry;

TypeRegistry* scanRegistry()
{
    // The registration is part of the initialisation, which the language runs once even under
    // concurrent first calls, so no caller receives the registry without its scan kinds.
    static TypeRegistry* const registry = [] {
        auto* made = new TypeRegistry(QLatin1String(scanBaseClassName));
        registerScanKinds(made);
        return made;
    }();
    return registry;
}

TypeRegistry* probeRegistry()
{
    static TypeRegistry* const registry = new TypeRegistry(ProbeNode::staticClassName());
    return registry;
}

TypeRegistry* wedgeRegistry()
{
    static TypeRegistry* const registry = new TypeRegistry(WedgeNode::staticClassName());
    return registry;
}

TypeRegistry* placementRegistry()
{
    static TypeRegistry* const registry = new TypeRegistry(ProbePlacementNode::staticClassName());
    return registry;
}

} // namespace hmi::model
