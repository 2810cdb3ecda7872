#pragma once
// The one angle convention of the wedge and the probe placement: angles are stored in
// degrees, and h / k turns radians into degrees. The skew constants are the four skews
// of the first set (A1 to A4, the probe turned across the part's axis) and the two of
// the second set besides zero (A5, A6, the probe along it).

#include "param/leafclasses.h"

namespace hmi::model::placement {

inline constexpr double k = 3.14159265358979323846;
inline constexpr float h = 180.0f;
inline constexpr float A1 = 90.0f;
inline constexpr float A2 = -270.0f;
inline constexpr float A3 = 270.0f;
inline constexpr float A4 = -90.0f;
inline constexpr float A5 = h;
inline constexpr float A6 = -180.0f;
// The modulus of a relative skew.
inline constexpr float M = 360.0f;
// The offset of the arc angle: a quarter turn, A1.
inline constexpr float q = A1;
// Quarter and three-quarter turns in units of k: the branches of the height rule.
inline constexpr float c = 0.5f;
inline constexpr float e = 3.0f;
inline constexpr double Ka = k;
inline constexpr double Kb = -k;
inline constexpr double Kc = -k;
// The default lower and upper limits and the fallbacks of the angle bounds: no limit.
inline constexpr double Fa = hmi::param::leafclass::settingLowest;
inline constexpr double Fb = hmi::param::leafclass::settingHighest;
inline constexpr double Fc = hmi::param::leafclass::settingLowest;
inline constexpr double Fd = hmi::param::leafclass::settingHighest;
// Skews within this of a constant are that constant.
inline constexpr double T = 1e-9;
// The angle a wedge reports where no refraction exists (no critical angle, or a ratio
// beyond total reflection).
inline constexpr double beyondCritical = 90.0;

inline double toRadians(double degrees)
{
    return degrees * k / double(h);
}
inline double toDegrees(double radians)
{
    return radians * double(h) / k;
}

} // namespace hmi::model::placement
