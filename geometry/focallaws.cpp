/*
 * Turns the description of a set of laws and its probes into a filled law table. The probe
 * geometries are built first because the checks read them, and the table is sized once those
 * checks pass. Aperture marking, the solver and the evaluator then work on that same table in
 * turn, each relying on what the earlier step wrote. Failures travel as a LawStatus, and the first
 * one ends the computation.
 */
#include "geometry/focallaws.h"

#include "geometry/elementgrid.h"
#include "geometry/lawapertures.h"
#include "geometry/lawevaluator.h"
#include "geometry/probemodel.h"
#include "geometry/solverfactory.h"
#include "geometry/wedgesolid.h"

#include <cmath>

namespace hmi::geometry::focal {

int lawCount(const LawSetup& setup)
{
    // Counted wide and bounded before anything converts back to int.
    qint64 count = 1;
    switch (setup.scanKind) {
    case 0: {
        // This mode takes its count from the two section counts, doubled, and ignores the angles:
        // 5 depths and 3 arc positions give 16 laws.
        if (setup.focusMode == 4) {
            count = 2 * (qint64(setup.sectionDepthCount) + qint64(setup.sectionArcCount));
            break;
        }
        if (!std::isfinite(setup.angleStep) || !(setup.angleStep > 0.0) || !std::isfinite(setup.angleStart)
            || !std::isfinite(setup.angleEnd))
            return 0;
        // Both ends of the sweep count, and the extra half rounds to the nearest step, so a
        // quotient just below a whole number loses no law. From 0 to 1 in steps of 0.25 this is
        // floor(4 + 1.5) = 5. The absolute value lets a sweep run downwards with a positive step.
        const double steps = std::floor(std::fabs((setup.angleEnd - setup.angleStart) / setup.angleStep) + 1.0 + 0.5);
        // Compared as a double first, because converting a value too large for the integer type is
        // undefined.
        count = steps < double(lawCountLimit) ? qint64(steps) : qint64(lawCountLimit);
        break;
    }
    case 1:
        // The number of positions an aperture can take within the range: elements 0 to 63 with an
        // aperture of 16 give 64 - 16 + 1 = 49, or 98 with half steps.
        count = qint64(setup.lastElementA) - qint64(setup.firstElementA) + 1 - qint64(setup.apertureSize) + 1;
        if (setup.halfStep)
            count *= 2;
        break;
    default: break;
    }
    // An aperture longer than its range can make the count negative, which becomes no laws here.
    return int(qBound<qint64>(0, count, lawCountLimit));
}

LawStatus checkProbeSetup(const ProbeSetup& probe)
{
    // Multiplied in 64 bits, since a 32-bit product could wrap round and match the element count
    // by accident.
    const quint64 gridCount = quint64(probe.rowCount) * quint64(probe.elementsPerRow);
    const bool countsAgree = probe.elementCount != 0 && quint64(probe.elementCount) == gridCount;
    // Exact comparisons: a flat wedge must have exactly equal heights.
    const bool wedgeAgrees = probe.wedgeAngle != 0.0 || probe.wedgeHeight1 == probe.wedgeHeight2;
    if (!countsAgree || !wedgeAgrees)
        return {InvalidProbeSetup, 0, 0};
    return {};
}

namespace {

bool curvedAcrossWidth(int shape)
{
    return shape == 1 || shape == 3;
}

bool curvedAlongLength(int shape)
{
    return shape == 2 || shape == 4;
}

// The widest steering angle (radians) a beam can reach through a surface curved along
// the probe's length, from how far the element centroid stands off the curvature centre;
// negative when every angle is reachable.
double focalLawsReachableAngle(const LawSetup& setup, const ProbeSetup& probe, const ProbeSetup* partner,
                               GeometryRecord& geometry)
{
    // The distance below is measured from the centroid, so it has to match the current element
    // centres.
    updateElementCentroid(probe, geometry);
    const Point centre = partner ? pairCurvatureCentre(*partner, probe) : curvatureCentre(probe);
    const double dx = centre.x() - geometry.centre.x();
    const double dz = centre.z() - geometry.centre.z();
    // Snell's law at the surface, with distance over radius as the sine on the wedge side; y plays
    // no part. Velocities of 3200 in the part and 2400 in the wedge, a distance of 15 and a radius
    // of 50 give 0.4, an angle of about 0.41 radians.
    const double ratio = setup.partVelocity / probe.wedgeVelocity * std::hypot(dx, dz) / probe.partRadius;
    // Not finite (no wedge velocity, a zero radius) or above 1: no limit.
    if (!(ratio <= 1.0))
        return -1.0;
    return std::fabs(std::asin(ratio));
}

// The order of the tests decides which status is reported when several would fail. A null geometry
// skips the tests that need computed elements; the partner matters only for finding a pair's
// curvature centre.
LawStatus checkOneProbe(const LawSetup& setup, const ProbeSetup& probe, int side, bool allowMatrixStepping,
                        GeometryRecord* geometry, const ProbeSetup* partner)
{
    if (probe.arrayType == 0 && probe.rowCount > 1)
        return {SingleRowWithRows, side, 0};
    if (probe.arrayType == 1 && !allowMatrixStepping && setup.scanKind == 1)
        return {MatrixStepping, side, 0};
    if (probe.hasWedge) {
        const double radius = probe.partRadius;
        if (curvedAlongLength(probe.surfaceShape) && 0.5 * probe.wedgeLength > radius)
            return {WedgeLongerThanPart, side, 0};
        if (curvedAcrossWidth(probe.surfaceShape) && 0.5 * probe.wedgeWidth > radius)
            return {WedgeWiderThanPart, side, 0};
    }
    if (geometry && probe.surfaceShape == 4) {
        const double reachable = focalLawsReachableAngle(setup, probe, partner, *geometry);
        if (reachable >= 0.0 && (std::fabs(setup.angleStart) > reachable || std::fabs(setup.angleEnd) > reachable))
            return {AngleUnreachable, side, qint32(reachable)};
    }
    if (std::fabs(probe.wedgeHeight1 - probe.wedgeHeight2) < equalHeightTolerance
        && probe.wedgeAngle > flatWedgeAngleLimit)
        return {FlatWedgeAngled, side, 0};
    // A probe in contact has no wedge block to stand inside.
    if (geometry && probe.hasWedge && elementsOutsideWedge(*geometry))
        return {ElementOutsideWedge, side, 0};
    return {};
}

// A range must lie inside its probe's elements and the masks' bits; an empty range is
// left to the aperture check.
bool focalLawsRangeInside(qint32 first, qint32 last, const ProbeSetup& probe)
{
    // The smaller bound wins: a probe of 256 elements can still be addressed only up to element
    // 127, and one of 64 up to 63.
    const qint64 limit = qMin<qint64>(probe.elementCount, elementNumberLimit);
    return first >= 0 && last < limit;
}

} // namespace

// Tests run from the combination as a whole to the single probe, then to the element ranges and
// the law count, and the first failure is returned. Without a second probe, range B is still
// checked, but against probe a.
LawStatus validateFocalLaws(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup* b, bool allowMatrixStepping,
                            GeometryRecord* geometryA, GeometryRecord* geometryB)
{
    // Counted unsigned: a reversed range wraps to a huge count and fails the limits.
    const quint32 countA = quint32(setup.lastElementA) + 1u - quint32(setup.firstElementA);
    const quint32 countB = quint32(setup.lastElementB) + 1u - quint32(setup.firstElementB);

    if ((setup.scanKind == 0 || setup.scanKind == 1) && setup.focusMode == 3) {
        const bool bothPositive = setup.angleStart > 0 && setup.angleEnd > 0;
        const bool bothNegative = setup.angleStart < 0 && setup.angleEnd < 0;
        // An end at exactly zero is neither positive nor negative, so it is refused here as well.
        if (!bothPositive && !bothNegative)
            return {ProjectionAcrossZero, 0, 0};
        // Only ranges with both ends negative get this far, so a projection range passes only when
        // both ends are positive.
        if (setup.angleStart < 0)
            return {NegativeProjectionStart, 0, 0};
    }
    if (setup.scanKind == 1) {
        // A zero count means that the last element is just before the first; a range reversed
        // further wraps instead and is caught by a later test.
        if (countA == 0 || countB == 0)
            return {EmptyRange, 0, 0};
        if (countA != countB)
            return {RangeLengthsDiffer, 0, 0};
        // The cast turns a negative aperture size into a huge number, which fails here too.
        if (countA < quint32(setup.apertureSize))
            return {RangeShorterThanAperture, 0, 0};
    }
    if (b) {
        const int shape = a.surfaceShape;
        // The radii are compared exactly, but only on curved surfaces; a flat pair may carry
        // different values.
        if (shape != b->surfaceShape || (shape != 0 && a.partRadius != b->partRadius))
            return {PairSurfacesDiffer, 0, 0};
        const double radius = a.partRadius;
        const double spacing = a.pairSpacing + b->pairSpacing;
        // Half the joint footprint, gaps included, must fit within the radius. Two wedges 20 wide
        // with spacings of 2 each give 0.5 * 44 = 22, too wide for a radius of 20.
        if ((curvedAcrossWidth(shape) && a.pairAxis == 0 && 0.5 * (a.wedgeWidth + b->wedgeWidth + spacing) > radius)
            || (curvedAlongLength(shape) && a.pairAxis == 1
                && 0.5 * (a.wedgeLength + b->wedgeLength + spacing) > radius))
            return {PairWiderThanPart, 0, 0};
    }
    const quint32 limit = setup.scanKind == 1 ? steppingElementLimit : sweepElementLimit;
    if (countA > limit)
        return {TooManyElements, 0, 0};
    // Aperture stepping bounds the second range only for a second probe; the sweeps
    // always.
    if ((setup.scanKind != 1 || b) && countB > limit)
        return {TooManyElements, 1, 0};
    // The second probe is looked at only after the first passes, so a fault in both is reported
    // for side 0.
    LawStatus status = checkOneProbe(setup, a, 0, allowMatrixStepping, geometryA, b);
    if (status.code == Success && b)
        status = checkOneProbe(setup, *b, 1, allowMatrixStepping, geometryB, &a);
    if (status.code != Success)
        return status;
    if (!focalLawsRangeInside(setup.firstElementA, setup.lastElementA, a))
        return {ElementRangeOutside, 0, 0};
    if (!focalLawsRangeInside(setup.firstElementB, setup.lastElementB, b ? *b : a))
        return {ElementRangeOutside, 1, 0};
    const int laws = lawCount(setup);
    // lawCount caps its result at the limit, so reaching the limit may stand for any larger number
    // and is refused.
    if (laws < 1 || laws >= lawCountLimit)
        return {NoLaws, 0, 0};
    return {};
}

void prepareLawTable(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup& b, LawTable& table)
{
    // New entries start out inactive by default. QVector::resize keeps the contents of existing
    // ones, and apart from the sizes only the unfocused flag is written here.
    table.resize(qMax(0, lawCount(setup)));
    for (LawRecord& law : table) {
        law.sides[0].elements.resize(int(a.elementCount));
        law.sides[1].elements.resize(int(b.elementCount));
        for (LawSide& side : law.sides)
            side.unfocused = setup.unfocused;
    }
}

LawStatus computeFocalLaws(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup& b, LawTable& table,
                           bool allowMatrixStepping)
{
    // The second probe is the reference: it is set up first, in its own frame, and the
    // first probe is placed in that frame.
    const bool oneProbe = &a == &b;
    // The solver context and the probe pairs below refer to these objects, so they must outlive
    // both the solver and the evaluator.
    GeometryRecord geometryB;
    GeometryRecord geometryA;
    ProbeModel modelB;
    ProbeModel modelA;
    LawStatus status = modelB.setUp(b, nullptr, true, geometryB);
    if (status.code == Success && !oneProbe)
        status = modelA.setUp(a, &modelB, true, geometryA);
    if (status.code != Success)
        return status;
    // With one probe only geometryB has been filled, so it is checked in the first probe's place.
    if (oneProbe)
        status = validateFocalLaws(setup, b, nullptr, allowMatrixStepping, &geometryB);
    else
        status = validateFocalLaws(setup, a, &b, allowMatrixStepping, &geometryA, &geometryB);
    if (status.code != Success)
        return status;
    prepareLawTable(setup, a, b, table);

    // Every element first, so that only an empty range ends the first pass; the masks
    // then decide.
    const ProbeModel& probeA = oneProbe ? modelB : modelA;
    const bool alike = sidesAlike(setup, oneProbe);
    ElementMasks allElements;
    for (auto& mask : allElements)
        mask.set();
    const ElementMasks& all = allElements;
    for (const ElementMasks* masks : {&all, &setup.elementMasks}) {
        markActiveElements(setup, *masks, table, alike);
        status = updateApertureCentres(probeA, modelB, table, alike);
        if (status.code != Success)
            return status;
    }

    // The context holds bare pointers to the set-up, the table and the geometries and owns none of
    // them. Index 0 is the first probe and index 1 the reference, as in the table's sides.
    const SolverContext context{&setup, &table, {solverProbe(a, probeA.geometry()), solverProbe(b, modelB.geometry())}};
    try {
        // Solvers report a law they cannot place by throwing, and the table then keeps what was
        // written up to that point. Exceptions of other types pass through to the caller.
        makeSolver(context)->solve();
    } catch (const LawStatus& thrown) {
        return thrown;
    }
    // The solvers place the reference side; a pair in tandem or a section aims each side
    // itself.
    if (!setup.tandemMode && !setup.sectionMode) {
        // Has to run before the evaluator, so that side 0 has its aim when the paths are worked
        // out. Aperture centres and element paths are not copied, since they belong to each side's
        // own elements.
        for (LawRecord& law : table) {
            const LawSide& from = law.sides[1];
            LawSide& to = law.sides[0];
            to.focalPoint = from.focalPoint;
            to.targetPoint = from.targetPoint;
            to.exitPoint = from.exitPoint;
            to.refractedAngleDeg = from.refractedAngleDeg;
            to.refractedAngle = from.refractedAngle;
            to.steeringAngle = from.steeringAngle;
        }
    }

    const ProbePairs probes{ProbePair(probeA), ProbePair(modelB)};
    LawEvaluator evaluator(table, probes, setup);
    // Pairs leave here whatever their wedge or section settings; the branches below concern a
    // single probe.
    if (!oneProbe)
        return evaluator.evaluatePairLaws();
    if (b.hasWedge) {
        if (!setup.sectionMode)
            return evaluator.evaluateWedgeLaws();
        // A section through a wedge gets its near fields here and skips the evaluator's path
        // calculation.
        updateNearFields(setup, probes, table);
        return {};
    }
    // Found only after the solver has run, so the table has already been resized and written to.
    if (setup.sectionMode)
        return {SectionInContact, 0, 0};
    return evaluator.evaluateContactLaws();
}

} // namespace hmi::geometry::focal
