/*
 * Joins processing stages and shields the thread that feeds them from exceptions. A stage's two
 * ports decide which slot takes its input and which signal carries its result, both for text-based
 * connections to outside objects and for the typed ones between stages. An input arrives in a take
 * slot, which runs the matching virtual handler under a guard; the handler emits, and direct
 * connections call the next stage before that emit returns. A long pipeline is therefore one
 * nested call chain.
 */
#include "views2d/samples/bufferstage.h"

#include <QtDebug>

#include <exception>

namespace hmi::views2d {

namespace {

// These texts must equal Qt's normalised form, without const and reference marks and with full
// namespaces, since they are compared exactly and used to connect by name.
const char bufferstageTakeRequest[] = "takeRequest()";
const char bufferstageTakeBlocks[] = "takeBlocks(hmi::views2d::BlockChain)";
const char bufferstageTakeBuffer[] = "takeBuffer(hmi::views2d::SampleBuffer)";
const char bufferstageBufferReady[] = "bufferReady(hmi::views2d::SampleBuffer)";
const char bufferstageBuffersReady[] = "buffersReady(QList<hmi::views2d::SampleBuffer>)";
const char bufferstageBlocksReady[] = "blocksReady(hmi::views2d::BlockChain)";
const char bufferstageValueReady[] = "valueReady(int)";

// SIGNAL() and SLOT() put a code digit before the signature.
QByteArray bufferstageWithCode(char code, const QByteArray& signature)
{
    // Qt uses '1' for a slot and '2' for a signal, so valueReady(int) becomes 2valueReady(int). An
    // empty signature stays empty, which lets the connect functions recognise a port without one.
    return signature.isEmpty() ? QByteArray() : QByteArray(1, code) + signature;
}

} // namespace

BufferStage::BufferStage(QObject* parent)
    : QObject(parent)
{
}

BufferStage::~BufferStage() = default;

QByteArray BufferStage::inputSlotSignature() const
{
    switch (inputPort()) {
    case RequestPort:
        return bufferstageTakeRequest;
    case BlocksPort:
        return bufferstageTakeBlocks;
    case BufferPort:
        return bufferstageTakeBuffer;
    // A list port has no input slot, so connectInputFrom refuses such a stage.
    default:
        return QByteArray();
    }
}

QByteArray BufferStage::outputSignalSignature() const
{
    switch (outputPort()) {
    case BufferPort:
        return bufferstageBufferReady;
    case BuffersPort:
        return bufferstageBuffersReady;
    case BlocksPort:
        return bufferstageBlocksReady;
    case ValuePort:
        return bufferstageValueReady;
    default:
        return QByteArray();
    }
}

int BufferStage::signatureKind(const QByteArray& signature)
{
    // Normalising first makes a signature written with const and & match the stored text.
    const QByteArray normalised = QMetaObject::normalizedSignature(signature.constData());
    if (normalised == bufferstageBufferReady)
        return 1;
    if (normalised == bufferstageBuffersReady)
        return 2;
    if (normalised == bufferstageBlocksReady)
        return 3;
    return 0;
}

bool BufferStage::connectInputFrom(QObject* sender, const char* signal)
{
    const QByteArray slot = bufferstageWithCode('1', inputSlotSignature());
    if (!sender || !signal || slot.isEmpty())
        return false;
    // The connection converts to false when Qt finds no such signal or the arguments do not fit.
    return bool(QObject::connect(sender, signal, this, slot.constData(), Qt::DirectConnection));
}

bool BufferStage::connectOutputTo(QObject* receiver, const char* slot)
{
    const QByteArray signal = bufferstageWithCode('2', outputSignalSignature());
    if (!receiver || !slot || signal.isEmpty())
        return false;
    return bool(QObject::connect(this, signal.constData(), receiver, slot, Qt::DirectConnection));
}

template <typename Job>
void BufferStage::runGuarded(Job job)
{
    // A following stage's handler runs inside this call but under its own guard, so its standard
    // exceptions end there and do not count as a failure of this stage.
    try {
        job();
    } catch (const std::exception& error) {
        qWarning("%s dropped an input: %s", metaObject()->className(), error.what());
        // The empty result still tells receivers that the input was handled. Stages that hand on a
        // list or a value emit nothing here.
        if (outputPort() == BufferPort)
            emit bufferReady(SampleBuffer());
        else if (outputPort() == BlocksPort)
            emit blocksReady(BlockChain());
    }
}

void BufferStage::takeRequest()
{
    runGuarded([this]() { onRequest(); });
}

void BufferStage::takeBlocks(const BlockChain& chain)
{
    runGuarded([this, &chain]() { onBlocks(chain); });
}

void BufferStage::takeBuffer(const SampleBuffer& buffer)
{
    runGuarded([this, &buffer]() { onBuffer(buffer); });
}

bool BufferStage::connectToNext(BufferStage* next)
{
    if (!next)
        return false;
    const Port out = outputPort();
    const Port in = next->inputPort();
    if (out == BlocksPort && in == BlocksPort)
        return bool(connect(this, &BufferStage::blocksReady, next, &BufferStage::takeBlocks, Qt::DirectConnection));
    if (out == BufferPort && in == BufferPort)
        return bool(connect(this, &BufferStage::bufferReady, next, &BufferStage::takeBuffer, Qt::DirectConnection));
    if (out == BuffersPort && in == BufferPort) {
        // A list goes on one buffer at a time.
        return bool(connect(
            this, &BufferStage::buffersReady, next,
            [next](const QList<SampleBuffer>& buffers) {
                // Going through takeBuffer guards each buffer separately: if one fails, the rest
                // of the list is still delivered.
                for (const SampleBuffer& buffer : buffers)
                    next->takeBuffer(buffer);
            },
            Qt::DirectConnection));
    }
    return false;
}

} // namespace hmi::views2d
