// The cursors' leaves: the difference leaves (described as their source A, read-only,
// A − B), the absolute differences, the two-reference leaf that leaves its list with a
// referenced node, the cursor value's invalid flag and the always-true flag. Leaves that
// miss a node are invalid and never read through it.

#include "model/definitions/cursordefinitions.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// A described source that counts the questions it is asked.
class Source : public DoubleLeaf
{
public:
    // The active and valid answers are fixed at construction; by default the source says yes to
    // both.
    Source(Param* parent, const QString& name, double value, bool active = true, bool valid = true)
        : DoubleLeaf(parent, name, value)
        , m_active(active)
        , m_valid(valid)
    {
    }
    // A call without a child counts as a question about the source itself. Calls about a child get
    // the same answer but leave the counter alone.
    bool isChildActive(const Param* child) const override
    {
        if (!child)
            ++activeAsked;
        return m_active;
    }
    // Keeps the message as it came in and adds nothing to it, so a test can compare what two
    // sources were told.
    bool validate(QString& message) const override
    {
        ++validAsked;
        messages << message;
        return m_valid;
    }
    // This answer and those below are fixed, so that a leaf which passes them on can be compared
    // with plain literals.
    Flags flags() const override { return Flags(ModeTwo) | WithData; }
    int unit() const override { return 2; }
    int decimals() const override { return 3; }
    QString infoText() const override { return QStringLiteral("description of A"); }
    QString noteText() const override { return QStringLiteral("remark of A"); }
    QString longLabel() const override { return QStringLiteral("caption of A"); }
    bool isDiscrete() const override { return true; }
    // The name of the single entry shows which argument arrived: "accepted" for true, "all" for
    // false.
    NamedValueList values(bool onlyAccepted) const override
    {
        return {{onlyAccepted ? QStringLiteral("accepted") : QStringLiteral("all"), QVariant(1.0)}};
    }

    // Mutable because the questions come in through const methods.
    mutable int activeAsked = 0;
    mutable int validAsked = 0;
    mutable QStringList messages;

private:
    bool m_active;
    bool m_valid;
};

// A two-reference leaf whose value is the sum of its two nodes.
class SumLeaf : public TwoReferenceIntLeaf
{
public:
    using TwoReferenceIntLeaf::TwoReferenceIntLeaf;

protected:
    // If inputValues() cannot supply both numbers, nothing is stored and false goes back, so the
    // last value stays. Otherwise the sum is cut to a whole number: 2 and 3 give 5, while 12.5 and
    // 20.0 give 32.
    bool recompute() const override
    {
        double a = 0.0;
        double b = 0.0;
        if (!inputValues(a, b))
            return false;
        store(qint32(a + b));
        return true;
    }
};

// Counts the changes that reach it from the nodes it depends on.
class CountingObserver : public Param
{
public:
    using Param::Param;
    // Counts without asking which node changed, so a test that needs to tell two nodes apart uses
    // two observers.
    void dependencyChanged(Param*) override { ++changes; }
    int changes = 0;
};

// Builds one leaf of a class over two nodes, as a cursor builds its published values.
using LeafMaker = std::function<Param*(Param* parent, Param* first, Param* second)>;

// Works for classes whose constructor takes a text between the name and the two nodes. Leaves
// without one, such as SumLeaf, need a lambda of their own. The caller has to give the new leaf an
// owner.
template <typename Leaf>
LeafMaker describedMaker()
{
    return [](Param* parent, Param* first, Param* second) -> Param* {
        return new Leaf(parent, QStringLiteral("pair"), QStringLiteral("Pair"), first, second);
    };
}

