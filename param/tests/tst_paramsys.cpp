/*
 * Exercises the tree lock and the transaction it carries. The outermost ParamSysLocker opens the
 * transaction, nested ones share it, and the outermost release validates the queued nodes and then
 * commits them or rolls them all back. The test nodes count their commits and reverts and refuse
 * negative values; the subclasses here change the rollback pass or throw from a hook. Braces
 * matter throughout, since a locker's destructor is the release under test. The lock, the queue
 * and the transaction ids belong to the whole process, so each test has to leave the lock free and
 * nothing queued.
 */
#include "testnodes.h"

#include "param/unlockedwork.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <QtTest>

#include <QThread>

#include <thread>

using namespace hmi::param;
using namespace hmi::param::test;

namespace {
// Differs from IntNode only in its kind, which puts it into the first rollback pass, ahead of
// plain nodes.
class ListLike : public IntNode
{
public:
    ListLike(Param* parent, const QString& name)
        : IntNode(parent, name)
    {
        m_kind = ListKind;
    }
};

// Its kind moves it to the end of a rollback, after the lists and the plain nodes, whenever it was
// queued.
class Deferred : public IntNode
{
public:
    Deferred(Param* parent, const QString& name)
        : IntNode(parent, name)
    {
        m_kind = DeferredRevertKind;
    }
};

// Its check throws the common exception.
class ThrowingCheck : public IntNode
{
public:
    using IntNode::IntNode;
    // Throws instead of giving a verdict, so a release has to decide what an unanswered check
    // means.
    bool checkValidity(QString&) const override { throw hmi::Exception(QStringLiteral("check exploded"), 3); }
};

// Throws a standard exception rather than the program's own, so the release cannot rely on
// catching hmi::Exception alone.
class ThrowingCommit : public IntNode
{
public:
    using IntNode::IntNode;
    void commit() override { throw std::runtime_error("commit exploded"); }
};
} // namespace

