#pragma once
// A handle onto the sampled axis of one scan: converts between sample indices and
// coordinates and reads the scan's point counts, afresh under the tree lock at every
// call, so it stays right while the scan is edited. Item maps, point lists and cursors
// hold it through a shared pointer; its subclasses are the conditions the item maps are
// built with. The axis runs from the scan's range start (coordinate of index 0) to its
// range end over its point count.
//
//     AxisMapping axis(scanEntry);
//     int index = axis.indexOf(12.5);

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ScanNode;

// The sample index of coordinate x on an axis from start to end with count points:
// (count − 1)·(x − start)/(end − start) plus the rounding offset, truncated (saturated).
int indexFromRange(double x, double start, double end, int count);

class AxisMapping
{
public:
    // holder: the scan list element whose scan the axis belongs to (not owned; may be null).
    explicit AxisMapping(hmi::param::Param* holder);
    virtual ~AxisMapping();
    AxisMapping(const AxisMapping&) = delete;
    AxisMapping& operator=(const AxisMapping&) = delete;

    hmi::param::Param* holder() const { return m_holder; }
    // The scan of the holder; throws (code 3) when the holder carries none.
    ScanNode& scan() const;

    // The axis' point count, the scan's effective count and its law count.
    int count() const;
    int count2() const;
    int count3() const;
    double minimum() const;
    double maximum() const;
    int indexOf(double x) const;
    // minimum + i·(maximum − minimum)/count: the last index lies one step short of the end.
    double valueAt(int index) const;
    // The scan's display offset as a whole sample index.
    int currentIndex() const;
    // The lower and upper value limits the scan gives its curves.
    void offsetChild(double& lower, double& upper) const;

    static constexpr float roundingOffset = 0.5f;

private:
    hmi::param::Param* m_holder;
};

} // namespace hmi::model
