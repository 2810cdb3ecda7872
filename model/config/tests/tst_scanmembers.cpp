/*
 * Exercises the value set, value group, extent node and third range below a scan by changing one
 * leaf and reading the leaves that follow it. A test makes its own configuration through the
 * fixture, reaches the node by its child number on the scan, and holds a ParamSysLocker while it
 * writes. Followers are expected to answer at once, inside the same locker, so most checks need no
 * commit. Tests that depend on a commit close the locker's scope first and read afterwards. The
 * rest drop their changes with discardPending() before the locker goes.
 */
#include "model/config/axisgroup.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scansubnodes.h"
#include "model/document/tests/documentfixture.h"
#include "param/leafholder.h"
#include "param/xmlcontext.h"

#include <limits>

using namespace documenttest;

namespace {

// Relies on a new configuration coming with one scan already in its list, since first() must not
// be called on an empty list.
ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

// Takes a locker of its own, so it can be called inside a caller's locker, as scanOn does, or with
// none held, as firstLimitIsASettingTime does.
ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// A new scan of the given kind on a part of the given shape.
ScanNode* scanOn(ConfigNode* config, int kind, int shape)
{
    ParamSysLocker locker;
    // The shape is set before the scan is made, so the new scan is built on a part that already
    // has it and its defaults start from that shape.
    config->part()->shape()->setValue(PartEnum(shape));
    return addScan(config, kind);
}

// Gives the scan's probe a wedge of kind 1 (rotated) or 0.
void setWedgeKind(ScanNode* scan, bool rotated)
{
    ParamSysLocker locker;
    // Needs a probe reference that resolves and a probe with at least one wedge; neither is tested
    // here. extentModeValidity therefore calls this for scans of kind 0 and 1 only.
    WedgeList* wedges = scan->probeRef().typedTarget()->wedgeList();
    wedges->changeElementType(wedges->first(), rotated ? RotatedWedge::staticClassName()
                                                       : ProbeSizedWedge::staticClassName());
}

// Lists the items in child order, for either owner type. A child of another class stays in the
// list as a null pointer, so sizes and indexes still match the children. The list is a snapshot:
// after appendElement it has to be taken again to see the new item.
template <typename Owner>
QVector<ScanValueItem<Owner>*> itemsOf(Owner& node)
{
    QVector<ScanValueItem<Owner>*> items;
    for (Param* child : node.values.children())
        items << dynamic_cast<ScanValueItem<Owner>*>(child);
    return items;
}

// The unit is kept by the leaf's holder and not by the leaf, so this shows what a reader of the
// holder would see. The cast is unchecked and relies on a double leaf having a LeafHolder<double>.
int unitOf(const DoubleLeaf& leaf)
{
    return static_cast<LeafHolder<double>*>(leaf.holder())->unit();
}

} // namespace

// The slots share no state: each starts from addFile() and leaves nothing for the next one. Where
// discardPending() ends a slot it must stay ahead of the closing brace, because the locker commits
// what is still pending when its scope ends.
class TestScanMembers : public Fixture
{
    Q_OBJECT

private slots:
    // --- the value set -------------------------------------------------------------------------

