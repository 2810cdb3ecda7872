/*
 * Walks a list's children once under a single lock, pairing names with ids.
 */
#include "model/worker/collectfromids.h"

#include "param/param.h"
#include "param/paramsys.h"

namespace hmi::model {

IdListing::~IdListing() = default;

QVariantHash collectFromIds(const hmi::param::Param* list)
{
    QVariantHash ids;
    if (!list)
        return ids;
    hmi::param::ParamSysLocker locker;
    const auto* listing = dynamic_cast<const IdListing*>(list);
    int place = 0;
    for (const hmi::param::Param* element : list->children()) {
        QVariant id = listing ? listing->idOf(element) : element->toVariant();
        // The place counts every child: a third child without a valid id gets 2.
        if (!id.isValid())
            id = place;
        // A repeated name replaces the earlier id.
        ids.insert(element->objectName(), id);
        ++place;
    }
    return ids;
}

} // namespace hmi::model
