#pragma once
// The laws of a configuration's first scan as the model computes them: what
// `vorlan-sampledata --laws` prints, and what the sample's tests hold against the
// generator's own laws. Lengths in millimetres, times in microseconds, angles in degrees.

#include <QString>

#include <vector>

namespace hmi::model {
class ConfigNode;
}

namespace sampledata {

struct ListedLaw
{
    int index = 0;
    double angle = 0.0;     // refracted, in the part
    double exit = 0.0;      // along the scan axis, from the probe's reference point
    double wedgeTime = 0.0; // one way, from the aperture's centre to the exit point
};

struct LawListing
{
    std::vector<ListedLaw> laws;
    // The middle of the probe's array along the scan axis, from the same reference point:
    // the laws' aperture centres averaged (the sectorial laws all fire the whole array,
    // the linear laws step an aperture evenly along it).
    double arrayMiddle = 0.0;
};

// From the first scan's law table (angles and exit points), its path geometry (the
// apertures and the wedge times) and its probe's wedge (the reference point). Under the
// tree lock. Throws std::runtime_error with a message for the user when the
// configuration has no scan or its laws are not computed.
LawListing listLaws(hmi::model::ConfigNode& config);

// A header line, then one line per law: index, angle, exit point, wedge time,
// space-separated.
QString lawListingText(const LawListing& listing);

// Loads a .vldata or .vlcfg through the document model and lists its first scan's laws.
// Needs a QCoreApplication and runs once per process. Throws std::runtime_error with a
// message for the user when the file cannot be loaded or has no computed laws.
LawListing listLawsOfFile(const QString& path);

} // namespace sampledata