    void newValueSet()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& set = *scan->childAs<ScanValueSet>(81);
        QCOMPARE(set.scan(), scan);
        QStringList keys;
        // Collects names in child order, so the comparison below fails on a renamed child as well
        // as on one that was moved, added or dropped.
        for (Param* child : set.children())
            keys << child->objectName();
        QCOMPARE(keys, QStringList({"enabled", "followFlag1", "followFlag2", "flag", "level", "activeCount", "unitMode",
                                    "values", "link", "lastFlag"}));
        const auto items = itemsOf(set);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->typeTag(), QStringLiteral("model::ScanValueItem"));
        QCOMPARE(items[0]->value.itemIndex(), 0);
        // The active count may be larger than the number of items: here it is 2 with a single
        // item, and index 0 is below 2, so that item is offered.
        QCOMPARE(set.activeCount.value(), 2);
        QCOMPARE(set.unitMode.value(), 0);
        QVERIFY(items[0]->value.isSelfActive());
        QCOMPARE(unitOf(items[0]->value), int(LogRatio));
        QCOMPARE(set.level.minimum(), 0.0);

        // Any mode but 0 shows the values as a ratio; the value stays.
        const double before = items[0]->value.value();
        set.unitMode.setValue(1);
        QCOMPARE(unitOf(items[0]->value), int(Ratio));
        QCOMPARE(items[0]->value.value(), before);

        // An item whose index is not below the active count is not offered.
        set.values.appendElement();
        // The items are listed again because the earlier list was taken before the append and
        // still holds one entry. The new item gets the next index, 1.
        QCOMPARE(itemsOf(set)[1]->value.itemIndex(), 1);
        // With a count of 1, index 0 is still below it and index 1 is not, so the second item
        // drops out while it stays in the list.
        set.activeCount.setValue(1);
        QVERIFY(items[0]->value.isSelfActive());
        QVERIFY(!itemsOf(set)[1]->value.isSelfActive());
        ParamSys::discardPending();
    }

    void valueSetFollowsTheScanSettings_data()
    {
        QTest::addColumn<int>("scanMode");
        QTest::addColumn<int>("averaging");
        QTest::addColumn<bool>("enabled");
        // This is the one row that leaves the flag set. The next two rows move a single setting
        // away from 1 and the last moves both, which shows that either one is enough to clear it.
        QTest::newRow("both 1") << 1 << 1 << true;
        QTest::newRow("scan mode 2") << 2 << 1 << false;
        QTest::newRow("averaging 4") << 1 << 4 << false;
        QTest::newRow("neither") << 3 << 0 << false;
    }
    void valueSetFollowsTheScanSettings()
    {
        QFETCH(int, scanMode);
        QFETCH(int, averaging);
        QFETCH(bool, enabled);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& set = *scan->childAs<ScanValueSet>(81);
        // The flag is turned on first, so a false result below means that the settings cleared it
        // and not that it had never been set.
        QVERIFY(set.enabled.setValue(true));
        QVERIFY(set.followFlag1.isSelfActive());
        // Entry 1 of the enabling settings takes the averaging and entry 0 the scan mode; swapping
        // the indexes would swap the meaning of the data columns.
        scan->enablingSettings()[1]->setValue(averaging);
        scan->enablingSettings()[0]->setValue(scanMode);
        QCOMPARE(set.enabled.value(), enabled);
        // What follows the flag is offered with it.
        for (Param* follower : std::initializer_list<Param*>{&set.followFlag1, &set.followFlag2, &set.activeCount,
                                                             &set.unitMode, &set.lastFlag})
            QCOMPARE(follower->isSelfActive(), enabled);
        // The item's value answers through its mark and not through being offered, so it is
        // checked apart from the followers above.
        QCOMPARE(itemsOf(set)[0]->value.isMarked(), enabled);
        ParamSys::discardPending();
    }

    // A node whose link holds 0 is accepted without further test; any other link leaves
    // the decision to the node's own test.
    void linkDecidesTheStatus()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& set = *scan->childAs<ScanValueSet>(81);
        auto& group = *scan->childAs<ScanValueGroup>(82);
        auto& range = *scan->childAs<ThirdRangeNode>(88);
        // The three node types keep the same rule for their links, so they are tested in one loop
        // through their common base. A new link holds 0, which is why the first check in the loop
        // needs no setup.
        const QVector<std::pair<Param*, LinkedLeaf*>> nodes = {
            {&set, set.link.get()}, {&group, group.link.get()}, {&range, range.linkedState.get()}};
        for (const auto& [node, link] : nodes) {
            QString message;
            // Mode 2 means accepted and mode 1 means undecided. Setting the link to 3, a value
            // other than 0, moves the same node from the first to the second.
            QCOMPARE(node->validityMode(message), 2);
            QVERIFY(link->setValue(LinkedLeaf::Value(3)));
            QCOMPARE(node->validityMode(message), 1);
        }
        ParamSys::discardPending();
    }

    // A link leaf that goes without a parent, or outside a scan, has nothing to detach
    // from: it must not throw out of its destructor.
    void linkWithoutScanGoesQuietly()
    {
        ParamSysLocker locker(false);
        // First case: the link never had a parent at all.
        delete new ScanValueLink(nullptr, QStringLiteral("link"));
        Param holder(nullptr, QStringLiteral("holder"));
        auto* set = new ScanValueSet(&holder, QStringLiteral("valueSet"));
        // release() takes the link out of the set's smart pointer, so the delete below is the only
        // one. Clearing the parent before deleting gives the case of a link that had a set and
        // lost it.
        auto* link = set->link.release();
        link->setParent(nullptr);
        delete link;
        // Third case: the link still has its set as parent when it goes, but there is no scan
        // above that set.
        delete new ScanValueLink(set, QStringLiteral("second"));
        // A parent that is not a scan gives a null scan, whereas a set with no parent at all
        // throws, as the loose set below shows. Callers have to expect both answers.
        QCOMPARE(set->scan(), nullptr);
        delete set;
        ScanValueSet loose(nullptr, QStringLiteral("loose"));
        QVERIFY_EXCEPTION_THROWN(loose.scan(), Exception);
        // The level's maximum comes from the scan's axis, so asking for it without a scan throws
        // as well and gives no made-up limit.
        QVERIFY_EXCEPTION_THROWN(loose.level.maximum(), Exception);
        ParamSys::discardPending();
    }

    // --- the value group -----------------------------------------------------------------------

    void newValueGroup()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& group = *firstScan(config)->childAs<ScanValueGroup>(82);
        QStringList keys;
        for (Param* child : group.children())
            keys << child->objectName();
        // The order is checked together with the names, so a child inserted in the middle fails
        // here even when all the old names are still present.
        QCOMPARE(keys, QStringList({"enabled", "followFlag1", "flag", "level", "groupValue1", "groupValue2",
                                    "groupValue3", "groupValue4", "derivedValue", "groupMode", "groupValue5",
                                    "linkedValue", "groupValue6", "activeCount", "unitMode", "values", "link",
                                    "lastFlag"}));
        // A new group has three items against an active count of 2, so indexes 0 and 1 are offered
        // and index 2 exists without being offered.
        const auto items = itemsOf(group);
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items[i]->typeTag(), QStringLiteral("model::ScanValueGroupItem"));
            QCOMPARE(items[i]->value.itemIndex(), i);
            QCOMPARE(items[i]->value.isSelfActive(), i < 2);
            QCOMPARE(unitOf(items[i]->value), int(LogRatio));
        }
        QCOMPARE(group.activeCount.value(), 2);
        QCOMPARE(group.unitMode.value(), 0);
        // The derived value is the share of the wall that groupValue1 names.
        const double wall = config->part()->thickness()->value();
        QCOMPARE(group.derivedValue.value(), wall);
        // The value is a percentage of the wall: 50 gives wall × 50 / 100, half the thickness, and
        // the whole wall read just before is the share of a new group.
        group.groupValue1.setValue(50.0);
        QCOMPARE(group.derivedValue.value(), wall / 2);
        ParamSys::discardPending();
    }

    // Mode 2 mirrors the linked value: its value becomes every item's, its limits theirs;
    // leaving mode 2 goes back to the fixed default and limits. Mode 1 only changes the unit.
    void unitModeSwitches()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& group = *firstScan(config)->childAs<ScanValueGroup>(82);
        const auto items = itemsOf(group);
        // Set before any switch, so that 7.5 can be told from the items' own values when mode 2
        // copies it into them.
        group.linkedValue.setValue(7.5);

        // Mode 1 must leave the numbers alone, so each item is compared with the initial value for
        // its own index and not with one shared number.
        group.unitMode.setValue(1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(unitOf(items[i]->value), int(Ratio));
            QCOMPARE(items[i]->value.value(), ScanValueGroup::itemInitial(i));
        }
        // Entering mode 2 overwrites the values of all three items, including the third, which is
        // not offered with an active count of 2.
        group.unitMode.setValue(2);
        for (auto* item : items) {
            QCOMPARE(unitOf(item->value), int(LengthMm));
            QCOMPARE(item->value.value(), 7.5);
            QCOMPARE(item->value.minimum(), group.linkedValue.minimum());
            QCOMPARE(item->value.maximum(), group.linkedValue.maximum());
        }
        // The way back does not recover the values from before mode 2: each item gets the one
        // fixed default, not its itemInitial(i).
        group.unitMode.setValue(0);
        for (auto* item : items) {
            QCOMPARE(unitOf(item->value), int(LogRatio));
            QCOMPARE(item->value.value(), ScanValueGroup::itemDefaultValue);
            QCOMPARE(item->value.minimum(), 1.0);
            QCOMPARE(item->value.maximum(), ScanValueGroup::itemMaximumValue);
        }
        ParamSys::discardPending();
    }

    // Protection shows in isActive() and not in isEnabled(): the protected group still counts as
    // enabled. Code that wants to know whether the group takes part has to ask isActive().
    void protectedGroupIsInactive()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& group = *firstScan(config)->childAs<ScanValueGroup>(82);
        QVERIFY(group.isActive());
        group.setProtectionMode(Param::Protected);
        QVERIFY(group.isEnabled());
        QVERIFY(!group.isActive());
        // Lifts the protection without another call of setProtectionMode(), and the group is
        // active again at once.
        group.unprotectForTransaction();
        QVERIFY(group.isActive());
        group.setProtectionMode(Param::InheritProtection);
        QVERIFY(group.isActive());
        ParamSys::discardPending();
    }

    // Items are read back by their stored class name (only offered values are stored).
    void storedItemsReadBack()
    {
        ConfigNode* config = addFile()->config();
        {
            // The changes sit in a scope of their own so that they are committed before the
            // configuration is written as XML below.
            ParamSysLocker locker(false);
            auto& group = *firstScan(config)->childAs<ScanValueGroup>(82);
            group.enabled.setValue(true);
            // The count is raised to 4 so that the fourth item, index 3, is offered. With the
            // initial count of 2 its value would not be written and 4.25 could not come back.
            group.activeCount.setValue(4);
            auto* added = dynamic_cast<ScanValueItem<ScanValueGroup>*>(group.values.appendElement());
            QVERIFY(added);
            added->value.setValue(4.25);
            // The value set gets a second item too, so that both owner types of the item template
            // go through the stored class names.
            firstScan(config)->childAs<ScanValueSet>(81)->values.appendElement();
        }
        const QByteArray whole = XmlContext(config, XmlContext::Persistent).text();
        ConfigNode* fresh = addFile()->config();
        XmlContext read;
        read.setContent(whole);
        read.restore(fresh);
        ParamSysLocker locker;
        auto& group = *firstScan(fresh)->childAs<ScanValueGroup>(82);
        const auto items = itemsOf(group);
        QCOMPARE(items.size(), 4);
        // itemsOf keeps a null for an item of another class, so this checks that the stored name
        // led back to the right class before the item is used.
        QVERIFY(items[3]);
        QCOMPARE(items[3]->value.itemIndex(), 3);
        QCOMPARE(items[3]->value.value(), 4.25);
        QCOMPARE(group.activeCount.value(), 4);
        QCOMPARE(itemsOf(*firstScan(fresh)->childAs<ScanValueSet>(81)).size(), 2);
    }

    // --- the extent node -----------------------------------------------------------------------

    void extentModeDefault_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("mode");
        // Twelve rows: the default is 1 for kinds 0 and 1 on a part whose shape is not 0, and 2
        // otherwise. Kind 1 on shape 2 gives 1, while kind 1 on shape 0 and kind 2 on shape 2 both
        // give 2.
        for (int kind = 0; kind <= 3; ++kind)
            for (int shape = 0; shape <= 2; ++shape)
                QTest::addRow("kind %d, shape %d", kind, shape) << kind << shape << (kind <= 1 && shape != 0 ? 1 : 2);
    }
    void extentModeDefault()
    {
        QFETCH(int, kind);
        QFETCH(int, shape);
        QFETCH(int, mode);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& extent = *scanOn(config, kind, shape)->childAs<ScanExtentNode>(19);
        QCOMPARE(extent.extentMode.value(), mode);
        // The default is checked next to the value because a refused mode falls back to the
        // default later on; a right value with a wrong default would break that repair.
        QCOMPARE(extent.extentMode.defaultValue(), mode);
        ParamSys::discardPending();
    }

    // 0 needs a wedge of another kind than 1, 1 a wedge of kind 1, 2 a curved part and a
    // scan of kind 0 or 1. The mode a scan falls back to is never refused.
    void extentModeValidity_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0, wedge of kind 0") << 0 << 0 << false << 0 << true;
        QTest::newRow("0, wedge of kind 1") << 0 << 1 << true << 0 << false;
        // Refused because the default here is 2, for kind 0 on shape 0, so mode 1 gets no
        // exemption and lacks its rotated wedge.
        QTest::newRow("1, wedge of kind 0") << 0 << 0 << false << 1 << false;
        QTest::newRow("1, wedge of kind 1") << 0 << 0 << true << 1 << true;
        // The same mode and wedge as two rows above, but shape 2 makes 1 the default for kind 0,
        // and that alone gets it accepted.
        QTest::newRow("1, the default, wedge of kind 0") << 0 << 2 << false << 1 << true;
        QTest::newRow("2, kind 0 curved") << 0 << 1 << false << 2 << true;
        // A flat part does not meet the condition for mode 2; it passes only because 2 is the
        // default on shape 0. The next row does the same through the kind.
        QTest::newRow("2, the default, flat") << 0 << 0 << false << 2 << true;
        QTest::newRow("2, the default, kind 2") << 2 << 1 << false << 2 << true;
        QTest::newRow("outside the modes") << 0 << 1 << false << 3 << false;
    }
    void extentModeValidity()
    {
        QFETCH(int, kind);
        QFETCH(int, shape);
        QFETCH(bool, rotated);
        QFETCH(int, mode);
        QFETCH(bool, valid);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOn(config, kind, shape);
        if (kind <= 1)
            setWedgeKind(scan, rotated);
        auto& extent = *scan->childAs<ScanExtentNode>(19);
        extent.extentMode.setValue(mode);
        // An empty string that is not null asks for a message, a null one asks for none. Passing a
        // plain QString here would leave it empty for refused modes too.
        QString message = QStringLiteral("");
        QCOMPARE(extent.extentMode.validate(message), valid);
        QCOMPARE(message.isEmpty(), valid);
        // A null collector gets no message.
        QString none;
        extent.extentMode.validate(none);
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // An invalid mode goes back to its default at the next change of a source, and the
    // choice 3 becomes 2.
    void invalidExtentModeIsRepaired()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOn(config, 0, 1);
        setWedgeKind(scan, true);
        auto& extent = *scan->childAs<ScanExtentNode>(19);
        QCOMPARE(extent.extentMode.value(), 1);
        // 0 is refused while the wedge is of kind 1.
        extent.extentMode.setValue(0);
        // The choice 3 is accepted and kept for now. Neither this nor the refused mode is repaired
        // when it is set, as the next check shows for the mode.
        extent.extentChoice->setValue(LinkedLeaf::Value(3));
        QVERIFY(!extent.extentMode.isValid());
        // Goes from one curved shape to another, so the default stays 1. The change matters only
        // as a notice from a source, which starts the repair.
        config->part()->shape()->setValue(PartEnum(2));
        QCOMPARE(extent.extentMode.value(), 1);
        QVERIFY(extent.extentMode.isValid());
        QCOMPARE(int(extent.extentChoice->value()), 2);
        ParamSys::discardPending();
    }

    void selectedExtentFollowsTheMode()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& extent = *scanOn(config, 0, 1)->childAs<ScanExtentNode>(19);
        DoubleLeaf* wall = config->part()->thickness();
        // Mode 0 takes the first multiple as it is, mode 1 the part's wall, and mode 2 the second
        // multiple times secondScale. Each mode's source is checked in turn.
        extent.extentMode.setValue(0);
        extent.firstMultiple.setValue(12.0);
        QCOMPARE(extent.selectedExtent.value(), 12.0);
        extent.firstMultiple.setValue(14.0);
        QCOMPARE(extent.selectedExtent.value(), 14.0);
        extent.extentMode.setValue(1);
        QCOMPARE(extent.selectedExtent.value(), wall->value());
        // The wall is changed while mode 1 is in force, so the selected extent has to follow the
        // part and not keep a copy from the switch.
        wall->setValue(wall->value() / 2);
        QCOMPARE(extent.selectedExtent.value(), wall->value());
        extent.extentMode.setValue(2);
        extent.secondMultiple.setValue(0.25);
        QCOMPARE(extent.selectedExtent.value(), 0.25 * extent::secondScale);
        // The choice answers the second multiple for any value but 0.
        QCOMPARE(extent.extentChoice->chosenValue(), extent.firstMultiple.value());
        extent.extentChoice->setValue(LinkedLeaf::Value(1));
        // The chosen value is the bare multiple, 0.25, while the selected extent above has it
        // multiplied by secondScale. The two are not interchangeable.
        QCOMPARE(extent.extentChoice->chosenValue(), 0.25);
        ParamSys::discardPending();
    }

    // With mode 2 on a qualifying part the multiples follow the wall: the second is twice
    // the first, and the wall is their limit.
    void multiplesFollowTheWall()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& extent = *scanOn(config, 0, 1)->childAs<ScanExtentNode>(19);
        const double wall = config->part()->thickness()->value();
        // Kind 0 on shape 1 starts in mode 1, where default and maximum are fixed constants. These
        // two checks have to come before mode 2 is set.
        QCOMPARE(extent.firstMultiple.defaultValue(), extent::multipleBase);
        QCOMPARE(extent.firstMultiple.maximum(), extent::multipleMaximum);
        extent.extentMode.setValue(2);
        QCOMPARE(extent.firstMultiple.defaultValue(), wall / extent::thicknessDivisor);
        QCOMPARE(extent.secondMultiple.defaultValue(), 2 * extent.firstMultiple.defaultValue());
        QCOMPARE(extent.secondMultiple.maximum(), wall);
        // A multiple beyond its limit goes back to its default at the next change.
        extent.secondMultiple.setValue(wall * 3);
        // The second multiple stands at three times the wall, beyond its limit, and is kept until
        // this change. It then takes the default for the new wall: 2 × 0.9 × wall /
        // thicknessDivisor.
        config->part()->thickness()->setValue(wall * 0.9);
        QCOMPARE(extent.secondMultiple.value(), 2 * 0.9 * wall / extent::thicknessDivisor);
        ParamSys::discardPending();
    }

    // Option 0 raises the lower limit of the bounded values and option 1 lowers it to 0. Two
    // values are carried through the switches, one that the higher limit refuses and one that it
    // allows.
    void boundedValuesFollowTheOption()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& extent = *scan->childAs<ScanExtentNode>(19);
        scan->optionLeaf().setValue(0);
        QCOMPARE(extent.boundedA.minimum(), extent::boundedLowLimit);
        // 0.0 is below the limit for option 0 but nothing happens yet. The next change is the one
        // to option 1, under which 0.0 is allowed, so it survives until the option goes back.
        extent.boundedA.setValue(0.0);
        extent.boundedB.setValue(0.5);
        scan->optionLeaf().setValue(1);
        QCOMPARE(extent.boundedA.minimum(), 0.0);
        QCOMPARE(extent.boundedA.value(), 0.0);
        scan->optionLeaf().setValue(0);
        QCOMPARE(extent.boundedA.value(), extent::boundedDefault);
        // Shows that going back to option 0 repairs only the value that is out of range; 0.5 is
        // within both limits and is left alone.
        QCOMPARE(extent.boundedB.value(), 0.5);
        ParamSys::discardPending();
    }

    // --- the axis group ------------------------------------------------------------------------

    // The set's level reaches as far as the scan's axis: the extent end's limit, or the
    // limit of the leaf the end follows by name. The third range's second limit too.
    void levelFollowsTheAxisReach()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& set = *scan->childAs<ScanValueSet>(81);
        auto& range = *scan->childAs<ThirdRangeNode>(88);
        auto& end = *scan->childAs<NamedSourceLeaf>(20);
        // While no name is given, the axis source is the extent end itself. The comparison is by
        // address, because another leaf with an equal maximum would pass a comparison by value.
        QCOMPARE(&AxisGroup(*scan).sourceLeaf(), static_cast<DoubleLeaf*>(&end));
        QCOMPARE(set.level.maximum(), end.maximum());
        QCOMPARE(range.limitB.maximum(), end.maximum());
        QCOMPARE(range.limitB.minimum(), 0.0);
        // The + 1 keeps the tried value above the maximum even if that maximum is 0.
        QVERIFY(!set.level.accepts(end.maximum() * 2 + 1));
        QVERIFY(set.level.accepts(0.0));

        // The part's wall, named from the extent end.
        DoubleLeaf* wall = config->part()->thickness();
        QVERIFY(end.setSourceName(wall->objectName()));
        DoubleLeaf* named = end.sourceLeaf();
        // Without this test a name that was not found would let the checks below compare the end
        // with itself and pass for the wrong reason.
        QVERIFY(named && named != &end);
        QCOMPARE(&AxisGroup(*scan).sourceLeaf(), named);
        QCOMPARE(set.level.maximum(), named->maximum());
        QCOMPARE(range.limitB.maximum(), named->maximum());
        ParamSys::discardPending();
    }

    // --- the third range -----------------------------------------------------------------------

    // The first limit runs from 0 to the inspection's setting limit of the scan's family
    // over the scan's velocity.
    void firstLimitIsASettingTime_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bound");
        // The second column picks the settings block of the inspection: kinds 0 and 1 share one
        // block, kinds 2 and 3 the other.
        QTest::newRow("kind 0") << 0 << true;
        QTest::newRow("kind 1") << 1 << true;
        QTest::newRow("kind 2") << 2 << false;
        QTest::newRow("kind 3") << 3 << false;
    }
    void firstLimitIsASettingTime()
    {
        QFETCH(int, kind);
        QFETCH(bool, bound);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = addScan(config, kind);
        ParamSysLocker locker(false);
        auto& range = *scan->childAs<ThirdRangeNode>(88);
        const double limit = config->inspection()->scanSettings()->block(bound)->settingLimit()->value();
        const double velocity = scan->velocity().value();
        // The limit is divided by the velocity, so a velocity of 0 would make the comparisons
        // below meaningless.
        QVERIFY(velocity > 0);
        QCOMPARE(range.limitA.minimum(), 0.0);
        QCOMPARE(range.limitA.maximum(), limit / velocity);
        QCOMPARE(settingTimeLimit(*scan), limit / velocity);
        // Half the limit is inside and twice the limit outside, which holds only while the setting
        // limit is above 0.
        QVERIFY(range.limitA.accepts(limit / velocity / 2));
        QVERIFY(!range.limitA.accepts(limit / velocity * 2));
        QVERIFY(!range.limitA.accepts(-1.0));
        ParamSys::discardPending();
    }

    // Setting the scan's switch to 2 takes the flag back by itself. Returning the switch to 0 does
    // not restore it but lets it be set again.
    void optionFlagFollowsTheScanSwitch()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto& range = *scan->childAs<ThirdRangeNode>(88);
        QVERIFY(range.optionFlag.setValue(true));
        scan->switchLeaf().setValue(2);
        QVERIFY(!range.optionFlag.value());
        scan->switchLeaf().setValue(0);
        QVERIFY(range.optionFlag.setValue(true));
        ParamSys::discardPending();
    }


    // A double member of the settings groups (sub-settings 18, extent 19, third range 88)
    // set past its upper limit: refused at the commit while the file validates; kept while
    // it does not (as when a file is loaded), and then invalid for the leaf and for the
    // holder that the views read.
    void outOfRangeMembers_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("validating");
        for (int group : {18, 19, 88}) {
            QTest::addRow("group %d, validating", group) << group << true;
            QTest::addRow("group %d, not validating", group) << group << false;
        }
    }
    void outOfRangeMembers()
    {
        QFETCH(int, group);
        QFETCH(bool, validating);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        {
            // The validation mode is committed in a scope of its own, so that it is in force
            // before the first out-of-range value is tried.
            ParamSysLocker locker(false);
            config->validationMode()->setValue(ConfigStateEnum(validating ? 1 : 0));
        }
        QCOMPARE(int(config->validationMode()->value()), validating ? 1 : 0);
        QList<Param*> members;
        {
            ParamSysLocker locker(true);
            members = scan->child(group)->children();
        }
        int tried = 0;
        for (Param* member : members) {
            auto* leaf = dynamic_cast<ValueLeaf<double>*>(member);
            double before = 0.0;
            double outside = 0.0;
            {
                ParamSysLocker locker(true);
                // Skips children that are not double leaves, leaves whose value is computed, and
                // limits above 1.0e6, which are too wide to count as limits here. The locker is
                // held because the maximum may be read through other nodes.
                if (!leaf || leaf->attribute() == Leaf::DerivedAttribute || leaf->maximum() > 1.0e6)
                    continue;
                before = leaf->value();
                // The limit plus 1000 is above it for any limit that was not skipped, whatever its
                // scale or sign.
                outside = leaf->maximum() + 1000.0;
            }
            {
                // The end of this scope is the commit, where a validating file refuses the value.
                // Reading inside the scope would see the new value in both modes.
                ParamSysLocker locker(false);
                // A leaf that does not take the value at all has nothing to test at the commit, so
                // it is passed over without being counted.
                if (!leaf->setValue(outside))
                    continue;
            }
            ++tried;
            ParamSysLocker locker(true);
            const QByteArray name = leaf->path().toUtf8();
            // An exact comparison is right here: the leaf holds either the untouched old number or
            // the very number that was assigned.
            QVERIFY2(leaf->value() == (validating ? before : outside), name.constData());
            QVERIFY2(leaf->isValid() == validating, name.constData());
            QVERIFY2(leaf->holder()->isValid() == validating, name.constData());
        }
        // So many members can be skipped that the loop could pass without a single check; this
        // makes sure at least one was tried in the group.
        QVERIFY(tried > 0);
    }
};

// Runs the slots with a QCoreApplication and no display. The .moc file has to be included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScanMembers)
#include "tst_scanmembers.moc"
