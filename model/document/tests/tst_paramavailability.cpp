// Whether a parameter is offered for editing: its flags against the inspection's
// restriction, the file's data and the validation mode, with mode 0's refusal of the
// flag 0x80 only in a file that is ready, and the parameter's own switch first.

#include "documentfixture.h"
#include "model/document/paramavailability.h"
#include "model/state/switchableleaf.h"

using namespace documenttest;

namespace {

struct Setting
{
    ConfigNode* config;
    DoubleLeaf* leaf;
};

// A plain leaf of the configuration's part with these flags, and the configuration set.
Setting settingIn(ConfigNode* config, int flags, bool restricted, bool hasData, int mode)
{
    ParamSysLocker locker(false);
    auto* leaf = new DoubleLeaf(config->part(), QStringLiteral("plainValue"), 1.0);
    leaf->setFlags(Param::Flags(flags));
    config->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
    config->inspection()->annotationFlagA()->setValue(restricted);
    config->hasData()->setValue(hasData);
    return {config, leaf};
}

} // namespace

class TestParamAvailability : public Fixture
{
    Q_OBJECT

private slots:
    void flagsAgainstTheConfiguration_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("available");
        // Every state of the configuration for the parameter flagged 0x02 alone: offered
        // only in mode 0 with neither restriction nor data.
        for (bool restricted : {false, true}) {
            for (bool hasData : {false, true}) {
                for (int mode = 0; mode <= 3; ++mode) {
                    QTest::addRow("0x02, restricted %d, data %d, mode %d", restricted, hasData, mode)
                        << 0x02 << restricted << hasData << mode << (!restricted && !hasData && mode == 0);
                }
            }
        }
        // The common flags 0x57: every restriction allowed but mode 3's.
        for (int mode = 0; mode <= 3; ++mode)
            QTest::addRow("0x57, restricted, data, mode %d", mode) << 0x57 << true << true << mode << (mode != 3);
        QTest::newRow("0x5F, mode 3") << 0x5F << false << false << 3 << true;
        QTest::newRow("0x76, restricted") << 0x76 << true << false << 0 << false;
        QTest::newRow("0x7F, restricted, data, mode 3") << 0x7F << true << true << 3 << true;
        // Bit 7 refuses mode 0 in a file that is ready (every open file); other modes do
        // not read it.
        QTest::newRow("0x80, mode 0") << 0x80 << false << false << 0 << false;
        QTest::newRow("0x84, mode 1") << 0x84 << false << false << 1 << true;
        QTest::newRow("0x00, mode 0") << 0x00 << false << false << 0 << true;
        // A mode outside 0 to 3: the parameter's own answer decides.
        QTest::newRow("0x02, mode 4") << 0x02 << false << false << 4 << true;
    }
    void flagsAgainstTheConfiguration()
    {
        QFETCH(int, flags);
        QFETCH(bool, restricted);
        QFETCH(bool, hasData);
        QFETCH(int, mode);
        QFETCH(bool, available);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        const Setting setting = settingIn(file->config(), flags, restricted, hasData, mode);
        QCOMPARE(isParamAvailable(setting.leaf, file->config()), available);
        // Asked by itself, a parameter reads its own file's configuration; without a
        // configuration only its own answer counts.
        QCOMPARE(isParamAvailable(setting.leaf), available);
        QVERIFY(isParamAvailable(setting.leaf, nullptr));
        ParamSys::discardPending();
    }

    // Before the flags: a parameter that is not editable, or not enabled, is never offered.
    void switchedOffOrProtectedIsNeverOffered_data()
    {
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("protectedLeaf");
        QTest::addColumn<bool>("available");
        QTest::newRow("on") << true << false << true;
        QTest::newRow("switched off") << false << false << false;
        QTest::newRow("protected") << true << true << false;
    }
    void switchedOffOrProtectedIsNeverOffered()
    {
        QFETCH(bool, switchedOn);
        QFETCH(bool, protectedLeaf);
        QFETCH(bool, available);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        auto* leaf = new SwitchableDoubleLeaf(file->config()->part(), QStringLiteral("switched"), 1.0);
        leaf->setFlags(Param::Flags(0x7F));
        leaf->setSwitchedOn(switchedOn);
        if (protectedLeaf)
            leaf->setProtectionMode(Param::Protected);
        QCOMPARE(isParamAvailable(leaf), available);
        QVERIFY(!isParamAvailable(nullptr));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestParamAvailability)
#include "tst_paramavailability.moc"
