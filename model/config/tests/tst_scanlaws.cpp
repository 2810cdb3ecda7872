// A scan's laws inside a file's configuration: the law table takes the laws its path
// geometry computes, for every scan kind, follows what they are computed from, and what
// reads the law count (the range groups, the record lists) works on them.

#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/wedgenode.h"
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

ScanNode* makeScan(ConfigNode* config, SetUp setUp)
{
    ParamSysLocker locker(false);
    ScanNode* scan = scantest::onlyScanOfKind(config, kindOf(setUp));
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
};

QTEST_MAIN(TestScanLaws)
#include "tst_scanlaws.moc"
