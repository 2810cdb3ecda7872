/*
 * Follows a change from the call that makes it to the signals it causes. A set value marks the
 * node, queues it once and tells its observers straight away; when the transaction ends, through
 * the release of the ParamSysLocker or a call to deliverNotifications, the queued nodes are
 * checked where validation applies, and are committed and signalled or taken back. The tests
 * therefore either put the changes in an inner scope, so that the lock goes before the results are
 * read, or hold one lock and deliver by hand. Other tests cover write protection, removal and
 * detaching, and receivers in another thread.
 */
#include "testnodes.h"

#include <atomic>

#include <QtTest>

#include <QThread>

using namespace hmi::param;
using namespace hmi::param::test;

namespace {
// Lives in another thread and counts the change signals that reach it.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Atomic, because the receiver's thread writes them while the test's thread reads them.
    std::atomic<int> received{0};
    std::atomic<int> wrongThread{0};
    IntNode* node = nullptr;
    std::atomic<int> lastSeen{0};
public slots:
    void slotChanged()
    {
        if (QThread::currentThread() != thread())
            ++wrongThread;
        ParamSysLocker locker; // runs after the sender's transaction, never inside it
        // Stored before the counter goes up, so a test that has seen three calls also sees the
        // value of the third.
        lastSeen = node->value();
        ++received;
    }
};

// Counts the signals that reach it on its own thread.
class Counter : public QObject
{
    Q_OBJECT
public:
    // A plain int is enough: the signals are emitted on the thread that owns the counter, even
    // when another thread made the connection.
    int heard = 0;
public slots:
    void count() { ++heard; }
};
} // namespace

class TestParamChanges : public QObject
{
    Q_OBJECT
private slots:
    void changesAreSignalledOncePerTransaction()
    {
        Param root(nullptr, QStringLiteral("root"));
        Param group(&root, QStringLiteral("group"));
        IntNode a(&group, QStringLiteral("a"));
        IntNode b(&group, QStringLiteral("b"));
        QSignalSpy aChanged(&a, &Param::signalChanged);
        QSignalSpy groupChanged(&group, &Param::signalChanged);
        QSignalSpy groupSubtree(&group, &Param::signalSubtreeChanged);
        QSignalSpy rootSubtree(&root, &Param::signalSubtreeChanged);
        {
            ParamSysLocker locker;
            a.setValue(1);
            a.setValue(2);
            b.setValue(3);
            // Three calls, but two nodes: the second set of a finds it already queued.
            QCOMPARE(ParamSys::pendingCount(), 2);
            QCOMPARE(aChanged.count(), 0);
        }
        QCOMPARE(aChanged.count(), 1);
        QCOMPARE(a.commits, 1);
        // group did not change itself, so it sends the subtree signal alone, and once for both
        // children.
        QCOMPARE(groupChanged.count(), 0);
        QCOMPARE(groupSubtree.count(), 1);
        QCOMPARE(rootSubtree.count(), 1);
        {
            ParamSysLocker locker;
            b.setValue(4);
        }
        QCOMPARE(aChanged.count(), 1);
        QCOMPARE(groupSubtree.count(), 2);
    }

    void observersPassChangesOn()
    {
        ParamSysLocker outer;
        IntNode a(nullptr, QStringLiteral("a"));
        CountingNode b(nullptr, QStringLiteral("b"));
        CountingNode c(nullptr, QStringLiteral("c"));
        b.addDependency(&a);
        c.addDependency(&b);
        b.addDependencyOnce(&a);
        QCOMPARE(a.observers(), QVector<Param*>{&b});

        QSignalSpy spyB(&b, &Param::signalChanged);
        QSignalSpy spyC(&c, &Param::signalChanged);
        a.setValue(1);
        QCOMPARE(b.calls, 1);
        QCOMPARE(c.calls, 1);
        // c hears from the node it depends on, not from a, where the change began.
        QCOMPARE(c.lastSource, &b);
        QVERIFY(a.isChanged() && b.isChanged() && c.isChanged());
        // A pending node still tells its observers; it is only not queued again.
        a.setValue(2);
        QCOMPARE(c.calls, 2);
        QCOMPARE(ParamSys::pendingCount(), 3);
        // Delivers while the lock stays held; told twice, b and c still signal once each.
        ParamSys::deliverNotifications();
        QCOMPARE(spyB.count(), 1);
        QCOMPARE(spyC.count(), 1);

        a.notifyObservers(true); // queued, observers not told
        QCOMPARE(b.calls, 2);
        QVERIFY(a.isPending());
        ParamSys::deliverNotifications();
    }

