#pragma once
// The unit system of the preferences and the fixed factors of the display units.
// Values are stored in one base unit per quantity; holders show them in display
// units and convert input back. Every conversion reads the settings afresh; nodes
// learn of a change through the dependencies these hooks register.

#include "base/unitlabels.h"

#include <QString>

namespace hmi::param {

// How a leaf shows its value to the user: NoHolder presents the value itself; any
// other kind gives the leaf a display holder child that converts the stored value
// into the display unit and converts input back.
enum HolderKind : int {
    NoHolder = 0,
    PlainHolder,              // shown as stored
    LengthHolder,             // mm, or inches in the alternative unit system
    VelocityHolder,           // m/s, or in/µs
    ReciprocalHolderA,        // per length: /mm or /in
    ReciprocalHolderB,
    ReciprocalHolderC,
    TimeHolder,               // a chosen time unit: ns, µs or s
    RateHolder,               // length per time, in the chosen time unit and unit system
    FrequencyHolder,          // a chosen frequency unit: Hz, kHz or MHz
    FrequencyAutoHolder,      // the frequency unit that suits the value's maximum
    RatioHolder,              // %, dB, or a length
    DataSizeHolder,           // bytes with the unit the size calls for
    CountHolder,              // counts with the unit the size calls for
    IndexHolder,              // a stored index shown from 1
    LocalTimeHolder,          // a stored UTC time shown in local time
    TransformedPointHolder,   // a point shown in global coordinates
    ModeDoublingHolder,       // a path length shown as depth or time, by the path mode
    ModePlainHolder,          // a per-length quantity shown per length or per time, by the path mode
    FractionHolder            // a share of one shown in percent
};

// The unit codes a holder of one kind lets its owner choose; empty for the kinds whose
// unit follows the settings alone. Known at compile time, so that only the leaf classes
// whose holder has a choice offer setHolderUnit().
struct UnitCodeSet
{
    int codes[6] = {};
    int count = 0;
    constexpr bool contains(int code) const
    {
        for (int i = 0; i < count; ++i)
            if (codes[i] == code)
                return true;
        return false;
    }
};

constexpr UnitCodeSet holderUnitCodes(int kind)
{
    switch (kind) {
    case TimeHolder: return {{TimeNs, TimeUs, TimeS}, 3};
    case RateHolder: return {{RateMmUs, RateMmS, RateInUs, RateInS, TimeUs, TimeS}, 6};
    case FrequencyHolder: return {{FrequencyMHz, FrequencyKHz, FrequencyHz}, 3};
    case RatioHolder: return {{LengthMm, LengthIn, LogRatio, Ratio}, 4};
    default: return {};
    }
}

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
