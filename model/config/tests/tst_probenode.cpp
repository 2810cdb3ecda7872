/*
 * Checks the probes of a configuration: what a new probe of each class starts with, which leaves
 * derive their values from others, which choices are offered or refused, and how probe lists are
 * stored as XML and read back. A case usually builds its own configuration with newConfig, adds
 * probes by class name, writes leaves under a ParamSysLocker made with false and then compares
 * what other leaves report. Lockers made with true are for reading. Since some setters replace a
 * probe by a new object, cases look it up again by name after such a change instead of keeping the
 * pointer.
 */
#include "model/config/elementmask.h"
#include "model/config/encodersetupnode.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/pairedproberef.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <cmath>
#include <limits>

using namespace documenttest;
using D = ProbeDefinitions;

namespace {

// An empty product id leaves the product a new file starts with. The locker ends with this
// function, so each caller takes its own for what it does next.
ConfigNode* newConfig(const QString& productId = QString())
{
    FileNode* file = addFile();
    ParamSysLocker locker(false);
    if (!productId.isEmpty())
        file->config()->productId()->setValue(productId);
    return file->config();
}

// Adds a probe of a class under a name, in its own transaction.
ProbeNode* addProbe(ConfigNode* config, const QString& name, const QString& type)
{
    // The transaction ends on return, before the caller goes on. A case that has to remove and add
    // within one transaction calls addElement itself, as slotOfARemovedProbeIsFree does.
    ParamSysLocker locker(false);
    return dynamic_cast<ProbeNode*>(config->probes()->addElement(name, type));
}

// Finds the probe by its name at the time of the call. This is the way to reach a probe after its
// type or usage kind was set, because the object that held the name before may have been replaced.
ProbeNode* probeNamed(ConfigNode* config, const QString& name)
{
    ParamSysLocker locker(true);
    return dynamic_cast<ProbeNode*>(config->probes()->elementNamed(name));
}

// T has to be the value type of the row's leaf, for example qint32 for the element counts, double
// for the lengths and ProbeWedgeLinkEnum for the element shape. The value is returned as a copy,
// so it can be used after the locker has gone.
template <typename T>
T valueOf(const ProbeNode* probe, D::Row row)
{
    ParamSysLocker locker(true);
    return probe->childAs<ValueLeaf<T>>(row)->value();
}

// Writes one leaf in a transaction of its own, so whatever follows from the change can be read
// straight after the call. Callers name T themselves where the literal alone should not decide it.
template <typename T>
void setLeaf(ProbeNode* probe, D::Row row, const T& value)
{
    ParamSysLocker locker(false);
    probe->childAs<ValueLeaf<T>>(row)->setValue(value);
}

// A product of the test's own, beside the installed ones, gone at the end of the scope.
class TestProduct
{
public:
    // Writes the text as id.ini into the catalogue's directory. The object has to be built before
    // the configuration that names the id. The local QFile closes when the constructor ends, so
    // the text is on disk before a reader opens it.
    TestProduct(const QString& id, const QByteArray& text)
        : m_file(QDir(ProductCatalogue::defaultDirectory()).filePath(id + QStringLiteral(".ini")))
    {
        QFile out(m_file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text);
    }
    // Removes whatever lies at the path, so the id must not be that of an installed product, whose
    // file would be overwritten first and deleted here.
    ~TestProduct() { QFile::remove(m_file); }

private:
    QString m_file;
};

// values(true) lists the choices on offer and values(false) the whole table: for an equal-sided
// probe they hold 4 and 5 entries. The order is kept, and the callers' comparisons depend on it.
QList<int> offeredUses(const ProbeNode* probe)
{
    ParamSysLocker locker(true);
    QList<int> uses;
    for (const NamedValue& entry : probe->usageKind()->values(true))
        uses << entry.second.toInt();
    return uses;
}

// Takes its own read locker, which may nest in a write locker the caller already holds, as in
// slotOfARemovedProbeIsFree.
int slotOf(const ProbeNode* probe)
{
    ParamSysLocker locker(true);
    return int(probe->assignedSlot()->value());
}

} // namespace

