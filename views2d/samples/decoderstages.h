#pragma once
// The decoder stages: each turns the block chain of one frame into a sample buffer (an
// A-scan, a line across the beams, the whole frame, a gate measurement or the peaks of
// gate tables), steered by one DecoderSettings record. Bad data never raises: a null or
// damaged chain, a block or beam the frame lacks, or too few samples give an empty buffer.
// Results may point into the frame's bytes and are then valid only while the emission
// runs; the make-owned setting copies them.

#include "views2d/samples/bufferstage.h"
#include "views2d/samples/decodersettings.h"

namespace hmi::views2d {

class DecoderStage : public BufferStage
{
    Q_OBJECT
public:
    explicit DecoderStage(QObject* parent = nullptr);
    DecoderStage(QObject* parent, const DecoderSettings& settings);

    Port inputPort() const override { return BlocksPort; }
    Port outputPort() const override { return BufferPort; }

    virtual const DecoderSettings& settings() const { return m_settings; }
    virtual void setParameters(const DecoderSettings& settings);

protected:
    DecoderSettings m_settings;
};

// One beam of the requested block, aligned to the window echo when there is a window.
class AscanDecoder : public DecoderStage
{
    Q_OBJECT
public:
    using DecoderStage::DecoderStage;
    void onBlocks(const BlockChain& chain) override;
};

// One value per beam: the sample at the second gate's echo. A resampled line longer than
// maxResampledLength positions is refused (an empty buffer) before anything is allocated.
class BeamLineDecoder : public DecoderStage
{
    Q_OBJECT
public:
    static const quint32 maxResampledLength = 1u << 20;

    using DecoderStage::DecoderStage;
    void onBlocks(const BlockChain& chain) override;

private:
    // Per frame: the window and gate positions per beam, and the side vectors of the line.
    QVector<int> m_windows;
    QVector<int> m_first;
    QVector<int> m_second;
    QVector<int> m_beamOf;
    QVector<int> m_firstOf;
    QVector<int> m_secondOf;
};

// Per gate table, the running maximum over frames at the table's points.
class EnvelopeDecoder : public DecoderStage
{
    Q_OBJECT
public:
    explicit EnvelopeDecoder(QObject* parent = nullptr);
    EnvelopeDecoder(QObject* parent, const DecoderSettings& settings);
    void setParameters(const DecoderSettings& settings) override;
    void onBlocks(const BlockChain& chain) override;
    const QList<SampleBuffer>& envelopes() const { return m_envelopes; }

private:
    QList<SampleBuffer> m_envelopes;
};

// All beams of the requested block, each aligned to its window echo when there is a window.
class FrameDecoder : public DecoderStage
{
    Q_OBJECT
public:
    using DecoderStage::DecoderStage;
    void onBlocks(const BlockChain& chain) override;
};

// The distance between the echoes of the two gates in the selected beam and over all
// beams, with the samples between them.
class GateDistanceDecoder : public DecoderStage
{
    Q_OBJECT
public:
    using DecoderStage::DecoderStage;
    void onBlocks(const BlockChain& chain) override;
};

// A gate table that is one run of consecutive sample indices (first, first + 1, ...):
// where it starts and how many it holds; first is -1 for a table of any other shape.
// The peak decoders find the peak of such a run without reading the table.
struct GateTableRun
{
    qint64 first = -1;
    qint64 count = 0;
};
QVector<GateTableRun> gateTableRuns(const QVector<QVector<int>>& tables);

// The base of the peak decoders: their settings with the runs among the gate tables.
class PeakDecoderStage : public DecoderStage
{
    Q_OBJECT
public:
    explicit PeakDecoderStage(QObject* parent = nullptr);
    PeakDecoderStage(QObject* parent, const DecoderSettings& settings);
    void setParameters(const DecoderSettings& settings) override;

protected:
    QVector<GateTableRun> m_runs;
};

// Per gate table, the strongest sample at its points; with a level of 0 the best over all frames.
class GatePeakDecoder : public PeakDecoderStage
{
    Q_OBJECT
public:
    explicit GatePeakDecoder(QObject* parent = nullptr);
    GatePeakDecoder(QObject* parent, const DecoderSettings& settings);
    void setParameters(const DecoderSettings& settings) override;
    void onBlocks(const BlockChain& chain) override;

private:
    SampleBuffer m_result;
};

// Per gate table, the strongest sample of this frame (with depth codes, the code of where
// it lies; no result for a table without a sample above 0 or a peak without a code); half
// the tables on a pool thread
// when the tables hold parallelPeakMinimumPoints points or more. Its result buffer is
// written again for the next frame unless a receiver kept it.
class ParallelPeakDecoder : public PeakDecoderStage
{
    Q_OBJECT
public:
    static constexpr qint64 parallelPeakMinimumPoints = qint64(1) << 20;

    using PeakDecoderStage::PeakDecoderStage;
    void onBlocks(const BlockChain& chain) override;

private:
    SampleBuffer m_result;
};

// Shared by the decoders and their tests.
// A slot's echo in a buffer, relative to offset; -1 when nothing is found or the slot
// does not detect.
int detectSlot(const GateSlot& slot, double gainDb, const SampleBuffer& buffer, int offset, bool absolute);
// Writes beam into result from position * beam.count(), shifted so that the window's echo
// lands on the window's centre; places without a sample hold shiftedOutSample.
void alignToWindow(const DecoderSettings& settings, const SampleBuffer& beam, qint16* result, quint32 position);

} // namespace hmi::views2d
