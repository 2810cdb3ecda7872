// A scan's beam tables, set-up exports and path geometry inside a file's configuration:
// the outline and path tables from the law table, the wedge record and the scan area,
// the sample-aligned values, the probe placements, and the path-geometry node's status.

#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/partvaluesource.h"
#include "model/document/tests/documentfixture.h"
#include "model/document/valuerecord.h"
#include "model/state/scanvaluesrecord.h"
#include "param/xmlcontext.h"

#include <QMatrix4x4>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

using namespace documenttest;
using namespace arrayscantest;
using namespace commonscantest;

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// A phased-array scan whose beams leave at given x along given angles (degrees).
class BeamScan : public ScanKindEntry<0>
{
public:
    BeamScan(Param* parent, const QString& name, QVector<QPair<double, double>> beams)
        : ScanKindEntry<0>(parent, name)
        , m_beams(std::move(beams))
    {
        completeConstruction();
    }
    bool computeLawRecords(QVector<LawRecord>& records) const override
    {
        for (const auto& beam : m_beams) {
            LawRecord record;
            record.exitPoint[0] = beam.first;
            record.beamAngle = beam.second;
            const double a = beam.second * degree;
            record.endPoint[0] = beam.first + 1000.0 * std::sin(a);
            record.endPoint[2] = 1000.0 * std::cos(a);
            records.append(record);
        }
        return true;
    }

private:
    QVector<QPair<double, double>> m_beams;
};

BeamScan* addBeamScan(ConfigNode* config, QVector<QPair<double, double>> beams)
{
    ParamSysLocker locker;
    return new BeamScan(config->scans(), QStringLiteral("beams%1").arg(config->scans()->childCount()),
                        std::move(beams));
}

// A path calculator that remembers how it was called.
struct ServiceCall
{
    int calls = 0;
    bool sameRecord = false;
    focal::LawStatus answer{22, 0, 0};

    WedgeContactGeometry::Service service()
    {
        return [this](const ScanDescriptor&, const ProbeSetupRecord& first, const ProbeSetupRecord& second,
                      PathRecord&, bool) {
            ++calls;
            sameRecord = &first == &second;
            return answer;
        };
    }
};

// The set-up the path geometry hands to the calculator, remembered on the way.
struct SetupCapture
{
    focal::LawSetup setup;
    int calls = 0;

    WedgeContactGeometry::Service service()
    {
        return [this](const ScanDescriptor& scan, const ProbeSetupRecord& first, const ProbeSetupRecord& second,
                      PathRecord& record, bool mode) {
            ++calls;
            setup = lawSetupOf(scan);
            return pathGeometryService(scan, first, second, record, mode);
        };
    }
};

// Turns one enumeration text into another language.
class EnumerationTranslator : public QTranslator
{
public:
    EnumerationTranslator(QString source, QString translation)
        : m_source(std::move(source))
        , m_translation(std::move(translation))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (QLatin1String(context) == QLatin1String(enumTranslationContext) && QLatin1String(sourceText) == m_source)
            return m_translation;
        return {};
    }

private:
    QString m_source;
    QString m_translation;
};

void setProbeElements(ScanNode* scan, int count, int first, int last)
{
    ProbeNode* probe = scan->probeRef().typedTarget();
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
    static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(count);
    scan->childAs<IntLeaf>(52)->setValue(first);
    scan->childAs<IntLeaf>(53)->setValue(last);
    scan->childAs<IntLeaf>(54)->setValue(first);
    scan->childAs<IntLeaf>(55)->setValue(last);
}

// The sample plate's set-up, made through the model's own setters: a 25 mm steel plate,
// one 16-element probe of 0.6 mm pitch at 5 MHz and a sweep of all its elements, in
// shear waves through a 36 degree wedge of 2330 m/s with the array's middle 8 mm above
// the part, or in longitudinal waves in contact. A focusing mode of 0 leaves the scan's
// focusing as a new scan has it.
struct PlateSweep
{
    bool onWedge = true;
    double firstAngle = 40.0;
    double lastAngle = 70.0;
    double angleStep = 1.0;
    int focusMode = 0;
    double focalValue = 0.0;
};

constexpr double plateShearVelocity = 3240.0;
constexpr double plateLongitudinalVelocity = 5920.0;
constexpr double plateWedgeVelocity = 2330.0;
// The slope rises towards the back of the wedge, where the beam goes: 4.62 mm under the
// first element puts the middle of the array (5.75 mm up the slope) 8 mm above the part,
// and every element's path enters the part under the wedge.
constexpr double plateWedgeLength = 24.0;
constexpr double plateWedgeHeight = 14.0;
constexpr double plateElementHeight = 4.62;
constexpr double plateArrayHeight = 8.0;

ScanNodeVariantB* addPlateScan(ConfigNode* config, const PlateSweep& sweep)
{
    ParamSysLocker locker(false);
    PartNode* part = config->part();
    part->thickness()->setFromVariant(25.0);
    part->definition(PartDefinitions::LongitudinalVelocity)->setFromVariant(plateLongitudinalVelocity);
    part->definition(PartDefinitions::ShearVelocity)->setFromVariant(plateShearVelocity);
    ProbeNode* probe = replaceWithLinearArray(config);
    if (!probe)
        return nullptr;
    if (sweep.onWedge)
        putOnRotatedWedge(probe, plateWedgeVelocity, plateWedgeLength, plateWedgeHeight, plateElementHeight);
    auto* scan = dynamic_cast<ScanNodeVariantB*>(addCommonScan(config, 0));
    if (!scan)
        return nullptr;
    scan->probeRef().setChildName(probe->objectName());
    scan->ScanNode::child(13)->setFromVariant(sweep.onWedge ? 1 : 0);
    scan->rangeStep.setValue(sweep.angleStep);
    scan->rangeEnd.setValue(sweep.lastAngle);
    scan->rangeStart.setValue(sweep.firstAngle);
    scan->ScanNode::child(52)->setFromVariant(0);
    scan->ScanNode::child(53)->setFromVariant(15);
    if (sweep.focusMode != 0) {
        scan->scanMode.setFromVariant(sweep.focusMode);
        scan->modeValue.setFromVariant(sweep.focalValue);
    }
    ParamSys::commitPending();
    return scan;
}

