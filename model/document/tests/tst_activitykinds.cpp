// The shared activity answers over a definition: by the size of the owner's family, by the
// configuration's validation mode (1 only), by a switch leaf; in the last two the
// definition's own switch decides once they allow.

#include "documentfixture.h"
#include "model/document/activitykinds.h"
#include "model/document/paramavailability.h"
#include "model/state/viewnodedefinitions.h"

using namespace documenttest;

// Each test builds a small tree while holding the parameter-system lock, wraps a switch definition
// in one of the activity templates and asks it isChildActive(nullptr). The table-driven tests
// repeat the same steps for each row and take the expected answer from it. The locker is declared
// before the local nodes, so they are destroyed while the lock is still held. Each test calls
// discardPending() as its last step, before that cleanup begins.
class TestActivityKinds : public Fixture
{
    Q_OBJECT

private slots:
    // Active while the owner's owner has more than two children, and again not once one
    // of them goes.
    void familySize()
    {
        ParamSysLocker locker(false);
        Param family(nullptr, QStringLiteral("family"));
        auto* owner = new Param(&family, QStringLiteral("owner"));
        FamilySizeActive<viewnode::StateSwitch1> node(owner, QStringLiteral("node"));
        // With owner and second the family has two children, which is not more than two, so the
        // node is inactive. Adding third makes three, and deleting it goes back to two.
        new Param(&family, QStringLiteral("second"));
        QVERIFY(!node.isChildActive(nullptr));
        auto* third = new Param(&family, QStringLiteral("third"));
        QVERIFY(node.isChildActive(nullptr));
        QVERIFY(node.isActive());
        delete third;
        QVERIFY(!node.isChildActive(nullptr));
        ParamSys::discardPending();
    }

    void modeOne_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("active");
        // The own switch is on in these four rows, so the mode alone decides. The extra row keeps
        // the allowing mode and turns the own switch off, which must be enough to make the node
        // inactive.
        for (int mode = 0; mode <= 3; ++mode)
            QTest::addRow("mode %d", mode) << mode << true << (mode == 1);
        QTest::newRow("mode 1, switched off") << 1 << false << false;
    }
    void modeOne()
    {
        QFETCH(int, mode);
        QFETCH(bool, switchedOn);
        QFETCH(bool, active);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        config->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
        ModeOneActive<viewnode::StateSwitch2> node(config->part(), QStringLiteral("node"), config);
        node.setSwitchedOn(switchedOn);
        QCOMPARE(node.isChildActive(nullptr), active);
        // Editing and availability have to follow the same answer, so a row that is inactive is
        // also neither editable nor available.
        QCOMPARE(node.isEditable(), active);
        QCOMPARE(isParamAvailable(&node), active);
        ParamSys::discardPending();
    }

    // Without its configuration a mode-bound definition is inactive.
    void modeOneWithoutConfiguration()
    {
        ParamSysLocker locker(false);
        Param owner(nullptr, QStringLiteral("owner"));
        ModeOneActive<viewnode::StateSwitch2> node(&owner, QStringLiteral("node"), nullptr);
        QVERIFY(!node.isChildActive(nullptr));
        ParamSys::discardPending();
    }

    void switched_data()
    {
        QTest::addColumn<bool>("switchValue");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("active");
        QTest::newRow("switch off") << false << true << false;
        QTest::newRow("switch on") << true << true << true;
        QTest::newRow("switch on, own switch off") << true << false << false;
    }
    void switched()
    {
        QFETCH(bool, switchValue);
        QFETCH(bool, switchedOn);
        QFETCH(bool, active);
        ParamSysLocker locker(false);
        Param owner(nullptr, QStringLiteral("owner"));
        auto* onSwitch = new BoolValueLeaf(&owner, QStringLiteral("switch"), switchValue);
        SwitchedActive<viewnode::StateSwitch3> node(&owner, QStringLiteral("node"), onSwitch);
        node.setSwitchedOn(switchedOn);
        QCOMPARE(node.isChildActive(nullptr), active);
        // The node outlives the switch it was given and must then answer inactive instead of
        // reading a deleted leaf. Only the "switch on" row sees the answer change here, from true
        // to false.
        delete onSwitch;
        QVERIFY(!node.isChildActive(nullptr));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestActivityKinds)
#include "tst_activitykinds.moc"
