#pragma once
// The colour a gate cursor is drawn in, wherever it is drawn (the 2D views' linked gate
// lines, the 3D gate overlay): one table over the colour codes 0 to 15, the same order
// as the cursors' own colour index, so that a gate's line and its cursor agree. The
// gate-driven views name their display colours by the same table: the twelve fixed
// colours and black carry a name, and one more name stands for no colour.
//
//     QPen pen(QColor::fromRgba(gateColour(node->color.value())));
//     qint32 rgb = gateColourOfName(QStringLiteral("Red"));   // 0xFF3333

#include <QRgb>
#include <QString>
#include <QStringList>

namespace hmi::model {

inline constexpr int gateColourCount = 16;

// The code of the preferences' background and foreground colours in the table.
inline constexpr int gateBackgroundCode = 13;
inline constexpr int gateForegroundCode = 14;

// The colour of a code: the twelve fixed colours, black, the preferences' background and
// foreground colours, black; codes outside 0 to 15 give black (0). Takes the tree lock
// for the two preference entries; a tree without "prefs" throws ParamNotFoundException.
QRgb gateColour(int code);

// The colour names a view's colour settings hold: the named codes in code order (the
// twelve fixed colours, then black), then the name of no colour.
inline constexpr int gateColourNameCount = 14;
inline constexpr char noGateColourName[] = "None";
const QStringList& gateColourNames();
// A colour name as 0xRRGGBB: the no-colour name gives -1, a name outside the list black
// (0). Names are matched exactly.
qint32 gateColourOfName(const QString& name);

} // namespace hmi::model
