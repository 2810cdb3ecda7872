/*
 * Finds the requested block in a stored frame, checks the beam against the block's header and the
 * frame's size, and appends its little-endian samples to the caller's vector in host order.
 */
#include "views2d/layers/tracereader.h"

#include "model/worker/framelayout.h"

#include <QtEndian>

namespace hmi::views2d {

bool readTrace(const QByteArray& frame, quint32 blockIndex, int law, QVector<qint16>& out)
{
    const model::FrameBlock block = model::findFrameBlock(frame.constData(), frame.size(), blockIndex);
    if (!block.isValid())
        return false;
    const quint32 points = block.header.points();
    // A law beyond the block's beams would read the next block or past the frame.
    if (points == 0 || law < 0 || quint32(law) >= block.header.channelCount)
        return false;
    // With 500 points per beam, beam 3 starts 3000 bytes after the block's first sample.
    const qint64 first = block.offset + block.header.sampleOffset() + 2 * qint64(points) * law;
    if (first + 2 * qint64(points) > frame.size())
        return false;
    const int start = out.size();
    out.resize(start + int(points));
    qFromLittleEndian<qint16>(frame.constData() + first, points, out.data() + start);
    return true;
}

} // namespace hmi::views2d
