#include "views2d/cursors/cursorkinds.h"

#include <iterator>

namespace hmi::views2d {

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
