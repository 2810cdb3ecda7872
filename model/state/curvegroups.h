#pragma once
// The scan's three reference-curve groups as the A-scan shows them: the recorded curve,
// the computed curve and the correction curve. Each group has a mode (the group asks for its
// curve with curveGroupMode) and an activity; while it asks, the A-scan offers the group's
// display switch, and the curve stands while the switch is on as well. The A-scan's
// configuration and the view's properties read the groups here alike.
//
//     CurveGroupLeaves leaves = curveGroupLeaves(*scan, RecordedCurveGroup);  // tree lock held
//     leaves.mode->setValue(curveGroupMode);

#include "model/state/viewrolesettings.h"
#include "param/valueleaf.h"

namespace hmi::model {

class ScanNode;

enum CurveGroup { RecordedCurveGroup, ComputedCurveGroup, CorrectionCurveGroup, CurveGroupCount };

// The mode with which a group asks for its curve.
inline constexpr int curveGroupMode = 3;

// A group's leaves; null where the scan has none. A group without an active flag of its
// own (active null) is active while its mode leaf is.
struct CurveGroupLeaves
{
    hmi::param::IntLeaf* mode = nullptr;
    hmi::param::BoolValueLeaf* active = nullptr;
};

// Caller holds the tree lock.
CurveGroupLeaves curveGroupLeaves(const ScanNode& scan, CurveGroup group);
bool isCurveGroupAsked(const ScanNode& scan, CurveGroup group);
// The view's display switch of a group.
ViewRoleDefinitions::Row curveGroupDisplaySwitch(CurveGroup group);

} // namespace hmi::model
