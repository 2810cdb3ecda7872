// Delivery of pending changes when hooks misbehave (delete other nodes, throw what is
// not an exception class), the lock state around a throwing validation, parking the
// lock more than once on one thread, and the answers of the node that depend on the
// lock and on its parent (write protection, cached lookups). Also run under the thread
// sanitizer build.

#include "testnodes.h"

#include "base/logger.h"
#include "param/valueleaf.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace hmi::param;
using namespace hmi::param::test;

namespace {

// A node whose hooks and check run what a row gives them before doing their own work.
class ScriptedNode : public IntNode
{
public:
    using IntNode::IntNode;

    void commit() override
    {
        if (onCommit)
            onCommit();
        IntNode::commit();
    }
    void revert() override
    {
        if (onRevert)
            onRevert();
        IntNode::revert();
    }
    bool checkValidity(QString& message) const override
    {
        if (onCheck)
            onCheck();
        return IntNode::checkValidity(message);
    }

    std::function<void()> onCommit;
    std::function<void()> onRevert;
    std::function<void()> onCheck;
};

// An observer that runs what a row gives it when its source tells it of a change.
class ReactingObserver : public CountingNode
{
public:
    using CountingNode::CountingNode;
    void dependencyChanged(Param* source) override
    {
        CountingNode::dependencyChanged(source);
        if (reaction)
            std::exchange(reaction, nullptr)();
    }
    std::function<void()> reaction;
};

enum class Hook { Commit, Revert, Check };

using Thrower = std::function<void()>;

// One step of a parking sequence: take a locker, drop the newest, park, take back.
enum class Step { Take, Drop, Park, Reacquire };

} // namespace

Q_DECLARE_METATYPE(Hook)
Q_DECLARE_METATYPE(Thrower)
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<int>)

class TestParamDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        hmi::setLogLevel(hmi::LogCritical + 1);
    }

    void cleanup()
    {
        // Whatever a row did, the lock is free again and nothing is left pending.
        QVERIFY(!ParamSys::isLocked());
        QCOMPARE(ParamSys::state(), int(ParamSys::Unlocked));
        bool otherThreadGotTheLock = false;
        std::thread([&] {
            ParamSysLocker locker;
            otherThreadGotTheLock = ParamSys::pendingCount() == 0;
        }).join();
        QVERIFY(otherThreadGotTheLock);
    }

    // A commit hook deletes another pending node: the deleted node is never touched
    // again (neither committed nor recorded by a journal), whichever comes first.
    void hookDeletingAPendingNode_data()
    {
        QTest::addColumn<bool>("victimFirst");
        QTest::addColumn<bool>("journal");
        QTest::newRow("deleted before its commit") << false << false;
        QTest::newRow("deleted after its commit, journal open") << true << true;
    }
    void hookDeletingAPendingNode()
    {
        QFETCH(bool, victimFirst);
        QFETCH(bool, journal);
        Param root(nullptr, QStringLiteral("root"));
        auto* trigger = new ScriptedNode(&root, QStringLiteral("trigger"));
        auto* victim = new IntNode(&root, QStringLiteral("victim"));
        IntLeaf bystander(&root, QStringLiteral("bystander")); // its value reaches the journal
        int journalBefore = 0;
        if (journal) {
            ParamSys::openJournal(&root);
            journalBefore = ParamSys::journalSize(&root);
        }
        trigger->onCommit = [&victim] {
            delete victim;
            victim = nullptr;
        };
        {
            ParamSysLocker locker;
            if (victimFirst)
                victim->setValue(1);
            trigger->setValue(1);
            if (!victimFirst)
                victim->setValue(1);
            bystander.setValue(1);
        }
        QVERIFY(!victim);
        QCOMPARE(trigger->commits, 1);
        QCOMPARE(bystander.value(), 1);
        QVERIFY(!trigger->isChanged() && !bystander.isChanged());
        if (journal) {
            QCOMPARE(ParamSys::journalSize(&root), journalBefore + 1);
            ParamSys::closeJournal(&root);
        }
    }

    // The first observer told of a change takes another observer away (deleted, or only
    // no longer observing): that one is not told, every other one is told once, with few
    // observers and with the many whose memory is asked for ahead.
    void anObserverTakenAwayMidChangeIsNotTold_data()
    {
        QTest::addColumn<int>("observers");
        QTest::addColumn<int>("victim");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("two, the second deleted") << 2 << 1 << true;
        QTest::newRow("two, the second removed") << 2 << 1 << false;
        QTest::newRow("many, the next deleted") << 8 << 1 << true;
        QTest::newRow("many, the one after next deleted") << 8 << 2 << true;
        QTest::newRow("many, the last removed") << 8 << 7 << false;
    }
    void anObserverTakenAwayMidChangeIsNotTold()
    {
        QFETCH(int, observers);
        QFETCH(int, victim);
        QFETCH(bool, deleted);
        Param root(nullptr, QStringLiteral("root"));
        IntNode source(&root, QStringLiteral("source"));
        std::vector<ReactingObserver*> list;
        for (int i = 0; i < observers; ++i) {
            list.push_back(new ReactingObserver(&root, QStringLiteral("observer%1").arg(i)));
            list.back()->addDependency(&source);
        }
        list[0]->reaction = [&] {
            if (deleted) {
                delete list[size_t(victim)];
                list[size_t(victim)] = nullptr;
            } else {
                list[size_t(victim)]->removeDependency(&source);
            }
        };
        {
            ParamSysLocker locker;
            source.setValue(1);
        }
        for (int i = 0; i < observers; ++i) {
            if (i == victim) {
                QVERIFY(deleted ? !list[size_t(i)] : list[size_t(i)]->calls == 0);
                continue;
            }
            QCOMPARE(list[size_t(i)]->calls, 1);
        }
        // The next change reaches the observers left, the one taken away no more.
        {
            ParamSysLocker locker;
            source.setValue(2);
        }
        for (int i = 0; i < observers; ++i)
            if (list[size_t(i)])
                QCOMPARE(list[size_t(i)]->calls, i == victim ? 0 : 2);
    }

    // A hook that deletes its own node and then throws: what follows never touches the
    // node again, and the other nodes are delivered.
    void hookDeletingItsOwnNodeThenThrowing_data()
    {
        QTest::addColumn<Hook>("hook");
        QTest::newRow("commit hook") << Hook::Commit;
        QTest::newRow("revert hook") << Hook::Revert;
    }
    void hookDeletingItsOwnNodeThenThrowing()
    {
        QFETCH(Hook, hook);
        Param root(nullptr, QStringLiteral("root"));
        auto* doomed = new ScriptedNode(&root, QStringLiteral("doomed"));
        IntNode good(&root, QStringLiteral("good"));
        IntNode refusing(&root, QStringLiteral("refusing"));
        const Thrower deleteAndThrow = [&doomed] {
            delete std::exchange(doomed, nullptr);
            throw 42;
        };
        (hook == Hook::Commit ? doomed->onCommit : doomed->onRevert) = deleteAndThrow;
        {
            ParamSysLocker locker;
            doomed->setValue(1);
            good.setValue(1);
            if (hook == Hook::Revert)
                refusing.setValue(-1); // so that the transaction is rolled back
        }
        QVERIFY(!doomed);
        QCOMPARE(root.childCount(), 2);
        QCOMPARE(good.committed(), hook == Hook::Commit ? 1 : 0);
        QCOMPARE(good.value(), good.committed());
        QVERIFY(!good.isChanged() && !refusing.isChanged());
        {
            ParamSysLocker locker;
            good.setValue(2);
        }
        QCOMPARE(good.committed(), 2);
    }

    // A commit hook that changes what is being delivered: a node committed before it
    // changes again, a node is deleted and another made and changed in its place, or
    // the hook delivers the changes itself. Every other node is committed once, the
    // nodes the hook changed are left unmarked with their new values, and each node's
    // next change is queued and delivered again.
    void hooksChangingTheirOwnDelivery_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("changes a node committed before it") << 0;
        QTest::newRow("replaces a pending node by a new one") << 1;
        QTest::newRow("delivers the changes itself, then changes new nodes") << 2;
    }
    void hooksChangingTheirOwnDelivery()
    {
        QFETCH(int, action);
        Param root(nullptr, QStringLiteral("root"));
        auto* first = new IntNode(&root, QStringLiteral("first"));
        auto* trigger = new ScriptedNode(&root, QStringLiteral("trigger"));
        auto* last = new IntNode(&root, QStringLiteral("last"));
        std::vector<IntNode*> made;
        bool fired = false;
        trigger->onCommit = [&] {
            if (std::exchange(fired, true))
                return;
            if (action == 0) {
                first->setValue(5);
                return;
            }
            if (action == 1) {
                delete last;
                last = nullptr;
            } else {
                ParamSys::deliverNotifications();
            }
            // Several, so that one may well take the deleted node's memory or the place
            // of a node delivered already.
            for (int i = 0; i < 8; ++i) {
                made.push_back(new IntNode(&root, QStringLiteral("made%1").arg(i)));
                made.back()->setValue(7);
            }
        };
        {
            ParamSysLocker locker;
            first->setValue(1);
            trigger->setValue(1);
            if (last)
                last->setValue(1);
        }
        QCOMPARE(first->commits, 1);
        QCOMPARE(trigger->committed(), 1);
        QCOMPARE(first->value(), action == 0 ? 5 : 1);
        QCOMPARE(first->committed(), 1);
        if (last) {
            QCOMPARE(last->commits, 1);
            QCOMPARE(last->committed(), 1);
        }
        for (const IntNode* node : made) {
            QCOMPARE(node->commits, 0);
            QCOMPARE(node->value(), 7);
        }
        std::vector<IntNode*> nodes = made;
        nodes.insert(nodes.end(), {first, trigger});
        if (last)
            nodes.push_back(last);
        for (const IntNode* node : nodes)
            QVERIFY2(!node->isChanged(), qPrintable(node->objectName()));
        {
            ParamSysLocker locker;
            for (IntNode* node : nodes) {
                node->setValue(node->value() + 10);
                QVERIFY2(node->isPending(), qPrintable(node->objectName()));
            }
        }
        for (const IntNode* node : nodes)
            QCOMPARE(node->committed(), node->value());
    }

    // Whatever a hook or a check throws, the transaction ends cleanly: no node keeps
    // its changed flag, so each node's next change is queued and delivered again.
    void throwingHooksLeaveNoNodeMarked_data()
    {
        QTest::addColumn<Hook>("hook");
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<bool>("committed"); // whether the good node's change survives
        const Thrower throwInt = [] { throw 42; };
        const Thrower throwStandard = [] { throw std::runtime_error("exploded"); };
        QTest::newRow("commit hook throws an int") << Hook::Commit << throwInt << true;
        QTest::newRow("revert hook throws an int") << Hook::Revert << throwInt << false;
        QTest::newRow("check throws an int") << Hook::Check << throwInt << false;
        QTest::newRow("check throws a standard exception") << Hook::Check << throwStandard << false;
    }
    void throwingHooksLeaveNoNodeMarked()
    {
        QFETCH(Hook, hook);
        QFETCH(Thrower, thrower);
        QFETCH(bool, committed);
        Param root(nullptr, QStringLiteral("root"));
        ScriptedNode bad(&root, QStringLiteral("bad"));
        IntNode good(&root, QStringLiteral("good"));
        IntNode refusing(&root, QStringLiteral("refusing"));
        (hook == Hook::Commit ? bad.onCommit : hook == Hook::Revert ? bad.onRevert : bad.onCheck) = thrower;
        {
            ParamSysLocker locker;
            bad.setValue(1);
            good.setValue(1);
            if (hook == Hook::Revert)
                refusing.setValue(-1); // so that the transaction is rolled back
        }
        for (const IntNode* node : {static_cast<IntNode*>(&bad), &good, &refusing})
            QVERIFY2(!node->isChanged(), qPrintable(node->objectName()));
        QCOMPARE(good.committed(), committed ? 1 : 0);
        QCOMPARE(good.value(), good.committed());

        bad.onCommit = bad.onRevert = bad.onCheck = nullptr;
        {
            ParamSysLocker locker;
            good.setValue(2);
            bad.setValue(2);
            QVERIFY(good.isPending() && bad.isPending());
        }
        QCOMPARE(good.committed(), 2);
        QCOMPARE(bad.committed(), 2);
    }

    // A caller that validates or delivers itself and catches what the check threw
    // goes on in the state it had, not in "validating".
    void throwingCheckRestoresTheLockState_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<bool>("deliver");
        const Thrower throwInt = [] { throw 42; };
        const Thrower throwStandard = [] { throw std::runtime_error("exploded"); };
        QTest::newRow("validate, standard exception") << throwStandard << false;
        QTest::newRow("validate, int") << throwInt << false;
        QTest::newRow("deliver, standard exception") << throwStandard << true;
    }
    void throwingCheckRestoresTheLockState()
    {
        QFETCH(Thrower, thrower);
        QFETCH(bool, deliver);
        ScriptedNode node(nullptr, QStringLiteral("node"));
        node.onCheck = thrower;
        ParamSysLocker locker;
        node.setValue(1);
        bool threw = false;
        try {
            if (deliver) {
                ParamSys::deliverNotifications();
            } else {
                QString message;
                ParamSys::validatePending(message);
            }
        } catch (...) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(ParamSys::state(), int(ParamSys::Locked));
        node.onCheck = nullptr;
        ParamSys::discardPending();
        QCOMPARE(ParamSys::state(), int(ParamSys::Locked));
    }

    // Asked without the lock, a protected node is protected; the answer does not
    // depend on whether the caller happens to hold the lock.
    void writeProtectionWithoutTheLock()
    {
        Param top(nullptr, QStringLiteral("top"));
        IntNode inside(&top, QStringLiteral("inside"));
        IntNode writable(&top, QStringLiteral("writable"));
        top.setProtectionMode(Param::Protected);
        writable.setProtectionMode(Param::Writable);
        QVERIFY(top.isWriteProtected());
        QVERIFY(inside.isWriteProtected());
        QVERIFY(!writable.isWriteProtected());
        {
            ParamSysLocker locker;
            QVERIFY(inside.isWriteProtected());
            QVERIFY(!inside.setValue(1));
            top.unprotectForTransaction();
            QVERIFY(!inside.isWriteProtected());
            QVERIFY(inside.setValue(1));
        }
        QVERIFY(inside.isWriteProtected());
        // Unprotecting without a transaction of one's own unprotects nothing.
        top.unprotectForTransaction();
        QVERIFY(inside.isWriteProtected());
        ParamSysLocker locker;
        QVERIFY(inside.isWriteProtected());
    }

    // A node that leaves its parent takes every cached lookup that answered it with it,
    // also those under a name it had before a rename.
    void lookupsForgetANodeThatLeft_data()
    {
        QTest::addColumn<bool>("deleted"); // else moved to another parent
        QTest::newRow("renamed, then deleted") << true;
        QTest::newRow("renamed, then moved away") << false;
    }
    void lookupsForgetANodeThatLeft()
    {
        QFETCH(bool, deleted);
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        Param elsewhere(nullptr, QStringLiteral("elsewhere"));
        auto* child = new Param(&parent, QStringLiteral("a"));
        Param sibling(&parent, QStringLiteral("sibling"));
        QCOMPARE(parent.child(QStringLiteral("a")), child);
        QCOMPARE(parent.child(QStringLiteral("sibling")), &sibling);
        child->setObjectName(QStringLiteral("b"));
        QCOMPARE(parent.child(QStringLiteral("b")), child);
        if (deleted)
            delete child;
        else
            child->setParent(&elsewhere);
        QVERIFY(!parent.hasChild(QStringLiteral("a")));
        QVERIFY(!parent.hasChild(QStringLiteral("b")));
        QCOMPARE(parent.child(QStringLiteral("sibling")), &sibling);
        if (!deleted)
            delete child;
    }

    // Parking the lock again while it is held between a park and its reacquire: every
    // reacquire takes back the depth of its own park, and at the end the lock is free.
    void parkingNests_data()
    {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<std::vector<int>>("depths"); // the depth after each step
        using S = Step;
        QTest::newRow("park once at depth 3")
            << std::vector<Step>{S::Take, S::Take, S::Take, S::Park, S::Reacquire, S::Drop, S::Drop, S::Drop}
            << std::vector<int>{1, 2, 3, 0, 3, 2, 1, 0};
        QTest::newRow("park again inside a park")
            << std::vector<Step>{S::Take, S::Take, S::Take, S::Park, S::Take, S::Park, S::Reacquire, S::Drop,
                                 S::Reacquire, S::Drop, S::Drop, S::Drop}
            << std::vector<int>{1, 2, 3, 0, 1, 0, 1, 0, 3, 2, 1, 0};
        QTest::newRow("three parks deep")
            << std::vector<Step>{S::Take, S::Take, S::Park, S::Take, S::Take, S::Park, S::Take, S::Park,
                                 S::Reacquire, S::Drop, S::Reacquire, S::Drop, S::Drop, S::Reacquire, S::Drop,
                                 S::Drop}
            << std::vector<int>{1, 2, 0, 1, 2, 0, 1, 0, 1, 0, 2, 1, 0, 2, 1, 0};
    }
    void parkingNests()
    {
        QFETCH(std::vector<Step>, steps);
        QFETCH(std::vector<int>, depths);
        QCOMPARE(steps.size(), depths.size());
        // On a thread of its own, with another thread taking the lock while it is parked,
        // so that a lock left held shows as a failure instead of blocking this test.
        std::vector<int> seen;
        std::vector<quint64> transactions;
        int otherTransactions = 0;
        std::thread([&] {
            IntNode node(nullptr, QStringLiteral("node"));
            std::vector<std::unique_ptr<ParamSysLocker>> lockers;
            for (Step step : steps) {
                switch (step) {
                case Step::Take:
                    lockers.push_back(std::make_unique<ParamSysLocker>());
                    node.setValue(node.value() + 1);
                    break;
                case Step::Drop:
                    lockers.pop_back();
                    break;
                case Step::Park:
                    ParamSys::releaseAll();
                    QCOMPARE(node.committed(), node.value()); // delivered before parking
                    std::thread([&] {
                        ParamSysLocker other;
                        ++otherTransactions;
                    }).join();
                    break;
                case Step::Reacquire:
                    ParamSys::reacquire();
                    transactions.push_back(ParamSys::transactionId());
                    break;
                }
                seen.push_back(ParamSys::depth());
            }
        }).join();
        QVERIFY(seen == depths);
        QCOMPARE(otherTransactions, int(std::count(steps.begin(), steps.end(), Step::Park)));
        // Each reacquire opened a transaction of its own.
        for (size_t i = 1; i < transactions.size(); ++i)
            QVERIFY(transactions[i] > transactions[i - 1]);
        QVERIFY(!ParamSys::isLocked());
    }
};

QTEST_GUILESS_MAIN(TestParamDelivery)
#include "tst_paramdelivery.moc"
