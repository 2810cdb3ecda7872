/*
 * Chooses the sample range a plan view reads, expands it into frame indices for the decoder, and
 * places measured points on the picture. planGateOf must run before fillPlanGateDecoder, which
 * clears the window that the choice may fall back on. Both take the A-scan length from the
 * record's stride.
 */
#include "views2d/plangate.h"

#include "views2d/measurementmapping.h"
#include "views2d/viewlocker.h"

#include <algorithm>

namespace hmi::views2d {

PlanGate planGateOf(const DataLayoutRecord& record, int first, int end, bool followedGate)
{
    const int samples = std::max(0, record.stride);
    if (end <= first && followedGate) {
        // The followed gate cursor's ends are both inside the gate.
        first = record.secondGate.start;
        end = record.secondGate.end + 1;
    }
    if (end <= first) {
        first = record.window.present ? record.window.start : 0;
        end = record.window.present ? record.window.end : samples;
    }
    PlanGate gate;
    // Clamping follows the choice: with 100 samples, [90, 120) becomes [90, 100), and [120, 130)
    // becomes empty instead of falling back.
    gate.first = std::clamp(first, 0, samples);
    gate.end = std::clamp(end, gate.first, samples);
    return gate;
}

void fillPlanGateDecoder(DataLayoutRecord& record, PlanGate gate, int frames, int& lines, int& lineLength)
{
    const int samples = std::max(0, record.stride);
    const int laws = std::max(0, record.lineCount);
    record.window = GateSlot();
    record.maxBeams = quint32(laws);
    QVector<QVector<int>> tables;
    if (qint64(laws) * (gate.end - gate.first) <= maxPlanGatePoints) {
        tables.resize(laws);
        for (int law = 0; law < laws; ++law) {
            QVector<int>& table = tables[law];
            table.reserve(gate.end - gate.first);
            // With 100 samples and gate [20, 30), law 2 lists 220 to 229.
            for (int s = gate.first; s < gate.end; ++s)
                table << law * samples + s;
        }
    }
    record.gateTables = tables;
    // An empty gate passes the size limit with one empty table per law, so it is tested
    // separately.
    lines = tables.isEmpty() || gate.end == gate.first ? 0 : std::max(0, frames);
    lineLength = lines > 0 ? laws : 0;
}

void planMeasurementToPixel(ViewBase& view, const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(&view);
    // A plan view shows the laws across the scan axis, where the routine shows the lateral
    // position over the sector: the sector is the laws' band.
    MeasurementValues m = readMeasurementValues(point);
    // Law 3 is placed at 3.5, the middle of [3, 4).
    m.first = m.line + 0.5;
    if (pixelOfSectorScan(m, view.grid(), view.image(), ValueInterval{0.0, double(view.grid().lineCount)}, x, y))
        view.mirrorPixel(x, y);
}

} // namespace hmi::views2d
