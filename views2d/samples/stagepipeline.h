#pragma once
// The ordered stages of one view's sample path. The pipeline owns its stages, joins each
// to the next and keeps one input (a sender's signal into the first stage) and one output
// (the last stage's signal to a receiver's slot); rewiring drops the old connection first,
// so a stage never hears from two senders through the pipeline.

#include <QByteArray>
#include <QList>
#include <QPointer>

namespace hmi::views2d {

class BufferStage;

class StagePipeline
{
public:
    StagePipeline();
    ~StagePipeline();
    StagePipeline(const StagePipeline&) = delete;
    StagePipeline& operator=(const StagePipeline&) = delete;

    // signal and slot as SIGNAL() and SLOT() texts; false (and no input or output) when
    // the connection is refused.
    bool connectInput(QObject* sender, const char* signal);
    bool connectOutput(QObject* receiver, const char* slot);
    void append(BufferStage* stage);
    // Joins every stage to the next, then makes the input and output connections again.
    // False when two neighbours do not fit.
    bool link();

    int count() const { return m_stages.size(); }
    BufferStage* stage(int index) const { return m_stages.value(index); }
    BufferStage* first() const { return m_stages.isEmpty() ? nullptr : m_stages.first(); }
    BufferStage* last() const { return m_stages.isEmpty() ? nullptr : m_stages.last(); }

private:
    void disconnectInput();
    void disconnectOutput();

    QList<BufferStage*> m_stages;
    QPointer<QObject> m_sender;
    QByteArray m_signal;
    QPointer<QObject> m_receiver;
    QByteArray m_slot;
};

} // namespace hmi::views2d
