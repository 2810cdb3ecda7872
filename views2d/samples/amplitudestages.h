#pragma once
// Stages that change the amplitudes of a buffer: rectify, apply a gain within limits, and
// subtract the average trace of a batch. Each works on its own copy of the samples.

#include "views2d/samples/bufferstage.h"

namespace hmi::views2d {

struct AmplitudeSettings
{
    AmplitudeSettings() = default;
    AmplitudeSettings(const AmplitudeSettings&) = default;
    AmplitudeSettings& operator=(const AmplitudeSettings&) = default;
    virtual ~AmplitudeSettings() = default;

    double gain = 0.0; // dB
    int upperLimit = 32752;
    int lowerLimit = -32752;
    bool batch = false;
    int batchSize = 0;
    double origin = 0.0;
    double span = 0.0;
    double threshold = 0.0;
    double windowStart = 0.0;
    double windowWidth = 0.0;
};

class AmplitudeStage : public BufferStage
{
    Q_OBJECT
public:
    explicit AmplitudeStage(QObject* parent = nullptr);
    AmplitudeStage(QObject* parent, const AmplitudeSettings& settings);

    Port inputPort() const override { return BufferPort; }
    Port outputPort() const override { return BufferPort; }
    virtual const AmplitudeSettings& settings() const { return m_settings; }
    virtual void setParameters(const AmplitudeSettings& settings) { m_settings = settings; }

protected:
    AmplitudeSettings m_settings;
};

class RectifierStage : public AmplitudeStage
{
    Q_OBJECT
public:
    using AmplitudeStage::AmplitudeStage;
    void onBuffer(const SampleBuffer& buffer) override;
};

class GainStage : public AmplitudeStage
{
    Q_OBJECT
public:
    explicit GainStage(QObject* parent = nullptr);
    GainStage(QObject* parent, const AmplitudeSettings& settings);
    void setParameters(const AmplitudeSettings& settings) override;
    void onBuffer(const SampleBuffer& buffer) override;

private:
    double m_factor = 1.0;
};

class BatchAverageStage : public AmplitudeStage
{
    Q_OBJECT
public:
    // Samples are scaled by this before their squares are summed.
    static constexpr double energyScale = 32768.0;
    // The threshold is a percentage of the normalised energy.
    static constexpr double thresholdScale = 100.0;

    using AmplitudeStage::AmplitudeStage;
    void onBuffer(const SampleBuffer& buffer) override;
    void process() override { m_batch.clear(); }

private:
    void processBatch();
    QList<SampleBuffer> m_batch;
};

} // namespace hmi::views2d
