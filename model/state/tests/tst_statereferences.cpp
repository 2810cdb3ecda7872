// The state model's write-through setter, following leaf, view reference and element
// type check, each under a small owner of the test's own.

#include "model/state/stateparameters.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/typeregistry.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Holds the two leaves its setters write and the two leaves its follower follows.
class TestOwner : public Param, public TargetLeafPair, public FollowedLeaves
{
public:
    explicit TestOwner(Param* parent)
        : Param(parent, QStringLiteral("owner"))
    {
    }
    DoubleLeaf* firstTarget() const override { return &m_first; }
    DoubleLeaf* secondTarget() const override { return &m_second; }
    BoolValueLeaf* followSwitch() const override { return &m_switch; }
    IntLeaf* followedValue() const override { return &m_followed; }

private:
    mutable DoubleLeaf m_first{this, QStringLiteral("first"), 1.0};
    mutable DoubleLeaf m_second{this, QStringLiteral("second"), 2.0};
    mutable BoolValueLeaf m_switch{this, QStringLiteral("switch"), false};
    mutable IntLeaf m_followed{this, QStringLiteral("followed"), 7};
};

// Stores tenths of what it is given.
class TenthsSetter : public OwnerLeafSetter
{
public:
    using OwnerLeafSetter::OwnerLeafSetter;

protected:
    double toStored(double value) const override { return value / 10.0; }
};

// An element class of the test's own, and a list that holds only those.
class Element : public Param
{
public:
    using Param::Param;
    static const QString& staticClassName()
    {
        static const QString name = QStringLiteral("test::Element");
        return name;
    }
};
using ElementList = ElementTypeCheck<Element>;

} // namespace

class TestStateReferences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // Which leaf is written, and when nothing is: protected target, equal within the
    // tolerance, and a real change (stored converted, target notified).
    void writesThroughToTheOwner_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<double>("given");
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("stored");
        QTest::newRow("first") << false << false << 30.0 << true << 3.0;
        QTest::newRow("second") << true << false << 30.0 << true << 3.0;
        QTest::newRow("equal") << false << false << 10.0 << false << 1.0;
        QTest::newRow("equal within the tolerance") << true << false << 20.0 + 1e-9 << false << 2.0;
        QTest::newRow("just beyond the tolerance") << false << false << 10.0 + 1e-7 << true << 1.0 + 1e-8;
        QTest::newRow("protected") << false << true << 30.0 << false << 1.0;
    }
    void writesThroughToTheOwner()
    {
        QFETCH(bool, second);
        QFETCH(bool, protect);
        QFETCH(double, given);
        QFETCH(bool, written);
        QFETCH(double, stored);
        ParamSysLocker locker;
        TestOwner owner(nullptr);
        TenthsSetter setter(&owner, QStringLiteral("setter"), &owner, second);
        DoubleLeaf* target = second ? owner.secondTarget() : owner.firstTarget();
        DoubleLeaf* other = second ? owner.firstTarget() : owner.secondTarget();
        const double otherBefore = other->value();
        if (protect)
            owner.setProtectionMode(Param::Protected);
        ParamSys::deliverNotifications();
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(target);

        QCOMPARE(setter.setValue(given), written);
        QCOMPARE(target->value(), stored);
        QCOMPARE(watcher.isPending(), written);
        QCOMPARE(other->value(), otherBefore);
        QCOMPARE(setter.targetLeaf(), target);
        ParamSys::deliverNotifications();
    }

    // Off, the leaf takes the followed value on any change of either owner leaf; on, a
    // change only passes on to the leaf's observers.
    void followsItsOwner()
    {
        ParamSysLocker locker;
        TestOwner owner(nullptr);
        FollowingIntLeaf follower(&owner, QStringLiteral("follower"), &owner);
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(&follower);
        ParamSys::deliverNotifications();

        owner.followedValue()->setValue(9);
        QCOMPARE(follower.value(), 9);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();

        owner.followSwitch()->setValue(true); // passes on, keeps the value
        QCOMPARE(follower.value(), 9);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();
        owner.followedValue()->setValue(11);
        QCOMPARE(follower.value(), 9);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();

        owner.followSwitch()->setValue(false); // takes the value again
        QCOMPARE(follower.value(), 11);
        ParamSys::deliverNotifications();
        // Refused by the setter (write-protected): the change still passes on.
        follower.setProtectionMode(Param::Protected);
        owner.followedValue()->setValue(12);
        QCOMPARE(follower.value(), 11);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();
    }

    // The view reference answers its target; when there is none, the finder's own
    // exception reaches the caller, whatever the reason.
    void viewReferenceLetsEveryFailurePass()
    {
        ParamSysLocker locker;
        auto* views = new Param(nullptr, QStringLiteral("views"));
        Param view(views, QStringLiteral("view7"));
        ViewRefChild ref(nullptr, QStringLiteral("viewRef"), views, true, false);
        QVERIFY(ref.setChildName(QStringLiteral("view7")));
        QCOMPARE(ref.checkedTarget(), &view);

        QVERIFY(ref.setChildName(QStringLiteral("view8"))); // no such view: an empty name
        QVERIFY_EXCEPTION_THROWN(ref.checkedTarget(), ParamNotFoundException);
        view.setParent(nullptr);
        delete views; // the container is gone
        try {
            ref.checkedTarget();
            QFAIL("a reference without a container answered");
        } catch (const Exception& error) {
            QCOMPARE(error.code(), int(NotFoundError));
        }
        ParamSys::discardPending();
    }

    // Every element of the class: the list's own count check decides. A stranger fails
    // validation, named with its type and the list's type unless the caller passes a
    // null message.
    void elementsOfOneClass()
    {
        ParamSysLocker locker;
        ElementList list(nullptr, QStringLiteral("elements"), 0, 2);
        new Element(&list, QStringLiteral("a"));
        new Element(&list, QStringLiteral("b"));
        QString message = QStringLiteral("");
        QVERIFY(list.checkCount(true, &message));
        new Element(&list, QStringLiteral("c"));
        QVERIFY(!list.checkCount(true, &message)); // three of at most two
        delete list.children().last();

        new IntLeaf(&list, QStringLiteral("stranger"));
        message = QStringLiteral("");
        QVERIFY(!list.checkCount(true, &message));
        QVERIFY2(message.contains(QLatin1String("\"stranger\"")), qPrintable(message));
        QVERIFY2(message.contains(IntLeaf::staticTypeName()), qPrintable(message));
        QVERIFY2(message.contains(list.typeName()), qPrintable(message));
        QString none;
        QVERIFY(!list.validate(none));
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestStateReferences)
#include "tst_statereferences.moc"