class TestParamSys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        hmi::setLogLevel(hmi::LogError);
    }

    void nestingOpensOneTransaction()
    {
        QVERIFY(!ParamSys::isLocked());
        // The id 0 stands for no open transaction, so real ids start above it.
        QCOMPARE(ParamSys::transactionId(), quint64(0));
        quint64 first = 0;
        {
            ParamSysLocker outer;
            first = ParamSys::transactionId();
            QVERIFY(first > 0);
            QCOMPARE(ParamSys::state(), int(ParamSys::Locked));
            {
                ParamSysLocker inner(false);
                ParamSysLocker innermost;
                // The depth counts the lockers of the thread, whatever argument they were made
                // with.
                QCOMPARE(ParamSys::depth(), 3);
                QCOMPARE(ParamSys::transactionId(), first);
            }
            QCOMPARE(ParamSys::depth(), 1);
            QVERIFY(ParamSys::lockerFlag());
        }
        QCOMPARE(ParamSys::transactionId(), quint64(0));
        QCOMPARE(ParamSys::state(), int(ParamSys::Unlocked));
        quint64 second = 0;
        // Ids run on across threads in steps of one. The two nested lockers above used none up, so
        // the next transaction gets exactly first + 1.
        std::thread([&] {
            ParamSysLocker locker(false);
            second = ParamSys::transactionId();
        }).join();
        QCOMPARE(second, first + 1);
        // The temporary locker lives until the end of the full expression. No root has been set in
        // this program, so root() is null.
        QVERIFY(ParamSysLocker().root() == nullptr);
    }

    void deliveryOnlyAtTheOutermostRelease()
    {
        IntNode node(nullptr, QStringLiteral("node"));
        {
            ParamSysLocker outer;
            {
                ParamSysLocker inner;
                node.setValue(1);
            }
            // The inner release only lowers the depth from 2 to 1; the node stays queued.
            QCOMPARE(node.commits, 0);
            QVERIFY(node.isPending());
        }
        QCOMPARE(node.commits, 1);
        QCOMPARE(node.committed(), 1);
        {
            ParamSysLocker nothingChanged;
        }
        QCOMPARE(node.commits, 1);
        QCOMPARE(node.reverts, 0);
    }

    // One refusal undoes the transaction for all its nodes: a's 5 is valid and still goes back to
    // 0. Only the first refusal is reported, yet c is reverted as well.
    void refusalRollsBackEverything()
    {
        QSignalSpy status(ParamSys::instance(), &ParamSys::signalStatusMessage);
        IntNode a(nullptr, QStringLiteral("a"));
        IntNode b(nullptr, QStringLiteral("b"));
        IntNode c(nullptr, QStringLiteral("c"));
        {
            ParamSysLocker locker;
            a.setValue(5);
            b.setValue(-1);
            c.setValue(-2);
        }
        QCOMPARE(a.commits + b.commits + c.commits, 0);
        QCOMPARE(a.value(), 0);
        QCOMPARE(b.value(), 0);
        QCOMPARE(a.reverts, 1);
        QCOMPARE(c.reverts, 1);
        QCOMPARE(status.count(), 1);
        // Insertion order decides which refusal is reported: always b's.
        QVERIFY(status.at(0).at(0).toString().contains(QLatin1String("b must not be negative")));
        QVERIFY(!status.at(0).at(0).toString().contains(QLatin1String("c must")));
        QCOMPARE(status.at(0).at(1).toInt(), 0);
        QVERIFY(!a.isChanged() && !b.isChanged());
    }

    void callersCanDeliverEarly()
    {
        QSignalSpy status(ParamSys::instance(), &ParamSys::signalStatusMessage);
        ParamSysLocker locker;
        QVERIFY(ParamSys::deliverNotifications()); // empty: true, nothing emitted
        IntNode node(nullptr, QStringLiteral("node"));
        node.setValue(-1);
        QString message;
        // Only checks: the refused value stays in place and queued, and the state is back at
        // Locked afterwards.
        QVERIFY(!ParamSys::validatePending(message));
        QCOMPARE(ParamSys::state(), int(ParamSys::Locked));
        // A refused delivery rolls the node back to 0 and empties the queue, but the lock and the
        // transaction stay. The 4 set next can therefore be delivered under the same locker.
        QVERIFY(!ParamSys::deliverNotifications());
        QCOMPARE(node.value(), 0);
        node.setValue(4);
        QVERIFY(ParamSys::deliverNotifications());
        QCOMPARE(node.committed(), 4);
        QCOMPARE(status.count(), 2);
    }

    void throwingCheckIsLoggedAndAccepted()
    {
        // The parent gives the node a path, so the log can name it by "/node" and not just by its
        // own name.
        Param parent(nullptr, QStringLiteral("parent"));
        ThrowingCheck node(&parent, QStringLiteral("node"));
        CaptureStream err(stderr);
        {
            ParamSysLocker locker;
            node.setValue(1);
        }
        const QByteArray log = err.text();
        // The exception counts as acceptance: the value is committed, not rolled back.
        QCOMPARE(node.commits, 1);
        QVERIFY2(log.contains("/node") && log.contains("check exploded"), log.constData());
    }

    // Lists go first, the shallower before the deeper, then plain nodes in the order they were
    // queued, then deferred ones. Queued as deferred, deepList, plain, shallowList, refusing, they
    // revert as shallowList, deepList, plain, refusing, deferred.
    void rollbackPassOrder()
    {
        Param root(nullptr, QStringLiteral("root"));
        Param level1(&root, QStringLiteral("l1"));
        Param level2(&level1, QStringLiteral("l2"));
        ListLike deepList(&level2, QStringLiteral("deepList"));
        ListLike shallowList(&root, QStringLiteral("shallowList"));
        Deferred deferred(&root, QStringLiteral("deferred"));
        IntNode plain(&root, QStringLiteral("plain"));
        IntNode refusing(&root, QStringLiteral("refusing"));
        // The record is static and shared by all IntNodes, so rollbacks of earlier tests have to
        // be cleared out first.
        IntNode::revertOrder.clear();
        {
            ParamSysLocker locker;
            deferred.setValue(1);
            deepList.setValue(1);
            plain.setValue(1);
            shallowList.setValue(1);
            refusing.setValue(-1);
        }
        const std::vector<IntNode*> expected{&shallowList, &deepList, &plain, &refusing, &deferred};
        QVERIFY(IntNode::revertOrder == expected);
    }

    // A change made inside a commit hook is kept without a commit of its own: late becomes 1 with
    // no commit counted. Its queue mark must be cleared too, or the later setValue(7) would take
    // it for already queued and never deliver it.
    void nodesQueuedByCommitHooksCanBeQueuedAgain()
    {
        HookNode trigger(nullptr, QStringLiteral("trigger"));
        IntNode late(nullptr, QStringLiteral("late"));
        trigger.action = [&] { late.setValue(late.value() + 1); };
        {
            ParamSysLocker locker;
            trigger.setValue(1);
        }
        QCOMPARE(late.value(), 1);
        QCOMPARE(late.commits, 0);
        QVERIFY(!late.isChanged());
        // The hook holds a reference to late, which is destroyed before trigger.
        trigger.action = nullptr;
        {
            ParamSysLocker locker;
            late.setValue(7);
            QVERIFY(late.isPending());
        }
        QCOMPARE(late.commits, 1);
        QCOMPARE(late.committed(), 7);
    }

    // The release runs in a destructor, so the exception must not get out of it. bad is queued
    // first, so good's commit shows that the delivery went on behind the failure.
    void throwingCommitHookDoesNotStopTheRelease()
    {
        ThrowingCommit bad(nullptr, QStringLiteral("bad"));
        IntNode good(nullptr, QStringLiteral("good"));
        {
            ParamSysLocker locker;
            bad.setValue(1);
            good.setValue(1);
        }
        QVERIFY(!ParamSys::isLocked());
        QCOMPARE(good.commits, 1);
        QVERIFY(!bad.isChanged());
        std::thread([] { ParamSysLocker locker; }).join(); // the mutex was freed
    }

    void dropPendingOfAnUnqueuedNodeChangesNothing()
    {
        ParamSysLocker locker;
        IntNode queued(nullptr, QStringLiteral("queued"));
        IntNode other(nullptr, QStringLiteral("other"));
        queued.setValue(1);
        ParamSys::dropPending(&other);
        QCOMPARE(ParamSys::pendingCount(), 1);
        // Delivers while the nodes still exist: the locker was declared first and is destroyed
        // last, after both of them.
        ParamSys::deliverNotifications();
    }

    // Only the thread that holds the lock may ask for pending changes. Others get an exception
    // with code 5 that names the calling thread.
    void isChangePendingRefusesOtherThreads()
    {
        IntNode node(nullptr, QStringLiteral("node"));
        int code = 0;
        std::thread([&] {
            QThread::currentThread()->setObjectName(QStringLiteral("worker"));
            try {
                ParamSys::isChangePending(&node);
            } catch (const hmi::Exception& e) {
                code = e.code();
                QVERIFY(e.message().contains(QLatin1String("worker")));
            }
        }).join();
        QCOMPARE(code, 5);

        ParamSysLocker locker;
        node.setValue(1);
        // Both flags start at the opposite of what is expected, so a thread that never wrote them
        // fails the test. isLocked() answers for the whole process, ownsLock() for the calling
        // thread.
        bool otherIsLocked = false;
        bool otherOwns = true;
        std::thread([&] {
            otherIsLocked = ParamSys::isLocked();
            otherOwns = ParamSys::ownsLock();
        }).join();
        QVERIFY(otherIsLocked);
        QVERIFY(!otherOwns);
        ParamSys::deliverNotifications();
    }

    void releaseAllAndReacquire()
    {
        IntNode node(nullptr, QStringLiteral("node"));
        ParamSysLocker a;
        ParamSysLocker b;
        ParamSysLocker c;
        const quint64 before = ParamSys::transactionId();
        node.setValue(1);
        // Drops all three levels at once and delivers like an outermost release, although the
        // three lockers still exist.
        ParamSys::releaseAll();
        QVERIFY(!ParamSys::isLocked());
        QCOMPARE(node.commits, 1);

        // Another thread parks the lock meanwhile; its parked depth is its own.
        std::thread([] {
            ParamSysLocker x;
            ParamSys::releaseAll();
            ParamSys::reacquire();
            QCOMPARE(ParamSys::depth(), 1);
        }).join();

        ParamSys::reacquire();
        // All three levels are back, as the destructors of a, b and c need them, but in a new
        // transaction with a higher id.
        QCOMPARE(ParamSys::depth(), 3);
        QVERIFY(ParamSys::transactionId() > before);
    }

    // Work left for after the lock runs once the outermost release has let the lock go
    // (another thread can take it meanwhile), at once without the lock, in order, and a
    // failing piece does not keep the others from running.
    void runUnlockedWaitsForTheOutermostRelease()
    {
        std::vector<QString> ran;
        bool otherTookTheLock = false;
        {
            ParamSysLocker a;
            {
                ParamSysLocker b;
                runUnlocked([&] {
                    ran.push_back(QStringLiteral("first"));
                    // Taking the lock in a second thread and joining it would hang here if the
                    // outermost release still held the mutex.
                    std::thread([&] {
                        ParamSysLocker other;
                        otherTookTheLock = true;
                    }).join();
                });
                runUnlocked([] { throw hmi::Exception(QStringLiteral("refused"), 5); });
                runUnlocked([&] {
                    ran.push_back(QStringLiteral("second"));
                    // A new outermost lock inside the work. The nested piece waits for its
                    // release, which comes after "second" has been recorded.
                    ParamSysLocker again;
                    runUnlocked([&] { ran.push_back(QStringLiteral("nested")); });
                });
            }
            QVERIFY(ran.empty());
        }
        QCOMPARE(ran, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("nested")}));
        QVERIFY(otherTookTheLock);
        // With no lock held there is nothing to wait for: the work has run when the call returns.
        runUnlocked([&] { ran.push_back(QStringLiteral("now")); });
        QCOMPARE(ran.back(), QStringLiteral("now"));
    }
};

QTEST_GUILESS_MAIN(TestParamSys)
#include "tst_paramsys.moc"
