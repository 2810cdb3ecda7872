#include "param/nodearena_p.h"
#include "param/nodespan.h"
#include "param/orderedset.h"

#include <new>
#include <sys/mman.h>

namespace hmi::param {

NodeArena::~NodeArena()
{
    for (char* chunk : m_chunks)
        ::operator delete(chunk, std::align_val_t(chunkSize));
}

void* NodeArena::allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    if (size > maximumBlock)
        return ::operator new(size);
    const std::size_t sizeClass = classOf(size);
    const std::size_t blockSize = sizeClass * granule;
    std::lock_guard<std::mutex> locker(m_mutex);
    if (FreeBlock* block = m_free[sizeClass]) {
        m_free[sizeClass] = block->next;
        return block;
    }
    if (m_left < blockSize) {
        // The rest of the old chunk is too small for this block; it stays unused.
        m_chunks.reserve(m_chunks.size() + 1);
        char* chunk = static_cast<char*>(::operator new(chunkSize, std::align_val_t(chunkSize)));
        // Only a hint: without huge pages the chunk works the same.
        (void)madvise(chunk, chunkSize, MADV_HUGEPAGE);
        m_chunks.push_back(chunk);
        m_next = chunk;
        m_left = chunkSize;
    }
    void* block = m_next;
    m_next += blockSize;
    m_left -= blockSize;
    return block;
}

void NodeArena::release(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == 0)
        size = 1;
    if (size > maximumBlock) {
        ::operator delete(block);
        return;
    }
    const std::size_t sizeClass = classOf(size);
    std::lock_guard<std::mutex> locker(m_mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free[sizeClass];
    m_free[sizeClass] = freed;
}

void* NodeArena::allocateNode(std::size_t size)
{
    return nodesUseChunks() ? allocate(size) : ::operator new(size);
}

void NodeArena::releaseNode(void* block, std::size_t size) noexcept
{
    if (nodesUseChunks())
        release(block, size);
    else
        ::operator delete(block);
}

const char* NodeArena::nextFresh()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_next;
}

namespace {

// A span larger than this is not one node's children: the arena moved to another chunk
// between its ends. (Children served from freed blocks lie outside the span; it is only
// a hint.)
constexpr std::ptrdiff_t largestSpan = 64 * 1024;

} // namespace

void NodeSpan::begin()
{
    m_begin = NodeArena::nodesUseChunks() ? NodeArena::nodes().nextFresh() : nullptr;
    m_end = nullptr;
}

void NodeSpan::end()
{
    const char* end = m_begin ? NodeArena::nodes().nextFresh() : nullptr;
    if (end && end > m_begin && end - m_begin <= largestSpan)
        m_end = end;
    else
        m_begin = m_end = nullptr;
}

void* allocateSetBlock(std::size_t size)
{
    return NodeArena::nodes().allocateNode(size);
}

void releaseSetBlock(void* block, std::size_t size) noexcept
{
    NodeArena::nodes().releaseNode(block, size);
}

void prefetchRange(const void* from, const void* to)
{
    for (const auto* line = static_cast<const char*>(from); line < static_cast<const char*>(to);
         line += NodeArena::cacheLine)
        __builtin_prefetch(line);
}

void NodeSpan::prefetch(const void* from, const void* to) const
{
    const auto* begin = static_cast<const char*>(from);
    const auto* end = static_cast<const char*>(to);
    if (begin >= m_begin && end <= m_end)
        prefetchRange(begin, end);
}

bool NodeArena::nodesUseChunks()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

NodeArena& NodeArena::nodes()
{
    // Never destroyed: nodes of static lifetime may be deleted after every other static.
    static NodeArena* const arena = new NodeArena;
    return *arena;
}

NodeArena& NodeArena::holders()
{
    static NodeArena* const arena = new NodeArena;
    return *arena;
}

} // namespace hmi::param
