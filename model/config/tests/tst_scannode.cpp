/*
 * Checks a scan as a whole: the table of kinds, the numbered children and their inputs, the
 * counting rules, probe references, element indexes, the law table, and storing and reading back.
 * Pure rules such as automaticFactor and pointCount are called directly with tables of values, and
 * the same rules are then checked through the children that use them. Two helper scans feed the
 * tests: one supplies its own law records and flag, the other joins any kind with any bound flag.
 * Derived children are computed when read, so tests read them on purpose before they change a
 * source. Scopes around a ParamSysLocker mark where a commit is needed.
 */
#include "model/config/familyonescanentry.h"
#include "model/config/probetypes.h"
#include "model/config/scanlistnode.h"
#include "model/config/scansubnodes.h"
#include "model/definitions/scanoptiondefinitions.h"
#include "model/document/tests/documentfixture.h"
#include "param/bindingregistry.h"
#include "param/xmlcontext.h"

#include <QDomDocument>
#include <QMap>

#include <climits>
#include <functional>
#include <optional>

using namespace documenttest;

namespace {

// A phased-array scan whose beams sit at given positions and whose flag source is set
// by the test.
class RecordScan : public ScanKind0Node
{
public:
    // An empty list of positions is allowed and gives a scan without beams.
    RecordScan(Param* parent, const QString& name, const QVector<double>& positions, bool flag = false)
        : ScanKindEntry(parent, name)
        , m_positions(positions)
        , m_flag(flag)
    {
        // Comes after the initialisers and in this class's own body, so that virtual calls made
        // from it reach the overrides below with the positions and the flag already set.
        completeConstruction();
    }
    // Gives one record per position, with the position in column 0 and its negative in column 1:
    // {1, 3} becomes (1, -1) and (3, -3). Records are appended and nothing is cleared. No
    // positions still counts as success.
    bool computeLawRecords(QVector<LawRecord>& records) const override
    {
        for (double position : m_positions) {
            LawRecord record;
            record.position[0] = position;
            record.position[1] = -position;
            records.append(record);
        }
        return true;
    }
    bool flagSource() const override { return m_flag; }
    // Answers number 79 alone, with a fixed 0.004 that the test of child 80 divides by. For other
    // numbers it returns false and leaves the value untouched.
    bool classValue(int number, double& value) const override
    {
        if (number != 79)
            return false;
        value = 0.004;
        return true;
    }

private:
    QVector<double> m_positions;
    bool m_flag;
};

// A scan of any kind, bound or not.
class TableScan : public ScanEntry, public ScanNode
{
public:
    // The bases are built in the order of their declaration, so the entry exists by the time it is
    // handed to ScanNode as this. The bound flag is a free argument here, whereas the listed
    // classes tie it to the kind.
    TableScan(Param* parent, const QString& name, int kind, bool bound)
        : ScanEntry(parent, name, 1)
        , ScanNode(this, bound, kind)
    {
        completeConstruction();
    }
};

// A kind outside 0 to 3 throws while its class name is looked up, before the list is touched. The
// returned pointer is good until the scan's kind is changed, as that replaces the entry.
ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// The element count of a probe (a single row of elements).
IntLeaf* elementCount(Param* probe)
{
    // The casts are unchecked, so the argument must be a probe node. The call also writes: it sets
    // the secondary count to 1, so it needs a locker and makes the returned primary count the
    // whole number of elements.
    auto* node = static_cast<ProbeNode*>(probe);
    static_cast<IntLeaf*>(node->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
    return static_cast<IntLeaf*>(node->definition(ProbeDefinitions::ElementCountPrimary));
}

// The list must not be empty. A new configuration has one scan, and the tests that clear the list
// add their own before they come here.
ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

// A source can be bound in three ways: directly on the node, on the stamp that a derived node
// keeps, or on a separate stamp that the node depends on. Looking at the direct dependencies alone
// would miss the last two.
bool dependsOn(Param* node, Param* source)
{
    if (node->dependencies().contains(source))
        return true;
    if (auto* derived = dynamic_cast<DerivedParam*>(node))
        return derived->stamp().dependencies().contains(source);
    // Goes one stamp deep and no further, so a source reached through two stamps counts as not
    // bound.
    for (Param* stamp : node->dependencies())
        if (dynamic_cast<StampParam*>(stamp) && stamp->dependencies().contains(source))
            return true;
    return false;
}

// Whether a derived child is dirty; null for one that is not derived.
std::optional<bool> dirtyOf(Param* node)
{
    // The derived leaves are instances of a template and are tried one value type after the other.
    // A derived leaf of a fifth value type would come out as null and be treated as not derived.
    if (auto* leaf = dynamic_cast<DerivedLeaf<qint32>*>(node))
        return leaf->isDirty();
    if (auto* leaf = dynamic_cast<DerivedLeaf<double>*>(node))
        return leaf->isDirty();
    if (auto* leaf = dynamic_cast<DerivedLeaf<bool>*>(node))
        return leaf->isDirty();
    if (auto* leaf = dynamic_cast<DerivedLeaf<QString>*>(node))
        return leaf->isDirty();
    return std::nullopt;
}

// The value is thrown away; the point is that reading a derived leaf computes it and leaves it
// clean. A node that is not a leaf is ignored.
void readValue(Param* node)
{
    if (auto* leaf = dynamic_cast<Leaf*>(node))
        leaf->toVariant();
}

} // namespace

// Each slot builds its own file, so the order of the slots does not matter. Slots with several
// scopes check what a commit leaves behind; those that end in discardPending() check only what
// holds inside one transaction.
class TestScanNode : public Fixture
{
    Q_OBJECT

private slots:
    // Per kind: the class, the predicates, the beam count, the probe's mode block, the
    // scan type; per bound flag: child 58's start. Bound and not bound alike.
    void kindTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QVector<bool>>("predicates"); // 0, 1, 2, 3, 0 or 1, 2 or 3
        QTest::addColumn<int>("beamCount");
        QTest::addColumn<int>("modeBlock");
        QTest::addColumn<int>("scanType"); // without, with the second probe
        QTest::addColumn<int>("scanTypeSecond");
        // One row per kind in the column order given above: the four exact kinds, then the two
        // pairs. Kind 2, for example, answers yes to "2" and to "2 or 3" and to nothing else.
        const QVector<QVector<bool>> predicates{{true, false, false, false, true, false},
                                                {false, true, false, false, true, false},
                                                {false, false, true, false, false, true},
                                                {false, false, false, true, false, true}};
        const char* names[] = {"model::ScanKind0Node", "model::ScanKind1Node", "model::ScanKind2Holder",
                               "model::ScanKind3Holder"};
        // The type is twice the kind, plus one with a second probe: kind 1 gives 2 and 3. Kind 3
        // breaks the pattern, as it has type 6 either way.
        const int types[4][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 6}};
        // Eight rows, so that each kind is also tried with the bound flag its own class would not
        // give it. That shows which answers come from the kind and which from the flag.
        for (int kind = 0; kind < 4; ++kind)
            for (bool bound : {true, false})
                QTest::addRow("%d %s", kind, bound ? "bound" : "not bound")
                    << kind << bound << names[kind] << predicates[kind] << (kind < 2 ? 0 : 1) << (kind < 2 ? 0 : 1)
                    << types[kind][0] << types[kind][1];
    }
    void kindTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, bound);
        QFETCH(QString, className);
        QFETCH(QVector<bool>, predicates);
        QFETCH(int, beamCount);
        QFETCH(int, modeBlock);
        QFETCH(int, scanType);
        QFETCH(int, scanTypeSecond);

        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        QCOMPARE(scanClassNameForKind(ScanKind(kind)), className);
        // A scan made through the list shows what the kind decides for itself: its class, whether
        // it is bound, and its family.
        ScanNode* listed = addScan(config, kind);
        QCOMPARE(listed->entry()->typeTag(), className);
        QCOMPARE(int(listed->kind().value()), kind);
        QCOMPARE(listed->isBound(), kind < 2);
        QCOMPARE(listed->entry()->family(), kind < 2 ? 1 : 0);

        // Made directly and not through the list, because the list would choose the bound flag
        // from the kind.
        auto* scan = new TableScan(config->scans(), QStringLiteral("table"), kind, bound);
        const QVector<bool> answered{scan->isKind0(), scan->isKind1(), scan->isKind2(),
                                     scan->isKind3(), scan->isKind0or1(), scan->isKind2or3()};
        QCOMPARE(answered, predicates);
        QVERIFY(!scan->isFlaggedKind0or1());
        // Kinds 0 and 1 have no beams here, since this class supplies no law records, while kinds
        // 2 and 3 have one. Child 61 must give the same number as the function.
        QCOMPARE(scan->beamCount(), beamCount);
        QCOMPARE(scan->childAs<IntLeaf>(61)->toVariant().toInt(), beamCount);
        QCOMPARE(scan->modeBlock(), modeBlock);
        QCOMPARE(scan->isBound(), bound);
        // The start value of child 58 hangs on the bound flag alone: a kind 2 scan that is bound
        // also starts at 8.
        QCOMPARE(scan->childAs<IntLeaf>(58)->value(), bound ? 8 : 1);
        QCOMPARE(scan->mode().value(), scanType);
        // Turning on the second probe must move the scan type at once, from 2 to 3 for kind 1; for
        // kind 3 it stays at 6.
        scan->modeFlag().setValue(true);
        QCOMPARE(scan->mode().value(), scanTypeSecond);
        ParamSys::discardPending();
    }

    // Both rows use a kind 0 scan, so the flag source is the only thing that differs between them.
    void flaggedKinds_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("flag set") << true << true;
        QTest::newRow("flag clear") << false << false;
    }
    void flaggedKinds()
    {
        QFETCH(bool, flag);
        QFETCH(bool, flagged);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // No positions are needed, because the answer comes from the kind and flagSource() and not
        // from the law records.
        auto* scan = new RecordScan(config->scans(), QStringLiteral("flagged"), {}, flag);
        QCOMPARE(scan->isFlaggedKind0or1(), flagged);
        ParamSys::discardPending();
    }

    // Each class adds one segment, its class name, to its family's path: the phased-array
    // entries over the first family's level, the holders over the holder level.
    void typePaths()
    {
        const QString base = ScanEntry::staticTypeName();
        QVERIFY(base.endsWith(QStringLiteral("[model::ScanEntry]")));
        const QStringList paths{ScanKind0Node::staticTypeName(), ScanKind1Node::staticTypeName(),
                                ScanKind2Holder::staticTypeName(), ScanKind3Holder::staticTypeName()};
        const QStringList names{ScanKind0Node::staticClassName(), ScanKind1Node::staticClassName(),
                                ScanKind2Holder::staticClassName(), ScanKind3Holder::staticClassName()};
        for (int kind = 0; kind < 4; ++kind) {
            QCOMPARE(names.at(kind), scanClassNameForKind(ScanKind(kind)));
            const QString family = kind < 2 ? FamilyOneScanEntry::staticTypeName() : ScanHolderBase::staticTypeName();
            // The family's path has to begin with the entry's whole path, so the levels nest and a
            // type can be recognised by the start of its path.
            QCOMPARE(family.left(base.size()), base);
            // Built from the family's path, the kind 0 path ends in "[model::ScanKind0Node]".
            // Exact equality rules out an extra level in between.
            QCOMPARE(paths.at(kind), family + QLatin1Char('[') + names.at(kind) + QLatin1Char(']'));
        }
    }

    // A scan needs a configuration above it; what was built goes again.
    void scansOutsideAConfigurationThrow()
    {
        ParamSysLocker locker(false);
        Param holder(nullptr, QStringLiteral("holder"));
        QVERIFY_EXCEPTION_THROWN(ScanKind0Node(&holder, QStringLiteral("s")), Exception);
        QVERIFY_EXCEPTION_THROWN(ScanKind2Holder(&holder, QStringLiteral("s")), Exception);
        // When a constructor throws, the bases already built are destroyed again. A child still
        // listed under the holder would be a dangling pointer.
        QCOMPARE(holder.childCount(), 0);
    }

    // -1 and 4 are the direct neighbours of the valid range 0 to 3, and 9 lies further out.
    void kindsOutsideTheTableThrow()
    {
        for (int kind : {-1, 4, 9}) {
            // The exception is caught by hand because its code is checked too; the Qt macro for
            // expected exceptions looks only at the type.
            try {
                scanClassNameForKind(ScanKind(kind));
                QFAIL("no exception");
            } catch (const Exception& e) {
                QCOMPARE(e.code(), int(InternalError));
            }
        }
    }

    // The stored names of the children: the configuration XML and the bindings use them.
    void childNamesArePinned()
    {
        // The position in this list is the child number less one. A new child therefore goes at
        // the end; inserting one in the middle would shift the numbers by which the children are
        // fetched.
        const QStringList expected{
            "listIndex", "kind", "channelBase", "channelStep", "channelShift", "modeFlag", "probeRef",
            "secondProbeRef", "flagLeaf", "mode", "rateIndex", "samplingRate", "velocitySelector", "velocity",
            "averaging", "scanModeSetting", "rectification", "subSettings", "extentNode", "extentEnd", "extentLength",
            "extentOffset", "extentText", "referenceLevel", "filterMode", "selectorSetting", "levelFlag",
            "scaleFactor", "switchFlag", "switchValue", "displayFlag", "tableFlag", "rangeStart", "range",
            "rangeEnd", "delayValue", "lowerLimit", "upperValue", "upperValueMode", "pointCount", "automaticFactor",
            "countSetting", "effectiveCount", "delayBase", "pathEnd", "pathRange", "pathTotal", "displayOffset",
            "samplePoints", "sampleTotal", "pointDensity", "firstElement", "lastElement", "secondFirstElement",
            "secondLastElement", "elementRange", "secondElementRange", "elementSpan", "lawTable", "scanArea",
            "lawCount", "frameSize", "beamTable", "firstBeamPaths", "secondBeamPaths", "lawRecords",
            "outlinePoints", "timeOffset", "timeOffsetCopy", "alignedEnd", "alignedLength", "kindBound",
            "kindPathBound", "cycleTime", "pathTime", "maximumRate", "rateMode", "ratePair", "rateBase",
            "pulseRate", "valueSet", "valueGroup", "groupValue", "groupResult", "subNode", "subPath",
            "secondSubPath", "thirdRangeNode", "pathBinding", "alternativeSelected", "subFlag", "groupFlag",
            "nearExtent", "farExtent", "extentMargin", "extentSpan", "boundChild", "flagBound", "scanBound",
            "ratioSquared", "rateRatio", "roundedReciprocal", "totalTime", "wedgeModeFlag", "lawFootprints",
            "lawSamplePoints", "probeWedgeOption", "curveSettings", "sizingSettings", "sampledCurves",
            "secondSampledCurves", "sizingCurves", "signedAmplitude", "sampleDivisor", "dataWindowFlag",
            "dataWindowStart", "dataWindowWidth", "dataWindowCentre", "dataWindowLevel"};
        // The sizes are compared first, since the loop below indexes the list up to the row count
        // and must not run past its end.
        QCOMPARE(expected.size(), scanChildCount);
        const ScanChildRow* rows = scanChildRows();
        for (int i = 0; i < scanChildCount; ++i) {
            QCOMPARE(rows[i].number, i + 1);
            QCOMPARE(QString::fromLatin1(rows[i].name), expected.at(i));
        }
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = firstScan(config);
        // Finding a child by its stored name and by its number has to give the same object,
        // otherwise files and code would speak of different children.
        for (int number = 1; number <= scanChildCount; ++number)
            QCOMPARE(scan->entry()->child(expected.at(number - 1)), scan->child(number));
    }

    // The sample format a file states: unsigned 16-bit samples by default; a value within
    // the format's range is stored with the scan and reads back, one outside fails the
    // range check; a stored scan without the leaf reads the default.
    void sampleFormatIsStoredAndBounded_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("refused");
        // Each row gives the value of a new scan, one value inside the range and one outside it.
        // Most refused values lie right beside the limit, so a limit that is off by one is
        // noticed.
        QTest::newRow("signed amplitudes") << int(SignedAmplitudeChild) << 1 << 0 << 4;
        QTest::newRow("unsigned amplitudes, third form") << int(SignedAmplitudeChild) << 1 << 3 << -1;
        QTest::newRow("sample divisor") << int(SampleDivisorChild) << 1 << 2 << 0;
        QTest::newRow("sample divisor, negative") << int(SampleDivisorChild) << 1 << 64 << -2;
        QTest::newRow("data window start") << int(DataWindowStartChild) << 0 << 120 << -1;
        QTest::newRow("data window width") << int(DataWindowWidthChild) << 0 << 40 << -40;
        QTest::newRow("data window centre") << int(DataWindowCentreChild) << 0 << 130 << -5;
        // The level takes exactly the signed 16-bit numbers: -32768 is kept and -32769 refused,
        // and in the next row 32767 is kept and 32768 refused.
        QTest::newRow("data window level, negative") << int(DataWindowLevelChild) << 0 << -32768 << -32769;
        QTest::newRow("data window level, above 16 bits") << int(DataWindowLevelChild) << 0 << 32767 << 32768;
    }
    void sampleFormatIsStoredAndBounded()
    {
        QFETCH(int, number);
        QFETCH(int, defaultValue);
        QFETCH(int, kept);
        QFETCH(int, refused);
        ConfigNode* config = addFile()->config();
        QByteArray written;
        QByteArray withoutLeaf;
        {
            ParamSysLocker locker;
            ScanNode* scan = firstScan(config);
            auto* leaf = scan->childAs<SampleFormatLeaf>(number);
            // Ties the named accessors to the child numbers, so an accessor that returns a
            // neighbouring leaf is found even if both have the same default.
            const QMap<int, SampleFormatLeaf*> accessors{{SignedAmplitudeChild, &scan->signedAmplitude()},
                                                         {SampleDivisorChild, &scan->sampleDivisor()},
                                                         {DataWindowStartChild, &scan->dataWindowStart()},
                                                         {DataWindowWidthChild, &scan->dataWindowWidth()},
                                                         {DataWindowCentreChild, &scan->dataWindowCentre()},
                                                         {DataWindowLevelChild, &scan->dataWindowLevel()}};
            QCOMPARE(leaf, accessors.value(number));
            QCOMPARE(leaf->value(), defaultValue);
            QCOMPARE(leaf->defaultValue(), defaultValue);
            // This text is taken while the leaf still holds its default, and serves later as the
            // base for the file without the leaf.
            withoutLeaf = XmlContext(config, XmlContext::Persistent).text();
        }
        {
            ParamSysLocker locker;
            auto* leaf = firstScan(config)->childAs<SampleFormatLeaf>(number);
            QString message = QStringLiteral("");
            // Setting a value and checking its range are separate steps: the refused value is
            // stored and only checkRange() objects to it, with 0 for failed and 2 for passed.
            QVERIFY(leaf->setValue(refused));
            QCOMPARE(leaf->checkRange(message), 0);
            QVERIFY(!message.isEmpty());
            QVERIFY(leaf->setValue(kept));
            // Reset to an empty string that is not null, so the message of the refused value is
            // not carried into the next check.
            message = QStringLiteral("");
            QCOMPARE(leaf->checkRange(message), 2);
            written = XmlContext(config, XmlContext::Persistent).text();
        }
        ConfigNode* read = readIntoNewConfig(written);
        {
            ParamSysLocker locker;
            QCOMPARE(firstScan(read)->childAs<SampleFormatLeaf>(number)->value(), kept);
        }
        // A file written before the format was stored: the leaf's element taken out.
        const QString name = QString::fromLatin1(scanChildRows()[number - 1].name);
        QDomDocument document;
        QVERIFY(document.setContent(withoutLeaf));
        const QDomNodeList stored = document.elementsByTagName(name);
        // One match is expected because the new configuration has a single scan. More than one
        // would mean that the name is used elsewhere, and removing the first would then prove
        // nothing.
        QCOMPARE(stored.count(), 1);
        stored.at(0).parentNode().removeChild(stored.at(0));
        // Searches the whole text, so the name may not survive as an attribute or as part of
        // another name either.
        QVERIFY(!document.toByteArray().contains(name.toLatin1()));
        ConfigNode* old = readIntoNewConfig(document.toByteArray());
        ParamSysLocker locker;
        QCOMPARE(firstScan(old)->childAs<SampleFormatLeaf>(number)->value(), defaultValue);
    }

    // Every kind of scan makes its option node right after its 99 numbered children, whose
    // numbers stay; the node's settings are stored with the scan and read back.
    void optionNodeFollowsTheNumberedChildren_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < 4; ++kind)
            QTest::addRow("kind %d", kind) << kind;
    }
    void optionNodeFollowsTheNumberedChildren()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        QByteArray written;
        {
            ParamSysLocker locker(false);
            // All scans are removed, the one a new configuration brings included, so that
            // firstScan() on the read copy is sure to be the scan of the tested kind. Index 0 is
            // taken each time because the list shrinks.
            while (config->scans()->childCount() > 0)
                config->scans()->removeElement(config->scans()->childAt(0));
            ScanNode* scan = addScan(config, kind);
            const QList<Param*> children = scan->entry()->children();
            const int last = int(children.indexOf(scan->child(scanChildCount)));
            // The entry may have children of its own ahead of the numbered ones, so the last
            // numbered child sits at this index or later, not exactly at it.
            QVERIFY(last >= scanChildCount - 1);
            // Child n must sit at last - scanChildCount + n, which is last itself for the highest
            // number. The numbered children are thus one unbroken run in number order.
            for (int number = 1; number <= scanChildCount; ++number)
                QCOMPARE(children.indexOf(scan->child(number)), last - scanChildCount + number);
            // value() gives a null for an index past the end, so a missing option node fails the
            // test below instead of reading outside the list.
            auto* option = dynamic_cast<ScanOptionNode*>(children.value(last + 1));
            QVERIFY(option);
            QCOMPARE(&scan->optionNode(), option);
            QCOMPARE(option->objectName(), QLatin1String(scanOptionNodeName));
            static_cast<IntLeaf*>(option->definition(ScanOptionDefinitions::OptionCount))->setValue(3);
            // Commits while the locker is still held, so the text written next already contains
            // the option count.
            ParamSys::commitPending();
            written = XmlContext(config, XmlContext::Persistent).text();
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker;
        ScanNode* read = firstScan(fresh);
        QCOMPARE(int(read->kind().value()), kind);
        QCOMPARE(static_cast<IntLeaf*>(read->optionNode().definition(ScanOptionDefinitions::OptionCount))->value(), 3);
    }

    // Each input of a row reaches its child; a derived child is marked dirty by it without
    // computing, and the next read computes it.
    void everyInputReachesItsChild_data()
    {
        // One bound and one unbound kind are enough to run both sets of outside sources through
        // the table.
        QTest::addColumn<int>("kind");
        QTest::newRow("bound") << 0;
        QTest::newRow("not bound") << 2;
    }
    void everyInputReachesItsChild()
    {
        QFETCH(int, kind);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, kind);
        const ScanChildRow* rows = scanChildRows();
        for (int i = 0; i < scanChildCount; ++i) {
            const ScanChildRow& row = rows[i];
            Param* child = scan->child(row.number);
            for (int input : row.inputs) {
                // A row's inputs have a fixed length and end at the first 0, which is why 0 cannot
                // be used as an input number.
                if (input == 0)
                    break;
                // A positive input is the number of another child, a negative one stands for a
                // source outside the scan. An outside source that this scan lacks comes back null
                // and is skipped.
                Param* source = input > 0 ? scan->child(input) : scan->outsideSource(input);
                if (!source)
                    continue;
                const QString what = QStringLiteral("%1 <- %2").arg(row.name).arg(input);
                QVERIFY2(dependsOn(child, source), qPrintable(what));
                // The child is read first so that a derived one is clean; a child that is dirty
                // already could not show that the source marks it.
                readValue(child);
                // A child that is not derived gives an empty optional, which is not equal to
                // false, so the serial test is left out for it. The binding has been checked by
                // then.
                if (dirtyOf(child) == std::optional<bool>(false)) {
                    // Marked dirty: a new serial. A child another's hook reads at once
                    // (the element ranges) may already be computed again.
                    const quint64 before = child->latestSerial(false, false);
                    // The source gets a new serial and notifies without a new value, so this tests
                    // the notice itself and disturbs no other rule.
                    source->setSerial(nextSerial());
                    source->notifyObservers(false);
                    QVERIFY2(child->latestSerial(false, false) != before, qPrintable(what));
                }
            }
        }
        // Computed again on the next read (the rows whose rule gives a value).
        for (int number : {5, 10, 14, 35, 43, 45, 46, 50, 61}) {
            readValue(scan->child(number));
            QVERIFY2(!*dirtyOf(scan->child(number)), scanChildRows()[number - 1].name);
        }
        ParamSys::discardPending();
    }

    void recordSearches_data()
    {
        QTest::addColumn<QVector<double>>("positions");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("fromEnd");
        QTest::addColumn<int>("fromStart");
        QTest::addColumn<int>("nearest");
        // The columns follow from the positions: the last index below the value or -1, the first
        // index above it or the record count, and the index with the smallest distance. An empty
        // table gives -1, 0 and 0.
        QTest::newRow("empty") << QVector<double>{} << 2.0 << -1 << 0 << 0;
        // A position equal to the value counts for neither side: for 2.0 in {1, 2, 3} the search
        // from the end gives 0, the one from the start gives 2, and the nearest is 1.
        QTest::newRow("inside") << QVector<double>{1, 2, 3} << 2.0 << 0 << 2 << 1;
        QTest::newRow("below") << QVector<double>{1, 2, 3} << 0.5 << -1 << 0 << 0;
        QTest::newRow("above") << QVector<double>{1, 2, 3} << 5.0 << 2 << 3 << 2;
        // 1 and 3 are equally far from 2.0, and the earlier index wins. That needs a strict
        // comparison when a better record is looked for.
        QTest::newRow("tie keeps the first") << QVector<double>{1, 3} << 2.0 << 0 << 1 << 0;
    }
    void recordSearches()
    {
        QFETCH(QVector<double>, positions);
        QFETCH(double, value);
        QFETCH(int, fromEnd);
        QFETCH(int, fromStart);
        QFETCH(int, nearest);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = new RecordScan(config->scans(), QStringLiteral("records"), positions);
        QCOMPARE(scan->scanObject()->findRecordFromEnd(value, 0), fromEnd);
        // The qualified name calls the entry's own version and switches off virtual dispatch,
        // while the call before it goes through the scan object.
        QCOMPARE(scan->ScanEntry::findRecordFromStart(value, 0), fromStart);
        QCOMPARE(scan->forwardScanValue(value, 0), nearest);
        // Negating both the positions and the value leaves the distances as they are, so the
        // search in column 1 below has to find the same index.
        QCOMPARE(scan->beamCount(), positions.size());
        // Column 1 holds the negated positions.
        QCOMPARE(scan->findNearestRecord(-value, 1), nearest);
        ParamSys::discardPending();
    }

    // A column outside the record is refused by every search, before the table is read.
    void recordSearchesRefuseOtherColumns_data()
    {
        QTest::addColumn<int>("column");
        // A record has the columns 0 and 1, so -1 and 2 are the first numbers outside on either
        // side.
        QTest::newRow("-1") << -1;
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
    }
    void recordSearchesRefuseOtherColumns()
    {
        QFETCH(int, column);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = new RecordScan(config->scans(), QStringLiteral("records"), {1, 2, 3});
        // Turns the outcome of a search into a number: the exception's code, or 0 if nothing was
        // thrown. A search that accepts the column thus fails the comparison instead of passing
        // unseen.
        const auto codeOf = [](const std::function<int()>& search) {
            try {
                search();
            } catch (const Exception& e) {
                return e.code();
            }
            return 0;
        };
        QCOMPARE(codeOf([&] { return scan->scanObject()->findRecordFromEnd(2.0, column); }), int(ValueError));
        QCOMPARE(codeOf([&] { return scan->ScanEntry::findRecordFromStart(2.0, column); }), int(ValueError));
        QCOMPARE(codeOf([&] { return scan->forwardScanValue(2.0, column); }), int(ValueError));
        QCOMPARE(codeOf([&] { return scan->findNearestRecord(2.0, column); }), int(ValueError));
        ParamSys::discardPending();
    }

    // Selectors 0 to 7 give two to that power, so 3 gives 8 and 7 gives 128. Selector 8 passes on
    // the automatic count, and other numbers give 0.
    void effectiveCounts_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("count");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("3") << 3 << 8;
        QTest::newRow("7") << 7 << 128;
        QTest::newRow("8: automatic") << 8 << 32;
        QTest::newRow("9") << 9 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void effectiveCounts()
    {
        QFETCH(int, selector);
        QFETCH(int, count);
        // 32 is passed as the automatic count. It is also what selector 5 would give, but no row
        // uses that selector, so the result for 8 is not ambiguous.
        QCOMPARE(effectiveCount(selector, 32), count);
    }

    // p / (t·A) truncated; the highest bit of r, then doubled while p >> b exceeds the
    // maximum. A non-finite or oversized r gives the lowest int.
    void automaticFactors_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("factor");
        QTest::newRow("r 0") << 0 << 10.0 << 8192 << 1;
        QTest::newRow("r 1") << 10 << 10.0 << 8192 << 1;
        // 200 points over 10 give r = 20. Its highest bit is bit 4, hence 16, and 200 >> 4 = 12 is
        // far below the maximum, so nothing is doubled.
        QTest::newRow("r 20: bit 4") << 200 << 10.0 << 8192 << 16;
        // r = 200 has bit 7 as its highest, and 128 is the largest factor there is.
        QTest::newRow("r 200: above 6") << 2000 << 10.0 << 8192 << 128;
        // r = 2 starts at factor 2. 1000 >> 1 = 500, >> 2 = 250 and >> 3 = 125 are all above 100,
        // and >> 4 = 62 is not, so the factor ends at 16.
        QTest::newRow("grows past the maximum") << 1000 << 500.0 << 100 << 16;
        // r is 0, so the factor starts at 1. The shifted point count never comes down to the
        // maximum of 1, and the doubling has to be stopped at bit 7.
        QTest::newRow("stops at 7") << INT_MAX << 1e12 << 1 << 128;
        // Starts like the growing row with r = 2, but a maximum of -1 switches the doubling off,
        // so the factor stays 2 although 500 is greater than -1.
        QTest::newRow("maximum -1 never exceeded") << 1000 << 500.0 << -1 << 2;
        QTest::newRow("negative r") << -50 << 10.0 << 8192 << INT_MIN;
        // 100 / 0.0 is infinite, and in the next row 0 / 0.0 is not a number. Converting either to
        // int is undefined in C++, so both have to be caught before the conversion.
        QTest::newRow("zero range") << 100 << 0.0 << 8192 << INT_MIN;
        QTest::newRow("zero range, no points") << 0 << 0.0 << 8192 << INT_MIN;
        // r would be about 4.29e9, twice what an int holds, so it counts as oversized.
        QTest::newRow("bit 31 cannot be a factor") << INT_MAX << 0.5 << 8192 << INT_MIN;
    }
    void automaticFactors()
    {
        QFETCH(int, points);
        QFETCH(double, range);
        QFETCH(int, maximum);
        QFETCH(int, factor);
        QCOMPARE(automaticFactor(points, range, maximum), factor);
    }

    // q = (k + n) / n with k = (2t/d)/C1·a + C2, rounded up to a multiple of 4.
    void pointCounts_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("count");
        // 2·50/5900·1000·100 + 0.5 = 1695.4 -> k 1695; q 1696.
        QTest::newRow("n 1") << 100.0 << 1 << 5900.0 << 50.0 << 1696;
        // (1695 + 8) / 8 = 212.
        QTest::newRow("n 8") << 100.0 << 8 << 5900.0 << 50.0 << 212;
        // (1695 + 3) / 3 = 566 -> 568.
        QTest::newRow("rounded up") << 100.0 << 3 << 5900.0 << 50.0 << 568;
        // A zero velocity, a zero divisor and a zero rate all give no points. The test for them
        // must come before the divisions, as n is an integer divisor.
        QTest::newRow("zero velocity") << 100.0 << 1 << 0.0 << 50.0 << 0;
        QTest::newRow("n 0") << 100.0 << 0 << 5900.0 << 50.0 << 0;
        QTest::newRow("zero rate") << 0.0 << 1 << 5900.0 << 50.0 << 0;
        // 2 · 1e9 / 1e-6 is 2e15, and k comes to about 4e14, far beyond int. The lowest int marks
        // this, where a plain conversion would be undefined.
        QTest::newRow("k beyond int") << 200.0 << 1 << 1e-6 << 1e9 << INT_MIN;
        // Twice 1.7e308 is more than a double can hold, so k is already infinite before it is
        // compared with the int range.
        QTest::newRow("k not finite") << 200.0 << 1 << 1e-6 << 1.7e308 << INT_MIN;
    }
    void pointCounts()
    {
        QFETCH(double, rate);
        QFETCH(int, n);
        QFETCH(double, velocity);
        QFETCH(double, range);
        QFETCH(int, count);
        QCOMPARE(pointCount(rate, n, velocity, range), count);
    }

    // The last argument decides what a point adds: 1 for 0, 2 for 1 and nothing for 2. Three laws
    // of 100 points give 300, 600 or 0 on top of the fixed 304.
    void frameSizesAndPulseRate()
    {
        QCOMPARE(frameSize(3, 100, 0), 300.0 + 256.0 + 48.0);
        QCOMPARE(frameSize(3, 100, 1), 600.0 + 256.0 + 48.0);
        QCOMPARE(frameSize(3, 100, 2), 256.0 + 48.0);
    }

    // The rules read through the scan's children: velocity from the part, counts, sums.
    void rulesFollowTheirInputs()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* longitudinal = static_cast<DoubleLeaf*>(config->part()->definition(PartDefinitions::LongitudinalVelocity));
        auto* shear = static_cast<DoubleLeaf*>(config->part()->definition(PartDefinitions::ShearVelocity));
        // The two velocities are given different values so that the checks below can tell which of
        // them the selector picked.
        longitudinal->setValue(5900.0);
        shear->setValue(3200.0);
        QCOMPARE(scan->velocity().value(), 5900.0);
        // Selector 1 takes the shear velocity. The scan starts with selector 0, which took the
        // longitudinal one above.
        scan->childAs<IntLeaf>(13)->setValue(1);
        QCOMPARE(scan->velocity().value(), 3200.0);
        // Any other selector keeps the value.
        scan->childAs<IntLeaf>(13)->setValue(2);
        QCOMPARE(scan->velocity().value(), 3200.0);
        // Back to the longitudinal velocity, since the point counts below are worked out with
        // 5900.
        scan->childAs<IntLeaf>(13)->setValue(0);

        scan->childAs<IntLeaf>(11)->setValue(3); // 100 samples per microsecond
        scan->range().setValue(50.0);
        scan->rangeStart().setValue(10.0);
        // The end is start plus range, 10 + 50 = 60. The two children after it are there-and-back
        // lengths: 2 × 60 = 120 for the end and 2 × 50 = 100 for the range.
        QCOMPARE(scan->childAs<DoubleLeaf>(35)->value(), 60.0);
        QCOMPARE(scan->childAs<DoubleLeaf>(45)->value(), 120.0);
        QCOMPARE(scan->childAs<DoubleLeaf>(46)->value(), 100.0);
        // Uses a divisor of 1, so this is the full count of 1696 points before any reduction.
        const int points = pointCount(100.0, 1, 5900.0, 50.0);
        QCOMPARE(scan->childAs<IntLeaf>(40)->value(), points);
        // 1696 points over 50 give r = 33, whose highest bit is bit 5, so the factor is 32. Child
        // 43 takes it over because the selector is still on automatic.
        const int automatic = automaticFactor(points, 50.0, 8192);
        QCOMPARE(scan->childAs<IntLeaf>(41)->value(), automatic);
        QCOMPARE(scan->childAs<IntLeaf>(43)->value(), automatic);
        scan->countSelector().setValue(ScanPresetEnum(2));
        // Preset 2 gives 2² = 4 and replaces the automatic count in child 43.
        QCOMPARE(scan->childAs<IntLeaf>(43)->value(), 4);
        // With a divisor of 4 the count is (1695 + 4) / 4 = 424, already a multiple of 4. The
        // total is 424 × 4 = 1696 and the density 424 / 50 = 8.48.
        const int sampled = pointCount(100.0, 4, 5900.0, 50.0);
        QCOMPARE(scan->childAs<IntLeaf>(49)->value(), sampled);
        QCOMPARE(scan->childAs<IntLeaf>(50)->value(), sampled * 4);
        QCOMPARE(scan->childAs<DoubleLeaf>(51)->value(), sampled / 50.0);
        // Kind 0: the frame holds its fixed part and the points of every law of the new
        // scan's sweep.
        const int laws = scan->lawTable().recordCount();
        // Without this the comparisons below would also pass for an empty table, where the frame
        // holds its fixed part only.
        QVERIFY(laws > 0);
        QCOMPARE(scan->childAs<DerivedLeaf<qint32>>(61)->value(), laws);
        QCOMPARE(scan->childAs<DoubleLeaf>(62)->value(), frameSize(laws, sampled, 0));
        // A zero velocity gives no points.
        longitudinal->setValue(0.0);
        // The change goes from the part through the scan's velocity to the point count, and the
        // result is 0 and not a division by zero.
        QCOMPARE(scan->childAs<IntLeaf>(49)->value(), 0);
        ParamSys::discardPending();
    }

    // A range a file may give (none, or longer than the points' type can count) marks
    // the point count or the automatic count with the lowest number: the sample total,
    // their product, takes the same mark.
    void sampleTotalOfCountsBeyondTheType_data()
    {
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("selector");
        // A range of 0 makes the automatic factor the lowest int, and selector 8 passes it on as
        // the effective count.
        QTest::newRow("no range, automatic count") << 0.0 << 8;
        // 2147483648 is 2³¹, one more than an int can hold. The fixed count of 4 is fine here, so
        // it is the point count that overflows.
        QTest::newRow("range beyond the type, count of 4") << 2147483648.0 << 2;
    }
    void sampleTotalOfCountsBeyondTheType()
    {
        QFETCH(double, range);
        QFETCH(int, selector);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        scan->countSelector().setValue(ScanPresetEnum(selector));
        scan->range().setValue(range);
        // Either factor may carry the mark, depending on the row. This confirms the setup before
        // the total is looked at.
        QVERIFY(scan->childAs<IntLeaf>(49)->value() == INT_MIN || scan->childAs<IntLeaf>(43)->value() == INT_MIN);
        // Multiplying the lowest int by a factor such as 4 would overflow, which is undefined for
        // signed numbers, so the total has to pass the mark on without multiplying.
        QCOMPARE(scan->childAs<IntLeaf>(50)->value(), INT_MIN);
        ParamSys::discardPending();
    }

    // The law table follows the part's thickness and radius only while the flag node is
    // set, and the second probe only while the scan uses one (bound once).
    void lawTableSources_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::newRow("flag set") << true;
        QTest::newRow("flag clear") << false;
    }
    void lawTableSources()
    {
        QFETCH(bool, flag);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = new RecordScan(config->scans(), QStringLiteral("table"), {1.0}, flag);
        LawTableNode& table = scan->lawTable();
        // Brings the table up to date first, so that the dependencies looked at below are those of
        // a computed table.
        table.refresh();
        QCOMPARE(dependsOn(&table, config->part()->thickness()), flag);
        QCOMPARE(dependsOn(&table, config->part()->radius()), flag);
        // A new scan has its second probe flag clear, so the second probe must not be bound yet
        // even though the reference exists.
        QVERIFY(!table.secondProbeBound());
        scan->modeFlag().setValue(true);
        QVERIFY(table.secondProbeBound());
        scan->childAs<IntLeaf>(3)->setValue(1); // any other change keeps one binding
        QVERIFY(table.secondProbeBound());
        // Clearing the flag must take the binding away again, or changes to an unused probe would
        // go on marking the table dirty.
        scan->modeFlag().setValue(false);
        QVERIFY(!table.secondProbeBound());
        ParamSys::discardPending();
    }

    // Child 80 is C6 / child 79 × child 61 × child 4; child 28 goes back to 1.0 when the
    // selector setting goes to 0.
    void classValuesAndDefaults()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = new RecordScan(config->scans(), QStringLiteral("rates"), {1.0, 2.0, 3.0});
        scan->childAs<IntLeaf>(4)->setValue(2);
        // The class value 0.004 comes from the helper scan, the 3 from its three positions and the
        // 2 from child 4 set just above.
        QCOMPARE(scan->childAs<DoubleLeaf>(80)->value(), double(ScanNode::timeScale) / 0.004 * 3 * 2);
        auto* scale = scan->childAs<DoubleLeaf>(28);
        auto* selector = scan->childAs<IntLeaf>(26);
        selector->setValue(2);
        scale->setValue(4.0);
        // Moving the selector from 2 to 1 leaves the scale at 4.0. That shows the reset comes from
        // reaching 0 and not from any change.
        selector->setValue(1);
        QCOMPARE(scale->value(), 4.0);
        selector->setValue(0);
        QCOMPARE(scale->value(), 1.0);
        // The kind decides child 38's default.
        QCOMPARE(scan->childAs<DoubleLeaf>(38)->defaultValue(), 6.0);
        // The first scan is of kind 0 with a default of 6.0, while a kind 2 scan starts at 38.0.
        QCOMPARE(addScan(config, 2)->childAs<DoubleLeaf>(38)->value(), 38.0);
        ParamSys::discardPending();
    }

    // The children that follow the table flag are offered in its state only; a set flag
    // zeroes the start distance.
    void tableFlagRules()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // Kind 1 is needed because the table flag is offered for that kind only; on another kind
        // the change would take it back.
        ScanNode* scan = addScan(config, 1);
        auto* flag = scan->childAs<BoolValueLeaf>(32);
        // A start other than 0 is set so that the zeroing below can be seen.
        scan->rangeStart().setValue(12.0);
        QVERIFY(scan->rangeStart().isSelfActive());
        QVERIFY(!scan->child(37)->isSelfActive());
        flag->setValue(true);
        QCOMPARE(scan->rangeStart().value(), 0.0);
        // The start is both zeroed and withdrawn. Withdrawing it alone would leave a distance in
        // force that can no longer be edited.
        QVERIFY(!scan->rangeStart().isSelfActive());
        // Child 37 was not offered before, so the flag swaps the two groups: the start goes and
        // these four come.
        for (int number : {36, 37, 38, 39})
            QVERIFY(scan->child(number)->isSelfActive());
        ParamSys::discardPending();
    }

    // The table flag is offered for kind 1 scans only, the extent offset only while the
    // file holds data; a change reaching either while it is not offered takes it back.
    void offeredOnlyInTheirState_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("flagOffered");
        QTest::newRow("kind 0") << 0 << false;
        QTest::newRow("kind 1") << 1 << true;
        QTest::newRow("kind 2") << 2 << false;
    }
    void offeredOnlyInTheirState()
    {
        QFETCH(int, kind);
        QFETCH(bool, flagOffered);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, kind);
        auto* flag = scan->childAs<BoolValueLeaf>(32);
        QCOMPARE(flag->isSelfActive(), flagOffered);
        // Setting the flag succeeds even where it is not offered, and it stays set until a change
        // from a source reaches it.
        flag->setValue(true);
        scan->modeFlag().setValue(true); // a change that reaches the flag
        // Kind 1 keeps the flag set, while kinds 0 and 2 have lost it to the change just made.
        QCOMPARE(flag->value(), flagOffered);

        auto* offset = scan->childAs<DoubleLeaf>(22);
        QVERIFY(!offset->isSelfActive());
        config->hasData()->setValue(true);
        QVERIFY(offset->isSelfActive());
        offset->setValue(4.0);
        // Setting the same state again must not disturb the offset, which is still offered.
        config->hasData()->setValue(true);
        QCOMPARE(offset->value(), 4.0);
        // With the data gone the offset is withdrawn and returns to 0.0 by itself, so no stale
        // offset is left behind.
        config->hasData()->setValue(false);
        QVERIFY(!offset->isSelfActive());
        QCOMPARE(offset->value(), 0.0);
        ParamSys::discardPending();
    }

    // The extent end follows the double leaf its name names in the file, read again when
    // the scan list or the extent node changes; the name is stored.
    void extentEndFollowsItsNamedLeaf()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // The leaf is placed directly below the configuration, where the name lookup can find it.
        auto* named = new DoubleLeaf(config, QStringLiteral("referenceEnd"), 7.5);
        ScanNode* scan = firstScan(config);
        auto* end = scan->childAs<NamedSourceLeaf>(20);
        const double initial = end->value();
        // The name is empty already, so this is no change and gives false. The value must stay as
        // well.
        QVERIFY(!end->setSourceName(QString()));
        QCOMPARE(end->value(), initial);
        QVERIFY(end->setSourceName(QStringLiteral("referenceEnd")));
        QCOMPARE(end->value(), 7.5);
        named->setValue(9.0);
        // The end does not watch the named leaf itself: 9.0 is not seen until something that the
        // end does follow changes.
        QCOMPARE(end->value(), 7.5);
        addScan(config, 0); // the list changes
        QCOMPARE(end->value(), 9.0);
        // A name that names nothing leaves the value.
        QVERIFY(end->setSourceName(QStringLiteral("nothing")));
        QCOMPARE(end->value(), 9.0);

        XmlContext context(end, XmlContext::Persistent);
        const QDomElement element = end->toXml(context);
        // The name is written as given, even though it names nothing at the moment, so it can take
        // effect once such a leaf exists.
        QCOMPARE(element.attribute(QLatin1String(NamedSourceLeaf::sourceAttribute)), QStringLiteral("nothing"));
        // Cleared first, so the name found after reading can only have come from the element.
        end->setSourceName(QString());
        end->fromXml(element);
        QCOMPARE(end->sourceName(), QStringLiteral("nothing"));
        ParamSys::discardPending();
    }

    // An observer follows both probes through its node while attached; unbinding paths or
    // detaching leaves it no binding.
    void observerFollowsTheProbes()
    {
        ConfigNode* config = addFile()->config();
        Param observerNode(nullptr, QStringLiteral("observer"));
        // The observer starts as not attached. Its node is declared before the locker and
        // therefore outlives it.
        ScanObserver observer{&observerNode, false};
        ParamSysLocker locker(false);
        Param* probe = config->probes()->children().first();
        IntLeaf* count = elementCount(probe);
        ScanNode* scan = firstScan(config);
        // Called for its effect only: the reference is resolved to its probe before the observer
        // is attached to it.
        scan->probeRef().target();
        scan->attachChildrenWithPaths(&observer, {QStringLiteral("elementCountPrimary")});
        QVERIFY(observer.attached);
        QVERIFY(observerNode.dependencies().contains(count));
        // Removes the binding for this one path. The observer is attached again below, which has
        // to bring the same dependency back.
        scan->unbindChildren(&observer, {{QStringLiteral("elementCountPrimary")}});
        QVERIFY(!observerNode.dependencies().contains(count));
        scan->attachChildren(&observer, {{QStringLiteral("elementCountPrimary")}});
        QVERIFY(observerNode.dependencies().contains(count));
        scan->detachChildren(&observer);
        QVERIFY(!observer.attached);
        // Checks for no dependencies at all and not just for the missing count, so a leftover on
        // either probe would be noticed.
        QVERIFY(observerNode.dependencies().isEmpty());
        ParamSys::discardPending();
    }

    // The law table follows every probe and wedge parameter that shapes the laws; the
    // part-value selector announces itself when it is made.
    void lawTableFollowsTheProbe()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* probe = static_cast<ProbeNode*>(config->probes()->children().first());
        ScanNode* scan = addScan(config, 0);
        // Read straight after the scan is made and before anything else is changed, because a
        // later change could make the leaf pending for another reason.
        QVERIFY(scan->child(13)->isPending());
        LawTableNode& table = scan->lawTable();
        table.refresh();
        const QStringList probeNames{"elementCountTotal", "elementCountPrimary", "elementCountSecondary",
                                     "pitchPrimary", "pitchSecondary", "elementSizePrimary", "elementSizeSecondary",
                                     "edgeMarginPrimary", "edgeMarginSecondary", "elementOffset", "frequency",
                                     "elementShape", "probeType"};
        // A probe parameter missing from the table's sources would leave old laws in use after an
        // edit, so each name is checked and reported by itself.
        for (const QString& name : probeNames)
            QVERIFY2(dependsOn(&table, probe->child(name)), qPrintable(name));
        // The path goes through the wedge list to its first wedge, which a new probe must have for
        // the loop below.
        Param* wedge = probe->child(QStringLiteral("wedges"))->child(QStringLiteral("wedge"));
        // The table names some wedge children by their older names: these bind the current ones.
        const QStringList wedgeNames{"width",        "length",        "height",          "elementHeight",
                                     "wedgeAngle",   "roofAngle",     "primaryOffset",   "secondaryOffset",
                                     "normalOffset", "velocity"};
        for (const QString& name : wedgeNames)
            QVERIFY2(dependsOn(&table, wedge->child(name)), qPrintable(name));
        ParamSys::discardPending();
    }

    // On automatic, the text carries the count now in force, as in "Automatic (32)" for a count of
    // 32. With a fixed preset it is just the preset's name.
    void countSelectorTexts()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        const int automatic = scan->childAs<IntLeaf>(41)->value();
        QCOMPARE(scan->countSelector().toString(), QStringLiteral("Automatic (%1)").arg(automatic));
        scan->countSelector().setValue(ScanPresetEnum(3));
        QCOMPARE(scan->countSelector().toString(), enumToString(ScanPresetEnum(3)));
        ParamSys::discardPending();
    }

    // The automatic choice is stored under its own name, which a reader takes back.
    void countSelectorStoresTheAutomaticChoice()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        scan->countSelector().setValue(ScanPresetEnum(8));
        XmlContext context;
        const QDomElement element = scan->countSelector().toXml(context);
        // The stored text is the bare name of the choice. The count that toString() adds for
        // display must not get into the file, as it changes with the range.
        QCOMPARE(element.attribute(QLatin1String(xml::valueAttribute)), enumToString(ScanPresetEnum(8)));
        // Moved to another preset first, so that the 8 found at the end is proof of the reading.
        scan->countSelector().setValue(ScanPresetEnum(2));
        scan->countSelector().fromXml(element);
        QCOMPARE(int(scan->countSelector().value()), 8);
        ParamSys::discardPending();
    }

    // Older configurations stored the automatic factor under a word of their own.
    void countSelectorReadsItsOlderWord_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        // The old word is understood together with version 1. The last row shows that a version 1
        // file may also hold a regular name, so the word has to be tested and not the version
        // alone.
        QTest::newRow("version 1, legacy word") << 1 << "Auto" << 8;
        QTest::newRow("version 2, name") << 2 << "Preset3" << 3;
        QTest::newRow("version 1, name") << 1 << "Preset2" << 2;
    }
    void countSelectorReadsItsOlderWord()
    {
        QFETCH(int, version);
        QFETCH(QString, stored);
        QFETCH(int, value);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        // Preset 0 is none of the expected results, so a read that does nothing fails in every
        // row.
        scan->countSelector().setValue(ScanPresetEnum(0));
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("countSetting"));
        element.setAttribute(QStringLiteral("ver"), version);
        element.setAttribute(QLatin1String(xml::valueAttribute), stored);
        scan->countSelector().fromXml(element);
        QCOMPARE(int(scan->countSelector().value()), value);
        // A QDomElement shares its data with its copies, so translating the old word in place
        // would alter the caller's document. The element has to come back as it was given.
        QCOMPARE(element.attribute(QLatin1String(xml::valueAttribute)), stored);
        ParamSys::discardPending();
    }

    // A sticky last element follows the probe's element count; one below stays until the
    // maximum drops under it; the second probe's follows the first's while unused.
    void elementIndexes()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        IntLeaf* count = elementCount(config->probes()->children().first());
        // With 16 elements the indexes run from 0 to 15, so the maximum below is 15.
        count->setValue(16);
        ScanNode* scan = firstScan(config);
        auto* last = scan->childAs<ElementIndexLeaf>(53);
        auto* secondLast = scan->childAs<ElementIndexLeaf>(55);
        // Setting the last element to its maximum is what makes it sticky. No separate call is
        // needed.
        last->setValue(last->maximum());
        QCOMPARE(last->value(), 15);
        QVERIFY(last->isSticky());
        QCOMPARE(secondLast->value(), 15);
        // The sticky index moves to the new maximum, 31, without being set again.
        count->setValue(32);
        QCOMPARE(last->maximum(), 31);
        QCOMPARE(last->value(), 31);
        last->setValue(10);
        // 10 is below the maximum of 31, so the index no longer sticks, and the rise to 64
        // elements leaves it alone.
        QVERIFY(!last->isSticky());
        count->setValue(64);
        QCOMPARE(last->value(), 10);
        // Eight elements allow indexes up to 7, so the 10 can no longer stand and is brought down
        // to the maximum.
        count->setValue(8);
        QCOMPARE(last->value(), 7);
        // The range counts both ends: from 0 to 7 there are 8 elements.
        QCOMPARE(scan->childAs<IntLeaf>(56)->value(), 8);
        // With a second probe the two are independent.
        scan->modeFlag().setValue(true);
        last->setValue(3);
        // The second index had followed the first to 7. With the second probe in use it keeps that
        // value when the first goes to 3.
        QCOMPARE(secondLast->value(), 7);
        ParamSys::discardPending();
    }

    // A first element read from a file may be any number its type holds: the last
    // element's maximum is then the probe's last element, found without an overflow.
    void elementIndexMaximumOfAStoredFirstElement_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("stored");
        // The largest int leaves no room for adding even 1, so a maximum worked out as the first
        // element plus a count would overflow.
        QTest::newRow("last element, largest first") << 53 << 52 << QStringLiteral("2147483647");
        QTest::newRow("last element, near the largest") << 53 << 52 << QStringLiteral("2147483600");
        QTest::newRow("second last element, largest first") << 55 << 54 << QStringLiteral("2147483647");
    }

    void elementIndexMaximumOfAStoredFirstElement()
    {
        QFETCH(int, last);
        QFETCH(int, first);
        QFETCH(QString, stored);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        elementCount(config->probes()->children().first())->setValue(16);
        ScanNode* scan = firstScan(config);
        // The huge number is set as text, the way a file gives it, and must be taken without
        // complaint. The limit is a matter for the other leaf.
        QVERIFY(scan->childAs<IntLeaf>(first)->setFromString(stored));
        // 16 elements give 15, no matter how far beyond the probe the first element points.
        QCOMPARE(scan->childAs<ElementIndexLeaf>(last)->maximum(), 15);
        ParamSys::discardPending();
    }

    // A scan of kind 3 has a single beam and no range of elements, so the maximum stays 0 even
    // with 16 elements on the first probe.
    void singleBeamElementIndexesStayAtZero()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, 3);
        elementCount(config->probes()->children().first())->setValue(16);
        QCOMPARE(scan->childAs<ElementIndexLeaf>(53)->maximum(), 0);
        ParamSys::discardPending();
    }

    // While the second probe is unused its reference copies the first one, so both name the same
    // probe. Once the flag is set the second keeps its target and only the first moves.
    void secondProbeFollowsTheFirst()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        Param* other = config->probes()->appendElement(QString());
        QVERIFY(scan->sameProbeReferences());
        scan->probeRef().setChildName(other->objectName());
        QCOMPARE(scan->secondProbeRef().target(), other);
        QVERIFY(scan->sameProbeReferences());
        // The flag is set while both references name the added probe. Moving the first back
        // afterwards shows that the second no longer follows.
        scan->modeFlag().setValue(true);
        scan->probeRef().setChildName(config->probes()->children().first()->objectName());
        QCOMPARE(scan->secondProbeRef().target(), other);
        QVERIFY(!scan->sameProbeReferences());
        ParamSys::discardPending();
    }

    // Only the two single-beam kinds refuse to share a probe (they take conventional
    // probes, the others phased-array ones).
    void probeSharing_data()
    {
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0 and 1") << 0 << 1 << true;
        QTest::newRow("0 and 0") << 0 << 0 << true;
        QTest::newRow("2 and 3") << 2 << 3 << false;
        QTest::newRow("3 and 3") << 3 << 3 << false;
    }
    void probeSharing()
    {
        QFETCH(int, firstKind);
        QFETCH(int, secondKind);
        QFETCH(bool, valid);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // Single-beam scans need a probe of this class, which is not assumed to be there, so it is
        // added before the scans are made.
        config->probes()->appendElement(QLatin1String(SingleElementProbe::storedClassName));
        // Only the two scans of the row may be in the list, since the duplicate check looks at the
        // whole list.
        config->scans()->clearElements();
        ScanNode* first = addScan(config, firstKind);
        ScanNode* second = addScan(config, secondKind);
        QVERIFY(!first->probeRef().value().isEmpty());
        // Confirms that both scans picked the same probe by themselves; otherwise there would be
        // no sharing to judge.
        QCOMPARE(second->probeRef().value(), first->probeRef().value());
        QString message = QStringLiteral("");
        QCOMPARE(config->scans()->checkProbeDuplicates(message), valid);
        QCOMPARE(message.isEmpty(), valid);
        // With different probes, no duplicate.
        Param* other = config->probes()->appendElement(
            QLatin1String(first->isKind2or3() ? SingleElementProbe::storedClassName : LinearArrayProbe::storedClassName));
        // The added probe suits the first scan's family. That is enough because both scans of a
        // row belong to the same family.
        second->probeRef().setChildName(other->objectName());
        QVERIFY(config->scans()->checkProbeDuplicates(message));
        ParamSys::discardPending();
    }

    // The probe number is asked of both references; the wedge's kind of the first one.
    void probeQueries()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        Param* other = config->probes()->appendElement(QString());
        scan->modeFlag().setValue(true);
        scan->secondProbeRef().setChildName(other->objectName());
        ScanEntry* entry = scan->entry();
        // Number 0 is found through the first reference and 1 through the second. Number 2 is in
        // neither.
        QVERIFY(entry->usesProbeNumber(0));
        QVERIFY(entry->usesProbeNumber(1));
        QVERIFY(!entry->usesProbeNumber(2));
        auto* probe = static_cast<ProbeNode*>(scan->probeRef().target());
        // The wedge's class code is read from the probe itself, so the test holds for whatever
        // wedge a new probe brings.
        const int kind = probe->wedge()->classCode();
        QCOMPARE(entry->wedgeModeIsSet(), kind != 0);
        QCOMPARE(entry->wedgeModeIsOne(), kind == 1);
        probe->wedgeList()->clearElements();
        QVERIFY(!entry->wedgeModeIsOne());
        // Without a wedge the two questions differ: "is it one" can be answered with no, while "is
        // it set" throws.
        QVERIFY_EXCEPTION_THROWN(entry->wedgeModeIsSet(), Exception);
        ParamSys::discardPending();
    }

    // The five refusals, the first failing one deciding.
    void scanCounts_data()
    {
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<int>("multiBeam");
        QTest::addColumn<int>("singleBeam");
        QTest::addColumn<QString>("message");
        const QVariantHash none;
        // The rows follow the order of the checks: the limit of each group, then mixing, then the
        // total. An empty list passes them all.
        QTest::newRow("empty list") << none << 0 << 0 << "";
        QTest::newRow("four multi-beam") << none << 4 << 0 << "";
        QTest::newRow("five multi-beam") << none << 5 << 0 << "No more than 4 phased-array or conventional scans are allowed.";
        QTest::newRow("three single-beam") << none << 0 << 3 << "No more than 2 TOFD or pitch-catch scans are allowed.";
        // Two and one are within the limits of their groups and the total of 3 is too, so only the
        // mixing is refused.
        QTest::newRow("mixed") << none << 2 << 1 << "Phased-array and TOFD scans cannot be mixed on this instrument.";
        QTest::newRow("mixed, allowed") << QVariantHash{{"mixScanKinds", true}} << 2 << 1 << "";
        // Three and two fit the group limits of 4 and 2, and mixing is allowed, so the sum of 5
        // against 4 is what decides.
        QTest::newRow("total, mixed allowed")
            << QVariantHash{{"mixScanKinds", true}} << 3 << 2 << "No more than 4 scans are allowed.";
        // The limit in the message comes from the settings and not from a constant, and 0 is a
        // real limit that does not mean "no limit".
        QTest::newRow("single, group limit 0")
            << QVariantHash{{"maxSingleBeamScans", 0}} << 0 << 1 << "No more than 0 TOFD or pitch-catch scans are allowed.";
        // Five scans break the group limit of 4 and also the total limit of 1. The group's message
        // must come out.
        QTest::newRow("group before total")
            << QVariantHash{{"maxScans", 1}} << 5 << 0 << "No more than 4 phased-array or conventional scans are allowed.";
    }
    void scanCounts()
    {
        QFETCH(QVariantHash, settings);
        QFETCH(int, multiBeam);
        QFETCH(int, singleBeam);
        QFETCH(QString, message);
        QHash<QString, QVariant> hash;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            hash.insert(it.key(), it.value());
        QString text = QStringLiteral("");
        QCOMPARE(checkScanCounts(hash, multiBeam, singleBeam, text), message.isEmpty());
        QCOMPARE(text, message);
        // A null string stays null when the counts are refused, and the answer is the same as with
        // a string that collects the message.
        QString null;
        QCOMPARE(checkScanCounts(hash, multiBeam, singleBeam, null), message.isEmpty());
        QVERIFY(null.isNull());
    }

    // Settings without an entry for the maximum give 4, and an entry replaces it. The list of a
    // real configuration gets its number from the product, so it differs from the bare fallback.
    void scanLimits()
    {
        QCOMPARE(scanLimitOf({}), 4);
        QCOMPARE(scanLimitOf({{QStringLiteral("maxScans"), 12}}), 12);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        QCOMPARE(int(config->scans()->maximumCount()), 16); // the default product's
        QCOMPARE(config->scans()->constructedLimit(), -1);
    }

    // A fifth multi-beam scan is refused with the configuration's validation on.
    void noFifthScan()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            // Set in the same transaction as the three scans. Together with the scan that was
            // there at the start they make four, the most this group may have.
            config->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            for (int i = 0; i < 3; ++i)
                addScan(config, 0);
        }
        QCOMPARE(config->scans()->elementCount(), 4);
        {
            // The fifth scan exists only until this scope ends. Its commit is refused, and the
            // count below is read afterwards.
            ParamSysLocker locker(false);
            addScan(config, 1);
        }
        QCOMPARE(config->scans()->elementCount(), 4);
        ParamSysLocker locker;
        QString message = QStringLiteral("");
        // The list must be valid again after the refusal, which shows that the scan was taken out
        // and not merely reported.
        QVERIFY(config->scans()->validate(message));
    }

    // One scan of each kind written at level 2 and read back: same XML, same classes; an
    // element stored under the family's base name reads as kind 0.
    void savedScansReadBack()
    {
        ConfigNode* config = addFile()->config();
        QByteArray written;
        {
            ParamSysLocker locker(false);
            // Kind 0 is in the list already, so adding 1, 2 and 3 in order puts each scan at the
            // index of its kind. The loop after reading relies on that.
            for (int kind = 1; kind <= 3; ++kind)
                addScan(config, kind);
            firstScan(config)->range().setValue(75.0);
            scanOf(config->scans()->children().at(2))->countSelector().setValue(ScanPresetEnum(5));
        }
        written = XmlContext(config->scans(), XmlContext::Persistent).text();
        const QByteArray whole = XmlContext(config, XmlContext::Persistent).text();
        // The target has a scan of its own. Reading must replace it and not append to it, or the
        // count below would be 5.
        ConfigNode* fresh = addFile()->config();
        {
            XmlContext read;
            read.setContent(whole);
            read.restore(fresh);
        }
        // Writing the read copy again has to give the same bytes, which covers all stored children
        // without naming them.
        QCOMPARE(XmlContext(fresh->scans(), XmlContext::Persistent).text(), written);
        ParamSysLocker locker;
        QCOMPARE(fresh->scans()->elementCount(), 4);
        for (int kind = 0; kind <= 3; ++kind) {
            Param* element = fresh->scans()->children().at(kind);
            QCOMPARE(element->typeTag(), scanClassNameForKind(ScanKind(kind)));
            QCOMPARE(int(scanOf(element)->kind().value()), kind);
        }
        QCOMPARE(firstScan(fresh)->range().value(), 75.0);
        QCOMPARE(int(scanOf(fresh->scans()->children().at(2))->countSelector().value()), 5);

        QByteArray based = whole;
        // Only the kind 1 class name is changed in the text, so index 1 is the one element
        // affected.
        based.replace("model::ScanKind1Node", scanBaseClassName);
        ConfigNode* third = addFile()->config();
        XmlContext read;
        read.setContent(based);
        read.restore(third);
        QVERIFY(dynamic_cast<ScanKind0Node*>(third->scans()->children().at(1)));
    }

    // A kind change replaces the entry; an entry added in the same transaction is deleted
    // at once, and nothing touches it afterwards.
    void retypeInTheTransactionThatAddedTheScan()
    {
        ConfigNode* config = addFile()->config();
        Param* probe = nullptr;
        {
            ParamSysLocker locker(false);
            probe = config->probes()->children().first();
            ScanNode* scan = addScan(config, 0);
            // The name is kept because the pointer is of no use later: the kind change deletes the
            // entry, and the new one is found under the same name.
            const QString name = scan->entry()->objectName();
            // From here on scan points to a deleted object and must not be used. The same goes for
            // replaced after the next kind change.
            QVERIFY(scan->kind().setValue(ScanKind(2)));
            ScanNode* replaced = scanOf(config->scans()->child(name));
            QVERIFY(replaced->isKind2());
            QVERIFY(replaced->kind().setValue(ScanKind(3)));
            QVERIFY(scanOf(config->scans()->child(name))->isKind3());
        }
        {
            // Changes reaching every probe binding and the part after the swap.
            ParamSysLocker locker(false);
            // These changes reach bindings that the deleted entries would have held, so a binding
            // left behind would touch freed memory here.
            elementCount(probe)->setValue(16);
            config->part()->shape()->setValue(PartEnum(1));
            config->probes()->appendElement(QString());
        }
        ParamSysLocker locker;
        // One scan from the start and one that was replaced twice: a replacement neither adds an
        // entry nor loses one.
        QCOMPARE(config->scans()->elementCount(), 2);
    }

    // Destroying a configuration whose scans are bound to probes leaves no binding behind:
    // neither the references' records nor the bound node's dependencies.
    void destroyingBoundScans()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        QList<ParamRef*> references;
        // Declared outside the configuration, so it is still alive once the file is closed and its
        // dependencies can be looked at.
        Param observer(nullptr, QStringLiteral("observer"));
        {
            ParamSysLocker locker(false);
            elementCount(config->probes()->children().first())->setValue(16);
            for (int kind : {0, 2}) {
                // A scan is bound with both of its references, so each kind adds two entries to
                // the list.
                ScanNode* scan = addScan(config, kind);
                scan->entry()->bindProbeReferences(&observer, {{QStringLiteral("elementCountTotal")}});
                references << &scan->probeRef() << &scan->secondProbeRef();
            }
            // Makes sure the bindings exist beforehand, as otherwise their absence at the end
            // would prove nothing.
            for (ParamRef* reference : references)
                QVERIFY(BindingRegistry::hasReference(reference));
            QVERIFY(!observer.dependencies().isEmpty());
        }
        // After the files are closed these pointers refer to deleted references. They are only
        // looked up by address and must not be dereferenced.
        const QList<ParamRef*> gone = references;
        closeAllFiles();
        for (ParamRef* reference : gone)
            QVERIFY(!BindingRegistry::hasReference(reference));
        ParamSysLocker locker;
        QVERIFY(observer.dependencies().isEmpty());
    }

    // The order of the names matters as much as their spelling, because the index in child 11
    // picks the rate.
    void samplingRates()
    {
        QCOMPARE(QStringList(std::begin(samplingRateNames), std::end(samplingRateNames)),
                 (QStringList{"50_MSPS", "62_5_MSPS", "65_MSPS", "100_MSPS", "125_MSPS", "200_MSPS"}));
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        auto* rate = scan->childAs<DerivedLeaf<double>>(12);
        for (int index = 0; index < 6; ++index) {
            scan->childAs<IntLeaf>(11)->setValue(index);
            QCOMPARE(rate->value(), hmi::model::samplingRates[index]);
        }
        // An index outside the six keeps the last rate.
        scan->childAs<IntLeaf>(11)->setValue(6);
        // The loop ended at index 5, so the rate for 5 is still in force after the change to 6.
        QCOMPARE(rate->value(), hmi::model::samplingRates[5]);
        ParamSys::discardPending();
    }

    // A rollback leaves a clean table dirty (with a new serial when it had changed) and its
    // arrays as they were; a commit keeps both; a copy outlives the node.
    void derivedArrays()
    {
        ConfigNode* config = addFile()->config();
        RecordScan* scan = nullptr;
        {
            ParamSysLocker locker(false);
            scan = new RecordScan(config->scans(), QStringLiteral("arrays"), {1.0, 2.0});
            // first() hands out the array as it is and does not compute it, so it is empty until
            // the first call of recordCount().
            QVERIFY(scan->lawTable().first().isEmpty());
        }
        LawTableNode& table = scan->lawTable();
        {
            ParamSysLocker locker(false);
            // Computes the table, which leaves it clean with two records, one for each position.
            QCOMPARE(table.recordCount(), 2);
            scan->modeFlag().setValue(true);
            QVERIFY(table.isDirty());
            // Read again after the change, so the table is computed within this transaction and
            // has something to roll back.
            QCOMPARE(table.recordCount(), 2);
            const quint64 before = table.serial();
            QVERIFY(table.isChanged());
            ParamSys::discardPending();
            QVERIFY(table.isDirty());
            QVERIFY(table.serial() != before);
            // The array is still there after the rollback. Only the dirty mark tells that it has
            // to be computed again before it can be relied on.
            QCOMPARE(table.first().size(), 2);
        }
        {
            ParamSysLocker locker(false);
            QCOMPARE(table.recordCount(), 2);
            const quint64 before = table.serial();
            // Nothing but the rollback came before, so the recomputed table does not count as
            // changed, and its serial has no reason to move.
            QVERIFY(!table.isChanged());
            table.revert();
            QVERIFY(table.isDirty());
            QCOMPARE(table.serial(), before);
            QCOMPARE(table.recordCount(), 2);
            scan->modeFlag().setValue(true);
            // A linear first probe takes a dual-row second one.
            scan->secondProbeRef().setChildName(
                config->probes()->appendElement(QLatin1String(DualRowArrayProbe::storedClassName))->objectName());
            // Read before the scope ends, so the commit meets a clean table. Without this read the
            // check for a clean table below could not hold.
            QCOMPARE(table.recordCount(), 2);
        }
        QVERIFY(!table.isDirty());
        QVERIFY(!table.isChanged());
        // A QVector shares its data and keeps it alive by counting its users, so the copy stays
        // whole when the closed file takes the table with it.
        const QVector<LawRecord> copy = table.first();
        closeAllFiles();
        QCOMPARE(copy.size(), 2);
        QCOMPARE(copy.at(1).position[0], 2.0);
    }

    void extents()
    {
        // Nothing to measure gives 0.0 for both ends, and not the extreme numbers a search would
        // start from.
        QCOMPARE(vectorExtentMin({}), 0.0);
        QCOMPARE(vectorExtentMax({}), 0.0);
        BeamOutlineRecord one;
        one.values[BeamOutlineRecord::Boundary1X] = 3.0;
        one.values[BeamOutlineRecord::Boundary2X] = -1.0;
        // Both boundaries of a record count for both ends: the minimum is the second boundary, -1,
        // and the maximum is the first, 3.
        QCOMPARE(vectorExtentMin({one}), -1.0);
        QCOMPARE(vectorExtentMax({one}), 3.0);
        BeamOutlineRecord two;
        two.values[BeamOutlineRecord::Boundary1X] = 7.0;
        two.values[BeamOutlineRecord::Boundary2X] = -4.0;
        // The smallest and the largest number lie in the last record and one appears twice, so
        // neither stopping early nor repeated records may change the result.
        QCOMPARE(vectorExtentMin({one, one, two}), -4.0);
        QCOMPARE(vectorExtentMax({one, two}), 7.0);
    }

    // Kinds 2 and 3 force the flag to 1, while kinds 0 and 1 leave it at 0.
    void thirdRangeForcedFlag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("forced");
        QTest::newRow("kind 0") << 0 << 0;
        QTest::newRow("kind 1") << 1 << 0;
        QTest::newRow("kind 2") << 2 << 1;
        QTest::newRow("kind 3") << 3 << 1;
    }
    void thirdRangeForcedFlag()
    {
        QFETCH(int, kind);
        QFETCH(int, forced);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = addScan(config, kind);
        ForcedFlagLeaf& flag = scan->childAs<ThirdRangeNode>(88)->forcedFlag;
        QCOMPARE(flag.value(), forced);
        // 0 is an allowed value exactly where the flag is not forced.
        QCOMPARE(flag.accepts(0), forced == 0);
        // A refused value goes back to the default at the next change of a source.
        flag.setValue(0);
        // The notice is given by hand with the kind as its source, because a real change of the
        // kind would replace the entry and the flag with it.
        flag.dependencyChanged(&scan->kind());
        QCOMPARE(flag.value(), forced);
        ParamSys::discardPending();
    }

    // The alternatives are switched on one after the other and none is switched off again, so each
    // step also shows that the newer one takes precedence over those before it.
    void activeSelection()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = firstScan(config);
        ScanEntry* entry = scan->entry();
        QCOMPARE(entry->activeSelection(), 0);
        scan->childAs<ThirdRangeNode>(88)->rangeCMode.setValue(1);
        scan->childAs<ThirdRangeNode>(88)->flagB.setValue(true);
        // The third alternative counts the values its path binding stands for.
        QVERIFY(scan->childAs<ScanPathBinding>(89)->integerValue() > 0);
        QCOMPARE(entry->activeSelection(), scan->childAs<ScanPathBinding>(89)->integerValue());
        // Child 90 tells that an alternative is in force, next to the number that
        // activeSelection() gives.
        QVERIFY(scan->childAs<DerivedLeaf<bool>>(90)->value());
        // Both flags of the sub-node are set before the number 6 of child 86 is expected to take
        // over from the path binding.
        scan->childAs<ScanSubNode>(85)->firstFlag.setValue(true);
        scan->childAs<ScanSubNode>(85)->secondFlag.setValue(true);
        scan->childAs<PathNode>(86)->number.setValue(6);
        QCOMPARE(entry->activeSelection(), 6);
        // The value group comes before the other two: once it is enabled, the number 3 of child 83
        // wins although 6 is still set.
        scan->childAs<ScanValueGroup>(82)->enabled.setValue(true);
        scan->childAs<ScanResultNode>(83)->number.setValue(3);
        QCOMPARE(entry->activeSelection(), 3);
        ParamSys::discardPending();
    }
};

// No display is needed, as the tests only build and read parameters. The include below brings in
// the meta-object code for the class with Q_OBJECT in this source file.
QTEST_GUILESS_MAIN(TestScanNode)
#include "tst_scannode.moc"
