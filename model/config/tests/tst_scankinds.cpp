// The four scan kinds as elements of a configuration's scan list: created by name (the
// base name as kind 0), their holders' mode node, the kind-3 settings, the kind-2 wiring
// between two-probe scans, kind changes and the level-2 round trip of a configuration
// holding one scan of each kind.

#include "model/config/inspectionnode.h"
#include "model/config/probetypes.h"
#include "model/config/scanpathbinding.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

namespace {

ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// Conventional probes for the two-probe scans, each scan on a probe of its own.
void addSingleProbes(ConfigNode* config, int count)
{
    ParamSysLocker locker;
    for (int i = 0; i < count; ++i)
        config->probes()->appendElement(QLatin1String(SingleElementProbe::storedClassName));
}

bool dependsOn(Param* node, Param* source)
{
    return node->dependencies().contains(source);
}

} // namespace

class TestScanKinds : public Fixture
{
    Q_OBJECT

private slots:
    void createdByName_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("kind");
        for (const ScanKindRow& row : scanKindRows)
            QTest::newRow(row.className) << QString::fromLatin1(row.className) << row.kind;
        QTest::newRow("the base name") << QString::fromLatin1(scanBaseClassName) << 0;
    }
    void createdByName()
    {
        QFETCH(QString, typeName);
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ParamSysLocker locker(false);
        Param* element = config->scans()->appendElement(typeName);
        ScanNode* scan = scanOf(element);
        QVERIFY(scan);
        QCOMPARE(scan->scanKindCode(), kind);
        QCOMPARE(int(scan->kind().value()), kind);
        QCOMPARE(element->className(), QString::fromLatin1(scanKindRows[kind].className));
        ParamSys::discardPending();
    }

    void holdersFinishTheirModeNode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 2") << 2;
        QTest::newRow("kind 3") << 3;
    }
    void holdersFinishTheirModeNode()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ParamSysLocker locker(false);
        auto* holder = dynamic_cast<ScanHolderBase*>(addScan(config, kind)->entry());
        QVERIFY(holder);
        QVERIFY(ParamSys::isChangePending(&holder->modeNode()));
        QVERIFY(ParamSys::isChangePending(holder));
        QCOMPARE(holder->modeNode().value(), kind);
        ParamSys::discardPending();
    }

    void newKindThreeScan()
    {
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, 3);
        auto* holder = dynamic_cast<ScanKind3Holder*>(scan->entry());
        QVERIFY(holder);
        // The referenced flag is set: the pitch-catch scan listens with its second probe,
        // and its type stays code 6.
        QVERIFY(scan->usesSecondProbe());
        QCOMPARE(int(scan->mode().value()), 6);
        QCOMPARE(holder->integerMode().value(), 2);
        QCOMPARE(int(holder->fixedSetting().value()), 0);
        // Its beam outlines follow the distance between its two probes.
        QVERIFY(dependsOn(&holder->heldScan().beamTable().stamp(), &holder->heldScan().probeSeparation));
        // The members the holder fixes are not taken from outside.
        QVERIFY(holder->fixedMembers().contains(&scan->modeFlag()));
        for (Param* member : holder->fixedMembers())
            QVERIFY2(!holder->isChildActive(member), qPrintable(member->objectName()));
        QVERIFY(holder->isChildActive(&scan->rangeStart()));
        ParamSys::discardPending();
    }

    void twoProbeScansDependOnEachOther()
    {
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 3);
        ParamSysLocker locker(false);
        ScanNode* first = addScan(config, 2);
        ScanNode* common = addScan(config, 1);
        ScanNode* second = addScan(config, 2);
        QVERIFY(dependsOn(&first->probeRef(), &second->probeRef()));
        QVERIFY(dependsOn(&second->probeRef(), &first->probeRef()));
        ScanNode* kindZero = scanOf(config->scans()->children().first());
        for (ScanNode* other : {kindZero, common}) {
            QVERIFY(!dependsOn(&other->probeRef(), &second->probeRef()));
            QVERIFY(!dependsOn(&second->probeRef(), &other->probeRef()));
        }
        ParamSys::discardPending();
    }

    void kindChangeKeepsTheScan()
    {
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ParamSysLocker locker(false);
        addScan(config, 1);
        ScanNode* scan = addScan(config, 0);
        const QString name = scan->entry()->objectName();
        scan->rangeStart().setValue(12.5);
        scan->range().setValue(40.0);
        for (int kind : {1, 2, 3, 0}) {
            QVERIFY(scan->kind().setValue(ScanKind(kind)));
            Param* element = config->scans()->children().at(2);
            QCOMPARE(element->objectName(), name);
            scan = scanOf(element);
            QCOMPARE(scan->scanKindCode(), kind);
            QCOMPARE(scan->rangeStart().value(), 12.5);
            QCOMPARE(scan->range().value(), 40.0);
        }
        ParamSys::discardPending();
    }

    // --- the path binding --------------------------------------------------------------------

    void bindingFollowsTheScansBlock_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bound");
        QTest::newRow("kind 0") << 0 << true;
        QTest::newRow("kind 1") << 1 << true;
        QTest::newRow("kind 2") << 2 << false;
        QTest::newRow("kind 3") << 3 << false;
    }
    void bindingFollowsTheScansBlock()
    {
        QFETCH(int, kind);
        QFETCH(bool, bound);
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, kind);
        auto* binding = scan->childAs<ScanPathBinding>(89);
        Param* block = config->inspection()->scanSettings()->block(bound);
        QCOMPARE(binding->boundNode(), block);
        QVERIFY(binding->bindingStamp().dependencies().contains(block));
        QStringList names;
        for (Param* child : block->children()) {
            if (dynamic_cast<Leaf*>(child))
                names << child->objectName();
        }
        QVERIFY(!names.isEmpty());
        QCOMPARE(QStringList(binding->childrenByName().keys()).size(), names.size());
        for (const QString& name : names)
            QVERIFY(binding->childrenByName().contains(name));
        ParamSys::discardPending();
    }

    void prefixedPartnersFollowTheirValue()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* binding = scanOf(config->scans()->children().first())->childAs<ScanPathBinding>(89);
        const QString type = PathBindingEntry::staticClassName();
        auto* gain = dynamic_cast<PathBindingEntry*>(binding->addElement(QStringLiteral("gain"), type));
        auto* useGain = dynamic_cast<PathBindingEntry*>(
            binding->addElement(QLatin1String(ScanPathBinding::prefix) + QStringLiteral("gain"), type));
        auto* lonely = dynamic_cast<PathBindingEntry*>(
            binding->addElement(QLatin1String(ScanPathBinding::prefix) + QStringLiteral("nothing"), type));
        QVERIFY(gain && useGain && lonely);
        useGain->setValue(QStringLiteral("on"));
        lonely->setValue(QStringLiteral("kept"));
        // Another change reaching the binding puts the pairs in step.
        binding->secondStamp().markStale();
        QVERIFY(!useGain->isEnabled());
        QCOMPARE(useGain->value(), QString());
        QVERIFY(lonely->isEnabled());
        QCOMPARE(lonely->value(), QStringLiteral("kept"));
        useGain->setValue(QStringLiteral("on"));
        gain->setValue(QStringLiteral("5"));
        binding->secondStamp().markStale();
        QVERIFY(useGain->isEnabled());
        QCOMPARE(useGain->value(), QStringLiteral("on"));
        gain->setValue(QString());
        binding->secondStamp().markStale();
        QVERIFY(!useGain->isEnabled());
        QCOMPARE(useGain->value(), QString());
        ParamSys::discardPending();
    }

    void bindingNeedsAScan()
    {
        try {
            ScanPathBinding binding(nullptr, QStringLiteral("pathBinding"));
            QFAIL("a binding without its scan was made");
        } catch (const Exception& error) {
            QCOMPARE(error.code(), int(ValueError));
        }
    }

    void oneOfEachKindReadsBack()
    {
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 2);
        for (int kind : {1, 2, 3})
            addScan(config, kind);
        {
            ParamSysLocker locker;
            QCOMPARE(config->scans()->elementCount(), 4);
        }
        const QByteArray written = XmlContext(config, XmlContext::Persistent).text();
        ConfigNode* fresh = addFile()->config();
        {
            XmlContext read;
            read.setContent(written);
            read.restore(fresh);
        }
        ParamSysLocker locker;
        QCOMPARE(fresh->scans()->elementCount(), 4);
        for (int kind = 0; kind < 4; ++kind)
            QCOMPARE(scanOf(fresh->scans()->children().at(kind))->scanKindCode(), kind);
        QByteArray rewritten = XmlContext(fresh, XmlContext::Persistent).text();
        QCOMPARE(rewritten, written);
    }
};

QTEST_GUILESS_MAIN(TestScanKinds)
#include "tst_scankinds.moc"
