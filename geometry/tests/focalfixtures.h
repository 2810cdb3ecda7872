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

namespace focalfixture {

// A 16-element array on a 40 mm wedge (20 mm high at the back, 8 at the front, top face
// at 0.6 rad), wedge velocity 2330 m/s, for a pipe of outer radius 100 mm.
inline hmi::geometry::focal::ProbeSetup pipeProbe()
{
    hmi::geometry::focal::ProbeSetup probe = onWedge(linearArray(16), 20, 8, 0.6, 40, 30);
    probe.wedgeVelocity = 2330;
    probe.partRadius = 100;
    return probe;
}

// A section-mode sweep over every element of that probe on a pipe of radius 100 mm with
// a 20 mm wall, part velocity 3240 m/s: sound path (1), true depth (2) or the traced
// targets (4: arcCount points along the arc, depthCount down the wall).
inline hmi::geometry::focal::LawSetup pipeSection(int focusMode, double angleStart, double angleEnd,
                                                  double angleStep, int arcCount = 6, int depthCount = 5)
{
    hmi::geometry::focal::LawSetup setup = allElements(0, focusMode, 15, 3240, 15);
    setup.sectionMode = true;
    setup.outerRadius = 100;
    setup.wallThickness = 20;
    setup.angleStart = angleStart;
    setup.angleEnd = angleEnd;
    setup.angleStep = angleStep;
    setup.sectionArcCount = arcCount;
    setup.sectionDepthCount = depthCount;
    setup.sectionPitch = 5;
    setup.arcOffset = 70;
    setup.arcWidth = 40;
    return setup;
}

} // namespace focalfixture
