#pragma once
// Values a scan computes from its own settings and tables: the sample-aligned end and
// length of the scan area (children 70 and 71), two rate ratios, the footprints of the
// beams and points spaced along them, and the total time of a pulse cycle.

#include "base/numeric.h"
#include "model/config/scannode.h"
#include "model/config/scanprobevalues.h"

namespace hmi::model {

struct ScanBoundConstants
{
    // Microseconds per millisecond: the time scale of the rates (K1), also K2.
    static constexpr double timeScale = 1000.0;
    static constexpr double ratioScale = 1000.0;
    // The reciprocal's numerator (K3) and the point spacing's subtrahend.
    static constexpr double reciprocalScale = 1.0;
    // The sample grid's time divisor (K4) and its rounding addend (K5).
    static constexpr double gridDivisor = 1000.0;
    static constexpr double roundingAddend = 0.5;
    // What a rounding step of 0 gives (K6).
    static constexpr double zeroStepValue = 0.0;
    // The footprint offsets (K8, K9).
    static constexpr double footprintMargin = 0.0;
    static constexpr double footprintShift = 0.0;
};

// The sample grid: m / K4 · rate + K5 truncated to a sample count, back to a time. A
// count that is not a number stays one; a negative one is 0; one beyond 32 bits is
// kept as a double (an infinite one stays infinite). A zero rate is not guarded.
double sampleGridValue(double m, double rate);

// The largest end and the largest length over the scan area's records; 0 without any.
struct ScanAreaExtent
{
    double end = 0;
    double length = 0;
};

// The inputs of the total time, in the order they are summed.
struct TotalTimeInputs
{
    double alignedEnd = 0;   // child 70
    double cycle = 0;        // t6: (c + 10) / f · K1 + the timing duration
    double timeOffset = 0;   // child 68
    double travel = 0;       // t2: 2 · child 33 / the velocity
    double probeTime = 0;    // t1
    double flaggedTime = 0;  // t4
    double alignedLength = 0; // t5, 0 for kinds 2 and 3
    double probeValue = 0;   // the probe's double added to t5
    double optionalDelay = 0; // t3
};
// The total: the terms in their order, then the larger of t5 + the probe value and t3
// (t3 when they are equal).
double scanTotalTime(const TotalTimeInputs& inputs);
// t6: the cycle of c samples at rate f, with the timing sub-node's duration.
double cycleTime(unsigned c, double rate, double duration);

// Children 70 and 71 read the scan area's records through their rules.
class SampleAlignedEndLeaf : public UnguardedResult<ScanDerivedLeaf<double>>
{
public:
    SampleAlignedEndLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    QString attributeTypeText() const { return leafAttributeTypeText<double>(*this); }
};

class SampleAlignedLengthLeaf : public UnguardedResult<ScanDerivedLeaf<double>>
{
public:
    SampleAlignedLengthLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    QString attributeTypeText() const { return leafAttributeTypeText<double>(*this); }
};

// (child 34 / child 14) · K2 / (K1 / child 80).
class ScanRateRatioLeaf : public UnguardedResult<ScanDerivedLeaf<double>>
{
public:
    ScanRateRatioLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
};

// K3 / ((2 · child 14 · child 35) / K1), rounded to the leaf's decimals.
class RoundedReciprocalLeaf : public UnguardedResult<hmi::param::DerivedLeaf<double>>
{
public:
    RoundedReciprocalLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // Half away from zero at 10^-decimals; a step of 0 gives K6.
    double rounded(const double& value) const override;

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

using Quad2D = std::array<Vector2, 4>;

// One quadrilateral per beam outline; segments that do not meet throw.
QVector<Quad2D> lawFootprints(const QVector<BeamOutlineRecord>& outlines, bool kindZero);
// N points per outline from the near point towards the far point, in the (x, z) plane.
QVector<Vector2> lawSamplePoints(const QVector<BeamOutlineRecord>& outlines, int count);

class LawFootprintList : public DerivedArrayParam<Quad2D>
{
public:
    LawFootprintList(hmi::param::Param* parent, const QString& name, ScanNode* scan);

protected:
    bool recompute() override;

private:
    ScanNode* m_scan;
};

class LawSamplePointList : public DerivedArrayParam<Vector2>
{
public:
    LawSamplePointList(hmi::param::Param* parent, const QString& name, ScanNode* scan);

protected:
    bool recompute() override;

private:
    ScanNode* m_scan;
};

} // namespace hmi::model
