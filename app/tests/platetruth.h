#pragma once
// Where the sample plate's holes echo, worked out from the plate's description alone: its
// holes, velocities, wedge and laws, by Snell's law and straight rays. The whole-program
// tests hold the program's pictures and readings against it.

#include "tools/sampledata/platemodel.h"

#include <cmath>
#include <vector>

namespace platetruth {

using sampledata::PlateSetup;
using sampledata::ScanType;

inline constexpr double pi = 3.14159265358979323846;

inline double radians(double degrees)
{
    return degrees * pi / 180.0;
}

// A law as the plate's description gives it: its angle in the part, where it enters the
// part from the probe's position (the array's middle) along the plate, and the velocity of
// its wave in the part.
struct Beam
{
    double angle = 0.0;    // degrees
    double exit = 0.0;     // mm from the probe's position
    double velocity = 0.0; // mm/us
    double wedgePath = 0.0; // mm, 0 in contact
};

inline std::vector<Beam> beamsOf(const PlateSetup& plate)
{
    std::vector<Beam> beams;
    switch (plate.scanType) {
    case ScanType::Sectorial:
        // Snell's law at the wedge's face: sin(incidence) / cw = sin(refraction) / cS; the
        // ray leaves the array's middle, wedgeHeight above the part and arrayCentreX along
        // it from the probe's position, at the incidence.
        for (double angle = plate.firstAngle; angle <= plate.lastAngle + 1e-9; angle += plate.angleStep) {
            const double incidence = std::asin(plate.wedgeVelocity / plate.shearVelocity * std::sin(radians(angle)));
            beams.push_back({angle, plate.arrayCentreX + plate.wedgeHeight * std::tan(incidence), plate.shearVelocity,
                             plate.wedgeHeight / std::cos(incidence)});
        }
        break;
    case ScanType::Linear:
        // An aperture of apertureElements stepped along the array by one element, at 0
        // degrees in contact: each law enters the part under its aperture's middle.
        for (int first = 0; first + plate.apertureElements <= plate.elements; ++first) {
            const double middle = first + 0.5 * (plate.apertureElements - 1) - 0.5 * (plate.elements - 1);
            beams.push_back({0.0, middle * plate.pitch, plate.longitudinalVelocity, 0.0});
        }
        break;
    case ScanType::Conventional:
    case ScanType::Tofd:
        beams.push_back({0.0, 0.0, plate.longitudinalVelocity, 0.0});
        break;
    }
    return beams;
}

// The laws the plate's probe fires: the sector's angles one step apart, or the aperture
// moved along the array an element at a time.
inline int lawCountOf(const PlateSetup& plate)
{
    if (plate.scanType == ScanType::Sectorial)
        return int(std::floor((plate.lastAngle - plate.firstAngle) / plate.angleStep + 1e-9)) + 1;
    return plate.elements - plate.apertureElements + 1;
}

// The probe's position at which the law's own ray runs through the hole's centre.
inline double crossingPosition(const Beam& beam, const sampledata::SideDrilledHole& hole)
{
    return hole.x - beam.exit - hole.depth * std::tan(radians(beam.angle));
}

// The sound path in the part from the law's exit point to the hole's near face, the probe
// at position p: the hole echoes from the point of its surface nearest the exit point.
inline double pathToHole(const PlateSetup& plate, const Beam& beam, const sampledata::SideDrilledHole& hole, double p)
{
    return std::hypot(hole.x - (p + beam.exit), hole.depth) - plate.holeRadius();
}

} // namespace platetruth
