#pragma once
// Gate cursors of the sample recording's A-scan for the views that follow gates: a gate
// made through the A-scan's list with its ends, level, detection mode and absolute flag,
// and a view node's references pointed at gates.

#include "viewtestsupport.h"

#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatecursor.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

namespace viewtest {

using hmi::model::ExtendedCursorNode;

struct GateSetting
{
    int start = 0;
    int end = 0;
    double level = 0.0;
    int mode = 0;
    bool absolute = false;
};

// A gate of the A-scan with those settings, made through the view's list.
inline ExtendedCursorNode* addGate(ViewBase& ascan, const GateSetting& setting)
{
    const QString id = ascan.cursors().addGateCursor(-1);
    ascan.cursors().updateCursors();
    auto* gate = qobject_cast<GateCursor*>(ascan.cursors().at(ascan.cursors().indexOfId(id)));
    if (!gate)
        return nullptr;
    ParamSysLocker locker(false);
    auto* node = dynamic_cast<ExtendedCursorNode*>(gate->node());
    node->point(0)->stepIndex->setValue(setting.start);
    node->point(1)->stepIndex->setValue(setting.end);
    node->point(0)->extractionLevel->setValue(setting.level);
    node->point(1)->extractionLevel->setValue(setting.level);
    node->gateDisplayMode.setValue(setting.mode);
    node->absoluteDetection.setValue(setting.absolute);
    return node;
}

// Points the view node's second reference and followed cursor at the gates (a null gate
// leaves its reference) and sets the node's followed-gate mode switch.
inline void refer(ViewBase& view, ExtendedCursorNode* secondary, ExtendedCursorNode* followed, bool followedGateMode)
{
    hmi::model::ViewNode* node = view.viewNode();
    hmi::model::ViewItemWriteLock locker(node);
    if (secondary)
        QVERIFY(node->secondaryCursor.setChildName(secondary->objectName()));
    if (followed)
        QVERIFY(node->followCursor(followed));
    auto* mode = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::FollowedGateMode);
    QVERIFY(mode);
    mode->setValue(followedGateMode);
}

} // namespace viewtest
