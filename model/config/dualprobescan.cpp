/*
 * Works out the geometry of a two-probe scan from the wedges its probe references lead to, and
 * wires the scan to what it depends on. Wedges are looked up again on each call, so a changed
 * reference takes effect at the next one. The refraction in refractedBeam() supplies the angles
 * that isChildSetValid() writes to the set-up record once the base class has accepted it. Failed
 * lookups throw, while values that give no real angle return false.
 */
#include "model/config/dualprobescan.h"

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanextentnode.h"
#include "model/config/scanvaluegroup.h"
#include "model/config/scanvalueset.h"
#include "model/config/thirdrangenode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/linkedleaf.h"

#include <QtMath>

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

double pointDistance(const Point3& a, const Point3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

Point3 placedReferencePoint(WedgeNode& wedge)
{
    ParamSysLocker locker;
    ProbeNode* probe = wedge.probe();
    ProbePlacementNode* placement = probe ? probe->beam() : nullptr;
    if (!placement)
        throw Exception(wedge.path() + QStringLiteral(": the wedge's probe is not placed"), NotFoundError);
    const Point3 local = wedge.referencePoint.value();
    // QVector3D stores floats, so the result has single precision although Point3 takes doubles.
    QVector3D point(float(local.x), float(local.y), float(local.z));
    point = wedge.referenceFrame.mapLocal(point);
    // The turn must come before the shift. With a quarter turn that takes x to y and a shift of 10
    // along x, (1, 0, 0) becomes (0, 1, 0) and then (10, 1, 0); in the other order it would end at
    // (0, 11, 0).
    point = placement->rotation.mapLocal(point);
    point = placement->translation.mapLocal(point);
    return Point3{point.x(), point.y(), point.z()};
}

WedgeNode* referencedWedge(const ProbeRef& reference)
{
    ParamSysLocker locker;
    // The cast gives null both for an empty reference and for a target that is no probe, so both
    // end in the same exception.
    auto* probe = dynamic_cast<ProbeNode*>(reference.target());
    if (!probe)
        throw Exception(reference.path() + QStringLiteral(": the reference designates no probe"), NotFoundError);
    return probe->wedge();
}

bool realArcSine(double argument, double& angle)
{
    // NaN compares false with 1.0 and would pass the range test alone, hence the separate
    // finiteness check.
    if (!std::isfinite(argument) || std::abs(argument) > 1.0)
        return false;
    const double result = std::asin(argument);
    if (!std::isfinite(result))
        return false;
    angle = result;
    return true;
}

DualProbeScan::DualProbeScan(ScanEntry* entry, int kindCode)
    : ScanNode(entry, false, kindCode)
{
}

double DualProbeScan::soundVelocity() const
{
    ParamSysLocker locker;
    return velocity().value();
}

WedgeNode* DualProbeScan::firstWedge() const
{
    ParamSysLocker locker;
    return referencedWedge(probeRef());
}

WedgeNode* DualProbeScan::secondWedge() const
{
    ParamSysLocker locker;
    return referencedWedge(secondProbeRef());
}

bool DualProbeScan::refractedBeam(ScanBeamArgument& beam) const
{
    ParamSysLocker locker;
    try {
        WedgeNode* wedge = secondWedge();
        if (!velocity().isValid() || !wedge->wedgeAngle.isValid() || !wedge->velocity.isValid())
            return false;
        const double partVelocity = velocity().value();
        double angle = 0;
        // Snell's law: the sine in the part is the sine in the wedge times the ratio of the
        // velocities. A 30 degree wedge at 2500 against a part at 3000 gives 0.5 × 3000 / 2500 =
        // 0.6, about 36.9 degrees; a part at 5900 gives 1.18, which has no real angle. A wedge
        // velocity of 0 is refused the same way, as the quotient is not finite.
        if (!realArcSine(std::sin(qDegreesToRadians(wedge->wedgeAngle.value())) * partVelocity /
                             wedge->velocity.value(),
                         angle))
            return false;
        // Written only after the last check, which keeps beam untouched on every false return.
        beam.angle = angle;
        beam.velocity = partVelocity;
        return true;
    } catch (const hmi::Exception&) {
        // No probe or no wedge: no beam.
        return false;
    }
}

bool DualProbeScan::allowsThicknessView() const
{
    ParamSysLocker locker;
    if (!isKind2())
        return false;
    // Only the first law decides, and the empty table is tested before first() is called.
    const QVector<LawRecord> laws = lawTable().records();
    // The angle is the refraction's own result: only a beam that enters the part with
    // no angle at all is straight.
    return !laws.isEmpty() && laws.first().beamAngle == 0.0;
}

bool DualProbeScan::isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& firstProbe,
                                    ProbeSetupRecord& secondProbe, const ScanBeamArgument& beam) const
{
    ParamSysLocker locker;
    // The base class goes first and may refuse the scan, in which case none of the fields below
    // are written here.
    if (!ScanNode::isChildSetValid(record, firstProbe, secondProbe, beam))
        return false;
    record.mode = 0;
    const bool scaleValid = velocity().isValid();
    if (!modeFlag().value()) {
        record.first = unreferencedValue;
        record.second = unreferencedValue;
    } else {
        const Point3 second = secondWedge()->referencePoint.value();
        const Point3 first = firstWedge()->referencePoint.value();
        record.first = pointDistance(second, first) * distanceFactor;
        // Measured like the first, but between the first wedge's point and itself.
        record.second = pointDistance(first, first) * distanceFactor;
        // An invalid velocity only skips the division here; refractedBeam() below then refuses the
        // scan for the same reason.
        if (scaleValid) {
            double refracted = 0;
            // This refracts the beam passed in by the caller, not the scan's own beam that fills
            // the angle fields further down.
            if (!realArcSine(std::sin(beam.angle) * velocity().value() / beam.velocity, refracted))
                return false;
            // A straight beam has sine 0, so the distance stays undivided. At 30 degrees a
            // distance of 20 becomes 20 / 0.5 = 40.
            if (refracted != 0.0) {
                record.first /= std::sin(refracted);
                record.second /= std::sin(refracted);
            }
        }
    }
    // A scan without its second wedge is refused as before, by the lookup's exception.
    secondWedge();
    ScanBeamArgument own;
    if (!refractedBeam(own))
        return false;
    record.convertedValueFirst = own.angle;
    record.convertedValueSecond = own.angle;
    return true;
}

