#include "model/config/pathgeometrynode.h"

#include "geometry/vectorhelpers.h"
#include "model/config/dualprobescan.h"
#include "model/config/partnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scannodecommon.h"
#include "model/config/scansetuprecords.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"

#include <QCoreApplication>

#include <cmath>
#include <stdexcept>

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr double contactHalfTurn = 180.0;
constexpr double contactRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double pathgeometrynodeRadiansPerDegree = contactRadiansPerDegree;

bool isFinitePoint(const Vector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

Vector3 movedFromAnchor(const Vector3& anchor, const Vector3& point, double length)
{
    return toDouble3(hmi::geometry::pointAtDistanceF(toFloat3(anchor), toFloat3(point), float(length)));
}

Vector3 contactVectorOf(const Point3& p)
{
    return {p.x, p.y, p.z};
}

// What the laws are computed from below each probe the scan references: the probe's
// elements and placement, its wedge list (a new wedge mode brings a wedge of its class)
// and what the wedge describes of itself.
const QList<QStringList>& pathGeometryProbePaths()
{
    static const QList<QStringList> paths = [] {
        QList<QStringList> list;
        for (const char* name : {"elementCountTotal", "elementCountPrimary", "elementCountSecondary", "pitchPrimary",
                                 "pitchSecondary", "elementSizePrimary", "elementSizeSecondary", "edgeMarginPrimary",
                                 "edgeMarginSecondary", "frequency", "probeType", "beam"})
            list << QStringList{QString::fromLatin1(name)};
        list << wedgeListPath();
        for (const char* name : {"velocity", "contactShape", "wedgeAngle", "contactRadius", "width",
                                 "length", "height", "elementHeight", "roofAngle", "primaryOffset", "secondaryOffset",
                                 "normalOffset", "referencePoint"})
            list << wedgeChildPath(name);
        return list;
    }();
    return paths;
}

} // namespace

focal::LawSetup lawSetupOf(const ScanDescriptor& scan)
{
    focal::LawSetup setup;
    setup.scanKind = scan.kind;
    setup.focusMode = scan.mode;
    setup.partVelocity = scan.velocity;
    setup.firstElementA = scan.elements[0];
    setup.lastElementA = scan.elements[1];
    setup.firstElementB = scan.elements[2];
    setup.lastElementB = scan.elements[3];
    setup.outerRadius = scan.partRadius;
    setup.wallThickness = scan.partExtent;
    // Every scan class writes its angles in radians: the sweep's range and step (kind
    // 0), the stepping's one steering angle (kind 1), the single beam's refracted angle
    // (kinds 2 and 3). The stepping's aperture and half steps are its count and counted
    // option. The first value is the focusing mode's distance, depth or offset in
    // millimetres; the second the common value's copy, which only the tandem pair reads.
    setup.angleStart = scan.convertedValueFirst;
    setup.angleEnd = scan.convertedValueSecond;
    setup.angleStep = scan.convertedStep;
    setup.apertureSize = scan.count;
    setup.halfStep = scan.countedFlag;
    setup.focalValue = scan.first;
    setup.secondFocalValue = scan.second;
    // The pair of a stepping scan solved together, and its focal points aligned: the
    // flags the path geometry sets from the stepping scan's two options.
    setup.tandemMode = scan.firstFlag;
    setup.alignFocalPoints = scan.firstFlag && scan.secondFlag;
    // The curved-part mode works in the pipe's cross-section, from the arc block the
    // range scan fills: target points along the wall and along the arc to the probe,
    // their arc spacing, the probe's arc position and the wedge's arc, and the offset
    // as the rays' advance.
    setup.sectionMode = scan.mode == rangescan::curvedCode;
    if (setup.sectionMode) {
        setup.sectionDepthCount = scan.arcCountAlong;
        setup.sectionArcCount = scan.arcCountToProbe;
        setup.sectionPitch = scan.arcStepValue;
        setup.arcOffset = scan.probeArcPosition;
        setup.arcWidth = scan.wedgeArcLength;
        setup.sectionStep = scan.offsetValue;
    }
    for (auto& mask : setup.elementMasks)
        mask.set();
    return setup;
}

