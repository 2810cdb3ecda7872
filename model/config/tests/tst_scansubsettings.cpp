/*
 * Checks the group of settings a scan holds as its child 18: its member order, and how its values,
 * ranges and activity follow other leaves. The tests take the first scan of a new file and hold
 * the parameter lock while they work. The dependency tests bring the group into a known state,
 * change a leaf it depends on, such as a selector, a count, a probe's dimension or the wedge
 * usage, and read the members that should have followed. One test writes the group to XML and
 * reads it back.
 */
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scansubnodes.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>

using namespace documenttest;

namespace {

// The list must not be empty, since first() needs an element. No lock is taken here: the tests
// already hold one.
ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

ScanSubSettings& subSettingsOf(ScanNode* scan)
{
    return *scan->childAs<ScanSubSettings>(18);
}

// The cast is unchecked, so a row passed here must be one whose leaf is a DoubleLeaf.
DoubleLeaf* probeLeaf(ProbeNode* probe, ProbeDefinitions::Row row)
{
    return static_cast<DoubleLeaf*>(probe->definition(row));
}

} // namespace

class TestScanSubSettings : public Fixture
{
    Q_OBJECT

private slots:
    void membersInOrder()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanSubSettings& group = subSettingsOf(firstScan(config));
        const QList<Param*> members = {&group.subSwitch, &group.switchedFlagA, &group.plainFlag, &group.plainValueA,
                                       &group.unitValueA, &group.unitValueB, &group.plainValueB, &group.probeCopyValue,
                                       &group.derivedValue, &group.subCount, &group.countedUnitValue,
                                       &group.linkedUnitValue, &group.switchedValue, &group.switchedIntA,
                                       &group.switchedIntB, &group.elementList, &group.linkedEntry,
                                       &group.switchedFlagB};
        const QList<Param*> children = group.children();
        // Starting at -1 also catches a missing member: indexOf() answers -1, which is not greater
        // than any earlier place. Only the relative order counts, so other children may stand
        // between the members.
        int last = -1;
        for (Param* member : members) {
            const int place = children.indexOf(member);
            QVERIFY2(place > last, qPrintable(member->objectName()));
            last = place;
        }
        QCOMPARE(group.scan(), firstScan(config));
        QCOMPARE(group.switchedIntA.value(), 2);
        QCOMPARE(group.switchedIntB.value(), 0);
        QCOMPARE(group.unitValueA.value(), subsettings::unitValueAInitial);
        QCOMPARE(group.linkedEntry.scanOwner(), config->scans()->children().first());
        QStringList elements;
        for (Param* element : group.elementList.children())
            elements << element->objectName();
        QCOMPARE(elements, QStringList({"entry1", "entry2", "entry3"}));
    }

    // The switch holds only for selector 2 and level 1; the members it switches stop
    // applying with it, and the switched value drops to 0.
    void switchHoldsForOneSelectorAndLevel_data()
    {
        // The two middle rows each break one condition, the last breaks both; kept is the expected
        // state of the switch and of the members it switches.
        QTest::addColumn<int>("selector");
        QTest::addColumn<bool>("level");
        QTest::addColumn<bool>("kept");
        QTest::newRow("selector 2, level 1") << 2 << true << true;
        QTest::newRow("selector 2, level 0") << 2 << false << false;
        QTest::newRow("selector 1, level 1") << 1 << true << false;
        QTest::newRow("selector 0, level 0") << 0 << false << false;
    }
    void switchHoldsForOneSelectorAndLevel()
    {
        QFETCH(int, selector);
        QFETCH(bool, level);
        QFETCH(bool, kept);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanSubSettings& group = subSettingsOf(firstScan(config));
        // Both conditions are met first, so that the switch can be turned on; the 3.0 set below
        // differs from the 0 it must drop to.
        group.selectorSetting()->setValue(2);
        group.levelSetting()->setValue(true);
        QVERIFY(group.subSwitch.setValue(true));
        QVERIFY(group.switchedValue.setValue(3.0));
        QVERIFY(group.switchedFlagA.isActive());

        // In the first row these writes change nothing and the switch must stay on; in the others
        // it must fall by itself, as nothing here turns it off.
        group.selectorSetting()->setValue(selector);
        group.levelSetting()->setValue(level);
        QCOMPARE(group.subSwitch.value(), kept);
        for (Param* member : std::initializer_list<Param*>{&group.switchedFlagA, &group.switchedValue,
                                                           &group.switchedIntA, &group.switchedIntB,
                                                           &group.switchedFlagB})
            QCOMPARE(member->isActive(), kept);
        QCOMPARE(group.switchedValue.value(), kept ? 3.0 : 0.0);
        // Going inactive does not reset a member as such: this one keeps its 2 in each row, unlike
        // switchedValue.
        QCOMPARE(group.switchedIntA.value(), 2);
    }

    void countResetsItsValue()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanSubSettings& group = subSettingsOf(firstScan(config));
        QVERIFY(!group.countedUnitValue.isActive());
        group.subCount.setValue(1);
        QVERIFY(group.countedUnitValue.isActive());
        QVERIFY(group.countedUnitValue.setValue(5.0));
        group.subCount.setValue(0);
        QCOMPARE(group.countedUnitValue.value(), 0.0);
        QVERIFY(!group.countedUnitValue.isActive());

        // A count at which the value is out of range moves it to its minimum.
        group.subCount.setValue(1);
        // The leaf holds on to a value outside its range and only reports itself invalid; the next
        // change of the count, from 1 to 2, is what corrects it.
        group.countedUnitValue.setValue(subsettings::countedUpperConstant * 2);
        QVERIFY(!group.countedUnitValue.isValid());
        group.subCount.setValue(2);
        QCOMPARE(group.countedUnitValue.value(), group.countedUnitValue.minimum());
    }

    // 2 * sqrt(unitValueA * k / scale * size); a zero scale or a negative argument keeps
    // the last value and leaves the leaf dirty.
    void derivedValueFailsWithoutARoot_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("computes");
        QTest::newRow("positive") << 4.0 << 0.9 << true;
        QTest::newRow("zero scale") << 0.0 << 0.9 << false;
        QTest::newRow("negative size") << 4.0 << -0.9 << false;
        QTest::newRow("negative scale") << -4.0 << 0.9 << false;
    }
    void derivedValueFailsWithoutARoot()
    {
        QFETCH(double, scale);
        QFETCH(double, size);
        QFETCH(bool, computes);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = firstScan(config);
        ScanSubSettings& group = subSettingsOf(scan);
        auto* probe = static_cast<ProbeNode*>(scan->probeRef().target());
        // The frequency is the scale of the formula and the element size its size.
        probeLeaf(probe, ProbeDefinitions::Frequency)->setValue(5.0);
        probeLeaf(probe, ProbeDefinitions::ElementSizePrimary)->setValue(0.5);
        // Reading computes the value, so the leaf now has a last good result that the failing rows
        // must keep.
        const double before = group.derivedValue.value();
        QCOMPARE(before, 2.0 * std::sqrt(subsettings::unitValueAInitial * subsettings::derivedFactor / 5.0 * 0.5));

        probeLeaf(probe, ProbeDefinitions::Frequency)->setValue(scale);
        probeLeaf(probe, ProbeDefinitions::ElementSizePrimary)->setValue(size);
        // Asked before value(), since reading recomputes the leaf and clears the flag when that
        // succeeds.
        QVERIFY(group.derivedValue.isDirty());
        const double after = group.derivedValue.value();
        if (computes) {
            // For 4.0 and 0.9 the quotient size / scale is 0.225 against 0.1 before, so the result
            // grows by a factor of 1.5 and a stale one would show.
            QCOMPARE(after, 2.0 * std::sqrt(subsettings::unitValueAInitial * subsettings::derivedFactor / scale * size));
            QVERIFY(!group.derivedValue.isDirty());
        } else {
            // The read answers the old number without an exception; the flag is what tells that it
            // is not current.
            QCOMPARE(after, before);
            QVERIFY(group.derivedValue.isDirty());
        }
    }

    void derivedValueFollowsUnitValueA()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = firstScan(config);
        ScanSubSettings& group = subSettingsOf(scan);
        auto* probe = static_cast<ProbeNode*>(scan->probeRef().target());
        probeLeaf(probe, ProbeDefinitions::Frequency)->setValue(2.0);
        probeLeaf(probe, ProbeDefinitions::ElementSizePrimary)->setValue(1.0);
        group.unitValueA.setValue(8.0);
        QCOMPARE(group.derivedValue.value(), 2.0 * std::sqrt(8.0 * subsettings::derivedFactor / 2.0));
    }

    // Refused while on when the second probe's element size applies and is 0: with one
    // message, or without one for a null message.
    void switchRefusedForASizelessSecondProbe()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = firstScan(config);
        ScanSubSettings& group = subSettingsOf(scan);
        auto* second = static_cast<ProbeNode*>(scan->secondProbeRef().target());
        QVERIFY(second);
        probeLeaf(second, ProbeDefinitions::ElementSizePrimary)->setValue(0.0);
        // Empty but not null: checkRange() takes this as a request for text, while a null string
        // asks for none.
        QString message = QStringLiteral("");
        // The size is 0 already but the switch is still off, so the check passes with 2; a refusal
        // gives 0.
        QCOMPARE(group.subSwitch.checkRange(message), 2);
        group.subSwitch.setValue(true);
        // The refusal depends on the leaf being active; where it is not, there is nothing to check
        // and the test ends as skipped.
        if (!second->definition(ProbeDefinitions::ElementSizePrimary)->isActive())
            QSKIP("the probe's element size does not apply");
        QCOMPARE(group.subSwitch.checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        QCOMPARE(message.count(QStringLiteral("element size")), 1);
        QString none;
        QCOMPARE(group.subSwitch.checkRange(none), 0);
        QVERIFY(none.isNull());
        // The switch stays on: a size above 0 alone must lift the refusal, and a passing check
        // leaves the string empty.
        probeLeaf(second, ProbeDefinitions::ElementSizePrimary)->setValue(0.5);
        QString again;
        QCOMPARE(group.subSwitch.checkRange(again), 2);
        QVERIFY(again.isEmpty());
    }

    void probeCopyFollowsTheWedgeUsage()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanSubSettings& group = subSettingsOf(firstScan(config));
        group.wedgeUsage()->setValue(1);
        QCOMPARE(group.probeCopyValue.maximum(), subsettings::probeCopyMaximum);
        QVERIFY(group.probeCopyValue.setValue(7.0));
        group.wedgeUsage()->setValue(0);
        QCOMPARE(group.probeCopyValue.value(), group.probeCopyValue.defaultValue());
        // At usage 0 the maximum falls to 0 and valuePermitted() answers false, even with the
        // default just restored.
        QCOMPARE(group.probeCopyValue.maximum(), 0.0);
        QVERIFY(!group.probeCopyValue.valuePermitted());
    }

    // A saved scan reads back with its members.
    void membersReadBack()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanSubSettings& group = subSettingsOf(firstScan(config));
        group.plainValueA.setValue(12.5);
        group.subCount.setValue(4);
        XmlContext context;
        const QDomElement element = group.toXml(context);
        // Overwritten before reading, so that 12.5 and 4 can only come from the element.
        group.plainValueA.setValue(0.0);
        group.subCount.setValue(0);
        group.fromXml(element);
        QCOMPARE(group.plainValueA.value(), 12.5);
        QCOMPARE(group.subCount.value(), 4);
        // Reading must not append a second set of list elements to the three already there.
        QCOMPARE(group.elementList.childCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestScanSubSettings)
#include "tst_scansubsettings.moc"
