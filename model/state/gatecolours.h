#pragma once
// The colour a gate cursor is drawn in, wherever it is drawn (the 2D views' linked gate
// lines, the 3D gate overlay): one table over the colour codes 0 to 15, the same order
// as the cursors' own colour index, so that a gate's line and its cursor agree.
//
//     QPen pen(QColor::fromRgba(gateColour(node->color.value())));

#include <QRgb>

namespace hmi::model {

inline constexpr int gateColourCount = 16;

// The code of the preferences' background and foreground colours in the table.
inline constexpr int gateBackgroundCode = 13;
inline constexpr int gateForegroundCode = 14;

// The colour of a code: the twelve fixed colours, black, the preferences' background and
// foreground colours, black; codes outside 0 to 15 give black (0). Takes the tree lock
// for the two preference entries; a tree without "prefs" throws ParamNotFoundException.
QRgb gateColour(int code);

} // namespace hmi::model
