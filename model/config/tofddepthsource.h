#pragma once
// The depth of a diffracting point seen by a transmitter-receiver pair, from a sample
// position along the A-scan: the views and cursors of diffraction scans evaluate it
// through a value source (valueAt: depth, valueAt2: depth change per unit of time,
// valueAt3: the sample position of a depth).
//
//     TofdDepthSource source(period, offset, reference, correction, separation, velocity, true);
//     double depth = source.valueAt(sample);

#include "model/document/valuesource.h"

namespace hmi::model {

class TofdDepthSource : public ValueSource
{
public:
    // Throws (code 4) for a sample period or a velocity that is not a positive normal
    // number (the source divides by both), and for times or a separation that are not
    // finite.
    TofdDepthSource(const double& samplePeriod, const double& timeOffset, const double& referenceTime,
                    const double& timeCorrection, const double& separation, const double& velocity, bool convertUnits);

    // 0 up to the reference time and wherever the sound path is shorter than the
    // separation.
    virtual double depthAt(double position) const;
    virtual double depthRateAt(double position) const;
    // A negative depth counts as 0; the position of the reference time at least.
    virtual double positionOfDepth(double depth) const;

    double valueAt(double x) const override { return depthAt(x); }
    double valueAt2(double x) const override { return depthRateAt(x); }
    double valueAt3(double x) const override { return positionOfDepth(x); }
    bool equals(const ValueSource* other) const override;

    // The time per unit of sample position, and half the pair's separation (0 for a
    // pulse-echo scan, whose depth is its sound path).
    double samplePeriod() const { return m_samplePeriod; }
    double halfSeparation() const { return m_halfSeparation; }

    // Depths and rates in the alternative unit system (inch) from millimetres, and back.
    static const double depthToDisplay;
    static const double depthFromDisplay;
    static constexpr double tolerance = 1e-9;

private:
    // The corrected time s of a position (0 before the reference time) and the radicand
    // (v·s)² − 4h²; false before the reference time.
    bool terms(double position, double& corrected, double& radicand) const;
    // Whether the results follow the alternative unit system now.
    bool displaysAlternativeUnits() const;

    double m_samplePeriod;
    double m_timeOffset;
    double m_referenceTime;
    double m_timeCorrection;
    double m_halfSeparation;
    double m_velocity;
    bool m_convertUnits;
};

} // namespace hmi::model
