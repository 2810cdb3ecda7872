#include "views2d/samples/decoderstages.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace hmi::views2d {

namespace {

// The peak of a gate table when no point gives a magnitude above 0.
const qint16 decoderstagesNoPeakValue = 0;
// The bar of the gate distance fills this height for a distance as long as the A-scan.
const double decoderstagesBarScale = 32752.0;

// Where the frame selection ends for a job that needs one beam: no block, or a block
// without the selected beam, is a rejected frame.
model::FrameBlock decoderstagesAvailable(const DecoderSettings& settings, const BlockChain& chain)
{
    if (!chain.hasValidHead() || settings.requestedBlock >= chain.head().blockCount)
        return model::FrameBlock();
    const model::FrameBlock block = selectBlock(chain, settings);
    if (!block.isValid() || settings.selectedBeam >= block.header.channelCount)
        return model::FrameBlock();
    return block;
}

// The window echo of each handled beam into positions, its end where nothing is found;
// empty when the window is absent or does not detect.
void decoderstagesWindowPositions(const DecoderSettings& settings, const BlockChain& chain,
                                  const model::FrameBlock& block, QVector<int>& positions)
{
    const GateSlot& window = settings.window;
    if (!window.present || !window.detects()) {
        positions.clear();
        return;
    }
    const int threshold = slotThreshold(window, settings.gain);
    const QVector<int> none;
    if (window.mode == GateSlot::Peak)
        beamPeaks(settings, chain, block, window.start, window.end, threshold, window.absolute, none, positions);
    else
        beamCrossings(settings, chain, block, window.start, window.end, threshold, window.absolute, none, positions);
    for (int& position : positions) {
        if (position < 0)
            position = window.end;
    }
}

QVector<int> decoderstagesWindowPositions(const DecoderSettings& settings, const BlockChain& chain,
                                          const model::FrameBlock& block)
{
    QVector<int> positions;
    decoderstagesWindowPositions(settings, chain, block, positions);
    return positions;
}

// A gate's echo in each handled beam into positions, moved with the beam's window echo;
// zeros when the gate is absent, -1 where it finds nothing.
void decoderstagesGatePositions(const DecoderSettings& settings, const GateSlot& gate, const BlockChain& chain,
                                const model::FrameBlock& block, const QVector<int>& windowPositions,
                                QVector<int>& positions)
{
    const int beams = int(handledBeams(settings, block));
    if (!gate.present || !gate.detects()) {
        positions.resize(beams);
        positions.fill(gate.present ? -1 : 0);
        return;
    }
    const int threshold = slotThreshold(gate, settings.gain);
    if (gate.mode == GateSlot::Peak)
        beamPeaks(settings, chain, block, gate.start, gate.end, threshold, gate.absolute, windowPositions, positions);
    else
        beamCrossings(settings, chain, block, gate.start, gate.end, threshold, gate.absolute, windowPositions,
                      positions);
}

struct DecoderstagesPeak
{
    qint16 value = decoderstagesNoPeakValue;
    int index = 0;
    int magnitude = 0;
};

// A gate table's sample index of the whole block, moved by its beam's window echo when
// there are window positions; -1 when it lies outside the block or would leave its beam.
qint64 decoderstagesTableIndex(int index, qint64 count, quint32 points, const QVector<int>& windowPositions)
{
    qint64 at = index;
    if (at < 0 || at >= count)
        return -1;
    if (windowPositions.isEmpty() || points == 0)
        return at;
    const qint64 beam = at / points;
    if (beam >= windowPositions.size())
        return -1;
    at += windowPositions[int(beam)];
    return at < beam * points || at >= (beam + 1) * points ? -1 : at;
}

// The strongest sample of a block at a table's indices (sample indices of the whole
// block); with window positions each index moves by its beam's echo, and an index that
// would leave its beam, or the block, is passed over.
DecoderstagesPeak decoderstagesTablePeak(const qint16* samples, qint64 count, quint32 points, const QVector<int>& table,
                                         const QVector<int>& windowPositions)
{
    DecoderstagesPeak peak;
    for (int index : table) {
        const qint64 at = decoderstagesTableIndex(index, count, points, windowPositions);
        if (at < 0)
            continue;
        const int magnitude = sampleMagnitude(samples[at]);
        if (magnitude > peak.magnitude) {
            peak.magnitude = magnitude;
            peak.value = samples[at];
            peak.index = int(at);
            if (magnitude > 32751)
                break;
        }
    }
    return peak;
}

// A sample's magnitude in 16 bits: -32768 is its own negation and stays below every
// magnitude, so it is never a peak, and the search stays in 16-bit vector lanes.
inline qint16 decoderstagesRunMagnitude(qint16 v)
{
    const qint16 negated = qint16(-v);
    return negated > v ? negated : v;
}

// How many samples the run's search takes side by side: several vector registers of
// running maxima, so that no maximum waits for the one before it.
constexpr qint64 decoderstagesRunLanes = 64;

// The same peak as the table's search over a run of consecutive samples, in two passes
// the compiler vectorises: the largest magnitude, then the first sample that reaches it
// (or, for a run holding a magnitude above 32751, the first such sample, where the
// table's search stops). The second pass reads what the first has just brought into the
// cache.
DecoderstagesPeak decoderstagesRunPeak(const qint16* samples, qint64 first, qint64 count)
{
    DecoderstagesPeak peak;
    const qint16* run = samples + first;
    qint16 lanes[decoderstagesRunLanes] = {};
    qint64 i = 0;
    for (; i + decoderstagesRunLanes <= count; i += decoderstagesRunLanes) {
        for (qint64 k = 0; k < decoderstagesRunLanes; ++k) {
            const qint16 m = decoderstagesRunMagnitude(run[i + k]);
            lanes[k] = m > lanes[k] ? m : lanes[k];
        }
    }
    qint16 best = 0;
    for (qint64 k = 0; k < decoderstagesRunLanes; ++k)
        best = lanes[k] > best ? lanes[k] : best;
    for (; i < count; ++i) {
        const qint16 m = decoderstagesRunMagnitude(run[i]);
        best = m > best ? m : best;
    }
    if (best <= 0)
        return peak;
    const qint16 wanted = std::min<qint16>(best, 32752);
    constexpr qint64 block = 32;
    i = 0;
    for (; i + block <= count; i += block) {
        qint16 any = 0;
        for (qint64 k = 0; k < block; ++k)
            any |= qint16(-qint16(decoderstagesRunMagnitude(run[i + k]) >= wanted));
        if (any)
            break;
    }
    while (i < count && decoderstagesRunMagnitude(run[i]) < wanted)
        ++i;
    peak.value = run[i];
    peak.index = int(first + i);
    peak.magnitude = sampleMagnitude(run[i]);
    return peak;
}

// The peak of gate table c: over its run when it is one inside the block and no window
// moves it, else through the table.
DecoderstagesPeak decoderstagesGatePeak(const qint16* samples, qint64 count, quint32 points,
                                        const QVector<QVector<int>>& tables, const QVector<GateTableRun>& runs, int c,
                                        const QVector<int>& windowPositions)
{
    if (windowPositions.isEmpty() && c < runs.size()) {
        const GateTableRun& run = runs.at(c);
        if (run.first >= 0 && run.first + run.count <= count)
            return decoderstagesRunPeak(samples, run.first, run.count);
    }
    return decoderstagesTablePeak(samples, count, points, tables.at(c), windowPositions);
}

} // namespace

