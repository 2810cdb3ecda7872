/*
 * Hangs a scan's correction curves and their settings in the parameter tree as named children, and
 * keeps curve vertices apart when they are moved. Curves come from a factory that takes the owner
 * it is given as their host, a role the map node fills. The host callbacks for point, list and
 * size changes all end in the same stamp and notification, whichever curve or point changed. The
 * lookups find a node by name and then check its type, and creation uses them to skip a node that
 * is already there.
 */
#include "model/curves/correctioncurvenode.h"

#include "model/config/scanentry.h"
#include "model/curves/axismapping.h"
#include "model/curves/curveparametersnode.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Makes the correction curves of a map, the map being their host.
class CorrectionCurveFactory : public ItemFactory
{
public:
    QSharedPointer<OwnedItemList> create(int id, const QSharedPointer<AxisMapping>& axis,
                                         ItemOwner* owner) const override
    {
        // An owner that is no AxisCurveHost casts to null, and the curve is then made with a null
        // host.
        return QSharedPointer<AxisPointCurve>::create(id, axis, dynamic_cast<AxisCurveHost*>(owner));
    }
};

} // namespace

CorrectionCurveMapNode::CorrectionCurveMapNode(ScanEntry* entry, const QString& name)
    : ScanItemMapBase(entry, name, nullptr, QSharedPointer<ScanAxisMapping>::create(entry),
                      QSharedPointer<CorrectionCurveFactory>::create())
{
}

CorrectionCurveMapNode::~CorrectionCurveMapNode() = default;

AxisPointCurve* CorrectionCurveMapNode::curveOf(const MapItem* set)
{
    return set ? dynamic_cast<AxisPointCurve*>(set->curve().data()) : nullptr;
}

void CorrectionCurveMapNode::pointListChanged(int)
{
    stampAndNotify();
}

void CorrectionCurveMapNode::pointChanged(int, int)
{
    stampAndNotify();
}

void CorrectionCurveMapNode::sizeChanged(int)
{
    stampAndNotify();
}

// The target is an axis index and is corrected in place. With neighbours at 4 and 9 on a longer
// axis the range is 5 to 8, so 8.6 becomes 8. With neighbours at 4 and 5 no room is left (low 5,
// high 4): the move is refused and the target stays as it was.
bool CorrectionCurveMapNode::acceptMove(const AxisPoint&, const AxisPoint* previous, const AxisPoint* next,
                                        double& target) const
{
    double low = 0.0;
    double high = double(std::max(axis()->count() - 1, 0));
    if (previous)
        low = std::max(low, double(previous->index) + vertexSpacing);
    if (next)
        high = std::min(high, double(next->index) - vertexSpacing);
    // This has to precede the clamp: std::clamp is undefined when low exceeds high, and a NaN
    // target would pass through it.
    if (low > high || !std::isfinite(target))
        return false;
    target = std::clamp(target, low, high);
    return true;
}

CorrectionCurveNode::CorrectionCurveNode(Param* entry, const QString& name)
    : Param(entry, name)
{
}

CorrectionCurveNode::~CorrectionCurveNode() = default;

CorrectionCurveNode* correctionCurveSettingsOf(const Param* entry)
{
    return entry ? dynamic_cast<CorrectionCurveNode*>(entry->tryChild(QLatin1String(CorrectionCurveNode::nodeName)))
                 : nullptr;
}

CorrectionCurveMapNode* correctionCurvesOf(const Param* entry)
{
    return entry ? dynamic_cast<CorrectionCurveMapNode*>(
                       entry->tryChild(QLatin1String(CorrectionCurveMapNode::nodeName)))
                 : nullptr;
}

bool isCurveCursorNode(const Param* child)
{
    if (!child)
        return false;
    const QString& name = child->objectName();
    return name == QLatin1String(CorrectionCurveNode::nodeName) || name == QLatin1String(CorrectionCurveMapNode::nodeName)
        || name == QLatin1String(CurveParametersNode::nodeName);
}

void createCorrectionCurveNodes(ScanEntry* entry)
{
    // One lock spans both checks and both creations, so no other holder of the lock can add a node
    // between a check and its creation.
    ParamSysLocker locker;
    if (!correctionCurveSettingsOf(entry))
        new CorrectionCurveNode(entry, QLatin1String(CorrectionCurveNode::nodeName));
    if (!correctionCurvesOf(entry))
        new CorrectionCurveMapNode(entry, QLatin1String(CorrectionCurveMapNode::nodeName));
}

} // namespace hmi::model
