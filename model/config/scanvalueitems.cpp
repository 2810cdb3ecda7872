/*
 * Finds the value node that an item's leaf belongs to by climbing its parents, and reads an item's
 * index while the item is being constructed. A leaf without such a node gets a ValueError that
 * names it and its path.
 */
#include "model/config/scanvalueitems.h"

namespace hmi::model {

using hmi::param::Param;

Param* valueNodeAbove(const Param* leaf)
{
    hmi::param::ParamSysLocker locker;
    const Param* item = leaf->parent();
    const Param* list = item ? item->parent() : nullptr;
    // A null at one level is passed on to the next, so a chain broken anywhere ends in the single
    // throw below.
    Param* node = list ? list->parent() : nullptr;
    if (!node) {
        const char* const context = "hmi::model::ScanValueItem";
        throw Exception(leaf->objectName() + QStringLiteral(" (") + leaf->path()
                            + QCoreApplication::translate(context, "): the value belongs to no value node")
                            + QCoreApplication::translate(context, "; its unit and limits cannot be found"),
                        ValueError);
    }
    return node;
}

qint32 itemIndexOf(hmi::param::OwnerDerivedParam& index)
{
    hmi::param::ParamSysLocker locker(true);
    return index.value();
}

} // namespace hmi::model