int detectSlot(const GateSlot& slot, double gainDb, const SampleBuffer& buffer, int offset, bool absolute)
{
    const int threshold = slotThreshold(slot, gainDb);
    if (slot.mode == GateSlot::Crossing)
        return findCrossing(buffer, slot.start, slot.end, threshold, offset, absolute);
    if (slot.mode == GateSlot::Peak)
        return findPeak(buffer, slot.start, slot.end, threshold, offset, absolute);
    return -1;
}

void alignToWindow(const DecoderSettings& settings, const SampleBuffer& beam, qint16* result, quint32 position)
{
    const GateSlot& window = settings.window;
    const qint64 n = beam.count();
    qint64 echo = 0;
    if (window.detects()) {
        echo = detectSlot(window, settings.gain, beam, 0, false);
        if (echo < 0)
            echo = window.end;
    }
    const qint64 shift = qint64(window.centre) - echo;
    qint16* target = result + qint64(position) * n;
    const qint16* source = beam.constData();
    if (shift >= 0) {
        const qint64 filled = std::min(shift, n);
        std::fill(target, target + filled, shiftedOutSample);
        if (filled < n)
            std::memcpy(target + filled, source, size_t(n - filled) * sizeof(qint16));
    } else {
        const qint64 dropped = std::min(-shift, n);
        if (dropped < n)
            std::memcpy(target, source + dropped, size_t(n - dropped) * sizeof(qint16));
        std::fill(target + (n - dropped), target + n, shiftedOutSample);
    }
}

