#include "model/worker/framelayout.h"

#include <QtEndian>

namespace hmi::model {

namespace {

const quint32 maxWalkedBlocks = 8;

quint32 headerBlockIndex(const uchar* header)
{
    return (qFromLittleEndian<quint32>(header + 16) >> 11) & 0xFFFF;
}

} // namespace

qint64 recordedBlockLength(const uchar* header)
{
    const quint32 channels = qFromLittleEndian<quint16>(header + 16) & 0x7FF;
    const quint32 divisor = quint32(((header[20] >> 7) & 1) | ((header[21] & 0x7F) << 1)) + 1;
    const quint32 points = (qFromLittleEndian<quint32>(header + 28) & 0x1FFFFF) / divisor;
    return frameHeaderBytes + qint64(channels) * (2 * qint64(points) + 16);
}

qint64 recordedFrameLength(const char* frame, qint64 available)
{
    if (!frame || available < frameHeaderBytes)
        return -1;
    const auto* bytes = reinterpret_cast<const uchar*>(frame);
    const quint32 blocks = qFromLittleEndian<quint32>(bytes + 4);
    if (blocks == 0)
        return -1;
    if (blocks > maxWalkedBlocks) {
        const qint64 each = recordedBlockLength(bytes);
        // Compared by division: the product of two header values may not fit 64 bits.
        if (qint64(blocks) > available / each)
            return -1;
        return qint64(blocks) * each;
    }
    qint64 total = 0;
    qint64 position = 0;
    for (quint32 block = 0; block < blocks; ++block) {
        // The first header at or after position whose block index is at least this block.
        while (headerBlockIndex(bytes + position) < block) {
            position += recordedBlockLength(bytes + position);
            if (position > available - frameHeaderBytes)
                return -1;
        }
        total += recordedBlockLength(bytes + position);
        if (total > available)
            return -1;
    }
    return total;
}

} // namespace hmi::model
