/*
 * Turns times along a trace into sample positions: one function takes the rate from the scan, the
 * other applies it to a time.
 */
#include "views2d/tracetime.h"

#include "model/config/scannode.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

namespace {

// The scan's samples per microsecond of the recorded trace.
constexpr int samplingRateChild = 12;

} // namespace

double traceSamplesPerMicrosecond(const hmi::model::ScanNode& scan)
{
    const hmi::param::Param* rate = scan.child(samplingRateChild);
    return (rate ? rate->toVariant().toDouble() : 0.0) / double(qBound(1, scan.sampleDivisor().value(), 64));
}

int traceSamplesOf(double microseconds, double samplesPerMicrosecond)
{
    // Rounds: 2.5 microseconds at a rate of 25 give 62.5 + 0.5, so position 63 after the cast.
    const double samples = microseconds * samplesPerMicrosecond + 0.5;
    if (!std::isfinite(samples))
        return 0;
    return int(std::clamp(samples, 0.0, double(std::numeric_limits<int>::max() / 2)));
}

} // namespace hmi::views2d
