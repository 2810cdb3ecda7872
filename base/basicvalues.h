#pragma once
// Small generic helpers shared by the value leaves, the geometry and the views: an
// optional value, its checked read, the text of a plain value and the default
// tolerant comparison of doubles.

#include "base/numeric.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace hmi {

// A result that may be absent (an intersection that does not exist, a ray that hits nothing).
template <typename T>
struct OptionalValue
{
    bool set = false;
    T value{};
};

// The held value; throws std::logic_error when there is none.
template <typename T>
T& checkedValue(OptionalValue<T>& holder)
{
    if (!holder.set)
        throw std::logic_error("checkedValue: the optional value is not set");
    return holder.value;
}

template <typename T>
const T& checkedValue(const OptionalValue<T>& holder)
{
    if (!holder.set)
        throw std::logic_error("checkedValue: the optional value is not set");
    return holder.value;
}

// Qt's own text of a value: "0.5", "42", the string itself.
template <typename T>
QString toText(const T& value)
{
    return QVariant(value).toString();
}

inline constexpr double defaultTolerance = 1e-9;

inline bool fuzzyEqualDefault(const double& a, const double& b)
{
    return fuzzyEqual(a, b, defaultTolerance);
}

} // namespace hmi
