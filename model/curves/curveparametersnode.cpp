/*
 * Passes a gain difference on to the sampled curve set of the scan that owns these parameters, and
 * finds the parameters node of an entry by name and type.
 */
#include "model/curves/curveparametersnode.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/sampledcurveset.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

CurveParametersNode::CurveParametersNode(Param* entry, const QString& name)
    : Param(entry, name)
{
}

CurveParametersNode::~CurveParametersNode() = default;

bool CurveParametersNode::shiftCurveSets(double difference)
{
    ParamSysLocker locker;
    ScanNode* scan = scanOf(parentParam());
    auto* curves = scan ? scan->childAs<SampledCurveSetNode>(SampledCurvesChild) : nullptr;
    // Checked before anything is applied: a NaN or infinite difference must not reach the stored
    // curves.
    if (!curves || !std::isfinite(difference))
        return false;
    curves->applyValue(difference);
    return true;
}

CurveParametersNode* curveParametersOf(const Param* entry)
{
    return entry ? dynamic_cast<CurveParametersNode*>(entry->tryChild(QLatin1String(CurveParametersNode::nodeName)))
                 : nullptr;
}

} // namespace hmi::model
