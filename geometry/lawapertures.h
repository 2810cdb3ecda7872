#pragma once
// The apertures of a law table: which elements fire for each law and side (aperture
// stepping with half steps, element ranges, element masks), the centre of each side's
// aperture and the near field left in the part. Side 0 is probe A, side 1 probe B.

#include "geometry/focallaws.h"
#include "geometry/probemodel.h"

namespace hmi::geometry {

using ElementMasks = std::array<std::bitset<128>, 2>;

// Both sides fire the same elements of the same probe: one side is worked out and
// copied to the other.
bool sidesAlike(const focal::LawSetup& setup, bool oneProbe);

// Sets `active` of every element of every law side: the stepped aperture (scan kind 1)
// or the side's whole element range, each element then kept only where its mask bit is
// set. Elements outside a side's aperture keep their flag; element numbers outside the
// side's element vector or the mask are passed over.
void markActiveElements(const focal::LawSetup& setup, const ElementMasks& masks, focal::LawTable& table,
                        bool alike);
// The centre of each side's active elements; {EmptyAperture, side} for the first side
// left without an active element.
focal::LawStatus updateApertureCentres(const ProbeModel& a, const ProbeModel& b, focal::LawTable& table,
                                       bool alike);

// The elements of one side's aperture: the aperture size when stepping, else the side's
// range.
int activeElementCount(const focal::LawSetup& setup, int side);
// n w + (n - 1) g for the n elements of the side's aperture.
double apertureLength(const focal::LawSetup& setup, double w, double g, int side);
// The near field of the side's aperture, projected through the wedge, less the part of
// it spent in the wedge; never negative.
double nearFieldLength(const focal::LawSetup& setup, const focal::ProbeSetup& probe, const focal::LawSide& law,
                       int side);
void updateNearFields(const focal::LawSetup& setup, const ProbePairs& probes, focal::LawTable& table);

} // namespace hmi::geometry
