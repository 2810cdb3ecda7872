// The scan's definitions that compute something, as the scan's children: the kind's flag
// word, the filter mode, the rate, the settings value; and the cursor's value. The wave
// mode has a test of its own (tst_scanwavemode).
#include "model/config/devicedefinitions.h"
#include "model/config/inspectionnode.h"
#include "model/config/probenode.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanupgrade.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using scantest::onlyScanOfKind;

namespace {

ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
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

    // The kind comes from its two sources: 0 while the override is set, else the lowest
    // set bit of the mask, up to bit 5; beyond that, or without a bit, it is kept.
    void kindFromItsSources_data()
    {
        QTest::addColumn<int>("override");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<int>("kind");
        QTest::newRow("override") << 1 << 0b1000u << true << 0;
        QTest::newRow("negative override") << -1 << 0b1000u << true << 0;
        QTest::newRow("lowest of two bits") << 0 << 0b100100u << true << 2;
        QTest::newRow("bit 0") << 0 << 0b1u << true << 0;
        QTest::newRow("bit 5") << 0 << 0b100000u << true << 5;
        QTest::newRow("bit 6 only") << 0 << 0b1000000u << false << 7;
        QTest::newRow("high bits only") << 0 << 0x80000000u << false << 7;
        QTest::newRow("no bit") << 0 << 0u << false << 7;
    }
    void kindFromItsSources()
    {
        QFETCH(int, override);
        QFETCH(uint, mask);
        QFETCH(bool, computed);
        QFETCH(int, kind);
        qint32 value = 7;
        QCOMPARE(kindFromSources(override, mask, value), computed);
        QCOMPARE(value, kind);
    }

