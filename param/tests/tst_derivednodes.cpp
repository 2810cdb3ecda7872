/*
 * Tests nodes whose content is worked out from other nodes: stamps, derived nodes and leaves,
 * flags, counts and indexes. A source change marks its dependents dirty, a refresh or a read
 * computes them again, and counters in the small classes below show how often that happened. A
 * ParamSysLocker acts as a transaction: changes made under it stay pending, and when it ends they
 * are validated and then committed or rolled back. Cases that check this outcome put the locker in
 * an inner block and look after it; the others empty the queue themselves before their nodes are
 * destroyed.
 */
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/listparam.h"
#include "param/xmlcontext.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "param/paramsys.h"
#include "testnodes.h"

#include <QtTest>

#include <memory>

using namespace hmi::param;

namespace {
// The sum of its sources; fails while told to.
class Sum : public DerivedParam
{
public:
    using DerivedParam::DerivedParam;
    // The cast is unchecked, so only IntLeaf nodes may be added as sources. A failing run returns
    // before total is reset and so leaves the last sum in place.
    bool recompute() override
    {
        ++computations;
        if (fail)
            return false;
        total = 0;
        for (Param* source : stamp().dependencies())
            total += static_cast<IntLeaf*>(source)->value();
        return true;
    }
    int total = 0;
    int computations = 0;
    bool fail = false;
};
// Twice its source; fails while told to.
class Twice : public DerivedLeaf<qint32>
{
public:
    Twice(Param* parent, const QString& name, IntLeaf* source)
        : DerivedLeaf<qint32>(parent, name)
        , m_source(source)
    {
        addSource(source);
    }
    // Runs from a const read of the value, which is why the counter is mutable. A failing run
    // returns before store(), so the leaf keeps the value it had.
    bool recompute() const override
    {
        ++computations;
        if (fail)
            return false;
        store(2 * m_source->value());
        return true;
    }
    mutable int computations = 0;
    bool fail = false;

private:
    IntLeaf* m_source;
};

// A node whose commit is plain, changed as it is made (a point placed by its constructor).
class PlainNode : public Param
{
public:
    // The notification is sent from the constructor, so the change is already queued when the
    // constructor body of a derived class begins. KeepingNode depends on this order.
    PlainNode(Param* parent, const QString& name)
        : Param(parent, name)
    {
        setPlainCommit();
        ParamSysLocker locker;
        notifyObservers();
    }
};
// Made from it, with a commit that keeps a copy: it withdraws the plain commit in its own
// constructor, after the base's change was queued.
class KeepingNode : public PlainNode
{
public:
    KeepingNode(Param* parent, const QString& name)
        : PlainNode(parent, name)
    {
        setPlainCommit(false);
    }
    void commit() override
    {
        ++commits;
        PlainNode::commit();
    }
    int commits = 0;
};
} // namespace

