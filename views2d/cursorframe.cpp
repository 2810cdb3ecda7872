#include "views2d/cursorframe.h"

#include "views2d/samples/sourcestage.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <algorithm>
#include <utility>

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

// --- CursorFrameFollower ------------------------------------------------------------------

CursorFrameFollower::CursorFrameFollower(ViewBase* view, KeyReader key)
    : m_view(view)
    , m_key(std::move(key))
{
}

CursorFrameFollower::~CursorFrameFollower() = default;

void CursorFrameFollower::follow()
{
    // The receiver of the cursor followed until now goes, and its connections with it.
    m_receiver = std::make_unique<QObject>();
    // Without stored data the view shows the newest acquired frame, and the worker moves
    // the cursor onto it: a follower would only ask again for what is coming anyway.
    if (!m_view->isLeadStageMode())
        return;
    try {
        hmi::param::ParamSysLocker locker;
        if (hmi::model::ViewNode* node = m_view->viewNode())
            node->followedCursor.connectChanged(this, SLOT(cursorReplaced()));
        hmi::model::CursorNode* cursor = m_view->boundCursorNode();
        if (cursor->points->elementCount() == 0)
            throw Exception(QStringLiteral("The cursor %1 has no point").arg(cursor->objectName()), 2);
        const hmi::model::CursorMeasurements* point = cursor->point(0);
        // The frame is the index and scan cells', the law the path index's.
        for (hmi::param::Param* leaf : {static_cast<hmi::param::Param*>(point->xIndex),
                                        static_cast<hmi::param::Param*>(point->yIndex),
                                        static_cast<hmi::param::Param*>(point->pathIndex)})
            if (leaf)
                connect(leaf, &hmi::param::Param::signalChanged, m_receiver.get(), [this] { changed(); },
                        Qt::QueuedConnection);
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 follows no cursor's frame: %2").arg(m_view->viewId(), error.message()));
    }
}

void CursorFrameFollower::noteRequested()
{
    try {
        m_requested = m_key();
    } catch (const Exception&) {
        // The request goes out without the cursor's frame: whatever the cursor does next
        // is news to the view.
        m_requested.reset();
    }
}

void CursorFrameFollower::changed()
{
    if (m_view->isReleased() || m_view->isInitialising())
        return;
    CursorFrameKey now;
    try {
        now = m_key();
    } catch (const Exception& error) {
        logDebug(QStringLiteral("View %1 keeps its frame: %2").arg(m_view->viewId(), error.message()));
        return;
    }
    {
        ViewLocker locker(m_view);
        if (m_requested && *m_requested == now)
            return;
    }
    m_view->refresh();
}

void CursorFrameFollower::cursorReplaced()
{
    if (m_view->isReleased())
        return;
    follow();
    changed();
}

} // namespace hmi::views2d
