#pragma once
// The curve cursors' tests on the sample configuration's A-scan: the followed cursor put on
// a law, which keys the curves.

#include "viewtestsupport.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"

namespace viewtest {

// Gives the view's scan one record per law (and one beyond them), one step per sample,
// and puts the followed cursor's point on the law.
inline void followLaw(ViewBase& view, int law)
{
    ParamSysLocker locker(false);
    auto* values = hmi::model::ScanValuesRecord::of(view.viewNode()->scan());
    values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(plate().samples);
    values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
    values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(plate().samples));
    QVector<double> edges;
    for (int i = 0; i <= lawCount() + 1; ++i)
        edges.append(double(i));
    values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
    hmi::model::CursorMeasurements* point = view.boundCursorNode()->point(0);
    // A new point is on no record yet: onto the first, then to the law.
    point->setPositionFromView(0, 0);
    point->pathIndex->setValue(law);
}

} // namespace viewtest