// Each case that needs a configuration makes a new one, so the order of the cases does not matter
// to them. The product catalogue does outlast a case, which is why usesTheProductTakes gives every
// row its own product id.
class TestProbeNode : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The level is set first so that it also holds during the fixture's set-up. This slot
        // hides the one of the same name in Fixture, so the base version runs only because it is
        // called here.
        setLogLevel(LogCritical);
        Fixture::initTestCase();
    }

    void storedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The position in this array is the numeric value of ProbeKind, so entry 2 must be the
        // dual-row class. A kind added to the enum needs its name at the same position and a
        // higher loop bound, here and in the class rows below.
        const char* probeTypes[] = {"ProbeNode", "LinearArrayProbe", "DualRowArrayProbe", "SingleElementProbe",
                                    "EqualSidedElementProbe"};
        for (int value = 0; value < 5; ++value)
            QTest::newRow(probeTypes[value]) << enumToString(ProbeKind(value)) << probeTypes[value];
        // Indexed by the value of WedgeKind in the same way: 0 is the wedge sized by the probe, 1
        // the rotated one and 2 the zero-angle one.
        const char* wedgeKinds[] = {"ProbeSizedWedge", "RotatedWedge", "ZeroAngleWedge"};
        for (int value = 0; value < 3; ++value)
            QTest::newRow(wedgeKinds[value]) << enumToString(WedgeKind(value)) << wedgeKinds[value];
        // Each probe type value names its class, and each wedge kind its class.
        for (int value = 0; value < 5; ++value)
            QTest::newRow(qPrintable(QStringLiteral("class %1").arg(value)))
                << probeTypeClassName(ProbeKind(value))
                << QStringLiteral("model::") + QLatin1String(probeTypes[value]);
        for (int value = 0; value < 3; ++value)
            QTest::newRow(qPrintable(QStringLiteral("wedge class %1").arg(value)))
                << WedgeNode::typeNameForKind(WedgeKind(value)) << QStringLiteral("model::") + QLatin1String(wedgeKinds[value]);
        // The registry goes by the name of the base class, which is kind 0 in the table above.
        // Used as a type it stands for a linear array, as the last row of probeTypes shows.
        QTest::newRow("registry") << probeRegistryName() << "model::ProbeNode";
    }
    // The conversions already ran while the rows were built, so this only compares their results.
    // An exception from one of them would come up in the data function instead.
    void storedNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void probeTypeOutsideTheTableThrows()
    {
        // The table holds the values 0 to 4, so 5 is the first one outside. If the call returns
        // normally, QFAIL ends the case as failed; otherwise the code of the exception is compared
        // as well as its class.
        try {
            probeTypeClassName(ProbeKind(5));
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(InternalError));
        }
    }

    void probeTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("conventional");
        QTest::addColumn<bool>("singleElement");
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("secondary");
        QTest::addColumn<double>("pitchPrimary");
        QTest::addColumn<double>("pitchSecondary");
        QTest::newRow("linear") << LinearArrayProbe::staticClassName() << 1 << false << false << 32 << 1
                                << double(D::pitchPrimaryDefault) << 0.0;
        QTest::newRow("dual row") << DualRowArrayProbe::staticClassName() << 2 << false << false << 32 << 2
                                  << double(D::pitchPrimaryDefault) << D::sizeSecondaryDefault;
        QTest::newRow("single element") << SingleElementProbe::staticClassName() << 3 << true << true << 1 << 1 << 0.0
                                        << 0.0;
        QTest::newRow("equal sided") << EqualSidedElementProbe::staticClassName() << 4 << true << true << 1 << 1 << 0.0
                                     << 0.0;
        // The two legacy keys go to addElement unchanged and have to give the same codes, counts
        // and pitches as the current class names in the two rows before.
        QTest::newRow("legacy single") << QString::fromLatin1(SingleElementProbe::legacyKey) << 3 << true << true << 1
                                       << 1 << 0.0 << 0.0;
        QTest::newRow("legacy equal sided") << QString::fromLatin1(EqualSidedElementProbe::legacyKey) << 4 << true
                                            << true << 1 << 1 << 0.0 << 0.0;
        // Adding by the registry's name creates a linear array: this row expects the values of the
        // first one, code 1 with 32 x 1 elements.
        QTest::newRow("registry name") << probeRegistryName() << 1 << false << false << 32 << 1
                                       << double(D::pitchPrimaryDefault) << 0.0;
    }
    void probeTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, code);
        QFETCH(bool, conventional);
        QFETCH(bool, singleElement);
        QFETCH(int, primary);
        QFETCH(int, secondary);
        QFETCH(double, pitchPrimary);
        QFETCH(double, pitchSecondary);
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("p"), type);
        QVERIFY(probe);
        ParamSysLocker locker(true);
        QCOMPARE(probe->typeCode(), code);
        QCOMPARE(int(probe->probeType()->value()), code);
        QCOMPARE(probe->isConventional(), conventional);
        QCOMPARE(probe->isSingleElement(), singleElement);
        QCOMPARE(valueOf<qint32>(probe, D::ElementCountPrimary), primary);
        QCOMPARE(valueOf<qint32>(probe, D::ElementCountSecondary), secondary);
        // The total is derived from the two counts: 32 x 2 = 64 for the dual-row probe, 32 for the
        // linear one and 1 for the single-element classes.
        QCOMPARE(probe->elementCountTotal()->value(), primary * secondary);
        QCOMPARE(valueOf<double>(probe, D::PitchPrimary), pitchPrimary);
        QCOMPARE(valueOf<double>(probe, D::PitchSecondary), pitchSecondary);
        QCOMPARE(valueOf<qint32>(probe, D::ElementOffset), 0);
        // The single-element classes start without an edge margin along the primary axis, while
        // the arrays start with the default one. oldSingleElementProbesMoveTheirMargin checks that
        // stored probes are brought to the same state.
        QCOMPARE(valueOf<double>(probe, D::EdgeMarginPrimary), singleElement ? 0.0 : D::marginPrimaryDefault);
        QCOMPARE(probe->isTwoDimensional(), code == 2);
        // A new probe has every flag of the mask set, up to the mask's own size and not just up to
        // its element count. A single-element probe therefore passes the same loop as an array.
        for (int i = 0; i < ElementMask::elementCount; ++i)
            QVERIFY(probe->elementMask()->flag(i)->value());
        QCOMPARE(probe->elementMask()->auxiliaryMask(), (MaskWords{}));
        QCOMPARE(probe->wedgeList()->elementCount(), 1);
        // The cast gives both sides the type Param*, which QCOMPARE needs. It compares identity:
        // wedge() is the first child of the wedge list, not a copy of it.
        QCOMPARE(static_cast<Param*>(probe->wedge()), probe->wedgeList()->children().first());
        QCOMPARE(probe->wedge()->typeTag(), ProbeSizedWedge::staticClassName());
        QVERIFY(probe->isValid());
    }

    // The first probe of a new configuration.
    void newConfigurationHoldsOneProbe()
    {
        ConfigNode* config = newConfig();
        ParamSysLocker locker(true);
        QCOMPARE(config->probes()->elementCount(), 1);
        ProbeNode* probe = config->probes()->probe(0);
        // Numbers start at 0, and the label has to carry that number and agree with the caption
        // leaf.
        QCOMPARE(probe->probeNumber()->value(), 0);
        QVERIFY(probe->label().contains(QLatin1String("0")));
        QCOMPARE(probe->label(), probe->caption()->value());
        QVERIFY(config->probes()->isValid());
    }

    void layoutRules_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("secondary");
        QTest::addColumn<bool>("secondaryValid");
        QTest::addColumn<int>("offsetMaximum");
        QTest::addColumn<bool>("totalValid");
        // The offset's maximum is what the total leaves of 128: 128 - 16 x 1 = 112 here, 128 - 16
        // x 2 = 96 in the next row and 128 - 64 x 2 = 0 for the full dual-row probe.
        QTest::newRow("16 x 1") << LinearArrayProbe::staticClassName() << 16 << 1 << true << 112 << true;
        // The second row is refused because of the probe's class. The total of 32 is well within
        // 128 and stays valid, so the two checks are independent of each other.
        QTest::newRow("linear, 2 rows refused") << LinearArrayProbe::staticClassName() << 16 << 2 << false << 96 << true;
        QTest::newRow("linear, no row") << LinearArrayProbe::staticClassName() << 16 << 0 << true << 128 << true;
        QTest::newRow("dual row 64 x 2") << DualRowArrayProbe::staticClassName() << 64 << 2 << true << 0 << true;
        // Above 128 elements the total turns invalid and the offset's maximum goes negative, 128 -
        // 256 = -128. The secondary count of 2 is still valid in itself.
        QTest::newRow("dual row above 128") << DualRowArrayProbe::staticClassName() << 128 << 2 << true << -128 << false;
        QTest::newRow("dual row 128 x 128") << DualRowArrayProbe::staticClassName() << 128 << 128 << true << -16256
                                            << false;
        // Counts read from a file are not bounded: the total saturates instead of overflowing.
        QTest::newRow("overflowing counts") << DualRowArrayProbe::staticClassName() << 100000 << 100000 << false
                                            << 128 - std::numeric_limits<qint32>::max() << false;
    }
    // Writes both counts without regard to whether they are acceptable and then asks the leaves.
    // With 16 x 2 on a linear array the total has to be 32, which shows that the refused count was
    // stored and is only reported as invalid.
    void layoutRules()
    {
        QFETCH(QString, type);
        QFETCH(int, primary);
        QFETCH(int, secondary);
        QFETCH(bool, secondaryValid);
        QFETCH(int, offsetMaximum);
        QFETCH(bool, totalValid);
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        ProbeNode* probe = addProbe(config, QStringLiteral("p"), type);
        ParamSysLocker locker(false);
        probe->childAs<IntLeaf>(D::ElementCountPrimary)->setValue(primary);
        probe->childAs<IntLeaf>(D::ElementCountSecondary)->setValue(secondary);
        // The expected product is formed in 64 bits, because 100000 x 100000 is 10,000,000,000 and
        // does not fit in 32. The minimum with the largest qint32 then gives the value at which
        // the total must stop.
        QCOMPARE(qint64(probe->elementCountTotal()->value()),
                 std::min<qint64>(qint64(primary) * secondary, std::numeric_limits<qint32>::max()));
        QCOMPARE(probe->definition(D::ElementCountSecondary)->isValid(), secondaryValid);
        QCOMPARE(probe->childAs<IntLeaf>(D::ElementOffset)->maximum(), offsetMaximum);
        QCOMPARE(probe->elementCountTotal()->isValid(), totalValid);
    }

    void probeExtents()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("p"), DualRowArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        // Both margins are cleared first so that the length below depends only on elements and
        // pitch.
        for (const D::Row row : {D::EdgeMarginPrimary, D::EdgeMarginSecondary})
            probe->childAs<DoubleLeaf>(row)->setValue(0.0);
        probe->childAs<DoubleLeaf>(D::ElementSizePrimary)->setValue(0.75);
        probe->childAs<DoubleLeaf>(D::PitchPrimary)->setValue(0.75);
        probe->childAs<IntLeaf>(D::ElementCountPrimary)->setValue(20);
        // The length runs from the outer edge of the first element to that of the last: 19 pitches
        // of 0.75 and one element of 0.75 make 15.0.
        QCOMPARE(probe->childAs<DerivedLeaf<double>>(D::ProbeLength)->value(), 15.0);
        // Margins on both sides, gaps between the rows.
        probe->childAs<DoubleLeaf>(D::EdgeMarginSecondary)->setValue(1.0);
        probe->childAs<DoubleLeaf>(D::ElementSizeSecondary)->setValue(4.0);
        probe->childAs<DoubleLeaf>(D::PitchSecondary)->setValue(5.0);
        // The 2.0 is a margin of 1.0 on each side and the 8.0 is two rows of 4.0. The pitch runs
        // from centre to centre, so a pitch of 5.0 leaves a gap of 5.0 - 4.0 = 1.0 between the
        // rows.
        QCOMPARE(probe->childAs<DerivedLeaf<double>>(D::ProbeWidth)->value(), 2.0 + 8.0 + 1.0);
        // The wedge sized by the probe follows at once, without margin.
        QCOMPARE(probe->wedge()->length.value(), 15.0);
        QCOMPARE(probe->wedge()->width.value(), 11.0);
        // This kind of wedge takes its length and width from the probe but adds no height.
        QCOMPARE(probe->wedge()->height.value(), 0.0);
    }

    void wedgeOfANewProbeSuitsThePart_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("wedge");
        QTest::newRow("flat") << 0 << ProbeSizedWedge::staticClassName();
        QTest::newRow("curved, outside") << 1 << RotatedWedge::staticClassName();
        QTest::newRow("curved, inside") << 2 << RotatedWedge::staticClassName();
    }
    void wedgeOfANewProbeSuitsThePart()
    {
        QFETCH(int, shape);
        QFETCH(QString, wedge);
        ConfigNode* config = newConfig();
        {
            // The shape is set in a transaction that ends before the probe is added. The case is
            // about the wedge chosen when a probe is created, so the part must already have its
            // shape by then.
            ParamSysLocker locker(false);
            config->part()->shape()->setValue(PartEnum(shape));
        }
        ProbeNode* probe = addProbe(config, QStringLiteral("p"), LinearArrayProbe::staticClassName());
        ParamSysLocker locker(true);
        QCOMPARE(probe->wedge()->typeTag(), wedge);
        // The wedge has the same object name whichever class was chosen.
        QCOMPARE(probe->wedge()->objectName(), QStringLiteral("wedge"));
    }

    // A zero-angle wedge couples to its probe unless it is enabled on its own.
    void zeroAngleWedgeCouplings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("elementShape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("elementHeight");
        // While attached, with element shape 1, the width follows the length of 30 and the element
        // height follows the height of 12. With another shape only the height is passed on, and an
        // enabled wedge passes on neither, which leaves the width of 9 and an element height of 0.
        QTest::newRow("attached, square elements") << false << 1 << 30.0 << 12.0;
        QTest::newRow("attached, other elements") << false << 0 << 9.0 << 12.0;
        QTest::newRow("enabled") << true << 1 << 9.0 << 0.0;
    }
    void zeroAngleWedgeCouplings()
    {
        QFETCH(bool, enabled);
        QFETCH(int, elementShape);
        QFETCH(double, width);
        QFETCH(double, elementHeight);
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("ut"), SingleElementProbe::staticClassName());
        ParamSysLocker locker(false);
        // changeElementType returns the new wedge. The one passed in is replaced, so later lines
        // must use the returned pointer.
        auto* wedge = dynamic_cast<ZeroAngleWedge*>(
            probe->wedgeList()->changeElementType(probe->wedge(), ZeroAngleWedge::staticClassName()));
        QVERIFY(wedge);
        // The replacement took the old wedge's values; its angles are forced to zero.
        const double probeLength = probe->childAs<DerivedLeaf<double>>(D::ProbeLength)->value();
        QCOMPARE(wedge->wedgeAngle.value(), 0.0);
        // The order matters: the width gets its own value of 9 before the length is set to 30
        // further down. A width of 30 at the end can then come only from the coupling, and the
        // enabled state and shape are in place before the length and height are written.
        wedge->width.setValue(9.0);
        wedge->wedgeEnabled.setValue(enabled);
        probe->childAs<ValueLeaf<ProbeWedgeLinkEnum>>(D::ElementShape)->setValue(ProbeWedgeLinkEnum(elementShape));
        wedge->length.setValue(30.0);
        wedge->height.setValue(12.0);
        QCOMPARE(wedge->width.value(), width);
        QCOMPARE(wedge->elementHeight.value(), elementHeight);
        // A single-element probe's wedge is the probe's size and a margin.
        probe->childAs<DoubleLeaf>(D::ElementSizePrimary)->setValue(probeLength + 4.0);
        // The primary size was just raised to the old probe length plus 4. An attached wedge takes
        // that plus its size margin as its length and drops the 12 set above for the fixed height
        // of single-element probes; an enabled one keeps 30 and 12.
        QCOMPARE(wedge->length.value(), enabled ? 30.0 : probeLength + 4.0 + ZeroAngleWedge::sizeMargin);
        QCOMPARE(wedge->height.value(), enabled ? 12.0 : ZeroAngleWedge::singleElementHeight);
    }

    void equalSidedSizesFollowThePrimary()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("p"), EqualSidedElementProbe::staticClassName());
        QCOMPARE(valueOf<ProbeWedgeLinkEnum>(probe, D::ElementShape), ProbeWedgeLinkEnum(1));
        setLeaf<double>(probe, D::ElementSizePrimary, 3.0);
        QCOMPARE(valueOf<double>(probe, D::ElementSizeSecondary), 3.0);
        // The coupling goes one way: writing the primary size changes the secondary one, but
        // writing 4 to the secondary leaves the primary at 3.
        setLeaf<double>(probe, D::ElementSizeSecondary, 4.0);
        QCOMPARE(valueOf<double>(probe, D::ElementSizePrimary), 3.0);
    }

    void singleElementSlots()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        QList<int> assigned;
        for (int i = 0; i < 5; ++i)
            assigned << slotOf(addProbe(config, QStringLiteral("ut%1").arg(i), SingleElementProbe::staticClassName()));
        // Each new single-element probe takes the lowest free slot from 1 upwards. After 4 there
        // is none left, so the fifth also gets 4 and the conflict is left to the range check. The
        // array probe the configuration started with keeps slot 0.
        QCOMPARE(assigned, (QList<int>{1, 2, 3, 4, 4}));
        QCOMPARE(slotOf(config->probes()->probe(0)), 0);
        ProbeNode* last = probeNamed(config, QStringLiteral("ut4"));
        ProbeNode* fourth = probeNamed(config, QStringLiteral("ut3"));
        QString message = QStringLiteral("");
        {
            ParamSysLocker locker(true);
            // A result of 0 means refused and comes with a message; a value that passes gives 2
            // elsewhere in these cases. Both holders of slot 4 are refused, including the one that
            // had it first.
            QCOMPARE(last->assignedSlot()->checkRange(message), 0);
            QVERIFY(!message.isEmpty());
            QVERIFY(!fourth->assignedSlot()->isValid());
        }
        // A change of one slot is checked again by the others at once.
        setLeaf<ProbeScanCheckEnum>(last, D::AssignedSlot, ProbeScanCheckEnum(0));
        ParamSysLocker locker(true);
        QVERIFY(fourth->assignedSlot()->isValid());
        // The label ends with the text of the chosen slot, here the first entry of the full list,
        // as the probe was just moved to slot 0.
        QVERIFY(last->label().endsWith(last->assignedSlot()->values(false).value(0).first));
    }

    // A probe removed earlier in the same transaction frees its slot for the next one.
    void slotOfARemovedProbeIsFree()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        for (int i = 1; i <= 4; ++i)
            addProbe(config, QStringLiteral("s%1").arg(i), SingleElementProbe::staticClassName());
        // One locker spans the removal and the addition, so the new probe has to see the removal
        // before the transaction ends. Going through addProbe would leave the two steps less
        // clearly in one transaction, so addElement is called directly.
        ParamSysLocker locker(false);
        QCOMPARE(slotOf(probeNamed(config, QStringLiteral("s2"))), 2);
        config->probes()->removeElement(probeNamed(config, QStringLiteral("s2")));
        auto* added = dynamic_cast<ProbeNode*>(
            config->probes()->addElement(QStringLiteral("s5"), SingleElementProbe::staticClassName()));
        QVERIFY(added);
        // With 1, 3 and 4 still taken, the freed 2 is the lowest free slot. If the removed probe
        // still counted, no slot would be left and the new probe would share one, which the
        // validity check below would show.
        QCOMPARE(slotOf(added), 2);
        QVERIFY(added->assignedSlot()->isValid());
    }

    void pairedSlotsReportTheirPair()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("ut"), SingleElementProbe::staticClassName());
        ParamSysLocker locker(false);
        QCOMPARE(int(probe->assignedSlot()->value()), 1);
        probe->childAs<BoolValueLeaf>(D::PairedSlots)->setValue(true);
        // Slot 1 is reported as 2 once the probe takes a pair of slots. The choices shrink to two
        // entries, with the values 3 and 1 in that order, so a position in the list must not be
        // read as a slot value.
        QCOMPARE(probe->assignedSlot()->reportedValue(), 2);
        const NamedValueList choices = probe->assignedSlot()->values(false);
        QCOMPARE(choices.size(), 2);
        QCOMPARE(int(ValueTraits<ProbeScanCheckEnum>::fromVariant(choices[0].second)), 3);
        QCOMPARE(int(ValueTraits<ProbeScanCheckEnum>::fromVariant(choices[1].second)), 1);
    }

    void settingTheProbeTypeReplacesTheProbe()
    {
        ConfigNode* config = newConfig();
        addProbe(config, QStringLiteral("B"), LinearArrayProbe::staticClassName());
        ProbeNode* probe = probeNamed(config, QStringLiteral("B"));
        setLeaf<double>(probe, D::Frequency, 2.25e6);
        {
            ParamSysLocker locker(false);
            // Kind 1 is what the probe already is and kind 0 is the base class. Both calls return
            // false and leave the probe in place, which the next call through the same pointer
            // relies on. Only kind 2 replaces it.
            QVERIFY(!probe->probeType()->setValue(ProbeKind(1)));
            QVERIFY(!probe->probeType()->setValue(ProbeKind(0)));
            QVERIFY(probe->probeType()->setValue(ProbeKind(2)));
        }
        ProbeNode* replaced = probeNamed(config, QStringLiteral("B"));
        // The old pointer is only compared here and must not be followed any more.
        QVERIFY(replaced != probe);
        ParamSysLocker locker(true);
        QCOMPARE(replaced->typeTag(), DualRowArrayProbe::staticClassName());
        QCOMPARE(int(replaced->probeType()->value()), 2);
        // The replacement takes over the old probe's place, 1, behind the probe the configuration
        // started with. Its frequency is carried over too, although the class has changed.
        QCOMPARE(config->probes()->children().indexOf(replaced), 1);
        QCOMPARE(replaced->doubleValue(D::Frequency), 2.25e6);
    }

    // The usage kind setter must not touch its probe once the type has replaced it.
    void usageKindReplacesThenSetsTheNewProbe_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<int>("shape");
        // Kinds 0 and 1 lead to the same class and element shape and differ only in the paired
        // flag, so the setter has to write that flag after the type has been changed.
        QTest::newRow("equal sided, paired") << 0 << EqualSidedElementProbe::staticClassName() << true << 1;
        QTest::newRow("equal sided") << 1 << EqualSidedElementProbe::staticClassName() << false << 1;
        QTest::newRow("single element") << 2 << SingleElementProbe::staticClassName() << false << 0;
        QTest::newRow("dual row") << 4 << DualRowArrayProbe::staticClassName() << false << 0;
    }
    void usageKindReplacesThenSetsTheNewProbe()
    {
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(bool, paired);
        QFETCH(int, shape);
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        addProbe(config, QStringLiteral("A"), LinearArrayProbe::staticClassName());
        ProbeNode* probe = probeNamed(config, QStringLiteral("A"));
        {
            ParamSysLocker locker(false);
            QVERIFY(probe->usageKind()->setValue(ProbeComputedEnum(kind)));
        }
        // The search by name gives the replacement. The last comparison closes the circle: the
        // kind computed from the new probe's type and flag must be the one that was set.
        ProbeNode* current = probeNamed(config, QStringLiteral("A"));
        ParamSysLocker locker(true);
        QCOMPARE(current->typeTag(), type);
        QCOMPARE(current->boolValue(D::PairedSlots), paired);
        QCOMPARE(current->intValue(D::ElementShape), shape);
        QCOMPARE(int(current->usageKind()->value()), kind);
    }

    void usageKindOutsideTheTableChangesNothing()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        // The value is turned down before a type is chosen from it: the setter returns false and
        // the list still holds the same probe object.
        QVERIFY(!probe->usageKind()->setValue(ProbeComputedEnum(7)));
        QCOMPARE(config->probes()->probe(0), probe);
    }

    // Use 1 (an equal-sided probe in one slot) is computed for such a probe and kept with
    // it under validation, although it is never offered as a choice.
    void computedUseOneIsKept()
    {
        ConfigNode* config = newConfig();
        {
            ParamSysLocker locker(false);
            config->validationMode()->setValue(ConfigStateEnum(1));
        }
        {
            ParamSysLocker locker(true);
            // Confirms in a new transaction that validation is on before the probe is added.
            // Otherwise the case could pass without the computed value ever having been validated.
            QCOMPARE(int(config->validationMode()->value()), 1);
        }
        addProbe(config, QStringLiteral("E"), EqualSidedElementProbe::staticClassName());
        ProbeNode* probe = probeNamed(config, QStringLiteral("E"));
        QVERIFY(probe);
        {
            ParamSysLocker locker(true);
            QCOMPARE(int(probe->usageKind()->value()), 1);
            QString message = QStringLiteral("");
            // A result of 2 means the value passes. Use 1 therefore passes the check without being
            // on offer: the list of offers has 4 entries and the whole table 5.
            QCOMPARE(probe->usageKind()->checkRange(message), 2);
        }
        QVERIFY(!offeredUses(probe).contains(1));
        QCOMPARE(offeredUses(probe), (QList<int>{0, 2, 3, 4}));
        ParamSysLocker locker(true);
        QCOMPARE(probe->usageKind()->values(false).size(), 5);
    }

    // The product's two use capabilities: 0 refuses the paired use, and the single-element,
    // linear and dual-row uses; absent, every use is taken.
    void usesTheProductTakes_data()
    {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QList<int>>("offered");
        QTest::newRow("absent") << QByteArray("vendorName=Test\n") << QList<int>{0, 2, 3, 4};
        QTest::newRow("no paired use") << QByteArray("pairedProbeUse=0\n") << QList<int>{2, 3, 4};
        QTest::newRow("no other uses") << QByteArray("otherProbeUses=0\n") << QList<int>{0};
        QTest::newRow("neither") << QByteArray("pairedProbeUse=0\notherProbeUses=0\n") << QList<int>{};
        // The values 2 and 1 have the same effect here as missing keys: all four uses are offered.
        // Only the 0 in the rows above takes a use away.
        QTest::newRow("both") << QByteArray("pairedProbeUse=2\notherProbeUses=1\n") << QList<int>{0, 2, 3, 4};
    }
    void usesTheProductTakes()
    {
        QFETCH(QByteArray, product);
        // The catalogue keeps a product once read: one id per row.
        const QString id = QStringLiteral("usetest") + QString::number(qHash(product));
        // Has to exist before newConfig names its id and stay until the end of the case, since its
        // destructor deletes the product's file.
        const TestProduct file(id, product);
        ConfigNode* config = newConfig(id);
        config->validationMode()->setValue(ConfigStateEnum(0));
        ProbeNode* probe = config->probes()->probe(0);
        QTEST(offeredUses(probe), "offered");
        // A computed use passes its range check whatever the product says.
        ParamSysLocker locker(true);
        QVERIFY(probe->usageKind()->accepts(ProbeComputedEnum(1)));
    }

    // Leaves offered only in their state: the lock never; the wedge state while the probe
    // is locked and its wedge is a rotated one, the wedge value with it; the auxiliary
    // length never for these probe classes. The lock decides what a user may edit.
    void leavesOfferedInTheirState()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        ProbeNode* probe = addProbe(config, QStringLiteral("W"), LinearArrayProbe::staticClassName());
        Param* state = probe->definition(D::WedgeState);
        Param* value = probe->definition(D::WedgeValue);
        Param* auxiliary = probe->definition(D::AuxiliaryLength);
        ParamSysLocker locker(false);
        QVERIFY(!probe->definition(D::Locked)->isActive());
        QVERIFY(!state->isActive() && !value->isActive());
        QVERIFY(state->flags() & Param::ModeOne);
        QVERIFY(value->flags() & Param::ModeOne);
        QVERIFY(probe->usageKind()->isEditable() && auxiliary->isEditable());

        CurveTable table;
        EigenPointList curve(1.0);
        curve.appendPoint(Vector2(1.0, 2.0));
        table.insert(3.0, curve);
        // The lock has no setter call of its own here: giving the wedge selection an entry is
        // enough for isLocked to become true. The wedge is still the one sized by the probe, so
        // the wedge state stays inactive until the change to a rotated one below.
        probe->wedgeSelection()->setEntries(table);
        QVERIFY(probe->isLocked());
        QVERIFY(!state->isActive());
        QVERIFY(!probe->usageKind()->isEditable() && !auxiliary->isEditable());
        probe->wedgeList()->changeElementType(probe->wedge(), RotatedWedge::staticClassName());
        QVERIFY(state->isActive() && value->isActive());
        QVERIFY(!probe->definition(D::Locked)->isActive());
        QVERIFY(!auxiliary->isActive());

        // Passing null empties the whole list. Whether the wedge state is active depends on the
        // kind of wedge, so asking for it now throws instead of returning false.
        probe->wedgeList()->removeElement(nullptr);
        QVERIFY_EXCEPTION_THROWN(state->isActive(), NoWedgeException);
    }

    // The auxiliary length's display side names its default in a word within the
    // tolerance, and shows the number just outside it.
    void auxiliaryLengthNamesItsDefault()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        auto* leaf = probe->childAs<DoubleLeaf>(D::AuxiliaryLength);
        auto* holder = dynamic_cast<Leaf*>(leaf->holder());
        QVERIFY(holder && holder != leaf);
        ParamSysLocker locker(false);
        // The word is read while the leaf still holds its default. Half the tolerance away the
        // text must be the same word, and at twenty times the tolerance it must differ.
        const QString word = holder->displayText();
        QVERIFY(!word.contains(QLatin1Char('0')));
        leaf->setValue(leaf->defaultValue() + D::defaultWordTolerance / 2);
        QCOMPARE(holder->displayText(), word);
        leaf->setValue(leaf->defaultValue() + D::defaultWordTolerance * 20);
        QVERIFY(holder->displayText() != word);
    }

    // The probe a probe is paired with: a choice for none first, never itself, and each
    // probe paired with one other at most; a probe another one has chosen chooses none.
    void pairedProbes()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        ProbeNode* a = config->probes()->probe(0);
        PairedProbeRef* ref = a->geometry()->pairedProbe();
        {
            ParamSysLocker locker(true);
            QVERIFY(!ref->hasOtherProbes());
        }
        ProbeNode* b = addProbe(config, QStringLiteral("B"), LinearArrayProbe::staticClassName());
        ProbeNode* c = addProbe(config, QStringLiteral("C"), LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        const NamedValueList choices = ref->values(false);
        // The full list has one entry for none and one for each probe, so three probes give 4
        // choices. It leaves nothing out: entry 1 is the probe itself, which acceptsTarget refuses
        // further down.
        QCOMPARE(choices.size(), config->probes()->elementCount() + 1);
        QCOMPARE(choices.first().second, QVariant(QString()));
        QCOMPARE(choices.at(1).second.toString(), a->objectName());
        QVERIFY(ref->hasOtherProbes());
        QString message = QStringLiteral("");
        QCOMPARE(ref->checkRange(message), 2);

        QVERIFY(!ref->acceptsTarget(a));
        QVERIFY(ref->acceptsTarget(b) && ref->acceptsTarget(c));
        QVERIFY(ref->setChildName(QStringLiteral("B")));
        QCOMPARE(ref->checkRange(message), 2);
        // The probe already chosen stays acceptable to the reference that chose it. Only other
        // references see it as taken.
        QVERIFY(ref->acceptsTarget(b));
        // B is chosen: it chooses none, and C cannot choose it (nor A, which has chosen).
        PairedProbeRef* refB = b->geometry()->pairedProbe();
        PairedProbeRef* refC = c->geometry()->pairedProbe();
        QVERIFY(refB->isReferenced());
        for (ProbeNode* probe : {a, c})
            QVERIFY(!refB->acceptsTarget(probe));
        QVERIFY(!refC->acceptsTarget(b));
        QVERIFY(!refC->acceptsTarget(a));
        QCOMPARE(refC->referrerOf(b), a);
        // With A having chosen and B being chosen, the entry for none is the only one C is
        // offered.
        QCOMPARE(refC->values(true).size(), 1);
        // Referring to itself fails the range check, and nothing else does.
        QVERIFY(ref->setChildName(a->objectName()));
        QCOMPARE(ref->checkRange(message), 0);
        refB->setChildName(QStringLiteral("nowhere"));
        QCOMPARE(refB->checkRange(message), 2);
        QVERIFY(ref->shortLabel().contains(QLatin1String("1")));
    }

    void probeReferenceFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("accepted");
        // The values 6, 7 and 8 select groups of probes, while 4 and 2 are compared with the usage
        // kind of the probe: 4 finds the dual-row probe and 2 the single-element one.
        QTest::newRow("any") << 6 << QStringList{"pa", "ut", "dual"};
        QTest::newRow("conventional") << 7 << QStringList{"ut"};
        QTest::newRow("phased array") << 8 << QStringList{"pa", "dual"};
        QTest::newRow("usage kind 4") << 4 << QStringList{"dual"};
        QTest::newRow("usage kind 2") << 2 << QStringList{"ut"};
    }
    void probeReferenceFilters()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, accepted);
        ConfigNode* config = newConfig();
        {
            ParamSysLocker locker(false);
            // Empties the list first, so the configuration's own linear array cannot turn up among
            // the accepted names.
            config->probes()->removeElement(nullptr);
        }
        addProbe(config, QStringLiteral("pa"), LinearArrayProbe::staticClassName());
        addProbe(config, QStringLiteral("ut"), SingleElementProbe::staticClassName());
        addProbe(config, QStringLiteral("dual"), DualRowArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        // The reference has no parent and lives on the stack, so it is gone at the end of the
        // case. It must also refuse a node that is not a probe, and null.
        ProbeRef ref(nullptr, QStringLiteral("ref"), config->probes(), filter, true);
        QStringList names;
        for (Param* element : config->probes()->children())
            if (ref.acceptsTarget(element))
                names << element->objectName();
        QCOMPARE(names, accepted);
        QVERIFY(!ref.acceptsTarget(config->part()));
        QVERIFY(!ref.acceptsTarget(nullptr));
    }

    void noWedge()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("lonely"), LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        // The list is left without a wedge. wedge() then throws instead of returning null, and the
        // message names the probe so that the user can find it.
        probe->wedgeList()->removeElement(nullptr);
        try {
            probe->wedge();
            QFAIL("no exception");
        } catch (const NoWedgeException& e) {
            QCOMPARE(e.code(), 4);
            QVERIFY(e.message().contains(QLatin1String("lonely")));
        }
    }

    void projection_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("wedgeLength");
        QTest::addColumn<int>("error");
        // The sign of the last column is a switch for the test. A negative value makes it deselect
        // all elements first, and the expected code is the absolute value, so the last two rows
        // both expect code 3.
        QTest::newRow("on the circle") << 1 << 20.0 << 0;
        QTest::newRow("wedge longer than the diameter") << 1 << 250.0 << 3;
        QTest::newRow("no element selected") << 1 << 20.0 << -3;
    }
    void projection()
    {
        QFETCH(int, shape);
        QFETCH(double, wedgeLength);
        QFETCH(int, error);
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        {
            ParamSysLocker locker(false);
            config->part()->shape()->setValue(PartEnum(shape));
            // The expected centre is worked out from the length set here, so the wedge must keep
            // it. It is enabled before the length is written.
            probe->wedge()->wedgeEnabled.setValue(true);
            probe->wedge()->length.setValue(wedgeLength);
            if (error < 0)
                for (int i = 0; i < ElementMask::elementCount; ++i)
                    probe->elementMask()->setSelected(i, false);
        }
        ParamSysLocker locker(true);
        const double r = config->part()->radius()->value();
        try {
            const Vector3 point = probe->projectOntoCurvedPart();
            // A row that expects an error gets here only if nothing was thrown, and then fails on
            // this comparison.
            QCOMPARE(error, 0);
            const double h = wedgeLength * 0.5;
            // The point must lie at distance r from a centre half a wedge length along and sqrt(r²
            // - h²) up; h is 10 for the wedge of 20. If h were larger than r there would be no
            // such root, which is the case of the wedge longer than the diameter.
            const Vector3 centre(h, point.y(), std::sqrt(r * r - h * h));
            QVERIFY(std::abs((point - centre).norm() - r) < 1e-9);
            QVERIFY(std::isfinite(point.x()) && std::isfinite(point.z()));
        } catch (const Exception& e) {
            QCOMPARE(e.code(), std::abs(error));
            QVERIFY(e.message().contains(probe->objectName()));
        }
    }

    void describeRefusesInvalidValues()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        ProbeNode* probe = config->probes()->probe(0);
        ProbeDescription description;
        {
            ParamSysLocker locker(true);
            QVERIFY(probe->describe(description));
            QCOMPARE(description.elementCount, 32);
            // The description gives the frequency in MHz while the leaf holds Hz: 5.0 here stands
            // for 5,000,000 in the leaf.
            QCOMPARE(description.frequency, 5.0);
        }
        // A value no probe would give, so that the last comparison can tell an untouched
        // description from one that was filled in. The 1 Hz set next is refused, and describe must
        // then return false without writing the frequency.
        description.frequency = -7.0;
        setLeaf<double>(probe, D::Frequency, 1.0);
        ParamSysLocker locker(true);
        QVERIFY(!probe->describe(description));
        QCOMPARE(description.frequency, -7.0);
    }

    void pulseWidth()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        QCOMPARE(probe->intValue(D::PulseWidthMode), 0);
        // In mode 0 the width is a value of its own and starts at its minimum. Mode 1 below
        // derives it from the frequency as half a period: 1 / (2 x 5 MHz) = 0.1 µs, and 0.25 µs at
        // 2 MHz.
        QCOMPARE(probe->doubleValue(D::PulseWidth), D::pulseWidthMinimum);
        probe->childAs<ValueLeaf<ProbeStoredDefaultEnum>>(D::PulseWidthMode)->setValue(ProbeStoredDefaultEnum(1));
        QCOMPARE(probe->doubleValue(D::PulseWidth), 0.1); // half the period of 5 MHz in µs
        probe->childAs<DoubleLeaf>(D::Frequency)->setValue(2.0e6);
        QCOMPARE(probe->doubleValue(D::PulseWidth), 0.25);
        // A frequency of 0 has no period: the width stays, and so does a bound of it.
        probe->childAs<DoubleLeaf>(D::Frequency)->setValue(0.0);
        QCOMPARE(probe->doubleValue(D::PulseWidth), 0.25);
        QVERIFY(std::isfinite(probe->childAs<DoubleLeaf>(D::PulseWidth)->maximum()));
    }

    void productLimitsOfTheList()
    {
        // This product takes one probe.
        ConfigNode* config = newConfig(QStringLiteral("tamrin"));
        config->validationMode()->setValue(ConfigStateEnum(0));
        QString message = QStringLiteral("");
        {
            ParamSysLocker locker(true);
            QVERIFY(config->probes()->validate(message));
        }
        // The addition itself succeeds although it goes over the product's limit. The excess is
        // reported only by validating the list, with the limit in the message.
        addProbe(config, QStringLiteral("second"), LinearArrayProbe::staticClassName());
        ParamSysLocker locker(true);
        QVERIFY(!config->probes()->validate(message));
        QVERIFY(message.contains(QLatin1String("1")));
    }

    void legacyProbeLists_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("v1 array") << 1 << ProbeList::legacyArrayType << LinearArrayProbe::staticClassName();
        QTest::newRow("v1 single") << 1 << ProbeList::legacySingleType << SingleElementProbe::staticClassName();
        QTest::newRow("v1 square") << 1 << ProbeList::legacySquareType << EqualSidedElementProbe::staticClassName();
        QTest::newRow("v1 matrix") << 1 << ProbeList::legacyMatrixType << DualRowArrayProbe::staticClassName();
        // The old type names are still translated in version 2. From version 3 on, the stored
        // names are those of the classes, as the next row shows.
        QTest::newRow("v2 matrix") << 2 << ProbeList::legacyMatrixType << DualRowArrayProbe::staticClassName();
        QTest::newRow("v3 keeps types") << 3 << SingleElementProbe::staticClassName()
                                        << SingleElementProbe::staticClassName();
        QTest::newRow("base name") << 3 << probeRegistryName() << LinearArrayProbe::staticClassName();
    }
    void legacyProbeLists()
    {
        QFETCH(int, version);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        ConfigNode* config = newConfig();
        QDomDocument document;
        // A list as an old file would hold it: the child's tag is the probe's name, the type is an
        // attribute, and the version on the list decides how that type is read.
        QDomElement list = document.createElement(QStringLiteral("probes"));
        list.setAttribute(QStringLiteral("version"), version);
        QDomElement element = document.createElement(QStringLiteral("old"));
        element.setAttribute(QStringLiteral("type"), stored);
        list.appendChild(element);
        document.appendChild(list);
        ParamSysLocker locker(false);
        config->probes()->fromXml(list);
        // Reading replaces the contents of the list, so the configuration's own first probe is
        // gone and only the stored one is left.
        QCOMPARE(config->probes()->elementCount(), 1);
        ProbeNode* probe = config->probes()->probe(0);
        QCOMPARE(probe->objectName(), QStringLiteral("old"));
        QCOMPARE(probe->typeTag(), read);
        // Stored without a wedge list: the default wedge stays.
        QCOMPARE(probe->wedgeList()->elementCount(), 1);
    }

    // Four probes with curve tables and wedges of every kind read back as they were
    // written, and a reference still names its probe.
    void configurationsReadBackAlike()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        const QStringList types{LinearArrayProbe::staticClassName(), DualRowArrayProbe::staticClassName(),
                                SingleElementProbe::staticClassName(), EqualSidedElementProbe::staticClassName()};
        const QStringList wedges{RotatedWedge::staticClassName(), ZeroAngleWedge::staticClassName(),
                                 ProbeSizedWedge::staticClassName(), RotatedWedge::staticClassName()};
        {
            ParamSysLocker locker(false);
            // Without this the configuration's own probe would come first and the index i would
            // not match the probe's place in the list later on.
            config->probes()->removeElement(nullptr);
        }
        const QStringList names{"A", "B", "C", "D"};
        for (int i = 0; i < types.size(); ++i) {
            ProbeNode* probe = addProbe(config, names[i], types[i]);
            ParamSysLocker locker(false);
            probe->wedgeList()->changeElementType(probe->wedge(), wedges[i]);
            CurveTable table;
            EigenPointList curve(1.5 * i);
            curve.appendPoint(Vector2(i, 2.0));
            // The contents differ from probe to probe, so values that end up in the wrong probe
            // show: keys 10 to 13, one deselected element from 3 to 6, and 1 to 4 MHz.
            table.insert(10.0 + i, curve);
            probe->wedgeSelection()->setEntries(table);
            probe->elementMask()->setSelected(i + 3, false);
            probe->childAs<DoubleLeaf>(D::Frequency)->setValue(1.0e6 * (i + 1));
        }
        ProbeRef* ref = nullptr;
        {
            ParamSysLocker locker(false);
            // The reference hangs under the inspection node of the first configuration, so it is
            // not part of the probes' text. It is checked there after the second configuration was
            // read and is deleted by hand at the end.
            ref = new ProbeRef(config->inspection(), QStringLiteral("testRef"), config->probes());
            ref->setChildName(QStringLiteral("B"));
        }
        const QByteArray written = XmlContext(config->probes(), XmlContext::Persistent).text();
        ConfigNode* fresh = newConfig();
        fresh->validationMode()->setValue(ConfigStateEnum(0));
        {
            XmlContext read;
            read.setContent(written);
            read.restore(fresh->probes());
        }
        // Writing the restored list again must give the same bytes, which covers every stored
        // value at once. The single checks below are still needed, because a value lost on writing
        // would be missing from both texts alike.
        QCOMPARE(XmlContext(fresh->probes(), XmlContext::Persistent).text(), written);
        ParamSysLocker locker(true);
        for (int i = 0; i < types.size(); ++i) {
            const ProbeNode* probe = fresh->probes()->probe(i);
            QCOMPARE(probe->typeTag(), types[i]);
            QCOMPARE(probe->wedge()->typeTag(), wedges[i]);
            QVERIFY(probe->isLocked());
            QCOMPARE(probe->wedgeSelection()->minimumKey(), 10.0 + i);
        }
        QCOMPARE(ref->target()->objectName(), QStringLiteral("B"));
        delete ref;
    }

    // A probe with its wedge, element mask and geometry node, and the encoder setup, read
    // back as written at level 2, with the versions of the probe, wedge and mask.
    void probeAndEncoderReadBackAlike()
    {
        ConfigNode* config = newConfig();
        config->validationMode()->setValue(ConfigStateEnum(0));
        addProbe(config, QStringLiteral("B"), LinearArrayProbe::staticClassName());
        ProbeNode* probe = config->probes()->probe(0);
        {
            ParamSysLocker locker(false);
            ProbeGeometryNode* geometry = probe->geometry();
            // The first probe refers to B, which comes after it in the list. On reading, the name
            // is therefore met before the probe it belongs to, and it must still lead to B in the
            // new configuration.
            geometry->pairedProbe()->setChildName(QStringLiteral("B"));
            static_cast<DoubleLeaf*>(geometry->definition(ProbeGeometryDefinitions::OffsetPrimary))->setValue(2.5);
            static_cast<DoubleLeaf*>(geometry->definition(ProbeGeometryDefinitions::ContactGap))->setValue(0.4);
            static_cast<ValueLeaf<ProbeWedgeMode>*>(geometry->definition(ProbeGeometryDefinitions::CouplingMode))
                ->setValue(ProbeWedgeMode(2));
            probe->elementMask()->setSelected(3, false);
            EncoderSetupNode* setup = config->encoderSetup();
            setup->mode()->setValue(EncoderModeEnum(2));
            setup->indexAxis()->step()->setValue(2.0);
            setup->scanAxis()->resolution()->setValue(20.0);
        }
        const QByteArray probes = XmlContext(config->probes(), XmlContext::Persistent).text();
        const QByteArray encoder = XmlContext(config->encoderSetup(), XmlContext::Persistent).text();
        QDomDocument document;
        QVERIFY(document.setContent(probes));
        const QDomElement stored = document.documentElement().firstChildElement(probe->objectName());
        // These are the versions written at present: 8 for the probe, 2 for its mask and 5 for the
        // wedge. Whoever raises one of them has to change the number here too.
        QCOMPARE(stored.attribute(QStringLiteral("version")), QStringLiteral("8"));
        QCOMPARE(stored.firstChildElement(QStringLiteral("elementMask")).attribute(QStringLiteral("version")),
                 QStringLiteral("2"));
        QCOMPARE(stored.firstChildElement(QStringLiteral("wedges")).firstChildElement().attribute(QStringLiteral("version")),
                 QStringLiteral("5"));
        QVERIFY(!stored.firstChildElement(QStringLiteral("geometry")).firstChildElement(QStringLiteral("pairedProbe")).isNull());

        ConfigNode* fresh = newConfig();
        fresh->validationMode()->setValue(ConfigStateEnum(0));
        // Each text is restored through a context of its own into the matching node of the new
        // configuration, the probes first and then the encoder setup.
        for (const auto& [text, node] : {std::pair<QByteArray, Param*>{probes, fresh->probes()},
                                         std::pair<QByteArray, Param*>{encoder, fresh->encoderSetup()}}) {
            XmlContext read;
            read.setContent(text);
            read.restore(node);
        }
        QCOMPARE(XmlContext(fresh->probes(), XmlContext::Persistent).text(), probes);
        QCOMPARE(XmlContext(fresh->encoderSetup(), XmlContext::Persistent).text(), encoder);
        ParamSysLocker locker(true);
        const ProbeNode* read = fresh->probes()->probe(0);
        QCOMPARE(read->geometry()->pairedProbe()->target()->objectName(), QStringLiteral("B"));
        QVERIFY(!read->elementMask()->isSelected(3));
    }

    void oldSingleElementProbesMoveTheirMargin()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, QStringLiteral("ut"), SingleElementProbe::staticClassName());
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("ut"));
        element.setAttribute(QStringLiteral("version"), 2);
        // The parent is passed by value, but a QDomElement is a handle to a shared node, so the
        // child is appended to the caller's element.
        const auto leaf = [&document](QDomElement parent, const QString& name, const QString& value) {
            QDomElement child = document.createElement(name);
            child.setAttribute(QStringLiteral("value"), value);
            parent.appendChild(child);
            return child;
        };
        leaf(element, QStringLiteral("edgeMarginPrimary"), QStringLiteral("3"));
        leaf(element, QStringLiteral("edgeMarginSecondary"), QStringLiteral("1.5"));
        QDomElement wedges = document.createElement(QStringLiteral("wedges"));
        QDomElement wedge = document.createElement(QStringLiteral("wedge"));
        wedge.setAttribute(QStringLiteral("type"), ProbeSizedWedge::staticClassName());
        // The wedge is given the version that is written today, while the probe has version 2, so
        // the move of the margin belongs to reading the old probe and not to reading an old wedge.
        wedge.setAttribute(QStringLiteral("version"), 5);
        leaf(wedge, QStringLiteral("secondaryOffset"), QStringLiteral("2"));
        wedges.appendChild(wedge);
        element.appendChild(wedges);
        ParamSysLocker locker(false);
        probe->fromXml(element);
        QCOMPARE(probe->doubleValue(D::EdgeMarginPrimary), 0.0);
        QCOMPARE(probe->doubleValue(D::EdgeMarginSecondary), 0.0);
        // The old secondary margin of 1.5 is added to the stored offset of 2, which gives 3.5.
        // Both margins of the probe end at 0, and the primary one of 3 does not enter this sum.
        QCOMPARE(probe->wedge()->secondaryOffset.value(), 3.5);
    }
};

// Runs the cases under a QCoreApplication, without a GUI, so none of them may create widgets.
QTEST_GUILESS_MAIN(TestProbeNode)
#include "tst_probenode.moc"
