#include "model/curves/curvesettingsaxis.h"

#include "base/exception.h"
#include "model/config/curvesettingsnode.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <limits>

namespace hmi::model {

using namespace hmi::param;

CurveSettingsAxis::CurveSettingsAxis(ScanEntry* entry)
    : ScanAxisMapping(entry)
{
}

CurveSettingsNode& CurveSettingsAxis::settings() const
{
    auto* node = scan().childAs<CurveSettingsNode>(CurveSettingsChild);
    if (!node)
        throw Exception(QStringLiteral("The scan has no curve settings"), ValueError);
    return *node;
}

bool CurveSettingsAxis::interpolateItems() const
{
    ParamSysLocker locker;
    return settings().curveParameterA.value();
}

double CurveSettingsAxis::curveFactor(quint8 curve) const
{
    ParamSysLocker locker;
    Param* item = settings().furtherCurves.childAt(curve);
    auto* further = dynamic_cast<FurtherCurveItem*>(item);
    if (!further)
        throw Exception(item->path() + QStringLiteral(": not a further curve"), ValueError);
    return further->factor.value();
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
    return quint8(std::clamp(count, 0, int(std::numeric_limits<quint8>::max())));
}

} // namespace hmi::model
