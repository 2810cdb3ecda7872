#pragma once
// A tree root with the "prefs" section, as the running program has it: the display
// holders that follow the unit system find its preference there.

#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/prefssection.h"

namespace hmi::param::test {

struct PrefsTree
{
    Param root{nullptr, QStringLiteral("System")};
    PrefsSectionBase* prefs;
    PrefsTree()
    {
        ParamSys::setRootNode(&root);
        prefs = static_cast<PrefsSectionBase*>(createRootSection(&root, QLatin1String(prefsSectionName)));
    }
    ~PrefsTree()
    {
        destroyRootSection();
        ParamSys::setRootNode(nullptr);
    }
    void setUnitSystem(int system) { prefs->unitSystem().setValue(system); }
};

} // namespace hmi::param::test
