/*
 * Finds the sample at which an echo crosses a threshold inside a window set on the view.
 * echoWindowOf turns the view's settings into samples and a 16-bit level, and echoSampleIn then
 * searches a trace with them.
 */
#include "views2d/echowindow.h"

#include "views2d/ascanview.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/tracetime.h"

#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

#include <QtGlobal>

#include <cmath>

namespace hmi::views2d {

using Roles = hmi::model::ViewRoleDefinitions;

namespace {

double echoRoleValue(const hmi::model::ViewNode& node, Roles::Row row)
{
    // A view without this setting reads as 0.
    const auto* leaf = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node.settings, row);
    return leaf ? leaf->value() : 0.0;
}

} // namespace

bool searchesEcho(const hmi::model::ViewNode& node)
{
    const auto* search = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node.settings, Roles::Synchronisation);
    return search && search->value();
}

// Returns false with the window untouched when the search is off, so the result must be checked
// before the window is used.
bool echoWindowOf(const hmi::model::ViewNode& node, const hmi::model::ScanNode& scan, EchoWindow& window)
{
    if (!searchesEcho(node))
        return false;
    const double perMicrosecond = traceSamplesPerMicrosecond(scan);
    const double timeFactor = AScanView::synchronisationTimeFactor;
    window.first = traceSamplesOf(echoRoleValue(node, Roles::SynchronisationStart) / timeFactor, perMicrosecond);
    window.last = window.first
        + traceSamplesOf(echoRoleValue(node, Roles::SynchronisationLength) / timeFactor, perMicrosecond);
    const double level = echoRoleValue(node, Roles::SynchronisationThreshold) * AScanView::synchronisationThresholdFactor
        * AScanView::synchronisationFullScale;
    // A level that is no finite number becomes 0 before rounding; 40000 is cut to 32767, the
    // largest 16-bit sample.
    window.threshold = qBound(-32768, qRound(std::isfinite(level) ? level : 0.0), 32767);
    return true;
}

int echoSampleIn(const SampleBuffer& trace, const EchoWindow& window)
{
    const int found = trace.isNull() ? -1 : findCrossing(trace, window.first, window.last, window.threshold, 0, false);
    // Sample 0 is a valid hit. A null trace or no crossing gives the window's end.
    return found >= 0 ? found : window.last;
}

} // namespace hmi::views2d
