/*
 * Reads a scan's gates out of the parameter tree into plain records that can be used after the
 * lock is released. collectGates finds the file and the scan, keeps the gate cursors whose view
 * shows that scan, and copies their lengths, level and colour. On the way it connects the caller's
 * slot to the nodes, so that the caller can collect again after an edit.
 */
#include "view3d/gatelist.h"

#include "base/exception.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/gatecolours.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <typeinfo>

namespace hmi::view3d {

using hmi::model::CursorMeasurements;
using hmi::model::CursorNode;
using hmi::param::Param;

namespace {

// The scan the cursor's view shows; null for a cursor on no view or a view of no scan,
// which shows no gate of any scan.
const hmi::model::ScanNode* gateListScanOf(const CursorNode& cursor)
{
    if (!cursor.view())
        return nullptr;
    try {
        return cursor.scan();
    } catch (const Exception&) {
        return nullptr;
    }
}

// Gives 0, meaning no cross, while the cursor's flag is off. Path distances use the level of the
// first point; depths use the record chosen by the gate's display mode. The reference cast throws
// if the list's child of that name is of another class.
double gateListLevel(hmi::param::ListParam* cursors, CursorNode& cursor, bool secondCoordinate)
{
    if (!cursor.auxiliaryPointAFlag.value())
        return 0.0;
    if (!secondCoordinate)
        return cursor.point(0)->extractionLevel->value();
    // The gate's own node knows which of its two records it measures with.
    auto& gate = dynamic_cast<hmi::model::ExtendedCursorNode&>(*cursors->child(cursor.objectName()));
    const CursorMeasurements& record
        = gate.gateDisplayMode.value() == hmi::model::ExtendedCursorNode::PeakMode ? gate.measurementA
                                                                                   : gate.measurementB;
    return record.extractionLevel->value();
}

} // namespace

QList<GateRecord> collectGates(const QString& fileId, const QString& scanName, bool secondCoordinate,
                               QObject* receiver, const char* slot)
{
    hmi::param::ParamSysLocker locker;
    Param* files = locker.root()->child(QStringLiteral("files"));
    if (!files->hasChild(fileId))
        return {};
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    if (!file)
        return {};
    const hmi::model::ScanNode* scan = hmi::model::scanOf(file->config()->scans()->child(scanName));
    // A null scan is not an error: no gate passes the filter below.
    if (scan)
        scan->entry()->connectChanged(receiver, slot);
    hmi::param::ListParam* cursors = file->worker()->itemsA;
    // Connected before the loop, so that a list without a matching gate still reports later
    // changes.
    cursors->connectChanged(receiver, slot);

    QList<GateRecord> gates;
    for (Param* child : cursors->children()) {
        auto* cursor = dynamic_cast<CursorNode*>(child);
        if (!cursor || cursor->kindValue() != CursorNode::GateKind)
            continue;
        // scan is tested first because a cursor that shows no scan also yields null and would
        // otherwise match. Both end points are read below, hence the minimum of two.
        if (!scan || gateListScanOf(*cursor) != scan || cursor->points->elementCount() < 2)
            continue;
        CursorMeasurements* first = cursor->point(0);
        CursorMeasurements* second = cursor->point(1);
        // The casts give both branches one type, since the two leaves may differ in class.
        Param* firstCoordinate = secondCoordinate ? static_cast<Param*>(first->partDepth) : first->pathDistance;
        Param* secondCoordinateLeaf = secondCoordinate ? static_cast<Param*>(second->partDepth) : second->pathDistance;
        GateRecord record;
        record.pointSetting = first->pathIndex->value();
        record.start = secondCoordinate ? first->partDepth->value() : first->pathDistance->value();
        record.end = secondCoordinate ? second->partDepth->value() : second->pathDistance->value();
        record.level = gateListLevel(cursors, *cursor, secondCoordinate);
        const QRgb colour = hmi::model::gateColour(cursor->color.value());
        record.red = static_cast<unsigned char>(qRed(colour));
        record.green = static_cast<unsigned char>(qGreen(colour));
        record.blue = static_cast<unsigned char>(qBlue(colour));
        gates.append(record);
        // Connects the leaves of the chosen coordinate only; a caller that switches between path
        // and depth has to collect again.
        for (Param* node : {static_cast<Param*>(first->pathIndex), firstCoordinate, secondCoordinateLeaf,
                            static_cast<Param*>(first->extractionLevel), static_cast<Param*>(&cursor->color),
                            static_cast<Param*>(&cursor->auxiliaryPointAFlag)})
            node->connectChanged(receiver, slot);
    }
    return gates;
}

} // namespace hmi::view3d
