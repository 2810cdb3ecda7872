/*
 * Converts a scan's sample axis to one-way sound paths and turns depths into unfolded paths along
 * a pipe wall.
 */
#include "model/document/partvaluesource.h"

namespace hmi::model {

void adjustScanRange(double& first, double& last, int mode, double scale, int count)
{
    // Mode 2 takes both conversions. With scale 2, last 100 and 50 samples, last goes to 200, then
    // 100, and finally 49 * 100 / 50 = 98.
    if (mode == 2 || mode == 3) {
        first *= scale;
        last *= scale;
    }
    if (mode == 0 || mode == 2) {
        first *= scanRangeConversion;
        last *= scanRangeConversion;
    }
    if (count > 0)
        last = (count - 1) * last / count;
}

PartValueSource::PartValueSource(double wallThickness, double outerRadius, double beamAngle, double first,
                                 double last, double valueA, double valueB)
    : m_path(wallThickness, outerRadius, beamAngle, valueA, valueB, Vector2(0.0, first), Vector2(1.0, last))
{
}

bool PartValueSource::equals(const ValueSource* other) const
{
    const auto* part = dynamic_cast<const PartValueSource*>(other);
    return part && m_path.equals(&part->m_path);
}

QVector<double> PartValueSource::list(const QVector<double>& depths) const
{
    QVector<double> paths = m_path.depthsToPaths(depths);
    // Unfolding works in place on the converted paths, so it has to follow the conversion.
    m_path.unfold(paths);
    return paths;
}

} // namespace hmi::model
