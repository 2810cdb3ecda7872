#pragma once
// How many samples of a scan's A-scan a length of its probe spans: the time the sound
// takes to go across the length and back, counted in the scan's sampling periods.
//
//     const double samples = scanSampleScale(*scan); // throws when it has no meaning

namespace hmi::model {

class ScanNode;

// Millimetres per (metre per second times microsecond), halved for the way back: a length
// d (mm) is crossed there and back in d / (v · roundTripMillimetres) microseconds.
inline constexpr double roundTripMillimetres = 0.5e-3;

// The samples the sound's round trip across a length of the scan's probe takes: the
// element pitch of a phased-array scan (kinds 0 and 1, whose beams step from element to
// element), the element size of the others (one element sends and receives). The sound
// velocity (m/s) and the sampling rate (samples per microsecond) are the scan's own.
// Throws the common exception: NotFoundError when the scan designates no probe, ValueError
// when the velocity or the sampling rate is not a positive finite number.
double scanSampleScale(const ScanNode& scan);

// The samples of a round trip across length (mm) at velocity (m/s), sampled at
// samplingRate (samples per microsecond). Throws the common exception (ValueError) when
// the velocity or the rate is not a positive finite number or the length is not finite.
double samplesAcross(double length, double velocity, double samplingRate);

} // namespace hmi::model
