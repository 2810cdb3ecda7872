// A range scan on a pipe, made through the model's own setters: a 200 mm pipe with a 20 mm
// wall, a 16-element probe on a wedge whose face is curved along its length to the outer
// surface. The scan works in the pipe's cross-section (its flag node), its traced laws are
// computed and come back from its file, the readers of its laws take the table's own size
// (the tracer keeps fewer laws than the set-up names), and its depth readouts convert
// through the wall.

#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probetypes.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/wedgenode.h"
#include "model/document/partvaluesource.h"
#include "model/document/tests/documentfixture.h"
#include "model/document/valuerecord.h"
#include "model/state/scanvaluesrecord.h"

#include <algorithm>
#include <cmath>

using namespace documenttest;
using namespace arrayscantest;
using namespace commonscantest;

namespace {

constexpr double pipeDiameter = 200.0;
constexpr double pipeWall = 20.0;
constexpr double pipeShearVelocity = 3240.0;
constexpr double pipeLongitudinalVelocity = 5920.0;
constexpr double pipeWedgeVelocity = 2330.0;
constexpr double pipeArcStep = 5.0;
constexpr double pipeRayAdvance = 0.5;

// How the pipe's scan is set up: the part's shape (0 flat, 1 a pipe scanned from outside)
// and the wedge's contact shape.
struct PipeSetup
{
    int partShape = 1;
    int contactShape = rangescan::outerChordContactShape;
    bool onWedge = true;
};

ScanNodeVariantB* addPipeScan(ConfigNode* config, const PipeSetup& setup = PipeSetup())
{
    ParamSysLocker locker(false);
    PartNode* part = config->part();
    part->shape()->setValue(PartEnum(setup.partShape));
    part->definition(PartDefinitions::Diameter)->setFromVariant(pipeDiameter);
    part->thickness()->setFromVariant(pipeWall);
    part->definition(PartDefinitions::LongitudinalVelocity)->setFromVariant(pipeLongitudinalVelocity);
    part->definition(PartDefinitions::ShearVelocity)->setFromVariant(pipeShearVelocity);
    ProbeNode* probe = replaceWithLinearArray(config);
    if (!probe)
        return nullptr;
    if (!setup.onWedge) {
        WedgeList* wedges = probe->wedgeList();
        wedges->changeElementType(wedges->first(), ProbeSizedWedge::staticClassName());
    } else {
        WedgeNode* wedge = putOnRotatedWedge(probe, pipeWedgeVelocity, 40.0, 20.0, 8.0);
        wedge->contactShape.setFromVariant(setup.contactShape);
    }
    auto* scan = dynamic_cast<ScanNodeVariantB*>(addCommonScan(config, 0));
    if (!scan)
        return nullptr;
    scan->probeRef().setChildName(probe->objectName());
    scan->ScanNode::child(13)->setFromVariant(setup.onWedge ? 1 : 0);
    scan->ScanNode::child(52)->setFromVariant(0);
    scan->ScanNode::child(53)->setFromVariant(15);
    scan->rangeEnd.setValue(85.0);
    scan->rangeStart.setValue(5.0);
    scan->scanMode.setValue(ScanModeLeaf::Mode(rangescan::curvedCode));
    scan->arcStep.setValue(pipeArcStep);
    scan->rangeOffset.setValue(pipeRayAdvance);
    ParamSys::commitPending();
    return scan;
}

// The calculator's set-up of the scan, as the path geometry hands it over.
focal::LawSetup lawSetupOfScan(const ScanNode& scan)
{
    ScanDescriptor descriptor;
    ProbeSetupRecord first;
    ProbeSetupRecord second;
    ScanBeamArgument beam;
    if (!scan.isChildSetValid(descriptor, first, second, beam))
        return {};
    return lawSetupOf(descriptor);
}

} // namespace

