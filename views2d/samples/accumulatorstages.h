#pragma once
// The accumulator stages: they keep a history of the buffers they receive (the latest,
// the first few, a rolling window, or a grid of lines) and hand it on. A kept buffer is
// always made owned first: a decoder's result may point into frame bytes that die once
// its emission returns.

#include "views2d/samples/bufferstage.h"

namespace hmi::views2d {

struct AccumulatorSettings
{
    AccumulatorSettings() = default;
    AccumulatorSettings(const AccumulatorSettings&) = default;
    AccumulatorSettings& operator=(const AccumulatorSettings&) = default;
    virtual ~AccumulatorSettings() = default;

    enum HistoryMode { DropOldest = 1, KeepNewerHalf = 2 };

    int historyMode = DropOldest;
    int unused = 0;
    int skipCount = 0;
    int limit = 0;
    int lineCountMinusOne = 0;
    double wrapPeriod = 0.0;
    bool wrap = false;
    // The grid merge's placement (GridMergeStage).
    double firstOrigin = 0.0;
    double firstStep = 0.0;
    double lineLength = 0.0;
    double secondOrigin = 0.0;
    double secondStep = 0.0;
    double secondExtentA = 0.0;
    double secondExtentB = 0.0;
    bool selectBySideValue = false;
    bool handOnWithValue = false;
};

class AccumulatorStage : public BufferStage
{
    Q_OBJECT
public:
    explicit AccumulatorStage(QObject* parent = nullptr);
    AccumulatorStage(QObject* parent, const AccumulatorSettings& settings);

    Port inputPort() const override { return BufferPort; }
    Port outputPort() const override { return BuffersPort; }

    virtual const AccumulatorSettings& settings() const { return m_settings; }
    virtual void setParameters(const AccumulatorSettings& settings);

    bool isEmpty() const { return m_history.isEmpty(); }
    const QList<SampleBuffer>& history() const { return m_history; }
    // Hands the history on (again) when there is one: the list, or its first buffer for a
    // stage whose output is one buffer.
    void reemit();

protected:
    AccumulatorSettings m_settings;
    QList<SampleBuffer> m_history;
    int m_inputs = 0;
    int m_limit = 0;
};

// Keeps the last input and hands each input on.
class LatestAccumulator : public AccumulatorStage
{
    Q_OBJECT
public:
    using AccumulatorStage::AccumulatorStage;
    Port outputPort() const override { return BufferPort; }
    void onBuffer(const SampleBuffer& buffer) override;
};

// Collects inputs up to the limit (after skipping the skip count when asked to) and hands
// the collection on once, when it is full.
class CollectAccumulator : public AccumulatorStage
{
    Q_OBJECT
public:
    CollectAccumulator(QObject* parent, const AccumulatorSettings& settings, bool skipFirst = false);
    explicit CollectAccumulator(QObject* parent = nullptr);
    void onBuffer(const SampleBuffer& buffer) override;

private:
    bool m_skipFirst = false;
};

// Appends every input, drops the oldest (or the older half) beyond the limit and hands
// the history on after every input.
class RollingAccumulator : public AccumulatorStage
{
    Q_OBJECT
public:
    using AccumulatorStage::AccumulatorStage;
    void onBuffer(const SampleBuffer& buffer) override;
};

} // namespace hmi::views2d
