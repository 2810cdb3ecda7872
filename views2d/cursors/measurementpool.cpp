#include "views2d/cursors/measurementpool.h"

#include "model/document/filenode.h"
#include "param/listparam.h"

namespace hmi::views2d {

hmi::param::ListParam* findMeasurementPool(hmi::model::FileNode* file)
{
    return file ? dynamic_cast<hmi::param::ListParam*>(file->tryChild(QLatin1String(measurementPoolName))) : nullptr;
}

hmi::param::ListParam* measurementPool(hmi::model::FileNode* file)
{
    if (!file)
        return nullptr;
    if (hmi::param::ListParam* pool = findMeasurementPool(file))
        return pool;
    auto* pool = new hmi::param::ListParam(file, QLatin1String(measurementPoolName));
    // Published readings are working state: a value that is not available never refuses
    // the transaction that writes it.
    pool->setValidationMode(hmi::param::Param::ValidationOff);
    return pool;
}

} // namespace hmi::views2d
