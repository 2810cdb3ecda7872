/*
 * Climbs the parent links from a node to its cursor and reaches the scan through that cursor, so
 * the scan questions fail with the same exception as the search when a node lies outside a cursor.
 * Also takes a point's values out of their link chains.
 */
#include "model/state/cursorlookup.h"

#include "model/config/scannode.h"
#include "model/config/scanentry.h"
#include "model/state/cursornode.h"

#include "base/exception.h"

#include <QCoreApplication>

namespace hmi::model {

using hmi::param::Param;

CursorNode* findAncestorOfType(Param* node)
{
    for (Param* current = node; current; current = current->parentParam()) {
        if (auto* cursor = dynamic_cast<CursorNode*>(current))
            return cursor;
    }
    throw Exception(QCoreApplication::translate("hmi::model::CursorLookup", "%1 belongs to no cursor").arg(node->path()),
                    WrongTypeError);
}

CursorNode* findAncestorOfType(CursorMeasurements* point)
{
    // The cast picks the overload that climbs the parents; without it the call below would come
    // back to this function without end.
    if (CursorNode* cursor = point->ownerOrNull())
        return cursor;
    // Thrown as for any other node.
    return findAncestorOfType(static_cast<Param*>(point));
}

ScanNode* cursorScanOf(Param* node)
{
    return findAncestorOfType(node)->scan();
}

ScanNode* cursorScanOf(CursorMeasurements* point)
{
    return findAncestorOfType(point)->scan();
}

bool sameScan(Param* a, Param* b)
{
    ScanNode* scanB = cursorScanOf(b);
    ScanNode* scanA = cursorScanOf(a);
    // Compares the names of the scans' entries, not the nodes, so two distinct scan nodes with
    // equally named entries count as the same scan.
    return scanB->entry()->objectName() == scanA->entry()->objectName();
}

void unlinkAllMembers(CursorMeasurements* point)
{
    point->pathDistance->unlink();
    point->pathIndex->unlink();
    point->unitScaledValue->unlink();
    point->pointY->unlink();
    point->xIndex->unlink();
    point->scanPoint->unlinkCoordinates();
    point->stepIndex->unlink();
}

} // namespace hmi::model