// Each active element's delay against its own time to the focal point, from the law
// table's points (element centre, entry point, focal point) and the given velocities:
// the latest element fires first (delay 0), the others (latest - own) later, in
// nanoseconds for millimetres and metres per second.
void compareDelays(const focal::LawTable& laws, const hmi::geometry::DelayTable& delays, double partVelocity,
                   double wedgeVelocity)
{
    constexpr double nanoseconds = 1.0e6;
    QCOMPARE(delays.size(), laws.size());
    for (int i = 0; i < laws.size(); ++i) {
        for (int s = 0; s < 2; ++s) {
            const focal::LawSide& side = laws[i].sides[size_t(s)];
            const hmi::geometry::DelayHalf& half = delays[i].halves[size_t(s)];
            QCOMPARE(half.elements.size(), side.elements.size());
            QVector<double> times;
            for (const focal::ElementPath& path : side.elements) {
                QVERIFY(path.active);
                double time = (path.interfacePoint - side.focalPoint).norm() / partVelocity;
                if (wedgeVelocity > 0.0)
                    time += (path.elementCentre - path.interfacePoint).norm() / wedgeVelocity;
                times.append(time * nanoseconds);
            }
            const double latest = *std::max_element(times.cbegin(), times.cend());
            for (int e = 0; e < times.size(); ++e) {
                QVERIFY(half.elements[e].active);
                const double expected = std::round(latest - times[e]);
                QVERIFY2(qAbs(half.elements[e].delay - expected) <= 1.0,
                         qPrintable(QStringLiteral("law %1, side %2, element %3: %4 against %5")
                                        .arg(i)
                                        .arg(s)
                                        .arg(e)
                                        .arg(half.elements[e].delay)
                                        .arg(expected)));
            }
            const int latestElement = int(std::max_element(times.cbegin(), times.cend()) - times.cbegin());
            QCOMPARE(half.elements[latestElement].delay, 0);
        }
    }
}

} // namespace

