// The probe-range reference below a file's scan: the choice rule, the automatic member
// following the probe (and frozen in a data file), older stored values, the choice list
// and display texts, acceptance, range check and writing.
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/probenode.h"
#include "model/config/proberangeref.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scantextref.h"
#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

namespace {

// The plain values of one range element, used both to fill lists and as test data. Bands are
// written as brace lists, so the order of the fields is part of every row.
struct Band
{
    QString name;
    // A flagged band that holds the probe's value wins over closer bands without the flag.
    bool flagged;
    // Takes the band out of the choice; its name can then only come up as the fallback to the
    // first element.
    bool excluded;
    double low;
    double centre;
    double high;
};
using Bands = QList<Band>;

// Creates the element by its class name, which is what makes the static_cast valid. It takes its
// own locker although some callers, such as RangeSetup, already hold one, so the lockers have to
// nest.
RangeElement* addBand(RangeList& list, const Band& band)
{
    ParamSysLocker locker;
    auto* element = static_cast<RangeElement*>(list.addElement(band.name, RangeElement::staticClassName()));
    element->rangeFlag.setValue(band.flagged);
    element->exclusionFlag.setValue(band.excluded);
    element->lowValue.setValue(band.low);
    element->centreValue.setValue(band.centre);
    element->highValue.setValue(band.high);
    return element;
}

// Stands first in the lists that use it, because the first element is both the default and the
// fallback. Its bounds are all 0.
const Band automaticBand{automaticRangeName(), false, false, 0.0, 0.0, 0.0};
// The two bands do not touch: 3.0e6 to 4.0e6 belongs to neither. The tests use their centres,
// 2.25e6 and 5.0e6, as probe values.
const Band lowBand{QStringLiteral("_2_25"), true, false, 1.5e6, 2.25e6, 3.0e6};
const Band highBand{QStringLiteral("_5"), true, false, 4.0e6, 5.0e6, 6.0e6};

// A range reference two levels below the file's first scan entry, beside its list and
// the list owner's locked flag; the list holds the automatic element and two bands.
struct RangeSetup
{
    // Needs a file whose scan list already has an entry, because the first child is taken
    // unchecked.
    explicit RangeSetup(FileNode* file)
        : file(file)
    {
        ParamSysLocker locker;
        Param* entry = file->config()->scans()->children().first();
        scan = scanOf(entry);
        holder = new Param(entry, QStringLiteral("rangeHolder"));
        locked = new BoolValueLeaf(holder, QStringLiteral("locked"), false);
        list = new RangeList(holder, QStringLiteral("ranges"));
        // The order matters: a new reference names the first element, which has to be the
        // automatic one.
        for (const Band& band : {automaticBand, lowBand, highBand})
            addBand(*list, band);
        reference = new ProbeRangeRef(holder, QStringLiteral("range"), list);
    }

    // Finds the probe's value through the scan's own probe reference, so setting it changes what
    // the automatic choice depends on. The result is null when that child is no DoubleLeaf.
    DoubleLeaf* frequency() const
    {
        ParamSysLocker locker;
        return dynamic_cast<DoubleLeaf*>(scan->probeRef().target()->child(QLatin1String(ScanTextRef::probeValuePath)));
    }

