/*
 * Checks the rules a scan node applies to itself: which type codes, probes, element counts,
 * channel slots and sampling rate indexes it accepts, and which other nodes its derived values and
 * result groups depend on. A typical test takes a new configuration from addFile(), opens a
 * ParamSysLocker(false) before it changes leaves, compares, and calls ParamSys::discardPending()
 * so that the changes are dropped. Tests of what outlives a transaction let the locker's block end
 * without that call and then look again. CheckedScan is used where a test has to fix the flag
 * source, the offered rates or the law records itself. Children of a scan are addressed by number,
 * so renumbering them breaks these tests.
 */
#include "model/config/familyonescanentry.h"
#include "model/config/probetypes.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanboundleaves.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scantypeleaf.h"
#include "model/config/scanwiring.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/document/tests/documentfixture.h"
#include "model/config/tests/scantestsupport.h"
#include "param/xmlcontext.h"

using namespace documenttest;
using namespace scantest;

// Lets QVector<LawRecord> be a column type of the channel conflict table, since Qt Test passes row
// values through QVariant. The macro specialises a Qt template, so it has to stay at global scope,
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(hmi::model::LawRecord)

namespace {

// A scan of kind 0 or 1 whose flag source, offered rate indexes and beams the test sets.
template <int Kind>
class CheckedScan : public ScanKindEntry<Kind>
{
public:
    // With the defaults the flag is off, all six rate indexes are offered and there are no law
    // records, so a test names only the inputs it cares about.
    CheckedScan(Param* parent, const QString& name, bool flag = false, QSet<int> rates = {0, 1, 2, 3, 4, 5},
                QVector<LawRecord> records = {})
        : ScanKindEntry<Kind>(parent, name)
        , m_flag(flag)
        , m_rates(std::move(rates))
        , m_records(std::move(records))
    {
        // Runs in this constructor's body because only here are the three members set and the
        // overrides below in force; virtual calls made from a base constructor would not reach
        // them. The this-> is needed because the base class depends on the template parameter.
        this->completeConstruction();
    }
    bool flagSource() const override { return m_flag; }
    QSet<int> availableRateIndexes() const override { return m_rates; }
    bool computeLawRecords(QVector<LawRecord>& records) const override
    {
        // Replaces whatever the caller's vector held, so a repeated call gives the same records
        // again instead of adding to them.
        records = m_records;
        return true;
    }

private:
    // The three inputs are set before completeConstruction() and do not change afterwards; a test
    // that needs other values builds another scan.
    bool m_flag;
    QSet<int> m_rates;
    QVector<LawRecord> m_records;
};

// Finds the scan by name every time it is called, because a change of kind replaces the entry and
// leaves an earlier ScanNode pointer stale. It takes its own locker although callers may already
// hold a ParamSysLocker(false), so it relies on lockers nesting within one thread.
ScanNode* scanNamed(ConfigNode* config, const QString& name)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->child(name));
}

// Has a side effect: the secondary count is set to 1 before the primary count leaf is returned, so
// that the value the caller then writes is the only count that varies. Because of that write it
// has to be called where changes are allowed.
IntLeaf* elementCount(ProbeNode* probe)
{
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
    return static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary));
}

// Builds one record from per-element values, where the position is the element index and the tests
// use 1 for a firing element and 0 for a silent one. For example firing({1, 0, 1}) fires elements
// 0 and 2 of the first probe and leaves the second probe's list empty.
LawRecord firing(QVector<double> first, QVector<double> second = {})
{
    LawRecord record;
    record.firstElements = std::move(first);
    record.secondElements = std::move(second);
    return record;
}

// Plain nodes at a '/'-separated path below base, made as needed; the last one a double.
DoubleLeaf* makePath(Param* base, const QString& path)
{
    // For a path "a/b/c" the loop makes or reuses a and b as plain nodes and c as a DoubleLeaf
    // holding 0.0. Paths with a common beginning therefore share their upper nodes, and asking for
    // the same path twice gives the same leaf.
    const QStringList parts = path.split(QLatin1Char('/'));
    Param* node = base;
    for (int i = 0; i < parts.size(); ++i) {
        if (node->hasChild(parts[i]))
            node = node->child(parts[i]);
        else if (i + 1 < parts.size())
            node = new Param(node, parts[i]);
        else
            node = new DoubleLeaf(node, parts[i], 0.0);
    }
    // The cast is unchecked: if the last node existed before the call, it has to be a DoubleLeaf
    // already.
    return static_cast<DoubleLeaf*>(node);
}

