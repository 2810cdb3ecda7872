#pragma once
// The strongest sample of each law inside a window of depth, as the true-geometry view
// answers it: for each law whose depth span [a, b] (its start and end points' z) meets the
// window [start, end], the samples of the window's share of the law, and among them the
// first of the largest magnitude.
//
//     const LawPeaks peaks = peakPerLaw(scan, samples.constData(), samples.size(), 10.0, 25.0);
//     for (auto it = peaks.cbegin(); it != peaks.cend(); ++it)
//         use(it.key(), it->sample, it->magnitude);   // law, sample within the law, |value|
//
// A window that is no number, starts after it ends, or a scan without samples per law
// gives no peak at all; samples past the buffer are never read.

#include <QHash>
#include <QVector>

namespace hmi::model {
class ScanNode;
}

namespace hmi::views2d {

struct LawPeak
{
    // The sample within its law (0 to samples per law - 1).
    int sample = -1;
    int magnitude = 0;
};

using LawPeaks = QHash<int, LawPeak>;

// A law's depth span: the depths (z) of its start and end points.
struct LawDepthSpan
{
    double start = 0.0;
    double end = 0.0;
};

// Over plain inputs: law k's samples are samples[k * samplesPerLaw ...].
LawPeaks peakPerLaw(const QVector<LawDepthSpan>& laws, int samplesPerLaw, const qint16* samples, qsizetype count,
                    double start, double end);

// The scan's law records (their exit and end points' depths) and samples per trace, read
// under the tree lock. Throws Exception (code 5) without a scan, when the scan has no law
// record, or when their number is not its law count (beamCount).
LawPeaks peakPerLaw(hmi::model::ScanNode* scan, const qint16* samples, qsizetype count, double start, double end);

} // namespace hmi::views2d
