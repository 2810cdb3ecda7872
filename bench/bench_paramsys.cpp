// The cost of the tree lock: a nested acquisition on the owner thread, and an
// outermost transaction that changes N nodes and delivers them (N = 1, 100, 10000).
// The cost of list operations: N appends in one transaction, and reading a list of
// N elements from its XML into an empty list (N = 10000, 20000, 40000: linear when the
// time per element stays the same).
// The memory of a node: bytes per Param, per double leaf and per QObject with a name (the
// reference), from the allocator's own count of the bytes in use over 100,000 nodes.
// The cost of reading a node's XML: a node with N value children (N = 300, 10000) read
// from its text, against a stream parse of the same text in the same run; linear when
// the time per child stays the same.
// The cost of removals and of transactions of one list operation each: every element of
// a list of N removed in one transaction, then N transactions that each append one
// element and N that each remove one, then the same two as the program's callers make
// them, between snapshotElements and commitElements (N = 10000, 100000): linear when the
// time per element stays the same.

#include "param/listparam.h"
#include "param/nodearena_p.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <ctime>
#include <functional>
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

// Processor time of this thread in nanoseconds: on a shared machine the wall clock
// mostly measures the other processes.
double threadNanoseconds(const std::function<void()>& step)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    const double start = now();
    step();
    return now() - start;
}

struct ValueNode
{
    std::unique_ptr<Param> root;
    explicit ValueNode(int children)
        : root(new Param(nullptr, QStringLiteral("node")))
    {
        ParamSysLocker locker;
        for (int i = 0; i < children; ++i)
            new DoubleLeaf(root.get(), QStringLiteral("value%1").arg(i), 0.0);
    }
};

// Best of the rounds, each figure measured right after its reference. With a count of
// children, that count alone (for a profiler: callgrind --toggle-collect on the load's
// two steps, hmi::param::XmlContext::setContent and hmi::param::XmlContext::restore).
void nodeXmlLoad(int only)
{
    double perChild[2] = {};
    int index = 0;
    for (int count : {300, 10000}) {
        if (only > 0 && count != only)
            continue;
        ValueNode written(count);
        {
            ParamSysLocker locker;
            int i = 0;
            for (Param* child : written.root->children())
                static_cast<DoubleLeaf*>(child)->setValue(0.25 * ++i);
        }
        const QByteArray text = XmlContext(written.root.get(), XmlContext::Persistent).text();
        const int rounds = count < 1000 ? 200 : 10;
        double load = 1e300;
        double parse = 1e300;
        double domOnly = 1e300;
        for (int round = 0; round < rounds; ++round) {
            parse = std::min(parse, threadNanoseconds([&] {
                QXmlStreamReader reader(text);
                while (!reader.atEnd())
                    reader.readNext();
            }));
            domOnly = std::min(domOnly, threadNanoseconds([&] { XmlContext().setContent(text); }));
            ValueNode read(count);
            load = std::min(load, threadNanoseconds([&] {
                XmlContext context;
                context.setContent(text);
                context.restore(read.root.get());
            }));
        }
        std::printf("  of which the text to a document: %.2f us per child\n", domOnly / count / 1e3);
        perChild[index++] = load / count;
        std::printf("node XML load, %5d children: %.2f us per child; stream parse %.2f us per child; %.2f x\n", count,
                    load / count / 1e3, parse / count / 1e3, load / parse);
    }
    if (only <= 0)
        std::printf("node XML load per child, 10000 against 300 children: %.2f x\n", perChild[1] / perChild[0]);
}

// With a count of elements, that count alone (for a profiler).
void listOperations(int only)
{
    constexpr int kinds = 5;
    double perElement[kinds][2] = {};
    const char* const names[kinds] = {"removals in one transaction", "one-append transactions",
                                      "one-removal transactions", "snapshot, append, commit transactions",
                                      "snapshot, removal, commit transactions"};
    int index = 0;
    for (int count : {10000, 100000}) {
        if (only > 0 && count != only)
            continue;
        double best[kinds] = {1e300, 1e300, 1e300, 1e300, 1e300};
        for (int round = 0; round < 3; ++round) {
            ListParam list(nullptr, QStringLiteral("list"));
            {
                ParamSysLocker transaction;
                for (int i = 0; i < count; ++i)
                    list.appendElement();
            }
            best[0] = std::min(best[0], threadNanoseconds([&] {
                ParamSysLocker transaction;
                list.clearElements();
            }));
            best[1] = std::min(best[1], threadNanoseconds([&] {
                for (int i = 0; i < count; ++i) {
                    ParamSysLocker transaction;
                    list.appendElement();
                }
            }));
            best[2] = std::min(best[2], threadNanoseconds([&] {
                for (int i = 0; i < count; ++i) {
                    ParamSysLocker transaction;
                    list.removeElement(nullptr);
                }
            }));
            best[3] = std::min(best[3], threadNanoseconds([&] {
                for (int i = 0; i < count; ++i) {
                    ParamSysLocker transaction;
                    list.snapshotElements();
                    list.appendElement();
                    list.commitElements();
                }
            }));
            best[4] = std::min(best[4], threadNanoseconds([&] {
                for (int i = 0; i < count; ++i) {
                    ParamSysLocker transaction;
                    list.snapshotElements();
                    list.removeElement(nullptr);
                    list.commitElements();
                }
            }));
        }
        for (int kind = 0; kind < kinds; ++kind) {
            perElement[kind][index] = best[kind] / count;
            std::printf("%6d %s: %.0f ns per element\n", count, names[kind], best[kind] / count);
        }
        ++index;
    }
    for (int kind = 0; kind < kinds && only <= 0; ++kind)
        std::printf("%s per element, 100000 against 10000: %.2f x\n", names[kind],
                    perElement[kind][1] / perElement[kind][0]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // One part alone when named: xml (optionally one count of children: 300 or 10000),
    // lists (optionally one count of elements: 10000 or 100000) or lock.
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (only.isEmpty() || only == "xml")
        nodeXmlLoad(argc > 2 ? QByteArray(argv[2]).toInt() : 0);
    if (only.isEmpty() || only == "lists")
        listOperations(argc > 2 ? QByteArray(argv[2]).toInt() : 0);
    if (!only.isEmpty() && only != "lock")
        return 0;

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
