/*
 * Decides which elements fire in each law and derives aperture centres, aperture lengths and near
 * fields from the set-up and that choice. The flags have to be marked before the centres are
 * computed from them. Near fields come last, since they read the aperture centre, exit point and
 * angles already stored in the side. Lengths use the set-up's counts alone, so masked-out elements
 * still add to them.
 */
#include "geometry/lawapertures.h"

#include "base/pathnumerics.h"

namespace hmi::geometry {

namespace {

// The range is clipped to the element vector and the 128 mask bits: first = -2 with count = 4
// touches only elements 0 and 1. A clear mask bit switches an element off, and a count of zero or
// less changes nothing.
void lawAperturesMark(focal::LawSide& side, qint64 first, qint64 count, const std::bitset<128>& mask)
{
    focal::ElementPath* paths = side.elements.data();
    const qint64 size = side.elements.size();
    for (qint64 e = std::max<qint64>(first, 0); e < first + count && e < size && e < qint64(mask.size()); ++e)
        paths[e].active = mask.test(size_t(e));
}

} // namespace

bool sidesAlike(const focal::LawSetup& setup, bool oneProbe)
{
    return oneProbe && setup.firstElementA == setup.firstElementB && setup.lastElementA == setup.lastElementB
        && setup.elementMasks[0] == setup.elementMasks[1];
}

void markActiveElements(const focal::LawSetup& setup, const ElementMasks& masks, focal::LawTable& table,
                        bool alike)
{
    const bool stepping = setup.scanKind == 1;
    std::array<qint64, 2> start = {setup.firstElementA, setup.firstElementB};
    for (int law = 0; law < table.size(); ++law) {
        focal::LawRecord& record = table[law];
        const bool shortLaw = setup.halfStep && law % 2 == 1;
        for (int s = alike ? 1 : 0; s < 2; ++s) {
            if (stepping) {
                // With half steps the odd laws drop the leading element and the next even law adds
                // one at the end. Size 4 from element 0 fires 0-3, then 1-3, then 1-4, so the
                // unmasked aperture's middle moves half a pitch per law.
                const qint64 length = qint64(setup.apertureSize) - (shortLaw ? 1 : 0);
                lawAperturesMark(record.sides[size_t(s)], start[size_t(s)], length, masks[size_t(s)]);
            } else {
                const qint64 first = s == 0 ? setup.firstElementA : setup.firstElementB;
                const qint64 last = s == 0 ? setup.lastElementA : setup.lastElementB;
                lawAperturesMark(record.sides[size_t(s)], first, last - first + 1, masks[size_t(s)]);
            }
        }
        // Replaces side 0's whole element paths, not only their flags.
        if (alike)
            record.sides[0].elements = record.sides[1].elements;
        if (stepping && !shortLaw) {
            ++start[0];
            ++start[1];
        }
    }
}

focal::LawStatus updateApertureCentres(const ProbeModel& a, const ProbeModel& b, focal::LawTable& table, bool alike)
{
    for (focal::LawRecord& record : table) {
        // B is worked out first so that A can reuse it, yet an empty side A is still reported
        // before B. On failure this law and the later ones get no new centres.
        const std::optional<Point> centreB = b.activeCentroid(record.sides[1].elements);
        const std::optional<Point> centreA = alike ? centreB : a.activeCentroid(record.sides[0].elements);
        if (!centreA)
            return {focal::EmptyAperture, 0, 0};
        if (!centreB)
            return {focal::EmptyAperture, 1, 0};
        record.sides[0].apertureCentre = *centreA;
        record.sides[1].apertureCentre = *centreB;
    }
    return {};
}

int activeElementCount(const focal::LawSetup& setup, int side)
{
    if (setup.scanKind == 1)
        return setup.apertureSize;
    return side == 1 ? setup.lastElementB - setup.firstElementB + 1 : setup.lastElementA - setup.firstElementA + 1;
}

double apertureLength(const focal::LawSetup& setup, double w, double g, int side)
{
    const double n = activeElementCount(setup, side);
    return n * w + (n - 1.0) * g;
}

double nearFieldLength(const focal::LawSetup& setup, const focal::ProbeSetup& probe, const focal::LawSide& law,
                       int side)
{
    const double d = apertureLength(setup, probe.elementLengthX, probe.gapX, side);
    const double projected = cosineRatio(law.incidenceAngleDeg, law.refractedAngleDeg, d);
    const double inWedge = (law.apertureCentre - law.exitPoint).norm();
    const double wavelength = setup.partVelocity / probe.frequency;
    const double nearField = scaledSquareRatioRect(Vector2(projected, probe.elementLengthY), wavelength);
    return refractedRemainder(nearField, probe.wedgeVelocity, setup.partVelocity, inWedge, law.refractedAngleDeg);
}

void updateNearFields(const focal::LawSetup& setup, const ProbePairs& probes, focal::LawTable& table)
{
    for (focal::LawRecord& record : table) {
        for (int s = 0; s < 2; ++s) {
            focal::LawSide& side = record.sides[size_t(s)];
            side.nearField = nearFieldLength(setup, probes[size_t(s)].first(), side, s);
        }
    }
}

} // namespace hmi::geometry
