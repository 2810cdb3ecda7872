// Small members of the scan and configuration classes: the element range counted from
// the first and last element used, a setting that keeps to a power of two, a value
// that follows one of two nodes of its configuration as an enumeration chooses, the
// zero and flag-or-not values and the guarded reference.
#include "model/config/poweroftwoleaf.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/smallmemberleaves.h"
#include "model/config/sourceselectorleaf.h"
#include "model/document/tests/documentfixture.h"

#include <limits>

using namespace documenttest;

namespace {

// A node of the configuration holding what a member reads: a hold flag, an enumeration
// and two sources.
struct MemberOwner
{
    MemberOwner()
    {
        ParamSysLocker locker(false);
        config = addFile()->config();
        owner = new Param(config, QStringLiteral("memberOwner"));
        hold = new BoolValueLeaf(owner, QStringLiteral("hold"), false);
        selector = new IntLeaf(owner, QStringLiteral("selector"), 0);
        first = new DoubleLeaf(owner, QStringLiteral("first"), 1.5);
        second = new DoubleLeaf(owner, QStringLiteral("second"), 2.5);
    }

    ConfigNode* config = nullptr;
    Param* owner = nullptr;
    BoolValueLeaf* hold = nullptr;
    IntLeaf* selector = nullptr;
    DoubleLeaf* first = nullptr;
    DoubleLeaf* second = nullptr;
};

} // namespace

