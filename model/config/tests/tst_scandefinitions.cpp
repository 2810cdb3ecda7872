// The scan's definition rows inside a configuration: each placed row (the computed ones
// too) is the scan's child at its place, a row placed twice gives children with values
// of their own, the rows' limits decide the settings' range checks, and the count
// setting is stored with its version.

#include "model/config/scancomputeddefinitions.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/definitions/scandefinitions.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

namespace {

// The scan a new configuration holds.
ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

} // namespace

class TestScanDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // A common scan and a scan of its own class (kind 2) build the same placed children.
    void definitionsArePlaced_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("common scan") << 0;
        QTest::newRow("kind 2") << 2;
    }
    void definitionsArePlaced()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = kind == 0 ? firstScan(config) : addScan(config, kind);
        QCOMPARE(int(scan->kind().value()), kind);
        for (const DefinitionTable* table : {&ScanDefinitions::table, &ScanComputedDefinitions::table}) {
            QVERIFY(table->placementCount > 0);
            for (int i = 0; i < table->placementCount; ++i) {
                const DefinitionPlacement& placement = table->placements[i];
                Param* child = scan->child(placement.place);
                QCOMPARE(child->objectName(), QString::fromLatin1(placement.nodeName));
                QCOMPARE(child->className(), QString::fromLatin1(table->row(placement.row).className));
            }
        }
        // One row, two children: with a second probe the second range does not follow the
        // first.
        auto* first = scan->childAs<ElementRangeLeaf>(56);
        auto* second = scan->childAs<ElementRangeLeaf>(57);
        QCOMPARE(first->className(), second->className());
        scan->modeFlag().setValue(true);
        scan->childAs<IntLeaf>(52)->setValue(0);
        scan->childAs<IntLeaf>(53)->setValue(3);
        scan->childAs<IntLeaf>(54)->setValue(0);
        scan->childAs<IntLeaf>(55)->setValue(0);
        QCOMPARE(first->value(), 4);
        QCOMPARE(second->value(), 1);
        ParamSys::discardPending();
    }

    // What the rows give the scan's settings: a new scan holds their defaults, and their
    // limits decide the range check (the delay lies between its lowest value and 0, the
    // time offset, the start, the reference level and the extent end do not go below 0,
    // the range is at least its step). One scan serves every case.
    void definitionLimits()
    {
        struct Case
        {
            int number;
            double value;
            bool accepted;
        };
        const Case cases[] = {
            {36, 5.0, false},  {36, -5.0, true},   {36, -1.0e6, false}, {68, -1.0, false},  {68, 2.5, true},
            {33, -1.0, false}, {34, 120.0, true},  {34, 1.0e6, false},  {34, 0.0, false},   {24, -1.0, false},
            {30, -20.0, true}, {20, -1.0, false},
        };
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        for (const Case& c : cases) {
            auto* leaf = scan->childAs<DoubleLeaf>(c.number);
            const QByteArray where = QByteArray::number(c.number) + " at " + QByteArray::number(c.value);
            leaf->setValue(leaf->defaultValue());
            QString message = QStringLiteral("");
            QVERIFY2(leaf->checkRange(message) == 2, where.constData());
            leaf->setValue(c.value);
            QCOMPARE(leaf->value(), c.value);
            message = QStringLiteral("");
            QVERIFY2((leaf->checkRange(message) == 2) == c.accepted, where.constData());
        }
        ParamSys::discardPending();
    }

    // The count setting starts at its automatic value and is stored with its version.
    void countSettingIsStoredWithItsVersion()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        QCOMPARE(int(scan->countSelector().value()), 8);
        QCOMPARE(int(scan->countSelector().defaultValue()), 8);
        XmlContext context(config->scans(), XmlContext::Persistent);
        const QDomElement element = scan->countSelector().toXml(context);
        QCOMPARE(element.attribute(QLatin1String(xml::versionAttribute)), QStringLiteral("2"));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestScanDefinitions)
#include "tst_scandefinitions.moc"
