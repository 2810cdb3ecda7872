/*
 * Works out the value intervals of the two screen axes for views whose lines are placed by probe
 * elements. The index axis comes from the tree: the scan's element positions widened by the
 * encoder's index axis, computed in double and narrowed to float for the rulers. The scan axis
 * comes from the view's grid, through a function picked by kind and mode words.
 * elementViewAxisRange joins the two, and leaves its outputs alone for an unknown orientation or
 * an index interval that is not finite.
 */
#include "views2d/elementplacement.h"

#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::views2d {

QVector<hmi::model::BeamOutlineRecord> scanElementRecords(hmi::model::ScanNode& scan)
{
    hmi::model::BeamOutlineTable& table = scan.beamTable();
    // The refresh has to precede the read, or the records could describe an earlier state of the
    // scan.
    table.refresh();
    return table.first();
}

bool elementIndexExtent(ViewBase& view, double& low, double& high)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::ViewNode* node = view.viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    if (!scan)
        return false;
    const QVector<hmi::model::BeamOutlineRecord> records = scanElementRecords(*scan);
    const hmi::model::EncoderAxisNode* indexAxis = scan->config()->encoderSetup()->axis(1);
    // Elements from 10 to 50 with an index axis from -5 to 5 give the extent 5 to 55.
    const double l = hmi::model::vectorExtentMin(records) + indexAxis->start()->value();
    const double h = hmi::model::vectorExtentMax(records) + indexAxis->end()->value();
    if (!std::isfinite(l) || !std::isfinite(h))
        return false;
    low = l;
    high = h;
    return true;
}

bool elementIndexInterval(ViewBase& view, float& low, float& high)
{
    double l = 0.0;
    double h = 0.0;
    // A finite double can still overflow to infinity as a float, so the test is repeated on the
    // narrowed values.
    if (!elementIndexExtent(view, l, h) || !std::isfinite(float(l)) || !std::isfinite(float(h)))
        return false;
    low = float(l);
    high = float(h);
    return true;
}

void secondAxisValueRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    const float l = float(grid.first1 - axisRangeMargin * grid.step1);
    const float h = float(grid.last1 + axisRangeMargin * grid.step1);
    if (!std::isfinite(l) || !std::isfinite(h))
        return;
    lower = l;
    upper = h;
}

AxisRange scanAxisRangeOf(int typeCode, int axisMode, quint16 modeFlag, bool modeBOff)
{
    // The grid holds a second scan axis in mode 2 alone: a one-axis encoder (mode 1,
    // sub-mode set) leaves first1, last1 and step1 at their reset values, so its lines stay
    // on the first axis.
    const bool alongSecondAxis = axisMode == 2;
    switch (typeCode) {
    case 36: return alongSecondAxis ? &secondAxisValueRange : &axisValueRange;
    case 37:
        if (axisMode == 2 && modeFlag == 0)
            return &layoutLineTimeRange;
        return alongSecondAxis ? &secondAxisValueRange : &axisValueRange;
    case 40: return !modeBOff && alongSecondAxis ? &secondAxisValueRange : &axisValueRange;
    default: return &axisValueRange;
    }
}

void elementViewAxisRange(ViewBase& view, bool horizontal, float& low, float& high)
{
    const int orientation = view.orientation();
    if (orientation < 0 || orientation > 3)
        return;
    // The inequality sends one screen axis to the index interval and the other to the scan axis,
    // whichever way the picture lies.
    if (horizontal != view.isOrientationHorizontal()) {
        elementIndexInterval(view, low, high);
        return;
    }
    ViewLocker locker(&view);
    const DataGrid& grid = view.grid();
    scanAxisRangeOf(view.typeCode(), grid.axisMode, grid.modeFlag, view.isModeBOff())(grid, view.image(), low, high);
}

} // namespace hmi::views2d