// Shared body for the three difference classes, which differ here in their class name alone. A
// failed check returns from this helper only, so the caller still goes on to the next class.
template <typename Leaf>
void checkDescribedAsA(const QString& className)
{
    ParamSysLocker locker;
    Source a(nullptr, QStringLiteral("a"), 2.0);
    Source b(nullptr, QStringLiteral("b"), 1.0);
    Leaf leaf(nullptr, QStringLiteral("difference"), QStringLiteral("Own text"), &a, &b);
    // A itself can be edited, so being read-only is the leaf's own answer and not one passed on
    // from A.
    QVERIFY(a.isEditable());
    QVERIFY(!leaf.isEditable());
    QCOMPARE(leaf.flags(), a.flags());
    QCOMPARE(leaf.unit(), 2);
    QCOMPARE(leaf.decimals(), 3);
    QCOMPARE(leaf.infoText(), QStringLiteral("description of A"));
    QCOMPARE(leaf.noteText(), QStringLiteral("remark of A"));
    // Asked both ways, to see that the argument reaches the source unchanged.
    QCOMPARE(leaf.values(true).first().first, QStringLiteral("accepted"));
    QCOMPARE(leaf.values(false).first().first, QStringLiteral("all"));
    // The labels are the exception to the description by A: the text given at construction wins,
    // although A has a caption of its own.
    for (const QString& text : {leaf.shortLabel(), leaf.altLabel(), leaf.longLabel(), leaf.label()})
        QCOMPARE(text, QStringLiteral("Own text"));
    QCOMPARE(leaf.className(), className);
    // The path is that of a derived double leaf with the class's own name added.
    QCOMPARE(leaf.typeName(), composeTypeName(DerivedLeaf<double>::staticTypeName(), className));
    QCOMPARE(leaf.value(), 1.0);
    // Drops notifications still queued, before the leaves of this test go out of scope. The tests
    // below end in the same way.
    ParamSys::discardPending();
}

} // namespace

// Needed for the LeafMaker column, whose values QTest stores as QVariant.
Q_DECLARE_METATYPE(LeafMaker)

class TestCursorDefinitions : public QObject
{
    Q_OBJECT
private slots:
    // No tree is built here: the tests create their parameters without a parent or inside local
    // lists.
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // The three classes share their behaviour but register different names, so each is checked
    // against its own.
    void differenceLeavesAreDescribedAsA()
    {
        checkDescribedAsA<CursorDifferenceA>(QStringLiteral("CursorBase::DifferenceA"));
        checkDescribedAsA<CursorDifferenceB>(QStringLiteral("CursorBase::DifferenceB"));
        checkDescribedAsA<CursorDifferenceC>(QStringLiteral("CursorBase::DifferenceC"));
    }

    // The last column tells how often B is asked. It is 0 when A already says no, as the answer is
    // then settled.
    void activeAndValidAskBOnlyAfterA_data()
    {
        QTest::addColumn<bool>("aAnswers");
        QTest::addColumn<bool>("bAnswers");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("bAsked");
        QTest::newRow("both") << true << true << true << 1;
        QTest::newRow("not B") << true << false << false << 1;
        QTest::newRow("not A: B is not asked") << false << true << false << 0;
    }

    void activeAndValidAskBOnlyAfterA()
    {
        QFETCH(bool, aAnswers);
        QFETCH(bool, bAnswers);
        QFETCH(bool, answer);
        QFETCH(int, bAsked);
        ParamSysLocker locker;
        // One column feeds both the active and the valid answer, so a row covers isActive() and
        // validate() alike.
        Source a(nullptr, QStringLiteral("a"), 1.0, aAnswers, aAnswers);
        Source b(nullptr, QStringLiteral("b"), 1.0, bAnswers, bAnswers);
        CursorDifferenceA leaf(nullptr, QStringLiteral("difference"), QStringLiteral("d"), &a, &b);
        // Questions asked while the leaf was built do not count; from here on exactly one per call
        // is expected.
        a.activeAsked = b.activeAsked = 0;
        QCOMPARE(leaf.isActive(), answer);
        QCOMPARE(a.activeAsked, 1);
        QCOMPARE(b.activeAsked, bAsked);
        // Starts with a text, so that the sources' records show whether the caller's message was
        // handed on to them.
        QString message = QStringLiteral("context: ");
        QCOMPARE(leaf.validate(message), answer);
        QCOMPARE(a.validAsked, 1);
        QCOMPARE(b.validAsked, bAsked);
        // Both are told the same message.
        QCOMPARE(a.messages, QStringList{QStringLiteral("context: ")});
        if (bAsked)
            QCOMPARE(b.messages, QStringList{QStringLiteral("context: ")});
        ParamSys::discardPending();
    }

