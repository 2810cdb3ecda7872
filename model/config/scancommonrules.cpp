/*
 * These functions settle a scan's modes, window bounds and setup fields from the facts and numbers
 * passed in, without reading the tree themselves. revalidatedScanMode tries the current mode, the
 * default and then the whole range against isScanModeAllowed, so offering and falling back follow
 * one set of rules. isScanModeValid is narrower and can refuse only modes 3 and 4.
 */
#include "model/config/scancommonrules.h"

#include <QCoreApplication>

namespace hmi::model {

int scanModeDefault(const ScanModeFacts& scan)
{
    return scan.kind1 ? 2 : 1;
}

bool isScanModeAllowed(int mode, const ScanModeFacts& scan, int minimum, int maximum)
{
    if (mode < minimum || mode > maximum)
        return false;
    if (scan.referencedFlag && mode == 5)
        return false;
    // Tested before kind1 because both facts can hold at once: a flagged kind 1 scan gets 1, 4 and
    // 5, and so not mode 2.
    if (scan.flaggedKind0or1)
        return mode == 1 || mode == 4 || mode == 5;
    if (scan.kind1)
        return mode == 2 || mode == 5;
    return mode == 1 || mode == 2 || mode == 3 || mode == 5;
}

bool isScanModeValid(int mode, const ScanModeFacts& scan, QString& message)
{
    if (scan.flaggedKind0or1 && mode == 3) {
        message = QCoreApplication::translate("ScanMode", "This scan mode needs a scan without the flag.");
        return false;
    }
    if (!scan.flaggedKind0or1 && mode == 4) {
        message = QCoreApplication::translate("ScanMode", "This scan mode needs a flagged scan of kind 0 or 1.");
        return false;
    }
    return true;
}

int revalidatedScanMode(int mode, const ScanModeFacts& scan, int minimum, int maximum)
{
    if (isScanModeAllowed(mode, scan, minimum, maximum))
        return mode;
    // A flagged kind 1 scan does not offer its default: a fallback it then refused would
    // leave the scan invalid.
    const int fallback = scanModeDefault(scan);
    if (isScanModeAllowed(fallback, scan, minimum, maximum))
        return fallback;
    // The lowest mode wins: with the range 1 to 5, a flagged kind 1 scan in mode 3 finds its
    // default 2 refused and ends at 1. If nothing is allowed, the refused default is returned.
    for (int candidate = minimum; candidate <= maximum; ++candidate)
        if (isScanModeAllowed(candidate, scan, minimum, maximum))
            return candidate;
    return fallback;
}

double windowLow(double reference, double tolerance, double minimum)
{
    // With reference 5, tolerance 2 and minimum 4 the low end would be 3, so 4 is returned.
    const double low = reference - tolerance;
    return minimum > low ? minimum : low;
}

double windowHigh(double reference, double tolerance, double maximum)
{
    const double high = reference + tolerance;
    return high > maximum ? maximum : high;
}

void fillScanSetupMode(int mode, double modeValue, ScanSetupModeFields& record)
{
    record.mode = mode;
    record.mode5 = mode == 5;
    const double value = record.mode5 ? scancommon::mode5Value : modeValue;
    record.first = value;
    record.second = value;
}

bool isRangeModeAAllowed(int mode, bool configurationHasKind0or1, int minimum, int maximum)
{
    if (mode < minimum || mode > maximum)
        return false;
    return !(configurationHasKind0or1 && mode == 2);
}

bool isRangeModeBAllowed(int mode, bool curvedPart, int minimum, int maximum)
{
    if (curvedPart)
        return mode != 0;
    return mode >= minimum && mode <= maximum;
}

} // namespace hmi::model
