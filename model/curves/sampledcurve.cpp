/*
 * Turns a curve's few points into one amplitude per sample, where −1 marks a sample the curve does
 * not reach. rebuild writes the main samples through samplePoints, which picks straight lines, one
 * parabola of the logarithm or blended parabolas, and then places the gain steps in computeSteps.
 * rebuildFurtherCurve scales the finished main samples, so it must run after rebuild; rebuildAll
 * keeps that order. Removing or clearing points rebuilds first and tells the listener last.
 */
#include "model/curves/sampledcurve.h"

#include "model/curves/axismapping.h"

#include <algorithm>
#include <cmath>

namespace hmi::model {

namespace {

// The further samples of a curve that was never built.
const QVector<double>& sampledCurveUnbuilt()
{
    static const QVector<double> unbuilt(SampledCurve::sampleCount, -1.0);
    return unbuilt;
}

// Whether the points can be joined by parabolas of the logarithm: positive amplitudes
// (a logarithm) and ascending distinct indices (a parabola through them).
bool sampledCurveHasLogarithm(const AxisPointList& points)
{
    for (int i = 0; i < points.size(); ++i) {
        // Written as a negation so that NaN fails as well; infinity passes it and needs the second
        // test.
        if (!(points.at(i).value > 0.0) || !std::isfinite(points.at(i).value))
            return false;
        if (i > 0 && points.at(i).index <= points.at(i - 1).index)
            return false;
    }
    return true;
}

// exp(q(k)) for k = k0, k0 + 1, ...: neighbouring samples differ by the factor
// exp(q(k + 1) − q(k)) = exp(a·(2k + 1) + b), which itself grows by exp(2a) per sample, so
// two products give the next sample. Taken afresh from exp every period samples, the
// products' rounding stays below 1e-13 relative. A parabola whose logarithm changes by a
// unit or more per sample is taken from exp at every sample: the factor's exponent would
// lose digits to cancellation.
class SampledCurveExpWalk
{
public:
    static constexpr int period = 32;

    SampledCurveExpWalk(const Quadratic& q, qint64 k)
        : m_q(q)
        , m_growth(std::exp(2.0 * q.a))
        , m_period(isGentle(q, k) ? period : 1)
        , m_k(k)
    {
        seed();
    }
    // exp(q(k)) of the current k, then on to the next k.
    double next()
    {
        const double out = m_value;
        // Advanced before the test, so that seed computes the coming sample: a walk from k = 0
        // with period 32 is seeded again at 32, 64 and so on.
        ++m_k;
        if (--m_left == 0) {
            seed();
        } else {
            // The value moves on with the ratio of k before the ratio itself grows; swapped, it
            // would use the ratio of k + 1.
            m_value *= m_ratio;
            m_ratio *= m_growth;
        }
        return out;
    }

private:
    static bool isGentle(const Quadratic& q, qint64 k)
    {
        // Bounds |k| for the whole walk, not just its start, since the period is chosen once. With
        // a = 0, b = 0.5 gives a change of 0.5 and the walk multiplies; b = 1 is seeded at every
        // sample.
        const double reach = std::abs(double(k)) + double(SampledCurve::sampleCount);
        const double change = std::abs(q.a) * (2.0 * reach + 1.0) + std::abs(q.b);
        return change < 1.0;
    }
    void seed()
    {
        const double x = double(m_k);
        m_value = std::exp(m_q(x));
        m_ratio = std::exp(m_q.a * (2.0 * x + 1.0) + m_q.b);
        m_left = m_period;
    }

