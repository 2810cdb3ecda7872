#pragma once
// The frame the cursor a view follows stands on: its first point's index cell times the
// frames per index step (ViewBase::layoutStride) plus its scan cell.
//
//     const qint64 frame = boundCursorFrame(view);   // the one frame an A-scan shows

#include <QtGlobal>

namespace hmi::views2d {

class ViewBase;

// Takes the tree lock. Throws the tree's exception (code 2) when the cursor or its first
// point is gone.
qint64 boundCursorFrame(const ViewBase& view);

} // namespace hmi::views2d