focal::ProbeSetup probeSetupOf(const ProbeSetupRecord& record)
{
    const ProbeDescription& probe = record.probe;
    const WedgeGeometry& wedge = record.wedge;
    focal::ProbeSetup setup;
    setup.arrayType = probe.elementCountSecondary > 1 ? 1 : 0;
    setup.elementCount = quint32(qMax(0, probe.elementCount));
    setup.elementsPerRow = quint32(qMax(0, probe.elementCountPrimary));
    setup.rowCount = quint32(qMax(0, probe.elementCountSecondary));
    setup.gapX = probe.gapPrimary;
    setup.gapY = probe.gapSecondary;
    setup.elementLengthX = probe.elementSizePrimary;
    setup.elementLengthY = probe.elementSizeSecondary;
    setup.firstElementX = probe.edgeMarginPrimary;
    setup.firstElementY = probe.edgeMarginSecondary;
    setup.frequency = probe.frequency;
    setup.hasWedge = wedge.modeSet;
    setup.surfaceShape = wedge.contactShape;
    setup.wedgeHeight1 = wedge.height;
    setup.wedgeHeight2 = wedge.heightCopy;
    setup.wedgeWidth = wedge.width;
    setup.wedgeLength = wedge.length;
    setup.wedgeAngle = wedge.wedgeAngle;
    setup.roofAngle = wedge.roofAngle;
    setup.gridOffsetX = wedge.primaryOffset;
    setup.gridOffsetY = wedge.secondaryOffset;
    setup.partRadius = wedge.radius;
    setup.wedgeVelocity = wedge.velocity;
    setup.gridOffsetZ = wedge.normalOffset;
    setup.placementAngles = record.placement.angles;
    setup.position = focal::Point(record.placement.position[0], record.placement.position[1],
                                  record.placement.position[2]);
    return setup;
}

focal::LawStatus pathGeometryService(const ScanDescriptor& scan, const ProbeSetupRecord& first,
                                     const ProbeSetupRecord& second, PathRecord& record, bool mode)
{
    const focal::LawSetup setup = lawSetupOf(scan);
    const focal::ProbeSetup a = probeSetupOf(first);
    focal::LawStatus status;
    if (&first == &second) {
        status = focal::computeFocalLaws(setup, a, a, record->laws, mode);
    } else {
        const focal::ProbeSetup b = probeSetupOf(second);
        status = focal::computeFocalLaws(setup, a, b, record->laws, mode);
    }
    if (status.code == focal::Success && !record->laws.isEmpty()) {
        const focal::LawRecord& law = record->laws.first();
        record->contact = {law.sides[0].exitPoint, law.sides[0].apertureCentre, law.sides[1].exitPoint,
                           law.sides[1].apertureCentre};
    }
    return status;
}

QVector<LawRecord> scanLawRecords(const PathRecordData& record)
{
    const auto copyPoint = [](const Vector3& from, double (&to)[3]) {
        for (int k = 0; k < 3; ++k)
            to[k] = from[k];
    };
    const auto firing = [](const focal::LawSide& side) {
        QVector<double> elements;
        elements.reserve(side.elements.size());
        for (const focal::ElementPath& path : side.elements)
            elements << (path.active ? 1.0 : 0.0);
        return elements;
    };
    QVector<LawRecord> records;
    records.reserve(record.laws.size());
    for (const focal::LawRecord& law : record.laws) {
        const focal::LawSide& first = law.sides[0];
        const focal::LawSide& second = law.sides[1];
        LawRecord out;
        copyPoint(first.exitPoint, out.exitPoint);
        copyPoint(second.exitPoint, out.secondPoint);
        copyPoint(first.focalPoint, out.endPoint);
        copyPoint(second.focalPoint, out.alternativeEndPoint);
        out.beamAngle = first.refractedAngleDeg;
        out.position[0] = first.exitPoint.x();
        out.position[1] = first.steeringAngle / pathgeometrynodeRadiansPerDegree;
        out.firstElements = firing(first);
        out.secondElements = firing(second);
        records << out;
    }
    if (records.size() == 1) {
        copyPoint(record.contact.exit1, records[0].exitPoint);
        copyPoint(record.contact.exit2, records[0].secondPoint);
    }
    return records;
}

bool updateContactPoints(const Vector3& p1, const Vector3& p2, double r, double angle1, double angle2,
                         ContactPoints& points)
{
    const double d = (p2 - p1).norm();
    const double half = d * contactChordShare;
    const double beta = std::asin(std::sqrt(r * r - half * half) / r) / contactRadiansPerDegree;
    const double a2 = beta - angle2;
    const double a1 = beta - angle1;
    const double c = contactHalfTurn - a1 - a2;
    const double k = d / std::sin(c * contactRadiansPerDegree);
    const double l1 = k * std::sin(a1 * contactRadiansPerDegree);
    const double l2 = k * std::sin(a2 * contactRadiansPerDegree);
    const Vector3 exit2 = movedFromAnchor(points.anchor2, points.exit2, l2);
    const Vector3 exit1 = movedFromAnchor(points.anchor1, points.exit1, l1);
    // A point that is not finite would reach the views: the calculator's points stay.
    if (!isFinitePoint(exit1) || !isFinitePoint(exit2))
        return false;
    points.exit1 = exit1;
    points.exit2 = exit2;
    return true;
}

