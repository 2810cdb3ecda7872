// A scan's laws inside a file's configuration: the law table takes the laws its path
// geometry computes, for every scan kind, follows what they are computed from, and what
// reads the law count (the range groups, the record lists) works on them.

#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/pointtableitemmaps.h"
#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/config/dualprobescan.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/wedgenode.h"
#include "model/state/indexgeometry.h"
#include "model/state/scanvaluesrecord.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

using namespace documenttest;

namespace {

constexpr double scanlawsDegree = 3.14159265358979323846 / 180.0;

QString scanlawsStatusText(const focal::LawStatus& status)
{
    return QStringLiteral("status %1 (%2), side %3, value %4")
        .arg(status.code)
        .arg(lawStatusName(status.code))
        .arg(status.side)
        .arg(status.value);
}

// The set-ups of the rows: each makes the configuration's only scan of its kind through
// the model's setters.
enum class SetUp {
    Sweep,         // kind 0: a sweep of 8 of 16 elements, 40 to 70 degrees by 1, sound path 30
    NarrowSweep,   // kind 0: the same sweep from 10 to 20 degrees by 0.5
    Stepping,      // kind 1: an aperture of 4 stepped over 8 of 16 elements at 45 degrees
    SteppingShort, // kind 1: an aperture of 4 over 2 elements (the range is too short)
    Pair,          // kind 2: a single-element probe and its partner, the second probe used
    PitchCatch,    // kind 3: the same pair without wedges (no projection without a wedge)
};

int kindOf(SetUp setUp)
{
    switch (setUp) {
    case SetUp::Sweep:
    case SetUp::NarrowSweep: return 0;
    case SetUp::Stepping:
    case SetUp::SteppingShort: return 1;
    case SetUp::Pair: return 2;
    case SetUp::PitchCatch: return 3;
    }
    return 0;
}

void scanlawsElements(ScanNode* scan, int count, int first, int last)
{
    ProbeNode* probe = scan->probeRef().typedTarget();
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(count);
    scan->childAs<IntLeaf>(52)->setValue(first);
    scan->childAs<IntLeaf>(53)->setValue(last);
}

// The scan of a set-up: the configuration's only scan, or one more.
ScanNode* makeScan(ConfigNode* config, SetUp setUp, bool only = true)
{
    ParamSysLocker locker(false);
    ScanNode* scan = only ? scantest::onlyScanOfKind(config, kindOf(setUp)) : scantest::addScan(config, kindOf(setUp));
    if (!scan)
        return nullptr;
    if (auto* common = dynamic_cast<ScanNodeCommon*>(scan)) {
        scanlawsElements(scan, 16, 0, 7);
        common->scanMode.setValue(ScanModeLeaf::Mode(setUp == SetUp::Sweep || setUp == SetUp::NarrowSweep ? 1 : 2));
        common->modeValue.setValue(30.0);
    }
    if (auto* sweep = dynamic_cast<ScanNodeVariantB*>(scan)) {
        const bool narrow = setUp == SetUp::NarrowSweep;
        sweep->rangeStep.setValue(narrow ? 0.5 : 1.0);
        sweep->rangeEnd.setValue(narrow ? 20.0 : 70.0);
        sweep->rangeStart.setValue(narrow ? 10.0 : 40.0);
    }
    if (auto* stepping = dynamic_cast<ScanNodeVariantA*>(scan)) {
        stepping->countSelector().setValue(ScanPresetEnum(4));
        stepping->countedValue.setValue(45.0);
        if (setUp == SetUp::SteppingShort)
            scan->childAs<IntLeaf>(53)->setValue(1);
    }
    if (kindOf(setUp) >= 2) {
        ProbeNode* first = scantest::addProbe(config, SingleElementProbe::storedClassName);
        ProbeNode* second = scantest::addProbe(config, EqualSidedElementProbe::storedClassName);
        scan->modeFlag().setValue(true);
        scan->probeRef().setChildName(first->objectName());
        scan->secondProbeRef().setChildName(second->objectName());
    }
    ParamSys::commitPending();
    return scan;
}

} // namespace

Q_DECLARE_METATYPE(SetUp)

