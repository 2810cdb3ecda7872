#pragma once
// Where node objects are allocated. A change travels through the nodes made together (a
// cursor point and its children, say) and reads a few lines of each; from the general
// heap those objects lie scattered among the nodes' private records, texts and tables,
// so that a change of many nodes touches a page for nearly every line it reads. The
// arena hands out consecutive blocks from large chunks that hold node objects only, so
// that nodes made one after the other lie side by side.
//
// The chunks are as large and as aligned as a huge page, and the system is asked to back
// them with huge pages where it can: a change of tens of thousands of nodes then also
// finds their pages' translations at hand instead of walking the page tables for each.
//
// Freed blocks are kept on a list per size and given to the next node of that size; the
// chunks are never handed back to the system. Blocks above maximumBlock come from the
// general heap; the bound is high enough for a node that holds its leaves as members (a
// cursor, some ten kilobytes), which its points' changes read, to lie among them. Under
// the address and thread sanitizers every block comes from the general heap, so that the
// tools keep seeing each node's life.

#include <cstddef>
#include <mutex>
#include <vector>

namespace hmi::param {

class NodeArena
{
public:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t maximumBlock = 16384;
    static constexpr std::size_t chunkSize = 2 * 1024 * 1024;
    // The step of the hints that ask for a node's memory ahead.
    static constexpr std::size_t cacheLine = 64;

    NodeArena() = default;
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // Throws std::bad_alloc like operator new.
    void* allocate(std::size_t size);
    // size must be the size the block was allocated with.
    void release(void* block, std::size_t size) noexcept;
    // A node object's block: from this arena, or from the general heap where nodes do not
    // use chunks (nodesUseChunks()).
    void* allocateNode(std::size_t size);
    void releaseNode(void* block, std::size_t size) noexcept;

    // The arena of the node objects.
    static NodeArena& nodes();
    // The arena of the display holders, which a change of their owners does not reach
    // (see leafholder.h): kept apart, they do not come between the nodes it does.
    static NodeArena& holders();
    // Whether nodes() takes its blocks from chunks (false under the sanitizers).
    static bool nodesUseChunks();
    // Where the next block that no freed block serves will lie (null before the first chunk).
    const char* nextFresh();

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    static std::size_t classOf(std::size_t size) { return (size + granule - 1) / granule; }

    std::mutex m_mutex;
    std::vector<char*> m_chunks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    FreeBlock* m_free[maximumBlock / granule + 1] = {};
};

} // namespace hmi::param
