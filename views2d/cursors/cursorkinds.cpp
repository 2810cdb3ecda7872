#include "views2d/cursors/cursorkinds.h"

#include "model/state/cursornode.h"

#include <iterator>

namespace hmi::views2d {

// The model's kinds with rules of their own and the list's kind codes are one numbering:
// the cursor node stores the code the list made the cursor with.
static_assert(int(hmi::model::CursorNode::AngularKind) == AngularKind);
static_assert(int(hmi::model::CursorNode::FreehandKind) == FreehandKind);
static_assert(int(hmi::model::CursorNode::GateKind) == GateKind);
static_assert(int(hmi::model::CursorNode::RectBoxKind) == RectBoxKind);
static_assert(int(hmi::model::CursorNode::AngularBoxKind) == AngularBoxKind);
static_assert(int(hmi::model::CursorNode::ScanGateKind) == ScanGateKind);

namespace {

// Per kind code 0..16: the display text and the class's short name (the codes 0 and 8
// name no class).
struct KindTexts
{
    const char* displayText;
    const char* shortName;
};

constexpr KindTexts kindTexts[cursorKindCount] = {
    {"", ""},
    {"Cartesian", "Cartesian"},
    {"Segment", "SegmentLine"},
    {"Angular", "Angular"},
    {"Freehand", "Freehand"},
    {"Gate", "Gate"},
    {"Box", "RectBox"},
    {"AngularBox", "AngularBox"},
    {"", ""},
    {"Hyperbolic", "Hyperbolic"},
    {"Extractor", "FrameExtractor"},
    {"Crosshair", "LinkedCrosshair"},
    {"Correction", "CorrectionCurve"},
    {"Recorded", "RecordedCurve"},
    {"Computed", "ComputedCurve"},
    {"ScanGate", "ScanGate"},
    {"Hover", "HoverCrosshair"},
};

} // namespace

QString cursorKindDisplayText(int kind)
{
    return kind >= 0 && kind < int(std::size(kindTexts)) ? QLatin1String(kindTexts[kind].displayText) : QString();
}

QString cursorKindShortName(int kind)
{
    return kind >= 0 && kind < int(std::size(kindTexts)) ? QLatin1String(kindTexts[kind].shortName) : QString();
}

} // namespace hmi::views2d
