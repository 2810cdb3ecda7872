// The four scan kinds as elements of a configuration's scan list: created by name (the
// base name as kind 0), their holders' mode node, the kind-3 settings, the kind-2 wiring
// between two-probe scans, kind changes and the level-2 round trip of a configuration
// holding one scan of each kind, and what the phased-array kinds' computed members follow.

#include "model/config/familyonescanentry.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanboundvalues.h"
#include "model/config/partnode.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/probetypes.h"
#include "model/config/scanpathbinding.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using namespace commonscantest;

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

// The conventional pair a pitch-catch scan takes: a single-element probe, then an
// equal-sided one.
std::pair<ProbeNode*, ProbeNode*> addConventionalPair(ConfigNode* config)
{
    ParamSysLocker locker;
    auto* single = static_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(SingleElementProbe::storedClassName)));
    auto* sided = static_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(EqualSidedElementProbe::storedClassName)));
    return {single, sided};
}

bool dependsOn(Param* node, Param* source)
{
    return node->dependencies().contains(source);
}

// A member of the common scan, or of its record summary, by key; the part's radius by
// its own.
Param* commonScanNode(ScanNodeCommon* scan, const QString& key)
{
    if (key == QLatin1String("partRadius"))
        return scan->config()->part()->radius();
    if (key == QLatin1String("thirdRecords"))
        return &scan->thirdCapture.records();
    for (Param* child : scan->entry()->children())
        if (child->objectName() == key)
            return child;
    return nullptr;
}

