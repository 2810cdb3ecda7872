// The members of the scan classes that carry a definition of their own: each is built
// under its row's class with the row's constants, and the range start keeps its range
// scan's rules under its definition.
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/scanvariantc.h"
#include "model/definitions/scanvariantdefinitions.h"
#include "scantestsupport.h"

using namespace documenttest;
using namespace scantest;

Q_DECLARE_METATYPE(const DefinitionTable*)

class TestScanMemberDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // Every placed member of the scan's table is of its row's class; the member named
    // answers its row's flag word, decimals and labels.
    void membersCarryTheirDefinitions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<const DefinitionTable*>("table");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("oneLabel");
        QTest::newRow("kind-1 second option") << 1 << &KindOneScanDefinitions::table << "secondaryOption" << 0x6 << -1
                                              << false;
        QTest::newRow("range start") << 0 << &RangeScanDefinitions::table << "beamStart" << 0x6 << -1 << true;
        QTest::newRow("window switch") << 3 << &PitchCatchDefinitions::table << "windowEnabled" << 0x57 << -1 << true;
        QTest::newRow("first beam distance") << 3 << &PitchCatchDefinitions::table << "firstBeamDistance" << -1 << 2
                                             << false;
    }
    void membersCarryTheirDefinitions()
    {
        QFETCH(int, kind);
        QFETCH(const DefinitionTable*, table);
        QFETCH(QString, member);
        QFETCH(int, flags);
        QFETCH(int, decimals);
        QFETCH(bool, oneLabel);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        Param* entry = kind == 0 ? config->scans()->children().first() : addScan(config, kind)->entry();
        for (int i = 0; i < table->placementCount; ++i) {
            const DefinitionPlacement& placement = table->placements[i];
            Param* placed = entry->child(QLatin1String(placement.nodeName));
            QCOMPARE(placed->className(), QString::fromLatin1(table->row(placement.row).className));
        }
        auto* leaf = static_cast<Leaf*>(entry->child(member));
        if (flags >= 0)
            QCOMPARE(int(leaf->flags()), flags);
        if (decimals >= 0)
            QCOMPARE(leaf->decimals(), decimals);
        QCOMPARE(leaf->shortLabel() == leaf->longLabel(), oneLabel);
        QVERIFY(!leaf->infoText().isEmpty());
    }

    // The start takes its row's default and limits and still steps by the range's step;
    // the end, of the range scan's own class, does not go below the start.
    void rangeStartKeepsItsRules()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = dynamic_cast<ScanNodeVariantB*>(scanOf(config->scans()->children().first()));
        QVERIFY(scan);
        const BeamStartLeaf& start = scan->rangeStart;
        QCOMPARE(start.defaultValue(), RangeScanDefinitions::startDefault);
        QCOMPARE(start.minimum(), RangeScanDefinitions::startLowest);
        QCOMPARE(start.maximum(), RangeScanDefinitions::startHighest);
        QCOMPARE(start.step(), scan->rangeStep.value());
        scan->rangeStart.setValue(2.0);
        QCOMPARE(scan->rangeEnd.minimum(), 2.0);
        QString message = QStringLiteral("");
        QCOMPARE(scan->rangeStart.checkRange(message), 2);
        scan->rangeStart.setValue(2.0 * RangeScanDefinitions::startHighest);
        QCOMPARE(scan->rangeStart.checkRange(message), 0);
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestScanMemberDefinitions)
#include "tst_scanmemberdefinitions.moc"
