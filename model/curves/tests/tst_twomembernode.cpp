// A node with two member nodes: detaching, preparing for removal and unblocking reach
// both members, a member that is itself such a node through its own version (so its
// members are reached too); destroying the node leaves nothing behind.
#include "model/curves/twomembernode.h"
#include "model/document/tests/documentfixture.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

using namespace documenttest;

namespace {

using Inner = TwoMemberNode<StampParam, DoubleLeaf>;
using Outer = TwoMemberNode<Inner, BoolValueLeaf>;

// A pair below owner whose inner pair's value and outer flag follow source.
struct Nested
{
    Nested(Param* owner, Param* source)
        : node(new Outer(owner, QStringLiteral("pair"),
                         std::make_tuple(nullptr, QStringLiteral("inner"), std::make_tuple(nullptr, QStringLiteral("stamp")),
                                         std::make_tuple(nullptr, QStringLiteral("value"), 0.0)),
                         std::make_tuple(nullptr, QStringLiteral("flag"), false)))
    {
        node->first().first().addDependency(source);
        node->first().second().addDependency(source);
        node->second().addDependency(source);
    }
    QList<Param*> members() const
    {
        return {&node->first(), &node->first().first(), &node->first().second(), &node->second()};
    }
    Outer* node;
};

} // namespace

class TestTwoMemberNode : public Fixture
{
    Q_OBJECT

private slots:
    void detachingReachesEveryMember()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        DoubleLeaf source(&owner, QStringLiteral("source"), 1.0);
        Nested pair(&owner, &source);
        QCOMPARE(source.observers().size(), 3);
        pair.node->detachDependencies();
        QVERIFY(source.observers().isEmpty());
        for (Param* member : pair.members())
            QVERIFY(member->dependencies().isEmpty());
        // Nothing follows the source any more.
        const quint64 stamp = pair.node->first().first().serial();
        source.setValue(2.0);
        QCOMPARE(pair.node->first().first().serial(), stamp);
        delete pair.node;
    }

    void removalAndUnblockingReachEveryMember()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        DoubleLeaf source(&owner, QStringLiteral("source"), 1.0);
        Nested pair(&owner, &source);
        pair.node->prepareRemoval();
        QVERIFY(pair.node->notificationsBlocked());
        for (Param* member : pair.members())
            QVERIFY2(member->notificationsBlocked(), qPrintable(member->objectName()));
        pair.node->unblockSubtree();
        QVERIFY(!pair.node->notificationsBlocked());
        for (Param* member : pair.members())
            QVERIFY2(!member->notificationsBlocked(), qPrintable(member->objectName()));
    }
};

QTEST_MAIN(TestTwoMemberNode)
#include "tst_twomembernode.moc"
