/*
 * Computes the tables a scan derives from its law records, one entry per beam: outlines, paths
 * traced through the plate, and the scan area with its wedge delays. The recompute methods take
 * the tree lock, read the laws and fill m_first; without laws they leave it empty and return
 * false. The area table also calls exportWedgeModes and keeps the outcome in flags that its
 * validate reads. The last three methods copy velocity, wedge and probe placement values into
 * plain records.
 */
#include "model/config/scanbeamtables.h"

#include "geometry/delaylaws.h"
#include "geometry/raytracer.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/placementconstants.h"
#include "model/config/probeplacementnode.h"
#include "model/config/scanentry.h"
#include "model/document/confignode.h"
#include "model/state/pathpolyline.h"
#include "param/transformset.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Serves both as the averaging factor between neighbouring beams and as the step of the
// extrapolation past the outer ones; the averages are true midpoints only while it is one half.
constexpr double outlineK = double(ScanNode::halfStep);
constexpr double outlineDegrees = 3.14159265358979323846 / 180.0;
// The most points a beam path keeps: the start, its reflections and its end.
constexpr int beamPathPoints = 32;

// Fills six consecutive values from index first: x, y, z, then the angle in degrees, its cosine
// and its sine. Boundary1X therefore covers 0 to 5 and Boundary2X 6 to 11, just below the near
// point at 12.
void setBoundary(BeamOutlineRecord& record, int first, const double point[3], double angle)
{
    for (int k = 0; k < 3; ++k)
        record.values[first + k] = point[k];
    record.values[first + 3] = angle;
    record.values[first + 4] = std::cos(angle * outlineDegrees);
    record.values[first + 5] = std::sin(angle * outlineDegrees);
}

// a + (a - b) K, the point beyond a away from b.
void extrapolated(const double a[3], const double b[3], double out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (a[k] - b[k]) * outlineK;
}

} // namespace

// The table has the order of laws and is empty without any. halfWidth matters only for a single
// law; otherwise the neighbours set the boundaries.
QVector<BeamOutlineRecord> beamOutlines(const QVector<LawRecord>& laws, double start, double end, double halfWidth)
{
    QVector<BeamOutlineRecord> table(laws.size());
    const int n = laws.size();
    for (int i = 0; i < n; ++i) {
        const LawRecord& law = laws[i];
        BeamOutlineRecord& record = table[i];
        const double a = law.beamAngle;
        const double c = std::cos(a * outlineDegrees);
        const double s = std::sin(a * outlineDegrees);
        const double direction[3] = {s, 0.0, c};
        for (int k = 0; k < 3; ++k) {
            // Indices 12 to 14 hold the near point and 15 to 17 the far one. An exit point at (10,
            // 0, 0), an angle of 30 and an end of 20 give the far point (20, 0, 17.32).
            record.values[12 + k] = law.exitPoint[k] + start * direction[k];
            record.values[15 + k] = law.exitPoint[k] + end * direction[k];
        }
        record.values[18] = a;
        record.values[19] = c;
        record.values[20] = s;
    }
    if (n == 1) {
        // A lone beam has no neighbour to take a spacing from, so its sides stand halfWidth away
        // along x and keep its own angle.
        const LawRecord& law = laws[0];
        double low[3] = {law.exitPoint[0] - halfWidth, law.exitPoint[1], law.exitPoint[2]};
        double high[3] = {law.exitPoint[0] + halfWidth, law.exitPoint[1], law.exitPoint[2]};
        setBoundary(table[0], BeamOutlineRecord::Boundary1X, low, law.beamAngle);
        setBoundary(table[0], BeamOutlineRecord::Boundary2X, high, law.beamAngle);
        return table;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const LawRecord& left = laws[i];
        const LawRecord& right = laws[i + 1];
        double middle[3];
        for (int k = 0; k < 3; ++k)
            middle[k] = (left.exitPoint[k] + right.exitPoint[k]) * outlineK;
        const double angle = (left.beamAngle + right.beamAngle) * outlineK;
        // Both neighbours receive the same point and angle, so adjacent outlines meet without a
        // gap or an overlap.
        setBoundary(table[i], BeamOutlineRecord::Boundary2X, middle, angle);
        setBoundary(table[i + 1], BeamOutlineRecord::Boundary1X, middle, angle);
    }
    if (n >= 2) {
        double outer[3];
        // The outer beams borrow the spacing to their one neighbour. Were outlineK 0.5, exit
        // points at x = 0, 2 and 4 would give boundaries at -1, 1, 3 and 5, and first angles of 40
        // and 42 an outer angle of 39.
        extrapolated(laws[0].exitPoint, laws[1].exitPoint, outer);
        setBoundary(table[0], BeamOutlineRecord::Boundary1X, outer,
                    laws[0].beamAngle + (laws[0].beamAngle - laws[1].beamAngle) * outlineK);
        extrapolated(laws[n - 1].exitPoint, laws[n - 2].exitPoint, outer);
        setBoundary(table[n - 1], BeamOutlineRecord::Boundary2X, outer,
                    laws[n - 1].beamAngle + (laws[n - 1].beamAngle - laws[n - 2].beamAngle) * outlineK);
    }
    return table;
}

