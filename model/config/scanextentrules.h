#pragma once
// The rules of a scan's extent members that depend only on the scan, its part and its
// probe's wedge: the extent mode's default, validity and repair, the multiples'
// defaults, and the extent the mode selects.

#include <QString>

namespace hmi::model {

namespace extent {
constexpr double constantA = 1.0;
constexpr double constantB = 2.0;
constexpr double constantC = 0.5;
constexpr double boundedDefault = 1.0;
constexpr double multipleBase = 10.0;
constexpr double thicknessDivisor = 2.0;
constexpr double secondScale = 0.5;
constexpr double tolerance = 1e-9;
// The multiples' upper limit outside mode 2 (CM2), the bounded values' lower limit while
// the scan's option is 0 (CL) and their upper limit.
constexpr double multipleMaximum = 1000.0;
constexpr double boundedLowLimit = 0.1;
constexpr double boundedMaximum = 100.0;
} // namespace extent

// What the extent rules read.
struct ExtentFacts
{
    // Kind 0 or 1 on a curved part (rule Q).
    bool curvedKind0or1 = false;
    // The probe's wedge has the cached kind 1.
    bool wedgeKindOne = false;
    bool curvedPart = false;
    bool configurationHasKind0or1 = false;
    double thickness = 0;
};

int extentModeDefault(const ExtentFacts& facts);
// False with the mode's message when the scan cannot use it.
bool isExtentModeValid(int mode, const ExtentFacts& facts, QString& message);
struct ExtentRepair
{
    int mode;
    int choice;
};
// After a change of its sources an invalid mode goes back to its default, and a choice
// of 3 becomes 2.
ExtentRepair repairedExtentMode(int mode, int choice, bool modeValid, const ExtentFacts& facts);
double extentMultipleDefault(int multiplier, int mode, const ExtentFacts& facts);
// A multiple above its maximum (beyond the tolerance) goes back to its default.
double followedMultiple(double value, double maximum, double defaultValue);
// A value outside [minimum, maximum] (beyond the tolerance) goes back to its default.
double followedBoundedValue(double value, double minimum, double maximum, double defaultValue);
// The upper limit of the multiples: the wall of a curved part while mode 2 applies to it.
double extentMultipleMaximum(int mode, const ExtentFacts& facts);
// The lower limit of the bounded values.
double boundedExtentMinimum(int option);
double selectedExtent(int mode, double firstMultiple, double secondMultiple, double thickness);
double chosenExtent(int choice, double firstMultiple, double secondMultiple);

} // namespace hmi::model
