/*
 * Answers the questions an amplitude curve asks of its scan by reading the scan's curve settings
 * node. The free functions find the node or one of its further curves and throw when it is absent
 * or of another type; the axis class calls them under the tree lock and returns plain copies, so
 * its answers stay usable after the lock is released. Nothing is cached between calls.
 */
#include "model/curves/curvesettingsaxis.h"

#include "base/exception.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <limits>

namespace hmi::model {

using namespace hmi::param;

CurveSettingsNode& curveSettingsOf(const ScanNode& scan)
{
    auto* node = scan.childAs<CurveSettingsNode>(CurveSettingsChild);
    if (!node)
        throw Exception(QStringLiteral("The scan has no curve settings"), ValueError);
    return *node;
}

namespace {

// The list is asked by number first, then the type is checked, so callers get a further curve or
// an exception, never null.
FurtherCurveItem& furtherCurveItem(const ScanNode& scan, uint curve)
{
    Param* item = curveSettingsOf(scan).furtherCurves.childAt(curve);
    auto* further = dynamic_cast<FurtherCurveItem*>(item);
    if (!further)
        throw Exception(item->path() + QStringLiteral(": not a further curve"), ValueError);
    return *further;
}

} // namespace

double furtherCurveFactor(const ScanNode& scan, quint8 curve)
{
    ParamSysLocker locker;
    return furtherCurveItem(scan, curve).factor.value();
}

// Takes no lock itself: the reference points into the tree, and a lock released on return would
// not protect it. As uint, −1 becomes 4294967295.
const WorkBufferRecord& furtherCurveRecord(const ScanNode& scan, int curve)
{
    // A negative number is past the list as well.
    return furtherCurveItem(scan, uint(curve)).record();
}

CurveSettingsAxis::CurveSettingsAxis(ScanEntry* entry)
    : ScanAxisMapping(entry)
{
}

CurveSettingsNode& CurveSettingsAxis::settings() const
{
    return curveSettingsOf(scan());
}

bool CurveSettingsAxis::interpolateItems() const
{
    ParamSysLocker locker;
    return settings().curveParameterA.value();
}

double CurveSettingsAxis::curveFactor(quint8 curve) const
{
    ParamSysLocker locker;
    // The callee takes the lock again, so this relies on the lock nesting within one thread.
    return furtherCurveFactor(scan(), curve);
}

bool CurveSettingsAxis::stepsEnabled() const
{
    ParamSysLocker locker;
    return settings().curveParameterB.value();
}

bool CurveSettingsAxis::linearInterpolation() const
{
    ParamSysLocker locker;
    return settings().curveEnabled.value();
}

quint8 CurveSettingsAxis::curveCount() const
{
    ParamSysLocker locker;
    const int count = settings().curveParameterD.value();
    // Without the clamp a count of 300 would wrap to 44; it answers 255, and −2 answers 0.
    return quint8(std::clamp(count, 0, int(std::numeric_limits<quint8>::max())));
}

} // namespace hmi::model
