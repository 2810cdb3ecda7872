#pragma once
// The two searches of a measuring gate over one A-scan, and where a tracking gate moves.
// They read the samples only and keep no state, so they run without any lock:
//
//     const GateWindow window{start, end, offset, threshold, absolute};
//     const int peak = gatePeak(trace.constData(), int(trace.count()), window);
//
// Positions are window positions: the trace is read at position + offset, and a result is
// answered without the offset. -1 means nothing found or a window the search refuses.

#include <QtGlobal>

namespace hmi::views2d {

// The largest magnitude of an acquired sample; above it a sample holds no data.
constexpr int gateLargestMagnitude = 32752;

struct GateWindow
{
    int start = 0;
    int end = 0;
    int offset = 0;
    qint16 threshold = 0;
    // Searches on magnitudes (both half-waves) instead of signed values.
    bool absolute = false;
};

// A window is refused when it ends before it starts, has a negative bound, or ends past the
// trace; a signed peak search with a threshold >= 0 and a signed crossing search with a
// negative threshold refuse an end at the trace length as well. The scanned trace
// positions are [start + offset, end + offset], each clipped to the trace.

// The first of the largest samples (threshold >= 0) or of the smallest (threshold < 0),
// found when it reaches the threshold; absolute: the first of the largest magnitudes,
// samples without data skipped, found when it reaches the threshold's magnitude.
int gatePeak(const qint16* samples, int length, const GateWindow& window);
// The first sample at or above (threshold >= 0) or at or below (threshold < 0) the
// threshold; absolute: the first whose magnitude reaches the threshold's.
int gateCrossing(const qint16* samples, int length, const GateWindow& window);

// Where a tracking gate of width w starts to centre on a peak at p on a trace of
// sampleCount samples: p - w/2, kept at or after 0 and ending before the trace's last
// sample. A gate as wide as the trace or wider starts at 0.
int trackedGateStart(int peak, int width, int sampleCount);

// The gate's level reading of its peak when no reference curve gives one: the peak sample
// over the scan's current level, cut to a whole 16-bit count, in amplitude units (times the
// amplitude factor) and corrected by the scan's level offset in decibels:
// scale * q * amplitudeFactor * base^(-levelOffset / divisor). The reading is stored and
// shown, so it is always a number: a count past the 16-bit range is the nearest 16-bit
// count, and a level of 0, an input or a result that is no finite number reads 0.
constexpr double gateLevelScale = 1.0;
constexpr double gateLevelBase = 10.0;
constexpr double gateLevelDivisor = 20.0;
double gateLevelValue(qint16 sample, double currentLevel, double levelOffset, double amplitudeFactor);

} // namespace hmi::views2d
