/*
 * Pure functions without state: the caller keeps the applied corrections and the measured
 * amplitudes and passes them in, and reads an empty answer as the end of the procedure.
 */
#include "views2d/cursors/correctionadjustment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

namespace {

std::optional<double> finiteOrNone(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool isEcho(double amplitude)
{
    return std::isfinite(amplitude) && std::abs(amplitude) > 0.0;
}

} // namespace

std::optional<double> correctionFirstValue(double a0, double reference, double amplitude)
{
    if (!isEcho(amplitude))
        return std::nullopt;
    // With a0 = 2, a reference of 80 and an echo of 40 the answer is 2 + 6.02 = 8.02 dB. A
    // reference of 0 gives an infinite logarithm and so an empty answer.
    return finiteOrNone(a0 + correctionLevelFactor * std::log(reference / std::abs(amplitude)));
}

std::optional<double> correctionNextValue(double reference, const std::array<double, 4>& applied,
                                          const std::array<double, 3>& measured, int k)
{
    // Keeps k at 1 or 2, the indexes for which measured has both an entry and a predecessor.
    if (k < 1 || k >= correctionLastStep)
        return std::nullopt;
    const double now = std::abs(measured[size_t(k)]);
    const double before = std::abs(measured[size_t(k) - 1]);
    if (!isEcho(now) || !isEcho(before))
        return std::nullopt;
    const double echoChange = now - before;
    if (echoChange == 0.0)
        return std::nullopt;
    const double appliedChange = applied[size_t(k)] - applied[size_t(k) - 1];
    // The negated comparison also catches a change that is no number.
    if (!(std::abs(appliedChange) > correctionMinimumChange))
        return std::nullopt;
    const double distance = reference - before;
    double correction = 0.0;
    // With reference 80, an echo that fell from 50 to 45 gets +1 dB.
    if (distance > 0.0 && echoChange < 0.0)
        correction = correctionStepUp;
    else if (distance < 0.0 && echoChange > 0.0)
        correction = correctionStepDown;
    else
        correction = (correctionLevelFactor * std::log(reference / now))
                     * (correctionLevelFactor * std::log(now / before) / appliedChange);
    return finiteOrNone(applied[size_t(k)] + correction);
}

int correctionStepInterval(double period)
{
    // 250000 gives 250 and a wait of 500 ms; 40000 gives 40, raised to 100, and a wait of 200 ms.
    double milliseconds = std::trunc(period / correctionPeriodDivisor + correctionPeriodRounding);
    if (!std::isfinite(milliseconds))
        milliseconds = milliseconds > 0 ? double(std::numeric_limits<int>::max() / correctionWaitFactor) : 0.0;
    // The upper bound is half of the int range, so the doubling below cannot overflow.
    const double longer = std::clamp(milliseconds, double(correctionShortestWait),
                                     double(std::numeric_limits<int>::max() / correctionWaitFactor));
    return correctionWaitFactor * int(longer);
}

} // namespace hmi::views2d
