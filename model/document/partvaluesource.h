#pragma once
// The value source of a curved part (a pipe): a beam's depths in the wall as sound paths,
// for the depth readouts of the views. It holds the beam's PipeWallPath, built from the
// part's wall thickness and outer radius, the beam's refracted angle, the scan's sample
// axis (the line from (0, first) to (1, last)) and two values of the caller. As a value
// source it answers the line's inverse and slope and 0 for the value; its list turns a
// list of depths into the unfolded sound paths.

#include "model/document/valuesource.h"

#include "geometry/pipewallpath.h"

#include <QVector>

namespace hmi::model {

// The scan's sample axis as the part source reads it: a scan that sends and receives on
// one probe (scan types 0 and 2) records the sound path there and back, halved here to the
// one way the wall path measures; the stepping scans (types 2 and 3) record it in units of
// their scale, multiplied by it here. The last value then moves one sample short of the
// axis's width, for `count` samples; without samples it stays.
inline constexpr double scanRangeConversion = 0.5;
void adjustScanRange(double& first, double& last, int mode, double scale, int count);

class PartValueSource : public ValueSource
{
public:
    PartValueSource(double wallThickness, double outerRadius, double beamAngle, double first, double last,
                    double valueA, double valueB);

    double valueAt(double x) const override { return m_path.valueAt(x); }
    double valueAt2(double x) const override { return m_path.inverseAt(x); }
    double valueAt3(double x) const override { return m_path.derivativeAt(x); }
    bool equals(const ValueSource* other) const override;

    // The sound paths of the depths, unfolded over the beam's legs; the depths as given
    // when one lies deeper than the beam reaches.
    QVector<double> list(const QVector<double>& depths) const;

    double wallThickness() const { return m_path.wallThickness(); }
    double outerRadius() const { return m_path.outerRadius(); }
    double beamAngle() const { return m_path.theta(); }
    const geometry::PipeWallPath& path() const { return m_path; }

private:
    geometry::PipeWallPath m_path;
};

} // namespace hmi::model
