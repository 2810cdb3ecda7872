#pragma once
// Conversions from the doubles of the pixel arithmetic to ints, refusing what no int
// holds (a quotient by zero, a value that is no number, one beyond the int range), and
// the read of the preferences' unit factor. Private to the views2d sources.

#include <QtGlobal>

#include <climits>
#include <cmath>

namespace hmi::views2d::pixelmath {

// trunc(value) into out; false, out untouched, when that is no int.
inline bool truncated(double value, int& out)
{
    const double t = std::trunc(value);
    if (!(t >= double(INT_MIN) && t <= double(INT_MAX)))
        return false;
    out = int(t);
    return true;
}

// The same for a value known to be in range (checked by the caller for a whole map).
inline int truncatedUnchecked(double value)
{
    return int(value);
}

inline bool finite(double value)
{
    return std::isfinite(value);
}

// The factor of the preferences' unit system, read under the tree lock; 1 without a tree
// or without the preference.
double preferenceUnitFactor();

} // namespace hmi::views2d::pixelmath
