/*
 * Builds the class name and the nested type name of the flag leaf, each once on first use.
 */
#include "param/flagleaf.h"

namespace hmi::param {

const QString& FlagLeaf::staticClassName()
{
    static const QString name = demangledTypeName<FlagLeaf>(false);
    return name;
}

const QString& FlagLeaf::staticTypeName()
{
    static const QString name = composeTypeName(ValueLeaf<bool>::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::param
