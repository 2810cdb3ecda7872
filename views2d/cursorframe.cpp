#include "views2d/cursorframe.h"

#include "views2d/samples/sourcestage.h"
#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <algorithm>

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

QList<qint64> boundCursorFrameKeys(const ViewBase& view)
{
    try {
        return {boundCursorFrame(view)};
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 asks for no frame: %2").arg(view.viewId(), error.message()));
        return {};
    }
}

QVariant boundCursorFrameSource(ViewBase& view)
{
    QVariant record;
    view.ViewBase::fillCursorBuffer1(record);
    auto settings = record.value<SourceSettings>();
    settings.keys = boundCursorFrameKeys(view);
    return QVariant::fromValue(settings);
}

int boundCursorLaw(const ViewBase& view, int laws)
{
    if (laws <= 0)
        return 0;
    try {
        hmi::param::ParamSysLocker locker;
        // Without the law of the cursor the view shows the first law.
        hmi::model::ViewNode* node = view.viewNode();
        const auto* follow = node ? hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                                        node->settings, hmi::model::ViewRoleDefinitions::LawOverride)
                                  : nullptr;
        if (follow && !follow->value())
            return 0;
        hmi::model::CursorNode* cursor = view.boundCursorNode();
        hmi::model::CursorMeasurements* point =
            cursor && cursor->points->elementCount() > 0 ? cursor->point(0) : nullptr;
        if (point && point->pathIndex)
            return std::clamp(point->pathIndex->value(), 0, laws - 1);
    } catch (const std::exception&) {
        // A view without its cursor shows the first law.
    }
    return 0;
}

} // namespace hmi::views2d
