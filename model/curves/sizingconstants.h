#pragma once
// The constants of the sizing curves in one place, each with its reason. Levels are in
// decibels below full screen height, amplitudes in percent of it, lengths in mm,
// velocities in m/s and frequencies in Hz, as the configuration stores them.

namespace hmi::model::sizing {

// A level L is the amplitude fullAmplitude · dbBase^(−L / dbFactor): 20 dB a decade of
// amplitude, so 6.02 dB is a factor 2. The same dbFactor turns a ratio back into a level.
inline constexpr float dbFactor = 20.0f;
inline constexpr float dbBase = 10.0f;
// Full screen height: the amplitude of level 0.
inline constexpr float fullAmplitude = 100.0f;
// A measured amplitude (percent) over full screen height is the ratio whose level is asked.
inline constexpr double ratioScale = 1.0 / double(fullAmplitude);

// The near field N = D²·f / (4·c) with D in mm and f in Hz needs c in mm/s.
inline constexpr double nearFieldVelocityFactor = 1000.0;
inline constexpr double nearFieldDivisor = 4.0;

// A scan offset (µs, round trip) times the velocity (m/s) is twice the distance in µm:
// half of a thousandth gives mm. The first minimum of a member tolerates the same rise.
inline constexpr float offsetFactor = 0.0005f;
inline constexpr float riseTolerance = offsetFactor;

// Points of a curve closer than half the probe's pitch cannot be told apart on the axis.
inline constexpr float minimumSpacingFactor = 0.5f;

// Two keys, abscissas or parameters this close are one.
inline constexpr double familyTolerance = 1e-9;
// A level difference this close to zero asks for the current parameter.
inline constexpr double zeroTolerance = 1e-6;
// A new family parameter this close to the cached one refreshes nothing.
inline constexpr double setTolerance = 1e-9;
// The calibration's "no reference" answer (−1) and its stored offset compare this close.
inline constexpr double calibrationTolerance = 1e-9;

// The amplitudes a calibration accepts: on screen, above nothing.
inline constexpr float minimumCalibrationAmplitude = 1.0f;
inline constexpr float maximumCalibrationAmplitude = 100.0f;

// Reference mode 0 calibrates on a fixed reflector of this family parameter.
inline constexpr double fixedReference = 2.0;
// Velocity (m/s) over frequency (Hz) is a wavelength in m: in mm with this factor; the
// computed reference comes back in m and is turned into mm with it again.
inline constexpr double unitFactor = 1000.0;
// The user's reflector must be larger than two wavelengths for the computed reference.
inline constexpr float lambdaFactor = 2.0f;
// w = rootFactor · sqrt(λ · sqrt((m / rootDivisor) · (s / rootDivisor))): λ in mm, the
// result in m before unitFactor brings it back to mm.
inline constexpr double rootFactor = 1.0 / unitFactor;
inline constexpr double rootDivisor = 1.0;

// The scaled-curve mode that rebuilds further curves from the stored level.
inline constexpr int storedLevelCurveMode = 2;
// The settings kind under which the sizing curves apply.
inline constexpr int applicableSettingsKind = 3;

} // namespace hmi::model::sizing