    Quadratic m_q;
    double m_growth;
    int m_period;
    qint64 m_k;
    double m_value = 0.0;
    double m_ratio = 0.0;
    int m_left = 0;
};

// Whether the indices never fall: the samplers then write every sample from the first
// point's to the last one's.
bool sampledCurveAscending(const AxisPointList& points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (points.at(i).index < points.at(i - 1).index)
            return false;
    }
    return true;
}

Quadratic sampledCurveParabola(const AxisPointList& points, int first)
{
    const AxisPoint& p = points.at(first);
    const AxisPoint& q = points.at(first + 1);
    const AxisPoint& r = points.at(first + 2);
    return quadraticThrough(p.index, std::log(p.value), q.index, std::log(q.value), r.index, std::log(r.value));
}

void sampledCurveLinear(const AxisPointList& list, double* samples, int writable)
{
    for (int i = 1; i < list.size(); ++i) {
        const AxisPoint& p = list.at(i - 1);
        const AxisPoint& q = list.at(i);
        // Both ends are clamped to the writable samples. With falling indices from exceeds to, so
        // such a pair writes nothing.
        const qint64 from = std::max<qint64>(p.index, 0);
        const qint64 to = std::min<qint64>(q.index, writable - 1);
        if (q.index == p.index) {
            // Two points on one sample: no slope; the later one counts.
            if (from <= to)
                samples[from] = q.value;
            continue;
        }
        // Points (10, 20) and (14, 40) give a slope of 5, so sample 12 gets 30. Subtracting as
        // doubles keeps far-apart indices from overflowing.
        const double slope = (q.value - p.value) / (double(q.index) - double(p.index));
        for (qint64 k = from; k <= to; ++k)
            samples[k] = p.value + double(k - p.index) * slope;
    }
}

void sampledCurveParabola(const AxisPointList& list, double* samples, int writable)
{
    const Quadratic parabola = sampledCurveParabola(list, 0);
    const qint64 to = std::min<qint64>(list.at(2).index, writable - 1);
    const qint64 from = std::max(list.at(0).index, 0);
    SampledCurveExpWalk walk(parabola, from);
    for (qint64 k = from; k <= to; ++k)
        samples[k] = walk.next();
}

// Between inner points j and j + 1 two parabolas apply, one starting at point j − 1 and one at j.
// Both pass through these two points, so their mix does too. The first and the last stretch have
// just one parabola each.
void sampledCurveBlended(const AxisPointList& list, double* samples, int writable)
{
    const int n = list.size();
    Quadratic previous = sampledCurveParabola(list, 0);
    {
        const qint64 to = std::min<qint64>(list.at(1).index, writable - 1);
        const qint64 from = std::max(list.at(0).index, 0);
        SampledCurveExpWalk walk(previous, from);
        for (qint64 k = from; k <= to; ++k)
            samples[k] = walk.next();
    }
    for (int j = 1; j <= n - 3; ++j) {
        const Quadratic current = sampledCurveParabola(list, j);
        const double x0 = list.at(j).index;
        const double x1 = list.at(j + 1).index;
        const double span = x1 - x0;
        const qint64 to = std::min<qint64>(list.at(j + 1).index, writable - 1);
        const qint64 from = std::max<qint64>(qint64(list.at(j).index) + 1, 0);
        SampledCurveExpWalk before(previous, from);
        SampledCurveExpWalk after(current, from);
        for (qint64 k = from; k <= to; ++k) {
            const double x = double(k);
            // Blends the amplitudes, not their logarithms. From x0 = 100 to x1 = 104, sample 101
            // takes 3/4 of before and 1/4 of after. Both walks must advance once per sample to
            // stay on the same k.
            samples[k] = ((x1 - x) * before.next() + (x - x0) * after.next()) / span;
        }
        previous = current;
    }
    const qint64 to = std::min<qint64>(list.at(n - 1).index, writable - 1);
    const qint64 from = std::max(list.at(n - 2).index, 0);
    SampledCurveExpWalk walk(previous, from);
    for (qint64 k = from; k <= to; ++k)
        samples[k] = walk.next();
}

} // namespace

