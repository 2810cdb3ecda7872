// Several threads take the tree lock, change shared and own nodes, and release,
// some transactions refused. Run it under the thread sanitizer build as well.

#include "testnodes.h"

#include "base/logger.h"

#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

using namespace hmi::param;
using namespace hmi::param::test;

class TestParamStress : public QObject
{
    Q_OBJECT
private slots:
    void concurrentTransactions()
    {
        constexpr int threads = 4;
        constexpr int rounds = 2000;
        Param root(nullptr, QStringLiteral("root"));
        // Declared after root and so destroyed before it: the unique_ptrs delete the nodes while
        // their parent still exists.
        std::vector<std::unique_ptr<IntNode>> shared;
        for (int i = 0; i < 8; ++i)
            shared.push_back(std::make_unique<IntNode>(&root, QStringLiteral("shared%1").arg(i)));
        // Depends on all eight shared nodes, so changes from different threads meet in one common
        // node.
        CountingNode watcher(&root, QStringLiteral("watcher"));
        {
            ParamSysLocker locker;
            for (auto& node : shared)
                watcher.addDependency(node.get());
        }

        std::atomic<int> committedTransactions{0};
        std::atomic<int> inconsistencies{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Seeded with the thread number: each thread draws the same values in every run,
                // only the interleaving differs.
                std::mt19937 random{unsigned(t)};
                IntNode own(nullptr, QStringLiteral("own%1").arg(t));
                for (int round = 1; round <= rounds; ++round) {
                    // Refuses about one transaction in ten. The -1 written below then rolls back
                    // the whole transaction, own's new value included.
                    const bool refuse = random() % 10 == 0;
                    ParamSysLocker outer;
                    const quint64 transaction = ParamSys::transactionId();
                    {
                        ParamSysLocker inner(false);
                        own.setValue(round);
                        shared[random() % shared.size()]->setValue(int(random() % 1000));
                        if (refuse)
                            shared[random() % shared.size()]->setValue(-1);
                    }
                    // The inner release must neither end the transaction nor give up the lock.
                    if (ParamSys::transactionId() != transaction || !ParamSys::ownsLock())
                        ++inconsistencies;
                    if (!refuse)
                        ++committedTransactions;
                    // In rounds 500, 1000, 1500 and 2000 the lock is let go while outer still
                    // exists. reacquire() has to restore the depth, or outer's destructor would
                    // have no level to release.
                    if (round % 500 == 0) {
                        ParamSys::releaseAll();
                        ParamSys::reacquire();
                    }
                }
                ParamSysLocker locker;
                // The last round may have been refused. Then own is back at an earlier round, for
                // example 1999, and committed and current value must agree on it.
                if (own.committed() != rounds && own.committed() != own.value())
                    ++inconsistencies;
            });
        }
        for (std::thread& worker : workers)
            worker.join();

        // The workers only count, and the checks wait for the joins: a QCOMPARE in a worker would
        // merely leave its lambda.
        QCOMPARE(inconsistencies.load(), 0);
        ParamSysLocker locker;
        QVERIFY(!ParamSys::hasPendingNotifications());
        for (auto& node : shared) {
            QVERIFY(node->value() >= 0);
            QCOMPARE(node->value(), node->committed());
            QVERIFY(!node->isChanged());
        }
        QVERIFY(committedTransactions.load() > 0);
    }
};

QTEST_GUILESS_MAIN(TestParamStress)
#include "tst_paramstress.moc"
