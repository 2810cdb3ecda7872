// The range scan, the pitch-catch scan and the dual-probe scan inside a configuration:
// their derived values, what a write maps to, the guards against steps, velocities and
// angles without a value, the set-up record and the wiring of two-probe scans.

#include "model/config/scanattachments.h"
#include "model/config/dualprobescan.h"
#include "model/config/familyonescanentry.h"
#include "model/config/partnode.h"
#include "model/config/pointtableitemmaps.h"
#include "model/curves/correctioncurvenode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvariantb.h"
#include "model/config/scankinds.h"
#include "model/config/scanvariantc.h"
#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "param/bindingregistry.h"

#include <cmath>

using namespace documenttest;

namespace {

// The entry's children without the nodes other layers of the model attach to every scan
// and without the point table and its beam set-up, which every built scan makes last.
QList<Param*> scanMembers(const Param* entry)
{
    QList<Param*> members;
    for (Param* child : entry->children())
        if (!isScanAttachment(child) && child->objectName() != QLatin1String(pointTableName) &&
            child->objectName() != QLatin1String(pathItemsName) &&
            child->objectName() != QLatin1String(BeamSetupNode::childName) && !isCurveCursorNode(child))
            members << child;
    return members;
}

// A range scan whose table the test gives (each value in both position columns).
class RangeTestEntry : public ModelNode<RangeTestEntry, FamilyOneScanEntry>, public ScanNodeVariantB
{
public:
    static constexpr char storedClassName[] = "test::RangeTestEntry";
    static constexpr int storedVersion = 13;

    RangeTestEntry(Param* parent, const QString& name, int kind, const QVector<double>& table)
        : ModelNode(parent, name)
        , ScanNodeVariantB(this, kind)
        , m_table(table)
    {
        completeConstruction();
        linkDependencies();
    }
    bool flagSource() const override { return m_flag; }
    // Drives the scan by its table (the flag on a kind 0 or 1 scan).
    void setFlag(bool flag)
    {
        ParamSysLocker locker;
        m_flag = flag;
        flagLeaf().invalidate();
    }
    bool computeLawRecords(QVector<LawRecord>& records) const override
    {
        for (double value : m_table) {
            LawRecord record;
            record.position[0] = value;
            record.position[1] = value;
            records << record;
        }
        return true;
    }

private:
    QVector<double> m_table;
    bool m_flag = false;
};

// An entry holding one two-probe scan.
template <typename Scan, int Kind, bool Wired>
class PairTestEntry : public ModelNode<PairTestEntry<Scan, Kind, Wired>, ScanEntry>
{
public:
    static constexpr char storedClassName[] = "test::PairTestEntry";
    static constexpr int storedVersion = 13;

    PairTestEntry(Param* parent, const QString& name)
        : ModelNode<PairTestEntry<Scan, Kind, Wired>, ScanEntry>(parent, name, 0)
        , scan(this, Kind)
    {
        scan.completeConstruction();
        this->linkDependencies();
        if (Wired)
            scan.wireScan();
    }
    Scan scan;
};
using DualEntry = PairTestEntry<DualProbeScan, 2, true>;
using UnwiredDualEntry = PairTestEntry<DualProbeScan, 2, false>;
using PitchCatchEntry = PairTestEntry<ScanNodeVariantC, 3, false>;

RangeTestEntry* addRangeScan(ConfigNode* config, int kind = 0, const QVector<double>& table = {})
{
    ParamSysLocker locker;
    return new RangeTestEntry(config->scans(), QStringLiteral("scan%1").arg(config->scans()->childCount()), kind,
                              table);
}

template <typename Entry>
Entry* addPairScan(ConfigNode* config)
{
    ParamSysLocker locker;
    return new Entry(config->scans(), QStringLiteral("scan%1").arg(config->scans()->childCount()));
}

// A conventional probe with a wedge whose angle can be set; the angles of a single-element
// probe's wedge are coupled to the part, those of an equal-sided one are free.
ProbeNode* addConventionalProbe(ConfigNode* config, const char* className)
{
    ParamSysLocker locker(false);
    auto* probe = static_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(className)));
    if (probe->wedge()->typeTag() != RotatedWedge::staticClassName())
        probe->wedgeList()->changeElementType(probe->wedge(), RotatedWedge::staticClassName());
    return probe;
}