class TestGeometryMembers : public Fixture
{
    Q_OBJECT

private slots:
    // last + 1 − first elements; one past the end is an empty range, further is none.
    void elementRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("valid");
        QTest::newRow("3 to 7") << 3 << 7 << 5 << true;
        QTest::newRow("one element") << 7 << 7 << 1 << true;
        QTest::newRow("one past the end") << 8 << 7 << 0 << true;
        QTest::newRow("two past the end") << 9 << 7 << 0 << false;
        QTest::newRow("from 0") << 0 << 7 << 8 << true;
    }
    void elementRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, count);
        QFETCH(bool, valid);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        auto* firstLeaf = scan->childAs<IntLeaf>(52);
        auto* lastLeaf = scan->childAs<IntLeaf>(53);
        lastLeaf->setValue(last);
        firstLeaf->setValue(first);
        QCOMPARE(firstLeaf->value(), first);
        QCOMPARE(lastLeaf->value(), last);
        auto* range = scan->childAs<ElementRangeLeaf>(56);
        QCOMPARE(range->value(), count);
        QCOMPARE(!range->isDirty(), valid);
        ParamSys::discardPending();
    }

    void powerOfTwo_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("snapped");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 4;
        QTest::newRow("5") << 5 << 4;
        QTest::newRow("6") << 6 << 8;
        QTest::newRow("16") << 16 << 16;
        QTest::newRow("22") << 22 << 16;
        QTest::newRow("24") << 24 << 32;
        QTest::newRow("100") << 100 << 32;
        QTest::newRow("negative, read as unsigned") << -1 << 32;
        QTest::newRow("largest int") << std::numeric_limits<int>::max() << 32;
    }
    void powerOfTwo()
    {
        QFETCH(int, value);
        QFETCH(int, snapped);
        QCOMPARE(PowerOfTwoLeaf::snapped(value), snapped);
    }

    // A change of a followed node snaps the value, unless the hold flag is set or the
    // value was set after that change; observers hear of every change of the node
    // followed.
    void powerOfTwoLeafFollowsItsSource_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("setAfterTheChange");
        QTest::addColumn<int>("expected");
        QTest::newRow("snapped") << false << false << 32;
        QTest::newRow("held") << true << false << 24;
        QTest::newRow("set after the change") << false << true << 24;
    }
    void powerOfTwoLeafFollowsItsSource()
    {
        QFETCH(bool, held);
        QFETCH(bool, setAfterTheChange);
        QFETCH(int, expected);
        MemberOwner o;
        PowerOfTwoLeaf* leaf = nullptr;
        {
            ParamSysLocker locker(false);
            leaf = new PowerOfTwoLeaf(o.owner, QStringLiteral("power"), o.hold);
            leaf->addDependency(o.selector);
            o.hold->setValue(held);
        }
        QCOMPARE(leaf->value(), 1);
        {
            ParamSysLocker locker(false);
            if (!setAfterTheChange)
                leaf->setValue(24);
            o.selector->setValue(3);
            if (setAfterTheChange)
                leaf->setValue(24);
        }
        QCOMPARE(leaf->value(), expected);
        ParamSys::discardPending();
    }

    // The enumeration 1 chooses the first source, any other value the second; only a
    // change of the chosen source, or of the enumeration, recomputes and is passed on.
    void sourceSelector_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("changeFirst");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("heard");
        QTest::newRow("first chosen, first changes") << 1 << true << 1.5 << 10.0 << true;
        QTest::newRow("first chosen, second changes") << 1 << false << 1.5 << 1.5 << false;
        QTest::newRow("second chosen, second changes") << 0 << false << 2.5 << 20.0 << true;
        QTest::newRow("second chosen, first changes") << 0 << true << 2.5 << 2.5 << false;
        QTest::newRow("other value, second changes") << 2 << false << 2.5 << 20.0 << true;
        QTest::newRow("other value, first changes") << 2 << true << 2.5 << 2.5 << false;
    }
    void sourceSelector()
    {
        QFETCH(int, choice);
        QFETCH(bool, changeFirst);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(bool, heard);
        MemberOwner o;
        SourceSelectorLeaf<double, IntLeaf>* leaf = nullptr;
        {
            ParamSysLocker locker(false);
            o.selector->setValue(choice);
            leaf = new SourceSelectorLeaf<double, IntLeaf>(o.owner, QStringLiteral("selected"), o.selector,
                                                           {QStringLiteral("memberOwner"), QStringLiteral("first")},
                                                           {QStringLiteral("memberOwner"), QStringLiteral("second")});
            QVERIFY(leaf->attachSources());
        }
        QCOMPARE(leaf->value(), before);
        QVERIFY(!leaf->isDirty());
        const quint64 serial = leaf->serial();
        {
            ParamSysLocker locker(false);
            (changeFirst ? o.first : o.second)->setValue(changeFirst ? 10.0 : 20.0);
        }
        QCOMPARE(leaf->serial() > serial, heard);
        QCOMPARE(leaf->value(), after);
        ParamSys::discardPending();
    }

    // The enumeration's own change switches the source; a leaf outside any configuration,
    // or whose configuration lacks a source, has no value to give.
    void sourceSelectorSwitchesAndMisses()
    {
        MemberOwner o;
        SourceSelectorLeaf<double, IntLeaf>* leaf = nullptr;
        {
            ParamSysLocker locker(false);
            o.selector->setValue(1);
            leaf = new SourceSelectorLeaf<double, IntLeaf>(o.owner, QStringLiteral("selected"), o.selector,
                                                           {QStringLiteral("memberOwner"), QStringLiteral("first")},
                                                           {QStringLiteral("memberOwner"), QStringLiteral("none")});
            QVERIFY(!leaf->attachSources());
        }
        QCOMPARE(leaf->value(), 1.5);
        {
            ParamSysLocker locker(false);
            o.selector->setValue(0);
        }
        leaf->value();
        QVERIFY(leaf->isDirty());
        ParamSysLocker locker(false);
        Param loose(nullptr, QStringLiteral("loose"));
        SourceSelectorLeaf<double, IntLeaf> outside(&loose, QStringLiteral("selected"), nullptr, {}, {});
        QCOMPARE(outside.source(0), nullptr);
        outside.value();
        QVERIFY(outside.isDirty());
        ParamSys::discardPending();
    }
    void zeroLeafIsAlwaysComputed()
    {
        MemberOwner members;
        ParamSysLocker locker(false);
        ZeroLeaf zero(members.owner, QStringLiteral("zero"));
        QCOMPARE(zero.value(), 0.0);
        QVERIFY(!zero.isDirty());
        QVERIFY(!zero.setValue(2.0));
        QCOMPARE(zero.value(), 0.0);
        ParamSys::discardPending();
    }

    void flagOrNot_data()
    {
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("expected");
        QTest::newRow("referenced, own set") << true << true << true;
        QTest::newRow("referenced, own clear") << true << false << true;
        QTest::newRow("not referenced, own set") << false << true << false;
        QTest::newRow("not referenced, own clear") << false << false << true;
    }
    // Computed from both flags, and again after either changes.
    void flagOrNot()
    {
        QFETCH(bool, referenced);
        QFETCH(bool, own);
        QFETCH(bool, expected);
        MemberOwner members;
        ParamSysLocker locker(false);
        auto* ownFlag = new BoolValueLeaf(members.owner, QStringLiteral("own"), !own);
        FlagOrNotLeaf leaf(members.owner, QStringLiteral("flagOrNot"), members.hold, ownFlag);
        leaf.value();
        members.hold->setValue(referenced);
        ownFlag->setValue(own);
        QCOMPARE(leaf.value(), expected);
        FlagOrNotLeaf unbound(members.owner, QStringLiteral("unbound"), nullptr, nullptr);
        QCOMPARE(unbound.value(), true);
        ParamSys::discardPending();
    }

    // The guard's test comes first: a child it refuses is refused; one it takes is left
    // to the plain reference's test. Without a guard, or once it is gone, the plain test
    // alone decides.
    void guardedReference()
    {
        MemberOwner members;
        ParamSysLocker locker(false);
        auto* guard = new hmi::param::TypedRef<DoubleLeaf>(members.owner, QStringLiteral("guard"), members.owner,
                                                            true, true);
        GuardedRef guarded(members.config, QStringLiteral("guarded"), members.owner, guard, true, false);
        GuardedRef unguarded(members.config, QStringLiteral("unguarded"), members.owner, nullptr);
        QVERIFY(guarded.acceptsTarget(members.first));
        QVERIFY(!guarded.acceptsTarget(members.hold));
        QVERIFY(!guarded.acceptsTarget(nullptr));
        // A name is taken by the same test.
        QVERIFY(guarded.isAcceptableName(QStringLiteral("second")));
        QVERIFY(!guarded.isAcceptableName(QStringLiteral("selector")));
        QVERIFY(unguarded.acceptsTarget(members.hold));
        delete guard;
        QVERIFY(guarded.acceptsTarget(members.hold));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestGeometryMembers)
#include "tst_geometrymembers.moc"