// Returns the traced path as a flat list of x, y, z triples in the coordinates of from and to. The
// list is empty when budget is negative or NaN.
QVector<double> beamPath(const double from[3], const double to[3], double thickness, double budget,
                         const QMatrix4x4& toPart)
{
    namespace tracing = hmi::geometry::tracing;
    // No length to go, or a negative one, is no path: a traced point would lie off the beam.
    if (!(budget >= 0.0))
        return {};
    // The matrix comes first and the axis swap second; the way back at the end swaps first and
    // then applies the inverse matrix, so the two must be changed together.
    const auto intoScene = [&toPart](const double point[3]) {
        const QVector3D mapped = toPart.map(QVector3D(float(point[0]), float(point[1]), float(point[2])));
        const std::array<double, 3> scene = swapAxes(std::array<double, 3>{mapped.x(), mapped.y(), mapped.z()});
        return Vector3f(float(scene[0]), float(scene[1]), float(scene[2]));
    };
    // The scene's depth runs along -y: the plate's front wall is y = 0, its back wall
    // y = -thickness, both facing into the plate.
    tracing::Surfaces walls;
    // A thickness of zero, below zero or NaN leaves the tracer without walls, so nothing reflects
    // the beam.
    if (thickness > 0.0) {
        walls.push_back(std::make_unique<tracing::PlaneSurface>(Vector3f(0, 0, 0), Vector3f(0, -1, 0)));
        walls.push_back(std::make_unique<tracing::PlaneSurface>(Vector3f(0, -float(thickness), 0), Vector3f(0, 1, 0)));
    }
    tracing::RayTracer tracer(std::move(walls), thickness);
    tracer.setRay(intoScene(from), intoScene(to), float(budget));
    int count = beamPathPoints;
    tracing::SoundPath path;
    tracer.trace(count, path);
    const QMatrix4x4 fromPart = toPart.inverted();
    QVector<double> points;
    points.reserve(3 * count);
    for (const tracing::PathPoint& point : path) {
        const std::array<double, 3> inPart = swapAxes(point.point);
        const QVector3D back = fromPart.map(QVector3D(float(inPart[0]), float(inPart[1]), float(inPart[2])));
        points << double(back.x()) << double(back.y()) << double(back.z());
    }
    return points;
}

// --- child 63 ------------------------------------------------------------------------

bool BeamOutlineTable::recompute()
{
    ParamSysLocker locker;
    ScanNode* scan = this->scan();
    const QVector<LawRecord> laws = scan->lawTable().records();
    // Without laws there is nothing to compute: the table is empty and stays due.
    if (laws.isEmpty()) {
        m_first.clear();
        return false;
    }
    // The second encoder source replaces this default only if the first is an EncoderEnumLeaf with
    // value 2 and the second a DoubleLeaf. With outlineK at 0.5, an offset of 3 would give 1.5.
    double halfWidth = outlineK;
    if (auto* encoderMode = dynamic_cast<EncoderEnumLeaf*>(scan->outsideSource(EncoderFirstSource));
        encoderMode && int(encoderMode->value()) == 2)
        if (auto* offset = dynamic_cast<DoubleLeaf*>(scan->outsideSource(EncoderSecondSource)))
            halfWidth = offset->value() * outlineK;
    const QVector<BeamOutlineRecord> outlines =
        beamOutlines(laws, scan->rangeStart().value(), scan->childAs<DerivedLeaf<double>>(35)->value(), halfWidth);
    // Written in place: the table keeps the room it was made with.
    m_first.resize(outlines.size());
    std::copy(outlines.cbegin(), outlines.cend(), m_first.begin());
    return true;
}

