/*
 * Free functions that keep no state and work from an ExtentFacts value. The mode comes first: it
 * is checked against the facts, replaced by its default if refused, and then decides the default
 * and upper limit of the multiples. The followed functions send a number back to its default once
 * it lies outside its limits, and selectedExtent turns mode and values into one length.
 */
#include "model/config/scanextentrules.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace extent;

int extentModeDefault(const ExtentFacts& facts)
{
    return facts.curvedKind0or1 ? 1 : 2;
}

bool isExtentModeValid(int mode, const ExtentFacts& facts, QString& message)
{
    const auto refuse = [&message](const char* text) {
        message = QCoreApplication::translate("ScanExtent", text);
        return false;
    };
    if (mode == 0 && facts.wedgeKindOne)
        return refuse("This extent mode needs a wedge of another kind.");
    if (mode == 1 && !facts.wedgeKindOne)
        return refuse("This extent mode needs a wedge of the first kind.");
    if (mode == 2 && !facts.curvedKind0or1)
        return refuse("This extent mode needs a scan of kind 0 or 1 on a curved part.");
    // A stored mode outside the three is refused as well.
    if (mode < 0 || mode > 2)
        return refuse("The extent mode is unknown.");
    return true;
}

ExtentRepair repairedExtentMode(int mode, int choice, bool modeValid, const ExtentFacts& facts)
{
    // modeValid must be the verdict for this same mode and these facts, since the mode is not
    // checked again here.
    ExtentRepair repair{modeValid ? mode : extentModeDefault(facts), choice};
    if (repair.choice == 3)
        repair.choice = 2;
    return repair;
}

namespace {
// Mode 2 on a curved part of a configuration with a scan of kind 0 or 1 reaches the wall.
bool reachesTheWall(int mode, const ExtentFacts& facts)
{
    return mode == 2 && facts.curvedPart && facts.configurationHasKind0or1;
}
} // namespace

double extentMultipleDefault(int multiplier, int mode, const ExtentFacts& facts)
{
    // At the wall, multiplier 1 and thickness 20 give 1 * 20 / 2 = 10; elsewhere multiplier 3
    // gives 30.
    if (reachesTheWall(mode, facts))
        return multiplier * facts.thickness / thicknessDivisor;
    return multiplier * multipleBase;
}

double extentMultipleMaximum(int mode, const ExtentFacts& facts)
{
    if (reachesTheWall(mode, facts))
        return facts.thickness;
    return multipleMaximum;
}

double boundedExtentMinimum(int option)
{
    return option == 0 ? boundedLowLimit : 0.0;
}

double followedMultiple(double value, double maximum, double defaultValue)
{
    // With a maximum of 20, 25 is replaced, while a value over by less than 1e-9 stays, so
    // rounding does not reset it.
    return value > maximum + tolerance ? defaultValue : value;
}

double followedBoundedValue(double value, double minimum, double maximum, double defaultValue)
{
    return value < minimum - tolerance || value > maximum + tolerance ? defaultValue : value;
}

double selectedExtent(int mode, double firstMultiple, double secondMultiple, double thickness)
{
    if (mode == 0)
        return firstMultiple;
    // Mode 2 halves the second multiple, so 12 gives 6; what is neither 0 nor 2 falls through to
    // the thickness.
    if (mode == 2)
        return secondMultiple * secondScale;
    return thickness;
}

double chosenExtent(int choice, double firstMultiple, double secondMultiple)
{
    return choice != 0 ? secondMultiple : firstMultiple;
}

} // namespace hmi::model
