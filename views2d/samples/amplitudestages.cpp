/*
 * Rewrites sample values on the way through a pipeline. The rectifier and the gain stage answer
 * each input at once with one buffer, while the batch stage, when batching is on, holds inputs
 * back until enough have come and then sends them on in order of arrival. The gain stage caches
 * its linear factor, so its settings must change through setParameters. A batch not yet full stays
 * in m_batch until more inputs complete it or process() discards it.
 */
#include "views2d/samples/amplitudestages.h"

#include "views2d/samples/decodersettings.h"

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

AmplitudeStage::AmplitudeStage(QObject* parent)
    : BufferStage(parent)
{
}

AmplitudeStage::AmplitudeStage(QObject* parent, const AmplitudeSettings& settings)
    : BufferStage(parent),
      m_settings(settings)
{
}

void RectifierStage::onBuffer(const SampleBuffer& buffer)
{
    SampleBuffer result = buffer;
    if (result.count() > 0) {
        qint16* samples = result.data();
        for (quint32 i = 0; i < result.count(); ++i)
            samples[i] = qint16(sampleMagnitude(samples[i]));
    }
    emit bufferReady(result);
}

GainStage::GainStage(QObject* parent)
    : AmplitudeStage(parent)
{
}

GainStage::GainStage(QObject* parent, const AmplitudeSettings& settings)
    : AmplitudeStage(parent, settings)
{
    // The base constructor stores the settings but does not derive m_factor, which would stay at
    // 1.0 without this call.
    setParameters(settings);
}

void GainStage::setParameters(const AmplitudeSettings& settings)
{
    AmplitudeStage::setParameters(settings);
    m_factor = gainFactor(settings.gain);
}

void GainStage::onBuffer(const SampleBuffer& buffer)
{
    const AmplitudeSettings& s = settings();
    // Inputs that cannot be scaled go on unchanged; std::clamp also requires that the lower limit
    // is not above the upper one.
    if (s.gain == 0.0 || buffer.count() == 0 || !std::isfinite(m_factor) || s.lowerLimit > s.upperLimit) {
        emit bufferReady(buffer);
        return;
    }
    SampleBuffer result = buffer;
    qint16* samples = result.data();
    for (quint32 i = 0; i < result.count(); ++i) {
        const int value = samples[i];
        // Samples already outside the limits keep their value instead of being pulled to the
        // limit.
        if (value < s.lowerLimit || value > s.upperLimit)
            continue;
        // Adding 0.5 before floor rounds to nearest, halves upwards. At 20 dB the factor is 10, so
        // 4000 becomes 40000 and the default upper limit brings it to 32752.
        const double scaled = std::floor(value * m_factor + 0.5);
        samples[i] = qint16(std::clamp(std::clamp(scaled, double(s.lowerLimit), double(s.upperLimit)), -32768.0, 32767.0));
    }
    emit bufferReady(result);
}

void BatchAverageStage::onBuffer(const SampleBuffer& buffer)
{
    if (!settings().batch) {
        emit bufferReady(buffer);
        return;
    }
    SampleBuffer kept = buffer;
    kept.makeOwned();
    m_batch.append(kept);
    // A batch size of 0 or less acts as 1; such a batch has no spread of energies and passes
    // unchanged.
    if (m_batch.size() < std::max(1, settings().batchSize))
        return;
    processBatch();
    // The member is emptied before the emissions, so a receiver that feeds this stage again during
    // the loop starts a new batch and cannot alter the list being walked.
    const QList<SampleBuffer> batch = m_batch;
    m_batch.clear();
    for (const SampleBuffer& processed : batch)
        emit bufferReady(processed);
}

void BatchAverageStage::processBatch()
{
    const AmplitudeSettings& s = settings();
    QVector<double> energies;
    for (const SampleBuffer& buffer : qAsConst(m_batch)) {
        double energy = 0.0;
        for (quint32 j = 0; j < buffer.count(); ++j) {
            const double scaled = buffer.at(j) / energyScale;
            energy += scaled * scaled;
        }
        energies.append(energy);
    }
    const auto [smallest, largest] = std::minmax_element(energies.cbegin(), energies.cend());
    // Without a spread of energies there is no telling background from echo: no average.
    if (energies.isEmpty() || *largest == *smallest)
        return;
    const double low = *smallest;
    const double high = *largest;
    quint32 longest = 0;
    for (const SampleBuffer& buffer : qAsConst(m_batch))
        longest = std::max(longest, buffer.count());
    QVector<double> average(int(longest), 0.0);
    int selected = 0;
    for (int b = 0; b < m_batch.size(); ++b) {
        // Energies 2, 4 and 10 normalise to 0, 0.25 and 1; with a threshold of 50 the third buffer
        // alone enters the average.
        if ((energies[b] - low) / (high - low) < s.threshold / thresholdScale)
            continue;
        ++selected;
        for (quint32 j = 0; j < m_batch[b].count(); ++j)
            average[int(j)] += m_batch[b].at(j);
    }
    // The largest energy normalises to 1, so this happens when the threshold is above 100.
    if (selected == 0)
        return;
    for (double& value : average)
        value /= selected;
    for (SampleBuffer& buffer : m_batch) {
        const quint32 count = buffer.count();
        if (count == 0)
            continue;
        qint16* samples = buffer.data();
        for (quint32 j = 0; j < count; ++j) {
            // Sample indices map onto the span: with origin 0, span 100 and 50 samples, sample 10
            // lies at 20. A window from 20 with width 10 then covers samples 10 to 14, as its end
            // is exclusive.
            const double at = s.origin + double(j) * s.span / count;
            if (at >= s.windowStart && at < s.windowStart + s.windowWidth)
                samples[j] = qint16(std::clamp(std::trunc(samples[j] - average[int(j)]), -32768.0, 32767.0));
        }
    }
}

} // namespace hmi::views2d