const QList<QStringList>& DualProbeScan::wiringPaths(int list)
{
    static const QList<QStringList> lists[] = {
        {{QStringLiteral("probeType")}},
        {wedgeChildPath("velocity"), wedgeListPath()},
        {wedgeChildPath("wedgeAngle"), wedgeChildPath("referencePoint")},
        {wedgeChildPath("referencePoint"), wedgeChildPath("elevation"), wedgeListPath()},
        {{QStringLiteral("beam")}},
    };
    Q_ASSERT(list >= 1 && list <= int(std::size(lists)));
    // The numbers start at 1. Where Q_ASSERT is compiled out, the bound keeps the index inside the
    // array: 0 gives the first list and 9 the fifth.
    return lists[qBound(1, list, int(std::size(lists))) - 1];
}

void DualProbeScan::wireScan()
{
    ParamSysLocker locker(false);
    ScanEntry* node = entry();
    // Checked before anything is bound: a scan without a list would stay half wired.
    if (!node->parent())
        throw Exception(node->path() + QStringLiteral(": the scan ") + node->objectName() +
                            QStringLiteral(" has no list to be wired in"),
                        ValueError);
    node->notifyObservers(false);
    probeRef().bind(node, wiringPaths(1));
    secondProbeRef().bind(node, wiringPaths(1));
    probeRef().bind(&lawTable(), wiringPaths(2));
    secondProbeRef().bind(&lawTable(), wiringPaths(2));
    // The entry also follows the second wedge's angle and reference point, which isChildSetValid()
    // reads.
    secondProbeRef().bind(node, wiringPaths(3));

    const QList<Param*> siblings = node->parent()->children();
    for (Param* sibling : siblings) {
        if (sibling == node)
            continue;
        ScanNode* other = scanOf(sibling);
        // Siblings without a scan, or with a scan of another kind, take no part in the mutual
        // dependencies.
        if (!other || !other->isKind2or3())
            continue;
        // Both directions are added here, so scans already in the list need no new wiring when
        // another joins. With two such siblings this adds four dependencies.
        other->probeRef().addDependency(&probeRef());
        probeRef().addDependency(&other->probeRef());
    }

    // The children are dereferenced unchecked, so they must exist before wiring starts. The order
    // matters too, because the last entry is picked out again below.
    LinkedLeaf* linked[] = {childAs<ScanExtentNode>(19)->extentChoice.get(),
                            childAs<ThirdRangeNode>(88)->linkedState.get(), childAs<ScanValueSet>(81)->link.get(),
                            childAs<ScanValueGroup>(82)->link.get()};
    for (LinkedLeaf* leaf : linked)
        attachScanChildren(*node, leaf, wiringPaths(4));
    // The last leaf, the one of child 82, gets the beam path on top of the wedge paths from the
    // loop.
    attachScanChildren(*node, linked[std::size(linked) - 1], wiringPaths(5));
}

ScanMarkerNode::ScanMarkerNode(Param* parent, const QString& key)
    : Param(parent, key)
    , m_flag(false)
{
}

namespace {

Param* partTextLeafOf(const FileNode* file, PartDefinitions::Row row)
{
    ParamSysLocker locker;
    ConfigNode* config = file ? file->config() : nullptr;
    PartNode* part = config ? config->part() : nullptr;
    // A missing file, configuration or part gives null instead of an exception, so callers must
    // test the result.
    return part ? part->definition(row) : nullptr;
}

} // namespace

Param* partText3Of(const FileNode* file)
{
    return partTextLeafOf(file, PartDefinitions::PartText3);
}

Param* partText4Of(const FileNode* file)
{
    return partTextLeafOf(file, PartDefinitions::PartText4);
}

} // namespace hmi::model
