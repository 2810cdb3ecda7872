/*
 * Draws a scan's part as lines and arcs. computeOverlayOutline empties the record and adds the
 * walls; for a flat part it then walks the layers, setting origin and mirroring in the record
 * before each groove, which addRoundedProfile reads back to place its points. addLayeredLines
 * appends to the same record, so it has to run after computeOverlayOutline. It takes its distances
 * from the LawWallCrossings node, which ensureWallCrossings must have made before, and joins them
 * level by level. The entry points that read the parameter tree hold its lock while they do.
 */
#include "model/config/overlayoutline.h"

#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/partprofile.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "param/paramsys.h"
#include "param/transformset.h"

#include <QtMath>

#include <cmath>

namespace hmi::model {

namespace {

// A circle of the outline, whole.
OverlayArc circleArc(double centreX, double centreZ, double radius)
{
    constexpr int fullTurn = 360 * 16;
    return OverlayArc{QRectF(centreX - radius, centreZ - radius, 2.0 * radius, 2.0 * radius), 0, fullTurn};
}

// NaN fails the comparison and infinity the first test, so callers can divide by the value or
// compare against it without further checks.
bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// One number that is not finite drops the whole flank, as it would otherwise spread into the line
// ends and the arc's rectangle.
bool finiteFlank(const ProfileFlank& f)
{
    return std::isfinite(f.openingHalfWidth) && std::isfinite(f.rootX) && std::isfinite(f.depth)
        && std::isfinite(f.radius) && std::isfinite(f.centreX) && std::isfinite(f.centreY);
}

// Qt's arc angles: 0 at three o'clock, counter-clockwise on a screen whose depth runs down.
QPointF arcPoint(const OverlayArc& arc, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return arc.rect.center() + QPointF(0.5 * arc.rect.width() * std::cos(radians), -0.5 * arc.rect.height() * std::sin(radians));
}

// Where the scan's frame puts the part's origin, and whether the part's x runs against the
// scene's; the identity without a placement frame.
void partPlacementIn(const ScanNode& scan, double& originX, bool& mirrored)
{
    // Set before the first return, so that a missing frame or a matrix without an inverse leaves
    // the identity.
    originX = 0.0;
    mirrored = false;
    hmi::param::TransformSet* frame = BeamPathTable::sceneFrameOf(scan);
    if (!frame)
        return;
    frame->refresh();
    bool invertible = false;
    const QMatrix4x4 toScan = frame->frameMatrix().inverted(&invertible);
    if (!invertible)
        return;
    const QVector3D origin = toScan.map(QVector3D(0, 0, 0));
    // Subtracting the mapped origin takes the translation out and leaves the direction of the
    // part's x axis. Its sign alone decides the mirroring: a half turn about the depth axis gives
    // (-1, 0, 0), hence mirrored.
    const QVector3D axis = toScan.map(QVector3D(1, 0, 0)) - origin;
    if (std::isfinite(origin.x()))
        originX = double(origin.x());
    mirrored = axis.x() < 0.0f;
}

} // namespace

QPointF OverlayOutline::addRoundedProfile(int flankSide, double a, double b, double c, double d, double e)
{
    side = flankSide;
    const bool upper = flankSide < 2;
    // Upper flanks measure w from the layer's top and lower ones from its bottom; mirrorZ swaps
    // the two. With originZ 20 and thickness 10, w = 3 lands at 23 for an upper flank of an
    // upright layer and at 27 for a lower one.
    const bool mirrorDepth = upper == mirrorZ;
    // Left flanks run towards negative x, right ones towards positive x, and mirrorX swaps them.
    const bool mirrorAcross = (flankSide == 0 || flankSide == 2) != mirrorX;
    const auto place = [&](double u, double w) {
        return QPointF(originX + (mirrorAcross ? -u : u), originZ + (mirrorDepth ? thickness - w : w));
    };
    const auto addLine = [&](const QPointF& from, const QPointF& to) {
        if (from != to)
            lines << QLineF(from, to);
    };
    // With the circle's centre above the surface (c below 0) the face ends on the surface itself,
    // hence the lower bound of 0 on its depth.
    addLine(place(a, 0.0), place(b + d, std::max(c, 0.0)));
    const QPointF rootStart = place(e, c + d);
    addLine(rootStart, place(b, c + d));
    if (d > 0.0) {
        // From where the circle leaves the surface (or from three o'clock when its centre
        // lies inside the part) down to its lowest point.
        double start = c >= 0.0 ? 0.0 : qRadiansToDegrees(std::asin(std::max(-1.0, c / d)));
        double end = -90.0;
        // Each flip reverses the sweep, and two restore it. A quarter from 0 to -90 becomes 0 to
        // 90 when flipped in depth, 180 to 270 when flipped across, and 180 to 90 when flipped
        // both ways.
        if (mirrorDepth) {
            start = -start;
            end = -end;
        }
        if (mirrorAcross) {
            start = 180.0 - start;
            end = 180.0 - end;
        }
        const QPointF centre = place(b, c);
        // The rectangle is built around the centre already placed, so mirroring affects the angles
        // alone. The conversion to int cuts off less than a sixteenth of a degree.
        arcs << OverlayArc{QRectF(centre.x() - d, centre.y() - d, 2.0 * d, 2.0 * d), int(start * 16.0),
                           int((end - start) * 16.0)};
    }
    return rootStart;
}

void addProfileFlank(OverlayOutline& outline, const PartProfile& profile, int flank)
{
    if (profile.profileClass == ProfileClass::None || flank < 0 || flank > 3)
        return;
    const ProfileFlank& f = profile.flanks[std::size_t(flank)];
    if (!finiteFlank(f))
        return;
    // Kind 4's lower flanks are straight although its upper ones are arcs.
    constexpr int straightLowerKind = 4;
    // A straight flank passes its depth as c with radius 0, so the face ends at (rootX, depth). An
    // arc flank passes its centre instead, with the sign of centreY turned because w grows into
    // the part. The last argument 0 starts the root line at the centre line, where the left and
    // right halves meet.
    const bool straight = profile.profileClass == ProfileClass::Polygon || (profile.kind == straightLowerKind && flank >= 2);
    if (straight)
        outline.addRoundedProfile(flank, f.openingHalfWidth, f.rootX, f.depth, 0.0, 0.0);
    else
        outline.addRoundedProfile(flank, f.openingHalfWidth, f.centreX, -f.centreY, f.radius, 0.0);
}

void addPartProfile(OverlayOutline& outline, const PartProfile& profile)
{
    for (int k = 0; k < 4; ++k)
        addProfileFlank(outline, profile, k);
}

QVector<QLineF> arcChords(const OverlayArc& arc, double maxStepDegrees)
{
    QVector<QLineF> chords;
    const double span = arc.spanAngle / 16.0;
    if (span == 0.0 || !(maxStepDegrees > 0.0) || !arc.rect.isValid())
        return chords;
    // The span may be negative, so its size sets the count and its sign the direction. A span of
    // 90 degrees with steps of at most 25 gives ceil(3.6) = 4 chords of 22.5 degrees each.
    const int steps = std::max(1, int(std::ceil(std::fabs(span) / maxStepDegrees)));
    const double start = arc.startAngle / 16.0;
    QPointF previous = arcPoint(arc, start);
    for (int i = 1; i <= steps; ++i) {
        const QPointF next = arcPoint(arc, start + span * i / steps);
        chords << QLineF(previous, next);
        previous = next;
    }
    return chords;
}

int unfoldedLayerCount(double reach, double thickness)
{
    if (!positiveFinite(thickness) || !positiveFinite(reach))
        return 1;
    const double layers = std::ceil(reach / thickness);
    // The cap is compared as a double, before the conversion, because a very thin part could give
    // a quotient too large for int. A reach of 25 at thickness 10 gives 3 layers.
    return layers >= maximumLayers ? maximumLayers : std::max(1, int(layers));
}

bool computeOverlayOutline(OverlayOutline& outline, const ScanNode& scan)
{
    // Emptied ahead of the checks, so a refused part leaves no lines or arcs of an earlier call
    // behind. The area is the caller's input and stays.
    outline.lines.clear();
    outline.arcs.clear();
    hmi::param::ParamSysLocker locker;
    PartNode* part = scan.config() ? scan.config()->part() : nullptr;
    if (!part)
        return false;
    const double thickness = part->thickness()->value();
    if (!positiveFinite(thickness))
        return false;
    if (!part->shape()->isValue1or2()) {
        const QRectF& area = outline.area;
        if (!(area.width() > 0.0) || !std::isfinite(area.left()) || !std::isfinite(area.right()))
            return false;
        const int layers = unfoldedLayerCount(scan.rangeStart().value() + scan.range().value(), thickness);
        // One line more than there are layers, because neighbours share a surface: 3 layers of 10
        // give lines at 0, 10, 20 and 30.
        for (int i = 0; i <= layers; ++i)
            outline.lines << QLineF(area.left(), i * thickness, area.right(), i * thickness);
        const PartProfile profile = readPartProfile(part->currentItem());
        // The surfaces are already in the record, so a part without a groove still has something
        // to show.
        if (profile.profileClass == ProfileClass::None)
            return true;
        partPlacementIn(scan, outline.originX, outline.mirrorX);
        outline.thickness = thickness;
        // The origin moves down one thickness per layer and every odd index is turned over, so
        // that grooves of neighbouring layers mirror each other at the surface they share.
        for (int i = 0; i < layers; ++i) {
            outline.originZ = i * thickness;
            outline.mirrorZ = i % 2 == 1;
            addPartProfile(outline, profile);
        }
        return true;
    }
    const double outer = part->radius()->value();
    const double inner = outer - thickness;
    // A thickness equal to or above the radius leaves no inner circle and is refused here.
    if (!positiveFinite(outer) || !positiveFinite(inner))
        return false;
    // Scanned from outside the crown of the outer wall touches the origin; from inside
    // the lowest point of the inner wall does.
    const double centreZ = part->shape()->isValue2() ? -inner : outer;
    // For outer radius 50 and thickness 10 the centre lies at 50 when scanned from outside, and at
    // -40 from inside, which puts the walls' lowest points at 0 and 10.
    outline.arcs << circleArc(0.0, centreZ, outer) << circleArc(0.0, centreZ, inner);
    return true;
}

void registerOverlayDependencies(hmi::param::Param* flag, const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    // Dropped first, so that registering again after a change of feature does not keep the old
    // feature's parameters.
    flag->clearDependencies();
    flag->addDependency(&scan.flagLeaf());
    flag->addDependency(&scan.lawTable());
    flag->addDependency(&scan.rangeStart());
    flag->addDependency(&scan.range());
    if (hmi::param::TransformSet* frame = BeamPathTable::sceneFrameOf(scan))
        flag->addDependency(frame);
    if (PartNode* part = scan.config() ? scan.config()->part() : nullptr) {
        flag->addDependency(part->shape());
        flag->addDependency(part->thickness());
        flag->addDependency(part->radius());
        // A kind change puts a new feature in the list: the owner registers again then.
        flag->addDependency(part->features());
        addPartFeatureDependencies(flag, part->currentItem());
    }
}

bool layeredThreshold(double outerRadius, double thickness, double& threshold)
{
    // Tested ahead of the division. For radius 50 and thickness 10 the ratio is 0.8 and the
    // threshold about 0.927 radians, or 53 degrees.
    if (outerRadius == 0.0)
        return false;
    const double ratio = (outerRadius - thickness) / outerRadius;
    if (!std::isfinite(ratio) || ratio < -1.0 || ratio > 1.0)
        return false;
    threshold = std::asin(ratio);
    return true;
}

QVector<double> wallCrossings(double angle, double outerRadius, double thickness, double reach, int maximumCount)
{
    QVector<double> crossings;
    double threshold = 0.0;
    if (maximumCount <= 0 || !layeredThreshold(outerRadius, thickness, threshold) || !std::isfinite(angle))
        return crossings;
    const double inner = outerRadius - thickness;
    const double across = outerRadius * std::sin(angle);
    double leg = 0.0;
    // Below the threshold the leg is the near intersection with the inner circle: 50 - 40 = 10 at
    // angle 0 for radius 50 and thickness 10. The root's argument is positive there, as the sine
    // stays under inner / outer. From the threshold on the leg is a chord of the outer circle: 2 *
    // 50 * cos 60 = 50.
    if (std::fabs(angle) < threshold)
        leg = outerRadius * std::cos(angle) - std::sqrt(inner * inner - across * across);
    else
        leg = 2.0 * outerRadius * std::cos(angle);
    // A grazing law (cos 90 degrees is not quite 0) would pile its crossings on its exit.
    constexpr double shortestLegShare = 1e-9;
    // Written as a negated comparison so that NaN is turned away as well as a leg that is zero or
    // negative.
    if (!(leg > shortestLegShare * std::fabs(outerRadius)) || !std::isfinite(leg))
        return crossings;
    // The end of the reach is excluded: legs of 10 with a reach of 30 give 10 and 20.
    for (int j = 1; j <= maximumCount && j * leg < reach; ++j)
        crossings << j * leg;
    return crossings;
}

void splitLawsByAngle(const QVector<LawRecord>& laws, double threshold, QBitArray& below, QBitArray& above)
{
    // Both masks keep the length and order of the laws, so index k means the same law in the
    // masks, the records and the crossing rows. Each law sets its bit in exactly one of them.
    below = QBitArray(laws.size());
    above = QBitArray(laws.size());
    for (int k = 0; k < laws.size(); ++k) {
        if (qDegreesToRadians(laws[k].beamAngle) < threshold)
            below.setBit(k);
        else
            above.setBit(k);
    }
}

QVector<QLineF> layerLines(const QVector<LawRecord>& laws, const QVector<QVector<double>>& crossings,
                           const QBitArray& mask, double windowStart, double windowRange, int levelLimit)
{
    QVector<QLineF> lines;
    if (!(windowRange > 0.0) || !std::isfinite(windowStart) || !std::isfinite(windowRange))
        return lines;
    // The shortest of the three lists bounds k, so lists of unequal length are not read past their
    // end.
    const int lawCount = std::min({int(laws.size()), int(crossings.size()), int(mask.size())});
    int levels = 0;
    for (int k = 0; k < lawCount; ++k)
        if (mask.testBit(k))
            levels = std::max(levels, int(crossings[k].size()));
    if (levelLimit >= 0)
        levels = std::min(levels, levelLimit);
    for (int j = 0; j < levels; ++j) {
        QPointF previous;
        bool hasPrevious = false;
        for (int k = 0; k < lawCount; ++k) {
            // A law without a crossing at this level is passed over and previous is kept, so the
            // line then joins its neighbours on either side.
            if (!mask.testBit(k) || j >= crossings[k].size())
                continue;
            const double d = crossings[k][j];
            if (!(d >= windowStart && d < windowStart + windowRange))
                continue;
            const LawRecord& law = laws[k];
            const double angle = qDegreesToRadians(law.beamAngle);
            // The angle is measured from the depth axis: 0 degrees gives (0, 1), straight down.
            const QPointF direction(std::sin(angle), std::cos(angle));
            const QPointF exit(law.exitPoint[0], law.exitPoint[2]);
            const QPointF p0 = exit + windowStart * direction;
            const QPointF p1 = exit + (windowStart + windowRange) * direction;
            // Interpolates between the window's ends on the law's path: with a window from 10 to
            // 30, d = 15 lies a quarter of the way from p0 to p1.
            const QPointF point = p0 + (p1 - p0) * ((d - windowStart) / windowRange);
            if (hasPrevious)
                lines << QLineF(previous, point);
            previous = point;
            hasPrevious = true;
        }
    }
    return lines;
}

LawWallCrossings::LawWallCrossings(hmi::param::Param* parent, const QString& name, const ScanNode& scan)
    : ComputedValue(parent, name)
    , m_scan(scan)
{
    hmi::param::ParamSysLocker locker;
    // What recompute reads has to be registered as a source here, or a change of it would leave
    // stale rows. The scan is kept by reference and must outlive the node.
    addSource(&scan.lawTable());
    addSource(&scan.rangeStart());
    addSource(&scan.range());
    if (PartNode* part = scan.config() ? scan.config()->part() : nullptr) {
        addSource(part->radius());
        addSource(part->thickness());
    }
}

bool LawWallCrossings::recompute()
{
    hmi::param::ParamSysLocker locker;
    QVector<QVector<double>>& crossings = valueRef();
    crossings.clear();
    PartNode* part = m_scan.config() ? m_scan.config()->part() : nullptr;
    double threshold = 0.0;
    // An empty table is a valid result, not a failure; addLayeredLines recognises it by its row
    // count.
    if (!part || !layeredThreshold(part->radius()->value(), part->thickness()->value(), threshold))
        return true;
    const double outer = part->radius()->value();
    const double thickness = part->thickness()->value();
    const double reach = m_scan.rangeStart().value() + m_scan.range().value();
    const QVector<LawRecord> laws = m_scan.lawTable().records();
    crossings.reserve(laws.size());
    // A law without crossings still gets its empty row, which keeps the row index equal to the law
    // index.
    for (const LawRecord& law : laws)
        crossings << wallCrossings(qDegreesToRadians(law.beamAngle), outer, thickness, reach, maximumLevels);
    return true;
}

LawWallCrossings* wallCrossingsOf(const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    if (hmi::param::Param* pathNode = scan.child(86))
        for (hmi::param::Param* child : pathNode->children())
            if (child->objectName() == QLatin1String(wallCrossingsName))
                return dynamic_cast<LawWallCrossings*>(child);
    return nullptr;
}

LawWallCrossings* ensureWallCrossings(ScanNode& scan)
{
    // Held over both the search and the creation, so that two callers cannot each add a node.
    // wallCrossingsOf takes the lock again inside, which relies on it being recursive.
    hmi::param::ParamSysLocker locker;
    if (LawWallCrossings* made = wallCrossingsOf(scan))
        return made;
    hmi::param::Param* pathNode = scan.child(86);
    return pathNode ? new LawWallCrossings(pathNode, QLatin1String(wallCrossingsName), scan) : nullptr;
}

bool addLayeredLines(OverlayOutline& outline, const ScanNode& scan, int levelLimit)
{
    hmi::param::ParamSysLocker locker;
    if (!scan.flagLeaf().value())
        return false;
    PartNode* part = scan.config() ? scan.config()->part() : nullptr;
    LawWallCrossings* node = wallCrossingsOf(scan);
    if (!part || !node)
        return false;
    double threshold = 0.0;
    if (!layeredThreshold(part->radius()->value(), part->thickness()->value(), threshold))
        return false;
    const QVector<LawRecord> laws = scan.lawTable().records();
    const double start = scan.rangeStart().value();
    const double range = scan.range().value();
    // Brought up to date before the value is read, under the same lock as the laws, so that rows
    // and laws describe the same state.
    node->refresh();
    const QVector<QVector<double>>& crossings = node->value();
    if (crossings.size() != laws.size())
        return false;
    QBitArray below;
    QBitArray above;
    splitLawsByAngle(laws, threshold, below, above);
    // Laws below the threshold show all their levels (-1 sets no limit); the caller's limit
    // applies to the others alone.
    outline.lines << layerLines(laws, crossings, below, start, range, -1);
    outline.lines << layerLines(laws, crossings, above, start, range, levelLimit);
    return true;
}

} // namespace hmi::model
