#pragma once
// The rules of a scan's third range members that depend only on the scan: the forced
// flag held on for scans that need it, and the readers of values stored by the first
// format version, which convert a copy of the stored element and leave the document as
// it was.

#include <QDomElement>
#include <QStringList>

#include <functional>

namespace hmi::model {

namespace thirdrange {
// Both members are stored at this version.
constexpr int storedVersion = 2;
// The word the first version stored for the third range's mode 1.
constexpr char legacyModeText[] = "Legacy";
// The word the first version stored for the option flag's third value.
constexpr char legacyOptionText[] = "Always";
constexpr int rangeCModeDefault = 2;
} // namespace thirdrange

// "Needs the flag": the scan is of kind 2 or 3, or its flag leaf is set.
qint32 forcedFlagDefault(bool needsFlag);
bool isForcedFlagAllowed(qint32 value, bool needsFlag);
// The value the flag keeps after its scan changed.
qint32 followedForcedFlag(qint32 value, bool needsFlag);

// The element to read: for an element of an older version, a converted copy whose value
// text is `convert(stored text)` and whose version is the current one; otherwise the
// element itself.
QDomElement currentVersionElement(const QDomElement& element, int currentVersion,
                                  const std::function<QString(const QString& text)>& convert);
// The mode of a first-version element: a mode name, the legacy word for 1, else the
// default; a mode the scan refuses also gives the default.
QString convertedRangeCModeText(const QString& text, const QStringList& modeNames,
                                const std::function<bool(int mode)>& allowed);
QString convertedOptionFlagText(const QString& text, const QString& thirdValueText);

} // namespace hmi::model
