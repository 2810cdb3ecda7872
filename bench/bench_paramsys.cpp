// The cost of the tree lock: a nested acquisition on the owner thread, and an
// outermost transaction that changes N nodes and delivers them (N = 1, 100, 10000).
// The cost of list operations: N appends in one transaction, and reading a list of
// N elements from its XML into an empty list (N = 10000, 20000, 40000: linear when the
// time per element stays the same).
// The memory of a node: bytes per Param, per double leaf and per QObject with a name (the
// reference), from the allocator's own count of the bytes in use over 100,000 nodes.

#include "param/listparam.h"
#include "param/nodearena_p.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace hmi::param;

namespace {
class Counter : public Param
{
public:
    using Param::Param;
    void set(int value)
    {
        ParamSysLocker locker;
        if (value == m_value)
            return;
        m_value = value;
        setSerial(nextSerial());
        notifyObservers();
    }
    void commit() override
    {
        m_committed = m_value;
        Param::commit();
    }

private:
    int m_value = 0;
    int m_committed = 0;
};

// The bytes the general heap has handed out and not taken back, mapped blocks included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Bytes per node of 100,000 nodes made by make(name), each with a name of its own (a
// string of its own, as a node read from a file has). The nodes have no parent: a parent
// adds one pointer per child to a QObject and to a node alike. A first round made and
// deleted beforehand leaves the node arena with a freed block for every node, so that the
// measured round takes no new chunk from the heap; the arena's share is then its block
// per node (arenaObjectSize rounded up to its granule).
template <typename Make>
double bytesPerNode(std::size_t arenaObjectSize, Make make)
{
    constexpr int count = 100'000;
    std::vector<QObject*> nodes(count);
    double perNode = 0;
    for (int round = 0; round < 2; ++round) {
        const std::size_t before = heapInUse();
        for (int i = 0; i < count; ++i)
            nodes[size_t(i)] = make(QStringLiteral("n%1").arg(i));
        const std::size_t after = heapInUse();
        for (QObject* node : nodes)
            delete node;
        perNode = (double(after) - double(before)) / count;
    }
    const std::size_t granule = NodeArena::granule;
    const std::size_t arenaBlock =
        NodeArena::nodesUseChunks() ? (arenaObjectSize + granule - 1) / granule * granule : 0;
    return perNode + double(arenaBlock);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    {
        constexpr int iterations = 50'000'000;
        ParamSysLocker outer;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < iterations; ++i) {
            ParamSysLocker nested;
        }
        std::printf("nested acquire and release: %.2f ns\n", double(timer.nsecsElapsed()) / iterations);
    }

    for (int count : {1, 100, 10000}) {
        Param root(nullptr, QStringLiteral("root"));
        std::vector<Counter*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(new Counter(&root, QStringLiteral("n%1").arg(i)));
        const int rounds = count == 1 ? 200000 : count == 100 ? 2000 : 20;
        QElapsedTimer timer;
        timer.start();
        for (int round = 1; round <= rounds; ++round) {
            ParamSysLocker transaction;
            for (Counter* node : nodes)
                node->set(round);
        }
        const double perNode = double(timer.nsecsElapsed()) / (double(rounds) * count);
        std::printf("transaction of %5d changed nodes: %.1f ns per delivered node\n", count, perNode);
    }

    for (int count : {10000, 20000, 40000}) {
        ListParam written(nullptr, QStringLiteral("list"));
        QElapsedTimer timer;
        timer.start();
        {
            ParamSysLocker transaction;
            for (int i = 0; i < count; ++i)
                written.appendElement();
        }
        std::printf("%5d appends in one transaction: %.1f ms\n", count, double(timer.nsecsElapsed()) / 1e6);

        const XmlContext stored(&written, XmlContext::Persistent);
        ListParam read(nullptr, QStringLiteral("list"));
        timer.restart();
        stored.restore(&read);
        std::printf("reading a list of %5d elements from XML: %.1f ms\n", read.elementCount(),
                    double(timer.nsecsElapsed()) / 1e6);
    }

    {
        const double object = bytesPerNode(0, [](const QString& name) {
            auto* node = new QObject;
            node->setObjectName(name);
            return node;
        });
        const double param = bytesPerNode(sizeof(Param), [](const QString& name) { return new Param(nullptr, name); });
        const double leaf =
            bytesPerNode(sizeof(DoubleLeaf), [](const QString& name) { return new DoubleLeaf(nullptr, name, 1.5); });
        std::printf("bytes per named QObject (reference): %.0f\n", object);
        std::printf("bytes per Param: %.0f (%.2fx the reference)\n", param, param / object);
        std::printf("bytes per double leaf: %.0f (%.2fx the reference)\n", leaf, leaf / object);
    }
    return 0;
}
