// The definitions laid over the members of a scan's three settings groups and over the
// scan's own children: every placed member answers its row, the rows keep the rules of
// their classes, and the computed texts follow their node.
#include "model/config/scanextentnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scansubsettings.h"
#include "model/config/thirdrangenode.h"
#include "model/definitions/scansettingsdefinitions.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;

Q_DECLARE_METATYPE(const DefinitionTable*)

namespace {

ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

Param* groupOf(ScanNode* scan, const DefinitionTable* table)
{
    if (table == &ScanExtentDefinitions::table)
        return scan->child(19);
    if (table == &ThirdRangeDefinitions::table)
        return scan->child(88);
    return scan->child(18);
}

} // namespace

class TestScanSettingsDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // Each group's members, at their places, are of their rows' classes.
    void membersCarryTheirRows_data()
    {
        QTest::addColumn<const DefinitionTable*>("table");
        QTest::addColumn<int>("memberCount");
        QTest::newRow("extent") << &ScanExtentDefinitions::table << 16;
        QTest::newRow("third range") << &ThirdRangeDefinitions::table << 14;
        QTest::newRow("sub-settings") << &SubSettingsDefinitions::table << 18;
    }
    void membersCarryTheirRows()
    {
        QFETCH(const DefinitionTable*, table);
        QFETCH(int, memberCount);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        const QList<Param*> members = groupOf(firstScan(config), table)->children();
        QCOMPARE(members.size(), memberCount);
        for (int i = 0; i < table->placementCount; ++i) {
            const DefinitionPlacement& placement = table->placements[i];
            const Param* member = members.at(placement.place - 1);
            QCOMPARE(member->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(member->className(), QString::fromLatin1(table->row(placement.row).className));
            QVERIFY(member->typeName().endsWith(member->className() + member->typeName().right(1)));
        }
    }

    // What single members answer: their flag words and decimals, and the defaults the
    // groups' constructors agree with.
    void memberAnswers_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("decimals");
        QTest::newRow("extent mode") << 19 << "extentMode" << 0x6 << -1;
        QTest::newRow("first multiple") << 19 << "firstMultiple" << 0x6 << -1;
        QTest::newRow("constant A") << 19 << "constantA" << 0x26 << -1;
        QTest::newRow("selected extent") << 19 << "selectedExtent" << 0x46 << -1;
        QTest::newRow("extent choice") << 19 << "extentChoice" << 0x26 << -1;
        QTest::newRow("forced flag") << 88 << "forcedFlag" << 0x6 << -1;
        QTest::newRow("flag B") << 88 << "flagB" << 0x1e << -1;
        QTest::newRow("level B") << 88 << "levelB" << 0x26 << 4;
        QTest::newRow("sub switch") << 18 << "subSwitch" << 0x6 << -1;
        QTest::newRow("unit value A") << 18 << "unitValueA" << 0x6 << 3;
        QTest::newRow("unit value B") << 18 << "unitValueB" << 0x6 << 4;
        QTest::newRow("linked unit value") << 18 << "linkedUnitValue" << 0x2f << 1;
        QTest::newRow("switched value") << 18 << "switchedValue" << 0x16 << -1;
        QTest::newRow("switched flag B") << 18 << "switchedFlagB" << 0x5e << -1;
    }
    void memberAnswers()
    {
        QFETCH(int, group);
        QFETCH(QString, member);
        QFETCH(int, flags);
        QFETCH(int, decimals);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* leaf = dynamic_cast<Leaf*>(firstScan(config)->child(group)->child(member));
        QVERIFY(leaf);
        QCOMPARE(int(leaf->flags()), flags);
        if (decimals >= 0)
            QCOMPARE(leaf->decimals(), decimals);
        QString message = QStringLiteral("");
        QVERIFY2(leaf->checkRange(message) == 2, qPrintable(message));
    }

    // Only the extent's selected value has the flag bit 64; only the second level
    // overrides the decimals of the third range's members.
    void flagsAndDecimalsSingleOut()
    {
        for (int i = 0; i < ScanExtentDefinitions::RowCount; ++i) {
            const DefinitionRow& row = ScanExtentDefinitions::table.row(i);
            QCOMPARE((row.flagWord & 0x40) != 0, i == ScanExtentDefinitions::DerivedValue);
        }
        for (int i = 0; i < ThirdRangeDefinitions::RowCount; ++i)
            QCOMPARE(ThirdRangeDefinitions::table.row(i).overrides(DecimalsMember), i == ThirdRangeDefinitions::Value3);
    }

    // The two multiples are named with the display text of the extent's mode and their
    // multiple; their descriptions use different words.
    void multiplesNameTheirModeAndNumber()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* extent = firstScan(config)->childAs<ScanExtentNode>(19);
        const QString first = extent->firstMultiple.longLabel();
        const QString second = extent->secondMultiple.shortLabel();
        QVERIFY(first.contains(extent->extentMode.displayText()));
        QVERIFY(first.endsWith(QLatin1Char('1')));
        QVERIFY(second.endsWith(QLatin1Char('2')));
        QCOMPARE(extent->firstMultiple.label(), first);
        QVERIFY(extent->firstMultiple.infoText() != extent->secondMultiple.infoText());
        QVERIFY(extent->firstMultiple.infoText().contains(QStringLiteral("single")));
        ParamSys::discardPending();
    }

    // One class for two members: the same texts, limits and type name.
    void twinsAnswerAlike()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* extent = firstScan(config)->childAs<ScanExtentNode>(19);
        QCOMPARE(extent->boundedA.longLabel(), extent->boundedB.longLabel());
        QCOMPARE(extent->boundedA.infoText(), extent->boundedB.infoText());
        QCOMPARE(extent->boundedA.minimum(), extent->boundedB.minimum());
        QCOMPARE(extent->boundedA.maximum(), extent->boundedB.maximum());
        QCOMPARE(extent->boundedA.typeName(), extent->boundedB.typeName());
        auto* range = firstScan(config)->childAs<ThirdRangeNode>(88);
        QCOMPARE(range->limitA.defaultValue(), range->limitB.defaultValue());
        QVERIFY(range->limitA.className() != range->limitB.className());
    }

    // A member with a row of names only answers its base's texts, flags and limits.
    void namesOnlyKeepTheBase()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param owner(config, QStringLiteral("plainOwner"));
        BoolValueLeaf plain(&owner, QStringLiteral("heapFlag"), false);
        auto* range = firstScan(config)->childAs<ThirdRangeNode>(88);
        BoolValueLeaf* defined = range->heapFlag.get();
        QVERIFY(defined->className() != plain.className());
        QCOMPARE(defined->label(), plain.label());
        QCOMPARE(defined->infoText(), plain.infoText());
        QCOMPARE(defined->noteText(), plain.noteText());
        QCOMPARE(defined->flags(), plain.flags());
        QCOMPARE(defined->maximum(), plain.maximum());
        QCOMPARE(defined->version(), plain.version());
    }

    // The switched count's range; the ranged value starting at 0; the second switch
    // answers the first as it is now.
    void subSettingsRows()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* group = firstScan(config)->childAs<ScanSubSettings>(18);
        QCOMPARE(group->switchedIntA.defaultValue(), 2);
        QCOMPARE(group->switchedIntA.minimum(), 0);
        QCOMPARE(group->switchedIntA.maximum(), 3);
        QCOMPARE(group->switchedIntA.step(), 1);
        QCOMPARE(group->switchedIntA.value(), 2);
        QCOMPARE(group->unitValueB.defaultValue(), 0.0);
        QCOMPARE(group->switchedFlagA.firstSwitchValue(), group->subSwitch.value());
        group->subSwitch.setValue(!group->subSwitch.value());
        QCOMPARE(group->switchedFlagA.firstSwitchValue(), group->subSwitch.value());
        group->subSwitch.setValue(!group->subSwitch.value());
        QCOMPARE(group->switchedFlagA.firstSwitchValue(), group->subSwitch.value());
        ParamSys::discardPending();
    }

    // The scan's own children of this family: the text accepts every text, the empty one
    // too; the flag words.
    void scanChildren()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* text = scan->childAs<ExtentTextLeaf>(23);
        QVERIFY(text->accepts(QString()));
        QVERIFY(text->accepts(QStringLiteral("anything at all")));
        QCOMPARE(int(text->flags()), 0x2);
        QCOMPARE(int(scan->child(35)->flags()), 0x2);
        QCOMPARE(int(scan->child(32)->flags()), 0x46);
        auto* end = scan->childAs<DoubleLeaf>(35);
        QString message = QStringLiteral("");
        QCOMPARE(end->checkRange(message), 2);
        QVERIFY(end->minimum() < 0.0 && end->maximum() > 2.0 * 10000.0);
    }
};

QTEST_GUILESS_MAIN(TestScanSettingsDefinitions)
#include "tst_scansettingsdefinitions.moc"