class TestPipeSection : public Fixture
{
    Q_OBJECT

private slots:
    // The flag node says whether the range scan works in the pipe's cross-section: on a
    // pipe, through a wedge curved along its length to the outer surface. Without it the
    // curved-part mode is refused and the scan computes no laws in it.
    void sectionNeedsPipeAndChordWedge_data()
    {
        QTest::addColumn<int>("partShape");
        QTest::addColumn<int>("contactShape");
        QTest::addColumn<bool>("onWedge");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("pipe, wedge along its length") << 1 << 2 << true << true;
        QTest::newRow("flat part") << 0 << 0 << true << false;
        QTest::newRow("pipe, wedge across its width") << 1 << 1 << true << false;
        QTest::newRow("pipe, wedge fitted to the inner wall") << 1 << 4 << true << false;
        QTest::newRow("pipe, probe in contact") << 1 << 2 << false << false;
    }
    void sectionNeedsPipeAndChordWedge()
    {
        QFETCH(int, partShape);
        QFETCH(int, contactShape);
        QFETCH(bool, onWedge);
        QFETCH(bool, flagged);
        ConfigNode* config = addFile()->config();
        ScanNodeVariantB* scan = addPipeScan(config, {partShape, contactShape, onWedge});
        QVERIFY(scan);
        ParamSysLocker locker(false);
        QCOMPARE(scan->flagLeaf().value(), flagged);
        QCOMPARE(scan->isFlaggedKind0or1(), flagged);
        QCOMPARE(scan->scanMode.accepts(ScanModeLeaf::Mode(rangescan::curvedCode)), flagged);
        QString message;
        QCOMPARE(scan->scanMode.validate(message), flagged);
        QCOMPARE(pathGeometryOf(*scan)->status().code == focal::Success, flagged);
        ParamSys::discardPending();
    }

