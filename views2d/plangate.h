#pragma once
// The gate a plan view (the C-scan and the slice C-scan) reads each law over, and the
// decoder's gate tables that read it: one table per law, the law's samples in the gate as
// indices of the frame, the same sample window in every law.
//
//     const PlanGate gate = planGateOf(record, 0, 0, gates.second);
//     fillPlanGateDecoder(record, gate, frames, lines, lineLength);

#include "views2d/viewbase.h"

namespace hmi::model {
class CursorMeasurements;
}

namespace hmi::views2d {

// A gate in the views' samples, [first, end).
struct PlanGate
{
    int first = 0;
    int end = 0;
};

// The gate for a record: [first, end) when it holds samples; else the record's second gate
// (the followed gate cursor's, both ends inside) when followedGate; else the record's data
// window when present; else the whole A-scan. Held to the A-scan (record.stride samples).
PlanGate planGateOf(const DataLayoutRecord& record, int first, int end, bool followedGate);

// Writes the gate tables into the record (its window cleared: the window's echo would move
// the gate law by law, and the gate is in recorded samples). The result is one line per
// frame of one value per law; lines and lineLength 0 when the gate holds no sample or the
// tables would exceed maxPlanGatePoints.
void fillPlanGateDecoder(DataLayoutRecord& record, PlanGate gate, int frames, int& lines, int& lineLength);

// The most points the gate tables hold together (4 bytes each).
constexpr qint64 maxPlanGatePoints = qint64(1) << 24;

// Where a plan view shows a measured point: its position along the scan axis, its law
// across (pixelOfSectorScan over the laws' band [0, N], the point in the middle of its
// law's), mirrored as the view mirrors. x and y kept where the routine places nothing.
void planMeasurementToPixel(ViewBase& view, const hmi::model::CursorMeasurements& point, int& x, int& y);

} // namespace hmi::views2d
