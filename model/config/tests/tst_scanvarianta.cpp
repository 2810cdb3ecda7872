// The scan items and the scan class of kind 1: each item carries its scan as a part of
// itself and answers its kind; the kind-1 scan's options by mode flag, its counted
// members by count setting, the read-only common value, the set-up record, setters that
// tell the file only what they store, and items written and read back.

#include "model/config/pointtableitemmaps.h"
#include "model/curves/correctioncurvenode.h"
#include "model/config/scanattachments.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvariantb.h"
#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

#include <cmath>

using namespace documenttest;

namespace {

// The item's class is picked by name from the kind, and the cast turns anything that is not a
// ScanEntry into null. The lock ends with the return, so a test takes its own for the reads and
// writes that follow.
ScanEntry* addItem(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return dynamic_cast<ScanEntry*>(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// Adds a kind-1 item and hands out the scan within it, not the item; scan->entry() leads back. The
// item is dereferenced without a check, while a scan of another class comes back as null.
ScanNodeVariantA* addVariantA(ConfigNode* config)
{
    return dynamic_cast<ScanNodeVariantA*>(addItem(config, 1)->scanObject());
}

// Takes the count as a plain int so that data rows can feed it. It locks for itself, also when the
// caller already holds a lock, so it relies on lockers nesting within one thread.
void setCount(ScanNodeVariantA* scan, int count)
{
    ParamSysLocker locker;
    scan->countSelector().setValue(ScanPresetEnum(count));
}

// A running count of the update requests made to the worker of the file that owns the scan. Only
// differences tell anything: a test notes it before a write and compares afterwards.
quint64 touches(ScanNodeVariantA* scan)
{
    return findOwningFile(scan->entry())->worker()->updateRequests();
}

// Whether a scan part lies inside the bytes of its item.
bool inside(const ScanEntry* item, size_t itemSize, const ScanNode* scan)
{
    // Casting to const void* yields the start of the complete object, even where the ScanEntry
    // base does not lie at its beginning. For the same reason itemSize must be the size of the
    // concrete class, not of ScanEntry.
    const auto* first = reinterpret_cast<const char*>(dynamic_cast<const void*>(item));
    const auto* part = reinterpret_cast<const char*>(scan);
    // The range is half open: the first byte after the item no longer belongs to it. A scan
    // allocated on its own would fall outside.
    return part >= first && part < first + itemSize;
}

} // namespace

// Every test function adds a file of its own and works on that file's configuration, so no test
// depends on scans or settings left by another.
class TestScanVariantA : public Fixture
{
    Q_OBJECT
private slots:
    // sizeof needs the concrete class at compile time, so each row pairs a kind with the size of
    // the class expected for it. If an item class is replaced, its row must change too, or the
    // bounds check measures the wrong object.
    void itemsCarryTheirScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qulonglong>("itemSize");
        QTest::newRow("kind 0") << 0 << qulonglong(sizeof(ScanKind0Node));
        QTest::newRow("kind 1") << 1 << qulonglong(sizeof(ScanKind1Node));
        QTest::newRow("kind 2") << 2 << qulonglong(sizeof(ScanKind2Holder));
        QTest::newRow("kind 3") << 3 << qulonglong(sizeof(ScanKind3Holder));
    }
    void itemsCarryTheirScan()
    {
        QFETCH(int, kind);
        QFETCH(qulonglong, itemSize);
        ConfigNode* config = addFile()->config();
        ScanEntry* item = addItem(config, kind);
        QVERIFY(item);
        ParamSysLocker locker;
        QCOMPARE(item->typeTag(), scanClassNameForKind(ScanKind(kind)));
        ScanNode* scan = item->scanObject();
        QVERIFY(scan);
        // Shows that the scan is a part of the item and not an object the item merely points to.
        QVERIFY(inside(item, size_t(itemSize), scan));
        // The link must hold both ways: the item gives its scan, the scan gives back the same
        // item, and scanOf finds that scan from the item.
        QCOMPARE(scan->entry(), item);
        QCOMPARE(scanOf(item), scan);
        // The kind is answered by the item, by the scan, as the class code and as a stored value;
        // the four must agree, since callers may ask any of them.
        QCOMPARE(item->scanKindCode(), kind);
        QCOMPARE(scan->scanKindCode(), kind);
        QCOMPARE(item->classCode(), kind);
        QCOMPARE(int(scan->kind().value()), kind);
        // The kind is neither the node kind the tree acts on nor the version.
        QVERIFY(item->Param::kind() != 1);
        // The version is the same for the four kinds, so it cannot serve to tell them apart.
        QCOMPARE(item->version(), 13);
        // Kind 1 alone has this class, while kinds 0 and 1 share the common scan base and kinds 2
        // and 3 stand outside it. Code that casts to ScanNodeCommon must therefore expect null for
        // the last two.
        QCOMPARE(dynamic_cast<ScanNodeVariantA*>(scan) != nullptr, kind == 1);
        QCOMPARE(dynamic_cast<ScanNodeCommon*>(scan) != nullptr, kind < 2);

        QCOMPARE(item->isScanKind2or3(), kind >= 2);
        QVERIFY(!item->tableFlagValue());
        QCOMPARE(item->isScanModeOne(), scan->scanMode().value() == 1);
        ParamSys::discardPending();
    }

    // The item's queries while the calling thread holds the lock already.
    void queriesUnderTheLock()
    {
        ConfigNode* config = addFile()->config();
        ScanEntry* item = addItem(config, 1);
        // Two lockers live at once on this thread, and the item's queries run inside both. A query
        // that could not run under a lock its own thread holds would hang or fail here.
        ParamSysLocker outer(false);
        ParamSysLocker inner;
        // The item's table flag is read from child 32 of its scan, so writing that child is enough
        // to change the answer.
        item->scanObject()->childAs<BoolValueLeaf>(32)->setValue(true);
        QVERIFY(item->tableFlagValue());
        item->scanObject()->scanMode().setValue(1);
        QVERIFY(item->isScanModeOne());
        ParamSys::discardPending();
    }

    void memberKeys()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        QVERIFY(scan);
        ParamSysLocker locker;
        QStringList names;
        // The filter drops the attachments, point table, path items, beam set-up and curve cursors
        // that also hang under the entry. Without it the count below would include nodes that are
        // not the scan's own members.
        for (Param* child : scan->entry()->children())
            if (!isScanAttachment(child) && child->objectName() != QLatin1String(pointTableName) &&
                child->objectName() != QLatin1String(pathItemsName) &&
                child->objectName() != QLatin1String(BeamSetupNode::childName) && !isCurveCursorNode(child))
                names << child->objectName();
        // The scan's numbered children, its option node and its link flag come first.
        const int scanChildren = scanChildCount + 2;
        QCOMPARE(names.size(), scanChildren + scanCommonMemberCount + scanVariantAMemberCount);
        // Skipping the scan's children and the common members leaves the members of this class, so
        // the check fixes their names and their order. A new member has to be added here and to
        // scanVariantAMemberCount.
        QCOMPARE(names.mid(scanChildren + scanCommonMemberCount),
                 (QStringList{"primaryOption", "secondaryOption", "mirroredCommonValue", "countedValue",
                              "countedOption", "extraSettings"}));
        // A set drops duplicates, so equal sizes mean that no two members share a name.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QStringList pair;
        for (Param* child : scan->extraSettings.children())
            pair << child->objectName();
        // On a string list startsWith compares the whole first element: baseValue has to be the
        // first child, whereas pairValue may stand anywhere.
        QVERIFY(pair.startsWith(QStringLiteral("baseValue")));
        QVERIFY(pair.contains(QStringLiteral("pairValue")));
        QCOMPARE(scan->countedValue.className(), QStringLiteral("ScanNodeVariantA::CountedValue"));
        QCOMPARE(scan->countedValue.defaultValue(), double(ScanItemDefinitions::countedDefault));
        QCOMPARE(scan->countedValue.unit(), 1);
        // The beam table follows the members it reads.
        const auto sources = scan->beamTable().dependencies();
        for (const Param* member : std::initializer_list<const Param*>{&scan->countedValue, &scan->countedOption,
                                                                       &scan->mirroredCommonValue, &scan->primaryOption,
                                                                       &scan->secondaryOption, &scan->countSelector()})
            QVERIFY(sources.contains(const_cast<Param*>(member)));
    }

