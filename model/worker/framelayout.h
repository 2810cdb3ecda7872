#pragma once
// The length of a unit frame as its block headers describe it. A frame is n blocks, n
// at offset 4 of the first header; a block is its 256-byte header and, per channel, a
// 16-byte channel header and the channel's 16-bit points. Headers come from the unit,
// so every length is summed in 64 bits and checked against the bytes there are.

#include <QtGlobal>

namespace hmi::model {

// Fields of a frame's first block header that the worker and the recorder read.
constexpr int frameScanPositionOffset = 8;   // 32-bit signed, counts
constexpr int frameIndexPositionOffset = 12; // 32-bit signed, counts
constexpr int frameIntervalOffset = 32;      // 64-bit unsigned
constexpr int frameCompleteOffset = 48;      // 8-bit, non-zero when the frame may be recorded
constexpr qint64 frameHeaderBytes = 256;

// The frame's length in bytes, or -1 when its headers do not describe a frame that fits
// into available bytes (a header walk that finds no header for a block, lengths beyond
// the bytes).
qint64 recordedFrameLength(const char* frame, qint64 available);

// One block's length from its header (the header must be readable).
qint64 recordedBlockLength(const uchar* header);

} // namespace hmi::model
