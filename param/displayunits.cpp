/*
 * Finds the unit-system preference and registers nodes as its dependants. Reading and registering
 * both go through unitSystemLeaf(), so a node depends on the same leaf that unitSystemOf() reads
 * for it.
 */
#include "param/displayunits.h"

#include "param/paramsys.h"
#include "param/prefssection.h"

namespace hmi::param {

Param* unitSystemLeaf(const Param* node)
{
    ParamSysLocker locker(false);
    if (Param* root = locker.root())
        return root->child(QLatin1String(prefsSectionName))->child(QLatin1String(unitSystemName));
    auto* prefs = node->nearestAs<PrefsSectionBase>(QLatin1String(prefsSectionName));
    return &prefs->unitSystem();
}

int unitSystemOf(const Param* node)
{
    ParamSysLocker locker(false);
    const auto* leaf = dynamic_cast<const IntLeaf*>(unitSystemLeaf(node));
    // A stored 2 gives 0, and so does a leaf that is not an IntLeaf.
    return leaf && leaf->value() == 1 ? 1 : 0;
}

void dependOnDisplaySetting(Param* node, const ParamSysLocker& /*locker*/)
{
    node->addDependency(unitSystemLeaf(node));
}

void dependOnDisplaySettings(Param* node, const Param* owner, const ParamSysLocker& locker)
{
    dependOnDisplaySetting(node, locker);
    // The search starts at owner, so node itself need not lie below these settings.
    node->addDependency(owner->findInAncestors(QLatin1String(pathModeName), 0));
    node->addDependency(owner->findInAncestors(QLatin1String(velocityName), 0));
}

} // namespace hmi::param
