#pragma once
// One beam of one stored frame, as the A-scan shows it: the frame's bytes are a block
// chain (see model/worker/framelayout.h); the trace is beam `law` of the block the chain
// reaches for the requested block index.
//
//     QVector<qint16> trace;
//     readTrace(store->value(frameNumber), dataGroupIndex, lawIndex, trace);

#include <QByteArray>
#include <QVector>

namespace hmi::views2d {

// Appends the beam's samples to out. Leaves out unchanged for an empty frame, a chain
// whose headers do not fit its bytes or whose block count is not 1 to 8, a chain that
// ends before the block, a law that is not one of the block's beams, and a block whose
// beams hold no points; true when samples were appended.
bool readTrace(const QByteArray& frame, quint32 blockIndex, int law, QVector<qint16>& out);

} // namespace hmi::views2d
