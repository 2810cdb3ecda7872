/*
 * Finds the gate's five settings among a view node's role settings, and reads the factor for its
 * times from the scan's values record.
 */
#include "model/state/scangatesettings.h"

#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

namespace hmi::model {

ScanGateSettings ScanGateSettings::of(const ViewNode& node)
{
    using Roles = ViewRoleDefinitions;
    ScanGateSettings s;
    s.flag = viewRoleSetting<SwitchableBoolLeaf>(node.settings, Roles::Synchronisation);
    s.hidden = viewRoleSetting<SwitchableBoolLeaf>(node.settings, Roles::Synchronised);
    s.start = viewRoleSetting<SwitchableDoubleLeaf>(node.settings, Roles::SynchronisationStart);
    s.width = viewRoleSetting<SwitchableDoubleLeaf>(node.settings, Roles::SynchronisationLength);
    s.level = viewRoleSetting<SwitchableDoubleLeaf>(node.settings, Roles::SynchronisationThreshold);
    return s;
}

double scanGateAxisFactor(const ScanNode& scan)
{
    // The record keeps the velocity in millimetres per microsecond: 5900 m/s reads as 5.9, so a
    // gate start of 2 microseconds lies 11.8 mm along the axis.
    return ScanValuesRecord::of(&scan)->doubleMember(ScanValuesRecord::Velocity).value();
}

} // namespace hmi::model
