#pragma once
// Times along a view's trace as sample positions: the scan's rate in the views' samples
// (every divisor-th recorded one) and microseconds turned into a position.
//
//     const int first = traceSamplesOf(start, traceSamplesPerMicrosecond(scan));

namespace hmi::model {
class ScanNode;
}

namespace hmi::views2d {

// The view's trace samples per microsecond: the scan's sampling rate (a derived double of
// the scan) over its sample divisor. Caller holds the tree lock.
double traceSamplesPerMicrosecond(const hmi::model::ScanNode& scan);
// A sample position from microseconds at a rate, rounded half up and held to
// [0, INT_MAX / 2]; 0 for a value that is no number.
int traceSamplesOf(double microseconds, double samplesPerMicrosecond);

} // namespace hmi::views2d
