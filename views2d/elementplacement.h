#pragma once
// What the kinds that place a scan's lines by its probe elements share: the index axis
// they show (the element positions widened by the encoder's index axis) and the scan-axis
// interval each of them takes by the view's mode words.
//
//     float low = 0, high = 0;
//     if (elementIndexInterval(view, low, high)) ...
//     scanAxisRangeOf(36, grid.axisMode, grid.modeFlag, view.isModeBOff())(grid, image, low, high);
//
// The kinds: the Merged C-Scan (36), the Merged Top View (37) and the element-placed slice
// view (40).

#include "views2d/axisranges.h"

#include "model/config/scanarrays.h"

#include <QVector>

namespace hmi::model {
class ScanNode;
}

namespace hmi::views2d {

class ViewBase;

// The scan's element records (its beam outline table, computed when due). Caller holds
// the tree lock.
QVector<hmi::model::BeamOutlineRecord> scanElementRecords(hmi::model::ScanNode& scan);

// [smallest element position + index start, largest element position + index end] of the
// view's scan, whatever order the records come in; false, outputs kept, without a scan
// or where an end is no number. Takes the tree lock.
bool elementIndexInterval(ViewBase& view, float& low, float& high);
// The same in double precision, as the measured points are placed over it.
bool elementIndexExtent(ViewBase& view, double& low, double& high);

// The scan-axis interval over the grid's second scan-axis values:
// [first1 - margin x step1, last1 + margin x step1], as axisValueRange over axis 0.
void secondAxisValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper);

// The scan-axis interval of a kind by the scan-axis mode word and its sub-mode (and, for
// the element view, the second layout mode word): in mode 2, where the grid holds a
// second scan axis, its second-axis form (the Merged Top View without sub-mode the
// layout's line times instead; the element view only while its second layout mode is
// on); axisValueRange otherwise (and for any other kind).
AxisRange scanAxisRangeOf(int typeCode, int axisMode, quint16 modeFlag, bool modeBOff);

// A screen axis's interval of such a view: the index axis across the scan axis (x for
// orientations 0 and 1), the scan axis by scanAxisRangeOf of the view's code; nothing
// for an orientation outside 0 to 3. Takes the view lock, then (index axis) the tree lock.
void elementViewAxisRange(ViewBase& view, bool horizontal, float& low, float& high);

} // namespace hmi::views2d
