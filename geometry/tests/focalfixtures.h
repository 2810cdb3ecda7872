#pragma once
// Probe and law set-ups shared by the focal-law tests and the focal-law benchmark: a
// linear array, the same array on a wedge block, and a law set-up over every element.
// Each caller adds only what its case is about.

#include "geometry/focallaws.h"

namespace focalfixture {

// A 1 x n linear array in contact, elements 0.5 wide and `elementLength` long at a
// pitch of 0.6 (0 leaves the length unset).
inline hmi::geometry::focal::ProbeSetup linearArray(quint32 count, double elementLength = 10)
{
    hmi::geometry::focal::ProbeSetup probe;
    probe.elementCount = count;
    probe.elementsPerRow = count;
    probe.rowCount = 1;
    probe.elementLengthX = 0.5;
    probe.elementLengthY = elementLength;
    probe.gapX = 0.1;
    return probe;
}

// The probe on a wedge block `length` long and `width` wide, `backHeight` high at its
// back (wedgeHeight1) and `frontHeight` at its front (wedgeHeight2), its top face at
// `angle`.
inline hmi::geometry::focal::ProbeSetup onWedge(hmi::geometry::focal::ProbeSetup probe, double backHeight,
                                                double frontHeight, double angle, double length = 40,
                                                double width = 30)
{
    probe.hasWedge = true;
    probe.wedgeHeight1 = backHeight;
    probe.wedgeHeight2 = frontHeight;
    probe.wedgeAngle = angle;
    probe.wedgeLength = length;
    probe.wedgeWidth = width;
    return probe;
}

// Laws of that kind and focus over elements 0..lastElement of both sides, every element
// of both masks enabled.
inline hmi::geometry::focal::LawSetup allElements(int kind, int focusMode, double focalValue, double partVelocity,
                                                  int lastElement)
{
    hmi::geometry::focal::LawSetup setup;
    setup.scanKind = kind;
    setup.focusMode = focusMode;
    setup.focalValue = focalValue;
    setup.partVelocity = partVelocity;
    setup.firstElementA = 0;
    setup.lastElementA = lastElement;
    setup.firstElementB = 0;
    setup.lastElementB = lastElement;
    for (auto& mask : setup.elementMasks)
        mask.set();
    return setup;
}

} // namespace focalfixture
