#pragma once
// The cursor kind codes, fixed per cursor class and stored in the cursor node, the node
// class each kind's node is made of, and the texts that name a kind in cursor names.

#include "model/state/cursorkindtable.h"

#include <QString>

namespace hmi::views2d {

enum CursorKindCode : int {
    CartesianKind = 1,
    SegmentLineKind = 2,
    AngularKind = 3,
    FreehandKind = 4,
    GateKind = 5,
    RectBoxKind = 6,
    AngularBoxKind = 7,
    HyperbolicKind = 9,
    FrameExtractorKind = 10,
    LinkedCrosshairKind = 11,
    CorrectionCurveKind = 12,
    RecordedCurveKind = 13,
    ComputedCurveKind = 14,
    ScanGateKind = 15,
    HoverCrosshairKind = 16
};
using hmi::model::cursorKindCount;

// The node class a cursor's node is made of (cursorNodeClass of a kind's row).
using hmi::model::CursorNodeClass;

// The text a cursor's display name starts with, by kind code 0..16; empty for any other
// code and for the codes no class uses (0 and 8).
QString cursorKindDisplayText(int kind);
// The short name of a kind in a cursor's label: its class's name.
QString cursorKindShortName(int kind);

} // namespace hmi::views2d