Quadratic quadraticThrough(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // Zero when two of the x values are equal, so callers must pass distinct ones. The points (0,
    // 0), (1, 1) and (2, 4) give d = −2 and a = (2 − 4) / −2 = 1, with b and c zero.
    const double d = (x2 - x3) * x1 * x1 + (x3 - x1) * x2 * x2 + (x1 - x2) * x3 * x3;
    Quadratic q;
    q.a = ((x3 - x1) * y2 + (x2 - x3) * y1 + (x1 - x2) * y3) / d;
    q.b = -((x2 - x3) * (x2 + x3) * y1 + (x3 - x1) * (x1 + x3) * y2 + (x1 - x2) * (x1 + x2) * y3) / d;
    q.c = ((x2 * y3 - x3 * y2) * x1 * x1 - (x1 * y3 - x3 * y1) * x2 * x2 + (x1 * y2 - x2 * y1) * x3 * x3) / d;
    return q;
}

void samplePoints(const AxisPointList& points, double* samples, int writable, bool linear)
{
    const int n = points.size();
    if (n < 2)
        return;
    if (n == 2 || linear || !sampledCurveHasLogarithm(points))
        sampledCurveLinear(points, samples, writable);
    else if (n == 3)
        sampledCurveParabola(points, samples, writable);
    else
        sampledCurveBlended(points, samples, writable);
}

SampledCurve::SampledCurve(int id, QSharedPointer<AxisMapping> axis, ItemOwner* listener)
    : OwnedItemList(id, axis, listener)
    , m_settings(std::move(axis))
    , m_samples(sampleCount, -1.0)
{
    m_curveCount = std::min<quint8>(m_settings->curveCount(), furtherCurveLimit);
}

SampledCurve::~SampledCurve() = default;

QVector<double> SampledCurve::furtherSamples(quint8 curve) const
{
    if (curve >= furtherCurveLimit || m_furtherSamples[curve].isEmpty())
        return sampledCurveUnbuilt();
    return m_furtherSamples[curve];
}

AxisPointList SampledCurve::furtherPoints(quint8 curve) const
{
    return curve < furtherCurveLimit ? m_furtherPoints[curve] : AxisPointList();
}

double SampledCurve::curveFactor(quint8 curve) const
{
    return m_settings->curveFactor(curve);
}

void SampledCurve::setCurveCount(quint8 count)
{
    const quint8 kept = std::min<quint8>(count, furtherCurveLimit);
    for (int curve = kept; curve < m_curveCount; ++curve)
        m_furtherPoints[curve].clear();
    m_curveCount = kept;
    for (quint8 curve = 0; curve < m_curveCount; ++curve)
        rebuildFurtherCurve(curve);
}

void SampledCurve::resetSamples()
{
    m_samples.fill(-1.0);
    for (QVector<double>& further : m_furtherSamples) {
        if (!further.isEmpty())
            further.fill(-1.0);
    }
}

int SampledCurve::writableCount() const
{
    // Keeps the samplers inside the vectors when the axis has more samples than they hold.
    return std::clamp(axis()->count(), 0, sampleCount);
}

void SampledCurve::rebuild()
{
    const int n = size();
    if (n >= 2 && sampledCurveAscending(points())) {
        // Only what the samplers leave is reset: the rest is written anyway.
        const int from = std::clamp(points().first().index, 0, sampleCount);
        // With points at 10 and 20 and 15 writable samples, from is 10 and to is 14: samples 0 to
        // 9 and those from 15 on are reset. If every point lies beyond the writable end, to is
        // below from and the two fills meet, resetting everything.
        const int to = std::min(points().last().index, writableCount() - 1);
        std::fill(m_samples.begin(), m_samples.begin() + from, -1.0);
        std::fill(m_samples.begin() + std::max(from, to + 1), m_samples.end(), -1.0);
        for (QVector<double>& further : m_furtherSamples) {
            if (!further.isEmpty())
                further.fill(-1.0);
        }
    } else {
        resetSamples();
    }
    if (n >= 2)
        samplePoints(points(), m_samples.data(), writableCount(), n == 2 || m_settings->linearInterpolation());
    // Comes last, as it reads the samples just written.
    computeSteps();
}

