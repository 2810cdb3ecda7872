#pragma once
// What the cursor tests share: a file with one scan whose values record (made by the scan
// itself) carries a small hand-made index geometry, or, on a beam range scan, the one its
// laws give; one view of that scan, and cursors in the file's cursor list.

#include "model/config/tests/scantestsupport.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"

namespace cursortest {

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Records spanning the x intervals between consecutive edges, their steps running in z
// from 0 (the start line) to 10 (the end line). Ascending records are ordered by
// increasing keys, descending ones by decreasing keys; the edge directions follow the
// order so that a point between a record's edges lies right of its first edge and on or
// left of its second.
inline QVector<IndexGeometryRecord> geometryOver(const QVector<double>& edges, bool descending)
{
    QVector<IndexGeometryRecord> records;
    const double dz = descending ? -1.0 : 1.0;
    for (int i = 0; i + 1 < edges.size(); ++i) {
        IndexGeometryRecord r;
        auto& v = r.v;
        v[0] = edges[i];
        v[2] = 0.0;
        v[5] = 0.0;
        v[4] = dz;
        v[6] = edges[i + 1];
        v[8] = 0.0;
        v[11] = 0.0;
        v[10] = dz;
        // The start and end anchors lie in the middle of the record; descending keys are negated.
        const double middle = 0.5 * (edges[i] + edges[i + 1]);
        v[12] = descending ? -middle : middle;
        v[14] = 0.0;
        v[15] = v[12];
        v[17] = 10.0;
        v[18] = 0.1 * (i + 1);
        v[19] = 1.0;
        v[20] = 0.0;
        records.append(r);
    }
    return records;
}

struct Scene
{
    FileNode* file = nullptr;
    FileWorkerNode* worker = nullptr;
    ScanNode* scan = nullptr;
    ScanValuesRecord* values = nullptr;
    ViewNode* view = nullptr;
};

inline void setGeometry(Scene& scene, const QVector<double>& edges, bool descending)
{
    ParamSysLocker locker;
    scene.values->intMember(ScanValuesRecord::RecordCount).setValue(edges.size() - 1);
    scene.values->indexGeometry().setRecords(geometryOver(edges, descending));
}

// One file, one scan (of kind 2 unless told) with ten steps (path distance 10 per step),
// one view of it named "view1". The scan has three records of width 1, unless it is a beam
// range scan (kind 0): that one keeps the records of its laws (0 to 10 degrees by 0.5).
inline Scene makeScene(bool withScan = true, int scanKind = 2)
{
    Scene scene;
    scene.file = documenttest::addFile();
    ParamSysLocker locker;
    scene.worker = scene.file->worker();
    if (withScan) {
        scene.scan = scantest::addScan(scene.file->config(), scanKind);
        // The configuration holds no conventional probe: the scan is pointed at the one it has.
        scene.scan->probeRef().setChildName(scene.file->config()->probes()->children().first()->objectName());
        scene.values = ScanValuesRecord::of(scene.scan);
        scene.values->intMember(ScanValuesRecord::StepCount).setValue(10);
        scene.values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        scene.values->doubleMember(ScanValuesRecord::WidthBound).setValue(80.0);
        if (scanKind != 0)
            setGeometry(scene, {0.0, 1.0, 2.0, 3.0}, false);
    }
    scene.view = new ViewNode(scene.worker->itemsC, QStringLiteral("view1"));
    if (scene.scan)
        scene.view->setScan(scene.scan->entry());
    return scene;
}

// The names of the values the file's cursors publish, in the pool's order.
inline QStringList poolNames(FileNode* file)
{
    ParamSysLocker locker;
    QStringList names;
    for (Param* value : file->measurementPool()->committedElements())
        names << value->objectName();
    return names;
}

inline CursorNode* addCursor(Scene& scene, int kind, int points, int id = -1,
                             const QString& viewId = QStringLiteral("view1"))
{
    static int number = 0;
    ParamSysLocker locker;
    auto* cursor = new CursorNode(scene.worker->itemsA, QStringLiteral("cursor%1").arg(++number), id, kind,
                                  defaultStylePair(), viewId);
    cursor->pointCount.setCount(uint(points));
    return cursor;
}

} // namespace cursortest