    // Both options apply only to type 3 (kind 1 with the mode flag); a change of what
    // they follow clears them.
    void optionsFollowTheModeFlag()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        ParamSysLocker locker(false);
        QVERIFY(!scan->primaryOption.isSelfActive());
        QVERIFY(!scan->secondaryOption.isSelfActive());
        // The note is translated in the same context before the comparison, so the check does not
        // depend on the language in use.
        QVERIFY(scan->primaryOption.infoText().endsWith(
            QCoreApplication::translate("ScanNodeVariantA", scanvarianta::inactiveNote)));
        scan->modeFlag().setValue(true);
        // The mode is derived: kind 1 gives 3 as soon as the flag is set, without a write to the
        // mode itself.
        QCOMPARE(scan->mode().value(), 3);
        QVERIFY(scan->primaryOption.isSelfActive());
        QVERIFY(scan->secondaryOption.isSelfActive());
        QVERIFY(!scan->primaryOption.infoText().endsWith(
            QCoreApplication::translate("ScanNodeVariantA", scanvarianta::inactiveNote)));
        QVERIFY(!scan->primaryOption.valuePermitted());

        // This write is stored although valuePermitted has just answered false; that answer does
        // not block setValue.
        QVERIFY(scan->primaryOption.setValue(true));
        QVERIFY(scan->secondaryOption.setValue(true));
        // Setting the first clears the second.
        QVERIFY(scan->primaryOption.setValue(false));
        QVERIFY(!scan->secondaryOption.value());
        // Both options are switched on again, the first before the second, so that clearing the
        // mode flag below has two true values to clear.
        QVERIFY(scan->primaryOption.setValue(true));
        QVERIFY(scan->secondaryOption.setValue(true));
        // Clearing the mode flag clears both, and neither applies.
        scan->modeFlag().setValue(false);
        QVERIFY(!scan->primaryOption.value());
        QVERIFY(!scan->secondaryOption.value());
        QVERIFY(!scan->primaryOption.isSelfActive());
        QVERIFY(!scan->secondaryOption.isSelfActive());
        ParamSys::discardPending();
    }

    // Starting from count 3 with 12.5 and true: count 0 makes the value read 0 but keeps the
    // option, count 1 makes the value read 0 and clears the option, and counts 2 and 4 keep both.
    // The option can thus stay true at count 0 although it is not editable there.
    void countRules_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<bool>("optionKept");
        QTest::newRow("count 0") << 0 << false << true;
        QTest::newRow("count 1") << 1 << false << false;
        QTest::newRow("count 2") << 2 << true << true;
        QTest::newRow("count 4") << 4 << true << true;
    }
    void countRules()
    {
        QFETCH(int, count);
        QFETCH(bool, applies);
        QFETCH(bool, optionKept);
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        ParamSysLocker locker(false);
        // No row uses 3, so the later setCount is a real change in every row, and both counted
        // members can be filled first.
        setCount(scan, 3);
        QVERIFY(scan->countedValue.setValue(12.5));
        QVERIFY(scan->countedOption.setValue(true));
        setCount(scan, count);

        QCOMPARE(scan->countedValue.isSelfActive(), applies);
        QCOMPARE(scan->countedValue.value(), applies ? 12.5 : 0.0);
        QCOMPARE(scan->countedOption.value(), optionKept);
        QCOMPARE(scan->countedOption.isEditable(), applies);

        // A stored true is invalid at count 1 only, with the message; a null text stays null.
        scan->countedOption.setValue(true);
        // An empty string that is not null asks for a message; a null one, as used further down,
        // asks for none. The two must not be swapped, although isEmpty is true for both.
        QString message = QStringLiteral("");
        // A result of 0 means the stored value is refused.
        QCOMPARE(scan->countedOption.checkRange(message) == 0, count == 1);
        QCOMPARE(message.isEmpty(), count != 1);
        QString none;
        scan->countedOption.checkRange(none);
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // The setters tell the file's worker of a change only when they store it: an equal
    // value (within the tolerance) or a write-protected leaf leaves the worker alone.
    void settersTouchTheFileOnlyWhenStoring()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        ParamSysLocker locker(false);
        // At count 2 both counted members apply, so the refusals below come from equal values or
        // protection and not from the count.
        setCount(scan, 2);
        QVERIFY(scan->countedValue.setValue(10.0));
        QVERIFY(scan->countedOption.setValue(true));
        // Taken after the set-up writes, which have raised the counter themselves.
        quint64 before = touches(scan);

        QVERIFY(!scan->countedValue.setValue(10.0 + 1e-12));
        QVERIFY(!scan->countedOption.setValue(true));
        QCOMPARE(touches(scan), before);

        scan->countedValue.setProtectionMode(Param::Protected);
        scan->countedOption.setProtectionMode(Param::Protected);
        // 20.0 differs clearly from the stored 10.0, so only the protection can be what refuses
        // it.
        QVERIFY(!scan->countedValue.setValue(20.0));
        QVERIFY(!scan->countedOption.setValue(false));
        QCOMPARE(touches(scan), before);
        QCOMPARE(scan->countedValue.value(), 10.0);
        QVERIFY(scan->countedOption.value());

        // Lifting the protection and repeating the same writes shows that they were valid all
        // along. Each stored write then adds exactly one request, first before + 1, then before +
        // 2.
        scan->countedValue.setProtectionMode(Param::InheritProtection);
        scan->countedOption.setProtectionMode(Param::InheritProtection);
        QVERIFY(scan->countedValue.setValue(20.0));
        QCOMPARE(touches(scan), before + 1);
        QVERIFY(scan->countedOption.setValue(false));
        QCOMPARE(touches(scan), before + 2);
        ParamSys::discardPending();
    }

    // The copy of the common value is computed only: writes are refused (and logged),
    // never stored, and the file is not told.
    void mirroredValueIsReadOnly()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        ParamSysLocker locker(false);
        scan->scanMode.setValue(ScanModeLeaf::Mode(2));
        scan->modeValue.setValue(42.0);
        QCOMPARE(scan->mirroredCommonValue.value(), 42.0);
        const quint64 before = touches(scan);
        QVERIFY(!scan->mirroredCommonValue.setValue(7.0));
        // Even the value it already shows is refused, so false here does not mean "different from
        // the source".
        QVERIFY(!scan->mirroredCommonValue.setValue(42.0));
        QCOMPARE(scan->mirroredCommonValue.value(), 42.0);
        QCOMPARE(touches(scan), before);
        scan->modeValue.setValue(17.5);
        // The dirty mark has to be checked before value(), because reading brings the copy up to
        // date with 17.5.
        QVERIFY(scan->mirroredCommonValue.isDirty());
        QCOMPARE(scan->mirroredCommonValue.value(), 17.5);
        ParamSys::discardPending();
    }

    // The set-up record: the common value even where the common step writes its constant
    // (mode 5), the flags cleared, the angle in radians, the count and the option.
    void setupRecord_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 2") << 2;
        QTest::newRow("mode 5") << 5;
    }
    void setupRecord()
    {
        QFETCH(int, mode);
        ConfigNode* config = addFile()->config();
        ScanNodeVariantA* scan = addVariantA(config);
        ParamSysLocker locker(false);
        // The value is entered under mode 2 and the row's mode is chosen afterwards, so the mode 5
        // row still has 42 as its common value.
        scan->scanMode.setValue(ScanModeLeaf::Mode(2));
        scan->modeValue.setValue(42.0);
        scan->scanMode.setValue(ScanModeLeaf::Mode(mode));
        // Makes sure the mode was really taken; otherwise the mode 5 row would silently repeat the
        // mode 2 case.
        QCOMPARE(int(scan->scanMode.value()), mode);
        setCount(scan, 2);
        scan->countedValue.setValue(30.0);
        scan->countedOption.setValue(true);

        ScanDescriptor descriptor;
        // Both flags start as true, so a step that left them untouched would be noticed.
        descriptor.firstFlag = true;
        descriptor.secondFlag = true;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        QVERIFY(scan->isChildSetValid(descriptor, first, second, {}));
        QCOMPARE(descriptor.mode, mode);
        QCOMPARE(descriptor.commonValueCopy(), 42.0);
        QVERIFY(!descriptor.firstFlag);
        QVERIFY(!descriptor.secondFlag);
        // 30 degrees are pi / 6, about 0.5236 radians; acos(-1) supplies pi. The scan has one
        // angle, which goes into both converted fields.
        QVERIFY(std::abs(descriptor.convertedValueFirst - std::acos(-1.0) / 6.0) < 1e-12);
        QCOMPARE(descriptor.convertedValueSecond, descriptor.convertedValueFirst);
        QCOMPARE(descriptor.count, 2);
        QVERIFY(descriptor.countedFlag);

        // A true option at count 1 makes the scan invalid.
        setCount(scan, 1);
        // Going from 2 to 1 has just cleared the option, so it has to be set again after the count
        // to reach the invalid state.
        scan->countedOption.setValue(true);
        QVERIFY(!scan->isChildSetValid(descriptor, first, second, {}));
        ParamSys::discardPending();
    }

    // The entry's set-up export runs the whole chain of its scan: the scan base's fields,
    // the common scan's mode, then the concrete class's own fields; an invalid element
    // index stops it before anything is written.
    void entryRecordRunsTheWholeChain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("range scan") << 0;
        QTest::newRow("kind 1 scan") << 1;
    }
    void entryRecordRunsTheWholeChain()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        auto* entry = dynamic_cast<FamilyOneScanEntry*>(addItem(config, kind));
        QVERIFY(entry);
        ParamSysLocker locker(false);
        auto* scan = dynamic_cast<ScanNodeCommon*>(entry->scanObject());
        QVERIFY(scan);
        ScanDescriptor record;
        // -1 marks the fields as unwritten. Kind 0 fills convertedStep and kind 1 fills count, so
        // each branch below checks the field its own class writes.
        record.convertedStep = -1.0;
        record.count = -1;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        QVERIFY(entry->isChildSetValid(record, first, second, {}));
        QCOMPARE(record.kind, kind);
        QCOMPARE(record.firstProbe, scan->probeRef().value());
        QCOMPARE(record.mode, int(scan->scanMode.value()));
        QVERIFY(first.probe.elementCount > 0);
        if (auto* range = dynamic_cast<ScanNodeVariantB*>(scan)) {
            const double factor = rangescan::recordFactorNumerator / rangescan::recordFactorDenominator;
            QCOMPARE(record.convertedStep, range->rangeStep.value() * factor);
        } else {
            auto* variantA = dynamic_cast<ScanNodeVariantA*>(scan);
            QVERIFY(variantA);
            QCOMPARE(record.count, variantA->countSetting());
        }

        // The scan base refuses first: the class's fields stay as they were.
        ProbeNode* probe = scan->probeRef().typedTarget();
        // Read once, before the probe's element counts change, so that the writes below use one
        // and the same limit.
        const int limit = scan->firstScanLimit();
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(limit + 1);
        scan->childAs<IntLeaf>(52)->setValue(0);
        scan->childAs<IntLeaf>(53)->setValue(limit);
        // Confirms the premise: the refusal below is worth something only if child 53 is invalid
        // by now.
        QVERIFY(!scan->child(53)->isValid());
        // A new record is needed, as the first one still holds the results of the successful
        // export.
        ScanDescriptor refused;
        refused.convertedStep = -1.0;
        refused.count = -1;
        QVERIFY(!entry->isChildSetValid(refused, first, second, {}));
        QCOMPARE(refused.convertedStep, -1.0);
        QCOMPARE(refused.count, -1);
        // Not even the base's own field is filled, so the base checks before it writes.
        QVERIFY(refused.firstProbe.isNull());
        ParamSys::discardPending();
    }

    // Items of kinds 0, 1 and 3 are written and read back with their class, kind and values.
    void savedAndReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 0") << 0;
        QTest::newRow("kind 1") << 1;
        QTest::newRow("kind 3") << 3;
    }
    void savedAndReadBack()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ScanEntry* item = addItem(config, kind);
        // The name is the key by which the item is found again in the second configuration.
        const QString name = item->objectName();
        {
            ParamSysLocker locker(false);
            ScanNode* scan = item->scanObject();
            scan->range().setValue(75.0);
            if (auto* a = dynamic_cast<ScanNodeVariantA*>(scan)) {
                // The order matters: changing the mode flag clears both options and setting the
                // first option clears the second, so the flag comes first and the second option
                // last.
                a->modeFlag().setValue(true);
                a->primaryOption.setValue(true);
                a->secondaryOption.setValue(true);
                // The count precedes its two members, because they apply only from a fitting count
                // on.
                setCount(a, 2);
                a->countedValue.setValue(12.5);
                a->countedOption.setValue(true);
                a->extraSettings.baseValue.setValue(7);
                a->extraSettings.pairValue.setValue(1.5);
            }
        }
        const QByteArray written = XmlContext(config, XmlContext::Persistent).text();
        // Reading into a second file proves that the values come from the text and not from nodes
        // still in memory.
        ConfigNode* fresh = addFile()->config();
        {
            XmlContext read;
            read.setContent(written);
            read.restore(fresh);
        }
        ParamSysLocker locker;
        auto* copy = dynamic_cast<ScanEntry*>(fresh->scans()->child(name));
        QVERIFY(copy);
        QCOMPARE(copy->typeTag(), scanClassNameForKind(ScanKind(kind)));
        QCOMPARE(copy->scanKindCode(), kind);
        QCOMPARE(int(copy->scanObject()->kind().value()), kind);
        QCOMPARE(copy->scanObject()->range().value(), 75.0);
        if (kind == 1) {
            auto* a = dynamic_cast<ScanNodeVariantA*>(copy->scanObject());
            QVERIFY(a);
            QVERIFY(a->modeFlag().value());
            // Restoring has to end with both options true, although changes of the mode flag and
            // of the first option clear them in normal use.
            QVERIFY(a->primaryOption.value());
            QVERIFY(a->secondaryOption.value());
            QCOMPARE(int(a->countSelector().value()), 2);
            QCOMPARE(a->countedValue.value(), 12.5);
            QVERIFY(a->countedOption.value());
            QCOMPARE(a->extraSettings.baseValue.value(), 7);
            QCOMPARE(a->extraSettings.pairValue.value(), 1.5);
        }
        // Comparing the text of both scan lists also catches a lost or altered setting that none
        // of the single checks above names.
        QCOMPARE(XmlContext(fresh->scans(), XmlContext::Persistent).text(),
                 XmlContext(config->scans(), XmlContext::Persistent).text());
    }
};

// The tests need an event-capable core application but no window system, so they run without a
// display. The generated file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestScanVariantA)
#include "tst_scanvarianta.moc"
