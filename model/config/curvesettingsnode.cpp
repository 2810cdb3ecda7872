#include "model/config/curvesettingsnode.h"

namespace hmi::model {

using namespace hmi::param;

FurtherCurveItem::FurtherCurveItem(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , factor(this, QStringLiteral("factor"), defaultFactor)
{
}

CurveSettingsNode::CurveSettingsNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , curveParameterA(this, QStringLiteral("curveParameterA"), false)
    , curveParameterB(this, QStringLiteral("curveParameterB"), false)
    , curveEnabled(this, QStringLiteral("curveEnabled"), false)
    , curveParameterD(this, QStringLiteral("curveParameterD"), 0)
    , curveKind(QT_TRANSLATE_NOOP("hmi::KeyedText", "Recorded curve mode"), this, QStringLiteral("curveKind"), 0)
    , furtherCurves(this, QStringLiteral("furtherCurves"), 0, furtherCurveLimit)
{
    // Fixed names, so that every scan stores its further curves alike and a scan made
    // again (a redo, a load) reads them back in place.
    for (int curve = 0; curve < furtherCurveLimit; ++curve)
        furtherCurves.addElement(QStringLiteral("curve%1").arg(curve), FurtherCurveItem::staticClassName());
    furtherCurves.setMinimumCount(furtherCurveLimit);
}

FurtherCurveItem* CurveSettingsNode::furtherCurve(int curve) const
{
    if (curve < 0 || curve >= furtherCurves.elementCount())
        return nullptr;
    return dynamic_cast<FurtherCurveItem*>(furtherCurves.childAt(uint(curve)));
}

} // namespace hmi::model