class TestDerivedNodes : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at separate locations, so a run does not touch the user's
    // own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stampsFollowNewerSourcesOnly()
    {
        ParamSysLocker locker;
        IntLeaf source(nullptr, QStringLiteral("source"));
        StampParam stamp(nullptr, QStringLiteral("stamp"));
        stamp.addDependency(&source);
        // The stamp now carries the source's own serial, so a notification from the source at that
        // serial brings nothing new. Only the write of 1 below, which raises the serial, makes the
        // stamp dirty.
        stamp.setStamp(source.serial());
        stamp.dependencyChanged(&source); // equal serial: nothing
        QVERIFY(!stamp.isDirty());
        QVERIFY(!stamp.isPending());
        source.setValue(1); // newer
        QVERIFY(stamp.isDirty());
        QVERIFY(stamp.isPending());
        QVERIFY(!stamp.isMarked());

        // An unset stamp and a stale one differ: after invalidate() a newer source no longer makes
        // the stamp dirty, while markStale() sets the serial to 0 and makes it dirty without a
        // change of any source.
        stamp.invalidate();
        QVERIFY(!stamp.hasStamp());
        source.setValue(2); // nothing is newer than an unset stamp
        QVERIFY(!stamp.isDirty());
        stamp.markStale();
        QCOMPARE(stamp.serial(), quint64(0));
        QVERIFY(stamp.isDirty());
        QVERIFY(stamp.toVariant().toString().contains(QLatin1String("0")));
        // The nodes are declared after the locker and so are destroyed before it. The queue is
        // emptied here, while they still exist.
        ParamSys::deliverNotifications();
    }

    void derivedNodesRecomputeOnDemand()
    {
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"), 2);
        IntLeaf b(nullptr, QStringLiteral("b"), 3);
        Sum sum(nullptr, QStringLiteral("sum"));
        sum.addSource(&a);
        sum.addSourceOnce(&b);
        // The second addSourceOnce of b adds nothing, so two dependencies remain and b counts once
        // in the sum: 2 + 3 = 5.
        sum.addSourceOnce(&b);
        QCOMPARE(sum.stamp().dependencies().size(), 2);
        QVERIFY(sum.isDirty());
        sum.refresh();
        QCOMPARE(sum.total, 5);
        QVERIFY(!sum.isDirty());
        sum.refresh();
        QCOMPARE(sum.computations, 1);
        a.setValue(10);
        QVERIFY(sum.isDirty());
        // Asking for validity computes a dirty node on the way: total becomes 10 + 3 = 13 without
        // a call to refresh().
        QVERIFY(sum.isValid());
        QCOMPARE(sum.total, 13);

        sum.fail = true;
        // With b at 4 the sum would be 14, but the computation now fails, so the node stays dirty
        // and reports itself invalid.
        b.setValue(4);
        const quint64 stampBefore = sum.stamp().serial();
        QVERIFY(!sum.isValid()); // a null message: false without a text
        QVERIFY(sum.isDirty());
        // The string has to be empty but not null: a null message asks for the verdict alone, and
        // only a non-null one receives the text.
        QString message = QStringLiteral("");
        QVERIFY(!sum.validate(message));
        QVERIFY(message.contains(QLatin1String("sum")));
        sum.setInvalidText(QStringLiteral("no probe"));
        // Starts from a fresh string so that the comparison is exact: the text that was set stands
        // alone, without the generated one that names the node.
        QString explained = QStringLiteral("");
        sum.validate(explained);
        QCOMPARE(explained, QStringLiteral("no probe"));
        QVERIFY(sum.stamp().serial() >= stampBefore);
        ParamSys::discardPending();
    }

    // Dirty is not enough: the node computes again only when a source is newer than its
    // last computation, or that computation was rolled back.
    void derivedNodesComputeOnlyForNewerSources_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("computations");
        QTest::newRow("a source changed") << "source" << 2;
        QTest::newRow("a source changed back") << "source back" << 2;
        QTest::newRow("an observed node that is no source changed") << "observed" << 1;
        QTest::newRow("rolled back") << "rollback" << 2;
        QTest::newRow("marked stale") << "stale" << 2;
    }
    // Every event makes the node dirty; the rows differ in whether the refresh then computes. The
    // count starts at 1 from the first refresh, so 2 means a new computation and 1 means that the
    // dirty mark was cleared without one.
    void derivedNodesComputeOnlyForNewerSources()
    {
        QFETCH(QString, event);
        QFETCH(int, computations);
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"), 2);
        Param observed(nullptr, QStringLiteral("observed"));
        Sum sum(nullptr, QStringLiteral("sum"));
        sum.addSource(&a);
        sum.addDependency(&observed);
        sum.refresh();
        QCOMPARE(sum.computations, 1);
        QVERIFY(!sum.sourcesChanged());
        if (event == QLatin1String("source")) {
            a.setValue(3);
        } else if (event == QLatin1String("source back")) {
            // The value goes 2, 3, 2 and ends where the last computation saw it. The node computes
            // again all the same, because newer is judged by the serial and not by the value.
            a.setValue(3);
            a.setValue(2);
        } else if (event == QLatin1String("observed")) {
            // The observed node gets a serial newer than the sum's last computation, so age is not
            // what holds the computation back: it was added with addDependency() on the node and
            // is not among the sources.
            observed.setSerial(nextSerial());
            observed.notifyObservers(false);
        } else if (event == QLatin1String("rollback")) {
            // No source has changed here. The rollback alone has to force a new computation, since
            // the stored result may come from values that were undone.
            sum.revert();
        } else {
            sum.stamp().markStale();
        }
        QVERIFY(sum.isDirty());
        sum.refresh();
        QCOMPARE(sum.computations, computations);
        QVERIFY(!sum.isDirty());
        QVERIFY(!sum.sourcesChanged());
        QVERIFY(sum.isValid());
        ParamSys::discardPending();
    }

    void sourceSetsFollowFixedAndAddedSources()
    {
        // Counts its computations and computes nothing, so the test sees only when the changing
        // set of sources asks for a new one.
        class Selection : public SourceSetsParam
        {
        public:
            using SourceSetsParam::SourceSetsParam;
            bool recompute() override
            {
                ++computations;
                return true;
            }
            int computations = 0;
        };
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"));
        IntLeaf b(nullptr, QStringLiteral("b"));
        // Allocated on its own because the test deletes it before the node that follows it, which
        // a local variable would not allow.
        auto* c = new IntLeaf(nullptr, QStringLiteral("c"));
        // The null entry is skipped: the fixed set holds a and b, and the stamp has two
        // dependencies.
        Selection selection(nullptr, QStringLiteral("selection"), {&a, &b, nullptr});
        QCOMPARE(selection.fixedSources(), (QSet<Param*>{&a, &b}));
        QVERIFY(selection.addedSources().isEmpty());
        QCOMPARE(selection.stamp().dependencies().size(), 2);
        selection.refresh();
        QCOMPARE(selection.computations, 1);

        QVERIFY(!selection.addSource(&a)); // already followed
        QVERIFY(!selection.removeSource(&a)); // fixed
        QVERIFY(selection.addSource(c));
        QVERIFY(!selection.addSource(c));
        QCOMPARE(selection.addedSources(), QSet<Param*>{c});
        QVERIFY(selection.isDirty()); // a new source, older than the last computation
        selection.refresh();
        QCOMPARE(selection.computations, 2);
        c->setValue(1);
        selection.refresh();
        QCOMPARE(selection.computations, 3);

        // Dropping a source counts as a change of the result too: the refresh below computes for
        // the fourth time although no value was written since the third.
        QVERIFY(selection.removeSource(c));
        QVERIFY(!selection.stamp().dependencies().contains(c));
        selection.refresh();
        QCOMPARE(selection.computations, 4);
        c->setValue(2); // no longer followed
        QVERIFY(!selection.isDirty());

        selection.addSource(c);
        // The deletion must clear both places that hold the pointer, the added set and the stamp's
        // dependencies, which fall back from three to the two fixed ones.
        delete c; // a destroyed source leaves its set
        QVERIFY(selection.addedSources().isEmpty());
        QCOMPARE(selection.stamp().dependencies().size(), 2);
        // Selection declares no name of its own, so its type path still ends with the name of its
        // base.
        QVERIFY(selection.typeName().endsWith(QLatin1String("[param::SourceSetsParam]")));
        ParamSys::discardPending();
    }

    // The two directions of the flag are not alike. Clearing works under a protected parent and
    // tells no observer, while setting is refused under protection and otherwise reaches the
    // observers.
    void boolLeafClearsWithoutAsking()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        BoolLeaf flag(&parent, QStringLiteral("flag"), true);
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&flag);
        parent.setProtectionMode(Param::Protected);
        QVERIFY(flag.setValue(false)); // clearing ignores the protection
        QVERIFY(!watcher.isPending()); // and calls no observer
        QVERIFY(!flag.setValue(true));
        QVERIFY(!flag.value());
        QVERIFY(!flag.isEditable());
        parent.setProtectionMode(Param::Writable);
        // Empties the queue before the spy is connected, so that the spy counts only the changes
        // that follow.
        ParamSys::deliverNotifications();

        QSignalSpy changed(&flag, &Param::signalChanged);
        flag.set();
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();
        QCOMPARE(changed.count(), 1);
        flag.setValue(false);
        ParamSys::deliverNotifications();
        QCOMPARE(changed.count(), 1); // back to false: no signal
    }

    void sourceChangeFlagComparesTexts()
    {
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"), 1);
        SourceChangeFlag flag(nullptr, QStringLiteral("changed"));
        flag.addDependency(&a);
        // Nothing has been recorded yet, so the flag reads true. Each setValue(false) below
        // records the source's text, and later changes are compared with that text.
        QVERIFY(flag.value());
        flag.setValue(false); // records "1"
        a.setValue(2);
        QVERIFY(flag.value());
        flag.setValue(false); // records "2"
        a.setValue(3);
        a.setValue(2); // the same text as recorded... but the flag was set on the way
        QVERIFY(flag.value());
        flag.setValue(false);
        // The source already holds 2, the text recorded by the clearing just above, so the flag
        // stays down.
        a.setValue(2);
        QVERIFY(!flag.value());
        ParamSys::deliverNotifications();
    }

    void derivedLeavesComputeLazily()
    {
        ParamSysLocker locker;
        IntLeaf source(nullptr, QStringLiteral("source"), 4);
        Twice twice(nullptr, QStringLiteral("twice"), &source);
        // The leaf is dirty from its construction on. The first read computes 2 * 4 = 8 and the
        // second returns the stored value, so the counter stays at 1.
        QVERIFY(twice.isDirty());
        QCOMPARE(twice.value(), 8);
        QCOMPARE(twice.value(), 8);
        QCOMPARE(twice.computations, 1);
        source.setValue(5);
        source.setValue(6); // a burst: one computation at the next read
        QCOMPARE(twice.value(), 12);
        QCOMPARE(twice.computations, 2);
        // A change the last computation already saw is dropped by the stamp.
        twice.stamp().dependencyChanged(&source);
        QVERIFY(!twice.isDirty());

        twice.fail = true;
        // The leaf stays dirty after a failed computation, so each read tries again: two reads
        // take the counter from 2 to 4 while the value remains 12.
        twice.invalidate();
        QCOMPARE(twice.value(), 12); // the stored value stays, the leaf stays dirty
        QCOMPARE(twice.value(), 12);
        QCOMPARE(twice.computations, 4);
        QVERIFY(twice.isDirty());
        ParamSys::deliverNotifications();
        // The snapshot is the default 0 although the value is 12. A rollback therefore has no old
        // value to restore and relies on a new computation.
        QCOMPARE(twice.snapshotValue(), 0); // a derived leaf keeps no committed copy
    }

    void derivedLeavesRefuseWritesAndRollBackToDirty()
    {
        // The refused write reports itself with one line on stderr, which the capture below
        // counts, so the log level has to let errors through.
        hmi::setLogLevel(hmi::LogError);
        IntLeaf source(nullptr, QStringLiteral("source"), 1);
        Twice twice(nullptr, QStringLiteral("twice"), &source);
        {
            CaptureStream err(stderr);
            ParamSysLocker locker;
            QVERIFY(!twice.setValue(2));
            QCOMPARE(err.text().count('\n'), 1);
        }
        QCOMPARE(twice.value(), 2);
        QVERIFY(!twice.isDirty());
        const quint64 before = twice.serial();
        {
            ParamSysLocker locker;
            source.setValue(3);
            // The discard comes before the locker ends, because the end of the locker would commit
            // the 3. The source returns to 1 and the leaf is left dirty.
            ParamSys::discardPending();
        }
        QVERIFY(twice.isDirty());
        // A rollback moves the leaf's serial forward and not back to its earlier number, so the
        // undoing is itself seen as something newer.
        QVERIFY(twice.serial() > before);
        QVERIFY(!twice.isChanged());
        QCOMPARE(twice.value(), 2); // recomputed from the rolled-back source
        hmi::setLogLevel(hmi::LogCritical);
    }

    // A derived leaf is delivered for its stamp: the stamp joins the pending changes itself
    // only when someone receives its own signals, or when the leaf does not hear of it.
    // The leaf's ancestors hear of the change once either way.
    void stampsAreDeliveredThroughTheirLeaf_data()
    {
        QTest::addColumn<bool>("stampReceiver");
        QTest::addColumn<bool>("leafObservesStamp");
        QTest::addColumn<bool>("stampPending");
        QTest::newRow("nobody listens to the stamp") << false << true << false;
        QTest::newRow("a receiver of the stamp's signal") << true << true << true;
        QTest::newRow("the leaf does not observe its stamp") << false << false << true;
    }

    void stampsAreDeliveredThroughTheirLeaf()
    {
        QFETCH(bool, stampReceiver);
        QFETCH(bool, leafObservesStamp);
        QFETCH(bool, stampPending);
        IntLeaf source(nullptr, QStringLiteral("source"), 1);
        Param holder(nullptr, QStringLiteral("holder"));
        Twice twice(&holder, QStringLiteral("twice"), &source);
        // Computes 2 * 1 once before the transaction, so that the leaf and its stamp are clean and
        // the dirt seen below comes from the write of 3.
        QCOMPARE(twice.value(), 2);
        if (!leafObservesStamp) {
            ParamSysLocker locker;
            // Cuts the path from the stamp to its leaf. The leaf then does not become pending, and
            // the stamp has to join the pending changes itself or the holder would hear nothing.
            twice.removeDependency(&twice.stamp());
        }
        QSignalSpy holderChanged(&holder, &Param::signalSubtreeChanged);
        // The receiver only has to be there: the leaf's validation computes it again, and
        // a stamp that is current at the commit does not signal.
        std::unique_ptr<QSignalSpy> stampChanged;
        if (stampReceiver)
            stampChanged = std::make_unique<QSignalSpy>(&twice.stamp(), &Param::signalChanged);
        {
            ParamSysLocker locker;
            source.setValue(3);
            QVERIFY(twice.stamp().isDirty());
            QCOMPARE(twice.isPending(), leafObservesStamp);
            QCOMPARE(twice.stamp().isPending(), stampPending);
        }
        // The count is 1 in every row, also where leaf and stamp are both pending: two queued
        // nodes under the same holder must not signal it twice.
        QCOMPARE(holderChanged.count(), 1);
        QVERIFY(!twice.stamp().isChanged());
        if (leafObservesStamp)
            QCOMPARE(twice.value(), 6);
    }

    // Below a subtree that is not validated, a change of a derived leaf that no
    // receiver hears is committed through its parent, without the leaf: its ancestors
    // still hear of it once, a rollback still makes it compute again, and what reads the
    // leaf at its commit after all (a receiver connected meanwhile, a new parent) has it
    // delivered as any other change.
    void unheardDerivedLeavesAreCommittedThroughTheirParent_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("waitsApart");
        QTest::newRow("committed") << "commit" << true;
        QTest::newRow("refused by another node's check") << "refused" << true;
        QTest::newRow("a receiver of the leaf's signal") << "receiver before" << false;
        QTest::newRow("a receiver connected during the transaction") << "receiver during" << true;
        QTest::newRow("moved to another parent during the transaction") << "moved" << true;
        QTest::newRow("its parent validated") << "validated" << false;
        QTest::newRow("its parent waiting apart as well") << "plain parent" << true;
        QTest::newRow("its parent heard during the transaction") << "parent receiver during" << true;
    }

    void unheardDerivedLeavesAreCommittedThroughTheirParent()
    {
        QFETCH(QString, event);
        QFETCH(bool, waitsApart);
        IntLeaf source(nullptr, QStringLiteral("source"), 1);
        test::IntNode guard(nullptr, QStringLiteral("guard"));
        Param top(nullptr, QStringLiteral("top"));
        Param other(nullptr, QStringLiteral("other"));
        Param section(&top, QStringLiteral("section"));
        // Validation is switched off for every row but "validated", since a leaf waits apart only
        // below a subtree that is not validated. The node named other gets the same mode, as the
        // "moved" row takes the leaf there.
        if (event != QLatin1String("validated")) {
            ParamSysLocker locker;
            section.setValidationMode(Param::ValidationOff);
            other.setValidationMode(Param::ValidationOff);
        }
        // The plain parent follows the source after the leaf, so it waits after it.
        const bool plainParent = event.contains(QLatin1String("parent"));
        Sum sum(plainParent ? &section : nullptr, QStringLiteral("sum"));
        Twice twice(plainParent ? static_cast<Param*>(&sum) : &section, QStringLiteral("twice"), &source);
        if (plainParent) {
            ParamSysLocker locker;
            // Has to come after the leaf is built: observers are told in the order they were
            // added, and this row set wants the parent queued behind its child.
            sum.addSource(&source);
        }
        QCOMPARE(twice.value(), 2);
        QSignalSpy topChanged(&top, &Param::signalSubtreeChanged);
        QSignalSpy otherChanged(&other, &Param::signalSubtreeChanged);
        std::unique_ptr<QSignalSpy> leafChanged;
        std::unique_ptr<QSignalSpy> sumChanged;
        // This receiver exists before the change, so the leaf is queued in the normal way. The one
        // connected further down comes after the leaf was set apart, and must still get its
        // signal.
        if (event == QLatin1String("receiver before"))
            leafChanged = std::make_unique<QSignalSpy>(&twice, &Param::signalChanged);
        {
            ParamSysLocker locker;
            source.setValue(3);
            QCOMPARE(ParamSys::isQueuedApart(&twice), waitsApart);
            QCOMPARE(ParamSys::isQueuedApart(&sum), plainParent);
            QVERIFY(twice.isChanged());
            QVERIFY(twice.isPending());
            // Read within the transaction: clean, with the value a rollback must undo.
            QCOMPARE(twice.value(), 6);
            QVERIFY(!twice.isDirty());
            // IntNode refuses negative values, so the check at the end of the locker fails and the
            // whole transaction is rolled back, the source's change with it.
            if (event == QLatin1String("refused"))
                guard.setValue(-1);
            if (event == QLatin1String("receiver during"))
                leafChanged = std::make_unique<QSignalSpy>(&twice, &Param::signalChanged);
            if (event == QLatin1String("parent receiver during"))
                sumChanged = std::make_unique<QSignalSpy>(&sum, &Param::signalSubtreeChanged);
            QVERIFY(twice.isPending());
            if (event == QLatin1String("moved")) {
                // The change was queued under section but is committed under the new parent, so
                // other hears of it and top does not.
                twice.setParent(&other);
                // Committed at once, without the validation pass that asks every node anew
                // after a change of parent.
                ParamSys::commitPending();
            }
        }
        QVERIFY(!twice.isChanged());
        QVERIFY(!twice.isPending());
        if (event == QLatin1String("refused")) {
            QCOMPARE(guard.value(), 0);
            QCOMPARE(source.value(), 1);
            // The leaf was read as 6 inside the transaction. Unless the rollback made it dirty, it
            // would keep that 6 although the source is back at 1.
            QVERIFY(twice.isDirty());
            QCOMPARE(twice.value(), 2);
            QCOMPARE(topChanged.count(), 0);
            return;
        }
        QCOMPARE(twice.value(), 6);
        // One signal for one transaction, whichever way the leaf was queued. In the "moved" row it
        // goes to the new ancestor, so the two counts change places.
        QCOMPARE(topChanged.count(), event == QLatin1String("moved") ? 0 : 1);
        QCOMPARE(otherChanged.count(), event == QLatin1String("moved") ? 1 : 0);
        // Holds for both receiver rows: a leaf that was set apart before anyone listened still
        // signals exactly once at the commit.
        if (leafChanged)
            QCOMPARE(leafChanged->count(), 1);
        if (sumChanged)
            QCOMPARE(sumChanged->count(), 1);
        // Delivered and forgotten: the next change is queued and heard again.
        {
            ParamSysLocker locker;
            source.setValue(4);
            QVERIFY(twice.isPending());
        }
        QCOMPARE(twice.value(), 8);
        // The two transactions give one signal each. The counts are added up because the moved
        // leaf reports to other both times and the remaining rows report to top.
        QCOMPARE(topChanged.count() + otherChanged.count(), 2);
    }

    // A class whose commit does more than the plain one withdraws the plain commit: the
    // change its base made while it was being built is committed through its own commit,
    // and so are its later changes.
    void withdrawnPlainCommitRunsTheCommit_data()
    {
        QTest::addColumn<bool>("keeping");
        QTest::newRow("plain") << false;
        QTest::newRow("withdrawn by the class made from it") << true;
    }
    void withdrawnPlainCommitRunsTheCommit()
    {
        QFETCH(bool, keeping);
        Param top(nullptr, QStringLiteral("top"));
        Param section(&top, QStringLiteral("section"));
        {
            ParamSysLocker locker;
            section.setValidationMode(Param::ValidationOff);
        }
        QSignalSpy topChanged(&top, &Param::signalSubtreeChanged);
        // Owns the node in both rows; keeper is only a typed view of the same object for reading
        // its counter. It is declared after section, so the node is gone before its parent is
        // destroyed.
        std::unique_ptr<PlainNode> node;
        KeepingNode* keeper = nullptr;
        {
            ParamSysLocker locker;
            if (keeping) {
                keeper = new KeepingNode(&section, QStringLiteral("node"));
                node.reset(keeper);
            } else {
                node = std::make_unique<PlainNode>(&section, QStringLiteral("node"));
            }
            // Checked after the full constructor has run. The base queued its change as a plain
            // one, and the withdrawal that followed must have taken the node out of the nodes
            // waiting apart.
            QCOMPARE(ParamSys::isQueuedApart(node.get()), !keeping);
            QVERIFY(node->isChanged());
        }
        QVERIFY(!node->isChanged());
        QCOMPARE(topChanged.count(), 1);
        if (keeper)
            QCOMPARE(keeper->commits, 1);
        {
            ParamSysLocker locker;
            // A second change, made long after construction, shows that the withdrawal lasts: it
            // is queued in the normal way and takes the commit counter from 1 to 2.
            node->notifyObservers();
            QCOMPARE(ParamSys::isQueuedApart(node.get()), !keeping);
        }
        QCOMPARE(topChanged.count(), 2);
        if (keeper)
            QCOMPARE(keeper->commits, 2);
    }

    void derivedLeavesInXml()
    {
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        IntLeaf source(&root, QStringLiteral("source"), 1);
        Twice twice(&root, QStringLiteral("twice"), &source);
        // Writes the whole tree at the given level and looks only at whether the leaf's element
        // carries a value attribute.
        const auto valueOf = [&](int level) {
            return XmlContext(&root, level)
                .document()
                .documentElement()
                .firstChildElement(QStringLiteral("twice"))
                .hasAttribute(QLatin1String(xml::valueAttribute));
        };
        QVERIFY(!valueOf(XmlContext::Plain));
        QVERIFY(!valueOf(XmlContext::StateCopy));
        // Only the diagnostic level writes the derived value; the other two leave it out, as it
        // can be computed from the source.
        QVERIFY(valueOf(XmlContext::Diagnostic));
        XmlContext forged;
        // The tree is restored from a document that does claim a value. The 99 must be ignored,
        // and the leaf still reads 2 * 1 = 2.
        forged.setContent("<root><twice value=\"99\"/></root>");
        forged.restore(&root);
        QCOMPARE(twice.value(), 2);
        ParamSys::deliverNotifications();
    }

    void countsAndIndexes()
    {
        hmi::setLogLevel(hmi::LogCritical);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        ListParam list(&owner, QStringLiteral("list"));
        ForwardingParam count(&owner, QStringLiteral("count"), &list);
        QCOMPARE(count.value(), 0);
        list.appendElement();
        list.appendElement();
        QCOMPARE(count.value(), 2);
        // The count works in both directions: writing 5 to a list of two adds the three elements
        // that are missing, and at(3) below needs them.
        QVERIFY(count.setCount(5));
        QCOMPARE(count.value(), 5);

        Param* element = list.children().at(3);
        OwnerDerivedParam index(element, QStringLiteral("index"));
        // The index follows the element's place in the list and is not fixed when it is built:
        // with the first element removed, 3 becomes 2.
        QCOMPARE(index.value(), 3);
        list.removeElement(list.children().at(0));
        QCOMPARE(index.value(), 2);

        Param orphan(nullptr, QStringLiteral("orphan"));
        OwnerDerivedParam lost(&orphan, QStringLiteral("index"));
        // The parent of this index is in no list, which is answered with -1 and not with an
        // exception.
        QCOMPARE(lost.value(), -1);
        ParamSys::deliverNotifications();
    }

    void parentAs()
    {
        ParamSysLocker locker;
        Sum owner(nullptr, QStringLiteral("owner"));
        IntLeaf part(&owner, QStringLiteral("part"));
        QCOMPARE(part.parentAs<Sum>(), &owner);
        try {
            // The owner has no parent, so the call has to throw; the code is 3 and the message
            // names the node that was asked.
            owner.parentAs<Param>();
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 3);
            QVERIFY(e.message().contains(QLatin1String("owner")));
        }
        // The parent is looked up at each call and not remembered: the leaf that found its Sum
        // above throws as soon as it is detached.
        part.setParent(nullptr);
        QVERIFY_EXCEPTION_THROWN(part.parentAs<Sum>(), hmi::Exception);
        ParamSys::discardPending();
    }
};

// Runs with a core application object and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestDerivedNodes)
#include "tst_derivednodes.moc"