    FileNode* file;
    ScanNode* scan = nullptr;
    Param* holder = nullptr;
    BoolValueLeaf* locked = nullptr;
    RangeList* list = nullptr;
    ProbeRangeRef* reference = nullptr;
};

// Builds a stored reference in any version, for reading back through fromXml.
QDomElement referenceElement(QDomDocument& document, const QString& value, int version)
{
    QDomElement element = document.createElement(QStringLiteral("range"));
    element.setAttribute(QLatin1String(xml::valueAttribute), value);
    // Version 1 is expressed by leaving the attribute out; any other version, 0 included, is
    // written.
    if (version != 1)
        Param::setXmlVersionAttribute(element, version);
    return element;
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace. It lets the test table carry whole
// band lists as a column.
Q_DECLARE_METATYPE(Bands)

class TestProbeRangeRef : public Fixture
{
    Q_OBJECT

private slots:
    // Class names and versions are part of what files contain, so they are compared with literal
    // text instead of with each other.
    void storedNames()
    {
        QCOMPARE(ProbeRangeRef::staticClassName(), QStringLiteral("model::ProbeRangeRef"));
        QCOMPARE(ProbeRangeAutoName::staticClassName(), QStringLiteral("model::ProbeRangeAutoName"));
        QCOMPARE(RangeElement::staticClassName(), QStringLiteral("model::RangeElement"));
        QCOMPARE(automaticRangeName(), QStringLiteral("automatic"));
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        // The registry makes the reference from parent, name and class name alone, without a list
        // to choose from.
        Param* made = paramRegistry()->create(setup.holder, QStringLiteral("byName"), QStringLiteral("model::ProbeRangeRef"));
        QVERIFY(dynamic_cast<ProbeRangeRef*>(made));
        QCOMPARE(made->className(), QStringLiteral("model::ProbeRangeRef"));
        QVERIFY(made->typeName().endsWith(QStringLiteral("[model::ProbeRangeRef]")));
        QCOMPARE(int(setup.reference->flags()), 0x4);
        QCOMPARE(setup.reference->version(), 2);
    }

    // Pins one exact score: for value 12, a band from 10 to 20 with centre 14 gives 5. The list
    // has no parent, so the rule works without a file.
    void score()
    {
        RangeList list(nullptr, QStringLiteral("ranges"));
        const RangeElement* element = addBand(list, {QStringLiteral("a"), false, false, 10.0, 14.0, 20.0});
        QCOMPARE(ProbeRangeAutoName::rangeScore(12.0, *element), 5);
    }

    // The choice rule over lists without a file.
    void choiceRule_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<Bands>("bands");
        QTest::addColumn<QString>("expected");
        const Band five{QStringLiteral("five"), false, false, 10.0, 14.0, 20.0};
        // Both bands share their bounds; the centres 14 and 15 lie 2 and 3 away from 12, so the
        // nearer one wins.
        QTest::newRow("best score") << 12.0 << Bands{automaticBand, five, {QStringLiteral("six"), false, false, 10.0, 15.0, 20.0}}
                                    << "five";
        // The first band is centred exactly on 12, yet the flagged one from 0 to 100 is chosen.
        QTest::newRow("flagged range holding the value wins")
            << 12.0 << Bands{{QStringLiteral("near"), false, false, 11.0, 12.0, 13.0}, {QStringLiteral("wide"), true, false, 0.0, 50.0, 100.0}}
            << "wide";
        // The value lies a hair above the bound of 20 and still counts as inside, so rounding does
        // not drop a band at its edge.
        QTest::newRow("flagged at its high bound")
            << 20.0 + 1e-9 << Bands{five, {QStringLiteral("bounded"), true, false, 10.0, 15.0, 20.0}} << "bounded";
        QTest::newRow("equal scores keep the earlier")
            << 12.0 << Bands{automaticBand, five, {QStringLiteral("same"), false, false, 10.0, 14.0, 20.0}} << "five";
        QTest::newRow("all excluded gives the first name")
            << 12.0 << Bands{automaticBand, {QStringLiteral("x"), false, true, 10.0, 14.0, 20.0}} << automaticRangeName();
        // The flag does not overrule the exclusion. Both bands are out, so the first name is
        // returned, although its band ends at 2 and does not hold 12.
        QTest::newRow("first name without the automatic element")
            << 12.0 << Bands{{QStringLiteral("x"), true, true, 0.0, 1.0, 2.0}, {QStringLiteral("y"), false, true, 10.0, 14.0, 20.0}}
            << "x";
        QTest::newRow("an unbounded element scores")
            << 12.0 << Bands{automaticBand, {QStringLiteral("any"), false, false, ProbeRangeAutoName::unboundedLow, 0.0,
                                             double(ProbeRangeAutoName::noMatchScore)}}
            << "any";
        // Distances near 1e12 do not fit a 32-bit number. Without the clamp the conversion could
        // give an arbitrary score and let the far band win.
        QTest::newRow("differences beyond 32 bits are clamped")
            << 12.0 << Bands{five, {QStringLiteral("far"), false, false, -1e12, 1e12, 3e12}} << "five";
    }
    void choiceRule()
    {
        QFETCH(double, value);
        QFETCH(Bands, bands);
        QFETCH(QString, expected);
        RangeList list(nullptr, QStringLiteral("ranges"));
        // Kept in list order, because ties and the fallback both depend on which element comes
        // first.
        QList<RangeElement*> elements;
        for (const Band& band : bands)
            elements << addBand(list, band);
        QCOMPARE(ProbeRangeAutoName::pickRangeElementName(value, elements), expected);
    }

    // The element is accepted first, so the later refusal can only come from disabling it.
    void inactiveElementNeverChosen()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        Param* element = setup.list->child(lowBand.name);
        QVERIFY(setup.reference->acceptsTarget(element));
        element->setEnabled(false);
        QVERIFY(!setup.reference->acceptsTarget(element));
        // The value is exactly the band's centre, so only the inactive state can explain the
        // missing match.
        QCOMPARE(ProbeRangeAutoName::rangeScore(2.25e6, *static_cast<RangeElement*>(element)),
                 ProbeRangeAutoName::noMatchScore);
    }

