// Actions bound to leaves: a checkable action and a boolean leaf, a choice list and an
// enumerated leaf, a spin box and an integer leaf. Leaf-to-action updates are checked
// after the commit has been delivered (the bridge hears of it through a queued
// connection).

#include "param/enumcatalogue.h"
#include "param/enumleaf.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/valueleaf.h"
#include "ui/actionchoicelist.h"
#include "ui/actionspinbox.h"
#include "ui/bridgeparamandaction.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::ui;

namespace {

// Its children are active while the switch is on.
class SwitchedNode : public Param
{
public:
    using Param::Param;
    // The argument is ignored, so all leaves below the node share one state, which a test sets
    // through active.
    bool isChildActive(const Param*) const override { return active; }
    bool active = true;
};

// Gives the spin box test a range that differs from the limits 0 and 1 of an unbound
// ActionSpinBox, so the range seen in the boxes must have come from the leaf.
class BoundedIntLeaf : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 10; }
};

// An enumeration of three values whose leaf offers the second value twice.
class DoubledChoiceLeaf : public ValueLeaf<ProbeWedgeMode>
{
public:
    using ValueLeaf<ProbeWedgeMode>::ValueLeaf;
    NamedValueList values(bool) const override
    {
        // The second and third entries carry equal values, so a search by value finds two
        // candidates and the texts alone tell them apart.
        return {{QStringLiteral("Contact"), QVariant::fromValue(ProbeWedgeMode(0))},
                {QStringLiteral("Wedge"), QVariant::fromValue(ProbeWedgeMode(1))},
                {QStringLiteral("Also wedge"), QVariant::fromValue(ProbeWedgeMode(1))}};
    }
};

// The leaves take the address of node as their parent, so node must stay the first member: members
// are built in declaration order and destroyed in reverse, which lets the leaves go before their
// parent.
struct BridgeTree
{
    SwitchedNode node{nullptr, QStringLiteral("node")};
    BoolValueLeaf flag{&node, QStringLiteral("flag"), true};
    ValueLeaf<ProbeWedgeMode> mode{&node, QStringLiteral("mode"), ProbeWedgeMode(1)};
    BoundedIntLeaf count{&node, QStringLiteral("count"), 3};
    IntLeaf plain{&node, QStringLiteral("plain"), 2};
};

template <typename T, typename Leaf>
void setLeaf(Leaf& leaf, const T& value)
{
    // The lock is held until the function returns. The write is then finished, but a bridge bound
    // to the leaf still shows the old value until the caller runs processEvents().
    ParamSysLocker locker;
    leaf.setValue(value);
}

// The action must have a menu, since the pointer is used unchecked. The entries are looked up anew
// on each call because a commit rebuilds the menu.
QStringList menuTexts(const QAction* action)
{
    QStringList texts;
    for (const QAction* item : action->menu()->actions())
        texts << item->text();
    return texts;
}

// The places of the menu entries that carry the current choice's dot.
QList<int> dottedEntries(const QAction* action)
{
    QList<int> dotted;
    const QList<QAction*> items = action->menu()->actions();
    for (int i = 0; i < items.size(); ++i) {
        // Any icon counts as the dot, so this holds just for menus whose other entries have no
        // icon. Places count from 0.
        if (!items.at(i)->icon().isNull())
            dotted << i;
    }
    return dotted;
}

} // namespace

