#pragma once
// The stored form of one frame as the views read it: the bytes of an acquisition block
// chain (block headers, beam headers, samples) and how many bytes there are. Every
// header field is checked against that size before a sample is read, so a chain from
// a damaged file gives empty results, never a read outside its bytes.

#include "model/worker/framelayout.h"

#include <QMetaType>

namespace hmi::views2d {

class DecoderSettings;
class SampleBuffer;

struct BlockChain
{
    const char* bytes = nullptr;
    qint64 size = 0;

    bool isNull() const { return !bytes; }
    // The head's header; the chain must not be null and hold a whole header.
    model::FrameBlockHeader head() const;
    // True when the head holds a header whose block count is 1 to 8.
    bool hasValidHead() const;
};

// The block the frame selection reaches for the settings' requested block: invalid when
// the chain is null, misaligned, damaged or ends before that block.
model::FrameBlock selectBlock(const BlockChain& chain, const DecoderSettings& settings);
// The samples of a reached block, beam after beam.
const qint16* blockSamples(const BlockChain& chain, const model::FrameBlock& block);
// A buffer over one beam of a reached block (the beam must be below its beam count); its
// attributes are those of the chain's head.
SampleBuffer beamBuffer(const BlockChain& chain, const model::FrameBlock& block, quint32 beam);
// A buffer over all samples of a reached block.
SampleBuffer blockBuffer(const BlockChain& chain, const model::FrameBlock& block);

// The buffer of the requested frame, pointing into the chain: the expected sample count
// of the reached block; empty when the block holds fewer or no block is reached.
SampleBuffer frameBuffer(const DecoderSettings& settings, const BlockChain& chain);
// Per beam (up to the settings' maximum), the position of findPeak / findCrossing over
// [first, last] of that beam with the beam's offset (0 beyond the vector's end).
QVector<int> beamPeaks(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block,
                       int first, int last, int threshold, bool absolute, const QVector<int>& offsets);
QVector<int> beamCrossings(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block,
                           int first, int last, int threshold, bool absolute, const QVector<int>& offsets);
// The same into positions, which keeps its allocation when that is its own and large enough.
void beamPeaks(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block, int first,
               int last, int threshold, bool absolute, const QVector<int>& offsets, QVector<int>& positions);
void beamCrossings(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block, int first,
                   int last, int threshold, bool absolute, const QVector<int>& offsets, QVector<int>& positions);
// The beams a job handles in a reached block: its beam count, at most the settings' maximum.
quint32 handledBeams(const DecoderSettings& settings, const model::FrameBlock& block);

} // namespace hmi::views2d

Q_DECLARE_METATYPE(hmi::views2d::BlockChain)
