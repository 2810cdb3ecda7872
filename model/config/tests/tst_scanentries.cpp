// The entries of the phased-array scans and the scan list: the family-one entry's
// children and tags, its refusal of probes that couple their wedge angles and its
// forwarders, a probe reference that marks its file, the list's committed number.

#include "model/config/familyonescanentry.h"
#include "model/config/scannodecommon.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using namespace scantest;

class TestScanEntries : public Fixture
{
    Q_OBJECT

private slots:
    // The phased-array kinds are entries of the first family: children 3 and 5 are never
    // offered; the results of the common scan follow the probe references.
    void familyOneEntries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 0") << 0;
        QTest::newRow("kind 1") << 1;
    }
    void familyOneEntries()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, kind);
        auto* entry = dynamic_cast<FamilyOneScanEntry*>(scan->entry());
        QVERIFY(entry);
        QCOMPARE(entry->family(), 1);
        QVERIFY(!entry->isChildActive(scan->child(3)));
        QVERIFY(!entry->isChildActive(scan->child(5)));
        QVERIFY(entry->isChildActive(scan->child(4)));
        auto* common = dynamic_cast<ScanNodeCommon*>(scan);
        QVERIFY(common);
        for (Param* observer : {static_cast<Param*>(entry), static_cast<Param*>(&common->levelCorrections),
                                static_cast<Param*>(&common->positionCorrections)})
            QVERIFY(observer->dependencies().contains(scan->child(7)));
        QVERIFY(common->modeValue.dependencies().contains(&common->scanMode));
        QCOMPARE(FamilyOneScanEntry::familyOnePathsLong().size(), 28);
        QCOMPARE(FamilyOneScanEntry::familyOnePathsMid().size(), 7);
        QCOMPARE(FamilyOneScanEntry::familyOnePathsShort().size(), 2);
        QVERIFY(!dynamic_cast<FamilyOneScanEntry*>(addScan(config, 2)->entry()));
        ParamSys::discardPending();
    }

    // A phased-array scan refuses a probe that couples its wedge angles, the second one
    // too; the entry answers the scan's probe checks as the scan does.
    void familyOneValidation_data()
    {
        QTest::addColumn<int>("firstType");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<bool>("passes");
        QTest::newRow("arrays") << 1 << 2 << true;
        QTest::newRow("second couples") << 1 << 3 << false;
        QTest::newRow("second couples too") << 1 << 4 << false;
        QTest::newRow("first couples") << 3 << 2 << false;
        // Validity is asked while references designate nothing too (a file that goes):
        // the reference's own check reports it.
        QTest::newRow("second designates nothing") << 1 << 0 << true;
    }
    void familyOneValidation()
    {
        QFETCH(int, firstType);
        QFETCH(int, secondType);
        QFETCH(bool, passes);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ProbeNode* first = addProbe(config, probeClassOfType(firstType));
        ProbeNode* second = secondType ? addProbe(config, probeClassOfType(secondType)) : nullptr;
        ScanNode* scan = addScan(config, 0);
        auto* entry = dynamic_cast<FamilyOneScanEntry*>(scan->entry());
        QVERIFY(entry);
        scan->modeFlag().setValue(true);
        scan->probeRef().setChildName(first->objectName());
        scan->secondProbeRef().setChildName(second ? second->objectName() : QStringLiteral("nowhere"));
        if (second)
            QCOMPARE(scan->secondProbeRef().target(), second);
        QString message = QStringLiteral("");
        QCOMPARE(entry->validate(message), passes);
        QCOMPARE(message.isEmpty(), passes);
        QString none;
        QCOMPARE(entry->validate(none), passes);
        QVERIFY(none.isNull());
        for (bool firstCheck : {true, false}) {
            QString fromEntry = QStringLiteral("");
            QString fromScan = QStringLiteral("");
            const bool entryAnswer = firstCheck ? entry->checkFirstProbe(fromEntry) : entry->checkSecondProbe(fromEntry);
            const bool scanAnswer = firstCheck ? scan->checkFirstProbe(fromScan) : scan->checkSecondProbe(fromScan);
            QCOMPARE(entryAnswer, scanAnswer);
            QCOMPARE(fromEntry, fromScan);
        }
        ParamSys::discardPending();
    }

    // Retargeting a probe reference marks the file as changed; naming the probe it
    // already designates changes nothing and leaves the file alone.
    void probeReferenceTouchesTheFile()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ParamSysLocker locker(false);
        ProbeNode* other = addProbe(config, LinearArrayProbe::storedClassName);
        ScanNode* scan = scanOf(config->scans()->children().first());
        QVERIFY(file->worker());
        const quint64 before = file->worker()->updateRequests();
        QVERIFY(!scan->probeRef().setValue(scan->probeRef().value()));
        QCOMPARE(file->worker()->updateRequests(), before);
        QVERIFY(scan->probeRef().setValue(other->objectName()));
        QCOMPARE(scan->probeRef().target(), other);
        QVERIFY(file->worker()->updateRequests() > before);
        ParamSys::discardPending();
    }

    // The scan list's own number is committed and rolled back with the tree.
    void listValueFollowsTheTransactions()
    {
        ConfigNode* config = addFile()->config();
        ScanListNode* list = config->scans();
        {
            ParamSysLocker locker(false);
            QCOMPARE(list->listValue(), 0);
            QVERIFY(list->setListValue(5));
            QVERIFY(!list->setListValue(5));
        }
        QCOMPARE(list->listValue(), 5);
        ParamSysLocker locker(false);
        QVERIFY(list->setListValue(7));
        QCOMPARE(list->listValue(), 7);
        ParamSys::discardPending();
        QCOMPARE(list->listValue(), 5);
    }

    // An element of the first layout gets the renamed members' tags; later ones are read
    // as they are.
    void firstLayoutTags()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = dynamic_cast<ScanNodeCommon*>(addScan(config, 0));
        QVERIFY(scan);
        for (int version : {-1, 1, 2}) {
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("scan"));
            document.appendChild(element);
            if (version >= 0)
                element.setAttribute(QLatin1String(xml::versionAttribute), version);
            element.appendChild(document.createElement(QLatin1String(FamilyOneScanEntry::legacyCorrectionsTag)));
            element.appendChild(document.createElement(QLatin1String(FamilyOneScanEntry::legacyRecordsTag)));
            const QDomElement read = FamilyOneScanEntry::firstLayoutUpgraded(element, *scan);
            QCOMPARE(read == element, version == 2);
            QCOMPARE(read.firstChildElement(scan->levelCorrections.objectName()).isNull(), version == 2);
            QCOMPARE(read.firstChildElement(scan->positionRecords.objectName()).isNull(), version == 2);
            QVERIFY(!element.firstChildElement(QLatin1String(FamilyOneScanEntry::legacyRecordsTag)).isNull());
        }
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestScanEntries)
#include "tst_scanentries.moc"