void SampledCurve::rebuildFurtherCurve(quint8 curve)
{
    if (curve >= furtherCurveLimit)
        return;
    AxisPointList& further = m_furtherPoints[curve];
    further.clear();
    further.reserve(size());
    const double factor = m_settings->curveFactor(curve) * furtherScale;
    for (AxisPoint point : points()) {
        point.value *= factor;
        further.append(point);
    }
    QVector<double>& samples = m_furtherSamples[curve];
    if (samples.isEmpty())
        samples = sampledCurveUnbuilt();
    if (isEmpty())
        return;
    // data() detaches this vector from the shared unbuilt one, which must keep its −1 values for
    // the other curves.
    double* out = samples.data();
    const qint64 to = std::min<qint64>(points().last().index, samples.size() - 1);
    for (qint64 k = std::max(points().first().index, 0); k <= to; ++k) {
        // An unset −1 is skipped rather than scaled: with a factor of 0.5 it would become −0.5 and
        // no longer read as unset.
        if (m_samples.at(int(k)) >= 0.0)
            out[k] = m_samples.at(int(k)) * factor;
    }
}

void SampledCurve::rebuildFurtherCurves()
{
    for (quint8 curve = 0; curve < m_curveCount; ++curve)
        rebuildFurtherCurve(curve);
}

void SampledCurve::rebuildAll()
{
    rebuild();
    rebuildFurtherCurves();
}

void SampledCurve::removePoint(int position)
{
    removeAt(position);
    rebuildAll();
    // The listener may let go of its handle on this curve here, as the item map node does with an
    // emptied one, so nothing of the object is used afterwards.
    if (listener())
        listener()->pointsRemoved(id());
}

void SampledCurve::clearPoints()
{
    clear();
    rebuildAll();
    if (listener())
        listener()->pointsRemoved(id());
}

void SampledCurve::setPoints(const AxisPointList& points)
{
    OwnedItemList::setPoints(points);
    rebuildAll();
}

void SampledCurve::applyGain(double gain)
{
    // A gain of 0 gives 1 and leaves the points as they are; a gain equal to threshold multiplies
    // them by gainBase.
    const double factor = std::pow(double(gainBase), gain / double(threshold));
    for (AxisPoint& point : mutablePoints())
        point.value *= factor;
    pointsChanged();
}

double SampledCurve::stepFactorAt(int k) const
{
    double factor = 1.0;
    // computeSteps appends rising indices, so the first step beyond k ends the search. With steps
    // at 10 and 50, k = 9 gives 1, k = 10 gives stepFactor and k = 60 its square.
    for (int step : m_steps) {
        if (step > k)
            break;
        factor *= stepFactor;
    }
    return factor;
}

void SampledCurve::computeSteps()
{
    m_steps.clear();
    if (!m_settings->stepsEnabled())
        return;
    double lower = 0.0;
    double upper = 0.0;
    m_settings->gainLimits(id(), &lower, &upper);
    // The loop tests the limit only after a step, so the first step needs this test of its own.
    if (double(gainStep) > upper)
        return;
    double total = 0.0;
    double factor = 1.0;
    const int writable = writableCount();
    for (int k = 0; k < writable; ++k) {
        const double sample = m_samples.at(k);
        if (sample == -1.0)
            continue;
        // At most one step is taken per sample; if the amplitude is still too low, the next sample
        // takes another. With upper at 2.5 times gainStep two steps fit, as a third would bring
        // the total to 3 times gainStep.
        if (factor * sample < double(threshold)) {
            m_steps.append(k);
            factor *= stepFactor;
            total += double(gainStep);
            if (total + double(gainStep) > upper)
                break;
        }
    }
}

} // namespace hmi::model