    // The flag follows the wedge: a face turned across the width ends the section, and
    // the scan leaves the curved-part mode.
    void flagFollowsTheWedge()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantB* scan = addPipeScan(config);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        QVERIFY(scan->flagLeaf().value());
        scan->probeRef().typedTarget()->wedge()->contactShape.setFromVariant(1);
        QVERIFY(!scan->flagLeaf().value());
        QCOMPARE(scan->commonCode(), 1);
        ParamSys::discardPending();
    }

    // The pipe's scan computes its traced laws, and a saved configuration opens with the
    // same laws.
    void pipeOpensWithItsSection()
    {
        FileNode* file = addFile();
        ScanNodeVariantB* scan = addPipeScan(file->config());
        QVERIFY(scan);
        const focal::LawSetup setup = lawSetupOfScan(*scan);
        QVERIFY(setup.sectionMode);
        QCOMPARE(setup.focusMode, rangescan::curvedCode);
        QCOMPARE(setup.outerRadius, pipeDiameter / 2);
        QCOMPARE(setup.wallThickness, pipeWall);
        QCOMPARE(setup.sectionPitch, pipeArcStep);
        QCOMPARE(setup.sectionStep, pipeRayAdvance);
        QCOMPARE(setup.sectionDepthCount, 5);
        QVERIFY(setup.sectionArcCount > 0);

        const auto lawsOf = [](ScanNode* pipeScan) {
            WedgeContactGeometry* geometry = pathGeometryOf(*pipeScan);
            if (!geometry)
                return focal::LawTable();
            const focal::LawStatus status = geometry->status();
            if (!(status == focal::LawStatus{0, 0, 0})) {
                qWarning("%s", qPrintable(statusText(status)));
                return focal::LawTable();
            }
            return geometry->record()->laws;
        };
        const focal::LawTable laws = lawsOf(scan);
        QVERIFY(!laws.isEmpty());
        for (const focal::LawRecord& law : laws) {
            QVERIFY(std::isfinite(law.sides[1].focalPoint.norm()));
            QVERIFY(std::any_of(law.sides[1].elements.begin(), law.sides[1].elements.end(),
                                [](const focal::ElementPath& path) { return path.active; }));
        }

        const QString path = pathOf(QStringLiteral("pipe.vlcfg"));
        file->saveAs(path, true);
        FileNode* loaded = addFile();
        loaded->load(path, false);
        auto* opened = dynamic_cast<ScanNodeVariantB*>(scanOf(loaded->config()->scans()->children().first()));
        QVERIFY(opened);
        QVERIFY(opened->isFlaggedKind0or1());
        QCOMPARE(opened->commonCode(), rangescan::curvedCode);
        const focal::LawTable again = lawsOf(opened);
        QCOMPARE(again.size(), laws.size());
        for (int i = 0; i < laws.size(); ++i)
            QVERIFY((again[i].sides[1].focalPoint - laws[i].sides[1].focalPoint).norm() <= 1e-9);
    }

    // The tracer keeps fewer laws than the set-up names: the scan's beam count, law
    // records, delays and beam outlines take the table's own size, and a record list of
    // that size is accepted while one of the set-up's count is refused.
    void readersTakeTheCutTable()
    {
        ScanNodeVariantB* scan = addPipeScan(addFile()->config());
        QVERIFY(scan);
        ParamSysLocker locker(false);
        const focal::LawSetup setup = lawSetupOfScan(*scan);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        QVERIFY2(geometry->status() == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(geometry->status())));
        const int laws = geometry->record()->laws.size();
        QVERIFY(laws > 0);
        QVERIFY2(laws < focal::lawCount(setup), qPrintable(QStringLiteral("%1 of %2").arg(laws).arg(focal::lawCount(setup))));
        QCOMPARE(scan->beamCount(), laws);
        QCOMPARE(scan->lawCountLeaf().value(), laws);
        QCOMPARE(scan->lawTable().records().size(), laws);
        if (!geometry->record()->delays.isEmpty())
            QCOMPARE(geometry->record()->delays.size(), laws);
        auto* outlines = scan->ScanNode::childAs<BeamOutlineTable>(63);
        outlines->refresh();
        QCOMPARE(outlines->first().size(), laws);

        QString message;
        scan->positionRecords.replaceRecords(LawRecordVector(laws));
        QVERIFY2(scan->positionRecords.validate(message), qPrintable(message));
        scan->positionRecords.clear();
        scan->positionRecords.replaceRecords(LawRecordVector(focal::lawCount(setup)));
        QVERIFY(!scan->positionRecords.validate(message));
        ParamSys::discardPending();
    }

    // The part source reads the scan's sample axis as the scan records it: halved for a
    // pulse-echo sweep (type 0), scaled for the stepping scans (types 2 and 3), left as it
    // is for a pitch-catch sweep (type 1) and the single beams; the last value one sample
    // short of the width.
    void scanRangeAdjustment_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expectedFirst");
        QTest::addColumn<double>("expectedLast");
        QTest::newRow("pulse-echo sweep") << 0 << 3.0 << 100 << 5.0 << 49.5;
        QTest::newRow("pitch-catch sweep") << 1 << 3.0 << 100 << 10.0 << 99.0;
        QTest::newRow("pulse-echo stepping") << 2 << 3.0 << 100 << 15.0 << 148.5;
        QTest::newRow("pitch-catch stepping") << 3 << 3.0 << 100 << 30.0 << 297.0;
        QTest::newRow("single beam") << 4 << 3.0 << 100 << 10.0 << 99.0;
        QTest::newRow("no samples") << 1 << 3.0 << 0 << 10.0 << 100.0;
        QTest::newRow("one sample") << 0 << 3.0 << 1 << 5.0 << 0.0;
    }
    void scanRangeAdjustment()
    {
        QFETCH(int, type);
        QFETCH(double, scale);
        QFETCH(int, count);
        QFETCH(double, expectedFirst);
        QFETCH(double, expectedLast);
        double first = 10.0;
        double last = 100.0;
        adjustScanRange(first, last, type, scale, count);
        QCOMPARE(first, expectedFirst);
        QCOMPARE(last, expectedLast);
    }

    // A pipe's views read their depths through the wall: the file's source of the scan is
    // the part source of its current beam, on the pipe's wall and radius and that beam's
    // refracted angle, over the scan's one-way sample axis.
    void pipeReadoutsGoThroughTheWall()
    {
        FileNode* file = addFile();
        ScanNodeVariantB* scan = addPipeScan(file->config());
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        QVERIFY2(geometry->status() == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(geometry->status())));
        const focal::LawTable laws = geometry->record()->laws;
        QVERIFY(laws.size() > 1);
        scan->rangeA.first.setValue(1);
        QCOMPARE(int(scan->rangeA.first.value()), 1);
        ScanValuesRecord* values = ScanValuesRecord::attach(scan);
        values->doubleMember(ScanValuesRecord::PathOrigin).setValue(0.0);
        values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        values->intMember(ScanValuesRecord::StepCount).setValue(100);

        ValueRecordPtr readout = makeValueRecord();
        makeFileValueSource2(readout, file->objectName(), scan->entry()->objectName(), false);
        QVERIFY(readout->isPart());
        QCOMPARE(readout->partSourceValue1(), pipeWall);
        QCOMPARE(readout->partSourceValue2(), pipeDiameter / 2);
        const double angle = laws[1].sides[1].refractedAngle;
        QCOMPARE(readout->partSourceValue3(), angle);
        // The pulse-echo axis of 100 mm there and back: its last sample at 49.5 mm one way.
        QCOMPARE(readout->valueAt2(49.5), 1.0);
        const hmi::geometry::PipeWallPath wall(pipeWall, pipeDiameter / 2, angle, 0.0, 0.0, Vector2(0, 0),
                                               Vector2(1, 49.5));
        QVector<double> expected = wall.depthsToPaths({0.0, 5.0, 10.0});
        wall.unfold(expected);
        QCOMPARE(readout->sourceList({0.0, 5.0, 10.0}), expected);
        ParamSys::discardPending();
    }
};

QTEST_MAIN(TestPipeSection)
#include "tst_pipesection.moc"
