#pragma once
// The figures the benchmarks report over their samples: the value at a fraction of the
// sorted samples (the nearest rank at or above it), the median as its half.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchstats {

inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

} // namespace benchstats
