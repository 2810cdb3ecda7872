/*
 * Converts a sound path's elements to scaled lengths or signed distances; the runner refills the
 * caller's list through the virtual valueAt(), so a subclass can change the value.
 */
#include "geometry/pathvalueevaluator.h"

namespace hmi::geometry {

PathValueEvaluator::PathValueEvaluator(const PathRecord* record, QVector<double>* results,
                                       const PathValueSettings* settings)
    : m_pathRecord(record)
    , m_resultList(results)
    , m_settings(settings)
{
}

PathValueEvaluator::~PathValueEvaluator() = default;

double PathValueEvaluator::valueAt(const PathRecord& record, const int& index) const
{
    const double scale = m_settings->scale;
    if (scale == 0.0)
        return 0.0;
    const PathElement& element = record.elements[index];
    if (!record.projected)
        return element.length / scale;
    const Vector3 direction = record.referenceB - record.referenceA;
    const double length = direction.norm();
    // No direction to measure along.
    if (length == 0.0)
        return 0.0;
    // Positive for a point that lies before A on the way to B: with A at x = 10, B at x = 20, a
    // point at x = 4 and scale 2 the value is (10 - 4) / 2 = 3.
    return (record.referenceA - element.point).dot(direction / length) / scale;
}

void runPathValues(const PathValueEvaluator& evaluator)
{
    QVector<double>& results = *evaluator.resultList();
    results.clear();
    const PathRecord& record = *evaluator.pathRecord();
    results.reserve(record.elements.size());
    for (int i = 0; i < record.elements.size(); ++i)
        results.append(evaluator.valueAt(record, i));
}

} // namespace hmi::geometry
