#include "model/config/pathgeometrynode.h"

#include "model/config/partnode.h"
#include "model/config/scannodecommon.h"
#include "model/config/scansetuprecords.h"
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

bool isFinitePoint(const Vector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

Vector3 movedFromAnchor(const Vector3& anchor, const Vector3& point, double length)
{
    return toDouble3(moveTowards(toFloat3(anchor), toFloat3(point), float(length)));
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
    // The sweep and the stepping: the angle range (radians), the aperture with its half
    // steps, and the focal values of the scan's focusing mode.
    setup.angleStart = scan.convertedValueFirst;
    setup.angleEnd = scan.convertedValueSecond;
    setup.angleStep = scan.convertedStep;
    setup.apertureSize = scan.count;
    setup.halfStep = scan.countedFlag;
    setup.focalValue = scan.first;
    setup.secondFocalValue = scan.second;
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

Vector3f moveTowards(const Vector3f& a, const Vector3f& b, float length)
{
    return a + (b - a) * (length / (b - a).norm());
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
    // The velocity in the part, and the probes and wedges the references designate: not
    // sources, so that the computation still runs, and tells why it cannot, while one of
    // them is invalid.
    addDependency(&scan->velocity());
    scan->bindProbeReferences(this, pathGeometryProbePaths());
    if (ConfigNode* config = scan->config()) {
        addSource(config->part()->shape());
        addSource(config->part()->radius());
        addSource(config->part()->thickness());
        addSource(config->inspectionFlag());
    }
}

WedgeContactGeometry::~WedgeContactGeometry()
{
    m_scan->unbindProbeReferences(this);
}

PathRecord WedgeContactGeometry::record() const
{
    ParamSysLocker locker;
    const_cast<WedgeContactGeometry*>(this)->refresh();
    return m_record;
}

focal::LawStatus WedgeContactGeometry::status() const
{
    ParamSysLocker locker;
    const_cast<WedgeContactGeometry*>(this)->refresh();
    return m_status;
}

void WedgeContactGeometry::dependencyChanged(Param* source)
{
    // A change the sources' stamps do not show: computed again all the same.
    if (source != &stamp())
        stamp().markStale();
    DerivedParam::dependencyChanged(source);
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
    try {
        ScanDescriptor scanRecord;
        ProbeSetupRecord first;
        ProbeSetupRecord second;
        ConfigNode* config = m_scan->config();
        if (!config)
            throw ParamNotFoundException(tr("The scan belongs to no configuration."));
        static const PathRecord emptyRecord(new PathRecordData);
        m_record = emptyRecord;
        const bool filled = m_scan->isChildSetValid(scanRecord, first, second, {});
        if (!filled) {
            m_status = {noInputCode, 0, 0};
            return false;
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
                  .arg(lawStatusName(m_status.code));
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
