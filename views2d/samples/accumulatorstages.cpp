/*
 * Copies incoming buffers into a history that outlives the call and decides when and in what form
 * they go on. Each onBuffer makes its kept copy owned before storing it in m_history; then the
 * input itself, the filled list or the current list is emitted. The limit is held in m_settings
 * and again in m_limit, which the handlers test, so setParameters must refresh both.
 */
#include "views2d/samples/accumulatorstages.h"

namespace hmi::views2d {

AccumulatorStage::AccumulatorStage(QObject* parent)
    : BufferStage(parent)
{
}

AccumulatorStage::AccumulatorStage(QObject* parent, const AccumulatorSettings& settings)
    : BufferStage(parent),
      m_settings(settings),
      m_limit(settings.limit)
{
}

void AccumulatorStage::setParameters(const AccumulatorSettings& settings)
{
    m_settings = settings;
    m_limit = settings.limit;
}

void AccumulatorStage::reemit()
{
    if (m_history.isEmpty())
        return;
    if (outputKind() == 2)
        emit buffersReady(m_history);
    else
        emit bufferReady(m_history.first());
}

void LatestAccumulator::onBuffer(const SampleBuffer& buffer)
{
    SampleBuffer kept = buffer;
    kept.makeOwned();
    if (m_history.isEmpty())
        m_history.append(kept);
    else
        m_history.first() = kept;
    emit bufferReady(buffer);
}

CollectAccumulator::CollectAccumulator(QObject* parent)
    : AccumulatorStage(parent)
{
}

CollectAccumulator::CollectAccumulator(QObject* parent, const AccumulatorSettings& settings, bool skipFirst)
    : AccumulatorStage(parent, settings),
      m_skipFirst(skipFirst)
{
}

void CollectAccumulator::onBuffer(const SampleBuffer& buffer)
{
    if (m_skipFirst) {
        // Counted up to the skip count only, so a long run cannot overflow the count.
        const bool skipped = m_inputs < m_settings.skipCount;
        if (skipped)
            ++m_inputs;
        if (skipped)
            return;
    }
    // A full collection ignores further inputs: with a limit of 3, the third kept buffer sends the
    // list and a fourth is dropped.
    if (m_history.size() >= m_limit)
        return;
    SampleBuffer kept = buffer;
    kept.makeOwned();
    kept.data(); // unshared from the sender's copy
    m_history.append(kept);
    if (m_history.size() == m_limit)
        emit buffersReady(m_history);
}

void RollingAccumulator::onBuffer(const SampleBuffer& buffer)
{
    SampleBuffer kept = buffer;
    kept.makeOwned();
    m_history.append(kept);
    if (m_history.size() > m_limit) {
        // With a limit of 10, the eleventh buffer leads here: mid(5) keeps the newest 6, while
        // removing the oldest keeps 10.
        if (m_settings.historyMode == AccumulatorSettings::KeepNewerHalf)
            m_history = m_history.mid(m_history.size() / 2);
        else
            m_history.removeFirst();
    }
    emit buffersReady(m_history);
}

} // namespace hmi::views2d