class TestScanLaws : public Fixture
{
    Q_OBJECT

private slots:
    // Every kind's law table holds the laws its path geometry computed, and the law count
    // the scan answers is theirs; a set-up the calculator refuses keeps its status and
    // leaves the table without laws.
    void lawTableHoldsTheComputedLaws_data()
    {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("laws");
        QTest::addColumn<int>("lawCount");
        QTest::newRow("kind 0, sweep 40..70 by 1") << SetUp::Sweep << 0 << 31 << 31;
        QTest::newRow("kind 0, sweep 10..20 by 0.5") << SetUp::NarrowSweep << 0 << 21 << 21;
        QTest::newRow("kind 1, aperture 4 over 8") << SetUp::Stepping << 0 << 5 << 5;
        QTest::newRow("kind 1, aperture 4 over 2") << SetUp::SteppingShort << int(focal::RangeShorterThanAperture) << 0
                                                    << 0;
        QTest::newRow("kind 2, pair") << SetUp::Pair << 0 << 1 << 1;
        QTest::newRow("kind 3, pair without wedges") << SetUp::PitchCatch << int(focal::ProjectionWithoutWedge) << 0
                                                     << 1;
    }
    void lawTableHoldsTheComputedLaws()
    {
        QFETCH(SetUp, setUp);
        QFETCH(int, status);
        QFETCH(int, laws);
        QFETCH(int, lawCount);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = makeScan(config, setUp);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        const focal::LawStatus computed = geometry->status();
        QVERIFY2(computed.code == status, qPrintable(scanlawsStatusText(computed)));
        const QVector<LawRecord> records = scan->lawTable().records();
        QCOMPARE(records.size(), laws);
        QCOMPARE(scan->lawTable().recordCount(), laws);
        QCOMPARE(scan->childAs<DerivedLeaf<qint32>>(61)->value(), lawCount);
        const PathRecord path = geometry->record();
        if (laws > 0)
            QCOMPARE(path->laws.size(), laws);
        for (int i = 0; i < records.size(); ++i) {
            const focal::LawSide& side = path->laws[i].sides[0];
            if (laws > 1)
                QCOMPARE(records[i].exitPoint[0], side.exitPoint.x());
            QCOMPARE(records[i].endPoint[2], side.focalPoint.z());
            QCOMPARE(records[i].beamAngle, side.refractedAngleDeg);
            QVERIFY(qAbs(records[i].position[1] - side.steeringAngle / scanlawsDegree) < 1e-9);
            QCOMPARE(records[i].firstElements.size(), side.elements.size());
        }
        if (setUp == SetUp::Sweep)
            for (int i = 0; i < records.size(); ++i)
                QVERIFY2(qAbs(records[i].position[1] - (40.0 + i)) < 1e-9, qPrintable(QString::number(i)));
    }

    // A change of what the laws are computed from reaches the law table: the element
    // range fires other elements.
    void lawTableFollowsTheElementRange_data()
    {
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("firing");
        QTest::newRow("last element 3") << 53 << 3 << 4;
        QTest::newRow("first element 2") << 52 << 2 << 6;
    }
    void lawTableFollowsTheElementRange()
    {
        QFETCH(int, child);
        QFETCH(int, value);
        QFETCH(int, firing);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = makeScan(config, SetUp::Sweep);
        ParamSysLocker locker(false);
        const auto firingOf = [](const LawRecord& record) {
            return int(std::count_if(record.firstElements.cbegin(), record.firstElements.cend(),
                                     [](double element) { return element != 0.0; }));
        };
        const QVector<LawRecord> before = scan->lawTable().records();
        QCOMPARE(before.size(), 31);
        QCOMPARE(firingOf(before.first()), 8);
        scan->childAs<IntLeaf>(child)->setValue(value);
        ParamSys::commitPending();
        const QVector<LawRecord> records = scan->lawTable().records();
        QCOMPARE(records.size(), 31);
        for (const LawRecord& record : records)
            QCOMPARE(firingOf(record), firing);
    }

