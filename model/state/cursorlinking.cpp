/*
 * Sorts two cursors into gate and box, checks both point counts and then joins three pairs of
 * point values; a pair turned away on its kinds or counts keeps the links it had.
 */
#include "model/state/cursorlinking.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/linkableleaf.h"
#include "param/paramsys.h"

#include "base/logger.h"

#include <QCoreApplication>

namespace hmi::model {

CursorPairLink linkGateWithBox(CursorNode* a, CursorNode* b)
{
    // Held from the reading of the kinds to the last link, so the counts tested are those of the
    // points linked.
    hmi::param::ParamSysLocker locker;
    CursorNode* gate = nullptr;
    CursorNode* box = nullptr;
    if (a->kindValue() == CursorNode::GateKind && b->kindValue() == CursorNode::RectBoxKind) {
        gate = a;
        box = b;
    } else if (b->kindValue() == CursorNode::GateKind && a->kindValue() == CursorNode::RectBoxKind) {
        gate = b;
        box = a;
    } else {
        return CursorPairLink::NotGateAndBox;
    }
    const int gatePoints = gate->points->elementCount();
    const int boxPoints = box->points->elementCount();
    // Tested before any point is fetched, and for equality: a box of 3 points has no point 3 to
    // link, and one of 5 is refused as well.
    if (gatePoints != 2 || boxPoints != 4) {
        logError(QCoreApplication::translate("hmi::model::CursorLinks",
                                             "Gate %1 (%2 points) and box %3 (%4 points) are not linked: a gate "
                                             "needs 2 points and a box 4")
                     .arg(gate->objectName())
                     .arg(gatePoints)
                     .arg(box->objectName())
                     .arg(boxPoints));
        return CursorPairLink::Refused;
    }
    // The box's value comes first and the gate's second: the first joins the second's chain, so
    // swapping them would move the gate to the box.
    linkValueTo<double>(box->point(0)->pathDistance, gate->point(0)->pathDistance);
    linkValueTo<double>(box->point(3)->pathDistance, gate->point(1)->pathDistance);
    linkValueTo<double>(box->point(0)->unitScaledValue, gate->point(0)->unitScaledValue);
    return CursorPairLink::Linked;
}

} // namespace hmi::model