namespace {

// A table computed from the law records stays due while there are none; it would refuse
// every change of its scan while the configuration validates, so the law table's own
// check speaks for it then.
bool scanbeamtablesWithoutLaws(ScanNode& scan)
{
    return scan.lawTable().recordCount() == 0;
}

} // namespace

// Without laws the law table's check runs first, then the plain Param check, and ScanTableParam's
// own is skipped. Param is not asked once the law table has failed.
bool BeamOutlineTable::validate(QString& message) const
{
    ParamSysLocker locker;
    if (scanbeamtablesWithoutLaws(*scan()))
        return scan()->lawTable().validate(message) && Param::validate(message);
    return ScanTableParam::validate(message);
}

// --- child 66 ------------------------------------------------------------------------

LawRecordsTable::LawRecordsTable(Param* parent, const QString& name, ScanNode* scan)
    : ScanTableParam(parent, name, scan)
{
}

bool LawRecordsTable::recompute()
{
    ParamSysLocker locker;
    ScanNode* scan = this->scan();
    const QVector<LawRecord> laws = scan->lawTable().records();
    const double start = scan->rangeStart().value();
    const double range = scan->range().value();
    // A law without samples has no path to outline, and an end that is no number none
    // to reach.
    if (laws.isEmpty() || scan->samplePoints().value() <= 0 || !std::isfinite(start + range)) {
        m_first.clear();
        return false;
    }
    // Unlike in BeamOutlineTable, the end is start plus range, and a lone beam's half width stays
    // at outlineK whatever the encoder sources hold.
    m_first = beamOutlines(laws, start, start + range, outlineK);
    return true;
}

bool LawRecordsTable::validate(QString& message) const
{
    ParamSysLocker locker;
    if (scanbeamtablesWithoutLaws(*scan()))
        return scan()->lawTable().validate(message) && Param::validate(message);
    return ScanTableParam::validate(message);
}

// --- children 64 and 65 --------------------------------------------------------------

BeamPathTable::BeamPathTable(Param* parent, const QString& name, ScanNode* scan, bool firstProbe)
    : LawDerivedArray(parent, name, scan, firstProbe ? 1 : 0)
    , m_scan(scan)
    , m_firstProbe(firstProbe)
{
    // Listing the frame as a source ties the paths to the matrix they are mapped with. This
    // happens only if the scan's configuration already has an encoder setup when the table is
    // built.
    if (TransformSet* frame = sceneFrameOf(*scan))
        addSource(frame);
}

TransformSet* BeamPathTable::sceneFrameOf(const ScanNode& scan)
{
    ConfigNode* config = scan.config();
    return config && config->encoderSetup() ? config->encoderSetup()->placement() : nullptr;
}

bool BeamPathTable::recompute()
{
    ParamSysLocker locker;
    const QVector<LawRecord> laws = m_scan->lawTable().records();
    m_first.clear();
    auto* thickness = dynamic_cast<DoubleLeaf*>(m_scan->outsideSource(PartThicknessSource));
    const double wall = thickness ? thickness->value() : 0.0;
    const double budget = m_scan->childAs<DerivedLeaf<double>>(35)->value();
    const bool alternativeEnds = m_scan->isFlaggedKind0or1();
    // Starts as the identity, so without a frame the points are traced with only their axes
    // swapped. A frame is refreshed before its matrix is read.
    QMatrix4x4 toPart;
    if (TransformSet* frame = sceneFrameOf(*m_scan)) {
        frame->refresh();
        toPart = frame->frameMatrix();
    }
    for (const LawRecord& law : laws) {
        const double* from = m_firstProbe ? law.exitPoint : law.secondPoint;
        const double* to = m_firstProbe ? law.endPoint : law.alternativeEndPoint;
        // By default the first probe's path runs from exitPoint to endPoint and the second's from
        // secondPoint to alternativeEndPoint. This case changes the first probe only, as the
        // second already ends there.
        if (alternativeEnds && law.mode == 1)
            to = law.alternativeEndPoint;
        // An empty path is appended too, so that entry i still belongs to law i.
        m_first.append(beamPath(from, to, wall, budget, toPart));
    }
    return !laws.isEmpty();
}

