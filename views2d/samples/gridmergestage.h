#pragma once
// An accumulator that builds an image out of lines arriving in any order: each input line
// carries, in its two attributes, the two positions it was acquired at; the stage places
// it in a grid of lines by those positions, keeps per cell the stronger sample (or the
// one with the smaller fourth side value), carries the side tables along and hands the
// grid on after a given number of inputs.

#include "views2d/samples/accumulatorstages.h"

namespace hmi::views2d {

class GridMergeStage : public AccumulatorStage
{
    Q_OBJECT
public:
    // Attributes are positions in thousandths of the unit of the settings' positions.
    static constexpr double positionScale = 1000.0;
    // Keeps a position that lies on a line's or a sample's edge on that line or sample.
    static constexpr double edgeTolerance = 1e-6;
    // Largest grid the stage builds, in samples.
    static constexpr qint64 maxGridSamples = qint64(1) << 27;

    explicit GridMergeStage(QObject* parent = nullptr);
    GridMergeStage(QObject* parent, const AccumulatorSettings& settings);

    // False, and the stage off, for settings that cannot place a line: a grid of fewer
    // than two lines, a step or an extent of 0, a value that is not finite or a grid too
    // large to hold.
    bool setGridParameters(const AccumulatorSettings& settings);
    void setParameters(const AccumulatorSettings& settings) override { setGridParameters(settings); }
    bool isOn() const { return m_on; }
    int inputCount() const { return m_inputs; }

    void onBuffer(const SampleBuffer& buffer) override;

private:
    void buildGrid();
    void merge(const SampleBuffer& input);

    bool m_on = false;
    int m_lineLength = 0;
};

} // namespace hmi::views2d