// A pitch-catch pair: two single-element probes, the second one used.
template <typename Scan>
void usePair(ConfigNode* config, Scan& scan, ProbeNode*& first, ProbeNode*& second,
             const char* className = SingleElementProbe::storedClassName, const char* secondClassName = nullptr)
{
    first = addConventionalProbe(config, className);
    second = addConventionalProbe(config, secondClassName ? secondClassName : className);
    ParamSysLocker locker;
    scan.modeFlag().setValue(true);
    scan.probeRef().setChildName(first->objectName());
    scan.secondProbeRef().setChildName(second->objectName());
}

void setPartVelocity(ConfigNode* config, double velocity)
{
    ParamSysLocker locker;
    static_cast<DoubleLeaf*>(config->part()->definition(PartDefinitions::LongitudinalVelocity))->setValue(velocity);
}

int uniqueChildNames(const Param* entry)
{
    QSet<QString> names;
    for (const Param* child : entry->children())
        names.insert(child->objectName());
    return names.size();
}

quint64 workerRequests(ConfigNode* config)
{
    return findOwningFile(config)->worker()->updateRequests();
}

} // namespace

class TestScanVariants : public Fixture
{
    Q_OBJECT

private slots:
    // --- the range scan ----------------------------------------------------------------------

    void snappedEnd_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<double>("snapped");
        QTest::newRow("10 to 20 by 3") << 10.0 << 20.0 << 3.0 << true << 22.0;
        QTest::newRow("20 to 10 by 3: the distance counts") << 20.0 << 10.0 << 3.0 << true << 32.0;
        QTest::newRow("on the grid") << 0.0 << 10.0 << 0.5 << true << 10.0;
        // 0.6 / 0.1 is 6.000000000000001: whole steps whose quotient rounds up.
        QTest::newRow("0.3 to 0.9 by 0.1: whole steps") << 0.3 << 0.9 << 0.1 << true << 0.3 + 6 * 0.1;
        QTest::newRow("1 to 1.3 by 0.1: whole steps") << 1.0 << 1.3 << 0.1 << true << 1.0 + 3 * 0.1;
        QTest::newRow("0.3 to 0.95 by 0.1: a part step more") << 0.3 << 0.95 << 0.1 << true << 0.3 + 7 * 0.1;
        QTest::newRow("step 0") << 0.0 << 10.0 << 0.0 << false << 0.0;
        QTest::newRow("negative step") << 0.0 << 10.0 << -1.0 << false << 0.0;
        QTest::newRow("count beyond int") << 0.0 << 1.0e12 << 1.0e-3 << false << 0.0;
    }
    void snappedEnd()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, step);
        QFETCH(bool, computed);
        QFETCH(double, snapped);
        double value = 0.0;
        QCOMPARE(rangescan::snappedEnd(start, end, step, value), computed);
        QCOMPARE(value, snapped);
    }

    // The scan's leaves: the snapped end follows the range; a step that is not positive
    // leaves the end as it was and dirty, whatever writes it.
    void rangeLeaves()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config);
        ParamSysLocker locker;
        QCOMPARE(uniqueChildNames(scan), scan->childCount());
        const QList<Param*> members = scanMembers(scan);
        QCOMPARE(members.mid(members.size() - scanVariantBMemberCount).first(), &scan->rangeOffset);
        QCOMPARE(members.last(), &scan->pointNode);
        QCOMPARE(int(scan->currentValue.flags()), 0x24);
        QCOMPARE(int(scan->groupExtent.flags()), 0x24);
        QCOMPARE(scan->currentValue.className(), QStringLiteral("ScanNodeVariantB::CurrentValue"));
        QVERIFY(scan->rangeStep.minimum() > 0.0);
        QVERIFY(scan->rangeStart.setValue(10.0));
        QVERIFY(scan->rangeEnd.setValue(20.0));
        QVERIFY(scan->rangeStep.setValue(3.0));
        QCOMPARE(scan->rangeEndSnapped.value(), 22.0);
        QCOMPARE(scan->effectiveFirst.value(), 10.0);
        // Empty table: the last value is the snapped end, and stays due.
        QCOMPARE(scan->effectiveLast.value(), 22.0);
        QVERIFY(scan->effectiveLast.isDirty());
        for (double step : {0.0, -2.0}) {
            scan->rangeStep.setValue(step);
            QCOMPARE(scan->rangeEndSnapped.value(), 22.0);
            QVERIFY(scan->rangeEndSnapped.isDirty());
        }
        QVERIFY(!scan->currentValue.setValue(14.0));
        ParamSys::discardPending();
    }

    // Not table-driven: first 5, step 0.5; the index is the nearest step, halves upward.
    void currentValueIndex()
    {
        struct Row
        {
            double requested;
            int index;
        };
        const Row rows[] = {{6.26, 3}, {6.25, 3}, {4.75, 0}, {2.0, 0}, {7.0, 4}, {qInf(), 4}, {qQNaN(), 4}};
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config);
        ParamSysLocker locker;
        scan->rangeStart.setValue(5.0);
        scan->rangeStep.setValue(0.5);
        QCOMPARE(scan->effectiveFirst.value(), 5.0);
        for (const Row& row : rows) {
            scan->currentValue.setValue(row.requested);
            QCOMPARE(int(scan->indexLeaf().value()), row.index);
            QCOMPARE(scan->currentValue.value(), 5.0 + 0.5 * row.index);
        }
        ParamSys::discardPending();
    }

    // Table-driven (the table flag on a kind 1 scan) with values 0, 10 and 20.
    void tableDriven()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config, 1, {0.0, 10.0, 20.0});
        ParamSysLocker locker;
        scan->rangeStart.setValue(-5.0);
        scan->rangeEnd.setValue(30.0);
        QVERIFY(scan->childAs<BoolValueLeaf>(32)->setValue(true));
        QVERIFY(!scan->isTableDriven());
        scan->setFlag(true);
        QVERIFY(scan->isTableDriven());
        QCOMPARE(scan->effectiveFirst.value(), 0.0);
        QCOMPARE(scan->effectiveLast.value(), 20.0);
        QCOMPARE(scan->rangeEnd.step(), 1.0);
        scan->indexLeaf().setValue(2);
        QCOMPARE(scan->currentValue.value(), 20.0);
        scan->indexLeaf().setValue(1);
        QCOMPARE(scan->currentValue.value(), 10.0);
        QVERIFY(scan->currentValue.setValue(15.0));
        QCOMPARE(int(scan->indexLeaf().value()), static_cast<ScanNode*>(scan)->findRecordFromStart(15.0, 1));
        QCOMPARE(int(scan->indexLeaf().value()), 2);
        QVERIFY(scan->currentValue.setValue(12.0));
        QCOMPARE(int(scan->indexLeaf().value()), 1);
        // Indexes outside the table read its ends.
        scan->indexLeaf().setValue(7);
        QCOMPARE(scan->currentValue.value(), 20.0);
        scan->indexLeaf().setValue(-3);
        QCOMPARE(scan->currentValue.value(), 0.0);
        QCOMPARE(scan->tableLowerBound(10.0 - 0.5 * rangescan::tableTolerance), 1);
        QCOMPARE(scan->tableLowerBound(25.0), 3);
        QCOMPARE(scan->smallestStep(), 10.0);
        ParamSys::discardPending();
    }

    // A table-driven scan without records reads its start; the group span is 0.
    void emptyTable()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config, 1);
        ParamSysLocker locker;
        scan->rangeStart.setValue(4.0);
        scan->childAs<BoolValueLeaf>(32)->setValue(true);
        scan->setFlag(true);
        scan->indexLeaf().setValue(2);
        QCOMPARE(scan->currentValue.value(), 4.0);
        QCOMPARE(scan->groupExtent.value(), 0.0);
        QCOMPARE(scan->tableLowerBound(1.0), 0);
        QCOMPARE(scan->smallestStep(), rangescan::stepSearchStart);
        QVERIFY(!scan->currentValue.setValue(3.0));
        ParamSys::discardPending();
    }

    // The group's span: counted over the table up to the target; with the table flag set
    // a change within the step's share is ignored.
    void groupExtent()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config, 1, {0.0, 10.0, 20.0, 30.0});
        ParamSysLocker locker;
        QVERIFY(scan->groupExtent.setValue(20.0));
        QCOMPARE(int(scan->countLeaf().value()), 3);
        QCOMPARE(scan->groupExtent.value(), 20.0);
        scan->childAs<BoolValueLeaf>(32)->setValue(true);
        QCOMPARE(scan->groupExtent.step(), 10.0);
        QVERIFY(!scan->groupExtent.setValue(20.0 + 10.0 * rangescan::extentThreshold));
        QCOMPARE(int(scan->countLeaf().value()), 3);
        QVERIFY(scan->groupExtent.setValue(5.0));
        QCOMPARE(int(scan->countLeaf().value()), 1);
        ParamSys::discardPending();
    }

    // With the table flag set, the curved-part code takes the step's minimum and codes 1,
    // 2 and 5 its default; code 3, or no flag, keep it and pass the change on.
    void stepFollowsTheCode()
    {
        struct Row
        {
            bool flag;
            int code;
            double step;
        };
        const Row rows[] = {{true, 4, rangescan::stepMinimum}, {true, 1, rangescan::stepDefault},
                            {true, 2, rangescan::stepDefault}, {true, 5, rangescan::stepDefault},
                            {true, 3, 2.0},                    {false, 4, 2.0}};
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config, 1);
        ParamSysLocker locker;
        for (const Row& row : rows) {
            const QByteArray name = QByteArray::number(row.code) + (row.flag ? " with" : " without") + " the flag";
            scan->childAs<BoolValueLeaf>(32)->setValue(row.flag);
            scan->scanMode.setValue(ScanModeLeaf::Mode(row.code == 3 ? 1 : 3));
            scan->rangeStep.setValue(2.0);
            const quint64 serial = scan->rangeStep.serial();
            scan->scanMode.setValue(ScanModeLeaf::Mode(row.code));
            QVERIFY2(int(scan->scanMode.value()) == row.code, name.constData());
            QVERIFY2(scan->rangeStep.value() == row.step, name.constData());
            QVERIFY2((scan->rangeStep.serial() != serial) == (row.step != 2.0), name.constData());
            // The arc step and the offset apply to the curved-part code only; the step is
            // offered under every other code.
            const bool curved = row.code == rangescan::curvedCode;
            QVERIFY2(scan->arcStep.isActive() == curved, name.constData());
            QVERIFY2(scan->rangeOffset.isActive() == curved, name.constData());
            QVERIFY2(scan->rangeStep.isEditable() == !curved, name.constData());
            QVERIFY2(scan->rangeStep.isActive(), name.constData());
        }
        ParamSys::discardPending();
    }

    // A refused write of a range setting leaves the file's worker alone; a stored one
    // asks it to update.
    void refusedWritesLeaveTheFile()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config);
        {
            ParamSysLocker locker;
            scan->rangeStart.setProtectionMode(Param::Protected);
        }
        ParamSysLocker locker;
        const quint64 before = workerRequests(config);
        QVERIFY(!scan->rangeStart.setValue(3.0));
        QCOMPARE(workerRequests(config), before);
        QVERIFY(!scan->rangeEnd.setValue(scan->rangeEnd.value() + 1.0e-12));
        QCOMPARE(workerRequests(config), before);
        QVERIFY(scan->rangeEnd.setValue(40.0));
        QVERIFY(workerRequests(config) > before);
        ParamSys::discardPending();
    }

    // The set-up record; a curved table-driven scan whose arc cannot be measured on the
    // part (no radius) is invalid, and nothing is thrown.
    void rangeRecord()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* scan = addRangeScan(config, 1, {0.0, 1.0});
        ParamSysLocker locker;
        scan->rangeStart.setValue(2.0);
        scan->rangeEnd.setValue(3.0);
        scan->rangeStep.setValue(0.25);
        scan->rangeOffset.setValue(1.5);
        ScanDescriptor record;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        QVERIFY(scan->ScanNodeVariantB::isChildSetValid(record, first, second, {}));
        const double factor = rangescan::recordFactorNumerator / rangescan::recordFactorDenominator;
        QCOMPARE(record.convertedValueFirst, 2.0 * factor);
        QCOMPARE(record.convertedValueSecond, 3.0 * factor);
        QCOMPARE(record.convertedStep, 0.25 * factor);
        QCOMPARE(record.offsetValue, 1.5);
        QVERIFY(!record.tableDrivenFlag);

        scan->childAs<BoolValueLeaf>(32)->setValue(true);
        scan->setFlag(true);
        scan->scanMode.setValue(ScanModeLeaf::Mode(rangescan::curvedCode));
        QCOMPARE(scan->commonCode(), rangescan::curvedCode);
        config->part()->definition(PartDefinitions::Diameter)->setFromVariant(0.0);
        ScanDescriptor curved;
        bool valid = true;
        try {
            valid = scan->ScanNodeVariantB::isChildSetValid(curved, first, second, {});
        } catch (...) {
            QFAIL("the validation threw");
        }
        QVERIFY(!valid);
        QVERIFY(curved.tableDrivenFlag);
        ParamSys::discardPending();
    }

    // --- the pitch-catch scan ----------------------------------------------------------------

    void times_data()
    {
        QTest::addColumn<double>("wall");
        QTest::addColumn<double>("separation");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<double>("separationTime");
        QTest::addColumn<double>("diagonalTime");
        QTest::newRow("80 apart over 30 at 5") << 30.0 << 80.0 << 5.0 << true << 16.0 << 20.0;
        QTest::newRow("velocity 0") << 30.0 << 80.0 << 0.0 << false << -1.0 << -1.0;
        QTest::newRow("velocity not finite") << 30.0 << 80.0 << qInf() << false << -1.0 << -1.0;
        QTest::newRow("velocity NaN") << 30.0 << 80.0 << qQNaN() << false << -1.0 << -1.0;
    }
    void times()
    {
        QFETCH(double, wall);
        QFETCH(double, separation);
        QFETCH(double, velocity);
        QFETCH(bool, computed);
        QFETCH(double, separationTime);
        QFETCH(double, diagonalTime);
        double time = -1.0;
        QCOMPARE(pitchcatch::timeAlong(separation, velocity, time), computed);
        QCOMPARE(time, separationTime);
        time = -1.0;
        QCOMPARE(pitchcatch::diagonalTimeOf(wall, separation, velocity, time), computed);
        QCOMPARE(time, diagonalTime);
    }

    void windowConversions_data()
    {
        QTest::addColumn<bool>("halfWidth");
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("timeA");
        QTest::addColumn<double>("timeB");
        QTest::addColumn<double>("margin");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("converted");
        QTest::newRow("centre below a") << false << 8.0 << 0.0 << 10.0 << 50.0 << 2.0 << 0 << 12.0;
        QTest::newRow("centre near b") << false << 47.0 << 0.0 << 10.0 << 50.0 << 2.0 << 0 << 46.0;
        QTest::newRow("centre inside") << false << 30.0 << 0.0 << 10.0 << 50.0 << 2.0 << 0 << 30.0;
        QTest::newRow("centre in hundredths") << false << 30.004 << 0.0 << 10.0 << 50.0 << 2.0 << 2 << 30.0;
        QTest::newRow("centre beyond 32 bits") << false << 3.0e9 << 0.0 << 0.0 << 5.0e9 << 0.0 << 0 << 3.0e9;
        QTest::newRow("half width past a") << true << 15.0 << 20.0 << 10.0 << 50.0 << 0.0 << 0 << 10.0;
        QTest::newRow("half width past b") << true << 25.0 << 30.0 << 0.0 << 50.0 << 0.0 << 0 << 20.0;
        QTest::newRow("half width inside") << true << 5.0 << 20.0 << 10.0 << 50.0 << 0.0 << 0 << 5.0;
        QTest::newRow("half width beyond 32 bits") << true << 3.0e9 << 4.0e9 << 0.0 << 8.0e9 << 0.0 << 0 << 3.0e9;
    }
    void windowConversions()
    {
        QFETCH(bool, halfWidth);
        QFETCH(double, requested);
        QFETCH(double, centre);
        QFETCH(double, timeA);
        QFETCH(double, timeB);
        QFETCH(double, margin);
        QFETCH(int, decimals);
        QFETCH(double, converted);
        double value = -1.0;
        QVERIFY(halfWidth ? pitchcatch::windowHalfWidthOf(requested, centre, timeA, timeB, decimals, value)
                          : pitchcatch::windowCentreOf(requested, timeA, timeB, margin, decimals, value));
        QCOMPARE(value, converted);
    }

    // The scan's times follow its depths and velocity; a velocity of 0 stores no value
    // without a limit and leaves the times due.
    void pitchCatchTimes()
    {
        ConfigNode* config = addFile()->config();
        setPartVelocity(config, 5.0);
        PitchCatchEntry* entry = addPairScan<PitchCatchEntry>(config);
        ScanNodeVariantC& scan = entry->scan;
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        usePair(config, scan, first, second);
        ParamSysLocker locker;
        scan.rangeStart().setValue(10.0);
        scan.range().setValue(40.0);
        QCOMPARE(scan.soundVelocity(), 5.0);
        QCOMPARE(scan.timeOfDepthA.value(), 4.0);
        QCOMPARE(scan.timeOfDepthB.value(), 20.0);
        QCOMPARE(scan.timeOfDepthC.value(), 16.0);
        // The probes stand where their placements put them, 48 along and 64 across apart:
        // 80 apart, whatever their wedges give in their own frames.
        first->beam()->scanOffset.setValue(10.0);
        second->beam()->scanOffset.setValue(58.0);
        second->beam()->indexOffset.setValue(64.0);
        QVERIFY2(std::fabs(scan.probeSeparation.value() - 80.0) < 1e-4, qPrintable(QString::number(scan.probeSeparation.value())));
        QVERIFY(std::fabs(scan.separationTime.value() - 16.0) < 1e-4);
        // Moving a probe moves the separation with it.
        second->beam()->indexOffset.setValue(0.0);
        QVERIFY2(std::fabs(scan.probeSeparation.value() - 48.0) < 1e-4, qPrintable(QString::number(scan.probeSeparation.value())));
        // The range is held between the two times.
        scan.rangeFrom.setValue(30.0);
        scan.rangeLength.setValue(50.0);
        scan.range().setValue(20.0);
        QCOMPARE(scan.timeOfDepthB.value(), 12.0);
        QCOMPARE(scan.rangeFrom.value(), 12.0);
        QCOMPARE(scan.rangeLength.value(), 0.0);
        // The window stays within the times.
        scan.windowCentre.setValue(1.0);
        QCOMPARE(scan.windowCentre.value(), 4.0 + pitchcatch::windowMargin);

        setPartVelocity(config, 0.0);
        QCOMPARE(scan.soundVelocity(), 0.0);
        for (DerivedLeaf<double>* time : std::initializer_list<DerivedLeaf<double>*>{
                 &scan.timeOfDepthA, &scan.timeOfDepthB, &scan.separationTime, &scan.diagonalTime}) {
            QVERIFY(std::isfinite(time->value()));
            QVERIFY(time->isDirty());
        }
        QCOMPARE(scan.timeOfDepthA.value(), 4.0);
        ParamSys::discardPending();
    }

    // Lookups that fail give a separation of 0 and the origin as the centre, without an
    // error; validation names the probe type, the wedges' angles and missing probes.
    void pitchCatchChecks()
    {
        ConfigNode* config = addFile()->config();
        PitchCatchEntry* entry = addPairScan<PitchCatchEntry>(config);
        ScanNodeVariantC& scan = entry->scan;
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        usePair(config, scan, first, second);
        ParamSysLocker locker;
        QCOMPARE(uniqueChildNames(entry), entry->childCount());
        QCOMPARE(scanMembers(entry).last(), &scan.rangeLength);
        QCOMPARE(scan.timeOfDepthA.decimals(), 2);
        QCOMPARE(scan.timeOfDepthC.decimals(), 2);
        QCOMPARE(scan.firstBeamRatio.decimals(), 2);
        QCOMPARE(scan.separationTime.decimals(), 3);
        QCOMPARE(int(scan.separationTime.flags()), 0x6);
        QCOMPARE(int(scan.windowMode.flags()), 0x66);
        QCOMPARE(int(scan.windowFlag.flags()), 0x57);
        QCOMPARE(scan.windowMode.value(), 1);
        QCOMPARE(scan.windowMode.maximum(), 1);
        // The window's settings apply while it is on, and its flag follows it.
        QVERIFY(!scan.windowMode.isChildActive(nullptr));
        QVERIFY(scan.windowEnabled.setValue(true));
        QVERIFY(scan.windowMode.isChildActive(nullptr));
        QVERIFY(scan.windowFlag.value());
        QString message = QStringLiteral("");
        QVERIFY(scan.validate(message));
        second->wedge()->wedgeAngle.setValue(first->wedge()->wedgeAngle.value() + 5.0);
        QVERIFY(!scan.validate(message));
        QVERIFY(message.contains(QStringLiteral("angle")));
        QString none;
        QVERIFY(!scan.validate(none));
        QVERIFY(none.isNull());

        scan.secondProbeRef().setChildName(QStringLiteral("nowhere"));
        QCOMPARE(scan.probeSeparation.value(), 0.0);
        QCOMPARE(scan.probePairCentre.value(), Point3());
        QVERIFY(!scan.validate(message));
        QVERIFY(message.contains(QStringLiteral("cannot be found")));
        ScanDescriptor record;
        ProbeSetupRecord probes[2];
        QVERIFY(!scan.isChildSetValid(record, probes[0], probes[1], {}));
        ParamSys::discardPending();
    }

    // The pair's constant answers: no flag source, 0 for every value the scan classes
    // compute (so the leaves those feed are computed, not left waiting), no corrections.
    void pitchCatchConstants()
    {
        ConfigNode* config = addFile()->config();
        PitchCatchEntry* entry = addPairScan<PitchCatchEntry>(config);
        ScanNodeVariantC& scan = entry->scan;
        ParamSysLocker locker;
        QVERIFY(!scan.flagSource());
        for (int number : {44, 74, 75, 79, 95}) {
            double value = 7.0;
            QVERIFY(scan.classValue(number, value));
            QCOMPARE(value, 0.0);
            auto* leaf = dynamic_cast<DerivedLeaf<double>*>(scan.child(number));
            QVERIFY(leaf);
            QCOMPARE(leaf->value(), 0.0);
            QVERIFY2(!leaf->isDirty(), qPrintable(leaf->objectName()));
        }
        QVector<double> corrections{1.0, 2.0};
        QVERIFY(scan.collectLawCorrections(corrections));
        QVERIFY(corrections.isEmpty());
        ParamSys::discardPending();
    }

    // --- the dual-probe scan -------------------------------------------------------------------

    // Without the second probe both value fields hold the constant and the mode is 0; with
    // it, the wedges' distance over the sine of the refracted beam, and the wedge angle
    // With validation on, a change of either wedge's angle of a pitch-catch scan is held
    // against the scan's check of equal angles: refused with its message, the old angle
    // kept; an equal angle is taken.
    void pitchCatchWedgeAngleChangeIsChecked()
    {
        ConfigNode* config = addFile()->config();
        ScanKind3Holder* holder = addPairScan<ScanKind3Holder>(config);
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        usePair(config, holder->heldScan(), first, second, SingleElementProbe::storedClassName,
                EqualSidedElementProbe::storedClassName);
        QString refusal;
        const QMetaObject::Connection connection = QObject::connect(
            ParamSys::instance(), &ParamSys::signalStatusMessage, [&refusal](const QString& text, int) { refusal = text; });
        double angle = 0.0;
        {
            ParamSysLocker locker;
            angle = first->wedge()->wedgeAngle.value();
            second->wedge()->wedgeAngle.setValue(angle);
            config->validationMode()->setValue(hmi::param::ConfigStateEnum(1));
            QVERIFY2(ParamSys::deliverNotifications(), qPrintable(refusal));
        }
        {
            ParamSysLocker locker;
            second->wedge()->wedgeAngle.setValue(angle + 4.0);
            QVERIFY(!ParamSys::deliverNotifications());
            QCOMPARE(second->wedge()->wedgeAngle.value(), angle);
            QVERIFY2(refusal.contains(QStringLiteral("angle")), qPrintable(refusal));
        }
        QObject::disconnect(connection);
    }

    // refracted into the part (Snell's law).
    void dualRecord()
    {
        ConfigNode* config = addFile()->config();
        setPartVelocity(config, 3000.0);
        UnwiredDualEntry* entry = addPairScan<UnwiredDualEntry>(config);
        DualProbeScan& scan = entry->scan;
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        usePair(config, scan, first, second, SingleElementProbe::storedClassName, EqualSidedElementProbe::storedClassName);
        ParamSysLocker locker;
        WedgeNode* wedge = second->wedge();
        for (WedgeNode* each : {first->wedge(), wedge})
            each->velocity.setValue(2000.0);
        wedge->wedgeAngle.setValue(30.0);
        QCOMPARE(wedge->wedgeAngle.value(), 30.0);
        const auto refractedFrom = [](double degrees) {
            return std::asin(std::sin(qDegreesToRadians(degrees)) * 3000.0 / 2000.0);
        };
        // Without the second probe the second reference names the first probe, whose
        // wedge follows the part.
        const double refracted = refractedFrom(first->wedge()->wedgeAngle.value());

        scan.modeFlag().setValue(false);
        ScanDescriptor record;
        record.mode = 7;
        ProbeSetupRecord probes[2];
        QVERIFY(scan.isChildSetValid(record, probes[0], probes[1], {0.3, 3000.0}));
        // The scan base's step ran first.
        QCOMPARE(record.kind, 2);
        QCOMPARE(record.firstProbe, first->objectName());
        QCOMPARE(record.mode, 0);
        QCOMPARE(record.first, DualProbeScan::unreferencedValue);
        QCOMPARE(record.second, DualProbeScan::unreferencedValue);
        QCOMPARE(record.convertedValueFirst, refracted);
        QCOMPARE(record.convertedValueSecond, refracted);

        scan.modeFlag().setValue(true);
        scan.secondProbeRef().setChildName(second->objectName());
        const double distance = pointDistance(wedge->referencePoint.value(), first->wedge()->referencePoint.value());
        QVERIFY(scan.isChildSetValid(record, probes[0], probes[1], {0.3, 6000.0}));
        const double beam = std::asin(std::sin(0.3) * 3000.0 / 6000.0);
        QCOMPARE(record.first, distance * DualProbeScan::distanceFactor / std::sin(beam));
        QCOMPARE(record.second, 0.0);
        QCOMPARE(record.convertedValueFirst, refractedFrom(30.0));

        // A probe the scan base refuses stops the chain before this class writes anything.
        ScanDescriptor refused;
        refused.mode = 7;
        scan.probeRef().setChildName(QStringLiteral("nowhere"));
        QVERIFY(!scan.isChildSetValid(refused, probes[0], probes[1], {0.3, 6000.0}));
        QCOMPARE(refused.mode, 7);
        ParamSys::discardPending();
    }

    // An arcsine without a real angle makes the step answer false, never NaN fields.
    void dualAngles()
    {
        struct Row
        {
            const char* name;
            double wedgeAngle;
            double wedgeVelocity;
            // The scan follows the part's shear velocity (6000) instead of its longitudinal one.
            bool shear;
            double beamAngle;
            double beamVelocity;
            bool valid;
        };
        const Row rows[] = {{"refracted", 20.0, 2000.0, false, 0.2, 3000.0, true},
                            {"wedge beyond the critical angle", 20.0, 2000.0, true, 0.2, 6000.0, false},
                            {"beam beyond the critical angle", 20.0, 2000.0, false, 1.2, 1000.0, false},
                            {"beam velocity 0", 20.0, 2000.0, false, 0.2, 0.0, false},
                            {"straight beam", 20.0, 2000.0, false, 0.0, 3000.0, true}};
        ConfigNode* config = addFile()->config();
        UnwiredDualEntry* entry = addPairScan<UnwiredDualEntry>(config);
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        usePair(config, entry->scan, first, second, SingleElementProbe::storedClassName,
                EqualSidedElementProbe::storedClassName);
        setPartVelocity(config, 3000.0);
        ParamSysLocker locker;
        static_cast<DoubleLeaf*>(config->part()->definition(PartDefinitions::ShearVelocity))->setValue(6000.0);
        for (const Row& row : rows) {
            entry->scan.childAs<IntLeaf>(13)->setValue(row.shear ? 1 : 0);
            second->wedge()->velocity.setValue(row.wedgeVelocity);
            second->wedge()->wedgeAngle.setValue(row.wedgeAngle);
            QVERIFY2(second->wedge()->wedgeAngle.value() == row.wedgeAngle, row.name);
            QVERIFY2(entry->scan.soundVelocity() == (row.shear ? 6000.0 : 3000.0), row.name);
            ScanDescriptor record;
            ProbeSetupRecord probes[2];
            QVERIFY2(entry->scan.isChildSetValid(record, probes[0], probes[1], {row.beamAngle, row.beamVelocity}) ==
                         row.valid,
                     row.name);
            for (double field : {record.first, record.second, record.convertedValueFirst, record.convertedValueSecond})
                QVERIFY2(std::isfinite(field), row.name);
        }
        ParamSys::discardPending();
    }

    // Two-probe scans of one list follow each other's first probe; others are left alone.
    // A scan without a list is refused before anything is bound.
    void wiring()
    {
        ConfigNode* config = addFile()->config();
        RangeTestEntry* range = addRangeScan(config);
        DualEntry* a = addPairScan<DualEntry>(config);
        DualEntry* b = addPairScan<DualEntry>(config);
        ParamSysLocker locker;
        QVERIFY(a->scan.probeRef().dependencies().contains(&b->scan.probeRef()));
        QVERIFY(b->scan.probeRef().dependencies().contains(&a->scan.probeRef()));
        QVERIFY(!range->probeRef().dependencies().contains(&b->scan.probeRef()));
        QVERIFY(!b->scan.probeRef().dependencies().contains(&range->probeRef()));
        QVERIFY(!BindingRegistry::paths(&b->scan.probeRef(), b).isEmpty());

        UnwiredDualEntry* loose = addPairScan<UnwiredDualEntry>(config);
        loose->setParent(nullptr);
        QVERIFY_EXCEPTION_THROWN(loose->scan.wireScan(), Exception);
        QVERIFY(BindingRegistry::paths(&loose->scan.probeRef(), loose).isEmpty());
        QVERIFY(BindingRegistry::paths(&loose->scan.secondProbeRef(), loose).isEmpty());
        delete loose;
        ParamSys::discardPending();
    }

    // --- the product table ---------------------------------------------------------------------

    void configIdentity()
    {
        QCOMPARE(ConfigNode::staticTypeName(), Param::staticTypeName() + QStringLiteral("[model::ConfigNode]"));
        ConfigNode* config = addFile()->config();
        QCOMPARE(config->typeName(), ConfigNode::staticTypeName());
    }
};

QTEST_MAIN(TestScanVariants)
#include "tst_scanvariants.moc"