bool BeamPathTable::validate(QString& message) const
{
    ParamSysLocker locker;
    if (scanbeamtablesWithoutLaws(*m_scan))
        return m_scan->lawTable().validate(message) && Param::validate(message);
    return LawDerivedArray::validate(message);
}

// --- child 60 ------------------------------------------------------------------------

ScanAreaTable::ScanAreaTable(Param* parent, const QString& name, ScanNode* scan)
    : DerivedArrayParam<ScanAreaRecord>(parent, name)
    , m_scan(scan)
{
}

// Ends in one of three states that validate tells apart: no wedge record (neither flag set), a
// record without laws (m_exported alone) or built (both). Everything is cleared first, so an early
// return leaves no old beams behind.
bool ScanAreaTable::recompute()
{
    ParamSysLocker locker;
    m_first.clear();
    m_second.clear();
    m_wedges = WedgeSetupRecord();
    m_built = false;
    m_exported = m_scan->exportWedgeModes(m_wedges);
    if (!m_exported)
        return false;
    const int laws = m_scan->lawTable().recordCount();
    if (laws == 0)
        return false;
    const WedgeContactGeometry* geometry = pathGeometryOf(*m_scan);
    const hmi::geometry::DelayTable delays = geometry ? geometry->record()->delays : hmi::geometry::DelayTable();
    m_first.resize(laws);
    for (int i = 0; i < laws; ++i) {
        ScanAreaRecord& record = m_first[i];
        // Laws past the end of the delay table keep a default record, as do all of them without a
        // path geometry. With 5 laws and 3 delays, records 3 and 4 stay as constructed and the
        // count still matches the law table.
        if (i >= delays.size())
            continue;
        const hmi::geometry::DelayHalf& first = delays[i].halves[0];
        const hmi::geometry::DelayHalf& second = delays[i].halves[1];
        record.firstInt = first.referenceDelay;
        record.firstDouble = m_wedges.firstModeSet ? first.wedgeTime : 0.0;
        record.secondInt = second.referenceDelay;
        record.secondDouble = m_wedges.secondModeSet ? second.wedgeTime : 0.0;
    }
    m_built = true;
    return true;
}

WedgeSetupRecord ScanAreaTable::wedgeRecord() const
{
    ParamSysLocker locker;
    return m_wedges;
}

// The text is appended to a message that is not null, after what it already holds; a null message
// stays null. The result is the same either way.
bool scanAreaCountMatches(int areaRecords, int lawRecords, QString& message)
{
    if (areaRecords == lawRecords)
        return true;
    if (!message.isNull())
        message += QCoreApplication::translate("hmi::model::ScanAreaTable",
                                               "The scan area holds %1 beams, the law table %2.")
                       .arg(areaRecords)
                       .arg(lawRecords);
    return false;
}

bool ScanAreaTable::validate(QString& message) const
{
    ParamSysLocker locker;
    if (m_built) {
        if (!DerivedArrayParam<ScanAreaRecord>::validate(message))
            return false;
    } else {
        // Unbuilt, the area is still due: only the scan's wedge record can fail it.
        const_cast<ScanAreaTable*>(this)->refresh();
        if (!m_exported)
            return DerivedArrayParam<ScanAreaRecord>::validate(message);
        if (!Param::validate(message))
            return false;
    }
    if (!m_scan->lawTable().validate(message))
        return false;
    // m_built is read again because the refresh may have built the area since the first test. An
    // area still unbuilt has no count to compare.
    return !m_built || scanAreaCountMatches(m_first.size(), m_scan->lawTable().recordCount(), message);
}

