#pragma once
// The frame the cursor a view follows stands on: its first point's index cell times the
// frames per index step (ViewBase::layoutStride) plus its scan cell.
//
//     const qint64 frame = boundCursorFrame(view);   // the one frame an A-scan shows
//     const int law = boundCursorLaw(view, laws);     // the law a metal-path scan shows

#include <QList>
#include <QVariant>
#include <QtGlobal>

namespace hmi::views2d {

class ViewBase;

// Takes the tree lock. Throws the tree's exception (code 2) when the cursor or its first
// point is gone.
qint64 boundCursorFrame(const ViewBase& view);
// That frame as the keys a view's source reads; none, with a warning logged, while the
// cursor or its point is gone: the requests come from the event loop, which no exception
// may reach.
QList<qint64> boundCursorFrameKeys(const ViewBase& view);
// The source record of a view that shows that one frame: the view base's record (the
// file's store) with boundCursorFrameKeys as its keys.
QVariant boundCursorFrameSource(ViewBase& view);
// The law the cursor a view follows points at (its first point's path index), held to
// [0, laws - 1]; 0 without the cursor or its point, or while the view node's lawOverride
// is off. Takes the tree lock.
int boundCursorLaw(const ViewBase& view, int laws);

} // namespace hmi::views2d
