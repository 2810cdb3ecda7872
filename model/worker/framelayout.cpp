/*
 * Decodes the little-endian block headers of a frame and derives from them where a block lies and
 * how long the frame is. Both walks step from header to header by the length each header gives.
 * The search for one block refuses counts above maxChainBlocks, while the length calculation
 * accepts them and multiplies the first block's length instead of walking.
 */
#include "model/worker/framelayout.h"

#include <QtEndian>

namespace hmi::model {

namespace {

// Above this many blocks the recorder trusts the first header for every block.
const quint32 framelayoutMaxWalkedBlocks = 8;

} // namespace

FrameBlockHeader readBlockHeader(const uchar* header)
{
    FrameBlockHeader fields;
    fields.blockCount = qFromLittleEndian<quint32>(header + 4);
    fields.attributeA = qFromLittleEndian<quint32>(header + 8);
    fields.attributeB = qFromLittleEndian<quint32>(header + 12);
    // Two fields share this word: 0x1004 gives 4 channels and block index 2.
    const quint32 word16 = qFromLittleEndian<quint32>(header + 16);
    fields.channelCount = word16 & 0x7FF;
    fields.blockIndex = (word16 >> 11) & 0xFFFF;
    // The stored value is one less than the factor, so points() never divides by zero.
    fields.decimation = ((qFromLittleEndian<quint32>(header + 20) >> 7) & 0xFF) + 1;
    fields.rawPointCount = qFromLittleEndian<quint32>(header + 28) & 0x1FFFFF;
    return fields;
}

qint64 recordedBlockLength(const uchar* header)
{
    // For 4 channels, 1000 raw points and decimation 2 this is 256 + 64 + 2 * 4 * 500 = 4320
    // bytes.
    return readBlockHeader(header).length();
}

FrameBlock findFrameBlock(const char* frame, qint64 available, quint32 requestedIndex)
{
    FrameBlock none;
    if (!frame || available < frameHeaderBytes)
        return none;
    const auto* bytes = reinterpret_cast<const uchar*>(frame);
    qint64 position = 0;
    for (;;) {
        const FrameBlockHeader header = readBlockHeader(bytes + position);
        if (header.blockCount == 0 || header.blockCount > maxChainBlocks)
            return none;
        // Compared by subtraction: position never exceeds available here.
        if (header.length() > available - position)
            return none;
        // A higher index than the requested one is accepted too; header.blockIndex tells which
        // block was found.
        if (header.blockIndex >= requestedIndex)
            return FrameBlock{position, header};
        if (header.blockIndex + 1 >= header.blockCount)
            return none;
        // A length is at least frameHeaderBytes, so every step advances and the walk ends.
        position += header.length();
        if (available - position < frameHeaderBytes)
            return none;
    }
}

qint64 recordedFrameLength(const char* frame, qint64 available)
{
    if (!frame || available < frameHeaderBytes)
        return -1;
    const auto* bytes = reinterpret_cast<const uchar*>(frame);
    const quint32 blocks = readBlockHeader(bytes).blockCount;
    if (blocks == 0)
        return -1;
    if (blocks > framelayoutMaxWalkedBlocks) {
        // Never zero, as it includes the header. With 4320 bytes each and 43000 available, 9
        // blocks fit and 10 give -1.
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
        while (readBlockHeader(bytes + position).blockIndex < block) {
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