// --- the scan's exports ----------------------------------------------------------------

bool ScanNode::exportWedgeModes(WedgeSetupRecord& wedges) const
{
    // Returns false only for an invalid velocity; a missing probe or wedge counts as no wedge
    // mode. The value of a wedge without a mode is left untouched, so pass a fresh record, as
    // ScanAreaTable::recompute does.
    ParamSysLocker locker;
    if (!velocity().isValid())
        return false;
    const auto wedgeOf = [](const ProbeRef& reference) -> WedgeNode* {
        try {
            ProbeNode* probe = reference.typedTarget();
            return probe ? probe->wedge() : nullptr;
        } catch (const ParamNotFoundException&) {
            // A probe the reference does not find has no wedge to describe.
            return nullptr;
        }
    };
    WedgeNode* first = wedgeOf(probeRef());
    WedgeNode* second = wedgeOf(secondProbeRef());
    wedges.firstModeSet = first && int(first->wedgeMode.value()) != 0;
    wedges.secondModeSet = second && int(second->wedgeMode.value()) != 0;
    if (wedges.firstModeSet)
        wedges.firstWedgeValue = first->height.value();
    if (wedges.secondModeSet)
        wedges.secondWedgeValue = second->height.value();
    wedges.partValue = velocity().value();
    return true;
}

// Stricter than exportWedgeModes: a missing probe or wedge, an invalid setting or a needed
// velocity that is not finite and positive makes it return false.
bool ScanNode::delaySettings(hmi::geometry::DelaySettings& settings) const
{
    ParamSysLocker locker;
    const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
    if (!velocity().isValid() || !positive(velocity().value()))
        return false;
    // Whether the probe stands on a wedge, and the wedge's velocity where it does.
    const auto readWedge = [&positive](const ProbeRef& reference, bool& onWedge, double& wedgeVelocity) {
        ProbeNode* probe = nullptr;
        WedgeNode* wedge = nullptr;
        try {
            probe = reference.typedTarget();
            wedge = probe ? probe->wedge() : nullptr;
        } catch (const hmi::Exception&) {
            // A reference without its probe, or a probe without its wedge: nothing to read.
            return false;
        }
        if (!wedge || !wedge->wedgeMode.isValid())
            return false;
        onWedge = int(wedge->wedgeMode.value()) != 0;
        if (!onWedge) {
            wedgeVelocity = 0.0;
            return true;
        }
        if (!wedge->velocity.isValid() || !positive(wedge->velocity.value()))
            return false;
        wedgeVelocity = wedge->velocity.value();
        return true;
    };
    // readWedge may set a side's flag before failing on its velocity, so the values gather in a
    // local record and reach settings together, only on success.
    hmi::geometry::DelaySettings read;
    read.partVelocity = velocity().value();
    if (!readWedge(probeRef(), read.wedgeSide0, read.wedgeVelocity0)
        || !readWedge(secondProbeRef(), read.wedgeSide1, read.wedgeVelocity1))
        return false;
    settings = read;
    return true;
}

// Requires both references to lead to a probe with a placement, as the pointers are followed
// directly.
void ScanNode::exportProbePlacements(ProbeSetupRecord& first, ProbeSetupRecord& second) const
{
    ParamSysLocker locker;
    const auto place = [](const ProbeRef& reference, ProbeSetupRecord& record) {
        ProbePlacementNode* placement = reference.typedTarget()->beam();
        record.placement.angles[0] = 0.0;
        record.placement.angles[1] = 0.0;
        record.placement.angles[2] =
            (double(placement::M) - placement->skew.value() - double(placement::q)) * placement::k / double(placement::h);
        // x and y change sign while z is kept, which is a half turn about z: (10, 5, 2) becomes
        // (-10, -5, 2). The skew likewise enters the third angle with a minus sign.
        record.placement.position = {-placement->positionX.value(), -placement->positionY.value(),
                                     placement->positionZ.value()};
    };
    place(probeRef(), first);
    place(secondProbeRef(), second);
}

} // namespace hmi::model