class TestScanPaths : public Fixture
{
    Q_OBJECT

private slots:
    void outlinesFollowTheLawTable()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{0.0, 40.0}, {2.0, 45.0}, {6.0, 60.0}});
        ParamSysLocker locker(false);
        scan->ScanNode::rangeStart().setValue(5.0);
        ParamSys::commitPending();
        BeamOutlineTable& table = scan->beamTable();
        table.refresh();
        QVERIFY(!table.isDirty());
        const QVector<BeamOutlineRecord> records = table.first();
        const QVector<BeamOutlineRecord> expected =
            beamOutlines(scan->lawTable().records(), 5.0, scan->childAs<DerivedLeaf<double>>(35)->value(), 0.5);
        QCOMPARE(records.size(), 3);
        for (int i = 0; i < 3; ++i)
            for (int field = 0; field < BeamOutlineRecord::FieldCount; ++field)
                QCOMPARE(records[i].values[field], expected[i].values[field]);
    }

    // One beam: its boundaries half a step to each side, or half the encoder's offset
    // while the encoder's mode is 2.
    void oneBeamTakesItsWidthFromTheEncoder()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{3.0, 30.0}});
        ParamSysLocker locker(false);
        BeamOutlineTable& table = scan->beamTable();
        table.refresh();
        QCOMPARE(table.first().size(), 1);
        QCOMPARE(table.first()[0].values[BeamOutlineRecord::Boundary1X], 2.5);
        QCOMPARE(table.first()[0].values[BeamOutlineRecord::Boundary2X], 3.5);
        config->encoderSetup()->mode()->setValue(EncoderModeEnum(2));
        config->encoderSetup()->offsetY()->setValue(8.0);
        ParamSys::commitPending();
        table.refresh();
        QCOMPARE(table.first()[0].values[BeamOutlineRecord::Boundary1X], -1.0);
        QCOMPARE(table.first()[0].values[BeamOutlineRecord::Boundary2X], 7.0);
    }

    // Without law records the tables are empty and not computed (they stay due), yet
    // valid: a scan added while the configuration is validated stays.
    void noLawsNoTables()
    {
        ConfigNode* config = addFile()->config();
        {
            ParamSysLocker locker(false);
            config->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            addBeamScan(config, {});
        }
        QCOMPARE(config->scans()->elementCount(), 2);
        auto* scan = dynamic_cast<BeamScan*>(config->scans()->children().last());
        QVERIFY(scan);
        ParamSysLocker locker(false);
        for (int number : {60, 63, 64, 65}) {
            auto* table = dynamic_cast<DerivedParam*>(scan->ScanNode::child(number));
            QString message = QStringLiteral("");
            QVERIFY2(table->validate(message), qPrintable(message));
            table->refresh();
            QVERIFY2(table->isDirty(), qPrintable(table->objectName()));
        }
        QVERIFY(scan->beamTable().first().isEmpty());
        QVERIFY(scan->childAs<BeamPathTable>(64)->first().isEmpty());
    }

    // The first probe's beam goes down to the back wall at x0 + T tan a and back up.
    void beamPathReflectsAtTheBackWall()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{5.0, 30.0}});
        ParamSysLocker locker(false);
        config->part()->thickness()->setValue(20.0);
        scan->ScanNode::range().setValue(60.0);
        ParamSys::commitPending();
        const double thickness = config->part()->thickness()->value();
        auto* paths = scan->childAs<BeamPathTable>(64);
        paths->refresh();
        QVERIFY(!paths->isDirty());
        QCOMPARE(paths->first().size(), 1);
        const QVector<double> points = paths->first()[0];
        QVERIFY(points.size() >= 9);
        QVERIFY(qAbs(points[3] - (5.0 + thickness * std::tan(30.0 * degree))) < 1e-3);
        QVERIFY(qAbs(points[5] - thickness) < 1e-3);
        QVERIFY(qAbs(points[8]) < 1e-3);
    }

    // A frame tilted by 20 degrees: the beam straight down the scan's z meets the part's
    // back wall (depth T in the part) at T / cos 20 along itself, and comes back in the
    // scan's coordinates.
    void beamPathThroughAPlacedPart()
    {
        const double from[3] = {0.0, 0.0, 0.0};
        const double to[3] = {0.0, 0.0, 100.0};
        const double thickness = 10.0;
        QMatrix4x4 tilt;
        tilt.rotate(20.0f, 0.0f, 1.0f, 0.0f);
        const QVector<double> points = beamPath(from, to, thickness, 100.0, tilt);
        QVERIFY(points.size() >= 6);
        QVERIFY(qAbs(points[0]) < 1e-4 && qAbs(points[2]) < 1e-4);
        const QVector3D hit = tilt.map(QVector3D(float(points[3]), float(points[4]), float(points[5])));
        QVERIFY2(qAbs(hit.z() - thickness) < 1e-3, qPrintable(QString::number(hit.z())));
        QVERIFY(qAbs(points[5] - thickness / std::cos(20.0 * degree)) < 1e-3);
        QVERIFY(qAbs(points[3]) < 1e-3);
        // Without the frame the same beam meets the wall at T.
        const QVector<double> straight = beamPath(from, to, thickness, 100.0);
        QVERIFY(qAbs(straight[5] - thickness) < 1e-3);
    }

    // A budget that is no number, or negative, gives no path: no point off the beam, none
    // above the front wall.
    void beamPathNeedsABudget_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<bool>("traced");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("negative") << -30.0 << false;
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("positive") << 30.0 << true;
    }
    void beamPathNeedsABudget()
    {
        QFETCH(double, budget);
        QFETCH(bool, traced);
        const double from[3] = {0.0, 0.0, 0.0};
        const double to[3] = {10.0, 0.0, 10.0};
        const QVector<double> points = beamPath(from, to, 20.0, budget);
        QCOMPARE(!points.isEmpty(), traced);
        for (int i = 0; i < points.size(); ++i) {
            QVERIFY2(std::isfinite(points[i]), qPrintable(QString::number(i)));
            if (i % 3 == 2)
                QVERIFY2(points[i] >= -1e-4, qPrintable(QString::number(points[i])));
        }
    }

    // The paths follow the frame that places the scan in the part.
    void beamPathsFollowThePlacement()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{5.0, 30.0}});
        ParamSysLocker locker(false);
        auto* paths = scan->childAs<BeamPathTable>(64);
        QCOMPARE(BeamPathTable::sceneFrameOf(*scan), config->encoderSetup()->placement());
        paths->refresh();
        QVERIFY(!paths->isDirty());
        config->encoderSetup()->rotation()->setValue(30.0);
        QVERIFY(paths->isDirty());
        paths->refresh();
        // A plate is the same plate turned about its normal.
        QVERIFY(qAbs(paths->first()[0][3] - (5.0 + config->part()->thickness()->value() * std::tan(30.0 * degree)))
                < 1e-3);
        ParamSys::discardPending();
    }

    // The scan area asks the scan for its wedge record and holds one record per law.
    void scanAreaAndAlignedValues()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{0.0, 45.0}, {1.0, 50.0}});
        ParamSysLocker locker(false);
        WedgeNode* wedge = scan->probeRef().typedTarget()->wedge();
        using ModeValue = std::decay_t<decltype(wedge->wedgeMode.value())>;
        // A new mode brings a wedge of its class.
        wedge->wedgeMode.setValue(ModeValue(1));
        ParamSys::commitPending();
        wedge = scan->probeRef().typedTarget()->wedge();
        QCOMPARE(int(wedge->wedgeMode.value()), 1);
        auto* area = scan->childAs<ScanAreaTable>(60);
        area->refresh();
        QVERIFY(!area->isDirty());
        QCOMPARE(area->first().size(), 2);
        const WedgeSetupRecord record = area->wedgeRecord();
        QCOMPARE(record.partValue, scan->velocity().value());
        QVERIFY(record.firstModeSet);
        QCOMPARE(record.firstWedgeValue, wedge->height.value());
        QString message = QStringLiteral("");
        QVERIFY(area->validate(message));
    }

    // The values computed from the scan's children, against their closed forms.
    void scanBoundValues()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {{0.0, 0.0}, {4.0, 0.0}});
        ParamSysLocker locker(false);
        scan->ScanNode::range().setValue(80.0);
        ParamSys::commitPending();
        const auto value = [scan](int number) { return scan->childAs<DerivedLeaf<double>>(number)->value(); };
        const double s = dynamic_cast<DoubleLeaf*>(scan->ScanNode::child(34))->value();
        const auto& ratio = *scan->childAs<ScanRateRatioLeaf>(RateRatioChild);
        QCOMPARE(ratio.value(), (s / value(14)) * 1000.0 / (1000.0 / value(80)));
        const auto& reciprocal = *scan->childAs<RoundedReciprocalLeaf>(ReciprocalChild);
        const double exact = 1.0 / ((2.0 * value(14) * value(35)) / 1000.0);
        QCOMPARE(reciprocal.value(), reciprocal.rounded(exact));
        const double step = std::pow(10.0, -reciprocal.decimals());
        QVERIFY(qAbs(reciprocal.value() - exact) <= 0.5 * step + 1e-15);
        QCOMPARE(reciprocal.rounded(-2.6 * step), -3.0 * step);

        // One footprint per beam, between its boundaries; N points along each beam.
        auto& footprints = *scan->childAs<LawFootprintList>(FootprintsChild);
        footprints.refresh();
        QCOMPARE(footprints.first().size(), 2);
        const Quad2D quad = footprints.first()[1];
        QVERIFY(qAbs(quad[0].x() - 2.0) < 1e-9 && qAbs(quad[2].x() - 6.0) < 1e-9);
        QVERIFY(qAbs(quad[1].y() - value(35)) < 1e-9);
        auto& points = *scan->childAs<LawSamplePointList>(SamplePointsChild);
        points.refresh();
        const int count = dynamic_cast<IntLeaf*>(scan->ScanNode::child(49))->value();
        QCOMPARE(points.first().size(), count > 0 ? 2 * count : 0);
    }

    // The entry forwards to its scan; a wedge without a mode leaves its value alone.
    void wedgeModesThroughTheEntry()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {});
        ParamSysLocker locker(false);
        WedgeSetupRecord record;
        record.firstWedgeValue = -7.0;
        record.secondWedgeValue = -8.0;
        QVERIFY(scan->FamilyOneScanEntry::exportWedgeModes(record));
        WedgeNode* wedge = scan->probeRef().typedTarget()->wedge();
        const bool modeSet = int(wedge->wedgeMode.value()) != 0;
        QCOMPARE(record.firstModeSet, modeSet);
        QCOMPARE(record.secondModeSet, modeSet);
        QCOMPARE(record.firstWedgeValue, modeSet ? wedge->height.value() : -7.0);
        QCOMPARE(record.partValue, scan->velocity().value());
    }

    void areaCountCheck()
    {
        QString none;
        QVERIFY(scanAreaCountMatches(3, 3, none));
        QVERIFY(!scanAreaCountMatches(2, 3, none));
        QVERIFY(none.isNull());
        QString message = QStringLiteral("");
        QVERIFY(!scanAreaCountMatches(2, 3, message));
        QVERIFY(message.contains(QLatin1String("2")) && message.contains(QLatin1String("3")));
    }

    void probePlacements()
    {
        ConfigNode* config = addFile()->config();
        BeamScan* scan = addBeamScan(config, {});
        ParamSysLocker locker(false);
        ProbePlacementNode* placement = scan->probeRef().typedTarget()->beam();
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        first.placement.angles = {5.0, 6.0, 7.0};
        scan->exportProbePlacements(first, second);
        QCOMPARE(first.placement.angles[0], 0.0);
        QCOMPARE(first.placement.angles[1], 0.0);
        QVERIFY(qAbs(first.placement.angles[2] - (270.0 - placement->skew.value()) * degree) < 1e-12);
        QCOMPARE(first.placement.position[0], -placement->positionX.value());
        QCOMPARE(first.placement.position[1], -placement->positionY.value());
        QCOMPARE(first.placement.position[2], placement->positionZ.value());
        QCOMPARE(second.placement.angles, first.placement.angles);
    }

    // A scan that cannot fill its set-up: (26, 0, 0) and no calculator call.
    void geometryWithoutInput()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        ProbeNode* probe = scan->probeRef().typedTarget();
        const int limit = scan->firstScanLimit();
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(limit + 1);
        scan->childAs<IntLeaf>(52)->setValue(0);
        scan->childAs<ElementIndexLeaf>(53)->setValue(limit);
        QVERIFY(!scan->childAs<IntLeaf>(53)->isValid());
        WedgeContactGeometry geometry(nullptr, QStringLiteral("geometry"), scan);
        ServiceCall call;
        geometry.setService(call.service());
        QCOMPARE(geometry.status(), (focal::LawStatus{26, 0, 0}));
        QCOMPARE(call.calls, 0);
        QVERIFY(geometry.isDirty());
        ParamSys::discardPending();
    }

    // Both references name one probe: its record goes to the calculator twice, and the
    // status is the calculator's.
    void geometryOfOneProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        QVERIFY(scan->sameProbeReferences());
        WedgeContactGeometry geometry(nullptr, QStringLiteral("geometry"), scan);
        ServiceCall call;
        call.answer = {12, 1, 0};
        geometry.setService(call.service());
        QCOMPARE(geometry.status(), (focal::LawStatus{12, 1, 0}));
        QCOMPARE(call.calls, 1);
        QVERIFY(call.sameRecord);
        QVERIFY(!geometry.isDirty());
    }

    // Every scan keeps its path geometry below its path node; the stored form does not
    // change, and a computation that fails refuses no change of the scan.
    void pathGeometryIsTheScansChild_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("validated");
        QTest::newRow("kind 0, validated") << 0 << true;
        QTest::newRow("kind 2") << 2 << false;
        QTest::newRow("kind 3") << 3 << false;
    }
    void pathGeometryIsTheScansChild()
    {
        QFETCH(int, kind);
        QFETCH(bool, validated);
        ConfigNode* config = addFile()->config();
        const int before = config->scans()->elementCount();
        {
            ParamSysLocker locker;
            if (validated)
                config->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
        }
        QCOMPARE(config->scans()->elementCount(), before + 1);
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().last());
        QVERIFY(scan);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        QCOMPARE(geometry->parentParam(), scan->child(86));
        QCOMPARE(ensurePathGeometry(*scan), geometry);
        ServiceCall call;
        call.answer = {22, 0, 0};
        geometry->setService(call.service());
        QString message = QStringLiteral("");
        QCOMPARE(geometry->checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        QString none;
        QVERIFY(geometry->validate(none));
        // Nothing of it is stored.
        XmlContext context(scan->probeRef().parentParam(), XmlContext::Persistent);
        QVERIFY(context.document().elementsByTagName(QLatin1String(pathGeometryName)).isEmpty());
    }

    // The scan's sweep and stepping values reach the calculator: its law count and focal
    // values come from them.
    void lawSetupFromTheScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("aperture");
        QTest::addColumn<bool>("halfStep");
        QTest::addColumn<int>("laws");
        QTest::newRow("sweep -0.5..0.5 by 0.01") << 0 << 0 << false << 101;
        QTest::newRow("stepping, aperture 16") << 1 << 16 << false << 49;
        QTest::newRow("stepping, half steps") << 1 << 16 << true << 98;
    }
    void lawSetupFromTheScan()
    {
        QFETCH(int, kind);
        QFETCH(int, aperture);
        QFETCH(bool, halfStep);
        QFETCH(int, laws);
        ScanDescriptor scan;
        scan.kind = kind;
        scan.mode = 1;
        scan.first = 40.0;
        scan.second = 25.0;
        scan.elements = {0, 63, 0, 63};
        scan.convertedValueFirst = -0.5;
        scan.convertedValueSecond = 0.5;
        scan.convertedStep = 0.01;
        scan.count = aperture;
        scan.countedFlag = halfStep;
        const focal::LawSetup setup = lawSetupOf(scan);
        QCOMPARE(focal::lawCount(setup), laws);
        QCOMPARE(setup.apertureSize, aperture);
        QCOMPARE(setup.halfStep, halfStep);
        QCOMPARE(setup.angleStart, -0.5);
        QCOMPARE(setup.angleEnd, 0.5);
        QCOMPARE(setup.focalValue, 40.0);
        QCOMPARE(setup.secondFocalValue, 25.0);
    }


    // A scan set up through its own leaves: the sweep's range and step in degrees, the
    // stepping's steering angle, aperture and half steps reach the calculator in
    // radians, with the law count and the laws' angles they give.
    void sweepAndSteppingFromTheScansLeaves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("aperture");
        QTest::addColumn<bool>("halfStep");
        QTest::addColumn<int>("laws");
        QTest::newRow("sweep -30 to 30 by 1, sound path") << 0 << 1 << -30.0 << 30.0 << 1.0 << 0 << false << 61;
        QTest::newRow("sweep 40 to 70 by 0.5, true depth") << 0 << 2 << 40.0 << 70.0 << 0.5 << 0 << false << 61;
        QTest::newRow("sweep 35 to 36 by 0.25, projection") << 0 << 3 << 35.0 << 36.0 << 0.25 << 0 << false << 5;
        QTest::newRow("stepping at 45, aperture 4") << 1 << 2 << 45.0 << 45.0 << 0.0 << 4 << false << 5;
        QTest::newRow("stepping at -20, aperture 2, half steps") << 1 << 2 << -20.0 << -20.0 << 0.0 << 2 << true << 14;
    }
    void sweepAndSteppingFromTheScansLeaves()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, step);
        QFETCH(int, aperture);
        QFETCH(bool, halfStep);
        QFETCH(int, laws);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, kind);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        setProbeElements(scan, 16, 0, 7);
        scan->scanMode.setValue(ScanModeLeaf::Mode(mode));
        QCOMPARE(int(scan->scanMode.value()), mode);
        scan->modeValue.setValue(30.0);
        if (auto* sweep = dynamic_cast<ScanNodeVariantB*>(scan)) {
            sweep->rangeStep.setValue(step);
            sweep->rangeStart.setValue(start);
            sweep->rangeEnd.setValue(end);
        } else {
            auto* stepping = dynamic_cast<ScanNodeVariantA*>(scan);
            QVERIFY(stepping);
            stepping->countSelector().setValue(ScanPresetEnum(aperture));
            stepping->countedValue.setValue(start);
            stepping->countedOption.setValue(halfStep);
        }
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        SetupCapture capture;
        geometry->setService(capture.service());
        const focal::LawStatus status = geometry->status();
        QCOMPARE(capture.calls, 1);
        const focal::LawSetup& setup = capture.setup;
        QCOMPARE(setup.scanKind, kind);
        QCOMPARE(setup.focusMode, mode);
        QCOMPARE(focal::lawCount(setup), laws);
        QVERIFY(qAbs(setup.angleStart - start * degree) < 1e-12);
        QVERIFY(qAbs(setup.angleEnd - end * degree) < 1e-12);
        if (kind == 0)
            QVERIFY(qAbs(setup.angleStep - step * degree) < 1e-12);
        else
            QCOMPARE(setup.apertureSize, aperture);
        QCOMPARE(setup.halfStep, halfStep);
        QCOMPARE(setup.focalValue, 30.0);
        // The scan's probe takes the laws, each at the angle the scan asked for.
        QCOMPARE(status, (focal::LawStatus{focal::Success, 0, 0}));
        const focal::LawTable table = geometry->record()->laws;
        QCOMPARE(table.size(), laws);
        for (int i = 0; i < table.size(); ++i) {
            const double expected = (start + (kind == 0 ? i * step : 0.0)) * degree;
            QVERIFY2(qAbs(table[i].sides[1].steeringAngle - expected) < 1e-9, qPrintable(QString::number(i)));
        }

        // The geometry follows the scan: a new focal value, a longer sweep or a new
        // steering angle is computed again.
        scan->modeValue.setValue(31.0);
        if (auto* sweep = dynamic_cast<ScanNodeVariantB*>(scan))
            sweep->rangeEnd.setValue(end + 2 * step);
        else
            dynamic_cast<ScanNodeVariantA*>(scan)->countedValue.setValue(start + 5.0);
        QCOMPARE(geometry->status().code, int(focal::Success));
        QCOMPARE(capture.calls, 2);
        QCOMPARE(capture.setup.focalValue, 31.0);
        QCOMPARE(geometry->record()->laws.size(), kind == 0 ? laws + 2 : laws);
        if (kind == 1)
            QVERIFY(qAbs(geometry->record()->laws[0].sides[1].steeringAngle - (start + 5.0) * degree) < 1e-9);
        ParamSys::discardPending();
    }

    // The stepping scan's two options make its pair one tandem pair, with aligned focal
    // points; without the second probe they do not apply.
    void tandemFromTheSteppingScan()
    {
        ConfigNode* config = addFile()->config();
        auto* stepping = dynamic_cast<ScanNodeVariantA*>(addCommonScan(config, 1));
        QVERIFY(stepping);
        // A linear array pairs with a dual-row array.
        ProbeNode* second = scantest::addProbe(config, DualRowArrayProbe::storedClassName);
        ParamSysLocker locker(false);
        stepping->modeFlag().setValue(true);
        stepping->secondProbeRef().setChildName(second->objectName());
        QCOMPARE(stepping->secondProbeRef().target(), second);
        QVERIFY(stepping->gateApplies());
        WedgeContactGeometry* geometry = pathGeometryOf(*stepping);
        SetupCapture capture;
        geometry->setService(capture.service());
        // (calculator calls, tandem, aligned) after the options are set.
        const auto setupWith = [&](bool primary, bool secondary) {
            stepping->primaryOption.setValue(primary);
            stepping->secondaryOption.setValue(secondary);
            capture.calls = 0;
            geometry->setService(capture.service());
            geometry->status();
            return std::make_tuple(capture.calls, capture.setup.tandemMode, capture.setup.alignFocalPoints);
        };
        QCOMPARE(setupWith(false, false), std::make_tuple(1, false, false));
        QCOMPARE(setupWith(true, false), std::make_tuple(1, true, false));
        QCOMPARE(setupWith(true, true), std::make_tuple(1, true, true));
        // Without the second probe the options do not apply.
        stepping->modeFlag().setValue(false);
        QVERIFY(!stepping->gateApplies());
        QCOMPARE(setupWith(true, true), std::make_tuple(1, false, false));
        ParamSys::discardPending();
    }

    // The curved-part mode of a range scan that follows its table: the calculator works
    // in the pipe's cross-section, on the arc block the scan fills; any other mode does
    // not.
    void sectionModeFromTheCurvedRangeScan_data()
    {
        QTest::addColumn<double>("arcStep");
        QTest::addColumn<int>("wallPoints");
        QTest::newRow("arc step 1 on a wall of 10") << 1.0 << 11;
        QTest::newRow("arc step 2.5 on a wall of 10") << 2.5 << 5;
    }
    void sectionModeFromTheCurvedRangeScan()
    {
        QFETCH(double, arcStep);
        QFETCH(int, wallPoints);
        ConfigNode* config = addFile()->config();
        TestScan<0>* scan = addTestScan<0>(config, 3, true);
        ParamSysLocker locker(false);
        PartNode* part = config->part();
        part->shape()->setValue(PartEnum(1));
        part->thickness()->setValue(10.0);
        QVERIFY(scan->partValueIs1or2());
        scan->childAs<BoolValueLeaf>(32)->setValue(true);
        QVERIFY(scan->isTableDriven());
        scan->scanMode.setValue(ScanModeLeaf::Mode(rangescan::curvedCode));
        QCOMPARE(scan->commonCode(), rangescan::curvedCode);
        scan->arcStep.setValue(arcStep);
        scan->rangeOffset.setValue(0.5);
        WedgeContactGeometry* geometry = ensurePathGeometry(*scan);
        QVERIFY(geometry);
        SetupCapture capture;
        geometry->setService(capture.service());
        geometry->status();
        QCOMPARE(capture.calls, 1);
        const focal::LawSetup& setup = capture.setup;
        QVERIFY(setup.sectionMode);
        QCOMPARE(setup.outerRadius, part->radius()->value());
        QCOMPARE(setup.wallThickness, 10.0);
        QCOMPARE(setup.sectionDepthCount, wallPoints);
        QVERIFY(setup.sectionArcCount > 0);
        QCOMPARE(setup.sectionPitch, arcStep);
        QVERIFY(setup.arcOffset > 0 && setup.arcWidth > 0);
        QCOMPARE(setup.sectionStep, 0.5);
        QCOMPARE(focal::lawCount(setup), 2 * (wallPoints + setup.sectionArcCount));

        // Another mode of the same scan is no section.
        scan->scanMode.setValue(ScanModeLeaf::Mode(1));
        geometry->setService(capture.service());
        geometry->status();
        QCOMPARE(capture.calls, 2);
        QVERIFY(!capture.setup.sectionMode);
        QCOMPARE(capture.setup.sectionDepthCount, 0);
        ParamSys::discardPending();
    }

    // A projection sweep through 0 degrees: the node's check refuses it with the status's
    // enumeration text, translated.
    void projectionSweepThroughZero()
    {
        ConfigNode* config = addFile()->config();
        auto* scan = dynamic_cast<ScanNodeVariantB*>(addCommonScan(config, 0));
        QVERIFY(scan);
        ParamSysLocker locker(false);
        scan->scanMode.setValue(ScanModeLeaf::Mode(3));
        scan->rangeStep.setValue(1.0);
        scan->rangeStart.setValue(-10.0);
        scan->rangeEnd.setValue(10.0);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        geometry->setService(pathGeometryService);
        QCOMPARE(geometry->status(), (focal::LawStatus{focal::ProjectionAcrossZero, 0, 0}));
        QString message = QStringLiteral("");
        QCOMPARE(geometry->checkRange(message), 0);
        QVERIFY2(message.contains(QLatin1String("ProjectionAcrossZero")), qPrintable(message));

        EnumerationTranslator translator(QStringLiteral("ProjectionAcrossZero"),
                                         QStringLiteral("projection sweep crosses 0 degrees"));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        message = QStringLiteral("");
        const int answer = geometry->checkRange(message);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(answer, 0);
        QVERIFY2(message.contains(QLatin1String("projection sweep crosses 0 degrees")), qPrintable(message));
        ParamSys::discardPending();
    }

    // The sample plate's sweep is computed: 31 laws from 40 to 70 degrees, each with the
    // delays of its 16 elements, as a new scan focuses it and focused at a 30 mm sound path.
    void samplePlateSweep_data()
    {
        QTest::addColumn<int>("focusMode");
        QTest::addColumn<double>("focalValue");
        QTest::newRow("focusing of a new scan") << 0 << 0.0;
        QTest::newRow("sound path 30 mm") << 1 << 30.0;
    }
    void samplePlateSweep()
    {
        QFETCH(int, focusMode);
        QFETCH(double, focalValue);
        ConfigNode* config = addFile()->config();
        PlateSweep sweep;
        sweep.focusMode = focusMode;
        sweep.focalValue = focalValue;
        ScanNodeVariantB* scan = addPlateScan(config, sweep);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        const focal::LawStatus status = geometry->status();
        QVERIFY2(status == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(status)));
        const PathRecord record = geometry->record();
        QCOMPARE(record->laws.size(), 31);
        QCOMPARE(record->delays.size(), 31);
        // The whole array fires: its middle is every law's aperture centre.
        QVERIFY(qAbs(-record->laws[0].sides[1].apertureCentre.z() - plateArrayHeight) < 0.01);
        for (int i = 0; i < record->laws.size(); ++i) {
            if (focusMode != 0)
                QVERIFY2(qAbs(record->laws[i].sides[1].refractedAngleDeg - (40.0 + i)) < 1e-6, qPrintable(QString::number(i)));
            for (const hmi::geometry::DelayHalf& half : record->delays[i].halves) {
                QVERIFY(std::isfinite(half.wedgeTime) && std::isfinite(half.partTime));
                QCOMPARE(half.elements.size(), 16);
                int earliest = std::numeric_limits<int>::max();
                for (const hmi::geometry::DelayEntry& entry : half.elements) {
                    QVERIFY(entry.active);
                    QVERIFY(entry.delay >= 0);
                    earliest = qMin(earliest, int(entry.delay));
                }
                QCOMPARE(earliest, 0);
            }
        }
    }

    // The depth readouts of a beam in a curved wall: the part source of beam 1 of the
    // sample plate's sweep, on a part of 200 mm diameter with a 20 mm wall, converts
    // depths along that beam's refracted angle into sound paths in the wall.
    void partSourceOfABeam()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ScanNodeVariantB* scan = addPlateScan(config, {true, 40.0, 70.0, 1.0, 1, 30.0});
        QVERIFY(scan);
        ParamSysLocker locker(false);
        PartNode* part = config->part();
        part->definition(PartDefinitions::Diameter)->setFromVariant(200.0);
        part->thickness()->setValue(20.0);
        ParamSys::commitPending();
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(geometry);
        const focal::LawStatus status = geometry->status();
        QVERIFY2(status == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(status)));
        const PathRecord record = geometry->record();
        QVERIFY(record->laws.size() > 1);

        ScanValuesRecord* values = ScanValuesRecord::attach(scan);
        values->doubleMember(ScanValuesRecord::PathOrigin).setValue(0.0);
        // A pulse-echo axis 100 mm wide there and back: 50 mm one way.
        values->doubleMember(ScanValuesRecord::PathStep).setValue(100.0);
        values->intMember(ScanValuesRecord::StepCount).setValue(100);
        const QString fileId = file->objectName();
        const QString scanId = scan->entry()->objectName();
        ValueRecordPtr readout = makeValueRecord();
        readout->setPartSource(1.5, 2.5, fileId, scanId, 1);
        QVERIFY(readout->isPart());
        QCOMPARE(readout->partSourceValue1(), 20.0);
        QCOMPARE(readout->partSourceValue2(), 100.0);
        const double angle = record->laws[1].sides[1].refractedAngle;
        QVERIFY(qAbs(angle * 180.0 / M_PI - 41.0) < 1e-6);
        QCOMPARE(readout->partSourceValue3(), angle);
        QCOMPARE(readout->valueAt(3.0), 0.0);
        // The sample axis from 0 to its last sample at 49.5.
        QCOMPARE(readout->valueAt2(49.5), 1.0);
        const hmi::geometry::PipeWallPath wall(20.0, 100.0, angle, 1.5, 2.5, Vector2(0, 0), Vector2(1, 49.5));
        QVector<double> expected = wall.depthsToPaths({0.0, 5.0, 10.0, 5.0});
        wall.unfold(expected);
        QCOMPARE(readout->sourceList({0.0, 5.0, 10.0, 5.0}), expected);
        // Down to 10 mm and back up to 5 mm: the path keeps growing.
        QVERIFY(expected[1] > 5.0 && expected[2] > expected[1] && expected[3] > expected[2]);

        // A beam the scan has not computed leaves the record's source alone.
        const QSharedPointer<ValueSource> kept = readout->source();
        QVERIFY_EXCEPTION_THROWN(readout->setPartSource(0, 0, fileId, scanId, record->laws.size()), Exception);
        QCOMPARE(readout->source(), kept);
    }

    // The delays are the laws' own: from each element's path to the focal point, through
    // the wedge at its velocity and in the part at the scan's.
    void delaysFollowTheLaws_data()
    {
        QTest::addColumn<bool>("onWedge");
        QTest::addColumn<double>("firstAngle");
        QTest::addColumn<double>("lastAngle");
        QTest::addColumn<double>("partVelocity");
        QTest::addColumn<double>("wedgeVelocity");
        QTest::newRow("wedge, shear 40..70") << true << 40.0 << 70.0 << plateShearVelocity << plateWedgeVelocity;
        QTest::newRow("contact, longitudinal -30..30") << false << -30.0 << 30.0 << plateLongitudinalVelocity << 0.0;
    }
    void delaysFollowTheLaws()
    {
        QFETCH(bool, onWedge);
        QFETCH(double, firstAngle);
        QFETCH(double, lastAngle);
        QFETCH(double, partVelocity);
        QFETCH(double, wedgeVelocity);
        ConfigNode* config = addFile()->config();
        ScanNodeVariantB* scan = addPlateScan(config, {onWedge, firstAngle, lastAngle, 5.0, 1, 30.0});
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        const focal::LawStatus status = geometry->status();
        QVERIFY2(status == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(status)));
        const PathRecord record = geometry->record();
        QVERIFY(!record->laws.isEmpty());
        compareDelays(record->laws, record->delays, partVelocity, wedgeVelocity);
    }

    // A new wedge velocity, or a wedge without a mode (the probe in contact), gives new
    // laws and their delays.
    void delaysFollowTheWedge_data()
    {
        QTest::addColumn<int>("wedgeMode");
        QTest::addColumn<double>("wedgeVelocity");
        QTest::newRow("wedge of 2700 m/s") << 1 << 2700.0;
        QTest::newRow("wedge without a mode") << 0 << 0.0;
    }
    void delaysFollowTheWedge()
    {
        QFETCH(int, wedgeMode);
        QFETCH(double, wedgeVelocity);
        ConfigNode* config = addFile()->config();
        ScanNodeVariantB* scan = addPlateScan(config, {true, 40.0, 70.0, 5.0, 1, 30.0});
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        const PathRecord before = geometry->record();
        QVERIFY(!before->delays.isEmpty());
        ProbeNode* probe = scan->probeRef().typedTarget();
        if (wedgeMode == 1) {
            probe->wedge()->velocity.setFromVariant(wedgeVelocity);
        } else {
            WedgeList* wedges = probe->wedgeList();
            wedges->changeElementType(wedges->first(), ProbeSizedWedge::staticClassName());
            QCOMPARE(int(probe->wedge()->wedgeMode.value()), wedgeMode);
        }
        ParamSys::commitPending();
        const focal::LawStatus status = geometry->status();
        QVERIFY2(status == (focal::LawStatus{0, 0, 0}), qPrintable(statusText(status)));
        const PathRecord after = geometry->record();
        QVERIFY(after->delays[0].halves[1].elements[0].delay != before->delays[0].halves[1].elements[0].delay);
        compareDelays(after->laws, after->delays, plateShearVelocity, wedgeVelocity);
    }

    // The scan's delay settings come from its velocity and its probes' wedges; a scan
    // whose probe is gone gives none.
    void delaySettingsOfTheScan_data()
    {
        QTest::addColumn<bool>("onWedge");
        QTest::addColumn<double>("partVelocity");
        QTest::addColumn<double>("wedgeVelocity");
        QTest::newRow("wedge") << true << plateShearVelocity << plateWedgeVelocity;
        QTest::newRow("contact") << false << plateLongitudinalVelocity << 0.0;
    }
    void delaySettingsOfTheScan()
    {
        QFETCH(bool, onWedge);
        QFETCH(double, partVelocity);
        QFETCH(double, wedgeVelocity);
        ConfigNode* config = addFile()->config();
        PlateSweep sweep;
        sweep.onWedge = onWedge;
        ScanNodeVariantB* scan = addPlateScan(config, sweep);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        hmi::geometry::DelaySettings settings;
        QVERIFY(scan->delaySettings(settings));
        QCOMPARE(settings.partVelocity, partVelocity);
        QCOMPARE(settings.wedgeSide0, onWedge);
        QCOMPARE(settings.wedgeSide1, onWedge);
        QCOMPARE(settings.wedgeVelocity0, wedgeVelocity);
        QCOMPARE(settings.wedgeVelocity1, wedgeVelocity);
        QVERIFY(settings.lawTimeOffsets.isEmpty());
        config->probes()->removeElement(scan->probeRef().typedTarget());
        ParamSys::commitPending();
        hmi::geometry::DelaySettings none;
        QVERIFY(!scan->delaySettings(none));
        QCOMPARE(none.partVelocity, 0.0);
    }

    // A computation that ends with another status keeps no delays, even where the laws
    // before the failing one were placed.
    void failedComputationHasNoDelays()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeVariantB* scan = addPlateScan(config, {true, 40.0, 70.0, 5.0, 1, 30.0});
        QVERIFY(scan);
        ParamSysLocker locker(false);
        WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        QVERIFY(!geometry->record()->delays.isEmpty());
        // The steeper beams leave the wedge past its back.
        scan->probeRef().typedTarget()->wedge()->length.setFromVariant(10.0);
        ParamSys::commitPending();
        const focal::LawStatus status = geometry->status();
        QCOMPARE(status.code, qint32(focal::ExitOutsideWedge));
        QVERIFY(!geometry->record()->laws.isEmpty());
        QVERIFY(geometry->record()->delays.isEmpty());
    }

    // The check names the status; past the last name, the generic out-of-range text.
    void geometryCheck_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("success") << 0 << 2 << QString();
        QTest::newRow("mode not supported") << 22 << 0 << QStringLiteral("ModeNotSupported");
        QTest::newRow("out of range") << 31 << 0 << QStringLiteral("LawStatusCode::31(BAD)");
    }
    void geometryCheck()
    {
        QFETCH(int, code);
        QFETCH(int, answer);
        QFETCH(QString, text);
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        WedgeContactGeometry geometry(nullptr, QStringLiteral("geometry"), scan);
        ServiceCall call;
        call.answer = {code, 0, 0};
        geometry.setService(call.service());
        QString message = QStringLiteral("");
        QCOMPARE(geometry.checkRange(message), answer);
        if (!text.isNull())
            QVERIFY2(message.contains(text), qPrintable(message));
        QString none;
        QCOMPARE(geometry.checkRange(none), answer);
        QVERIFY(none.isNull());
    }
};

QTEST_MAIN(TestScanPaths)
#include "tst_scanpaths.moc"
