/*
 * Turns the raw bytes of a frame into sample buffers and per-beam search results. The usual path
 * is selectBlock, then a check that the block is valid, then the functions that compute addresses
 * from it; those do not check the block again. The buffers are views, so the chain's bytes must
 * outlive them unless a holder makes its copy owned. The peak and crossing searches share one loop
 * over the beams and differ in the search they pass to it.
 */
#include "views2d/samples/blockchain.h"

#include "views2d/samples/decodersettings.h"
#include "views2d/samples/samplebuffer.h"

#include <QtEndian>

#include <algorithm>

namespace hmi::views2d {

model::FrameBlockHeader BlockChain::head() const
{
    return model::readBlockHeader(reinterpret_cast<const uchar*>(bytes));
}

bool BlockChain::hasValidHead() const
{
    // The size test has to come first, because head() reads the header without looking at the
    // size.
    if (!bytes || size < model::frameHeaderBytes)
        return false;
    const quint32 blocks = head().blockCount;
    return blocks >= 1 && blocks <= model::maxChainBlocks;
}

model::FrameBlock selectBlock(const BlockChain& chain, const DecoderSettings& settings)
{
    // Samples are read in place as 16-bit values.
    if (!chain.bytes || quintptr(chain.bytes) % alignof(qint16) != 0)
        return model::FrameBlock();
    return model::findFrameBlock(chain.bytes, chain.size, settings.requestedBlock);
}

const qint16* blockSamples(const BlockChain& chain, const model::FrameBlock& block)
{
    return reinterpret_cast<const qint16*>(chain.bytes + block.offset + block.header.sampleOffset());
}

SampleBuffer beamBuffer(const BlockChain& chain, const model::FrameBlock& block, quint32 beam)
{
    // The attributes come from the first header of the chain, even when the block reached is a
    // later one.
    const model::FrameBlockHeader head = chain.head();
    const quint32 points = block.header.points();
    // Beams lie back to back: with 500 points per beam, beam 3 starts 1500 samples in. Widening to
    // 64 bits before multiplying keeps a large product from wrapping.
    return SampleBuffer::view(blockSamples(chain, block) + qint64(points) * beam, points, head.attributeA,
                              head.attributeB);
}

SampleBuffer blockBuffer(const BlockChain& chain, const model::FrameBlock& block)
{
    const model::FrameBlockHeader head = chain.head();
    return SampleBuffer::view(blockSamples(chain, block), quint32(block.header.sampleCount()), head.attributeA,
                              head.attributeB);
}

SampleBuffer frameBuffer(const DecoderSettings& settings, const BlockChain& chain)
{
    const model::FrameBlock block = selectBlock(chain, settings);
    if (!block.isValid())
        return SampleBuffer();
    const qint64 samples = block.header.sampleCount();
    // For 3000 expected samples, a block of 4000 yields its first 3000 and a block of 2999 yields
    // an empty buffer. Testing before the view is made keeps it within the block.
    if (samples < qint64(settings.expectedSamples))
        return SampleBuffer();
    const model::FrameBlockHeader head = chain.head();
    return SampleBuffer::view(blockSamples(chain, block), settings.expectedSamples, head.attributeA, head.attributeB);
}

quint32 handledBeams(const DecoderSettings& settings, const model::FrameBlock& block)
{
    // A block of 32 beams with a maximum of 16 gives 16; the default maximum of 0 gives none, so
    // the searches then return empty vectors.
    return std::min(block.header.channelCount, settings.maxBeams);
}

namespace {

// Runs the search once per handled beam and stores the result at the beam's index. The block must
// already be valid, since its header sets both the loop count and the addresses.
template <typename Search>
void blockchainPerBeam(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block,
                       const QVector<int>& offsets, QVector<int>& positions, Search search)
{
    const quint32 beams = handledBeams(settings, block);
    const quint32 points = block.header.points();
    const qint16* samples = blockSamples(chain, block);
    // Any earlier content is overwritten, and the size always ends up equal to the handled beam
    // count. Taking data() after the resize matters, as resizing can move the storage.
    positions.resize(int(beams));
    int* out = positions.data();
    const int offsetCount = offsets.size();
    for (quint32 beam = 0; beam < beams; ++beam) {
        const int offset = int(beam) < offsetCount ? offsets[int(beam)] : 0;
        out[beam] = search(samples + qint64(points) * beam, points, offset);
    }
}

} // namespace

void beamPeaks(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block, int first,
               int last, int threshold, bool absolute, const QVector<int>& offsets, QVector<int>& positions)
{
    // The window, threshold and absolute flag are the same for the whole block; the offset alone
    // varies by beam.
    blockchainPerBeam(settings, chain, block, offsets, positions, [&](const qint16* beam, quint32 points, int offset) {
        return findPeak(beam, points, first, last, threshold, offset, absolute);
    });
}

void beamCrossings(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block, int first,
                   int last, int threshold, bool absolute, const QVector<int>& offsets, QVector<int>& positions)
{
    blockchainPerBeam(settings, chain, block, offsets, positions, [&](const qint16* beam, quint32 points, int offset) {
        return findCrossing(beam, points, first, last, threshold, offset, absolute);
    });
}

// Convenience form that returns a new vector; a caller that searches frame after frame can avoid
// the allocation by passing its own to the other overload.
QVector<int> beamPeaks(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block,
                       int first, int last, int threshold, bool absolute, const QVector<int>& offsets)
{
    QVector<int> positions;
    beamPeaks(settings, chain, block, first, last, threshold, absolute, offsets, positions);
    return positions;
}

QVector<int> beamCrossings(const DecoderSettings& settings, const BlockChain& chain, const model::FrameBlock& block,
                           int first, int last, int threshold, bool absolute, const QVector<int>& offsets)
{
    QVector<int> positions;
    beamCrossings(settings, chain, block, first, last, threshold, absolute, offsets, positions);
    return positions;
}

namespace {
// The initialiser runs at load time, so the type is known to Qt before a queued call has to copy a
// chain as its argument.
[[maybe_unused]] const int blockchainTypeId = qRegisterMetaType<BlockChain>("hmi::views2d::BlockChain");
} // namespace

} // namespace hmi::views2d
