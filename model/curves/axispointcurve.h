#pragma once
// An editable piecewise-linear curve of at most 15 points on a scan's sampled axis,
// owned by a configuration object (its AxisCurveHost, which it tells of every change and
// asks for the value step and the spacing rules) and edited from a polyline cursor. Its
// clipped copy keeps to the value limits the axis gives (AxisMapping::gainLimits), with
// the crossings of the limits added, at most 16 points.
//
//     AxisPointCurve curve(id, axis, host);
//     curve.appendPoint();
//     double v = curve.valueAtIndex(120);

#include "model/curves/curvepointlist.h"

namespace hmi::model {

// The configuration object that owns a point curve.
class AxisCurveHost
{
public:
    virtual ~AxisCurveHost();
    virtual void pointListChanged(int id) = 0;
    virtual void pointChanged(int id, int position) = 0;
    virtual void sizeChanged(int id) = 0;
    // The step the values are rounded to (read under the tree lock); 0 for none.
    virtual double valueStep() const = 0;
    // Whether the curve's first value may differ from its second.
    virtual bool startMayDiffer() const = 0;
    // The spacing rules of a move or an insertion: the point, its neighbours (null when
    // there is none) and the wanted index. False refuses; true accepts, target possibly
    // clamped.
    virtual bool acceptMove(const AxisPoint& point, const AxisPoint* previous, const AxisPoint* next,
                            double& target) const = 0;
    // The least index distance between two points, from the axis counts.
    virtual int minimumSpacing() const = 0;
    // The rule of a move by whole value steps: the point's new index and value from the
    // steps, its neighbours (null when there is none) and the value limits. False refuses.
    // This one keeps the index and moves the value by steps · valueStep() within the
    // limits.
    virtual bool stepPoint(const AxisPoint& point, const AxisPoint* previous, const AxisPoint* next, int steps,
                           double lower, double upper, int& index, double& value) const;
};

class AxisPointCurve : public OwnedItemList
{
public:
    static constexpr int pointLimit = 15;
    static constexpr int clippedLimit = 16;
    // How far an appended point lies from the last one, as a share of the way to the
    // axis end; the value of a point when the host has no value step; the offset that
    // rounds a value to the step.
    static constexpr float appendShare = 0.5f;
    static constexpr double unsteppedValue = 0.0;
    static constexpr double stepRounding = 0.5;

    AxisPointCurve(int id, QSharedPointer<AxisMapping> axis, AxisCurveHost* host);
    ~AxisPointCurve() override;

    AxisCurveHost* host() const { return m_host; }

    double valueAtIndex(int n) const;
    // The value at index n on the line through p1 and p2; p2's value when both lie on one
    // index.
    static double interpolate(const AxisPoint& p1, const AxisPoint& p2, int n);
    AxisPoint pointAtIndex(int i, int n, double fallback) const;
    AxisPoint makePoint(int index, double value) const;
    AxisPoint firstPointClamped() const;
    AxisPoint lastPointClamped() const;
    // The points within the limits, the limit crossings added (reads the limits).
    using OwnedItemList::clippedPoints;
    AxisPointList clippedPoints();
    double lowerLimit() const { return m_lower; }
    double upperLimit() const { return m_upper; }

    // The new point's position, or -1 (nothing changed) for a full curve, a last point at
    // or beyond the axis end, or a point that would land on the last one's index.
    int appendPoint();
    void movePoint(int i, int delta);
    // Moves point i by whole value steps through the host's rule; nothing for the first
    // point, a point that does not exist or a host without a value step.
    void stepPoint(int i, int steps);
    using OwnedItemList::insertPoint;
    int insertPoint(const AxisPoint& point);
    void insertPointAt(double coordinate, double value);
    virtual void removeAt(int i);
    void removeRange(int a, int b);
    bool hasFlatStart() const;
    int firstIndexNotNegative() const;
    void anchorStart();
    void notifySizeChanged();

    // From position on, the points below index n: a point at the axis start and, unless
    // the point reached already holds it, one at n, both with the value at n. position
    // becomes the first point at or beyond n.
    AxisPointList resampleUpTo(const AxisPointList& list, int& position, int n) const;
    // The display's start: flat from the axis start to the first index the display shows
    // (ceil(currentIndex / count2)). position becomes the first point after it.
    AxisPointList startSegment(const AxisPointList& list, int& position) const;
    // What a display of n samples draws: the clipped points from the display's start,
    // ending at index n − 1. Kept until the points, the limits or n change.
    AxisPointList displayPoints(int n);

protected:
    // Brings the points into the curve's form before anchorStart; nothing here.
    virtual void normalise() {}

private:
    void readLimits();
    // The first index a display shows: ceil(currentIndex / count2), 0 without a second count.
    int displayStartIndex() const;
    // clippedPoints with the limits last read.
    AxisPointList clippedWithinLimits() const;
    void clearCache();
    // The first value follows the second unless the host lets the start differ.
    void applyFlatStart();

    AxisCurveHost* m_host;
    double m_lower = 0.0;
    double m_upper = 0.0;
    // The display list and what it was built from (the points themselves, so that an
    // edit through the base class is seen as well).
    AxisPointList m_display;
    AxisPointList m_displaySource;
    int m_displayCount = 0;
    int m_displayLastIndex = 0;
    double m_displayLower = 0.0;
    double m_displayUpper = 0.0;
    // The display's first index: a new display offset moves the start segment.
    int m_displayStart = 0;
};

} // namespace hmi::model