    // Deleting either end of a link removes it from both; the observer is told.
    void deletionSeversLinks()
    {
        ParamSysLocker locker;
        auto* source = new IntNode(nullptr, QStringLiteral("source"));
        auto* observer = new CountingNode(nullptr, QStringLiteral("observer"));
        auto* other = new CountingNode(nullptr, QStringLiteral("other"));
        observer->addDependency(source);
        other->addDependency(source);
        delete observer;
        QCOMPARE(source->observers(), QVector<Param*>{other});
        source->setValue(5);
        const auto sourceAddress = quintptr(source);
        delete source;
        QVERIFY(other->dependencies().isEmpty());
        // The set had queued source and other. The deletion takes source's own entry out of the
        // queue, which leaves one.
        QCOMPARE(ParamSys::pendingCount(), 1); // only the observer that was told
        QVERIFY(other->isPending());
        // The observer hears of every link that ends, and of no other.
        IntNode kept(nullptr, QStringLiteral("kept"));
        other->addDependency(&kept);
        other->removeDependency(&kept);
        other->removeDependency(&kept);
        // Two entries, because the second removeDependency found no link left and reported
        // nothing.
        QCOMPARE(other->unlinked, (QVector<quintptr>{sourceAddress, quintptr(&kept)}));
        delete other;
        QVERIFY(!ParamSys::hasPendingNotifications());
    }

