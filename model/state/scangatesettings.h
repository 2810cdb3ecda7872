#pragma once
// The A-scan's own gate: the search window for the echo its traces synchronise on, as the
// view node's settings hold it (switch, start, length and threshold), the switch with which
// the view shows the synchronised trace instead, and the factor that turns the window's
// times into the sample axis's unit. The scan gate cursor shows the window on the A-scan
// and writes its moves back; the cursor list makes that cursor only while the switch is on.
//
//     const ScanGateSettings gate = ScanGateSettings::of(*viewNode);   // tree lock held
//     if (gate.isComplete() && gate.isOn())
//         const double f = scanGateAxisFactor(*viewNode->scan());

#include "model/state/switchableleaf.h"

namespace hmi::model {

class ScanNode;
class ViewNode;

struct ScanGateSettings
{
    // The gate is on: the view looks for the echo inside it.
    SwitchableBoolLeaf* flag = nullptr;
    // The view shows the synchronised trace: it hides the gate.
    SwitchableBoolLeaf* hidden = nullptr;
    // Microseconds of the trace's time from its first sample, and percent of full scale.
    SwitchableDoubleLeaf* start = nullptr;
    SwitchableDoubleLeaf* width = nullptr;
    SwitchableDoubleLeaf* level = nullptr;

    // The settings of a view node; a member is null where the node has none. Caller holds
    // the tree lock.
    static ScanGateSettings of(const ViewNode& node);
    bool isComplete() const { return flag && start && width && level; }
    bool isOn() const { return flag && flag->value(); }
    // On, and not hidden by the view.
    bool isShown() const { return isOn() && !(hidden && hidden->value()); }
};

// The scan's axis factor: units of the A-scan's sample axis per microsecond of one-way
// sound time, the velocity the sample axis is laid out with; 0 while the scan's timing is
// not valid. Caller holds the tree lock; throws the tree's exception for a scan without
// its values record.
double scanGateAxisFactor(const ScanNode& scan);

} // namespace hmi::model