// Looks for the source itself, by pointer, in the list held by the leaf's stamp. A source reached
// only through another node does not count.
bool stampFollows(DerivedLeaf<double>* leaf, Param* source)
{
    return leaf->stamp().dependencies().contains(source);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a twin whose name ends in _data runs
// once per row of that twin. Since the class is declared in a source file, its moc output has to
// be included at the end.
class TestScanChecks : public Fixture
{
    Q_OBJECT

private slots:
    // Each code sets the second-probe flag and the kind; a kind change replaces the entry.
    void scanTypeCodes_data()
    {
        // The code is the input; the other three columns are expectations, the last one being the
        // setter's return value. For codes 0 to 5 the code is twice the kind plus one for a second
        // probe: code 3 is 2 * 1 + 1, so kind 1 with a second probe. Code 6 falls outside that
        // pattern.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("secondProbe");
        QTest::addColumn<bool>("changed");
        // The scan of a new configuration already reads 0, so writing 0 is no change and the
        // setter returns false.
        QTest::newRow("0 keeps the scan") << 0 << 0 << false << false;
        QTest::newRow("1") << 1 << 0 << true << true;
        QTest::newRow("2") << 2 << 1 << false << true;
        QTest::newRow("3") << 3 << 1 << true << true;
        QTest::newRow("4") << 4 << 2 << false << true;
        QTest::newRow("5") << 5 << 2 << true << true;
        // A kind-3 scan sets its own second-probe flag whatever the code says.
        QTest::newRow("6") << 6 << 3 << true << true;
    }
    void scanTypeCodes()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(bool, secondProbe);
        QFETCH(bool, changed);
        ConfigNode* config = addFile()->config();
        {
            ParamSysLocker locker(false);
            ScanNode* scan = scanOf(config->scans()->children().first());
            // The name is copied before the code is written, because the entry it comes from may
            // be gone afterwards.
            const QString name = scan->entry()->objectName();
            QCOMPARE(scan->mode().value(), 0);
            QCOMPARE(scan->mode().setValue(code), changed);
            // From here on only the scan looked up again is used; for codes 2 to 6 the old pointer
            // refers to a replaced entry.
            ScanNode* after = scanNamed(config, name);
            QCOMPARE(int(after->kind().value()), kind);
            QCOMPARE(after->usesSecondProbe(), secondProbe);
            QCOMPARE(after->mode().value(), code);
            QCOMPARE(after->entry()->typeTag(), scanClassNameForKind(ScanKind(kind)));
        }
        // Looked at again after the writing block has ended, without discarding: the replacement
        // has to leave one entry in the list, not the old and the new one side by side.
        ParamSysLocker locker;
        QCOMPARE(config->scans()->elementCount(), 1);
    }

    // A code outside the seven is refused and changes nothing; it never ends the process.
    void codesOutsideTheTypesAreRefused()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        // Starts from code 1 rather than the initial 0, so that a refusal which fell back to code
        // 0 or cleared the second-probe flag would show in the checks below.
        scan->mode().setValue(1);
        // -1 and 7 are the nearest values on either side of the valid range 0 to 6; 1 << 30 is far
        // beyond it.
        for (int code : {-1, 7, 1 << 30}) {
            QVERIFY(!scan->mode().setValue(code));
            QVERIFY(scan->isKind0());
            QVERIFY(scan->usesSecondProbe());
            QCOMPARE(scan->mode().value(), 1);
        }
        ParamSys::discardPending();
    }

    // A scan added in the transaction that retypes it is deleted by the kind change, with
    // its type leaf: the setter answers from what it kept (ASan watches the rest).
    void retypingAScanAddedInTheSameTransaction()
    {
        ConfigNode* config = addFile()->config();
        {
            ParamSysLocker locker(false);
            ScanNode* scan = addScan(config, 0);
            const QString name = scan->entry()->objectName();
            // The setter has to return true even though the leaf it was called on goes away with
            // the old entry during the call. The scan pointer is stale after this line and is
            // fetched again by name before its next use.
            QVERIFY(scan->mode().setValue(4));
            scan = scanNamed(config, name);
            QVERIFY(scan->isKind2());
            QVERIFY(!scan->usesSecondProbe());
            // A second change of kind in the same transaction, this time on an entry that itself
            // came from a replacement. The next line looks the scan up once more for the same
            // reason as before.
            QVERIFY(scan->mode().setValue(6));
            QVERIFY(scanNamed(config, name)->isKind3());
        }
        ParamSysLocker locker;
        // The scan the configuration started with plus the added one; neither of the two
        // replacements may leave an extra entry behind.
        QCOMPARE(config->scans()->elementCount(), 2);
    }

    // Which settings forbid which codes; an absent setting reads 0.
    void allowedCodes_data()
    {
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<bool>("flagNode");
        QTest::addColumn<QString>("allowed"); // one character per code, 0 to 6
        // The first two settings grant something when they are 1, while the two 'no' settings
        // forbid something when they are 1. Codes 0 to 3 are the multi-beam types and 4 to 6 the
        // single-beam ones.
        const QString multi = QLatin1String(ScanTypeLeaf::allowMultiBeamKey);
        const QString extras = QLatin1String(ScanTypeLeaf::allowMultiBeamExtrasKey);
        const QString noMultiSecond = QLatin1String(ScanTypeLeaf::noMultiBeamSecondProbeKey);
        const QString noSingleSecond = QLatin1String(ScanTypeLeaf::noSingleBeamSecondProbeKey);
        const QVariantHash open{{multi, 1}, {extras, 1}};
        // An empty hash acts like a multi-beam setting of 0: codes 0 to 3 are refused, while 4 to
        // 6 need no permission.
        QTest::newRow("all absent") << QVariantHash() << false << QStringLiteral("----xxx");
        QTest::newRow("multi-beam forbidden") << QVariantHash{{multi, 0}, {extras, 1}} << false << QStringLiteral("----xxx");
        // Only code 4 is left: 0 to 3 fall with the multi-beam setting, and 5 and 6 are the
        // single-beam types that use a second probe.
        QTest::newRow("multi-beam, no second single-beam probe")
            << QVariantHash{{multi, 0}, {noSingleSecond, 1}} << false << QStringLiteral("----x--");
        QTest::newRow("everything") << open << false << QStringLiteral("xxxxxxx");
        // Multi-beam without the extras allows only code 0 of the first four, that is kind 0 with
        // a single probe.
        QTest::newRow("no extras") << QVariantHash{{multi, 1}} << false << QStringLiteral("x---xxx");
        // Codes 1 and 3 drop out because they are the multi-beam types with a second probe; 0 and
        // 2 stay.
        QTest::newRow("no second multi-beam probe")
            << QVariantHash{{multi, 1}, {extras, 1}, {noMultiSecond, 1}} << false << QStringLiteral("x-x-xxx");
        QTest::newRow("no second single-beam probe")
            << QVariantHash{{multi, 1}, {extras, 1}, {noSingleSecond, 1}} << false << QStringLiteral("xxxxx--");
        // The 'no' settings forbid only at exactly 1, so neither 2 nor 0 takes a code away.
        QTest::newRow("other values of the 'no' settings")
            << QVariantHash{{multi, 1}, {extras, 1}, {noMultiSecond, 2}, {noSingleSecond, 0}} << false
            << QStringLiteral("xxxxxxx");
        // The flag node has the same effect as missing extras: of the multi-beam codes only 0
        // remains, and the single-beam codes are untouched. The next row shows that it does not
        // grant code 0 when multi-beam itself is not allowed.
        QTest::newRow("flag node") << open << true << QStringLiteral("x---xxx");
        QTest::newRow("flag node, nothing allowed") << QVariantHash() << true << QStringLiteral("----xxx");
    }
    void allowedCodes()
    {
        QFETCH(QVariantHash, settings);
        QFETCH(bool, flagNode);
        QFETCH(QString, allowed);
        // Each string in the table needs one character per code, since it is indexed by the code.
        // The check is a static function of its arguments, so no configuration is built, and a
        // failure prints the code concerned.
        for (int code = 0; code < ScanTypeLeaf::codeCount; ++code)
            QVERIFY2(ScanTypeLeaf::allowedBySettings(code, settings, flagNode) == (allowed[code] == QLatin1Char('x')),
                     qPrintable(QString::number(code)));
    }

    // The leaf asks the configuration's product: the default one offers every type.
    void allowedByTheProduct()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto& type = static_cast<ScanTypeLeaf&>(scanOf(config->scans()->children().first())->mode());
        for (int code = 0; code < ScanTypeLeaf::codeCount; ++code)
            QVERIFY(type.isAllowed(code));
        QVERIFY(!type.isAllowed(-1));
        QVERIFY(!type.isAllowed(7));
        // The product still offers everything here, so the refusal of code 2 below comes from the
        // scan's own flag source alone.
        auto* flagged = new CheckedScan<0>(config->scans(), QStringLiteral("flagged"), true);
        QVERIFY(static_cast<ScanTypeLeaf&>(flagged->mode()).isAllowed(0));
        QVERIFY(!static_cast<ScanTypeLeaf&>(flagged->mode()).isAllowed(2));
        ParamSys::discardPending();
    }

    // While the flag node is set a multi-beam scan passes only with code 0; a null
    // message receives no text.
    void scanTypeValidation_data()
    {
        // The kind, the flag and the second probe together decide the result. With the flag set,
        // kind 0 with a second probe amounts to code 1 and fails, as do codes 2 and 3 of kind 1;
        // without the flag the same combinations pass.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("secondProbe");
        QTest::addColumn<bool>("valid");
        QTest::newRow("kind 0") << 0 << true << false << true;
        QTest::newRow("kind 0, second probe") << 0 << true << true << false;
        QTest::newRow("kind 1") << 1 << true << false << false;
        QTest::newRow("kind 1, second probe") << 1 << true << true << false;
        QTest::newRow("kind 0 without the flag, second probe") << 0 << false << true << true;
        QTest::newRow("kind 1 without the flag") << 1 << false << false << true;
    }
    void scanTypeValidation()
    {
        QFETCH(int, kind);
        QFETCH(bool, flag);
        QFETCH(bool, secondProbe);
        QFETCH(bool, valid);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // The two CheckedScan types are unrelated to each other, so one branch is cast to
        // ScanNode* to give the conditional expression a common type; the other branch then
        // converts by itself.
        ScanNode* scan = kind == 0 ? static_cast<ScanNode*>(new CheckedScan<0>(config->scans(), QStringLiteral("s"), flag))
                                   : new CheckedScan<1>(config->scans(), QStringLiteral("s"), flag);
        // Written to the flag leaf directly, not through the setter of mode(), so that the row
        // alone decides the combination and validate() is what judges it.
        scan->modeFlag().setValue(secondProbe);
        QString message = QStringLiteral("");
        QCOMPARE(scan->mode().validate(message), valid);
        QCOMPARE(message.isEmpty(), valid);
        QString none;
        QCOMPARE(scan->mode().validate(none), valid);
        // isNull() and not isEmpty(), because a text that is empty but was assigned would go
        // unnoticed with isEmpty().
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // The probe checks by the types of the two probes and the second-probe flag.
    void probeChecks_data()
    {
        // As the rows show, types 1 and 3 pass as first probe and types 2 and 4 do not. With a
        // second probe in use, type 1 needs a type 2 beside it and type 3 a type 4. Without one
        // the second check passes whatever the type, even where the first check fails.
        QTest::addColumn<int>("firstType");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<bool>("secondProbe");
        QTest::addColumn<bool>("firstPasses");
        QTest::addColumn<bool>("secondPasses");
        QTest::newRow("1 alone") << 1 << 1 << false << true << true;
        QTest::newRow("1 with 2") << 1 << 2 << true << true << true;
        QTest::newRow("1 with 1") << 1 << 1 << true << true << false;
        QTest::newRow("2 first") << 2 << 2 << false << false << true;
        QTest::newRow("3 with 4") << 3 << 4 << true << true << true;
        QTest::newRow("3 with 3") << 3 << 3 << true << true << false;
        QTest::newRow("4 first") << 4 << 4 << false << false << true;
    }
    void probeChecks()
    {
        QFETCH(int, firstType);
        QFETCH(int, secondType);
        QFETCH(bool, secondProbe);
        QFETCH(bool, firstPasses);
        QFETCH(bool, secondPasses);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ProbeNode* first = addProbe(config, probeClassOfType(firstType));
        // Equal types mean one and the same probe for both references, so the rows "1 with 1" and
        // "3 with 3" point both at a single node.
        ProbeNode* second = secondType == firstType ? first : addProbe(config, probeClassOfType(secondType));
        // Types 1 and 2 are tried on a kind 0 scan, types 3 and 4 on a kind 2 scan, so the kind of
        // scan suits the pair of probes under test.
        ScanNode* scan = addScan(config, firstType <= 2 ? 0 : 2);
        scan->modeFlag().setValue(secondProbe);
        // A false return alone is no failure here, as the reference may already designate this
        // probe; what counts is that it does so afterwards.
        QVERIFY(scan->probeRef().setChildName(first->objectName()) || scan->probeRef().target() == first);
        if (secondProbe)
            scan->secondProbeRef().setChildName(second->objectName());
        // When the flag is off the second reference has not been written at all, yet it has to
        // lead to the first probe because it follows the first reference.
        QCOMPARE(scan->secondProbeRef().target(), secondProbe ? second : first);
        QString message = QStringLiteral("");
        QCOMPARE(scan->checkFirstProbe(message), firstPasses);
        QCOMPARE(message.isEmpty(), firstPasses);
        message = QStringLiteral("");
        QCOMPARE(scan->checkSecondProbe(message), secondPasses);
        QCOMPARE(message.isEmpty(), secondPasses);
        QString none;
        QCOMPARE(scan->checkFirstProbe(none), firstPasses);
        QCOMPARE(scan->checkSecondProbe(none), secondPasses);
        QVERIFY(none.isNull());
        // The references' own validations start with the same checks.
        if (!firstPasses)
            QVERIFY(!scan->probeRef().validate(none));
        // Only refusals are compared. A passed probe check does not settle validate(), which goes
        // on to further conditions such as the one in secondReferenceFollowsTheFirst().
        if (!secondPasses)
            QVERIFY(!scan->secondProbeRef().validate(none));
        ParamSys::discardPending();
    }

    // A reference that designates nothing fails the probe check, named in the message.
    void missingProbeIsUnusable()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // A loose reference with no parent is enough, since checkProbeTarget() is static and needs
        // no scan; it resolves names in the configuration's probe list.
        ProbeRef reference(nullptr, QStringLiteral("reference"), config->probes());
        reference.setChildName(QStringLiteral("nowhere"));
        QString message = QStringLiteral("");
        QVERIFY(!ScanNode::checkProbeTarget(reference, message));
        QString none;
        QVERIFY(!ScanNode::checkProbeTarget(reference, none));
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // Without a second probe, the second reference must designate the first one's probe.
    void secondReferenceFollowsTheFirst()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        ProbeNode* other = addProbe(config, LinearArrayProbe::storedClassName);
        QString message = QStringLiteral("");
        QVERIFY2(scan->secondProbeRef().validate(message), qPrintable(message));
        // The scan still has no second probe, so the write itself succeeds and target() gives the
        // other probe. It is validate() that refuses it, with a message that holds the relative
        // path between the two references.
        scan->secondProbeRef().setChildName(other->objectName());
        QCOMPARE(scan->secondProbeRef().target(), other);
        QVERIFY(!scan->secondProbeRef().validate(message));
        QVERIFY(message.contains(relativePathTo(&scan->probeRef(), &scan->secondProbeRef())));
        QString none;
        QVERIFY(!scan->secondProbeRef().validate(none));
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // A kind 0 scan may use as many elements as the first scan limit, not one more.
    void elementLimit()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        const int limit = scan->firstScanLimit();
        // The probe gets one element more than the limit, so that index limit, used further down,
        // still names an existing element and the refusal there can only come from the scan limit.
        elementCount(scan->probeRef().typedTarget())->setValue(limit + 1);
        auto* last = scan->childAs<ElementIndexLeaf>(53);
        // Child 53 is an index that counts from 0 and child 56 the resulting number of elements.
        // With a limit of 16, say, last index 15 means elements 0 to 15, so 16 elements, which is
        // just allowed.
        last->setValue(limit - 1);
        QCOMPARE(scan->childAs<IntLeaf>(56)->value(), limit);
        QString message = QStringLiteral("");
        QVERIFY2(scan->validateLimits(message), qPrintable(message));
        QVERIFY2(last->isValid(), "the element index checks the limits too");
        QVERIFY(scan->childAs<IntLeaf>(56)->isValid());
        // One element too many, so the same fault has to show in three places: validateLimits(),
        // the count leaf and the index leaf.
        last->setValue(limit);
        QCOMPARE(scan->childAs<IntLeaf>(56)->value(), limit + 1);
        QVERIFY(!scan->validateLimits(message));
        QVERIFY(message.contains(QString::number(limit)));
        QVERIFY(!scan->childAs<IntLeaf>(56)->isValid());
        QVERIFY(!last->isValid());
        QString none;
        QVERIFY(!scan->validateLimits(none));
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // Channel slots: a firing element's slot is its position plus the probe's offset,
    // modulo the slots; no slots, no conflict; between the probes only when asked.
    void channelConflicts_data()
    {
        QTest::addColumn<QVector<LawRecord>>("records");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("firstOffset");
        QTest::addColumn<int>("secondCount");
        QTest::addColumn<int>("secondOffset");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<bool>("between");
        QTest::addColumn<bool>("conflict");
        // Both probes fire elements 0 and 1, so with equal offsets they meet in two slots.
        const QVector<LawRecord> overlapping{firing({1, 1}, {1, 1})};
        // With zero slots the answer is no conflict, although the records overlap and the
        // comparison between probes is on; the modulo cannot be taken in that case.
        QTest::newRow("no slots") << overlapping << 2 << 0 << 2 << 0 << 0 << true << false;
        // Elements 0 and 2 with two slots give 0 % 2 = 0 and 2 % 2 = 0, a conflict within one
        // probe. It counts even though the comparison between the probes is off.
        QTest::newRow("one probe wraps onto itself") << QVector<LawRecord>{firing({1, 0, 1})} << 3 << 0 << 0 << 0 << 2
                                                     << false << true;
        QTest::newRow("silent elements take no slot") << QVector<LawRecord>{firing({1, 0, 0})} << 3 << 0 << 0 << 0 << 2
                                                      << false << false;
        // The record has two firing values but the probe only one element, so the second value is
        // ignored. If it counted, both would land in the single slot.
        QTest::newRow("elements beyond the count") << QVector<LawRecord>{firing({1, 1})} << 1 << 0 << 0 << 0 << 1
                                                   << false << false;
        // Elements 0 and 1 stand at -3 and -2, which wrap to slots 1 and 2 of 4 and stay apart.
        QTest::newRow("negative offset") << QVector<LawRecord>{firing({1, 1})} << 2 << -3 << 0 << 0 << 4 << false
                                         << false;
        // Elements 0 and 4 stand at -7 and -3, and both wrap to slot 1 of 4.
        QTest::newRow("negative offset wraps") << QVector<LawRecord>{firing({1, 0, 0, 0, 1})} << 5 << -7 << 0 << 0
                                               << 4 << false << true;
        // The first probe takes slots 0 and 1 and the second probe slot 1, so they meet there. The
        // next row has the same data with the comparison between probes off, and no conflict.
        QTest::newRow("probes share a slot") << QVector<LawRecord>{firing({1, 1}, {0, 1})} << 2 << 0 << 2 << 0 << 8
                                             << true << true;
        QTest::newRow("not between the probes") << QVector<LawRecord>{firing({1, 1}, {0, 1})} << 2 << 0 << 2 << 0 << 8
                                                << false << false;
        // The second probe's offset of 2 moves it to slots 2 and 3, clear of the first probe's 0
        // and 1.
        QTest::newRow("offsets apart") << overlapping << 2 << 0 << 2 << 2 << 8 << true << false;
        // Both probes use slot 0, but in different records. Slots are compared within one record
        // only.
        QTest::newRow("per record") << QVector<LawRecord>{firing({1, 0}, {0, 0}), firing({0, 0}, {1, 0})} << 2 << 0
                                    << 2 << 0 << 8 << true << false;
    }
    void channelConflicts()
    {
        QFETCH(QVector<LawRecord>, records);
        QFETCH(int, firstCount);
        QFETCH(int, firstOffset);
        QFETCH(int, secondCount);
        QFETCH(int, secondOffset);
        QFETCH(int, slotCount);
        QFETCH(bool, between);
        QFETCH(bool, conflict);
        QCOMPARE(channelConflict(records, {firstCount, firstOffset}, {secondCount, secondOffset}, slotCount, between),
                 conflict);
    }

    // The scan's check: only a multi-beam scan with its second probe set conflicts, and
    // not once the configuration holds data.
    void channelConflictOfAScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("secondProbe");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("kind 0 with a second probe") << 0 << true << true;
        QTest::newRow("kind 0 alone") << 0 << false << false;
        QTest::newRow("kind 1 with a second probe") << 1 << true << true;
    }
    void channelConflictOfAScan()
    {
        QFETCH(int, kind);
        QFETCH(bool, secondProbe);
        QFETCH(bool, conflict);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // With equal offsets the first probe fires into slots 0 and 1 and the second into slot 1.
        // Four values per probe match the element counts of 4 set below, so no value is cut off.
        const QVector<LawRecord> records{firing({1, 1, 0, 0}, {0, 1, 0, 0})};
        ScanNode* scan = kind == 0
            ? static_cast<ScanNode*>(new CheckedScan<0>(config->scans(), QStringLiteral("s"), false, {0}, records))
            : new CheckedScan<1>(config->scans(), QStringLiteral("s"), false, {0}, records);
        elementCount(scan->probeRef().typedTarget())->setValue(4);
        scan->modeFlag().setValue(secondProbe);
        if (secondProbe) {
            // A linear first probe takes a dual-row second one.
            ProbeNode* second = addProbe(config, DualRowArrayProbe::storedClassName);
            elementCount(second)->setValue(4);
            scan->secondProbeRef().setChildName(second->objectName());
        }
        // Without slots there is never a conflict, so the rows that expect none would prove
        // nothing; this makes sure the check has slots to work with.
        QVERIFY(scan->channelSlotCount() > 0);
        QCOMPARE(scan->hasChannelConflict(), conflict);
        QString message = QStringLiteral("");
        QCOMPARE(scan->validateLimits(message), !conflict);
        // From here the limits have to pass in the conflicting rows as well, because a
        // configuration that holds data is exempt from the channel check.
        config->hasData()->setValue(true);
        QVERIFY(scan->validateLimits(message));
        ParamSys::discardPending();
    }

    // The rate index's default: from the probe's frequency, among the offered indexes.
    void rateIndexDefaults_data()
    {
        // The rows follow one pattern: the low, middle and high bands prefer index 0, 3 and 5. If
        // the preferred index is not offered, the next higher offered one is taken.
        QTest::addColumn<QSet<int>>("offered");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("index");
        const double low = RateIndexLeaf::lowFrequency;
        QTest::newRow("nothing offered") << QSet<int>{} << 2.0e6 << 0;
        QTest::newRow("one offered") << QSet<int>{2} << 2.0e6 << 2;
        QTest::newRow("low frequency") << QSet<int>{0, 3, 5} << 2.0e6 << 0;
        QTest::newRow("middle frequency") << QSet<int>{0, 3, 5} << 7.0e6 << 3;
        QTest::newRow("high frequency") << QSet<int>{0, 3, 5} << 20.0e6 << 5;
        // Nothing at or above the preferred 5 is offered, and the result is then 0, not the nearer
        // 1.
        QTest::newRow("high, only low ones offered") << QSet<int>{0, 1} << 20.0e6 << 0;
        // Index 3 is missing, so the search goes upwards to 5 although 2 would be closer.
        QTest::newRow("middle, next one up") << QSet<int>{0, 1, 2, 5} << 7.0e6 << 5;
        QTest::newRow("at the low threshold") << QSet<int>{0, 3, 5} << low << 0;
        // A relative excess of 1e-12 still counts as equal to the threshold, so rounding in a
        // stored frequency does not move it to the next band; the row after it, one percent above,
        // does change band.
        QTest::newRow("just above it, within the tolerance") << QSet<int>{0, 3, 5} << low * (1.0 + 1e-12) << 0;
        QTest::newRow("above it") << QSet<int>{0, 3, 5} << low * 1.01 << 3;
        // The middle threshold belongs to the middle band, hence 3 and not 5.
        QTest::newRow("at the middle threshold") << QSet<int>{1, 3, 5} << RateIndexLeaf::middleFrequency << 3;
    }
    void rateIndexDefaults()
    {
        QFETCH(QSet<int>, offered);
        QFETCH(double, frequency);
        QFETCH(int, index);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = new CheckedScan<0>(config->scans(), QStringLiteral("s"), false, offered);
        static_cast<DoubleLeaf*>(scan->probeRef().typedTarget()->definition(ProbeDefinitions::Frequency))
            ->setValue(frequency);
        auto* rate = scan->childAs<RateIndexLeaf>(11);
        // Asks for defaultIndex() and not value(), because the frequency was written after the
        // scan was built and the default has to be worked out from the current one.
        QCOMPARE(rate->defaultIndex(), index);
        ParamSys::discardPending();
    }

    // Only offered indexes are accepted; the leaf is editable only with a choice; its
    // range check accepts every value.
    void rateIndexChoices()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* single = new CheckedScan<0>(config->scans(), QStringLiteral("single"), false, {2});
        auto* pair = new CheckedScan<0>(config->scans(), QStringLiteral("pair"), false, {0, 3});
        auto* singleRate = single->childAs<RateIndexLeaf>(11);
        auto* pairRate = pair->childAs<RateIndexLeaf>(11);
        QVERIFY(!singleRate->isEditable());
        QVERIFY(pairRate->isEditable());
        QVERIFY(pairRate->accepts(3));
        // Index 2 lies within the general range 0 to 5 but is not among this scan's offered {0,
        // 3}; the next two values lie outside the range altogether.
        QVERIFY(!pairRate->accepts(2));
        QVERIFY(!pairRate->accepts(6));
        QVERIFY(!pairRate->accepts(-1));
        // Index 4 is not offered either, and the setter's result is deliberately left out:
        // whatever the leaf now holds, the range check has to answer the same way and without a
        // message.
        pairRate->setValue(4);
        QString message = QStringLiteral("");
        QCOMPARE(pairRate->checkRange(message), 2);
        QVERIFY(message.isEmpty());
        // The expected text goes through the same translation call, so the comparison holds
        // whichever translation is installed.
        QCOMPARE(pairRate->label(), QCoreApplication::translate("Parameter::RateIndexLeaf", "Sampling rate"));
        ParamSys::discardPending();
    }

    // The rates offered are the target product's, per mode block: a product that lists
    // none offers all six; the phased-array block of a scan of kind 0 or 1, the other
    // block of a scan of kind 2 or 3.
    void rateIndexOffersTheProductsRates_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSet<int>>("offered");
        QTest::newRow("no list, kind 0") << QStringLiteral("generic") << 0 << QSet<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("no list, kind 2") << QStringLiteral("generic") << 2 << QSet<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("listed, kind 0") << QStringLiteral("oxel1664") << 0 << QSet<int>{0, 3};
        QTest::newRow("listed, kind 1") << QStringLiteral("oxel1664") << 1 << QSet<int>{0, 3};
        QTest::newRow("listed, kind 2") << QStringLiteral("oxel1664") << 2 << QSet<int>{3};
        QTest::newRow("listed, kind 3") << QStringLiteral("oxel1664") << 3 << QSet<int>{3};
    }
    void rateIndexOffersTheProductsRates()
    {
        QFETCH(QString, product);
        QFETCH(int, kind);
        QFETCH(QSet<int>, offered);
        ConfigNode* config = addFile()->config();
        {
            // The product is stored in a transaction of its own, so it is in place before the scan
            // of the wanted kind is made and picks its rate.
            ParamSysLocker locker(false);
            config->productId()->setValue(product);
        }
        ScanNode* scan = onlyScanOfKind(config, kind);
        ParamSysLocker locker(false);
        auto* rate = scan->childAs<RateIndexLeaf>(11);
        QCOMPARE(rate->availableSet(), offered);
        for (int index = 0; index <= RateIndexLeaf::highestIndex; ++index)
            QCOMPARE(rate->accepts(index), offered.contains(index));
        // The leaf's current value has to suit the product too: where only {3} is offered, it
        // cannot stay at 0. With a single index there is also nothing to choose, so the leaf is
        // not editable.
        QVERIFY(offered.contains(rate->value()));
        QCOMPARE(rate->isEditable(), offered.size() > 1);
        ParamSys::discardPending();
    }

    // A leaf whose default is its value (0) is neither stamped nor pending once built.
    void rateIndexStoresOnlyAChangedDefault()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        // The only offered index is 0, which is also the value the leaf starts with, so nothing
        // had to be written and nothing is pending.
        auto* zero = new CheckedScan<0>(config->scans(), QStringLiteral("zero"), false, {0});
        auto* two = new CheckedScan<0>(config->scans(), QStringLiteral("two"), false, {2});
        QCOMPARE(zero->childAs<RateIndexLeaf>(11)->value(), 0);
        QVERIFY(!zero->childAs<RateIndexLeaf>(11)->isPending());
        // A separate leaf that takes its rates from the scan offering only {2}. Its default
        // differs from the starting 0, so construction stores 2 and leaves it pending. It is
        // declared after the locker and therefore destroyed before the locker lets go.
        RateIndexLeaf fresh(two, QStringLiteral("fresh"), two);
        QCOMPARE(fresh.value(), 2);
        QVERIFY(fresh.isPending());
        ParamSys::discardPending();
    }

    // The XML of the rate index and of a bound value at the levels of detail.
    void writtenForms_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("rateValue");
        QTest::addColumn<bool>("boundValue");
        // The chosen rate index is written for storage, but the bound value is not, as it follows
        // from other nodes; only the diagnostic level shows both.
        QTest::newRow("persistent") << int(XmlContext::Persistent) << true << false;
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << false << false;
        QTest::newRow("diagnostic") << int(XmlContext::Diagnostic) << true << true;
    }
    void writtenForms()
    {
        QFETCH(int, level);
        QFETCH(bool, rateValue);
        QFETCH(bool, boundValue);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = scanOf(config->scans()->children().first());
        XmlContext context(scan->entry(), level);
        const QDomDocument document = context.document();
        // The elements are found by the children's own names, so the lookup does not depend on
        // where in the scan's XML they stand.
        const QDomElement rate = document.elementsByTagName(scan->child(11)->objectName()).item(0).toElement();
        const QDomElement bound = document.elementsByTagName(scan->child(72)->objectName()).item(0).toElement();
        const QString value = QLatin1String(xml::valueAttribute);
        // Needed before the attribute checks: a missing element also reports that it has no
        // attribute, which would look like the expected result of the state copy row.
        QVERIFY(!rate.isNull());
        QCOMPARE(rate.hasAttribute(value), rateValue);
        QCOMPARE(bound.hasAttribute(value), boundValue);
    }

    // The bound values follow the settings block of their kind (72, 73) or bound flag (98).
    void settingsBlocks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("block");
        QTest::newRow("kind 0") << 0 << 0;
        QTest::newRow("kind 1") << 1 << 0;
        QTest::newRow("kind 2") << 2 << 1;
        QTest::newRow("kind 3") << 3 << 1;
    }
    void settingsBlocks()
    {
        QFETCH(int, kind);
        QFETCH(int, block);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* settings = config->inspection()->scanSettings();
        // Leaves of both blocks are made, not just those of the expected one, so that a leaf
        // following the wrong block is noticed too.
        QList<DoubleLeaf*> kindLeaves[2];
        QList<DoubleLeaf*> timingLeaves[2];
        for (int b = 0; b < 2; ++b) {
            for (const QString& path : ScanSettingsPaths::kindPaths(b))
                kindLeaves[b] << makePath(settings, path);
            for (const QString& path : ScanSettingsPaths::timingPathList(b))
                timingLeaves[b] << makePath(settings, path);
        }
        // Added only after the settings nodes exist, so that its bound leaves have them to depend
        // on.
        ScanNode* scan = addScan(config, kind);
        auto* kindBound = scan->childAs<KindBoundLeaf>(72);
        auto* pathBound = scan->childAs<KindPathBoundLeaf>(73);
        auto* flagBound = scan->childAs<FlagBoundLeaf>(98);
        // The block for child 98 comes from the bound flag, 0 when bound and 1 otherwise, and not
        // from the kind. It can therefore differ from the block of children 72 and 73.
        const int flagBlock = scan->isBound() ? 0 : 1;
        for (int b = 0; b < 2; ++b) {
            for (int i = 0; i < kindLeaves[b].size(); ++i) {
                QCOMPARE(stampFollows(kindBound, kindLeaves[b][i]), b == block);
                // Child 98 follows just the first three paths of its block, while child 72 follows
                // the whole list.
                QCOMPARE(stampFollows(flagBound, kindLeaves[b][i]), b == flagBlock && i < 3);
            }
            for (DoubleLeaf* leaf : timingLeaves[b])
                QCOMPARE(stampFollows(pathBound, leaf), b == block);
        }
        // The path-bound value follows its scan sources in their order.
        const QVector<Param*> sources = pathBound->stamp().dependencies();
        // Compares the first seven dependencies including their order, so reordering these sources
        // in the wiring fails here. Entries after the seventh are not looked at.
        QCOMPARE(sources.mid(0, 7), (QVector<Param*>{scan->child(68), scan->child(33), scan->child(50), scan->child(12),
                                                     scan->child(70), scan->child(71), scan->child(14)}));
        ParamSys::discardPending();
    }

    // The level flag follows whether the selector setting is 2.
    void levelFlagFollowsTheSelector()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        auto* selector = scan->childAs<IntLeaf>(26);
        auto* flag = scan->childAs<BoolValueLeaf>(27);
        // Returning to 2 after 1 shows that the flag can come back on, and 3 shows that the test
        // is for equality and not for "2 or more".
        for (int value : {2, 1, 2, 0, 3}) {
            selector->setValue(value);
            QCOMPARE(flag->value(), value == 2);
        }
        ParamSys::discardPending();
    }

    // Which sources each result group's observer follows.
    void resultGroupSources_data()
    {
        // Positive numbers are children of the scan; negative ones are turned into nodes elsewhere
        // in the configuration by the switch in the test.
        QTest::addColumn<int>("source"); // a child of the scan, or an outside source below
        QTest::addColumn<QString>("groups"); // one character per group 1 to 4
        QTest::newRow("part geometry") << -1 << QStringLiteral("xxxx");
        QTest::newRow("part thickness") << -2 << QStringLiteral("xxxx");
        // In a new configuration the geometry mode is 0, so only the longitudinal velocity is
        // followed, and by the first group alone. firstGroupFollowsTheGeometryMode() covers the
        // change to shear.
        QTest::newRow("longitudinal velocity (mode 0)") << -3 << QStringLiteral("x---");
        QTest::newRow("shear velocity") << -4 << QStringLiteral("----");
        QTest::newRow("inspection source") << -5 << QStringLiteral("-xxx");
        QTest::newRow("bound inspection") << -6 << QStringLiteral("-xxx");
        QTest::newRow("first probe") << 7 << QStringLiteral("xxxx");
        QTest::newRow("second probe") << 8 << QStringLiteral("xxxx");
        QTest::newRow("enable flag") << 9 << QStringLiteral("xxxx");
        QTest::newRow("input a") << 10 << QStringLiteral("xxxx");
        QTest::newRow("geometry mode") << 13 << QStringLiteral("xxxx");
        QTest::newRow("input b") << 14 << QStringLiteral("-xxx");
        QTest::newRow("input f") << 27 << QStringLiteral("-xxx");
        QTest::newRow("input d") << 12 << QStringLiteral("-xxx");
        QTest::newRow("settings group") << 18 << QStringLiteral("-xxx");
        QTest::newRow("input c") << 16 << QStringLiteral("--xx");
        QTest::newRow("input e") << 19 << QStringLiteral("--xx");
    }
    void resultGroupSources()
    {
        QFETCH(int, source);
        QFETCH(QString, groups);
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker;
        ScanNode* scan = scanOf(config->scans()->children().first());
        PartNode* part = config->part();
        Param* node = nullptr;
        switch (source) {
        case -1: node = part->firstGeometryNode(); break;
        case -2: node = part->secondGeometryNode(); break;
        case -3: node = part->definition(PartDefinitions::LongitudinalVelocity); break;
        case -4: node = part->definition(PartDefinitions::ShearVelocity); break;
        case -5: node = config->inspection()->primaryStep(); break;
        case -6: node = scan->inspectionSettings(); break;
        default: node = scan->child(source);
        }
        // A null node would not be found in any list and would so satisfy the '-' places of a row
        // without testing anything.
        QVERIFY(node);
        for (int group = 0; group < 4; ++group)
            QVERIFY2(scan->child(scanResultGroups[group])->dependencies().contains(node) == (groups[group] == QLatin1Char('x')),
                     qPrintable(QStringLiteral("group %1").arg(group + 1)));
    }

    // The entry follows the probe list and its place; 36 to 39 follow the table flag.
    void entrySources()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        ScanEntry* entry = scan->entry();
        QVERIFY(entry->dependencies().contains(config->probes()));
        QVERIFY(entry->dependencies().contains(scan->child(1)));
        for (int number : {36, 37, 38, 39})
            QVERIFY(scan->child(number)->dependencies().contains(scan->child(32)));
        ParamSys::discardPending();
    }

    // The geometry mode chooses the velocity the first group follows, whenever the mode
    // changes: set, rolled back, read back from a file.
    void firstGroupFollowsTheGeometryMode()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        // Fetches the nodes anew and takes its own locker, so it can be called inside an open
        // transaction, outside one, and on another file's configuration.
        const auto followed = [](ConfigNode* in) {
            ParamSysLocker locker;
            Param* first = scanOf(in->scans()->children().first())->child(scanResultGroups[0]);
            Param* shear = in->part()->definition(PartDefinitions::ShearVelocity);
            Param* longitudinal = in->part()->definition(PartDefinitions::LongitudinalVelocity);
            const bool followsShear = first->dependencies().contains(shear);
            const bool followsLongitudinal = first->dependencies().contains(longitudinal);
            // Following both velocities or neither is an error in the wiring; the text returned
            // matches none of the expectations, so the comparison fails and shows it.
            if (followsShear == followsLongitudinal)
                return QStringLiteral("both or neither");
            return followsShear ? QStringLiteral("shear") : QStringLiteral("longitudinal");
        };
        IntLeaf* mode = scanOf(config->scans()->children().first())->childAs<IntLeaf>(13);
        QCOMPARE(followed(config), QStringLiteral("longitudinal"));
        {
            ParamSysLocker locker(false);
            QVERIFY(mode->setValue(1));
            QCOMPARE(followed(config), QStringLiteral("shear"));
            // The rollback has to undo the choice of velocity along with the value, not just set
            // the mode back to 0.
            ParamSys::discardPending();
        }
        QCOMPARE(mode->value(), 0);
        QCOMPARE(followed(config), QStringLiteral("longitudinal"));
        {
            // The same change again, but kept: the block ends without discarding, and the mode is
            // still 1 when the file is saved.
            ParamSysLocker locker(false);
            QVERIFY(mode->setValue(1));
        }
        QCOMPARE(followed(config), QStringLiteral("shear"));

        const QString path = pathOf(QStringLiteral("shear.vlcfg"));
        file->saveAs(path, true);
        // A new file starts in mode 0 with the longitudinal velocity, so finding shear after the
        // load shows that reading the value rewires the group just as setting it does.
        FileNode* loaded = addFile();
        loaded->load(path, false);
        QCOMPARE(scanOf(loaded->config()->scans()->children().first())->childAs<IntLeaf>(13)->value(), 1);
        QCOMPARE(followed(loaded->config()), QStringLiteral("shear"));
    }

    // The probe paths: the frequency is in the long table only, the wedge in both; the
    // tables are shared by every scan.
    void resultGroupsFollowTheProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = scanOf(config->scans()->children().first());
        ProbeNode* probe = scan->probeRef().typedTarget();
        QCOMPARE(scanPathsShort().size(), 4);
        QCOMPARE(scanPathsLong().size(), 24);
        // Keeps the address of the table, not a copy, so the comparison after adding a scan shows
        // that the very same object is handed out again.
        const QList<QStringList>* shortTable = &scanPathsShort();
        addScan(config, 1);
        QCOMPARE(&scanPathsShort(), shortTable);
        ParamSysLocker locker(false);
        static_cast<DoubleLeaf*>(probe->definition(ProbeDefinitions::Frequency))->setValue(7.5e6);
        // The first group uses the short table, which lacks the frequency, so it stays untouched;
        // the other three use the long one and become pending.
        QVERIFY(!scan->child(scanResultGroups[0])->isPending());
        for (int group = 1; group < 4; ++group)
            QVERIFY(scan->child(scanResultGroups[group])->isPending());
        ParamSys::discardPending();
    }
};

// Supplies a main() with a QCoreApplication, so the tests have an application object but need no
// display.
QTEST_GUILESS_MAIN(TestScanChecks)
#include "tst_scanchecks.moc"
