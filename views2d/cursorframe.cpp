#include "views2d/cursorframe.h"

#include "views2d/viewbase.h"

#include "base/exception.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"

namespace hmi::views2d {

qint64 boundCursorFrame(const ViewBase& view)
{
    const qint64 stride = view.layoutStride();
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = view.boundCursorNode();
    if (cursor->points->elementCount() == 0)
        throw Exception(QStringLiteral("The cursor %1 has no point").arg(cursor->objectName()), 2);
    const hmi::model::CursorMeasurements* point = cursor->point(0);
    return qint64(point->xIndex->value()) * stride + point->yIndex->value();
}

} // namespace hmi::views2d
