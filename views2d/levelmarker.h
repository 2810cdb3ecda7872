#pragma once
// The level a cursor point marks (percent of full screen height) as the 16-bit sample code
// the views draw and extract by, and the marker value of the views that show the level of
// the cursor they follow.

#include <QtGlobal>

namespace hmi::views2d {

class ViewBase;

// percent x 0.01 x 32767, rounded half up and held to the 16-bit codes; no number gives 0.
qint16 levelCodeOf(double percent);

// The level of the followed cursor's first point as a code, read under the tree lock
// (taken after the caller's view lock). A view without that cursor or point keeps what it
// had: the answer is false and the value unchanged.
bool readLevelMarker(const ViewBase& view, qint16& value);

} // namespace hmi::views2d
