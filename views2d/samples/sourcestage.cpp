#include "views2d/samples/sourcestage.h"

#include "base/valuestore.h"

namespace hmi::views2d {

SourceStage::SourceStage(QObject* parent)
    : BufferStage(parent)
{
}

SourceStage::SourceStage(QObject* parent, const SourceSettings& settings)
    : BufferStage(parent),
      m_settings(settings)
{
}

void SourceStage::onRequest()
{
    const SourceSettings& s = settings();
    if (s.keys.isEmpty() || !s.store || !s.store->isOpen())
        return;
    for (qint64 key : s.keys) {
        try {
            // Where the page cache holds the frame, its bytes are searched there: a copy
            // would take longer than the decoders' work on it.
            const ValueStore::MappedBlock mapped = s.store ? s.store->mappedBlock(key) : ValueStore::MappedBlock();
            if (mapped.data) {
                const BlockChain chain{mapped.data, mapped.size};
                emit blocksReady(chain.hasValidHead() ? chain : BlockChain());
                continue;
            }
            const QByteArray bytes = s.store ? s.store->readBlock(key) : QByteArray();
            const BlockChain chain{bytes.constData(), bytes.size()};
            emit blocksReady(!bytes.isEmpty() && chain.hasValidHead() ? chain : BlockChain());
        } catch (const Exception&) {
            emit blocksReady(BlockChain());
        }
    }
}

} // namespace hmi::views2d
