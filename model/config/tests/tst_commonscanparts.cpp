// The common scan with what lies around it: its set-up record after the scan's own, the
// referenced flag and the probe's wedge its mode follows, its teardown before the
// scan's children, and records read back for the beams the scan has.

#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/scansetuprecords.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using namespace commonscantest;

class TestCommonScanParts : public Fixture
{
    Q_OBJECT

private slots:
    // The scan's own part of the record comes first: an invalid element index refuses
    // the record before anything is written.
    void setupRecordOfTheScan()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        ProbeNode* probe = scan->probeRef().typedTarget();
        scan->childAs<IntLeaf>(52)->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementOffset))->setValue(3);
        ScanDescriptor record;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        QVERIFY(scan->isChildSetValid(record, first, second, {}));
        QCOMPARE(record.kind, 0);
        QCOMPARE(record.firstProbe, probe->objectName());
        QCOMPARE(record.secondProbe, probe->objectName());
        QCOMPARE(record.velocity, scan->velocity().value());
        QCOMPARE(record.elements[0], 1);
        QCOMPARE(record.elements[1], scan->childAs<IntLeaf>(53)->value());
        QCOMPARE(record.mode, 1);
        QCOMPARE(first.probe.elementCount, probe->elementCountTotal()->value());
        QCOMPARE(second.wedge.velocity, probe->wedge()->velocity.value());
        // Both references name the one probe: its connection settings twice.
        const std::array<qint32, 4> connections{probe->intValue(ProbeDefinitions::AssignedSlot), 0,
                                                probe->intValue(ProbeDefinitions::ElementOffset),
                                                probe->elementCountTotal()->value()};
        QCOMPARE(probe->connectionSettings(), connections);
        QCOMPARE(connections[2], 3);
        QVERIFY(connections[3] > 0);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(record.connections[size_t(i)], connections[size_t(i % 4)]);
        // One element more than the scan may use.
        const int limit = scan->firstScanLimit();
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(limit + 1);
        scan->childAs<IntLeaf>(52)->setValue(0);
        scan->childAs<ElementIndexLeaf>(53)->setValue(limit);
        QVERIFY(!scan->childAs<IntLeaf>(53)->isValid());
        ScanDescriptor refused;
        ProbeSetupRecord untouched;
        QVERIFY(!scan->isChildSetValid(refused, untouched, untouched, {}));
        QCOMPARE(refused.kind, 0);
        QVERIFY(refused.firstProbe.isNull());
        QCOMPARE(refused.mode, 0);
        QCOMPARE(untouched.probe.elementCount, 0);
        QCOMPARE(refused.connections, (std::array<qint32, 8>{}));
        ParamSys::discardPending();
    }

    // The mode's offer follows the referenced flag (the second-probe flag): a mode it
    // refuses falls back at once, and a kind 1 scan is left with its one mode.
    void referencedFlagLimitsTheModes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QVector<int>>("offered");
        QTest::newRow("kind 0") << 0 << 1 << QVector<int>{1, 2, 3};
        QTest::newRow("kind 1") << 1 << 2 << QVector<int>{2};
    }
    void referencedFlagLimitsTheModes()
    {
        QFETCH(int, kind);
        QFETCH(int, fallback);
        QFETCH(QVector<int>, offered);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, kind);
        ParamSysLocker locker(false);
        QVERIFY(scan->scanMode.setValue(ScanModeLeaf::Mode(5)));
        QVERIFY(!scan->referencedFlag());
        QVERIFY(scan->scanMode.isActive());
        scan->modeFlag().setValue(true);
        QVERIFY(scan->referencedFlag());
        QCOMPARE(int(scan->scanMode.value()), fallback);
        QCOMPARE(offeredModes(scan->scanMode), offered);
        QCOMPARE(scan->scanMode.isActive(), kind == 0);
        ParamSys::discardPending();
    }

    // The mode also follows the mode of the wedge of the scan's probe, and lets go of it
    // when the scan goes.
    void scanModeFollowsTheWedge()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        WedgeNode* wedge = scan->probeRef().typedTarget()->wedge();
        QVERIFY(scan->scanMode.dependencies().contains(&wedge->wedgeMode));
        QVERIFY(scan->scanMode.dependencies().contains(wedge->parentParam()));
        const int observers = wedge->wedgeMode.observers().size();
        config->scans()->removeElement(scan->entry());
        ParamSys::commitPending();
        QCOMPARE(wedge->wedgeMode.observers().size(), observers - 1);
    }

    // Members go before the scan's own children: linked leaves take their links to the
    // part and the probes with them, while the references they were bound through still
    // stand; records copied out of the scan outlive it.
    void teardownUnlinksTheLinkedLeaves()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        PartNode* part = config->part();
        const int partObservers = part->thickness()->observers().size();
        Param* settings = config->inspection()->scanSettings()->block(true);
        const int settingsObservers = settings->observers().size();
        TestScan<0>* scan = addTestScan<0>(config, 2);
        QCOMPARE(scan->inspectionSettings(), settings);
        ProbeNode* probe = scan->probeRef().typedTarget();
        scan->linkFlag().setValue(true);
        scan->levelCaptureState.updateLinks();
        scan->positionCaptureState.updateLinks();
        QVERIFY(scan->levelCaptureState.linkedToPart());
        QVERIFY(part->thickness()->observers().size() > partObservers);
        scan->levelRecords.replaceRecords(records(2, 0.0, 5.0));
        const LawRecordVector kept = scan->levelRecords.records();
        ParamSys::commitPending();
        config->scans()->removeElement(scan->entry());
        ParamSys::commitPending();
        QCOMPARE(part->thickness()->observers().size(), partObservers);
        QCOMPARE(settings->observers().size(), settingsObservers);
        // What the scan watched can change without reaching anything that went.
        part->thickness()->setValue(part->thickness()->value() + 1.0);
        probe->wedge()->velocity.setValue(probe->wedge()->velocity.value() + 10.0);
        ParamSys::commitPending();
        QCOMPARE(kept, records(2, 0.0, 5.0));
    }

    // A stored scan's records are brought to the beams the scan has when it is read:
    // cut when it has fewer, padded with empty records when it has more. A list without
    // records stays without.
    void storedRecordsFollowTheBeams_data()
    {
        QTest::addColumn<int>("laws");
        QTest::newRow("fewer beams") << 2;
        QTest::newRow("as many") << 3;
        QTest::newRow("more beams") << 5;
    }
    void storedRecordsFollowTheBeams()
    {
        QFETCH(int, laws);
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config, 3);
        {
            ParamSysLocker locker(false);
            scan->levelRecords.replaceRecords(records(3, 1.0, 9.0));
        }
        const QByteArray written = XmlContext(scan->entry(), XmlContext::Persistent).text();
        TestScan<0>* fresh = addTestScan<0>(config, laws);
        {
            XmlContext read;
            read.setContent(written);
            read.restore(fresh->entry());
        }
        ParamSysLocker locker;
        LawRecordVector expected = records(3, 1.0, 9.0);
        expected.resize(laws);
        QCOMPARE(fresh->levelRecords.records(), expected);
        QVERIFY(fresh->positionRecords.records().isEmpty());
        QString message;
        QVERIFY2(fresh->levelRecords.validate(message), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestCommonScanParts)
#include "tst_commonscanparts.moc"