    // Every scan item's kind leaf computes its class's kind, also when asked again.
    void kindIsTheItemsClassKind_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    void kindIsTheItemsClassKind()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = onlyScanOfKind(config, kind);
        ParamSysLocker locker;
        QCOMPARE(int(scan->kind().value()), kind);
        scan->kind().invalidate();
        QCOMPARE(int(scan->kind().value()), kind);
        QVERIFY(!scan->kind().isDirty());
    }

    // The kind-bound value (child 72) carries the derived setting's type names.
    void kindBoundValueIsTheDerivedSetting()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        Param* bound = firstScan(config)->child(72);
        QVERIFY(dynamic_cast<scancomputed::DerivedSetting*>(bound));
        QCOMPARE(bound->className(), QLatin1String("ScanNode::DerivedSetting"));
        QVERIFY(bound->typeName().endsWith(QLatin1String("[ScanNode::DerivedSetting]")));
    }

    // The block-bound value reaches up to the limit of the settings block of its scan's
    // kind, or to the fixed limit while the inspection's device definition is not found.
    void blockBoundFollowsTheBlockOfTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 1, bound block") << 1;
        QTest::newRow("kind 2, other block") << 2;
    }
    void blockBoundFollowsTheBlockOfTheKind()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = onlyScanOfKind(config, kind);
        ParamSysLocker locker(false);
        BlockBoundDefinition bound(scan->entry(), QStringLiteral("blockBound"), scan);
        QCOMPARE(bound.value(), ScanComputedDefinitions::blockBoundDefault);
        QCOMPARE(bound.minimum(), 0.0);
        QCOMPARE(int(bound.flags()), 0x2);
        auto* device = dynamic_cast<DeviceDefinition*>(config->inspection()->deviceDefinition()->target());
        QVERIFY(device);
        device->boundScans.settingLimit.setValue(55.0);
        device->otherScans.settingLimit.setValue(44.0);
        QCOMPARE(bound.maximum(), kind == 1 ? 55.0 : 44.0);
        config->inspection()->deviceDefinition()->setChildName(QStringLiteral("nothing"));
        QCOMPARE(bound.maximum(), ScanComputedDefinitions::blockFallback);
        ParamSys::discardPending();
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

    // The rate (child 78) applies, and is stored, only while the rate mode is not 0; until
    // then it gives no verdict, never a refusal. It lies between 1 and the maximum rate.
    void rateAppliesWithItsMode_data()
    {
        QTest::addColumn<int>("rateMode");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("stored");
        QTest::newRow("mode 0") << 0 << 1 << false;
        QTest::newRow("mode 1") << 1 << 0 << true;
    }
    void rateAppliesWithItsMode()
    {
        QFETCH(int, rateMode);
        QFETCH(int, verdict);
        QFETCH(bool, stored);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        auto* rate = static_cast<RateBoundDefinition*>(scan->child(78));
        QCOMPARE(rate->value(), ScanComputedDefinitions::rateBoundDefault);
        scan->childAs<IntLeaf>(ScanComputedDefinitions::rateModeChild)->setValue(rateMode);
        rate->setValue(-5.0);
        QString message = QStringLiteral("");
        QCOMPARE(rate->checkRange(message), verdict);
        QCOMPARE(rate->isActive(), stored);
        QCOMPARE(rate->minimum(), 1.0);
        QCOMPARE(rate->maximum(), scan->childAs<DerivedLeaf<double>>(ScanComputedDefinitions::maximumRateChild)->value());
        XmlContext context(scan->entry(), XmlContext::Persistent);
        const QDomElement element = scan->entry()->toXml(context);
        QCOMPARE(element.firstChildElement(rate->objectName()).hasAttribute(QLatin1String(xml::valueAttribute)), stored);
        ParamSys::discardPending();
    }

    // A product that names no rate limit sets none: with every product shipped, the rate
    // mode of a new scan switches on at the rate's default, and the scan's own timing
    // bounds the rate.
    void rateModeSwitchesOnForEveryProduct_data()
    {
        QTest::addColumn<QString>("product");
        const QStringList products = productCatalogue().listProductFiles();
        for (const QString& id : products)
            QTest::newRow(qPrintable(id)) << id;
        if (products.isEmpty())
            QTest::newRow("no product installed") << QString();
    }
    void rateModeSwitchesOnForEveryProduct()
    {
        QFETCH(QString, product);
        QVERIFY(!product.isEmpty());
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        {
            ParamSysLocker locker(false);
            config->productId()->setValue(product);
            config->validationMode()->setValue(ConfigStateEnum(1));
        }
        auto* rateMode = scan->childAs<IntLeaf>(ScanComputedDefinitions::rateModeChild);
        {
            ParamSysLocker locker(false);
            rateMode->setValue(1);
        }
        ParamSysLocker locker(true);
        QCOMPARE(config->productId()->value(), product);
        QCOMPARE(rateMode->value(), 1);
        auto* rate = static_cast<RateBoundDefinition*>(scan->child(78));
        QVERIFY(std::isfinite(rate->maximum()));
        QVERIFY2(rate->maximum() >= rate->value(), qPrintable(QString::number(rate->maximum())));
        QString message = QStringLiteral("");
        QCOMPARE(rate->checkRange(message), 2);
    }

    // An entry stored before the rate had a mode of its own gets the mode and its rate.
    void legacyRateIsRead()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        QDomDocument document;
        QDomElement element = document.createElement(scan->entry()->objectName());
        element.setAttribute(QLatin1String(xml::versionAttribute), 7);
        document.appendChild(element);
        QDomElement legacy = document.createElement(QLatin1String(ScanLegacyTags::rate));
        legacy.setAttribute(QLatin1String(xml::valueAttribute), QStringLiteral("2"));
        element.appendChild(legacy);
        scan->entry()->fromXml(element);
        QCOMPARE(scan->childAs<IntLeaf>(ScanComputedDefinitions::rateModeChild)->value(), 1);
        QCOMPARE(scan->childAs<DoubleLeaf>(78)->value(), 2.0);
        ParamSys::discardPending();
    }

    // The settings value (child 99) follows the settings block, times the averaging; its
    // range check shows only its own message.
    void blockValueShowsItsOwnMessage()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        auto* block = static_cast<BlockValueDefinition*>(scan->child(99));
        const double limit = config->inspection()->scanSettings()->block(scan->isKind0or1())->settingLimit()->value();
        scan->childAs<IntLeaf>(ScanComputedDefinitions::averagingChild)->setValue(1);
        QCOMPARE(block->value(), limit);
        QCOMPARE(block->maximum(), limit);
        QString message = QStringLiteral("");
        QCOMPARE(block->checkRange(message), 2);
        scan->childAs<IntLeaf>(ScanComputedDefinitions::averagingChild)->setValue(4);
        QVERIFY(block->isDirty());
        QCOMPARE(block->value(), 4 * limit);
        QCOMPARE(block->checkRange(message), limit > 0.0 ? 0 : 2);
        if (limit > 0.0)
            QCOMPARE(message, QCoreApplication::translate("ScanNode::BlockValue", "The settings value is out of range."));
        ParamSys::discardPending();
    }

    // Refused with its own text while invalid; shown without a label and not marked as a
    // parameter, whatever its coordinate base says.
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
        const ParameterLeaf<CoordinateLeaf> base(&holder, QStringLiteral("base"));
        QVERIFY(base.unit() != 0 && base.attribute() != 0);
        QCOMPARE(value.unit(), 0);
        QCOMPARE(value.attribute(), 0);
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestScanComputedDefinitions)
#include "tst_scancomputeddefinitions.moc"
