// The leaf rules the configuration model shares: the reset that a protected node
// stops, and the derived double that follows its owner and two of the owner's
// children. (The file-touching setter is shown restarting a running unit in the
// worker's cycle test.)

#include "model/config/leafpolicies.h"
#include "param/leafclasses.h"

#include "paramfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// child 1 + 10 x child 2 of the owner.
bool leafpoliciesWeighted(const Param& owner, double& value)
{
    const auto* reset = dynamic_cast<const ValueLeaf<qint32>*>(owner.childAt(1));
    const auto* scale = dynamic_cast<const ValueLeaf<double>*>(owner.childAt(2));
    if (!reset || !scale)
        return false;
    value = reset->value() + 10.0 * scale->value();
    return true;
}

struct Owner
{
    Param node{nullptr, QStringLiteral("owner")};
    Param guard{nullptr, QStringLiteral("guard")};
    IntLeaf* first = new IntLeaf(&node, QStringLiteral("first"));
    ProtectedResetLeaf<qint32>* reset = new ProtectedResetLeaf<qint32>(&node, QStringLiteral("reset"), &guard, 5);
    DoubleLeaf* scale = new DoubleLeaf(&node, QStringLiteral("scale"));
};

} // namespace

class tst_LeafPolicies : public ParamFixture
{
    Q_OBJECT
private slots:
    void resetUnlessProtected_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("written");
        QTest::addColumn<qint32>("value");
        QTest::newRow("inherited protection: reset") << int(Param::InheritProtection) << true << 0;
        QTest::newRow("writable: reset") << int(Param::Writable) << true << 0;
        QTest::newRow("protected: kept") << int(Param::Protected) << false << 5;
    }
    // Whatever value is given, the leaf goes to 0; a protected reference keeps it and
    // only tells the leaf's observers, which hear of it as of a change.
    void resetUnlessProtected()
    {
        QFETCH(int, mode);
        QFETCH(qint32, value);
        std::unique_ptr<Owner> owner;
        std::unique_ptr<OwnerDerivedDouble> derived;
        {
            ParamSysLocker locker;
            owner = std::make_unique<Owner>();
            derived = std::make_unique<OwnerDerivedDouble>(nullptr, QStringLiteral("derived"), &owner->node, 1, 2,
                                                           &leafpoliciesWeighted);
            QCOMPARE(derived->value(), 5.0);
            owner->guard.setProtectionMode(mode);
        }
        QSignalSpy told(owner->reset, &Param::signalChanged);
        {
            ParamSysLocker locker;
            QTEST(owner->reset->setValue(42), "written");
            QCOMPARE(owner->reset->value(), value);
            QCOMPARE(derived->value(), double(value));
        }
        QCOMPARE(told.count(), 1);
        {
            ParamSysLocker locker;
            // At 0 already, a write changes nothing.
            if (mode != Param::Protected)
                QVERIFY(!owner->reset->setValue(3));
            derived.reset();
            owner.reset();
        }
    }

    // The derived double follows its owner and the two children it names.
    void derivedFollowsOwnerAndTwoChildren()
    {
        ParamSysLocker locker;
        Owner owner;
        const quint64 before = nextSerial();
        OwnerDerivedDouble derived(nullptr, QStringLiteral("derived"), &owner.node, 1, 2, &leafpoliciesWeighted);
        QVERIFY(derived.serial() > before);
        const QVector<Param*> sources = derived.stamp().dependencies();
        QVERIFY(sources.contains(&owner.node));
        QVERIFY(sources.contains(owner.reset));
        QVERIFY(sources.contains(owner.scale));
        QVERIFY(!sources.contains(owner.first));
        QCOMPARE(derived.value(), 5.0);
        QVERIFY(owner.scale->setValue(0.5));
        QVERIFY(derived.isDirty());
        QCOMPARE(derived.value(), 10.0);
        // A place the owner does not have adds nothing.
        OwnerDerivedDouble partial(nullptr, QStringLiteral("partial"), &owner.node, 1, 9, &leafpoliciesWeighted);
        QVERIFY(!partial.stamp().dependencies().contains(owner.scale));
        QCOMPARE(partial.value(), 10.0);
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(tst_LeafPolicies)
#include "tst_leafpolicies.moc"
