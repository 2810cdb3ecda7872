#pragma once
// The region of plane points (x, y) a path may pass through when it starts at anchor A,
// ends at anchor B, changes y by at most a slope per unit of x, keeps a margin in x from
// both anchors and stays inside fixed x and y ranges. x positions are whole sample or
// frame indices held in doubles; y is continuous. The path and cursor code clips the
// points it moves with it.
//
//     SlopeWindow window(0.5, 2.0, xRange, yRange);
//     window.setAnchorA(start);
//     window.snapPoint(point); // now window.contains(point)

#include <utility>

namespace hmi::model {

class SlopeWindow
{
public:
    // Throws (code 3) for a slope that is not above 0.
    SlopeWindow(double slope, double margin, const int xRange[2], const double yRange[2]);

    void setAnchorA(const double point[2]);
    void setAnchorB(const double point[2]);
    bool hasAnchorA() const { return m_hasAnchorA; }
    bool hasAnchorB() const { return m_hasAnchorB; }

    // The y range at x: A's cone opens to its right, B's to its left.
    std::pair<double, double> yBoundsAt(double x) const;
    // y becomes y + delta, clamped into yBoundsAt(x).
    void clampY(double point[2], const double& delta) const;
    // The x range, kept the margin away from each anchor.
    std::pair<int, int> xLimits() const;
    // The x range in which y can be reached from the anchors.
    std::pair<int, int> xLimitsAt(double y) const;
    // Moves a point into the window: x to the nearer end of xLimits, then y to the nearer
    // bound of yBoundsAt.
    void snapPoint(double point[2]) const;
    bool contains(const double point[2]) const;
    // x becomes trunc(x + dx), clamped into xLimitsAt(y).
    void stepX(double point[2], const int& dx) const;
    bool insideConeA(const double point[2]) const;
    bool isEmpty() const;

    // Weight of each y bound in the midpoint that decides which bound a point snaps to.
    static constexpr double snapWeight = 0.5;

private:
    double m_anchorA[2] = {0.0, 0.0};
    double m_anchorB[2] = {0.0, 0.0};
    double m_slope;
    double m_margin;
    int m_xFirst;
    int m_xLast;
    double m_yLow;
    double m_yHigh;
    bool m_hasAnchorA = false;
    bool m_hasAnchorB = false;
};

} // namespace hmi::model
