/*
 * Keeps a range bar and the settings of one view in the parameter tree in step. refresh reads
 * start, length and count under the tree lock and hands them to the bar once the lock is released.
 * applyRange turns a dragged range into a start and a zoom, writes them and ends with refresh, so
 * the bar shows what the tree holds and not what was dragged. The view is looked up by its ids on
 * each access, and no pointer to it is kept.
 */
#include "widgets/rangebarwidget.h"

#include "base/logger.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "widgets/logcaught.h"
#include "widgets/propertypaths.h"

#include <cmath>

namespace hmi::widgets {

using hmi::model::ViewNode;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// Zoom values this close count as unchanged.
constexpr double rangebarZoomTolerance = 1e-9;
// What a refused range reports.
constexpr char rangebarValidationContext[] = "range bar";

} // namespace

RangeBarWidget::RangeBarWidget(QWidget* parent)
    : RangeBarBase(parent)
{
    // Direct: each accepted drag step writes the tree and shows what it holds before
    // the bar repaints.
    connect(this, &RangeBarBase::rangeChanged, this, &RangeBarWidget::applyRange);
}

ViewNode* RangeBarWidget::boundView() const
{
    auto* file = qobject_cast<hmi::model::FileNode*>(openFileNode(m_fileId));
    if (!file || !file->worker() || !file->worker()->itemsC)
        return nullptr;
    // The cast also gives null for a child of that name that is no ViewNode.
    return dynamic_cast<ViewNode*>(childNamed(file->worker()->itemsC, m_viewId));
}

void RangeBarWidget::bind(const QString& fileId, const QString& viewId)
{
    // The ids come first, because boundView looks the view up by them.
    m_fileId = fileId;
    m_viewId = viewId;
    try {
        ParamSysLocker locker;
        if (ViewNode* view = boundView()) {
            view->settings.rangeInputRef.connectChanged(this, SLOT(refresh()));
            view->settings.rangeInputIndex.connectChanged(this, SLOT(refresh()));
        }
    } catch (const std::exception& e) {
        logCaught(QStringLiteral("RangeBarWidget"), "bind", e);
    }
    refresh();
}

void RangeBarWidget::refresh()
{
    int start = 0;
    int length = 0;
    int count = 0;
    try {
        ParamSysLocker locker;
        ViewNode* view = boundView();
        if (!view)
            return;
        start = view->settings.rangeInputRef.value();
        length = view->settings.rangeInputIndex.value();
        // The axis is put together from both parts: a start of 20 with 80 remaining gives 100
        // units.
        count = view->settings.rangeInputIndex.remainingRefCount() + start;
    } catch (const std::exception& e) {
        logCaught(QStringLiteral("RangeBarWidget"), "refresh", e);
        return;
    }
    // The count goes first, since setRange clamps to it: on a bar of 100 units, 300 to 400 would
    // collapse to 100 to 100 before a count of 500 arrived. Neither call emits rangeChanged, so
    // refresh does not lead back into applyRange.
    setCount(count);
    setRange(start, start + length);
}

void RangeBarWidget::applyRange(int low, int high)
{
    try {
        ParamSysLocker locker;
        ViewNode* view = boundView();
        const int length = high - low;
        const int units = count();
        // The zoom is the axis over the length: a range of no length, or an axis of no
        // units, has none that would show it.
        if (view && length > 0 && units > 0) {
            hmi::model::ViewSettingsNode& settings = view->settings;
            int start = low;
            double zoom = settings.rangeInput.value();
            // An unchanged length is a pure shift and keeps the stored zoom, so repeated shifts
            // add no rounding to it.
            if (length != settings.rangeInputIndex.value()) {
                // A shorter range needs a larger zoom: 100 of 500 units gives five times
                // rangeUnitMinimum.
                zoom = hmi::model::rangeUnitMinimum * units / length;
                if (zoom > settings.rangeInput.maximum()) {
                    // Narrower than the zoom allows: the range keeps its start.
                    zoom = settings.rangeInput.maximum();
                    // With the dragged start, pulling in the low edge at the largest zoom would
                    // move the range instead of leaving it.
                    start = settings.rangeInputRef.value();
                } else if (zoom < settings.rangeInput.minimum()) {
                    zoom = settings.rangeInput.minimum();
                }
            }
            // A zoom that is not a number passes both limit checks above, as comparisons with it
            // are false.
            if (std::isfinite(zoom)) {
                // Held through the validation, so a refused change is discarded before the view is
                // unlocked.
                hmi::model::ViewItemWriteLock writeLock(view);
                if (!settings.rangeInputRef.isWriteProtected() && settings.rangeInputRef.value() != start)
                    settings.rangeInputRef.setValue(start);
                if (!settings.rangeInput.isWriteProtected()
                    && std::abs(settings.rangeInput.value() - zoom) > rangebarZoomTolerance)
                    settings.rangeInput.setValue(zoom);
                QString message;
                if (!ParamSys::validatePending(message)) {
                    logWarning(QStringLiteral("%1: %2").arg(QLatin1String(rangebarValidationContext), message));
                    ParamSys::discardPending();
                }
            }
        }
    } catch (const std::exception& e) {
        logCaught(QStringLiteral("RangeBarWidget"), "applyRange", e);
    }
    // Also runs after a refusal or an exception, with the tree lock released, and puts the bar
    // back to the stored range.
    refresh();
}

} // namespace hmi::widgets
