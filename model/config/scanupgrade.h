#pragma once
// Reading a scan element stored by an older release: a deep copy of the element is
// rewritten step by step into the current layout before the ordinary reader runs. Each
// step upgrades one format generation; an element enters the cascade at the first step
// that applies to its stored version and runs every later one. Tags of the scan's own
// children come from their current names; only the tags of the older layouts are fixed.

#include <QDomElement>
#include <QStringList>
#include <QVector>

namespace hmi::model {

class ScanNode;

enum class ScanUpgradeStep {
    DocumentData,     // copies the document-level acquisition data into the scan
    SettingsGroup,    // wraps the legacy gain settings into the settings group (versions below 4)
    ModeToFlags,      // the legacy mode name becomes a bit of the mode flags
    RateTag,          // renames the legacy rate element and adds the rate selector
    Regroup,          // moves the setup elements into the setup group; the legacy probe value
    SetupTags,        // renames four moved elements after the setup group's first members
    RectificationTag, // renames the legacy rectification element
    Duplicates,       // copies two result elements to their copies
};

// The fixed tags of the older layouts.
struct ScanLegacyTags
{
    static constexpr const char* documentPath[] = {"config", "inspection", "sharedAcquisitionData"};
    static constexpr char gainSettings[] = "gainSettings";
    static constexpr char rate[] = "prf";
    static constexpr char probeFrequency[] = "prbFrq";
    // The elements the setup group took in, in the order they are moved.
    static constexpr const char* setupElements[] = {
        "offsetValue", "flagB",     "flagC",     "levelA",   "levelB",     "limitA",
        "limitB",      "limitC",    "limitD",    "gateStart", "gateWidth", "gateLevel",
        "gateMode",    "syncSource", "syncDelay", "rangeCMode", "optionFlag", "forcedFlag"};
    // Which moved elements are renamed after the setup group's first four members.
    static constexpr int renamedSetupElements[] = {9, 10, 14, 13};
    static constexpr char rectification[] = "rectify";
};

// The steps an element of that stored version runs, in order; none from the current
// version on.
QVector<ScanUpgradeStep> scanUpgradeSteps(int storedVersion);

// What the ordinary reader of scan gets for element: the element itself when it is of
// the current version or later, else an upgraded deep copy. The element is never changed.
// The legacy probe value of the regrouping step is written into the probe that the
// element's own probe reference names (the live one only when the element has none).
QDomElement upgradedScanElement(const QDomElement& element, ScanNode& scan, int currentVersion);

// Moves the first child element of from named name to the end of to; nothing without one.
void moveChildElement(const QString& name, QDomElement& from, QDomElement& to);

} // namespace hmi::model
