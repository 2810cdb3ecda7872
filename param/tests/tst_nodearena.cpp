// The arena of the node objects: blocks of any size never overlap and keep what was
// written into them while other blocks are freed and handed out again, and nodes made
// one after the other lie side by side.

#include "param/nodearena_p.h"
#include "param/nodespan.h"
#include "param/param.h"
#include "param/valueleaf.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using hmi::param::DoubleLeaf;
using hmi::param::NodeArena;
using hmi::param::NodeSpan;
using hmi::param::Param;

namespace {

struct Block
{
    unsigned char* address;
    std::size_t size;
    unsigned char mark;
};

void fill(const Block& block)
{
    std::memset(block.address, block.mark, block.size);
}

bool holdsItsMark(const Block& block)
{
    return std::all_of(block.address, block.address + block.size,
                       [&block](unsigned char byte) { return byte == block.mark; });
}

} // namespace

class TestNodeArena : public QObject
{
    Q_OBJECT
private slots:
    void blocksStayApartAndKeepTheirBytes()
    {
        // Sizes across the size classes, the largest pooled block and beyond it, in rounds
        // that free a random half and allocate again (freed blocks are handed out anew).
        NodeArena arena;
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> sizes(1, NodeArena::maximumBlock + 200);
        std::vector<Block> live;
        unsigned char mark = 1;
        for (int round = 0; round < 6; ++round) {
            for (int i = 0; i < 3000; ++i) {
                const std::size_t size = i == 0 ? NodeArena::maximumBlock : sizes(random);
                Block block{static_cast<unsigned char*>(arena.allocate(size)), size, mark};
                mark = mark == 255 ? 1 : mark + 1;
                fill(block);
                live.push_back(block);
            }
            std::shuffle(live.begin(), live.end(), random);
            for (std::size_t i = live.size() / 2; i < live.size(); ++i)
                arena.release(live[i].address, live[i].size);
            live.resize(live.size() / 2);
        }
        for (const Block& block : live)
            QVERIFY(holdsItsMark(block));
        std::sort(live.begin(), live.end(), [](const Block& a, const Block& b) { return a.address < b.address; });
        for (std::size_t i = 1; i < live.size(); ++i)
            QVERIFY(live[i - 1].address + live[i - 1].size <= live[i].address);
        for (const Block& block : live)
            arena.release(block.address, block.size);
    }

    void nodesMadeTogetherLieTogether()
    {
        if (!NodeArena::nodesUseChunks())
            QSKIP("under a sanitizer every node comes from the general heap");
        auto root = std::make_unique<Param>(nullptr, QStringLiteral("root"));
        std::vector<Param*> nodes;
        for (int i = 0; i < 50; ++i)
            nodes.push_back(new Param(root.get(), QStringLiteral("n%1").arg(i)));
        // Each node's private record and name are made between two nodes, yet the objects
        // follow one another (a new chunk may start once). The first nodes of the process:
        // no freed block of their size is waiting to be handed out again.
        int apart = 0;
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const auto* previous = reinterpret_cast<const char*>(nodes[i - 1]);
            const auto* next = reinterpret_cast<const char*>(nodes[i]);
            if (next - previous != std::ptrdiff_t((sizeof(Param) + NodeArena::granule - 1) / NodeArena::granule
                                                  * NodeArena::granule))
                ++apart;
        }
        QVERIFY(apart <= 1);
        // A freed node's place goes to the next node of its size.
        void* const freedPlace = nodes[10];
        delete nodes[10];
        auto* again = new Param(root.get(), QStringLiteral("again"));
        QCOMPARE(static_cast<void*>(again), freedPlace);
    }

    // Leaves made one after another lie side by side, their display holders elsewhere, and
    // a span around them covers the leaves only.
    void holdersLieApartFromTheirLeaves()
    {
        if (!NodeArena::nodesUseChunks())
            QSKIP("under a sanitizer every node comes from the general heap");
        auto root = std::make_unique<Param>(nullptr, QStringLiteral("root"));
        NodeSpan span;
        span.begin();
        std::vector<DoubleLeaf*> leaves;
        for (int i = 0; i < 20; ++i)
            leaves.push_back(new DoubleLeaf(root.get(), QStringLiteral("n%1").arg(i), 0.0, hmi::param::PlainHolder));
        span.end();
        const auto step = std::ptrdiff_t((sizeof(DoubleLeaf) + NodeArena::granule - 1) / NodeArena::granule
                                         * NodeArena::granule);
        for (std::size_t i = 1; i < leaves.size(); ++i)
            QCOMPARE(reinterpret_cast<const char*>(leaves[i]) - reinterpret_cast<const char*>(leaves[i - 1]), step);
        for (DoubleLeaf* leaf : leaves) {
            QVERIFY(span.covers(leaf));
            QVERIFY(leaf->holder() != leaf);
            QVERIFY(!span.covers(leaf->holder()));
        }
    }
};

QTEST_GUILESS_MAIN(TestNodeArena)
#include "tst_nodearena.moc"
