// The scan's definitions that compute something: the kind's flag word, the filter mode,
// the wedge choice, the rate bound, the settings-block value and the cursor's value.
#include "model/config/inspectionnode.h"
#include "model/config/probenode.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

namespace {

ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

ScanNode* onlyScanOfKind(ConfigNode* config, int kind)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = config->scans();
    while (scans->childCount() > 0)
        scans->removeElement(scans->childAt(0));
    return scanOf(scans->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// Gives both probes of the scan a wedge of the class named.
void setWedges(ScanNode* scan, const QString& className)
{
    ParamSysLocker locker(false);
    for (ProbeRef* reference : {static_cast<ProbeRef*>(&scan->probeRef()), static_cast<ProbeRef*>(&scan->secondProbeRef())}) {
        WedgeList* wedges = static_cast<ProbeNode*>(reference->target())->wedgeList();
        wedges->changeElementType(wedges->first(), className);
    }
}

} // namespace

class TestScanComputedDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // The kind keeps its class's code; its flag word follows the inspection's mode.
    void kindFlagWord_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("flags");
        QTest::newRow("mode 0") << 0 << 0x6;
        QTest::newRow("mode 1") << 1 << 0x2;
        QTest::newRow("mode 3") << 3 << 0x6;
    }
    void kindFlagWord()
    {
        QFETCH(int, mode);
        QFETCH(int, flags);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = onlyScanOfKind(config, 2);
        ParamSysLocker locker(false);
        config->inspection()->inspectionMode()->setValue(InspectionFirstEnum(mode));
        auto* kind = dynamic_cast<KindDefinitionLeaf*>(&scan->kind());
        QVERIFY(kind);
        QCOMPARE(int(kind->flags()), flags);
        QCOMPARE(int(kind->value()), 2);
        QVERIFY(!kind->longLabel().isEmpty() && kind->longLabel() != kind->shortLabel());
    }

    // 3 and editable for the first scan mode, 0 and not editable for any other.
    void filterModeFollowsTheScanMode_data()
    {
        QTest::addColumn<int>("scanMode");
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("editable");
        QTest::newRow("mode 1") << 1 << 3 << true;
        QTest::newRow("mode 2") << 2 << 0 << false;
    }
    void filterModeFollowsTheScanMode()
    {
        QFETCH(int, scanMode);
        QFETCH(int, initial);
        QFETCH(bool, editable);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* filter = dynamic_cast<FilterModeDefinition*>(scan->child(25));
        QVERIFY(filter);
        QCOMPARE(filter->value(), 3);
        scan->scanMode().setValue(scanMode);
        QCOMPARE(filter->defaultValue(), initial);
        QCOMPARE(filter->isEditable(), editable);
    }

    // 1 needs wedges with an angle; a missing probe or wedge is no objection.
    void wedgeChoiceAccepts()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        setWedges(scan, ProbeSizedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeChoiceDefinition choice(scan->entry(), QStringLiteral("wedgeChoice"), scan);
        QVERIFY(choice.accepts(0));
        QVERIFY(!choice.accepts(1));
        QVERIFY(!choice.accepts(2));
        for (ProbeRef* reference : {static_cast<ProbeRef*>(&scan->probeRef()), static_cast<ProbeRef*>(&scan->secondProbeRef())})
            static_cast<ProbeNode*>(reference->target())->wedgeList()->clearElements();
        QVERIFY(choice.accepts(1));
        const NamedValueList values = choice.values(false);
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).second.toInt(), 0);
        QCOMPARE(values.at(1).second.toInt(), 1);
        QVERIFY(!values.at(0).first.contains(QLatin1String("%1")));
    }

    // For a scan of kind 2 whose probe reference has no target, the range check is the
    // leaf's own.
    void wedgeChoiceRangeWithoutProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = onlyScanOfKind(config, 2);
        ParamSysLocker locker(false);
        WedgeChoiceDefinition choice(scan->entry(), QStringLiteral("wedgeChoice"), scan);
        scan->probeRef().setValue(QStringLiteral("noSuchProbe"));
        QString message = QStringLiteral("");
        QCOMPARE(choice.checkRange(message), 2);
        QVERIFY(message.isEmpty());
    }

    void wedgeChoiceXmlLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("withValue");
        QTest::newRow("plain") << int(XmlContext::Plain) << true;
        QTest::newRow("persistent") << int(XmlContext::Persistent) << true;
        QTest::newRow("level 3") << 3 << false;
    }
    void wedgeChoiceXmlLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, withValue);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        WedgeChoiceDefinition choice(scan->entry(), QStringLiteral("wedgeChoice"), scan);
        XmlContext context(&choice, level);
        const QDomElement element = choice.toXml(context);
        QCOMPARE(element.hasAttribute(QLatin1String(xml::valueAttribute)), withValue);
    }

    // No verdict (never a refusal) while the rate mode is 0; the leaf's own check once it
    // applies.
    void rateBoundWhileInactive()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        RateBoundDefinition rate(scan->entry(), QStringLiteral("rateBound"), scan);
        rate.setValue(-5.0);
        QString message = QStringLiteral("");
        scan->childAs<IntLeaf>(ScanComputedDefinitions::rateModeChild)->setValue(0);
        QCOMPARE(rate.checkRange(message), 1);
        QVERIFY(!rate.isActive());
        scan->childAs<IntLeaf>(ScanComputedDefinitions::rateModeChild)->setValue(1);
        QCOMPARE(rate.checkRange(message), 0);
        QCOMPARE(rate.minimum(), 1.0);
    }

    // Only its own message, never the leaf's; the settings value times the averaging.
    void blockValueShowsItsOwnMessage()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        BlockValueDefinition block(scan->entry(), QStringLiteral("blockValue"), scan);
        const double limit = config->inspection()->scanSettings()->block(scan->isKind0or1())->settingLimit()->value();
        scan->childAs<IntLeaf>(ScanComputedDefinitions::averagingChild)->setValue(1);
        QCOMPARE(block.value(), limit);
        QCOMPARE(block.maximum(), limit);
        QString message = QStringLiteral("");
        QCOMPARE(block.checkRange(message), 2);
        scan->childAs<IntLeaf>(ScanComputedDefinitions::averagingChild)->setValue(4);
        QVERIFY(block.isDirty());
        QCOMPARE(block.value(), 4 * limit);
        QCOMPARE(block.checkRange(message), limit > 0.0 ? 0 : 2);
        if (limit > 0.0)
            QCOMPARE(message, QCoreApplication::translate("ScanNode::BlockValue", "The settings value is out of range."));
    }

    void cursorValueRefusedWhileInvalid()
    {
        Param holder(nullptr, QStringLiteral("cursor"));
        CursorValueDefinition value(&holder, QStringLiteral("position"));
        ParamSysLocker locker(false);
        QString message = QStringLiteral("");
        QCOMPARE(value.checkRange(message), 2);
        value.setInvalid(true);
        QCOMPARE(value.checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        QString none;
        QCOMPARE(value.checkRange(none), 0);
        QVERIFY(none.isNull());
    }
};

QTEST_GUILESS_MAIN(TestScanComputedDefinitions)
#include "tst_scancomputeddefinitions.moc"