// --- the node ---------------------------------------------------------------------------

WedgeContactGeometry::WedgeContactGeometry(Param* parent, const QString& name, ScanNode* scan)
    : DerivedParam(parent, name)
    , m_scan(scan)
    , m_record(new PathRecordData)
    , m_service(pathGeometryService)
{
    ParamSysLocker locker;
    for (int number : {2, 6, 7, 8})
        addSource(scan->child(number));
    followSetupLeaves(scan);
    // The probes and wedges the references designate: followed like the scan's own
    // leaves.
    scan->bindProbeReferences(this, pathGeometryProbePaths());
    if (ConfigNode* config = scan->config()) {
        addSource(config->part()->shape());
        addSource(config->part()->radius());
        addSource(config->part()->thickness());
        addSource(config->inspectionFlag());
    }
    // The scan's laws are these.
    scan->lawTable().addSource(this);
}

WedgeContactGeometry::~WedgeContactGeometry()
{
    m_scan->unbindProbeReferences(this);
}

void WedgeContactGeometry::followSetupLeaves(ScanNode* scan)
{
    // What the scan's set-up record is read from: the sound velocity, the element ranges,
    // the focusing mode and value, and each scan class's sweep, stepping or arc values; a
    // change of any of them changes the laws. They are followed, not sources: one that is
    // invalid must still reach the computation, which answers it with a status, rather
    // than leave the last status standing.
    for (int number : {14, 52, 53, 54, 55})
        if (Param* source = scan->child(number))
            addDependency(source);
    if (auto* common = dynamic_cast<ScanNodeCommon*>(scan)) {
        addDependency(&common->scanMode);
        addDependency(&common->modeValue);
    }
    if (auto* range = dynamic_cast<ScanNodeVariantB*>(scan)) {
        for (Param* source : std::initializer_list<Param*>{&range->rangeStart, &range->rangeEnd, &range->rangeStep,
                                                           &range->rangeOffset, &range->arcStep, scan->child(32)})
            if (source)
                addDependency(source);
    }
    if (auto* stepping = dynamic_cast<ScanNodeVariantA*>(scan)) {
        for (Param* source : std::initializer_list<Param*>{&stepping->countedValue, &stepping->countSelector(),
                                                           &stepping->countedOption, &stepping->mirroredCommonValue,
                                                           &stepping->primaryOption, &stepping->secondaryOption})
            addDependency(source);
    }
}

void WedgeContactGeometry::dependencyChanged(Param* source)
{
    // What the geometry follows (not its sources, which reach it through its stamp)
    // makes it computed again on its next read.
    if (source != &stamp())
        stamp().markStale();
    DerivedParam::dependencyChanged(source);
}

PathRecord WedgeContactGeometry::record() const
{
    ParamSysLocker locker;
    const_cast<WedgeContactGeometry*>(this)->refresh();
    // With a source that is not valid nothing was computed: what the record holds
    // belongs to another set-up.
    if (!sourcesValid()) {
        static const PathRecord none(new PathRecordData);
        return none;
    }
    return m_record;
}

focal::LawStatus WedgeContactGeometry::status() const
{
    ParamSysLocker locker;
    const_cast<WedgeContactGeometry*>(this)->refresh();
    // A source that is not valid (a probe reference the scan refuses, say) gives the
    // scan no set-up to compute from.
    if (!sourcesValid())
        return {noInputCode, 0, 0};
    return m_status;
}

void WedgeContactGeometry::setService(Service service)
{
    ParamSysLocker locker;
    m_service = std::move(service);
    stamp().markStale();
    dependencyChanged(this);
}

