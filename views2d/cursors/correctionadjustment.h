#pragma once
// The arithmetic of the correction curve's adjustment: the correction, in decibels, that
// brings a measured echo to the scan's reference level in up to three timed steps. Step 1
// adds the gain that would take the echo's amplitude B to the reference L if the echo
// followed the correction exactly; each later step adds the decibels still missing, scaled
// by how far the echo really moved for the decibels last applied. Each answer is empty
// when the procedure must stop: no echo (an amplitude of zero or below, or no number), an
// unchanged echo, a change too small to measure a slope from, or a result that is no
// finite number (it would become a vertex of the scan's curve and be saved).
//
//     std::optional<double> a1 = correctionFirstValue(a0, reference, amplitude);
//     std::optional<double> a2 = correctionNextValue(reference, applied, measured, 1);

#include <array>
#include <optional>

namespace hmi::views2d {

// c: c · ln(L / B) is the gain in dB that takes an amplitude B to L (20 / ln 10).
inline constexpr double correctionLevelFactor = 8.6858896380650365;
// A step that changed the correction by this much or less (dB) gives no usable slope.
inline constexpr double correctionMinimumChange = 0.01;
// The steps taken when the echo moved away from the reference: up when it fell while
// below it, down when it rose while above it (dB).
inline constexpr double correctionStepUp = 1.0;
inline constexpr double correctionStepDown = -1.0;
// The wait between steps: twice the longer of 100 ms and the adjustment period (µs) in
// whole milliseconds (rounded half up), so that an acquisition cycle has passed with the
// new correction before the echo is read again.
inline constexpr int correctionShortestWait = 100;
inline constexpr double correctionPeriodDivisor = 1000.0;
inline constexpr double correctionPeriodRounding = 0.5;
inline constexpr int correctionWaitFactor = 2;
// The last step the procedure applies.
inline constexpr int correctionLastStep = 3;

// A1 from the correction a0 at the echo's sample, the reference L and the echo's
// amplitude (its magnitude is used).
std::optional<double> correctionFirstValue(double a0, double reference, double amplitude);
// A[k + 1] after step k (1 or 2): applied holds A0 … A[k], measured B0 … B[k] (magnitudes).
std::optional<double> correctionNextValue(double reference, const std::array<double, 4>& applied,
                                          const std::array<double, 3>& measured, int k);
// The timer's interval in milliseconds; never below 200.
int correctionStepInterval(double period);

} // namespace hmi::views2d