// A real change of the source: a new value for the settings, a new diameter for the
// part's radius, a recomputation for the scan's computed values.
bool changeSource(ScanNodeCommon* scan, Param* source)
{
    if (source == scan->config()->part()->radius()) {
        auto* diameter = scan->config()->part()->childAs<DoubleLeaf>(PartDefinitions::Diameter);
        return diameter->setValue(diameter->value() + 20.0);
    }
    if (source == &scan->rangeModeB)
        return scan->rangeModeB.setValue(ScanCommonEnum(2));
    if (source == &scan->pathOffset)
        return scan->pathOffset.setValue(2.5);
    if (auto* computed = dynamic_cast<DerivedLeaf<bool>*>(source)) {
        computed->invalidate();
        return true;
    }
    if (auto* computed = dynamic_cast<DerivedLeaf<qint32>*>(source)) {
        computed->invalidate();
        return true;
    }
    return false;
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
        // The kind's text is the name the scan-kind enumeration registers.
        const char* const kindNames[] = {"PhasedArray", "Conventional", "Tofd", "PitchCatch"};
        QCOMPARE(static_cast<ScanEntry*>(element)->classCodeText(), QString::fromLatin1(kindNames[kind]));
        // The type path names every class level: the entry, the family's level, the class.
        const QString level = kind < 2 ? FamilyOneScanEntry::staticClassName() : ScanHolderBase::staticClassName();
        QCOMPARE(element->typeName(), ScanEntry::staticTypeName() + QLatin1Char('[') + level + QLatin1String("][")
                                          + element->className() + QLatin1Char(']'));
        ParamSys::discardPending();
    }

    // An entry that holds no scan is of no kind (4): its text is the fixed one, not an
    // enumeration value's.
    void entryWithoutAScanHasNoKind()
    {
        ParamSysLocker locker(false);
        Param owner(nullptr, QStringLiteral("owner"));
        ScanEntry entry(&owner, QStringLiteral("entry"));
        QCOMPARE(entry.scanKindCode(), 4);
        QCOMPARE(entry.classCodeText(), QStringLiteral("(no kind)"));
    }

    // The element count and the two sample-aligned values name their attribute and their
    // fundamental value type.
    void attributeTypeTexts()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = scanOf(config->scans()->children().first());
        QVERIFY(scan);
        const auto* count = scan->childAs<ElementRangeLeaf>(56);
        const auto* end = scan->childAs<SampleAlignedEndLeaf>(70);
        const auto* length = scan->childAs<SampleAlignedLengthLeaf>(71);
        QVERIFY(count && end && length);
        const auto attributeOf = [](const Leaf* leaf) { return enumToString(LeafAttribute(leaf->attribute())); };
        QCOMPARE(count->attributeTypeText(), QStringLiteral("Attribute ") + attributeOf(count) + QStringLiteral(":int"));
        QCOMPARE(end->attributeTypeText(), QStringLiteral("Attribute ") + attributeOf(end) + QStringLiteral(":double"));
        QCOMPARE(length->attributeTypeText(),
                 QStringLiteral("Attribute ") + attributeOf(length) + QStringLiteral(":double"));
        QVERIFY(!attributeOf(end).isEmpty());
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

    // A new scan of kind 2 or 3 takes probes its kind accepts, whether it is added while
    // the file validates or the file starts validating while it holds one: the first
    // conventional probe that may come first, and for the pitch-catch scan (which listens
    // with its second probe) the probe of the type that pairs with it.
    void newTwoProbeScanTakesProbesItsKindAccepts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("addedWhileValidating");
        QTest::newRow("kind 2, added while validating") << 2 << true;
        QTest::newRow("kind 2, validating afterwards") << 2 << false;
        QTest::newRow("kind 3, added while validating") << 3 << true;
        QTest::newRow("kind 3, validating afterwards") << 3 << false;
    }
    void newTwoProbeScanTakesProbesItsKindAccepts()
    {
        QFETCH(int, kind);
        QFETCH(bool, addedWhileValidating);
        ConfigNode* config = addFile()->config();
        const auto [single, sided] = addConventionalPair(config);
        {
            ParamSysLocker locker(false);
            while (config->scans()->childCount() > 0)
                config->scans()->removeElement(config->scans()->childAt(0));
        }
        const auto validate = [config] {
            ParamSysLocker locker(false);
            config->validationMode()->setValue(ValidationModeLeaf::Mode(1));
        };
        if (addedWhileValidating)
            validate();
        addScan(config, kind);
        if (!addedWhileValidating)
            validate();
        ParamSysLocker locker;
        QCOMPARE(int(config->validationMode()->value()), 1);
        QCOMPARE(config->scans()->elementCount(), 1);
        ScanNode* scan = scanOf(config->scans()->children().first());
        QCOMPARE(scan->probeRef().target(), static_cast<Param*>(single));
        QCOMPARE(scan->secondProbeRef().target(), static_cast<Param*>(kind == 3 ? sided : single));
    }

    // The pitch-catch scan's own checks run with the entry's: wedges of different angles
    // make it invalid.
    void pitchCatchEntryChecksItsWedges()
    {
        ConfigNode* config = addFile()->config();
        const auto [single, sided] = addConventionalPair(config);
        {
            ParamSysLocker locker(false);
            // Wedges whose angles are free.
            for (ProbeNode* probe : {single, sided})
                if (probe->wedge()->typeTag() != RotatedWedge::staticClassName())
                    probe->wedgeList()->changeElementType(probe->wedge(), RotatedWedge::staticClassName());
        }
        ScanNode* scan = addScan(config, 3);
        ParamSysLocker locker(false);
        scan->probeRef().setChildName(single->objectName());
        scan->secondProbeRef().setChildName(sided->objectName());
        single->wedge()->wedgeAngle.setValue(20.0);
        sided->wedge()->wedgeAngle.setValue(20.0);
        QString message = QStringLiteral("");
        QVERIFY2(scan->entry()->validate(message), qPrintable(message));
        sided->wedge()->wedgeAngle.setValue(25.0);
        QVERIFY(!scan->entry()->validate(message));
        QVERIFY(message.contains(QStringLiteral("angle")));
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

    // --- what the phased-array scans' computed members read -----------------------------------

    // Each row is a read of the observer's computation (computed) or of its check: after a
    // change of the source, a computed observer is due to compute again, a checked one has
    // been told. A computed observer merely told would keep its old content.
    void commonScanReadsAreFollowed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("observerKey");
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<bool>("computed");
        const struct
        {
            const char* observer;
            const char* source;
            bool computed;
        } reads[] = {
            {"positionCorrections", "rangeModeB", true}, {"positionCorrections", "pathOffset", true},
            {"positionCorrections", "flagLeaf", true},   {"positionCorrections", "partRadius", true},
            {"rangeAOutline", "partRadius", true},       {"rangeBOutline", "partRadius", true},
            {"rangeCOutline", "partRadius", true},       {"levelRecords", "lawCount", false},
            {"positionRecords", "lawCount", false},      {"thirdRecords", "lawCount", false},
        };
        for (int kind : {0, 1})
            for (const auto& read : reads)
                QTest::addRow("kind %d: %s on %s", kind, read.observer, read.source)
                    << kind << QString::fromLatin1(read.observer) << QString::fromLatin1(read.source)
                    << read.computed;
    }
    void commonScanReadsAreFollowed()
    {
        QFETCH(int, kind);
        QFETCH(QString, observerKey);
        QFETCH(QString, sourceKey);
        QFETCH(bool, computed);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = kind == 0 ? static_cast<ScanNodeCommon*>(addTestScan<0>(config, 3))
                                         : static_cast<ScanNodeCommon*>(addTestScan<1>(config, 3));
        Param* observer = commonScanNode(scan, observerKey);
        Param* source = commonScanNode(scan, sourceKey);
        QVERIFY(observer && source);
        auto* derived = dynamic_cast<DerivedParam*>(observer);
        QCOMPARE(bool(derived), computed);
        {
            // The laws' paths start 1 mm down their beams: one that starts at the origin
            // reads as no path, and an outline without a law's segment is not computed.
            ParamSysLocker locker;
            scan->rangeStart().setValue(1.0);
        }
        ParamSysLocker locker(false);
        if (derived) {
            derived->refresh();
            QVERIFY(!derived->isDirty());
        }
        QVERIFY(!ParamSys::isChangePending(observer));
        QVERIFY(changeSource(scan, source));
        if (derived) {
            QVERIFY(derived->isDirty());
            QVERIFY(derived->sourcesChanged());
        } else {
            QVERIFY(ParamSys::isChangePending(observer));
        }
        ParamSys::discardPending();
    }

    // The corrections computed after a change of the mapping's settings are those a fresh
    // computation gives, not the ones before.
    void positionCorrectionsFollowTheMapping()
    {
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config, 3);
        ParamSysLocker locker(false);
        mapPositions(scan, [](int i) { return 50 + 2 * i * i; });
        const QVector<double> before = scan->positionCorrections.corrections();
        QCOMPARE(before.size(), 3);
        QVERIFY(scan->pathOffset.setValue(2.0));
        const QVector<double> after = scan->positionCorrections.corrections();
        QVERIFY(after != before);
        scan->positionCorrections.stamp().markStale();
        QCOMPARE(scan->positionCorrections.corrections(), after);
        scan->positionRecords.clear();
        ParamSys::discardPending();
    }

    // A node added to the settings block a scan is bound to becomes an element of the
    // scan's binding as soon as the block changes; the other block's nodes do not.
    void bindingFollowsChangesOfTheBlock_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 0, the first block") << 0;
        QTest::newRow("kind 2, the second block") << 2;
    }
    void bindingFollowsChangesOfTheBlock()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        addSingleProbes(config, 1);
        ScanNode* scan = addScan(config, kind);
        ParamSysLocker locker(false);
        auto* binding = scan->childAs<ScanPathBinding>(89);
        ScanSettingsBlock* bound = config->inspection()->scanSettings()->block(scan->isBound());
        ScanSettingsBlock* other = config->inspection()->scanSettings()->block(!scan->isBound());
        QCOMPARE(binding->boundNode(), bound);
        new DoubleLeaf(bound, QStringLiteral("gain"), 0.0);
        new DoubleLeaf(other, QStringLiteral("otherGain"), 0.0);
        QVERIFY(!binding->childrenByName().contains(QStringLiteral("gain")));
        // The block's computed limit is computed again: a change of the block.
        for (ScanSettingsBlock* block : {other, bound})
            block->settingLimit()->invalidate();
        QVERIFY(binding->childrenByName().contains(QStringLiteral("gain")));
        QVERIFY(!binding->childrenByName().contains(QStringLiteral("otherGain")));
        ParamSys::discardPending();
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
