/*
 * Merges input lines into a grid kept in m_history, one SampleBuffer per grid line.
 * setGridParameters checks the settings, drops the old grid and switches the stage on; the first
 * buffer to arrive after that builds the new grid. onBuffer then has merge derive a line and a
 * start cell from the two attributes and settle each overlapping cell, counts the input and
 * decides what to emit. merge divides by settings without testing them, so it may run only behind
 * the m_on check.
 */
#include "views2d/samples/gridmergestage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

namespace {

// A double index as an int, clamped; the caller has checked it is finite.
qint64 gridmergeIndex(double value)
{
    // Half the int range keeps the result fit for the int casts in merge: 5e12 becomes 1073741823.
    const double limit = double(std::numeric_limits<int>::max() / 2);
    return qint64(std::max(-limit, std::min(limit, value)));
}

} // namespace

GridMergeStage::GridMergeStage(QObject* parent)
    : AccumulatorStage(parent)
{
}

GridMergeStage::GridMergeStage(QObject* parent, const AccumulatorSettings& settings)
    : AccumulatorStage(parent)
{
    setGridParameters(settings);
}

bool GridMergeStage::setGridParameters(const AccumulatorSettings& settings)
{
    AccumulatorStage::setParameters(settings);
    // The old lines may have another length or count, so they go even when the new settings are
    // refused below.
    m_history.clear();
    m_on = false;
    // The sum of the extents is tested on its own because two finite values can add up to
    // infinity.
    const double values[] = {settings.wrapPeriod, settings.firstOrigin, settings.firstStep, settings.lineLength,
                             settings.secondOrigin, settings.secondStep, settings.secondExtentA,
                             settings.secondExtentB, settings.secondExtentA + settings.secondExtentB};
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    // The steps, the extent sum and the wrap period are divisors in merge, and lineCountMinusOne
    // is one in onBuffer, so none of them may be 0.
    if (settings.lineCountMinusOne < 1 || settings.firstStep == 0.0 || settings.secondStep == 0.0
        || settings.secondExtentA + settings.secondExtentB == 0.0 || settings.lineLength < 0.0
        || (settings.wrap && settings.wrapPeriod == 0.0))
        return false;
    // Counted in double, so the added 1 cannot overflow an int. A lineLength of 1000.7 with
    // lineCountMinusOne 99 gives 1000 * 100 = 100000 samples.
    const double lines = double(settings.lineCountMinusOne) + 1.0;
    if (std::trunc(settings.lineLength) * lines > double(maxGridSamples))
        return false;
    m_lineLength = int(settings.lineLength);
    m_on = true;
    return true;
}

void GridMergeStage::buildGrid()
{
    SampleBuffer line = SampleBuffer::zeros(quint32(m_lineLength));
    std::fill(line.data(), line.data() + m_lineLength, noResultSample);
    line.sideForWrite(SampleBuffer::FirstSide).fill(0, m_lineLength);
    line.sideForWrite(SampleBuffer::ThirdSide).fill(0, m_lineLength + 1);
    line.sideForWrite(SampleBuffer::FourthSide).fill(0, m_lineLength + 1);
    const int lines = m_settings.lineCountMinusOne + 1;
    // The appended lines share one block until merge first writes to a line, which then gets its
    // own copy.
    for (int i = 0; i < lines; ++i)
        m_history.append(line);
    m_limit = m_settings.limit;
}

void GridMergeStage::onBuffer(const SampleBuffer& buffer)
{
    if (!m_on || m_lineLength == 0)
        return;
    if (m_history.isEmpty())
        buildGrid();
    merge(buffer);
    ++m_inputs;
    // At the limit the grid is handed on without valueReady. Below it, a lineCountMinusOne of 4
    // emits the value at inputs 4, 8 and 12. Inputs that merge could not place count too.
    if (m_limit != 0 && m_inputs >= m_limit) {
        reemit();
    } else if (m_inputs % m_settings.lineCountMinusOne == 0) {
        emit valueReady(m_inputs);
        if (m_settings.handOnWithValue)
            reemit();
    }
}

