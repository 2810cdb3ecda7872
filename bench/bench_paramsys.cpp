// The cost of the tree lock: a nested acquisition on the owner thread, and an
// outermost transaction that changes N nodes and delivers them (N = 1, 100, 10000).
// The cost of list operations: N appends in one transaction, and reading a list of
// N elements from its XML into an empty list (N = 10000, 20000, 40000: linear when the
// time per element stays the same).

#include "param/listparam.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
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
    return 0;
}
