#pragma once
// The vertex edits the curve cursors make on one curve set of an item map, whatever curve
// the map makes: a set that follows its neighbours (an interpolated item) is read-only and
// refuses every edit; a correction curve (AxisPointCurve) moves by its host's rules; any
// other curve keeps its vertices in ascending sample order, a vertex moving no further
// than its neighbours, and rebuilds what it derives from them. Each answers whether the
// set changed. Callers hold the tree lock.
//
//     if (moveVertexValue(*set, selected, +2.0)) markDirty();
//     const int index = indexOfCoordinate(x, axisStart, axisEnd, sampleCount);

#include "model/curves/itemmap.h"

namespace hmi::model {

// The set's curve follows its neighbours: it is drawn dashed and never edited.
bool isReadOnlyCurveSet(const MapItem& set);
// The vertex's value by delta (a correction curve: whole value steps, within its limits).
bool moveVertexValue(MapItem& set, int vertex, double delta);
// The vertex's sample index by delta.
bool moveVertexPosition(MapItem& set, int vertex, int delta);
bool removeVertex(MapItem& set, int vertex);
bool clearVertices(MapItem& set);

// The sample index of coordinate x on an axis from a to b with n samples: the nearest
// whole index to (n − 1)(x − a)/(b − a), kept to [0, n − 1]; 0 for an axis of no extent,
// no sample or an input that is no number.
inline constexpr double coordinateRounding = 0.5;
int indexOfCoordinate(double x, double a, double b, int n);

} // namespace hmi::model
