// The common scan of the phased-array kinds inside a configuration: its members and
// their keys, the scan modes by kind and flag, the windows, the set-up record, the law
// ranges wired to the scan, the linked leaves and a scan written and read back.

#include "model/config/partnode.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/definitions/scancommondefinitions.h"
#include "model/config/scansetuprecords.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using namespace commonscantest;


class TestScanNodeCommon : public Fixture
{
    Q_OBJECT

private slots:
    // The 42 members follow the scan's own children under the keys the stored files and
    // the bindings use; no key repeats one of the scan's.
    void memberKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 0") << 0;
        QTest::newRow("kind 1") << 1;
    }
    void memberKeys()
    {
        QFETCH(int, kind);
        const QStringList keys{
            "scanMode", "modeValue", "levelCaptureState", "rangeModeA", "levelTolerance", "levelLow", "levelHigh",
            "levelRecords", "levelCorrections", "rangeALow", "rangeAHigh", "rangeAStart", "rangeALength",
            "rangeAFirstLaw", "rangeALawCount", "rangeAOutline", "positionCaptureState", "rangeModeB",
            "positionReference", "positionTolerance", "positionLow", "positionHigh", "sampleCount", "pathOffset",
            "fitScale", "positionRecords", "positionCorrections", "rangeBLow", "rangeBHigh", "rangeBStart",
            "rangeBLength", "rangeBFirstLaw", "rangeBLawCount", "rangeBOutline", "rangeCLow", "rangeCHigh",
            "rangeCStart", "rangeCLength", "rangeCFirstLaw", "rangeCLawCount", "rangeCOutline", "thirdCapture"};
        QCOMPARE(keys.size(), scanCommonMemberCount);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, kind);
        QVERIFY(scan);
        ParamSysLocker locker;
        QStringList names;
        for (Param* child : scan->entry()->children())
            names << child->objectName();
        // The scan class's own members follow (tst_scanvarianta pins those of kind 1).
        QVERIFY(names.size() >= scanChildCount + 2 + scanCommonMemberCount);
        QCOMPARE(names.mid(scanChildCount, 2), (QStringList{scanOptionNodeName, "linkFlag"}));
        QCOMPARE(names.mid(scanChildCount + 2, scanCommonMemberCount), keys);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        // The members are the children of those keys.
        const QVector<QPair<const Param*, QString>> members{
            {&scan->scanMode, "scanMode"},         {&scan->levelTolerance, "levelTolerance"},
            {&scan->levelRecords, "levelRecords"}, {&scan->rangeA.outline, "rangeAOutline"},
            {&scan->sampleCount, "sampleCount"},   {&scan->rangeC.first, "rangeCFirstLaw"},
            {&scan->thirdCapture, "thirdCapture"}};
        for (const auto& [member, key] : members)
            QCOMPARE(scan->entry()->child(key), member);
        QCOMPARE(scan->leadNode(), &scan->scanMode);
        QVERIFY(dynamic_cast<CommonScanElement*>(scan->entry()));
    }

    // The common scan's definition rows stand at their places among its members; the
    // members of the three law-range groups share their rows and keep their own values.
    void definitionsArePlaced()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        QVERIFY(scan);
        ParamSysLocker locker;
        const QList<Param*> members = scan->entry()->children().mid(scanChildCount + 2);
        const DefinitionTable& table = ScanCommonDefinitions::table;
        for (int i = 0; i < table.placementCount; ++i) {
            const DefinitionPlacement& placement = table.placements[i];
            QVERIFY(placement.place <= members.size());
            Param* member = members.at(placement.place - 1);
            QCOMPARE(member->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(member->className(), QString::fromLatin1(table.row(placement.row).className));
        }
        QCOMPARE(scan->rangeA.first.flags(), scan->rangeC.first.flags());
        scan->rangeA.first.setValue(3);
        QCOMPARE(scan->rangeB.first.value(), 0);
        QCOMPARE(scan->rangeC.first.value(), 0);
        // The position window starts at its rows' defaults, inside their limits.
        QCOMPARE(scan->positionReference.value(), scan->positionReference.defaultValue());
        QCOMPARE(scan->positionTolerance.value(), 1.0);
        QVERIFY(scan->positionTolerance.minimum() > 0.0);
        QCOMPARE(scan->modeValue.value(), scan->modeValue.defaultValue());
    }

    // The modes a scan offers by kind and flag, its default and the mode it cannot run in.
    void scanModes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<int>("defaultMode");
        QTest::addColumn<QVector<int>>("offered");
        QTest::addColumn<int>("refused");
        QTest::newRow("kind 0") << 0 << false << 1 << QVector<int>{1, 2, 3, 5} << 4;
        QTest::newRow("kind 1") << 1 << false << 2 << QVector<int>{2, 5} << 4;
        QTest::newRow("kind 0, flagged") << 0 << true << 1 << QVector<int>{1, 4, 5} << 3;
        QTest::newRow("kind 1, flagged") << 1 << true << 1 << QVector<int>{1, 4, 5} << 3;
    }
    void scanModes()
    {
        QFETCH(int, kind);
        QFETCH(bool, flagged);
        QFETCH(int, defaultMode);
        QFETCH(QVector<int>, offered);
        QFETCH(int, refused);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = kind == 0 ? static_cast<ScanNodeCommon*>(addTestScan<0>(config, 0, flagged))
                                         : static_cast<ScanNodeCommon*>(addTestScan<1>(config, 0, flagged));
        ParamSysLocker locker;
        // A kind 1 scan starts in 2; set flagged, it falls back to the flagged default.
        QCOMPARE(int(scan->scanMode.value()), defaultMode);
        QCOMPARE(offeredModes(scan->scanMode), offered);
        QVERIFY(scan->scanMode.isValid());
        scan->scanMode.setValue(ScanModeLeaf::Mode(refused));
        QString message;
        QVERIFY(!scan->scanMode.validate(message));
        QVERIFY(!message.isEmpty());
        scan->scanMode.setValue(ScanModeLeaf::Mode(defaultMode));
    }

    // A change of the scan or the part that refuses a mode puts the default back.
    void refusedModesFallBack()
    {
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config);
        PartNode* part = config->part();
        {
            ParamSysLocker locker;
            part->shape()->setValue(PartEnum(0));
            scan->scanMode.setValue(ScanModeLeaf::Mode(2));
            scan->rangeModeB.setValue(ScanCommonEnum(0));
        }
        scan->setFlag(true);
        ParamSysLocker locker;
        QCOMPARE(int(scan->scanMode.value()), 1);
        part->shape()->setValue(PartEnum(1));
        QCOMPARE(scan->rangeModeB.modeValue(), 1);
        QVERIFY(!scan->rangeModeB.accepts(ScanCommonEnum(0)));
        // The configuration holds a phased-array scan: the first range refuses mode 2.
        QVERIFY(!scan->rangeModeA.accepts(ScanCommonEnum(2)));
        QVERIFY(scan->rangeModeA.accepts(ScanCommonEnum(0)));
    }

    // Stored modes a scan refuses, or texts the mode does not know, read as the default.
    void storedModesAreChecked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("offered") << "Value3" << 3;
        QTest::newRow("refused") << "Value4" << 1;
        QTest::newRow("unknown") << "Sideways" << 1;
    }
    void storedModesAreChecked()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("scanMode"));
        element.setAttribute(QLatin1String(xml::valueAttribute), stored);
        ParamSysLocker locker;
        scan->scanMode.setValue(ScanModeLeaf::Mode(2));
        scan->scanMode.fromXml(element);
        QCOMPARE(int(scan->scanMode.value()), expected);
        QCOMPARE(element.attribute(QLatin1String(xml::valueAttribute)), stored);
    }

    // The windows around their references, held to the bounds' own limits.
    void windows()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker;
        scan->referenceLevel().setValue(20.0);
        scan->levelTolerance.setValue(5.0);
        QCOMPARE(scan->levelLow.value(), 15.0);
        QCOMPARE(scan->levelHigh.value(), 25.0);
        scan->levelTolerance.setValue(60.0);
        QCOMPARE(scan->levelLow.value(), scan->levelLow.minimum());
        QCOMPARE(scan->levelHigh.value(), 80.0);
        scan->referenceLevel().setValue(190.0);
        QCOMPARE(scan->levelHigh.value(), scan->levelHigh.maximum());
        // Reference 0 with the default tolerance 1: the low bound stays at its minimum 0.
        QCOMPARE(scan->positionReference.value(), 0.0);
        QCOMPARE(scan->positionTolerance.value(), 1.0);
        QCOMPARE(scan->positionLow.value(), 0.0);
        QCOMPARE(scan->positionHigh.value(), 1.0);
        scan->positionReference.setValue(4.0);
        QCOMPARE(scan->positionLow.value(), 3.0);
        // The window's texts follow the mode of the position range: along the paths or
        // in depth.
        scan->rangeModeB.setValue(ScanCommonEnum(1));
        const QStringList alongPaths{scan->positionReference.infoText(), scan->positionTolerance.infoText()};
        scan->rangeModeB.setValue(ScanCommonEnum(2));
        const QStringList inDepth{scan->positionReference.infoText(), scan->positionTolerance.infoText()};
        for (int i = 0; i < 2; ++i)
            QVERIFY(!alongPaths.at(i).isEmpty() && !inDepth.at(i).isEmpty() && alongPaths.at(i) != inDepth.at(i));
        // Computed again on reading: a stored file holds no bound.
        const QByteArray stored = XmlContext(scan->entry(), XmlContext::Persistent).text();
        QVERIFY(!stored.contains("<levelLow"));
        QVERIFY(!stored.contains("<positionHigh"));
        QVERIFY(XmlContext(scan->entry(), XmlContext::StateCopy).text().contains("<levelLow"));
    }

    // The common part of the set-up record; the mode value counts in modes 1 to 3 only.
    void setupRecord_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mode5");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("modeValueActive");
        QTest::newRow("mode 2") << 2 << false << 42.0 << true;
        QTest::newRow("mode 5") << 5 << true << scancommon::mode5Value << false;
    }
    void setupRecord()
    {
        QFETCH(int, mode);
        QFETCH(bool, mode5);
        QFETCH(double, value);
        QFETCH(bool, modeValueActive);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker;
        scan->modeValue.setValue(42.0);
        QVERIFY(scan->scanMode.setValue(ScanModeLeaf::Mode(mode)));
        ScanDescriptor record;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        QVERIFY(scan->isChildSetValid(record, first, second, {}));
        QCOMPARE(record.mode, mode);
        QCOMPARE(record.mode5, mode5);
        QCOMPARE(record.first, value);
        QCOMPARE(record.second, value);
        QCOMPARE(scan->modeValue.isActive(), modeValueActive);
        QCOMPARE(scan->isScanMode5(), mode5);
    }

    // The groups read the scan: mode 1 takes its limits along the beams, group C's mode
    // is the third range node's.
    void rangesFollowTheScan()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addTestScan<0>(config, 16);
        ParamSysLocker locker;
        QCOMPARE(scan->lawCountLeaf().value(), 16);
        QCOMPARE(scan->rangeA.first.maximum(), 14);
        QCOMPARE(scan->rangeA.count.maximum(), 16);
        scan->rangeA.first.setValue(10);
        QCOMPARE(scan->rangeA.count.value(), 6);
        scan->rangeStart().setValue(4.0);
        scan->range().setValue(30.0);
        QCOMPARE(scan->rangeA.low.value(), 4.0);
        QCOMPARE(scan->rangeA.high.value(), 34.0);
        scan->range().setValue(20.0);
        QCOMPARE(scan->rangeA.high.value(), 24.0);
        // Group C takes the laws (mode 2) until the third range node says otherwise: the
        // depths its laws' paths reach, here beams straight down from the origin over the
        // sample axis.
        QCOMPARE(scan->rangeC.low.value(), 4.0);
        QCOMPARE(scan->rangeC.high.value(), 24.0);
        scan->thirdRange().rangeCMode.setValue(1);
        QCOMPARE(scan->rangeC.low.value(), 4.0);
        QCOMPARE(scan->rangeC.high.value(), 24.0);
    }

    // The fitted position corrections, one per law, are the scan's; records that do not
    // match the laws give none.
    void lawCorrections_data()
    {
        QTest::addColumn<int>("laws");
        QTest::addColumn<int>("fittedCount");
        QTest::newRow("one record per law") << 3 << 3;
        QTest::newRow("a law more") << 4 << 0;
    }
    void lawCorrections()
    {
        QFETCH(int, laws);
        QFETCH(int, fittedCount);
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config, laws);
        ParamSysLocker locker(false);
        // Every path is 10 long from the offset 0: the reference maps to sample 50, and
        // law i was captured i samples further.
        mapPositions(scan, [](int i) { return 50 + i; });
        const QVector<double> fitted = scan->positionCorrections.corrections();
        QCOMPARE(fitted.size(), fittedCount);
        if (fittedCount)
            QVERIFY(qAbs(fitted.at(2) - 0.02) < 1e-9);
        QVector<double> corrections{7.0};
        QVERIFY(scan->collectLawCorrections(corrections));
        QCOMPARE(corrections, fitted);
        // The records that do not fit the laws would refuse the transaction.
        scan->positionRecords.clear();
    }

    // The linked leaves of a common scan follow its mode without forgetting their value;
    // what they are linked to still resets them. Without a lead node to ask, a third
    // range's state keeps its value when the link flag changes, as every linked leaf does.
    void linkedLeavesFollowTheLeadNode()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        LinkedLeaf* range = scan->thirdRange().linkedState.get();
        {
            ParamSysLocker locker(false);
            scan->linkFlag().setValue(true);
            for (LinkedLeaf* leaf : {static_cast<LinkedLeaf*>(&scan->levelCaptureState), range}) {
                leaf->updateLinks();
                QVERIFY(leaf->linkedToPart());
                leaf->setValue(LinkedLeaf::Value(2));
            }
            scan->levelRecords.replaceRecords(records(2, 0, 5));
            QVERIFY(scan->scanMode.setValue(ScanModeLeaf::Mode(2)));
            QCOMPARE(int(scan->levelCaptureState.value()), 2);
            QCOMPARE(int(range->value()), 2);
            QCOMPARE(scan->levelRecords.records().size(), 2);
            config->part()->thickness()->setValue(config->part()->thickness()->value() + 1.0);
            QCOMPARE(int(scan->levelCaptureState.value()), 0);
            QCOMPARE(int(range->value()), 0);
            // The capture ended: its records go.
            QVERIFY(scan->levelRecords.records().isEmpty());
        }

        ScanNode* held = nullptr;
        {
            ParamSysLocker locker;
            held = scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(2))));
        }
        auto* thirdRange = held->childAs<ThirdRangeNode>(88);
        ParamSysLocker locker;
        thirdRange->linkedState->updateLinksIfFollowing();
        thirdRange->linkedState->setValue(LinkedLeaf::Value(2));
        held->linkFlag().setValue(true);
        QVERIFY(thirdRange->linkedState->linkedToPart());
        QCOMPARE(int(thirdRange->linkedState->value()), 2);
    }

    // A scan written at level 2 and read back keeps both record lists, its modes and
    // its three groups.
    void storedScanReadsBack()
    {
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config, 3);
        {
            ParamSysLocker locker(false);
            scan->scanMode.setValue(ScanModeLeaf::Mode(3));
            scan->modeValue.setValue(2.5);
            scan->rangeModeB.setValue(ScanCommonEnum(2));
            scan->levelTolerance.setValue(7.5);
            scan->sampleCount.setValue(512);
            scan->rangeA.first.setValue(1);
            scan->rangeB.count.setValue(2);
            scan->rangeC.length.setValue(3.5);
            scan->levelRecords.replaceRecords(records(3, 1.0, 9.0));
            scan->positionRecords.replaceRecords(records(3, 2.0, 8.0));
        }
        const QByteArray written = XmlContext(scan->entry(), XmlContext::Persistent).text();
        // Read into a new scan beside it, so that its probe references name the same probes.
        TestScan<0>* fresh = addTestScan<0>(config, 3);
        {
            XmlContext read;
            read.setContent(written);
            read.restore(fresh->entry());
        }
        ParamSysLocker locker;
        QCOMPARE(int(fresh->scanMode.value()), 3);
        QCOMPARE(fresh->modeValue.value(), 2.5);
        QCOMPARE(fresh->rangeModeB.modeValue(), 2);
        QCOMPARE(fresh->levelTolerance.value(), 7.5);
        QCOMPARE(fresh->sampleCount.value(), 512);
        QCOMPARE(fresh->rangeA.first.value(), 1);
        QCOMPARE(fresh->rangeB.count.value(), 2);
        QCOMPARE(fresh->rangeC.length.input().value(), 3.5);
        QCOMPARE(fresh->levelRecords.records(), records(3, 1.0, 9.0));
        QCOMPARE(fresh->positionRecords.records(), records(3, 2.0, 8.0));
        QByteArray rewritten = XmlContext(fresh->entry(), XmlContext::Persistent).text();
        rewritten.replace(fresh->entry()->objectName().toLatin1(), scan->entry()->objectName().toLatin1());
        QCOMPARE(rewritten, written);
    }
};

QTEST_GUILESS_MAIN(TestScanNodeCommon)
#include "tst_scannodecommon.moc"