class TestParamBridge : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the first test function, so the registration is done
    // before any BridgeTree is built.
    void initTestCase() { registerParamCore(); }

    void booleanLeafAndCheckableAction()
    {
        BridgeTree tree;
        QAction action(QStringLiteral("Lock"), nullptr);
        action.setCheckable(true);
        BridgeParamAndAction bridge(&tree.flag, &action);
        // No event pass is needed here: the bridge's constructor has already carried the leaf's
        // initial true into the action.
        QVERIFY(action.isChecked());
        QVERIFY(action.isEnabled());
        action.trigger(); // unchecks, then writes
        // The direction from action to leaf is immediate, so the leaf is read before any event is
        // processed.
        QCOMPARE(tree.flag.value(), false);
        // Delivers the notification of the bridge's own write, which must leave the action as the
        // trigger set it.
        QCoreApplication::processEvents();
        QVERIFY(!action.isChecked());
        setLeaf(tree.flag, true);
        // The leaf is true again, but the queued notification has not run yet, so the action still
        // shows the old state.
        QVERIFY(!action.isChecked());
        QCoreApplication::processEvents();
        QVERIFY(action.isChecked());
    }

    void enumeratedLeafAndChoiceList()
    {
        BridgeTree tree;
        ActionChoiceList action(QStringLiteral("Mode"), nullptr);
        QCOMPARE(action.statusTip(), QStringLiteral("Mode"));
        BridgeParamAndAction bridge(&tree.mode, &action);
        QVERIFY(action.menu());
        QCOMPARE(menuTexts(&action), (QStringList{"Contact", "Wedge", "Immersion"}));
        // The leaf starts as ProbeWedgeMode(1), the value of the entry at place 1.
        QCOMPARE(dottedEntries(&action), QList<int>{1});

        QSignalSpy triggered(&action, &QAction::triggered);
        action.menu()->actions().at(2)->trigger();
        // Choosing a menu entry reaches listeners as one triggered signal of the choice list
        // itself.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(tree.mode.value(), ProbeWedgeMode(2));
        QCoreApplication::processEvents(); // the commit's notification rebuilds the menu
        QCOMPARE(dottedEntries(&action), QList<int>{2});
        // The selection lasts no longer than the handling of the choice: once the leaf has it,
        // selectedValue() is an invalid QVariant again.
        QVERIFY(!action.selectedValue().isValid());
    }

    // The leaf offers Contact, Wedge and Wedge again: equal values dot the later entry,
    // and a value among none of them dots no entry.
    void currentChoiceAmongOfferedOnes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("dotted");
        QTest::newRow("equal values") << 1 << QList<int>{2};
        QTest::newRow("first value") << 0 << QList<int>{0};
        QTest::newRow("not offered") << 2 << QList<int>{};
    }
    void currentChoiceAmongOfferedOnes()
    {
        QFETCH(int, value);
        QFETCH(QList<int>, dotted);
        SwitchedNode node(nullptr, QStringLiteral("node"));
        // The value is set before the bridge exists, so the first filling of the menu is tested,
        // without a commit or an event pass.
        DoubledChoiceLeaf leaf(&node, QStringLiteral("mode"), ProbeWedgeMode(value));
        ActionChoiceList action(QIcon(), QStringLiteral("Mode"), nullptr);
        BridgeParamAndAction bridge(&leaf, &action);
        QCOMPARE(menuTexts(&action), (QStringList{"Contact", "Wedge", "Also wedge"}));
        QCOMPARE(dottedEntries(&action), dotted);
    }

    void integerLeafAndSpinBoxes()
    {
        BridgeTree tree;
        ActionSpinBox action(QIcon(), QStringLiteral("Skips"), nullptr);
        QVERIFY(!action.isEnabled());
        QToolBar toolBar;
        QMenu menu;
        toolBar.addAction(&action);
        menu.addAction(&action);
        // Each container gets a spin box of its own from the one action, so first and second are
        // separate widgets that have to be kept in step.
        QCOMPARE(toolBar.findChildren<QSpinBox*>().size(), 1);
        QCOMPARE(menu.findChildren<QSpinBox*>().size(), 1);
        QSpinBox* first = toolBar.findChildren<QSpinBox*>().first();
        QSpinBox* second = menu.findChildren<QSpinBox*>().first();
        // Without a bridge the upper limit is 1; the leaf's 10 arrives when the bridge is built.
        QCOMPARE(first->maximum(), 1);

        BridgeParamAndAction bridge(&tree.count, &action);
        // Both boxes were created before the bridge, so it has to bring existing widgets up to
        // date as well.
        for (QSpinBox* box : {first, second}) {
            QCOMPARE(box->minimum(), 0);
            QCOMPARE(box->maximum(), 10);
            QCOMPARE(box->value(), 3);
            QVERIFY(box->isEnabled());
        }
        QSignalSpy triggered(&action, &QAction::triggered);
        // A change in one box counts as an edit: it triggers the action once and the leaf holds 5
        // at once.
        first->setValue(5);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(tree.count.value(), 5);
        // The other box learns of the edit through the leaf's queued notification, so it shows 3
        // until the events are processed.
        QCOMPARE(second->value(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(second->value(), 5);
        QCOMPARE(triggered.count(), 1); // values pushed into the boxes trigger nothing
    }

    void destroyedBridgeLeavesTheActionNeutral()
    {
        BridgeTree tree;
        ActionSpinBox spin(QIcon(), QStringLiteral("Skips"), nullptr);
        QAction check(QStringLiteral("Lock"), nullptr);
        check.setCheckable(true);
        ActionChoiceList choices(QStringLiteral("Mode"), nullptr);
        {
            BridgeParamAndAction spinBridge(&tree.count, &spin);
            BridgeParamAndAction checkBridge(&tree.flag, &check);
            BridgeParamAndAction choiceBridge(&tree.mode, &choices);
            QVERIFY(spin.isEnabled() && check.isChecked() && choices.menu());
        }
        // The end of the block destroyed the three bridges while the tree and the actions are
        // still alive. Each action must be back in the state it has without a leaf, here the range
        // 0 to 1 with value 0.
        QVERIFY(!spin.isEnabled());
        QCOMPARE(spin.minimum(), 0);
        QCOMPARE(spin.maximum(), 1);
        QCOMPARE(spin.value(), 0);
        QVERIFY(!check.isEnabled());
        QVERIFY(!check.isChecked());
        QVERIFY(!choices.menu());
        QCOMPARE(tree.count.value(), 3); // the leaf is left alone
    }

    void inactiveLeafsAndWrongActions_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("active") << true << true;
        QTest::newRow("inactive") << false << false;
    }
    void inactiveLeafsAndWrongActions()
    {
        QFETCH(bool, active);
        QFETCH(bool, enabled);
        BridgeTree tree;
        // active is a plain member that notifies nobody, so it is set before the bridge reads it.
        tree.node.active = active;
        // A plain action on an integer leaf is only enabled or disabled.
        QAction plain(QStringLiteral("Plain"), nullptr);
        // Starting from the opposite state means the comparison below passes only if the bridge
        // has set the action.
        plain.setEnabled(!enabled);
        BridgeParamAndAction bridge(&tree.plain, &plain);
        QCOMPARE(plain.isEnabled(), enabled);
        QVERIFY(!plain.menu());
        plain.trigger();
        QCOMPARE(tree.plain.value(), 2);
    }

    // Under the address sanitizer a bridge that kept using a gone leaf or action fails here.
    void goneLeafOrActionTurnsTheBridgeInert()
    {
        // The tree, the action and the bridge live on the heap so that the test can end them in
        // this order: leaf first, then action, bridge last.
        auto tree = std::make_unique<BridgeTree>();
        auto* action = new QAction(QStringLiteral("Lock"), nullptr);
        action->setCheckable(true);
        auto bridge = std::make_unique<BridgeParamAndAction>(&tree->flag, action);
        QVERIFY(action->isChecked());
        tree.reset();
        action->trigger(); // nothing to write
        QCoreApplication::processEvents();
        // The trigger itself unchecked the action. With the leaf gone the bridge neither checks it
        // again nor disables it.
        QVERIFY(!action->isChecked());
        QVERIFY(action->isEnabled());
        // The bridge outlives its action here, so its destructor has nothing left to reset.
        delete action;
        bridge.reset();
    }
};

// Menus, tool bars and spin boxes need a QApplication, which this macro creates when the widgets
// module is used.
QTEST_MAIN(TestParamBridge)
#include "tst_parambridge.moc"