void GridMergeStage::merge(const SampleBuffer& input)
{
    const AccumulatorSettings& s = m_settings;
    const bool empty = input.isNull();
    // The unsigned attribute is read as signed: 4294966296 is -1000, so the position is -1.0.
    double first = empty ? 0.0 : double(qint32(input.attributeA())) / positionScale;
    const double second = empty ? 0.0 : double(qint32(input.attributeB())) / positionScale;
    if (s.wrap)
        first = std::fmod(first, s.wrapPeriod);

    const int lastLine = s.lineCountMinusOne;
    const double column = std::ceil((first - s.firstOrigin) / s.firstStep + edgeTolerance);
    const int lineIndex = (std::isfinite(column) && column >= 1.0 && column - 1.0 <= double(lastLine))
        ? int(column) - 1
        : lastLine;
    const double position = std::ceil((second - s.secondOrigin) / s.secondStep - edgeTolerance);
    if (!std::isfinite(position))
        return;
    const qint64 p = gridmergeIndex(position);
    // With origin 0, step 0.5, extents adding up to 20 and 40 cells, a second position of 1.5
    // gives p = 3 and 3 * 0.5 / 20 * 40 = cell 3.
    const double startValue =
        std::ceil(double(p) * s.secondStep / (s.secondExtentA + s.secondExtentB) * m_lineLength - edgeTolerance);
    if (!std::isfinite(startValue))
        return;
    const qint64 start = gridmergeIndex(startValue);
    const qint64 end = start + qint64(input.count());

    SampleBuffer& line = m_history[lineIndex];
    const qint64 cells = line.count();
    const QVector<int>& inputFirst = input.side(SampleBuffer::FirstSide);
    const QVector<QPair<int, int>>& inputPairs = input.sidePairs();
    const QVector<int>& inputThird = input.side(SampleBuffer::ThirdSide);
    const QVector<int>& inputFourth = input.side(SampleBuffer::FourthSide);
    // Cells before the line's start or past its end are not in the grid: only the part of
    // the input that falls inside the line is merged.
    const qint64 from = std::max<qint64>(start, 0);
    const qint64 to = std::min(end, cells);
    for (qint64 g = from; g < to; ++g) {
        // With start -2 and five samples, cells 0 to 2 take input samples 2 to 4.
        const int i = int(g - start);
        const qint16 sample = input.at(quint32(i));
        const qint16 cell = line.at(quint32(g));
        bool take = false;
        if (!s.selectBySideValue) {
            // An empty cell needs its own test because noResultSample has a larger magnitude than
            // any sample let through here. A tie keeps the earlier sample; -700 replaces 500 and
            // keeps its sign.
            take = sample <= invalidSampleMagnitude - 1
                && (cell == noResultSample || sampleMagnitude(sample) > sampleMagnitude(cell));
        } else {
            const int inputSide = i < inputFourth.size() ? inputFourth[i] : 0;
            const QVector<int>& lineFourth = line.side(SampleBuffer::FourthSide);
            const int cellSide = g < lineFourth.size() ? lineFourth[int(g)] : 0;
            take = cell == noResultSample || inputSide < cellSide || (inputSide >= 1 && cellSide == 0);
        }
        if (!take)
            continue;
        line.set(quint32(g), sample);
        setSideValue(line, int(p), int(g), SampleBuffer::FifthSide);
        if (i < inputPairs.size())
            setSidePair(line, inputPairs[i].first, inputPairs[i].second, int(g));
        if (i < inputFirst.size())
            setSideValue(line, inputFirst[i], int(g));
        // The fourth value is written only together with a third one, and is 0 where the input's
        // fourth table is shorter.
        if (i < inputThird.size()) {
            QVector<int>& third = line.sideForWrite(SampleBuffer::ThirdSide);
            QVector<int>& fourth = line.sideForWrite(SampleBuffer::FourthSide);
            if (third.size() < g + 1)
                third.resize(int(g) + 1);
            if (fourth.size() < g + 1)
                fourth.resize(int(g) + 1);
            third[int(g)] = inputThird[i];
            fourth[int(g)] = i < inputFourth.size() ? inputFourth[i] : 0;
        }
    }
}

} // namespace hmi::views2d