    // The current beam of a range scan moves over its laws: start 10, end 20, step 0.5.
    void rangeScanCurrentBeamMoves_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("current");
        QTest::newRow("11.5") << 11.5 << 3 << 11.5;
        QTest::newRow("12.74") << 12.74 << 5 << 12.5;
        QTest::newRow("19") << 19.0 << 18 << 19.0;
    }
    void rangeScanCurrentBeamMoves()
    {
        QFETCH(double, requested);
        QFETCH(int, index);
        QFETCH(double, current);
        ConfigNode* config = addFile()->config();
        auto* scan = dynamic_cast<ScanNodeVariantB*>(makeScan(config, SetUp::NarrowSweep));
        QVERIFY(scan);
        ParamSysLocker locker(false);
        QCOMPARE(scan->lawTable().recordCount(), 21);
        QCOMPARE(scan->currentValue.maximum(), 20.0);
        QVERIFY(scan->currentValue.setValue(requested));
        QCOMPARE(scan->indexLeaf().value(), index);
        QCOMPARE(scan->currentValue.value(), current);
    }

    // A pair scan using its second probe measures between the wedges along the beam the
    // second wedge refracts into the part.
    void pairScanMeasuresAlongItsBeam()
    {
        ConfigNode* config = addFile()->config();
        auto* scan = dynamic_cast<DualProbeScan*>(makeScan(config, SetUp::Pair));
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeNode* first = scan->firstWedge();
        WedgeNode* second = scan->secondWedge();
        for (WedgeNode* wedge : {first, second})
            wedge->velocity.setValue(2700.0);
        second->wedgeAngle.setValue(20.0);
        ParamSys::commitPending();
        double firstValue = -1.0;
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        geometry->setService([&firstValue](const ScanDescriptor& descriptor, const ProbeSetupRecord& a,
                                           const ProbeSetupRecord& b, PathRecord& record, bool mode) {
            firstValue = descriptor.first;
            return pathGeometryService(descriptor, a, b, record, mode);
        });
        const focal::LawStatus status = geometry->status();
        QVERIFY2(status.code == focal::Success, qPrintable(scanlawsStatusText(status)));
        const double sine = std::sin(qDegreesToRadians(20.0)) * scan->soundVelocity() / 2700.0;
        QVERIFY(sine > 0.0 && sine < 1.0);
        const double distance = pointDistance(second->referencePoint.value(), first->referencePoint.value());
        QVERIFY(qAbs(firstValue - distance * DualProbeScan::distanceFactor / sine) < 1e-9);
        QCOMPARE(scan->lawTable().recordCount(), 1);
    }

    // A thickness view is offered for a straight beam only: a kind-1 scan steered within
    // 1e-9 degrees of no angle, a kind-2 scan whose one law goes straight down (a pair's
    // law always does) but not before it has a law; never a scan of kind 0 or 3.
    void thicknessViewNeedsAStraightBeam_data()
    {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("withLaws");
        QTest::addColumn<bool>("allows");
        QTest::newRow("kind 1 at 0") << SetUp::Stepping << 0.0 << true << true;
        QTest::newRow("kind 1 at the tolerance") << SetUp::Stepping << 1e-9 << true << true;
        QTest::newRow("kind 1 at minus the tolerance") << SetUp::Stepping << -1e-9 << true << true;
        QTest::newRow("kind 1 just beyond it") << SetUp::Stepping << 1.5e-9 << true << false;
        QTest::newRow("kind 1 at 45") << SetUp::Stepping << 45.0 << true << false;
        QTest::newRow("kind 1 at 0 without laws") << SetUp::SteppingShort << 0.0 << false << true;
        QTest::newRow("kind 2, its law") << SetUp::Pair << 0.0 << true << true;
        QTest::newRow("kind 2 without probes, no law") << SetUp::Pair << 0.0 << false << false;
        QTest::newRow("kind 0 sweep") << SetUp::Sweep << 0.0 << true << false;
        QTest::newRow("kind 3, no laws") << SetUp::PitchCatch << 0.0 << false << false;
    }
    void thicknessViewNeedsAStraightBeam()
    {
        QFETCH(SetUp, setUp);
        QFETCH(double, angle);
        QFETCH(bool, withLaws);
        QFETCH(bool, allows);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = setUp == SetUp::Pair && !withLaws ? scantest::onlyScanOfKind(config, 2) : makeScan(config, setUp);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        if (auto* stepping = dynamic_cast<ScanNodeVariantA*>(scan)) {
            QVERIFY(stepping->countedValue.setValue(30.0));
            stepping->countedValue.setValue(angle);
            QCOMPARE(stepping->countedValue.value(), angle);
        }
        ParamSys::commitPending();
        QCOMPARE(scan->lawTable().recordCount() > 0, withLaws);
        QCOMPARE(scan->allowsThicknessView(), allows);
    }

    // What the cursors read of a scan follows its laws: one index record per law (a point
    // on a law's beam falls into that law's record, whose angle is the law's steering
    // angle) and one sound path per law, leaving where the law leaves the probe; the
    // record count is theirs.
    void valuesRecordFollowsTheLaws_data()
    {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<int>("laws");
        QTest::newRow("kind 0") << SetUp::Sweep << 31;
        QTest::newRow("kind 1") << SetUp::Stepping << 5;
        QTest::newRow("kind 2") << SetUp::Pair << 1;
        QTest::newRow("kind 3, no laws") << SetUp::PitchCatch << 0;
    }
    void valuesRecordFollowsTheLaws()
    {
        QFETCH(SetUp, setUp);
        QFETCH(int, laws);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = makeScan(config, setUp);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        const QVector<LawRecord> records = scan->lawTable().records();
        QCOMPARE(records.size(), laws);
        QCOMPARE(values->indexGeometry().count(), laws);
        QCOMPARE(values->pathList().count(), laws);
        QCOMPARE(values->intMember(ScanValuesRecord::RecordCount).value(), laws);
        for (int i = 0; i < laws; ++i) {
            const IndexGeometryRecord& record = values->indexGeometry().records()[i];
            QVERIFY(qAbs(record.v[18] - qDegreesToRadians(records[i].position[1])) < 1e-12);
            const double onBeam[2] = {0.5 * (record.v[12] + record.v[15]), 0.5 * (record.v[14] + record.v[17])};
            QCOMPARE(recordIndexAtPoint(onBeam, *values), i);
            const std::array<double, 3> exit = swapAxes(values->pathList().records()[i].first().point);
            for (int k = 0; k < 3; ++k)
                QVERIFY2(qAbs(exit[size_t(k)] - records[i].exitPoint[k]) < 1e-3, qPrintable(QString::number(i)));
        }
    }

    // A change of the laws makes the record due and tells its observers; the read that
    // computes it changes nothing in the tree.
    void valuesRecordComputedOnReadAfterAChange()
    {
        ConfigNode* config = addFile()->config();
        auto* sweep = dynamic_cast<ScanNodeVariantB*>(makeScan(config, SetUp::Sweep));
        QVERIFY(sweep);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(sweep);
        QCOMPARE(values->indexGeometry().count(), 31);
        Param* geometry = &values->indexGeometry();
        Param* count = &values->intMember(ScanValuesRecord::RecordCount);
        const quint64 geometryBefore = geometry->serial();
        const quint64 countBefore = count->serial();
        sweep->rangeEnd.setValue(60.0);
        ParamSys::commitPending();
        QVERIFY(geometry->serial() > geometryBefore);
        QVERIFY(count->serial() > countBefore);
        const quint64 geometryDue = geometry->serial();
        const quint64 countDue = count->serial();
        QCOMPARE(values->intMember(ScanValuesRecord::RecordCount).value(), 21);
        QCOMPARE(values->indexGeometry().count(), 21);
        QCOMPARE(values->pathList().count(), 21);
        QCOMPARE(geometry->serial(), geometryDue);
        QCOMPARE(count->serial(), countDue);
    }

    // What an owner sets itself stays: the tables and the count no longer follow the laws.
    void valuesRecordKeepsWhatItsOwnerSets()
    {
        ConfigNode* config = addFile()->config();
        auto* sweep = dynamic_cast<ScanNodeVariantB*>(makeScan(config, SetUp::Sweep));
        QVERIFY(sweep);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(sweep);
        IndexGeometryRecord own;
        own.v[18] = 0.25;
        values->indexGeometry().setRecords({own, own});
        values->pathList().setRecords({});
        IntLeaf& count = values->intMember(ScanValuesRecord::RecordCount);
        QCOMPARE(count.value(), 2);
        // A count equal to the one stored before is a change all the same: it was not answered.
        QVERIFY(count.setValue(0));
        QCOMPARE(count.value(), 0);
        QVERIFY(count.setValue(7));
        sweep->rangeEnd.setValue(60.0);
        ParamSys::commitPending();
        QCOMPARE(sweep->lawTable().recordCount(), 21);
        QCOMPARE(values->indexGeometry().count(), 2);
        QCOMPARE(values->indexGeometry().records()[1].v[18], 0.25);
        QCOMPARE(values->pathList().count(), 0);
        QCOMPARE(count.value(), 7);
    }

    // The scan area holds one record per law, and is not computed without laws.
    void scanAreaHoldsARecordPerLaw_data()
    {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<int>("laws");
        QTest::newRow("kind 0") << SetUp::Sweep << 31;
        QTest::newRow("kind 1") << SetUp::Stepping << 5;
        QTest::newRow("kind 1, no laws") << SetUp::SteppingShort << 0;
        QTest::newRow("kind 2") << SetUp::Pair << 1;
    }
    void scanAreaHoldsARecordPerLaw()
    {
        QFETCH(SetUp, setUp);
        QFETCH(int, laws);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = makeScan(config, setUp);
        ParamSysLocker locker(false);
        auto* area = scan->childAs<ScanAreaTable>(60);
        area->refresh();
        QCOMPARE(area->first().size(), laws);
        QCOMPARE(area->isDirty(), laws == 0);
        QString message = QStringLiteral("");
        QVERIFY2(area->validate(message), qPrintable(message));
    }

    // The scan's path-geometry map holds one item per law once the scan's beam set-up makes
    // it available, and follows the laws when they change: each law's record lays out the
    // elements of the first probe that fire in it, at the scan's stride, element 0 at the
    // origin. The firing elements follow from the set-up: a sweep fires its whole element
    // range in every law, a stepped aperture of 4 starts one element further per law.
    void pathItemsFollowTheLaws_data()
    {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<int>("firstElement");
        QTest::addColumn<int>("lastElement");
        QTest::addColumn<int>("aperture"); // 0: the whole range
        QTest::addColumn<int>("lawsBefore"); // over elements 0..7
        QTest::addColumn<int>("laws");
        QTest::newRow("kind 0, elements 0..7") << SetUp::Sweep << 0 << 7 << 0 << 31 << 31;
        QTest::newRow("kind 0, elements 2..7") << SetUp::Sweep << 2 << 7 << 0 << 31 << 31;
        QTest::newRow("kind 0, elements 0..3") << SetUp::Sweep << 0 << 3 << 0 << 31 << 31;
        QTest::newRow("kind 1, aperture 4 over 0..7") << SetUp::Stepping << 0 << 7 << 4 << 5 << 5;
        QTest::newRow("kind 1, aperture 4 over 0..5") << SetUp::Stepping << 0 << 5 << 4 << 5 << 3;
        QTest::newRow("kind 1, aperture 4 over 0..1") << SetUp::Stepping << 0 << 1 << 4 << 5 << 0;
    }
    void pathItemsFollowTheLaws()
    {
        QFETCH(SetUp, setUp);
        QFETCH(int, firstElement);
        QFETCH(int, lastElement);
        QFETCH(int, aperture);
        QFETCH(int, lawsBefore);
        QFETCH(int, laws);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = makeScan(config, setUp);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        PathGeometryNodeEx* map = pathItemsOf(*scan);
        QVERIFY(map);
        QCOMPARE(map->parentParam(), scan->entry());
        QCOMPARE(ensurePathItems(*scan), map);
        // Not available yet: the laws give the map no items.
        map->sync();
        QVERIFY(map->items().isEmpty());
        beamSetupOf(scan->entry()).condition.setValue(true);
        ParamSys::commitPending();
        map->requestRebuild();
        map->sync();
        QCOMPARE(map->items().size(), lawsBefore);

        // A change of the element range changes the laws: the map rebuilds from them.
        scan->childAs<IntLeaf>(52)->setValue(firstElement);
        scan->childAs<IntLeaf>(53)->setValue(lastElement);
        ParamSys::commitPending();
        QCOMPARE(map->isRebuildPending(), firstElement != 0 || lastElement != 7);
        map->sync();
        QVERIFY(!map->isRebuildPending());
        const QList<int> ids = map->items().keys();
        QCOMPARE(ids.size(), laws);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(ids.at(i), i);

        const int stride = scan->childAs<IntLeaf>(43)->value();
        const int offset = map->source()->currentIndex();
        QByteArray tables(laws * pointTableRecordSize, char(0xEE));
        QCOMPARE(map->pointTables(reinterpret_cast<unsigned char*>(tables.data()), tables.size()),
                 reinterpret_cast<unsigned char*>(tables.data()));
        for (int law = 0; law < laws; ++law) {
            const int from = aperture ? firstElement + law : firstElement;
            const int to = aperture ? from + aperture - 1 : lastElement;
            const auto entry = [&](int k) {
                return unpackPointEntry(reinterpret_cast<const unsigned char*>(tables.constData()) +
                                        law * pointTableRecordSize + k * pointTableEntrySize);
            };
            int k = 0;
            if (from == 0) {
                QCOMPARE(entry(0).position, 0);
                QCOMPARE(entry(0).valueBits, 0);
                k = 1;
            }
            for (int element = from == 0 ? 1 : from; element <= to; ++element, ++k) {
                const PointTableEntry written = entry(k);
                QVERIFY2(written.position == std::max(0, element * stride - offset),
                         qPrintable(QStringLiteral("law %1, element %2").arg(law).arg(element)));
                QCOMPARE(written.valueBits, 120 * (k + 1) % 2048);
                QCOMPARE(written.flag, 1);
            }
            // The rest of the record is left as it was.
            for (; k < pointTableEntryCount; ++k)
                QCOMPARE(entry(k).flag, 0xEE);
        }
    }

    // A configuration with a scan of every kind, records captured over the laws of the
    // phased-array scans and their law ranges changed reads back equal, records included.
    void configurationReadsBackEqual()
    {
        ConfigNode* config = addFile()->config();
        QVector<ScanNode*> scans;
        for (SetUp setUp : {SetUp::Sweep, SetUp::Stepping, SetUp::Pair, SetUp::PitchCatch})
            scans << makeScan(config, setUp, scans.isEmpty());
        QByteArray written;
        QVector<int> lawCounts;
        {
            ParamSysLocker locker(false);
            config->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            for (ScanNode* scan : scans) {
                QVERIFY(scan);
                auto* common = dynamic_cast<ScanNodeCommon*>(scan);
                if (!common)
                    continue;
                const int laws = scan->lawTable().recordCount();
                QVERIFY(laws > 1);
                lawCounts << laws;
                common->levelRecords.update([laws](LawRecordVector& records) {
                    records = commonscantest::records(laws, 1.0, 9.0);
                });
                common->positionRecords.update([laws](LawRecordVector& records) {
                    records = commonscantest::records(laws, 2.0, 8.0);
                });
                common->rangeA.first.setValue(1);
                common->rangeA.count.input().setValue(2);
            }
            ParamSys::commitPending();
            written = XmlContext(config, XmlContext::Persistent).text();
        }
        ConfigNode* fresh = readIntoNewConfig(written);
        ParamSysLocker locker(false);
        QCOMPARE(fresh->scans()->elementCount(), scans.size());
        QCOMPARE(XmlContext(fresh, XmlContext::Persistent).text(), written);
        int phased = 0;
        for (Param* element : fresh->scans()->children()) {
            auto* common = dynamic_cast<ScanNodeCommon*>(scanOf(element));
            if (!common)
                continue;
            const int laws = lawCounts.value(phased++);
            QCOMPARE(common->lawTable().recordCount(), laws);
            QCOMPARE(common->levelRecords.records(), commonscantest::records(laws, 1.0, 9.0));
            QCOMPARE(common->positionRecords.records(), commonscantest::records(laws, 2.0, 8.0));
            QCOMPARE(common->rangeA.first.value(), 1);
            QCOMPARE(common->rangeA.count.value(), 2);
        }
        QCOMPARE(phased, 2);
    }
};

QTEST_MAIN(TestScanLaws)
#include "tst_scanlaws.moc"
