/*
 * Keeps an ordered chain of stages and wires it to an outside sender and receiver. append only
 * stores a stage; link connects neighbours and restores the remembered ends, so it has to run
 * after the chain changes.
 */
#include "views2d/samples/stagepipeline.h"

#include "views2d/samples/bufferstage.h"

namespace hmi::views2d {

StagePipeline::StagePipeline() = default;

StagePipeline::~StagePipeline()
{
    // Each stage leaves the list before it is deleted, so the list never holds a dead pointer.
    while (!m_stages.isEmpty())
        delete m_stages.takeFirst();
}

void StagePipeline::disconnectInput()
{
    if (m_sender && !m_signal.isEmpty())
        QObject::disconnect(m_sender.data(), m_signal.constData(), nullptr, nullptr);
    m_sender.clear();
    m_signal.clear();
}

void StagePipeline::disconnectOutput()
{
    if (m_receiver && !m_stages.isEmpty())
        QObject::disconnect(m_stages.last(), nullptr, m_receiver.data(), nullptr);
    m_receiver.clear();
    m_slot.clear();
}

bool StagePipeline::connectInput(QObject* sender, const char* signal)
{
    // The old input is dropped first, so a failed call leaves the pipeline without one and link
    // has nothing to restore.
    disconnectInput();
    if (m_stages.isEmpty() || !m_stages.first()->connectInputFrom(sender, signal))
        return false;
    m_sender = sender;
    m_signal = signal;
    return true;
}

bool StagePipeline::connectOutput(QObject* receiver, const char* slot)
{
    disconnectOutput();
    if (m_stages.isEmpty() || !m_stages.last()->connectOutputTo(receiver, slot))
        return false;
    m_receiver = receiver;
    m_slot = slot;
    return true;
}

void StagePipeline::append(BufferStage* stage)
{
    if (stage)
        m_stages.append(stage);
}

bool StagePipeline::link()
{
    // Copied because the calls below clear the members, and connectInput would otherwise clear the
    // very string passed to it.
    const QPointer<QObject> sender = m_sender;
    const QByteArray signal = m_signal;
    const QPointer<QObject> receiver = m_receiver;
    const QByteArray slot = m_slot;
    disconnectInput();
    m_receiver.clear();
    m_slot.clear();
    for (BufferStage* stage : qAsConst(m_stages))
        stage->disconnect();
    bool linked = true;
    for (int i = 0; i + 1 < m_stages.size(); ++i)
        linked = m_stages[i]->connectToNext(m_stages[i + 1]) && linked;
    if (sender)
        linked = connectInput(sender.data(), signal.constData()) && linked;
    if (receiver)
        linked = connectOutput(receiver.data(), slot.constData()) && linked;
    return linked;
}

} // namespace hmi::views2d