DecoderStage::DecoderStage(QObject* parent)
    : BufferStage(parent)
{
}

DecoderStage::DecoderStage(QObject* parent, const DecoderSettings& settings)
    : BufferStage(parent),
      m_settings(settings)
{
}

void DecoderStage::setParameters(const DecoderSettings& settings)
{
    m_settings = settings;
}

void AscanDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = decoderstagesAvailable(s, chain);
    if (!block.isValid()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    SampleBuffer beam = beamBuffer(chain, block, s.selectedBeam);
    if (!s.window.present) {
        if (s.makeOwned)
            beam.makeOwned();
        emit bufferReady(beam);
        return;
    }
    if (qint64(beam.count()) < qint64(s.window.end)) {
        emit bufferReady(SampleBuffer());
        return;
    }
    SampleBuffer result = SampleBuffer::zeros(beam.count(), beam.attributeA(), beam.attributeB());
    alignToWindow(s, beam, result.data(), 0);
    emit bufferReady(result);
}

void FrameDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    if (!chain.hasValidHead() || s.requestedBlock >= chain.head().blockCount) {
        emit bufferReady(SampleBuffer());
        return;
    }
    if (!s.window.present) {
        SampleBuffer frame = frameBuffer(s, chain);
        if (s.makeOwned)
            frame.makeOwned();
        emit bufferReady(frame);
        return;
    }
    const model::FrameBlock block = selectBlock(chain, s);
    if (!block.isValid() || block.header.sampleCount() < qint64(s.expectedSamples)) {
        emit bufferReady(SampleBuffer());
        return;
    }
    const model::FrameBlockHeader head = chain.head();
    SampleBuffer whole = SampleBuffer::zeros(quint32(block.header.sampleCount()), head.attributeA, head.attributeB);
    qint16* target = whole.data();
    const quint32 beams = handledBeams(s, block);
    for (quint32 beam = 0; beam < beams; ++beam)
        alignToWindow(s, beamBuffer(chain, block, beam), target, beam);
    if (whole.count() > s.expectedSamples) {
        // Only the expected samples go on; the rest stays here until the emission returns.
        emit bufferReady(SampleBuffer::view(whole.constData(), s.expectedSamples, head.attributeA, head.attributeB));
        return;
    }
    emit bufferReady(whole);
}

void BeamLineDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = chain.hasValidHead() ? selectBlock(chain, s) : model::FrameBlock();
    if (!block.isValid()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    if (s.resampledLine && s.resampledLength > maxResampledLength) {
        emit bufferReady(SampleBuffer());
        return;
    }
    // The position vectors are this decoder's own from frame to frame and go into the
    // line as its side vectors, shared: a frame allocates them again only while a receiver
    // still holds the previous line.
    const int beams = int(handledBeams(s, block));
    decoderstagesWindowPositions(s, chain, block, m_windows);
    decoderstagesGatePositions(s, s.firstGate, chain, block, m_windows, m_first);
    decoderstagesGatePositions(s, s.secondGate, chain, block, m_windows, m_second);
    const quint32 points = block.header.points();
    const qint16* samples = blockSamples(chain, block);
    const int* first = m_first.constData();
    const int* second = m_second.constData();
    const int* windows = m_windows.isEmpty() ? nullptr : m_windows.constData();
    auto valueOf = [&](int beam) -> qint16 {
        if (first[beam] < 0 || second[beam] < 0)
            return noResultSample;
        const qint64 at = qint64(second[beam]) + (windows ? windows[beam] : 0);
        if (at < 0 || at >= qint64(points))
            return noResultSample;
        return samples[qint64(beam) * points + at];
    };
    const model::FrameBlockHeader head = chain.head();
    if (!s.resampledLine) {
        SampleBuffer line = SampleBuffer::zeros(quint32(beams), head.attributeA, head.attributeB);
        qint16* target = line.data();
        m_beamOf.resize(beams);
        int* beamOf = m_beamOf.data();
        for (int i = 0; i < beams; ++i) {
            const int beam = s.lawOrder ? beams - 1 - i : i;
            target[i] = valueOf(beam);
            beamOf[i] = beam;
        }
        if (s.lawOrder && (m_first.size() >= 2 || m_second.size() >= 2)) {
            std::reverse(m_first.begin(), m_first.end());
            std::reverse(m_second.begin(), m_second.end());
        }
        line.sideForWrite(SampleBuffer::FirstSide) = m_beamOf;
        line.sideForWrite(SampleBuffer::ThirdSide) = m_first;
        line.sideForWrite(SampleBuffer::FourthSide) = m_second;
        emit bufferReady(line);
        return;
    }
    const quint32 length = s.resampledLength;
    SampleBuffer line = SampleBuffer::zeros(length, head.attributeA, head.attributeB);
    qint16* target = line.data();
    if (beams == 0) {
        std::fill(target, target + length, noResultSample);
        emit bufferReady(line);
        return;
    }
    const int positions = int(length);
    m_beamOf.resize(positions);
    m_firstOf.resize(positions);
    m_secondOf.resize(positions);
    int* beamOf = m_beamOf.data();
    int* firstOf = m_firstOf.data();
    int* secondOf = m_secondOf.data();
    for (quint32 i = 0; i < length; ++i) {
        const double x = s.lawOrder ? double(length - 1 - i) : double(i);
        const int beam = int(std::min<double>(std::round(x / length * (beams - 1)), beams - 1));
        target[i] = valueOf(beam);
        beamOf[i] = beam;
        firstOf[i] = first[beam];
        secondOf[i] = second[beam];
    }
    line.sideForWrite(SampleBuffer::FirstSide) = m_beamOf;
    line.sideForWrite(SampleBuffer::ThirdSide) = m_firstOf;
    line.sideForWrite(SampleBuffer::FourthSide) = m_secondOf;
    emit bufferReady(line);
}

void GateDistanceDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = decoderstagesAvailable(s, chain);
    if (!block.isValid()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    SampleBuffer ascan = beamBuffer(chain, block, s.selectedBeam);
    const qint64 count = ascan.count();
    // Gate windows are relative to the window echo, as in the line across the beams.
    auto windowEcho = [&](const SampleBuffer& beam) {
        if (!s.window.present)
            return 0;
        const int echo = s.window.detects() ? detectSlot(s.window, s.gain, beam, 0, s.window.absolute) : -1;
        return echo < 0 ? s.window.end : echo;
    };
    if (s.window.present && count < qint64(s.window.end)) {
        emit bufferReady(SampleBuffer());
        return;
    }
    const int w = windowEcho(ascan);
    bool failed = false;
    int p1 = 0;
    if (s.firstGate.present) {
        if (count < qint64(s.firstGate.end)) {
            emit bufferReady(SampleBuffer());
            return;
        }
        p1 = detectSlot(s.firstGate, s.gain, ascan, w, s.firstGate.absolute);
        if (p1 < 0) {
            failed = true;
            p1 = 0;
        }
    }
    if (qint64(p1) > count) {
        emit bufferReady(SampleBuffer());
        return;
    }
    if (s.secondGate.end == 0) {
        if (s.makeOwned)
            ascan.makeOwned();
        emit bufferReady(ascan);
        return;
    }
    int p2 = detectSlot(s.secondGate, s.gain, ascan, w, s.secondGate.absolute);
    if (p2 < 0 || failed) {
        failed = true;
        p1 = p2 = 0;
    }

    qint64 sum = 0;
    int contributed = 0;
    qint64 smallest = 0;
    qint64 largest = 0;
    const quint32 beams = handledBeams(s, block);
    for (quint32 b = 0; b < beams; ++b) {
        const SampleBuffer beam = beamBuffer(chain, block, b);
        const int wb = windowEcho(beam);
        const int q2 = detectSlot(s.secondGate, s.gain, beam, wb, s.secondGate.absolute);
        const int q1 = s.firstGate.present ? detectSlot(s.firstGate, s.gain, beam, wb, s.firstGate.absolute) : 0;
        if (q1 < 0 || q2 < 0)
            continue;
        // A second echo before the first is no distance.
        const qint64 distance = qint64(q2) - qint64(q1);
        if (distance < 0)
            continue;
        sum += distance;
        smallest = contributed == 0 ? distance : std::min(smallest, distance);
        largest = std::max(largest, distance);
        ++contributed;
    }
    if (p1 > p2 || qint64(p2) > count) {
        emit bufferReady(SampleBuffer());
        return;
    }
    SampleBuffer result = SampleBuffer::zeros(quint32(count), ascan.attributeA(), ascan.attributeB());
    qint16* target = result.data();
    const qint64 length = failed ? 0 : qint64(p2) - p1;
    std::fill(target, target + count, noResultSample);
    if (s.bar) {
        const qint16 height = count > 0 ? qint16(double(length) / double(count) * decoderstagesBarScale) : qint16(0);
        std::fill(target, target + length, height);
    } else {
        const qint64 x = qint64(p1) + w;
        for (qint64 i = 0; i < length && x + i < count; ++i) {
            if (x + i >= 0)
                target[i] = ascan.at(quint32(x + i));
        }
    }
    result.setResult(0, int(smallest));
    result.setResult(1, int(largest));
    result.setResult(2, contributed > 0 ? int(sum / contributed) : 0);
    result.setResult(3, int(length));
    result.setResult(4, p1);
    result.setResult(5, int(count));
    result.setUnmeasured(failed);
    emit bufferReady(result);
}

