/*
 * Finds the settings leaves behind each of a scan's curve groups and decides from them whether the
 * group asks for its curve. The three groups keep their mode in different settings nodes, and
 * curveGroupLeaves() hides that difference from its callers.
 */
#include "model/state/curvegroups.h"

#include "model/config/curvesettingsnode.h"
#include "model/config/scannode.h"
#include "model/curves/correctioncurvenode.h"
#include "model/curves/sizingsettings.h"

namespace hmi::model {

// Both pointers start null and are set only when the group's settings node is found, so callers
// must test mode before using it.
CurveGroupLeaves curveGroupLeaves(const ScanNode& scan, CurveGroup group)
{
    CurveGroupLeaves leaves;
    switch (group) {
    case RecordedCurveGroup:
        if (auto* settings = scan.childAs<CurveSettingsNode>(CurveSettingsChild))
            leaves.mode = &settings->curveKind;
        break;
    case ComputedCurveGroup:
        if (SizingSettingsNode* settings = scan.entry() ? sizingSettingsOf(scan.entry()) : nullptr)
            leaves.mode = &settings->settingsKind;
        break;
    case CorrectionCurveGroup:
        if (CorrectionCurveNode* settings = correctionCurveSettingsOf(scan.entry())) {
            leaves.mode = &settings->optionMode;
            leaves.active = &settings->enabled;
        }
        break;
    case CurveGroupCount: break;
    }
    return leaves;
}

bool isCurveGroupAsked(const ScanNode& scan, CurveGroup group)
{
    const CurveGroupLeaves leaves = curveGroupLeaves(scan, group);
    // A group without settings counts as not asking, as does one in another mode, for example 2
    // instead of 3.
    if (!leaves.mode || leaves.mode->value() != curveGroupMode)
        return false;
    return leaves.active ? leaves.active->value() : leaves.mode->isActive();
}

ViewRoleDefinitions::Row curveGroupDisplaySwitch(CurveGroup group)
{
    // The rows stand in the order of CurveGroup, which is the index. CurveGroupCount is no valid
    // argument, as it would index past the end.
    constexpr ViewRoleDefinitions::Row rows[CurveGroupCount] = {
        ViewRoleDefinitions::GateGroup1Display, ViewRoleDefinitions::GateGroup2Display,
        ViewRoleDefinitions::GateGroup3Display};
    return rows[group];
}

} // namespace hmi::model
