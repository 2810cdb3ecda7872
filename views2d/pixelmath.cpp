/*
 * Steps from the tree's root to one preference leaf, testing each pointer, so that a missing node
 * or a leaf of another type yields 1.0.
 */
#include "views2d/pixelmath_p.h"

#include "param/param.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

namespace hmi::views2d::pixelmath {

double preferenceUnitFactor()
{
    // Declared first, so the lock is held until the factor has been read.
    hmi::param::ParamSysLocker locker;
    hmi::param::Param* root = locker.root();
    hmi::param::Param* prefs = root ? root->tryChild(QStringLiteral("prefs")) : nullptr;
    auto* scale = dynamic_cast<hmi::param::UnitFactorLeaf*>(prefs ? prefs->tryChild(QStringLiteral("unitScale")) : nullptr);
    return scale ? scale->unitFactor() : 1.0;
}

} // namespace hmi::views2d::pixelmath