bool WedgeContactGeometry::recompute()
{
    ParamSysLocker locker;
    // Asked again while computing (a check of the scan reads its laws): the last result
    // answers, and the computation under way decides.
    if (m_computing)
        return false;
    struct Computing
    {
        bool& flag;
        explicit Computing(bool& f) : flag(f) { flag = true; }
        ~Computing() { flag = false; }
    } computing(m_computing);
    try {
        ScanDescriptor scanRecord;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        ConfigNode* config = m_scan->config();
        if (!config)
            throw ParamNotFoundException(tr("The scan belongs to no configuration."));
        static const PathRecord emptyRecord(new PathRecordData);
        m_record = emptyRecord;
        // A pitch-catch scan measures between its wedges along the beam it refracts into
        // the part; the other scans do not read the beam.
        ScanBeamArgument beam;
        if (const auto* pair = dynamic_cast<const DualProbeScan*>(m_scan))
            pair->refractedBeam(beam);
        const bool filled = m_scan->isChildSetValid(scanRecord, first, second, beam);
        if (!filled) {
            m_status = {noInputCode, 0, 0};
            return false;
        }
        // The stepping scan's chain clears the two flags; its options say whether its
        // pair is solved together, and with aligned focal points.
        if (const auto* stepping = dynamic_cast<const ScanNodeVariantA*>(m_scan)) {
            scanRecord.firstFlag = stepping->gateApplies() && stepping->primaryOption.value();
            scanRecord.secondFlag = scanRecord.firstFlag && stepping->secondaryOption.value();
        }
        PartNode* part = config->part();
        scanRecord.partRadius = part->radius()->value();
        scanRecord.partExtent = part->thickness()->value();
        const bool curved = m_scan->partValueIs1or2();
        const bool correct = m_scan->isKind2() && curved && m_scan->modeFlag().value();
        const bool mode = config->inspectionFlag()->value();
        if (m_scan->sameProbeReferences()) {
            first.placement.clearFrames();
            m_status = m_service(scanRecord, first, first, m_record, mode);
        } else {
            if (!curved || !m_scan->isKind3()) {
                m_scan->exportProbePlacements(first, second);
            } else {
                first.placement.clearFrames();
                second.placement.clearFrames();
            }
            m_status = m_service(scanRecord, first, second, m_record, mode);
        }
        if (correct)
            correctContactPoints();
        if (m_status.code == focal::Success)
            updateDelayLaws();
        return true;
    } catch (const std::logic_error&) {
        m_status = {valueErrorCode, 0, 0};
    } catch (const std::exception&) {
        m_status = {failedCode, 0, 0};
    } catch (...) {
        // Whatever else a computation throws must not reach the event loop.
        m_status = {failedCode, 0, 0};
    }
    return false;
}

void WedgeContactGeometry::updateDelayLaws()
{
    hmi::geometry::DelaySettings settings;
    if (!m_scan->delaySettings(settings))
        return;
    PathRecordData& record = *m_record;
    hmi::geometry::DelayLawJob job(record.laws, record.delays, settings);
    job.run();
}

void WedgeContactGeometry::correctContactPoints()
{
    try {
        WedgeNode* firstWedge = m_scan->probeRef().typedTarget()->wedge();
        WedgeNode* secondWedge = m_scan->secondProbeRef().typedTarget()->wedge();
        const Vector3 p2 = contactVectorOf(secondWedge->referencePointRef.value());
        const Vector3 p1 = contactVectorOf(firstWedge->referencePointRef.value());
        const double r = secondWedge->contactRadius.value();
        ContactPoints points = m_record->contact;
        if (updateContactPoints(p1, p2, r, firstWedge->refractedAngle.value(), secondWedge->refractedAngle.value(),
                                points))
            m_record->contact = points;
    } catch (const std::exception&) {
        // The points keep what the calculator stored.
    }
}

int WedgeContactGeometry::checkRange(QString& message) const
{
    ParamSysLocker locker;
    if (!m_scan->probeRef().validate(message) || !m_scan->secondProbeRef().validate(message))
        return 0;
    if (!DerivedParam::validate(message))
        return 0;
    if (m_status.code == focal::Success)
        return 2;
    if (message.isNull())
        return 0;
    message = QCoreApplication::translate("hmi::model::WedgeContactGeometry", "The sound paths cannot be computed: %1")
                  .arg(param::translatedEnumName(focal::LawStatusCode(m_status.code)));
    return 0;
}

bool WedgeContactGeometry::validate(QString& message) const
{
    return Param::validate(message);
}

WedgeContactGeometry* pathGeometryOf(const ScanNode& scan)
{
    if (Param* pathNode = scan.child(86))
        for (Param* child : pathNode->children())
            if (child->objectName() == QLatin1String(pathGeometryName))
                return dynamic_cast<WedgeContactGeometry*>(child);
    return nullptr;
}

WedgeContactGeometry* ensurePathGeometry(ScanNode& scan)
{
    ParamSysLocker locker;
    if (WedgeContactGeometry* made = pathGeometryOf(scan))
        return made;
    Param* pathNode = scan.child(86);
    return pathNode ? new WedgeContactGeometry(pathNode, QLatin1String(pathGeometryName), &scan) : nullptr;
}

} // namespace hmi::model
