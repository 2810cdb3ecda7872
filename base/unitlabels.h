#pragma once
// The labels of the unit codes 0 to 53 that values are shown with, and the texts of
// data sizes and large counts with a unit chosen from their size.

#include <QString>

namespace hmi {

// Unit codes the conversions and texts refer to by number.
enum UnitCode {
    NoUnit = 0,
    LengthMm = 2, LengthIn = 8,
    VelocityMs = 3, VelocityInUs = 9,
    PerMm = 15, PerIn = 16, PerUs = 17,
    RateMmUs = 4, RateMmS = 5, RateInUs = 10, RateInS = 11,
    LogRatio = 13,
    TimeNs = 20, TimeUs = 21, TimeS = 22,
    FrequencyMHz = 23, FrequencyKHz = 24, FrequencyHz = 25,
    Ratio = 26,
    PerMmB = 27, PerInB = 28,
    Bytes = 30, KiloBytes = 31, MegaBytes = 32, GigaBytes = 33, TeraBytes = 34,
    Count = 35, KiloCount = 36, MegaCount = 37, GigaCount = 38,
    Degrees = 40, Times = 42,
    PointsPerMm = 52, PointsPerIn = 53,
    UnitCodeCount = 54
};

// The translated label of a unit code; with spaced, a blank on the side the layout
// direction puts between number and label (none for the codes written attached).
QString labelTableText(const int& code, bool spaced);

int dataSizeUnitCode(const double& value);
// "1.46 KB": a data size in bytes with the unit its size calls for, exact halves of
// the last decimal rounded away from zero; "unknown size" for a NaN or infinite value.
QString dataSizeText(const double& value);
// "2.00 M points": a count with the unit its size calls for; "unknown count" for a NaN
// or infinite value.
QString scaledCountText(const double& value);

// Display factors of the data-size and count codes (to base: the inverse).
double dataSizeDisplayFactor(int code);

} // namespace hmi
