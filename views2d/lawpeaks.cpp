#include "views2d/lawpeaks.h"

#include "base/exception.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hmi::views2d {

namespace {

constexpr char peakContext[] = "hmi::views2d::LawPeaks";

// The share of the law [a, b] at the depth, as a sample index of n, cut toward zero and
// kept to the law's samples.
int sampleAtDepth(double depth, double a, double b, int n)
{
    const double position = std::trunc((depth - a) * n / (b - a));
    return int(std::clamp(position, 0.0, double(n - 1)));
}

} // namespace

LawPeaks peakPerLaw(const QVector<LawDepthSpan>& laws, int samplesPerLaw, const qint16* samples, qsizetype count,
                    double start, double end)
{
    LawPeaks peaks;
    const int n = samplesPerLaw;
    if (n <= 0 || !samples || count <= 0 || !std::isfinite(start) || !std::isfinite(end) || start > end)
        return peaks;
    for (int k = 0; k < laws.size(); ++k) {
        const double a = laws.at(k).start;
        const double b = laws.at(k).end;
        if (!std::isfinite(a) || !std::isfinite(b) || start >= b || end <= a)
            continue;
        // Only a window end inside the law divides, and then a < b.
        const int first = a >= start ? 0 : sampleAtDepth(start, a, b, n);
        const int last = end >= b ? n - 1 : sampleAtDepth(end, a, b, n);
        const qsizetype lawStart = qsizetype(k) * n;
        const qsizetype to = std::min(lawStart + last, count - 1);
        LawPeak peak;
        for (qsizetype i = lawStart + first; i <= to; ++i) {
            const int magnitude = std::abs(int(samples[i]));
            if (magnitude > peak.magnitude || peak.sample < 0) {
                peak.magnitude = magnitude;
                peak.sample = int(i - lawStart);
            }
        }
        if (peak.sample >= 0)
            peaks.insert(k, peak);
    }
    return peaks;
}

LawPeaks peakPerLaw(hmi::model::ScanNode* scan, const qint16* samples, qsizetype count, double start, double end)
{
    int lawCount = 0;
    int samplesPerLaw = 0;
    QVector<hmi::model::LawRecord> records;
    if (scan) {
        hmi::param::ParamSysLocker locker;
        lawCount = scan->beamCount();
        // The samples of a recorded trace, as the views lay a frame's laws out one after
        // the other (child 40; child 49 counts the samples after the scan's compression).
        samplesPerLaw = scan->childAs<hmi::model::PointCountLeaf>(40)->value();
        records = scan->lawTable().records();
    }
    if (records.isEmpty())
        throw Exception(QCoreApplication::translate(peakContext, "The scan has no focal law to search for peaks."),
                        InternalError);
    if (records.size() != lawCount) {
        const QString message =
            QCoreApplication::translate(peakContext, "The scan holds %1 focal laws for its law count of %2.");
        throw Exception(message.arg(records.size()).arg(lawCount), InternalError);
    }
    QVector<LawDepthSpan> spans;
    spans.reserve(records.size());
    for (const hmi::model::LawRecord& law : records)
        spans.append({law.exitPoint[2], law.endPoint[2]});
    return peakPerLaw(spans, samplesPerLaw, samples, count, start, end);
}

} // namespace hmi::views2d
