#include "views2d/cursors/gatesearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace hmi::views2d {

namespace {

// The trace positions [from, to] the search scans; false when the window is refused.
bool scannedRange(int length, const GateWindow& window, bool refusesEndAtLength, qint64& from, qint64& to)
{
    if (length <= 0 || window.start < 0 || window.end < window.start)
        return false;
    if (window.end > length || (refusesEndAtLength && window.end == length))
        return false;
    const qint64 last = qint64(length) - 1;
    // An offset may put the window's start before the trace: what lies before it is not read.
    from = std::clamp<qint64>(qint64(window.start) + window.offset, 0, last);
    to = std::min<qint64>(qint64(window.end) + window.offset, last);
    return to >= 0 && from <= to;
}

int magnitude(qint16 sample)
{
    return std::abs(int(sample));
}

} // namespace

int gatePeak(const qint16* samples, int length, const GateWindow& window)
{
    const int t = window.threshold;
    qint64 from = 0;
    qint64 to = -1;
    if (!samples || !scannedRange(length, window, !window.absolute && t >= 0, from, to))
        return -1;
    qint64 found = from;
    if (window.absolute) {
        int best = 0;
        for (qint64 i = from; i <= to; ++i) {
            const int m = magnitude(samples[i]);
            if (m <= gateLargestMagnitude && m > best) {
                best = m;
                found = i;
            }
        }
        if (best < std::abs(t))
            return -1;
    } else if (t >= 0) {
        int best = -gateLargestMagnitude;
        for (qint64 i = from; i <= to; ++i) {
            if (samples[i] > best) {
                best = samples[i];
                found = i;
            }
        }
        if (best < t)
            return -1;
    } else {
        int best = gateLargestMagnitude;
        for (qint64 i = from; i <= to; ++i) {
            if (samples[i] < best) {
                best = samples[i];
                found = i;
            }
        }
        if (best > t)
            return -1;
    }
    return int(found - window.offset);
}

int gateCrossing(const qint16* samples, int length, const GateWindow& window)
{
    const int t = window.threshold;
    qint64 from = 0;
    qint64 to = -1;
    if (!samples || !scannedRange(length, window, !window.absolute && t < 0, from, to))
        return -1;
    const int level = std::abs(t);
    for (qint64 i = from; i <= to; ++i) {
        const int s = samples[i];
        const bool reached = window.absolute ? magnitude(qint16(s)) >= level : (t >= 0 ? s >= t : s <= t);
        if (reached)
            return int(i - window.offset);
    }
    return -1;
}

int trackedGateStart(int peak, int width, int sampleCount)
{
    int start = peak - width / 2;
    if (start < 0)
        return 0;
    if (start + width >= sampleCount)
        start = sampleCount - width - 1;
    // A gate that does not fit on the trace would get a negative start, which no window
    // takes: it keeps to the trace's start instead.
    return std::max(start, 0);
}

double gateLevelValue(qint16 sample, double currentLevel, double levelOffset, double amplitudeFactor)
{
    if (currentLevel == 0.0 || !std::isfinite(currentLevel) || !std::isfinite(levelOffset)
        || !std::isfinite(amplitudeFactor))
        return 0.0;
    // Toward zero and kept to the 16-bit range: a double outside it has no 16-bit value.
    const double quotient = std::trunc(double(sample) / currentLevel);
    const double count = std::clamp(quotient, double(std::numeric_limits<qint16>::min()),
                                    double(std::numeric_limits<qint16>::max()));
    const double value
        = gateLevelScale * (count * amplitudeFactor) * std::pow(gateLevelBase, -levelOffset / gateLevelDivisor);
    return std::isfinite(value) ? value : 0.0;
}

} // namespace hmi::views2d