    void latestSerial()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("p"));
        IntNode child(&parent, QStringLiteral("c"));
        Param plain(&parent, QStringLiteral("plain"));
        // With the second argument set, a plain Param does not count, so there is nothing to
        // report and 0 comes back.
        QCOMPARE(plain.latestSerial(false, true), quint64(0));
        QCOMPARE(plain.latestSerial(false, false), plain.serial());
        QCOMPARE(parent.latestSerial(true, false), plain.serial());
        // The serials rise in the order parent, child, plain. plain has the highest but is left
        // out, as is parent, so child's is the answer.
        QCOMPARE(parent.latestSerial(true, true), child.serial());
        child.setValue(9);
        QCOMPARE(parent.latestSerial(true, true), child.serial());
        QVERIFY(child.serial() > plain.serial());
        QVERIFY(nextSerial() > child.serial());
        ParamSys::deliverNotifications();
    }

    void writeProtection()
    {
        Param top(nullptr, QStringLiteral("top"));
        IntNode guarded(&top, QStringLiteral("guarded"));
        Param open(&top, QStringLiteral("open"));
        IntNode free(&open, QStringLiteral("free"));
        top.setProtectionMode(Param::Protected);
        // A node's own mode ends what it inherits: free is writable below open although top is
        // protected.
        open.setProtectionMode(Param::Writable);
        {
            ParamSysLocker locker;
            QVERIFY(guarded.isWriteProtected());
            QVERIFY(!guarded.setValue(1));
            QVERIFY(free.setValue(1));
            // Lifts the protection for the children below as well, but only until this transaction
            // ends; the next lock finds guarded protected again with its 2 kept.
            top.unprotectForTransaction();
            QVERIFY(guarded.setValue(2));
        }
        ParamSysLocker locker;
        QVERIFY(guarded.isWriteProtected()); // a new transaction
        QVERIFY(!guarded.isEditable());
        QCOMPARE(guarded.value(), 2);
    }

    void validationModes()
    {
        Param root(nullptr, QStringLiteral("root"));
        Param off(&root, QStringLiteral("off"));
        off.setValidationMode(Param::ValidationOff);
        IntNode skipped(&off, QStringLiteral("skipped"));
        Param on(&off, QStringLiteral("on"));
        // The nearest mode up the tree decides: checked lies below both off and on, and on is
        // closer.
        on.setValidationMode(Param::ValidationOn);
        IntNode checked(&on, QStringLiteral("checked"));
        QVERIFY(!skipped.isValidationEnabled());
        QVERIFY(checked.isValidationEnabled());
        {
            ParamSysLocker locker;
            skipped.setValue(-1);
        }
        QCOMPARE(skipped.committed(), -1); // refused by its check, but never asked
        {
            ParamSysLocker locker;
            checked.setValue(-1);
        }
        // The refused -1 is replaced by the last committed value, which is 0 for a new node.
        QCOMPARE(checked.value(), 0);
        QCOMPARE(checked.reverts, 1);
    }

    // A node's validation is decided by the modes and the parent it has when the
    // transaction ends, whatever they were when it changed.
    void validationDecidedAtDelivery_data()
    {
        QTest::addColumn<bool>("startsChecked");
        QTest::addColumn<int>("after"); // 0 parent's mode, 1 own mode, 2 moved to the other parent
        QTest::addColumn<bool>("refused");
        QTest::newRow("parent turned on") << false << 0 << true;
        QTest::newRow("parent turned off") << true << 0 << false;
        QTest::newRow("own mode on") << false << 1 << true;
        QTest::newRow("own mode off") << true << 1 << false;
        QTest::newRow("moved below a checked parent") << false << 2 << true;
        QTest::newRow("moved below an unchecked parent") << true << 2 << false;
        QTest::newRow("nothing changed, checked") << true << -1 << true;
        QTest::newRow("nothing changed, unchecked") << false << -1 << false;
    }

    void validationDecidedAtDelivery()
    {
        QFETCH(bool, startsChecked);
        QFETCH(int, after);
        QFETCH(bool, refused);
        Param root(nullptr, QStringLiteral("root"));
        Param off(&root, QStringLiteral("off"));
        off.setValidationMode(Param::ValidationOff);
        Param on(&root, QStringLiteral("on"));
        Param* first = startsChecked ? &on : &off;
        Param* other = startsChecked ? &off : &on;
        // Siblings changed before and after it, below the same parent, share its answer.
        IntNode before(first, QStringLiteral("before"));
        IntNode node(first, QStringLiteral("node"));
        {
            ParamSysLocker locker;
            before.setValue(1);
            node.setValue(-1);
            // The modes or the parent change after the values, so a decision taken at the time of
            // the change would give the opposite answer in the first six rows.
            if (after == 0)
                first->setValidationMode(startsChecked ? Param::ValidationOff : Param::ValidationOn);
            else if (after == 1)
                node.setValidationMode(startsChecked ? Param::ValidationOff : Param::ValidationOn);
            else if (after == 2)
                node.setParent(other);
        }
        QCOMPARE(node.committed(), refused ? 0 : -1);
        QCOMPARE(node.value(), refused ? 0 : -1);
        // One refusal takes back the whole transaction. In the row "own mode on", before is not
        // checked and its 1 is a good value, yet it ends at 0 because node's -1 was refused.
        QCOMPARE(before.committed(), refused ? 0 : 1);
    }

    void blockedNodesAreValidAndSilent()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        IntNode node(&parent, QStringLiteral("node"));
        CountingNode watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&node);
        node.setValue(-5);
        QVERIFY(!node.isValid());
        QCOMPARE(watcher.calls, 1);

        // Blocks the whole subtree: node leaves the queue but keeps its changed mark, and counts
        // as valid in spite of its -5.
        parent.prepareRemoval();
        QVERIFY(node.notificationsBlocked());
        QVERIFY(node.isValid());
        QVERIFY(!node.isPending() && node.isChanged());
        QCOMPARE(watcher.calls, 2); // told of the removal once
        node.setValue(-6);
        QCOMPARE(watcher.calls, 2);

        // The changed mark puts node back into the queue; parent had no change of its own and
        // stays out.
        parent.unblockSubtree();
        QVERIFY(node.isPending());
        QVERIFY(!ParamSys::isChangePending(&parent));
        node.setValue(0);
        ParamSys::deliverNotifications();
    }

    void removalDuringFileReplacementDoesNotNotify()
    {
        ParamSysLocker locker;
        IntNode node(nullptr, QStringLiteral("node"));
        CountingNode watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&node);
        // In this state prepareRemoval does not tell the observers, unlike the ordinary removal
        // above that raised the watcher's count.
        ParamSys::setState(ParamSys::ReplacingFileEntry);
        node.prepareRemoval();
        ParamSys::setState(ParamSys::Locked);
        QCOMPARE(watcher.calls, 0);
        node.unblockSubtree();
    }

    void detachRunsOnce()
    {
        ParamSysLocker locker;
        IntNode node(nullptr, QStringLiteral("node"));
        CountingNode watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&node);
        node.setValue(3);
        node.detachDependencies();
        QVERIFY(node.isDestroying());
        QVERIFY(!node.isChanged());
        // The set had queued node and watcher; detaching drops node's entry and its changed mark.
        QCOMPARE(ParamSys::pendingCount(), 1); // the watcher
        ParamSys::deliverNotifications();
        // A new link is made to show that the second detach returns without cutting it; it then
        // has to be removed by hand.
        watcher.addDependency(&node);
        node.detachDependencies(); // second call does nothing
        QCOMPARE(node.observers(), QVector<Param*>{&watcher});
        watcher.removeDependency(&node);
    }

    void activityFollowsTheParent()
    {
        class Switch : public Param
        {
        public:
            using Param::Param;
            bool isChildActive(const Param* child) const override
            {
                return child && child->objectName() == QLatin1String("off") ? false : Param::isChildActive(child);
            }
        };
        ParamSysLocker locker;
        Switch parent(nullptr, QStringLiteral("parent"));
        IntNode on(&parent, QStringLiteral("on"));
        IntNode off(&parent, QStringLiteral("off"));
        Param below(&off, QStringLiteral("below"));
        QVERIFY(on.isActive());
        // Activity runs down the tree: below is inactive only because its parent off is.
        QVERIFY(!off.isActive() && !below.isActive());
        QVERIFY(!off.isEditable());
    }

    // A node emits only the change signals that have receivers: a receiver connected in any
    // way, from any thread, after the node has been committed with nobody listening, hears
    // the next change.
    void receiversConnectedLaterHearTheChange_data()
    {
        QTest::addColumn<int>("form"); // 0 signal text, 1 member pointer, 2 functor, 3 from another thread
        QTest::addColumn<bool>("subtree");
        const char* forms[] = {"text", "member", "functor", "other thread"};
        for (int form = 0; form < 4; ++form) {
            QTest::addRow("%s, changed", forms[form]) << form << false;
            QTest::addRow("%s, subtree", forms[form]) << form << true;
        }
    }

    void receiversConnectedLaterHearTheChange()
    {
        QFETCH(int, form);
        QFETCH(bool, subtree);
        Param root(nullptr, QStringLiteral("root"));
        Param group(&root, QStringLiteral("group"));
        IntNode a(&group, QStringLiteral("a"));
        {
            ParamSysLocker locker;
            // Commits once with nobody connected; a sender that had remembered "no receivers" from
            // here would stay silent later.
            a.setValue(1);
        }
        Param* sender = subtree ? &root : &a;
        const auto signal = subtree ? &Param::signalSubtreeChanged : &Param::signalChanged;
        Counter counter;
        switch (form) {
        case 0:
            QVERIFY(connect(sender, subtree ? SIGNAL(signalSubtreeChanged()) : SIGNAL(signalChanged()), &counter,
                            SLOT(count())));
            break;
        case 1:
            QVERIFY(connect(sender, signal, &counter, &Counter::count));
            break;
        case 2:
            QVERIFY(connect(sender, signal, &counter, [&counter] { ++counter.heard; }));
            break;
        default: {
            // The other thread only makes the connection. Being direct, the slot runs where the
            // signal is emitted, on the test's thread, so neither thread needs an event loop.
            std::unique_ptr<QThread> other(QThread::create(
                [&] { connect(sender, signal, &counter, &Counter::count, Qt::DirectConnection); }));
            other->start();
            // The connection has to exist before the next change, and a QThread must be finished
            // before it is destroyed.
            QVERIFY(other->wait(10000));
        }
        }
        {
            ParamSysLocker locker;
            a.setValue(2);
        }
        QCOMPARE(counter.heard, 1);
    }

    void signalsCrossThreadsQueued()
    {
        QThread thread;
        Receiver receiver;
        receiver.moveToThread(&thread);
        thread.start();
        IntNode node(nullptr, QStringLiteral("node"));
        receiver.node = &node;
        QVERIFY(node.connectChanged(&receiver, SLOT(slotChanged())));
        QVERIFY(!node.connectChanged(&receiver, SLOT(slotChanged()))); // unique
        for (int i = 1; i <= 3; ++i) {
            ParamSysLocker locker;
            node.setValue(i);
            // Gives the other thread time to run a signal that was sent too early. In round i, at
            // most i - 1 calls may have arrived, as this round's lock is still held.
            QThread::msleep(20);
            QVERIFY(receiver.received.load() <= i - 1); // nothing before the release
        }
        // Polls, because the last call may still be waiting in the other thread.
        QTRY_COMPARE(receiver.received.load(), 3);
        QCOMPARE(receiver.wrongThread.load(), 0);
        QCOMPARE(receiver.lastSeen.load(), 3);
        // The loop has to end before node and receiver go out of scope, since the slot uses both,
        // and before the QThread object is destroyed.
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestParamChanges)
#include "tst_paramchanges.moc"
