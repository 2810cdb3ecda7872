#pragma once
// A handle onto the sampled axis of one scan: converts between sample indices and
// coordinates, reads the scan's point counts and works out how much gain a beam may
// still be given, afresh under the tree lock at every call, so it stays right while the
// scan is edited. Item maps, point lists and cursors hold it through a shared pointer;
// its subclasses answer the curve settings the item maps and sampled curves ask of it.
// The axis runs from the scan's range start (coordinate of index 0) to its range end
// over its point count.
//
//     AxisMapping axis(scanEntry);
//     int index = axis.indexOf(12.5);
//     double lower = 0, upper = 0;
//     axis.gainLimits(beam, &lower, &upper);   // throws (code 1) without a worker

#include "param/valueleaf.h"

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ScanNode;
class ScanEntry;

// The sample index of coordinate x on an axis from start to end with count points:
// (count − 1)·(x − start)/(end − start) plus the rounding offset, truncated (saturated).
// An axis of fewer than one point, without extent or with bounds that are no numbers,
// and a result that is no number, give 0.
int indexFromRange(double x, double start, double end, int count);

// The highest value the leaf's definition allows.
double leafMaximum(const hmi::param::ValueLeaf<double>& leaf);

// A beam's gain offset rounded to the instrument's gain step, in instrument units
// (beamOffsetStep · unit factor per step; half a step rounds away from zero); an offset
// that is no number gives 0, one beyond the int range is clamped to it.
int roundedBeamOffset(double offset);

class AxisMapping
{
public:
    // holder: the scan list element whose scan the axis belongs to (not owned; may be null).
    explicit AxisMapping(hmi::param::Param* holder);
    virtual ~AxisMapping();
    AxisMapping(const AxisMapping&) = delete;
    AxisMapping& operator=(const AxisMapping&) = delete;

    // The curve settings asked by the item maps and the sampled curves; this class has
    // none: no interpolation, factor 1, no steps, no linear override, no further curve.
    virtual bool interpolateItems() const;
    virtual double curveFactor(quint8 curve) const;
    virtual bool stepsEnabled() const;
    virtual bool linearInterpolation() const;
    virtual quint8 curveCount() const;

    hmi::param::Param* holder() const { return m_holder; }
    // The scan of the holder; throws (code 3) when the holder carries none.
    ScanNode& scan() const;

    // The axis' point count, the scan's effective count and its law count (the number
    // of beam ids the item maps keep curves for).
    int count() const;
    int count2() const;
    int count3() const;
    double minimum() const;
    double maximum() const;
    int indexOf(double x) const;
    // minimum + i·(maximum − minimum)/count: the last index lies one step short of the
    // end. An axis of fewer than one point answers its minimum.
    double valueAt(int index) const;
    // The scan's display offset as a whole sample index.
    int currentIndex() const;
    // The gain (in the gain leaf's unit) that beam may be lowered by and raised to, each
    // at most the gain leaf's headroom. Writes nothing without a holder. Throws (code 1,
    // no message) when the configuration's device has no registered worker; neither
    // output is written then.
    void gainLimits(int beam, double* lower, double* upper) const;

    // The gain in instrument units per unit of the gain leaf.
    static constexpr float gainUnitFactor = 10.0f;
    // The instrument's gain step (in the gain leaf's unit) and the offset that makes the
    // truncation of a beam offset round half a step up.
    static constexpr double beamOffsetStep = 0.1;
    static constexpr double beamOffsetRounding = 0.05;
    // The lowest gain when the scan cannot give per-beam offsets.
    static constexpr float fallbackLowestGain = 0.0f;
    static constexpr float roundingOffset = 0.5f;

private:
    hmi::param::Param* m_holder;
};

// The axis of a scan list element as the configuration's curve types build it; the curve
// contexts derive from it.
class ScanAxisMapping : public AxisMapping
{
public:
    explicit ScanAxisMapping(ScanEntry* entry);
    ScanEntry* entry() const;
};

} // namespace hmi::model
