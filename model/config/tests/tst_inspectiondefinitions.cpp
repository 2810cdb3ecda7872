// The inspection settings' definitions that compute something: the texts the bound
// pairs share, the offered inspection names, and the grid check of the acquisition code.
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;
using scantest::onlyScanOfKind;

namespace {

struct Setting
{
    FileNode* file;
    ConfigNode* config;
    InspectionNode* inspection;
};

Setting newSetting()
{
    FileNode* file = addFile();
    ParamSysLocker locker;
    return {file, file->config(), file->config()->inspection()};
}

} // namespace

class TestInspectionDefinitions : public Fixture
{
    Q_OBJECT

private slots:
    // What a user reads of the inspection's settings names no class by its stored name;
    // the two list counts name what they count.
    void textsNameNoStoredClass()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        for (const Param* child : s.inspection->children()) {
            if (!dynamic_cast<const Leaf*>(child))
                continue;
            for (const QString& text : {child->label(), child->longLabel(), child->shortLabel(), child->infoText()})
                QVERIFY2(!text.contains(QLatin1String("::")), qPrintable(child->objectName() + QStringLiteral(": ") + text));
        }
        QCOMPARE(s.inspection->probeList()->longLabel(), QStringLiteral("Number of probes"));
        QCOMPARE(s.inspection->scanList()->longLabel(), QStringLiteral("Number of scans"));
    }

    // One class for both bounds of a pair; the texts name the bound, the description
    // with a word of its own.
    void boundPairsShareAClass()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        const std::pair<Param*, Param*> pairs[] = {
            {s.inspection->annotationMinDepth(), s.inspection->annotationMaxDepth()},
            {s.inspection->annotationMinAmpl(), s.inspection->annotationMaxAmpl()}};
        for (const auto& [lower, upper] : pairs) {
            QCOMPARE(typeid(*lower), typeid(*upper));
            QCOMPARE(lower->className(), upper->className());
            QVERIFY(!lower->label().contains(QLatin1String("%1")));
            QVERIFY(lower->label() != upper->label());
            QVERIFY(lower->shortLabel() != upper->shortLabel());
            QVERIFY(lower->infoText() != upper->infoText());
            QVERIFY(lower->label().contains(QLatin1String("Minimum")));
            QVERIFY(upper->shortLabel().contains(QLatin1String("Maximum")));
            // The description's words are not the caption's.
            QVERIFY(!lower->infoText().contains(QLatin1String("Minimum")));
            QVERIFY(!upper->infoText().contains(QLatin1String("Maximum")));
        }
    }

    // Each place holds the class its row names, under its stored key, so that the
    // definitions and the node agree place by place; the span share at 39 is the double
    // its scans compute, with its row's flag word.
    void placesHoldTheirRowsClasses()
    {
        Setting s = newSetting();
        ParamSysLocker locker;
        const DefinitionTable& table = InspectionDefinitions::table;
        QCOMPARE(s.inspection->childCount(), table.placementCount);
        for (int i = 0; i < table.placementCount; ++i) {
            const DefinitionPlacement& placement = table.placements[i];
            const Param* child = s.inspection->childAtPlace(placement.place);
            QCOMPARE(s.inspection->children().indexOf(const_cast<Param*>(child)) + 1, placement.place);
            QCOMPARE(child->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(child->className(), QString::fromLatin1(table.row(placement.row).className));
        }
        QCOMPARE(int(s.inspection->spanValue()->flags()), 0x5e);
        QCOMPARE(s.inspection->spanValue()->value(), 0.0);
        QCOMPARE(s.inspection->zoneTableSelection()->kind(), 0);
    }

    void inspectionNameOffersNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("a listed name") << "Weld" << "Weld";
        QTest::newRow("the default") << "Inspection" << "General";
        QTest::newRow("a free name") << "North pipe" << "North pipe";
    }
    void inspectionNameOffersNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* leaf = dynamic_cast<InspectionNameLeaf*>(s.inspection->inspectionName());
        QVERIFY(leaf);
        const NamedValueList values = leaf->values(true);
        QCOMPARE(values.size(), 7);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(values.at(i).second.toString(), values.at(i).first);
        QCOMPARE(values.last().second.toString(), leaf->defaultValue());
        QVERIFY(values.last().first != leaf->defaultValue());
        QCOMPARE(leaf->value(), leaf->defaultValue());
        QVERIFY(leaf->setValue(name) || leaf->value() == name);
        QCOMPARE(leaf->valueText(), text);
        QVERIFY(leaf->infoText().endsWith(s.file->value().fileName()));
    }

    // With the grid on in an encoded acquisition: one scan of kind 2 or 3 with one
    // element and selector 1 passes the first mode; the second mode refuses with its own
    // message whatever the scans.
    void acquisitionGridCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("qualifying");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("message");
        QTest::newRow("not encoded") << 0 << true << false << 2 << 0;
        QTest::newRow("no grid") << 1 << false << false << 2 << 0;
        QTest::newRow("mode 1, other scan") << 1 << true << false << 0 << 1;
        QTest::newRow("mode 1, single scan") << 1 << true << true << 2 << 0;
        QTest::newRow("mode 2, other scan") << 2 << true << false << 0 << 1;
        QTest::newRow("mode 2, single scan") << 2 << true << true << 0 << 2;
    }
    void acquisitionGridCheck()
    {
        QFETCH(int, mode);
        QFETCH(bool, grid);
        QFETCH(bool, qualifying);
        QFETCH(int, answer);
        QFETCH(int, message);
        Setting s = newSetting();
        ScanNode* scan = onlyScanOfKind(s.config, qualifying ? 2 : 0);
        ParamSysLocker locker;
        scan->childAs<IntLeaf>(26)->setValue(1);
        s.config->encoderSetup()->mode()->setValue(EncoderModeEnum(mode));
        auto* code = s.inspection->acquisitionCode();
        code->setValue(grid ? 1 : 0);
        QCOMPARE(code->value(), grid ? 1 : 0);
        QString text = QStringLiteral("");
        QCOMPARE(code->checkRange(text), answer);
        QString none;
        QCOMPARE(code->checkRange(none), answer);
        QVERIFY(none.isNull());
        const QString first = QCoreApplication::translate("InspectionNode::AcquisitionCode",
                                                          "A grid acquisition needs a single scan of one element.");
        const QString second = QCoreApplication::translate("InspectionNode::AcquisitionCode",
                                                           "A grid acquisition is not available in this encoder mode.");
        QCOMPARE(text, message == 0 ? QString() : message == 1 ? first : second);
    }

    // Editable and active only with its grid switch.
    void acquisitionCodeFollowsItsSwitch()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        auto* code = s.inspection->acquisitionCode();
        auto* grid = s.config->encoderSetup()->scanAxis()->gridMode();
        QCOMPARE(code->isActive(), grid->isActive());
        QCOMPARE(code->isEditable(), grid->isEditable() && code->isActive());
        code->setProtectionMode(Param::Protected);
        QVERIFY(!code->isEditable());
    }

    // The device reference keeps the configuration's identifier texts (the product id,
    // where the product lists none) until the product's table or id changes.
    void identifierTextsAreKept()
    {
        Setting s = newSetting();
        ParamSysLocker locker(false);
        DeviceDefinitionRef* reference = s.inspection->deviceDefinition();
        const QString id = s.config->productId()->value();
        const QStringList first = reference->identifierTexts();
        QCOMPARE(first, QStringList{id});
        QVERIFY(reference->identifierTexts().isSharedWith(first));
        QVERIFY(s.inspection->identifierTexts().isSharedWith(first));
        const QString other = id == QLatin1String("tamrin") ? QStringLiteral("zudararo") : QStringLiteral("tamrin");
        s.config->productId()->setValue(other);
        QCOMPARE(reference->identifierTexts(), QStringList{other});
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestInspectionDefinitions)
#include "tst_inspectiondefinitions.moc"
