#include "model/document/partvaluesource.h"

namespace hmi::model {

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
    m_path.unfold(paths);
    return paths;
}

} // namespace hmi::model
