#pragma once
// A processing stage of a view's sample path: it takes a request, a frame's block chain
// or a sample buffer and hands its result on through one of four signals. Stages of a
// pipeline are joined by direct connections, so a whole pipeline runs on the thread
// that feeds its first stage (the view's worker).

#include "views2d/samples/blockchain.h"
#include "views2d/samples/samplebuffer.h"

#include <QList>
#include <QObject>

namespace hmi::views2d {

class BufferStage : public QObject
{
    Q_OBJECT
public:
    // What a stage takes and hands on.
    enum Port { NoPort = 0, RequestPort = 1, BlocksPort = 2, BufferPort = 3, BuffersPort = 4, ValuePort = 5 };

    explicit BufferStage(QObject* parent = nullptr);
    ~BufferStage() override;

    virtual Port inputPort() const = 0;
    virtual Port outputPort() const = 0;
    // 1 when each result is one buffer, 2 when it is a list.
    int outputKind() const { return outputPort() == BuffersPort ? 2 : 1; }

    // Normalised signatures of the input slot and the output signal, for connections to
    // objects outside the pipeline.
    QByteArray inputSlotSignature() const;
    QByteArray outputSignalSignature() const;
    // 1, 2 or 3 for the signatures of the buffer, list and chain signals, 0 otherwise.
    static int signatureKind(const QByteArray& signature);

    // The sender's signal (SIGNAL() text) to the input slot; false when refused.
    virtual bool connectInputFrom(QObject* sender, const char* signal);
    // The output signal to the receiver's slot (SLOT() text); false when refused.
    virtual bool connectOutputTo(QObject* receiver, const char* slot);
    // The output signal to the next stage's input, as a direct functor connection; false
    // when the next stage does not take what this one hands on.
    virtual bool connectToNext(BufferStage* next);
    // A recompute request of the worker.
    virtual void process() {}

signals:
    void bufferReady(const hmi::views2d::SampleBuffer& buffer);
    void buffersReady(const QList<hmi::views2d::SampleBuffer>& buffers);
    void blocksReady(const hmi::views2d::BlockChain& chain);
    void valueReady(int value);

public slots:
    // The input slots run the stage's job. They are where the event loop of the feeding
    // thread meets the stage: an exception of the job (an allocation that fails) ends
    // here, is logged, and the stage hands on its empty result instead.
    void takeRequest();
    void takeBlocks(const hmi::views2d::BlockChain& chain);
    void takeBuffer(const hmi::views2d::SampleBuffer& buffer);

protected:
    virtual void onRequest() {}
    virtual void onBlocks(const BlockChain& chain) { Q_UNUSED(chain) }
    virtual void onBuffer(const SampleBuffer& buffer) { Q_UNUSED(buffer) }

private:
    template <typename Job>
    void runGuarded(Job job);
};

} // namespace hmi::views2d