    // On the automatic choice the member follows the probe: it names the band of the
    // probe's value, the first choice and the display text name it alike.
    void automaticFollowsTheProbe()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        QVERIFY(setup.frequency());
        // 5.0e6 lies in the flagged band from 4.0e6 to 6.0e6, so the member must name that one.
        setup.frequency()->setValue(5.0e6);
        // A new reference names the list's first element: the automatic one.
        QCOMPARE(setup.reference->toString(), automaticRangeName());
        ProbeRangeAutoName& member = setup.reference->autoName();
        QCOMPARE(member.value(), highBand.name);
        QVERIFY(member.isActive());
        // One choice per list element. The first shows the label of the band currently picked, but
        // carries the automatic name as its value, so choosing it keeps the reference automatic.
        const NamedValueList choices = setup.reference->values(false);
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices.first().first, setup.reference->displayText());
        QVERIFY(choices.first().first.contains(setup.list->child(highBand.name)->label()));
        QCOMPARE(choices.first().second.toString(), automaticRangeName());

        // Only the probe changes here; the member has to give the new band without being asked to
        // update.
        setup.frequency()->setValue(2.25e6);
        QCOMPARE(member.value(), lowBand.name);
        QVERIFY(setup.reference->displayText().contains(setup.list->child(lowBand.name)->label()));
    }

    // In a file that holds data the member keeps its choice, and reads its stored one.
    void dataFileKeepsTheStoredChoice()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        setup.frequency()->setValue(5.0e6);
        setup.reference->setValue(automaticRangeName());
        ProbeRangeAutoName& member = setup.reference->autoName();
        QCOMPARE(member.value(), highBand.name);
        // From here on the choice is frozen: 2.25e6 would pick the lower band, but the member
        // stays on the upper one.
        setup.file->config()->hasData()->setValue(true);
        setup.frequency()->setValue(2.25e6);
        QCOMPARE(member.value(), highBand.name);

        QDomDocument document;
        QDomElement stored = document.createElement(member.objectName());
        stored.setAttribute(QLatin1String(xml::valueAttribute), lowBand.name);
        // The probe's change above had no effect, so the lower band can only come from the stored
        // value.
        member.fromXml(stored);
        QCOMPARE(member.value(), lowBand.name);

        // Without data the stored value is not read: the member computes.
        setup.file->config()->hasData()->setValue(false);
        setup.frequency()->setValue(5.0e6);
        stored.setAttribute(QLatin1String(xml::valueAttribute), lowBand.name);
        member.fromXml(stored);
        QCOMPARE(member.value(), highBand.name);
    }

    // On an explicit element the member mirrors it, is inactive and is written without value.
    void explicitChoice()
    {
        // An explicit name makes the member redundant: it repeats the reference's value, and
        // writing it would store the same choice twice.
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        QVERIFY(setup.reference->setValue(lowBand.name));
        ProbeRangeAutoName& member = setup.reference->autoName();
        QCOMPARE(member.value(), lowBand.name);
        QVERIFY(!member.isActive());
        XmlContext context;
        QVERIFY(!member.toXml(context).hasAttribute(QLatin1String(xml::valueAttribute)));
        QCOMPARE(setup.reference->displayText(), setup.list->child(lowBand.name)->label());
        // Back on automatic the value is written again, since a file with data needs it to restore
        // its frozen choice.
        setup.reference->setValue(automaticRangeName());
        QVERIFY(member.toXml(context).hasAttribute(QLatin1String(xml::valueAttribute)));
    }

    // The current name answers false and does not tell the file; another name does.
    void setValueTouchesTheFileOnChange()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        setup.reference->setValue(lowBand.name);
        // Read after the first setValue, so only requests caused by the calls below count.
        const quint64 requests = setup.file->worker()->updateRequests();
        QVERIFY(!setup.reference->setValue(lowBand.name));
        QCOMPARE(setup.file->worker()->updateRequests(), requests);
        QVERIFY(setup.reference->setValue(highBand.name));
        QVERIFY(setup.file->worker()->updateRequests() > requests);
    }

    // Older elements are rewritten before they are read: a leading digit, the old
    // automatic text (with the probe's band, empty outside every band); a current
    // element is read as it is.
    void olderElements_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<QString>("value");
        // A null string means the attribute must be absent, an empty one that it must be present
        // without text.
        QTest::addColumn<QString>("rangeName");
        // The name gets a leading underscore and its dot becomes one: 2.25 turns into _2_25, the
        // name of the lower band.
        QTest::newRow("number") << "2.25" << 1 << 5.0e6 << "_2_25" << "_2_25" << QString();
        QTest::newRow("number, version 0") << "5" << 0 << 5.0e6 << "_5" << "_5" << QString();
        QTest::newRow("automatic") << "Auto" << 1 << 5.0e6 << automaticRangeName() << automaticRangeName()
                                   << probeBandName(5.0e6);
        // 1.0e12 lies outside every band, so there is no band name to note, but the attribute is
        // still written.
        QTest::newRow("automatic outside the bands") << "Auto" << 1 << 1.0e12 << automaticRangeName()
                                                     << automaticRangeName() << "";
        QTest::newRow("current") << "_5" << 2 << 5.0e6 << "_5" << "_5" << QString();
    }
    void olderElements()
    {
        QFETCH(QString, stored);
        QFETCH(int, version);
        QFETCH(double, frequency);
        QFETCH(QString, rewritten);
        QFETCH(QString, value);
        QFETCH(QString, rangeName);
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        setup.frequency()->setValue(frequency);
        QDomDocument document;
        const QDomElement element = referenceElement(document, stored, version);
        // Rewrites the passed element itself. QDomElement copies share one node, so the change can
        // be checked on the const variable afterwards.
        setup.reference->fromXml(element);
        QCOMPARE(element.attribute(QLatin1String(xml::valueAttribute)), rewritten);
        QCOMPARE(setup.reference->toString(), value);
        // Checked separately, because the comparison below treats a null and an empty string as
        // equal and cannot tell a missing attribute from an empty one.
        QCOMPARE(element.hasAttribute(automaticRangeName()), !rangeName.isNull());
        QCOMPARE(element.attribute(automaticRangeName()), rangeName.isNull() ? QString() : rangeName);
    }

    // Without a resolvable target the display text is the base's; the range check
    // accepts the default value without asking the base.
    void displayAndRangeFallbacks()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        setup.reference->setValue(lowBand.name);
        // Without a container no name can be resolved, although the reference still holds one.
        setup.reference->setContainer(nullptr);
        QCOMPARE(setup.reference->displayText(), setup.reference->TextLeaf::displayText());

        setup.reference->setContainer(setup.list);
        // With all elements disabled none is acceptable as a target, so the base has to reject
        // even the default value.
        for (Param* element : setup.list->children())
            element->setEnabled(false);
        setup.reference->setValue(setup.reference->defaultValue());
        QString message = QStringLiteral("");
        QCOMPARE(setup.reference->checkRange(message), 2);
        // The qualified call skips the override. In the same state the base answers 0 where the
        // reference answers 2.
        QCOMPARE(setup.reference->TypedRef<RangeElement>::checkRange(message), 0);
    }

    // While the list's owner is locked the reference writes nothing; without an owner it
    // writes its value and logs, never throws.
    void writing()
    {
        RangeSetup setup(addFile());
        ParamSysLocker locker(false);
        setup.reference->setValue(lowBand.name);
        XmlContext context;
        QCOMPARE(setup.reference->toXml(context).attribute(QLatin1String(xml::valueAttribute)), lowBand.name);
        // The locked flag sits beside the list under the same holder. Now the reference returns a
        // null element, and the holder's own output must leave it out as well.
        setup.locked->setValue(true);
        QVERIFY(setup.reference->toXml(context).isNull());
        QVERIFY(setup.holder->toXml(context).firstChildElement(setup.reference->objectName()).isNull());

        // A list without a parent has no owner whose locked flag could be asked.
        RangeList orphan(nullptr, QStringLiteral("orphan"));
        addBand(orphan, lowBand);
        ProbeRangeRef loose(nullptr, QStringLiteral("loose"), &orphan);
        // Lets errors through to stderr, where the capture started on the next line picks them up.
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        QDomElement written;
        try {
            written = loose.toXml(context);
        } catch (const Exception&) {
            QFAIL("the writer threw");
        }
        const QByteArray log = errors.text();
        // The level goes up again before the checks, because a failed check leaves the function at
        // once.
        setLogLevel(LogCritical);
        QCOMPARE(written.attribute(QLatin1String(xml::valueAttribute)), lowBand.name);
        QVERIFY(log.contains("ERROR"));
    }
};

QTEST_GUILESS_MAIN(TestProbeRangeRef)
#include "tst_proberangeref.moc"
