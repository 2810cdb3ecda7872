#include "geometry/focallaws.h"

#include <cmath>

namespace hmi::geometry::focal {

int lawCount(const LawSetup& setup)
{
    switch (setup.scanKind) {
    case 0: {
        if (setup.focusMode == 4)
            return 2 * (setup.sectionDepthCount + setup.sectionArcCount);
        const double steps = std::fabs((setup.angleEnd - setup.angleStart) / setup.angleStep);
        return int(std::floor(steps + 1.0 + 0.5));
    }
    case 1: {
        const int count = setup.lastElementA - setup.firstElementA + 1 - setup.apertureSize + 1;
        return setup.halfStep ? 2 * count : count;
    }
    default: return 1;
    }
}

LawStatus checkProbeSetup(const ProbeSetup& probe)
{
    const bool countsAgree = probe.elementCount != 0 && probe.elementCount == probe.rowCount * probe.elementsPerRow;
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

LawStatus checkOneProbe(const LawSetup& setup, const ProbeSetup& probe, int side, bool allowMatrixStepping)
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
    if (std::fabs(probe.wedgeHeight1 - probe.wedgeHeight2) < equalHeightTolerance
        && probe.wedgeAngle > flatWedgeAngleLimit)
        return {FlatWedgeAngled, side, 0};
    return {};
}

} // namespace

LawStatus validateFocalLaws(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup* b, bool allowMatrixStepping)
{
    // Counted unsigned: a reversed range wraps to a huge count and fails the limits.
    const quint32 countA = quint32(setup.lastElementA) + 1u - quint32(setup.firstElementA);
    const quint32 countB = quint32(setup.lastElementB) + 1u - quint32(setup.firstElementB);

    if ((setup.scanKind == 0 || setup.scanKind == 1) && setup.focusMode == 3) {
        const bool bothPositive = setup.angleStart > 0 && setup.angleEnd > 0;
        const bool bothNegative = setup.angleStart < 0 && setup.angleEnd < 0;
        if (!bothPositive && !bothNegative)
            return {ProjectionAcrossZero, 0, 0};
        if (setup.angleStart < 0)
            return {NegativeProjectionStart, 0, 0};
    }
    if (setup.scanKind == 1) {
        if (countA == 0 || countB == 0)
            return {EmptyRange, 0, 0};
        if (countA != countB)
            return {RangeLengthsDiffer, 0, 0};
        if (countA < quint32(setup.apertureSize))
            return {RangeShorterThanAperture, 0, 0};
    }
    if (b) {
        const int shape = a.surfaceShape;
        if (shape != b->surfaceShape || (shape != 0 && a.partRadius != b->partRadius))
            return {PairSurfacesDiffer, 0, 0};
        const double radius = a.partRadius;
        const double spacing = a.pairSpacing + b->pairSpacing;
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
    const LawStatus first = checkOneProbe(setup, a, 0, allowMatrixStepping);
    if (first.code != Success || !b)
        return first;
    return checkOneProbe(setup, *b, 1, allowMatrixStepping);
}

LawStatus solverStatus(const LawSetup& setup, const ProbeSetup& reference)
{
    // Every combination that names a solver ends here as "not supported" until the
    // solvers are built; only the combinations without one keep their own codes.
    const int kind = setup.scanKind;
    const int mode = setup.focusMode;
    if (setup.tandemMode)
        return {kind == 1 ? ModeNotSupported : KindNotSupported, 0, 0};
    switch (kind) {
    case 0:
    case 1:
    case 2: return {ModeNotSupported, 0, 0};
    case 3:
        if (mode == 0 && !reference.hasWedge)
            return {ProjectionWithoutWedge, 0, 0};
        return {ModeNotSupported, 0, 0};
    default: return {KindNotSupported, 0, 0};
    }
}

void prepareLawTable(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup& b, LawTable& table)
{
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
    // The second probe is the reference: it is set up first.
    LawStatus status = checkProbeSetup(b);
    const bool oneProbe = &a == &b;
    if (status.code == Success && !oneProbe)
        status = checkProbeSetup(a);
    if (status.code != Success)
        return status;
    status = validateFocalLaws(setup, a, oneProbe ? nullptr : &b, allowMatrixStepping);
    if (status.code != Success)
        return status;
    prepareLawTable(setup, a, b, table);
    return solverStatus(setup, b);
}

} // namespace hmi::geometry::focal
