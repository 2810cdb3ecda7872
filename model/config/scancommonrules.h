#pragma once
// The rules of the common scan's own members that depend only on the scan's state: the
// scan modes a scan offers, the two validation messages, the window bounds held to
// their limits, and what the scan writes into a scan-setup record. The member nodes
// read the scan under the tree lock and ask these.

#include <QString>

namespace hmi::model {

namespace scancommon {
constexpr double modeValueDefault = 0.0;
constexpr double mode5Value = 1.0;
constexpr int firstScanMode = 1;
constexpr int lastScanMode = 5;
} // namespace scancommon

// What the scan-mode rules read of the scan.
struct ScanModeFacts
{
    bool kind1 = false;
    // The flag leaf is set and the kind is 0 or 1.
    bool flaggedKind0or1 = false;
    bool referencedFlag = false;
};

int scanModeDefault(const ScanModeFacts& scan);
bool isScanModeAllowed(int mode, const ScanModeFacts& scan, int minimum = scancommon::firstScanMode,
                       int maximum = scancommon::lastScanMode);
// False with a message for a mode the scan cannot run in.
bool isScanModeValid(int mode, const ScanModeFacts& scan, QString& message);
// A mode a changed scan refuses falls back to the default, or to the first mode offered
// when the scan does not offer its default.
int revalidatedScanMode(int mode, const ScanModeFacts& scan, int minimum = scancommon::firstScanMode,
                        int maximum = scancommon::lastScanMode);

double windowLow(double reference, double tolerance, double minimum);
double windowHigh(double reference, double tolerance, double maximum);

// The part of the scan-setup record the common scan fills.
struct ScanSetupModeFields
{
    qint32 mode = 0;
    bool mode5 = false;
    double first = 0;
    double second = 0;
};
void fillScanSetupMode(int mode, double modeValue, ScanSetupModeFields& record);

// The range modes: group A refuses 2 while the configuration has a scan of kind 0 or 1;
// on a curved part group B takes any mode but 0.
bool isRangeModeAAllowed(int mode, bool configurationHasKind0or1, int minimum = 0, int maximum = 2);
bool isRangeModeBAllowed(int mode, bool curvedPart, int minimum = 0, int maximum = 2);

} // namespace hmi::model
