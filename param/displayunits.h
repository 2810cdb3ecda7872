#pragma once
// The unit system of the preferences and the fixed factors of the display units.
// Values are stored in one base unit per quantity; holders show them in display
// units and convert input back. Every conversion reads the settings afresh; nodes
// learn of a change through the dependencies these hooks register.

#include <QString>

namespace hmi::param {

class Param;
class ParamSysLocker;

namespace units {
inline constexpr double A = 25.4;            // inch to mm
inline constexpr double B = 1.0 / 25.4;      // mm to inch
inline constexpr double C = 25400.0;         // m/s per in/µs
inline constexpr float D = 1000.0f;          // one unit step of time and frequency
inline constexpr float F = 1000000.0f;       // two steps
inline constexpr float G = 10.0f;            // step scaling of the third reciprocal quantity
inline constexpr double L1 = 10.0;           // logarithm base of the decibel form
inline constexpr double L2 = 20.0;           // decibels per decade of an amplitude ratio
inline constexpr double L3 = 0.01;           // percent to ratio
inline constexpr double L4 = 100.0;          // ratio to percent
inline constexpr double P2 = 0.1;            // step of a ratio shown as a length
inline constexpr double R = 0.5;             // rounding offset and halving factor
} // namespace units

// Names of the settings the mode-dependent quantities follow, found from the owner upward.
inline constexpr char pathModeName[] = "pathMode";
inline constexpr char velocityName[] = "velocity";
inline constexpr char unitSystemName[] = "unitSystem";
inline constexpr char prefsSectionName[] = "prefs";

// The unit-system leaf of the preferences: root, "prefs", "unitSystem"; without a root,
// the "prefs" node nearest to node. Throws (code 3) when there is none.
Param* unitSystemLeaf(const Param* node);
// 1 for the alternative system; any other stored value counts as the base system.
int unitSystemOf(const Param* node);

// Registers node as a dependant of the unit-system preference (the caller holds the lock).
void dependOnDisplaySetting(Param* node, const ParamSysLocker& locker);
// The same, and of the path-mode and velocity settings found from owner upward.
void dependOnDisplaySettings(Param* node, const Param* owner, const ParamSysLocker& locker);

} // namespace hmi::param