    // Both orders of 2.9 and 0.5 are there to catch a swapped subtraction. 0.1 and 0.3 have no
    // exact binary form, so their row would show a result reached in some other way.
    void differenceIsAMinusB_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::newRow("2.9 - 0.5") << 2.9 << 0.5;
        QTest::newRow("0.5 - 2.9") << 0.5 << 2.9;
        QTest::newRow("0.1 - 0.3") << 0.1 << 0.3;
        QTest::newRow("equal") << 7.25 << 7.25;
    }

    void differenceIsAMinusB()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        ParamSysLocker locker;
        DoubleLeaf sourceA(nullptr, QStringLiteral("a"), a);
        DoubleLeaf sourceB(nullptr, QStringLiteral("b"), b);
        CursorDifferenceB leaf(nullptr, QStringLiteral("difference"), QStringLiteral("d"), &sourceA, &sourceB);
        // Compared with == because QCOMPARE treats doubles as equal when they are merely close.
        QVERIFY(leaf.value() == a - b); // exact, never B − A
        // A change of B marks the leaf dirty, and the next value() computes anew: 2.9 and 0.5
        // become 2.9 and 1.5, so 2.4 becomes 1.4.
        sourceB.setValue(b + 1.0);
        QVERIFY(leaf.isDirty());
        QVERIFY(leaf.value() == a - (b + 1.0));
        ParamSys::discardPending();
    }

    // The column "whole" is the result of the integer leaf, which cuts the fraction off: 2.4 gives
    // 2, and 3.75 gives 3, not 4.
    void absoluteDifferences_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("whole");
        QTest::newRow("2.9 and 0.5") << 2.9 << 0.5 << 2;
        QTest::newRow("0.5 and 2.9") << 0.5 << 2.9 << 2;
        QTest::newRow("equal") << 4.5 << 4.5 << 0;
        QTest::newRow("below -1") << -3.75 << 0.0 << 3;
    }

    void absoluteDifferences()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, whole);
        ParamSysLocker locker;
        DoubleLeaf a(nullptr, QStringLiteral("a"), first);
        DoubleLeaf b(nullptr, QStringLiteral("b"), second);
        AbsoluteDifference1 one(nullptr, QStringLiteral("one"), &a, &b);
        AbsoluteDifference2 two(nullptr, QStringLiteral("two"), &a, &b);
        AbsoluteDifference3 three(nullptr, QStringLiteral("three"), &a, &b);
        AbsoluteDifference4 four(nullptr, QStringLiteral("four"), &a, &b);
        QCOMPARE(one.value(), whole);
        // The casts bring the three classes to one pointer type, without which the braced list
        // could not be deduced.
        for (const DerivedLeaf<double>* leaf : {static_cast<DerivedLeaf<double>*>(&two),
                                                static_cast<DerivedLeaf<double>*>(&three),
                                                static_cast<DerivedLeaf<double>*>(&four)})
            QVERIFY(leaf->value() == std::fabs(first - second));
        // None has type names of its own.
        QCOMPARE(one.className(), DerivedLeaf<qint32>::staticClassName());
        QCOMPARE(two.typeName(), DerivedLeaf<double>::staticTypeName());
        ParamSys::discardPending();
    }

    // A leaf that misses one of its nodes (never given, or gone) is invalid and keeps its
    // last value; it never reads through the missing node.
    void leavesWithoutTheirNodesAreInvalid()
    {
        ParamSysLocker locker;
        DoubleLeaf a(nullptr, QStringLiteral("a"), 5.0);
        // On the heap, so that it can be deleted while the leaves that refer to it live on.
        auto* b = new DoubleLeaf(nullptr, QStringLiteral("b"), 2.0);
        // Has A but was never given B; the next leaf has neither node. The two after that start
        // complete and lose B later.
        CursorDifferenceC unset(nullptr, QStringLiteral("unset"), QStringLiteral("d"), &a, nullptr);
        AbsoluteDifference2 noInputs(nullptr, QStringLiteral("none"));
        CursorDifferenceA losing(nullptr, QStringLiteral("losing"), QStringLiteral("d"), &a, b);
        AbsoluteDifference1 absolute(nullptr, QStringLiteral("absolute"), &a, b);
        // Reading computes and stores 5.0 - 2.0. That stored 3 is what the two leaves still answer
        // once B is gone.
        QCOMPARE(losing.value(), 3.0);
        QCOMPARE(absolute.value(), 3);
        delete b;
        // This leaf never had both nodes, so no computation succeeded and it still holds its
        // initial 0.
        QCOMPARE(unset.value(), 0.0);
        QCOMPARE(noInputs.value(), 0.0);
        QCOMPARE(losing.value(), 3.0);
        QCOMPARE(absolute.value(), 3);
        // The list type is spelled out because the four pointers have different classes.
        for (const Param* leaf : std::initializer_list<const Param*>{&unset, &noInputs, &losing, &absolute}) {
            QVERIFY(!leaf->isValid());
            QString message = QStringLiteral("");
            QVERIFY(!leaf->validate(message));
            // The message names the leaf by its path, so the reader can tell which value lacks its
            // nodes.
            QVERIFY2(message.contains(leaf->path()), qPrintable(message));
        }
        // Both were read above and are dirty all the same: a computation that fails does not make
        // a leaf clean.
        QVERIFY(unset.isDirty() && noInputs.isDirty());
        QVERIFY(!unset.isActive());
        // Given its nodes, the leaf computes again.
        DoubleLeaf c(nullptr, QStringLiteral("c"), 1.5);
        // Replaces the missing node and gives 5.0 - 1.5 = 3.5. Since c is declared after the leaf,
        // it is destroyed first, and the leaf loses a node once more at the end of the test.
        unset.setInputs(&a, &c);
        QVERIFY(unset.isValid());
        QCOMPARE(unset.value(), 3.5);
        // A leaf registers as an observer of its nodes, which is how changes and removals reach
        // it.
        QVERIFY(!a.observers().isEmpty());
        ParamSys::discardPending();
    }

    // The last row blocks the leaf before its node goes. It then stays in its list, where the rows
    // above it lose the leaf.
    void twoReferenceLeafFollowsItsNodes_data()
    {
        QTest::addColumn<int>("removed"); // 0 none, 1 the first node, 2 the second
        QTest::addColumn<bool>("ownBlocked");
        QTest::addColumn<int>("elementsLeft");
        QTest::newRow("a change only recomputes") << 0 << false << 1;
        QTest::newRow("first node removed") << 1 << false << 0;
        QTest::newRow("second node removed") << 2 << false << 0;
        QTest::newRow("removed while itself blocked") << 1 << true << 1;
    }

    void twoReferenceLeafFollowsItsNodes()
    {
        QFETCH(int, removed);
        QFETCH(bool, ownBlocked);
        QFETCH(int, elementsLeft);
        ParamSysLocker locker;
        // The nodes and the leaf sit in separate lists, so removing a node from one shows its
        // effect on the other.
        ListParam sources(nullptr, QStringLiteral("sources"));
        auto* first = new IntLeaf(nullptr, QStringLiteral("first"), 2);
        auto* second = new IntLeaf(nullptr, QStringLiteral("second"), 3);
        sources.adoptElement(first);
        sources.adoptElement(second);
        ListParam cursors(nullptr, QStringLiteral("cursors"));
        auto* leaf = new SumLeaf(nullptr, QStringLiteral("sum"), first, second);
        cursors.adoptElement(leaf);
        // Turns null when the leaf is destroyed, so the end of the test can ask about the leaf
        // without touching freed memory.
        QPointer<QObject> guard = static_cast<QObject*>(static_cast<Param*>(leaf));
        // Reading computes 2 + 3 and leaves the leaf clean, so a dirty leaf further down is the
        // work of the change.
        QCOMPARE(leaf->value(), 5);
        // Empties the queue first; otherwise isPending() below could be answering for the
        // construction.
        ParamSys::deliverNotifications();
        const quint64 serial = leaf->serial();
        // Puts the leaf itself into the state of being removed. unblockSubtree() below takes it
        // back before the notifications are delivered.
        if (ownBlocked)
            leaf->prepareRemoval();
        if (removed == 0)
            first->setValue(10);
        else
            sources.removeElement(removed == 1 ? static_cast<Param*>(first) : second);
        // The leaf leaves its list during removeElement(), before any notification is delivered.
        QCOMPARE(cursors.elementCount(), elementsLeft);
        if (elementsLeft == 1 && !ownBlocked) {
            // After a change the leaf stays, is marked dirty, gets a higher serial and is queued
            // for notification. Its value is computed on the next read: 10 + 3 = 13.
            QVERIFY(leaf->isDirty());
            QVERIFY(leaf->serial() > serial);
            QVERIFY(leaf->isPending());
            QCOMPARE(leaf->value(), 13);
        }
        if (ownBlocked) {
            // While blocked, the leaf does not queue a notification, even though one of its nodes
            // has gone.
            QVERIFY(!leaf->isPending());
            leaf->unblockSubtree();
        }
        ParamSys::deliverNotifications();
        // Asked after delivery, as leaving the list and being destroyed are separate steps.
        QCOMPARE(bool(guard), elementsLeft == 1);
    }

    // Every leaf over two nodes that sits in a list leaves the list when either node is
    // removed, and the list's observers hear of it; the other values of the list stay. A
    // change of a node only makes the leaf compute again, with one notification.
    void leavesOverTwoNodesLeaveTheirListWithANode_data()
    {
        QTest::addColumn<LeafMaker>("make");
        QTest::addColumn<int>("removed"); // 0 none (a change), 1 the first node, 2 the node holding the second
        // Each maker builds one kind of leaf over the same two nodes. Two of them need a lambda
        // because they are built without a text.
        const QList<QPair<const char*, LeafMaker>> makers = {
            {"difference", describedMaker<CursorDifferenceA>()},
            {"difference count", describedMaker<DifferenceCount>()},
            {"absolute 1", describedMaker<AbsoluteDifference1>()},
            {"absolute 3", describedMaker<AbsoluteDifference3>()},
            {"absolute 4 without text",
             [](Param* parent, Param* first, Param* second) -> Param* {
                 return new AbsoluteDifference4(parent, QStringLiteral("pair"), first, second);
             }},
            {"two-reference", [](Param* parent, Param* first, Param* second) -> Param* {
                 return new SumLeaf(parent, QStringLiteral("pair"), first, second);
             }}};
        // Six makers with three cases each give 18 rows, with names such as "difference, first
        // removed".
        for (const auto& maker : makers)
            for (int removed : {0, 1, 2})
                QTest::addRow("%s, %s", maker.first,
                              removed == 0   ? "a change"
                              : removed == 1 ? "first removed"
                                             : "the second's cursor removed")
                    << maker.second << removed;
    }

    void leavesOverTwoNodesLeaveTheirListWithANode()
    {
        QFETCH(LeafMaker, make);
        QFETCH(int, removed);
        ParamSysLocker locker;
        ListParam sources(nullptr, QStringLiteral("sources"));
        auto* first = new DoubleLeaf(nullptr, QStringLiteral("first"), 12.5);
        // The second node is a value of a cursor node, which goes with it.
        auto* cursor = new Param(nullptr, QStringLiteral("cursor"));
        // A child of the cursor and not an element of the list, so it disappears only as part of
        // its parent.
        auto* second = new DoubleLeaf(cursor, QStringLiteral("second"), 20.0);
        sources.adoptElement(first);
        sources.adoptElement(cursor);
        // Belongs to no list and outlives the removal, so the second pair built on it has to stay.
        DoubleLeaf other(nullptr, QStringLiteral("other"), 1.0);
        ListParam derived(nullptr, QStringLiteral("derived"));
        Param* leaf = make(nullptr, first, second);
        derived.adoptElement(leaf);
        // A value of other nodes, which the removal leaves alone.
        derived.adoptElement(make(nullptr, &other, &other));
        QPointer<QObject> guard = static_cast<QObject*>(leaf);
        // Two observers keep apart what is heard from the list and what is heard from the leaf.
        CountingObserver listObserver(nullptr, QStringLiteral("listObserver"));
        listObserver.addDependency(&derived);
        CountingObserver leafObserver(nullptr, QStringLiteral("leafObserver"));
        leafObserver.addDependency(leaf);
        leaf->toVariant(); // computed, so clean
        ParamSys::deliverNotifications();
        // Reset after delivery, so the counts start with the change or removal below and leave out
        // the setup.
        listObserver.changes = leafObserver.changes = 0;

        if (removed == 0) {
            first->setValue(30.0);
            // Counted before deliverNotifications(), so the change reaches observers of the leaf
            // at once, and a single time.
            QCOMPARE(leafObserver.changes, 1);
            QCOMPARE(derived.elementCount(), 2);
            // With 30.0 and 20.0 the difference is 10 and the sum 50, so a zero would mean that no
            // result was computed.
            QVERIFY(leaf->toVariant().toDouble() != 0.0);
        } else {
            // Removing the cursor takes the second node with it, and the leaf has to react just as
            // it does when its own node is removed.
            sources.removeElement(removed == 1 ? static_cast<Param*>(first) : cursor);
            // What remains is the pair over the other node.
            QCOMPARE(derived.elementCount(), 1);
            QVERIFY(listObserver.changes > 0);
            QVERIFY(!derived.children().contains(leaf));
        }
        ParamSys::deliverNotifications();
        // The leaf is destroyed after a removal and still alive after a change.
        QCOMPARE(bool(guard), removed == 0);
        ParamSys::discardPending();
    }

    // Outside a list a leaf has nowhere to leave: it stays, without the node, and invalid.
    void leafOutsideAListKeepsItsPlace()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        ListParam sources(nullptr, QStringLiteral("sources"));
        auto* first = new DoubleLeaf(nullptr, QStringLiteral("first"), 3.0);
        sources.adoptElement(first);
        DoubleLeaf second(nullptr, QStringLiteral("second"), 1.0);
        auto* leaf = new AbsoluteDifference2(&owner, QStringLiteral("pair"), first, &second);
        // Read before the node goes, so that |3.0 - 1.0| = 2.0 is stored and can be kept.
        QCOMPARE(leaf->value(), 2.0);
        sources.removeElement(first);
        ParamSys::deliverNotifications();
        QCOMPARE(owner.children(), QList<Param*>{leaf});
        // The second node is still there, but with one of the two missing the leaf counts as
        // having no inputs.
        QVERIFY(!leaf->hasInputs());
        QVERIFY(!leaf->isValid());
        QCOMPARE(leaf->value(), 2.0);
        ParamSys::discardPending();
    }

    // The pairs between gates are titled like the difference leaves and show the first
    // node's decimals and unit, but keep the names of a plain derived leaf.
    void absoluteDifferencesAreDescribedAsTheirFirstNode()
    {
        ParamSysLocker locker;
        // The first node is a Source, so the 3 decimals and unit 2 expected below are its fixed
        // answers.
        Source a(nullptr, QStringLiteral("a"), 12.5);
        DoubleLeaf b(nullptr, QStringLiteral("b"), 20.0);
        AbsoluteDifference3 pair(nullptr, QStringLiteral("pair"), QStringLiteral("Gate A - Gate B"), &a, &b);
        AbsoluteDifference1 count(nullptr, QStringLiteral("count"), QStringLiteral("Steps"), &a, &b);
        QVERIFY(pair.value() == 7.5);
        // |12.5 - 20.0| is 7.5, which the whole-number leaf cuts to 7.
        QCOMPARE(count.value(), 7);
        QCOMPARE(pair.label(), QStringLiteral("Gate A - Gate B"));
        QCOMPARE(pair.shortLabel(), QStringLiteral("Gate A - Gate B"));
        QCOMPARE(pair.decimals(), 3);
        QCOMPARE(pair.unit(), 2);
        // The whole-number leaf also takes over the first node's decimals, although its own value
        // has none.
        QCOMPARE(count.decimals(), 3);
        QVERIFY(!pair.isEditable());
        QCOMPARE(pair.className(), DerivedLeaf<double>::staticClassName());
        QCOMPARE(pair.typeName(), DerivedLeaf<double>::staticTypeName());
        QCOMPARE(count.typeName(), DerivedLeaf<qint32>::staticTypeName());
        ParamSys::discardPending();
    }

    void trueFlagIsAlwaysTrue()
    {
        ParamSysLocker locker;
        BoolValueLeaf source(nullptr, QStringLiteral("source"), false);
        TrueFlagLeaf flag(nullptr, QStringLiteral("flag"));
        // The source just triggers the flag: its changes make the flag dirty, but its value does
        // not enter the result.
        flag.addSource(&source);
        // The source starts at false, so setting true and then false is a real change both times.
        // Reading the flag in between computes it, so the second dirty mark is new.
        for (bool value : {true, false}) {
            source.setValue(value);
            QVERIFY(flag.isDirty());
            QVERIFY(flag.value());
        }
        QCOMPARE(flag.className(), QStringLiteral("model::TrueFlagLeaf"));
        QCOMPARE(flag.typeName(), composeTypeName(DerivedLeaf<bool>::staticTypeName(), flag.className()));
        ParamSys::discardPending();
    }
};

// Runs with a QCoreApplication and no window system; nothing tested here draws.
QTEST_GUILESS_MAIN(TestCursorDefinitions)
#include "tst_cursordefinitions.moc"
