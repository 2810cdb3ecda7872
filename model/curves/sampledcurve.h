#pragma once
// A reference amplitude curve along the samples of one beam of a scan: its points
// (OwnedItemList) turned into one amplitude per sample of the scan's axis (-1 where the
// curve has no value), up to three further curves that are the main one scaled by the
// factors of the curve's axis, and the samples at which the instrument switches in one
// more gain step so that the curve stays above the threshold, within the gain the beam
// may still be given (AxisMapping::gainLimits).
//
// Between two and the linear setting the points are joined linearly, three give one
// parabola of the logarithm, more give overlapping parabolas blended in amplitude. A
// curve with an amplitude of zero or below has no logarithm and is joined linearly.
// Only samples below the axis' point count, and below sampleCount, are written.
//
//     SampledCurve curve(beam, axis, owner);
//     curve.setPoints(points);                 // rebuilds, tells nobody
//     double value = curve.samples().at(k);   // callers hold the tree lock

#include "model/curves/curvepointlist.h"

#include <QVector>

#include <array>

namespace hmi::model {

// y = a·x² + b·x + c.
struct Quadratic
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double operator()(double x) const { return (a * x + b) * x + c; }
};
// The parabola through three points of distinct x.
Quadratic quadraticThrough(double x1, double y1, double x2, double y2, double x3, double y3);

// The samples of points, as every sampled curve joins them, into samples[0, writable):
// straight lines for two points, with linear set or where an amplitude has no logarithm;
// else one parabola of the logarithm for three points and overlapping parabolas blended
// in amplitude for more. Samples outside the points' reach are left as they are; fewer
// than two points write nothing.
void samplePoints(const AxisPointList& points, double* samples, int writable, bool linear);

class SampledCurve : public OwnedItemList
{
public:
    static constexpr int sampleCount = 8192;
    static constexpr int furtherCurveLimit = 3;
    // The amplitude below which one more gain step is switched in, and the divisor of a
    // gain's conversion to a factor (base^(gain / threshold)).
    static constexpr float threshold = 20.0f;
    static constexpr float gainBase = 10.0f;
    // One gain step and the factor it applies to the amplitudes: 10^(6/20).
    static constexpr float gainStep = 6.0f;
    static constexpr double stepFactor = 1.9952623149688795;
    // The scale of the further curves over their factors.
    static constexpr double furtherScale = 1.0;

    SampledCurve(int id, QSharedPointer<AxisMapping> axis, ItemOwner* listener);
    ~SampledCurve() override;

    const QVector<double>& samples() const { return m_samples; }
    // The samples of a further curve: all -1 for one never built or beyond the third.
    QVector<double> furtherSamples(quint8 curve) const;
    AxisPointList furtherPoints(quint8 curve) const;
    const QList<int>& steps() const { return m_steps; }
    quint8 curveCount() const { return m_curveCount; }
    double curveFactor(quint8 curve) const;
    // At most furtherCurveLimit; drops the points of the curves given up and builds the rest.
    void setCurveCount(quint8 count);

    void resetSamples();
    // The main samples again from the points, then the steps.
    void rebuild();
    virtual void rebuildFurtherCurve(quint8 curve);
    void rebuildFurtherCurves();
    void rebuildAll();

    // Each changes the points, rebuilds everything and tells the listener pointsRemoved.
    void removePoint(int position);
    void clearPoints();
    // Rebuilds everything; tells nobody.
    void setPoints(const AxisPointList& points) override;
    // Multiplies every amplitude by gainBase^(gain / threshold).
    void applyGain(double gain);
    // The factor of the gain steps switched in at or before sample k.
    double stepFactorAt(int k) const;

    void computeSteps() override;
    // Every sample vector again.
    void refresh() override { rebuildAll(); }

protected:
    // A further curve's points and samples (made on first use), for the curves that
    // build their further curves their own way; curve is below furtherCurveLimit.
    AxisPointList& furtherPointsOf(quint8 curve) { return m_furtherPoints[curve]; }
    QVector<double>& furtherSamplesOf(quint8 curve)
    {
        if (m_furtherSamples[curve].isEmpty())
            m_furtherSamples[curve] = QVector<double>(sampleCount, -1.0);
        return m_furtherSamples[curve];
    }

private:
    // The number of samples a rebuild writes: the axis' count, within the vectors.
    int writableCount() const;

    QSharedPointer<AxisMapping> m_settings;
    quint8 m_curveCount = 0;
    QVector<double> m_samples;
    // Allocated when a further curve is first built.
    std::array<QVector<double>, furtherCurveLimit> m_furtherSamples;
    QList<int> m_steps;
    std::array<AxisPointList, furtherCurveLimit> m_furtherPoints;
};

} // namespace hmi::model
