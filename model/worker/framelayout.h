#pragma once
// The one reader of a unit frame's block headers. A frame is n blocks, n at offset 4 of
// the first header; a block is its 256-byte header and, per channel (beam), a 16-byte
// channel header, then the channels' 16-bit points, channel after channel. Headers come
// from the unit or from a file, so every extent is computed in 64 bits and checked
// against the bytes there are before anything behind it is read. The recorder sizes
// frames with it, the views cut beams out of the blocks it finds.

#include <QtGlobal>

namespace hmi::model {

// Fields of a frame's first block header that the worker and the recorder read.
constexpr int frameScanPositionOffset = 8;   // 32-bit signed, counts
constexpr int frameIndexPositionOffset = 12; // 32-bit signed, counts
constexpr int frameIntervalOffset = 32;      // 64-bit unsigned
constexpr int frameCompleteOffset = 48;      // 8-bit, non-zero when the frame may be recorded
constexpr qint64 frameHeaderBytes = 256;
constexpr qint64 channelHeaderBytes = 16;
// A chain of blocks that the views decode holds 1 to this many blocks.
constexpr quint32 maxChainBlocks = 8;

// The fields of one block header, as read from its bytes.
struct FrameBlockHeader
{
    quint32 blockCount = 0;    // offset 4: blocks of the frame
    quint32 attributeA = 0;    // offset 8 (the scan position of the recorder)
    quint32 attributeB = 0;    // offset 12 (the index position)
    quint32 channelCount = 0;  // bits 0-10 of the word at 16
    quint32 blockIndex = 0;    // bits 11-26 of the word at 16
    quint32 decimation = 1;    // bits 7-14 of the word at 20, plus one
    quint32 rawPointCount = 0; // bits 0-20 of the word at 28

    quint32 points() const { return rawPointCount / decimation; }
    // Where the samples begin, from the block's start.
    qint64 sampleOffset() const { return frameHeaderBytes + qint64(channelCount) * channelHeaderBytes; }
    qint64 sampleCount() const { return qint64(channelCount) * qint64(points()); }
    // The whole block: headers and samples; never more than about 2^33, so no overflow.
    qint64 length() const { return sampleOffset() + 2 * sampleCount(); }
};

// The header at the given bytes, of which frameHeaderBytes must be readable.
FrameBlockHeader readBlockHeader(const uchar* header);

// One block that a walk found: its offset from the frame's start and its header. The
// block's whole length lies inside the bytes the walk was given.
struct FrameBlock
{
    qint64 offset = -1;
    FrameBlockHeader header;

    bool isValid() const { return offset >= 0; }
};

// The block of the frame that holds the requested block index: from the first header, as
// long as the block count is 1 to maxChainBlocks and the block index is below the
// requested one, on to the next block while the block count says there is one. No block
// (offset -1) when a header or the block reached does not fit the bytes, a block count is
// outside 1..maxChainBlocks or the chain ends before the requested block.
FrameBlock findFrameBlock(const char* frame, qint64 available, quint32 requestedIndex);

// The frame's length in bytes, or -1 when its headers do not describe a frame that fits
// into available bytes (a header walk that finds no header for a block, lengths beyond
// the bytes).
qint64 recordedFrameLength(const char* frame, qint64 available);

// One block's length from its header (the header must be readable).
qint64 recordedBlockLength(const uchar* header);

} // namespace hmi::model