QVector<GateTableRun> gateTableRuns(const QVector<QVector<int>>& tables)
{
    QVector<GateTableRun> runs(tables.size());
    for (int c = 0; c < tables.size(); ++c) {
        const QVector<int>& table = tables.at(c);
        if (table.isEmpty() || table.first() < 0)
            continue;
        bool consecutive = true;
        for (int i = 1; i < table.size() && consecutive; ++i)
            consecutive = qint64(table.at(i)) == qint64(table.first()) + i;
        if (consecutive)
            runs[c] = {table.first(), table.size()};
    }
    return runs;
}

PeakDecoderStage::PeakDecoderStage(QObject* parent)
    : DecoderStage(parent)
{
}

PeakDecoderStage::PeakDecoderStage(QObject* parent, const DecoderSettings& settings)
    : DecoderStage(parent, settings),
      m_runs(gateTableRuns(settings.gateTables))
{
}

void PeakDecoderStage::setParameters(const DecoderSettings& settings)
{
    DecoderStage::setParameters(settings);
    m_runs = gateTableRuns(settings.gateTables);
}

GatePeakDecoder::GatePeakDecoder(QObject* parent)
    : PeakDecoderStage(parent)
{
}

GatePeakDecoder::GatePeakDecoder(QObject* parent, const DecoderSettings& settings)
    : PeakDecoderStage(parent, settings),
      m_result(SampleBuffer::zeros(quint32(settings.gateTables.size())))
{
}

void GatePeakDecoder::setParameters(const DecoderSettings& settings)
{
    PeakDecoderStage::setParameters(settings);
    m_result = SampleBuffer::zeros(quint32(settings.gateTables.size()));
}

void GatePeakDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = chain.hasValidHead() ? selectBlock(chain, s) : model::FrameBlock();
    if (!block.isValid()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    const qint16* samples = blockSamples(chain, block);
    const qint64 count = block.header.sampleCount();
    const model::FrameBlockHeader head = chain.head();
    const int threshold = std::abs(int(slotThreshold(s.secondGate, s.gain)));
    const QVector<int> windows = decoderstagesWindowPositions(s, chain, block);
    const int tables = std::min(int(m_result.count()), s.gateTables.size());
    qint16* result = m_result.data();
    if (s.secondGate.level != 0)
        std::fill(result, result + m_result.count(), noResultSample);
    for (int c = 0; c < tables; ++c) {
        const DecoderstagesPeak peak =
            decoderstagesGatePeak(samples, count, block.header.points(), s.gateTables, m_runs, c, windows);
        if (peak.magnitude >= threshold && (result[c] == noResultSample || result[c] < peak.value)) {
            result[c] = peak.value;
            setSideValue(m_result, peak.index, c);
            setSidePair(m_result, int(head.attributeA), int(head.attributeB), c);
        }
    }
    emit bufferReady(m_result);
}

void ParallelPeakDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = chain.hasValidHead() ? selectBlock(chain, s) : model::FrameBlock();
    if (!block.isValid() || s.gateTables.isEmpty()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    const qint16* samples = blockSamples(chain, block);
    const qint64 count = block.header.sampleCount();
    const model::FrameBlockHeader head = chain.head();
    const QVector<int> windows = decoderstagesWindowPositions(s, chain, block);
    const int tables = s.gateTables.size();
    // The last frame's buffer is written again unless a receiver kept it (then it detaches).
    if (m_result.isNull() || int(m_result.count()) != tables)
        m_result = SampleBuffer::zeros(quint32(tables));
    m_result.setAttributes(head.attributeA, head.attributeB);
    qint16* values = m_result.data();
    QVector<int>& indices = m_result.sideForWrite(SampleBuffer::FirstSide);
    indices.resize(tables);
    int* indexOut = indices.data();
    const quint32 beamPoints = block.header.points();
    // Each peak's sample in its own beam's trace, which a box on the composed picture
    // reports with its maximum.
    QVector<int>& steps = m_result.sideForWrite(SampleBuffer::FifthSide);
    steps.resize(tables);
    int* stepOut = steps.data();
    const QVector<QVector<int>>& gateTables = s.gateTables;
    const QVector<GateTableRun>& runs = m_runs;
    const QVector<qint16>& depthCodes = s.depthCodes;
    auto run = [samples, count, beamPoints, &gateTables, &runs, &windows, &depthCodes, values, indexOut,
                stepOut](int from, int to) {
        for (int c = from; c < to; ++c) {
            const DecoderstagesPeak peak =
                decoderstagesGatePeak(samples, count, beamPoints, gateTables, runs, c, windows);
            // A table without a peak (no points, none of them above 0) lies nowhere.
            values[c] = depthCodes.isEmpty() ? peak.value
                        : peak.magnitude == 0 ? noResultSample
                                              : depthCodes.value(peak.index, noResultSample);
            indexOut[c] = peak.index;
            stepOut[c] = peak.magnitude == 0 || beamPoints == 0 ? -1 : int(quint32(peak.index) % beamPoints);
        }
    };
    const int half = tables / 2;
    QSemaphore done;
    // The task writes the first half of the result, this thread the second. A frame whose
    // tables hold fewer points than parallelPeakMinimumPoints takes less time than waking a
    // pool thread costs on a busy machine: this thread does it all.
    qint64 points = 0;
    for (const QVector<int>& table : gateTables)
        points += table.size();
    const bool started = half > 0 && points >= parallelPeakMinimumPoints
        && QThreadPool::globalInstance()->tryStart([&run, half, &done]() {
        run(0, half);
        done.release();
    });
    if (!started)
        run(0, half);
    run(half, tables);
    if (started)
        done.acquire(); // the task reads this frame and writes the result: wait for it before either goes
    emit bufferReady(m_result);
}

EnvelopeDecoder::EnvelopeDecoder(QObject* parent)
    : DecoderStage(parent)
{
}

EnvelopeDecoder::EnvelopeDecoder(QObject* parent, const DecoderSettings& settings)
    : DecoderStage(parent, settings)
{
    setParameters(settings);
}

void EnvelopeDecoder::setParameters(const DecoderSettings& settings)
{
    DecoderStage::setParameters(settings);
    m_envelopes.clear();
    for (const QVector<int>& table : settings.gateTables)
        m_envelopes.append(SampleBuffer::zeros(quint32(table.size())));
}

void EnvelopeDecoder::onBlocks(const BlockChain& chain)
{
    const DecoderSettings& s = settings();
    const model::FrameBlock block = chain.hasValidHead() ? selectBlock(chain, s) : model::FrameBlock();
    if (!block.isValid()) {
        emit bufferReady(SampleBuffer());
        return;
    }
    const SampleBuffer frame = blockBuffer(chain, block);
    const QVector<int> windows = decoderstagesWindowPositions(s, chain, block);
    const quint32 points = block.header.points();
    const qint64 count = frame.count();
    for (int t = 0; t < m_envelopes.size() && t < s.gateTables.size(); ++t) {
        SampleBuffer& envelope = m_envelopes[t];
        const QVector<int>& table = s.gateTables[t];
        for (int j = 0; j < table.size() && quint32(j) < envelope.count(); ++j) {
            const qint64 at = decoderstagesTableIndex(table[j], count, points, windows);
            if (at < 0)
                continue;
            const qint16 sample = frame.at(quint32(at));
            if (envelope.at(quint32(j)) < sample) {
                envelope.set(quint32(j), sample);
                setSidePair(envelope, int(frame.attributeA()), int(frame.attributeB()), j);
            }
        }
    }
    // One result per gate table, in table order.
    for (const SampleBuffer& envelope : qAsConst(m_envelopes))
        emit bufferReady(envelope);
}

} // namespace hmi::views2d
