#pragma once
// Turns each element of a computed sound path into one value: its length, or its
// signed distance from a reference point along a reference direction, divided by a
// scale. A configuration node builds an evaluator over its path record, its result
// list and its settings, and the runner fills the list:
//
//     PathValueEvaluator evaluator(&record, &values, &settings);
//     runPathValues(evaluator);   // values[i] = evaluator.valueAt(record, i)

#include "base/numeric.h"

#include <QVector>

namespace hmi::geometry {

struct PathElement
{
    Vector3 point = Vector3::Zero();
    double length = 0.0;
};

// A computed sound path and the two points that give the reference direction A -> B.
struct PathRecord
{
    bool projected = false;
    QVector<PathElement> elements;
    Vector3 referenceA = Vector3::Zero();
    Vector3 referenceB = Vector3::Zero();
};

struct PathValueSettings
{
    bool firstFlag = false;
    bool secondFlag = false;
    // Every value is divided by it.
    double scale = 1.0;
    double second = 0.0;
    double third = 0.0;
};

class PathValueEvaluator
{
public:
    // Non-owning: the three outlive the evaluator.
    PathValueEvaluator(const PathRecord* record, QVector<double>* results, const PathValueSettings* settings);
    virtual ~PathValueEvaluator();

    // Element index's length over the scale or, on a projected record, its signed
    // distance to A along A -> B over the scale: ((A - point) . u) / scale. 0 where
    // that has no meaning: a zero scale, or A and B at the same place. The index must
    // lie below the element count.
    virtual double valueAt(const PathRecord& record, const int& index) const;

    const PathRecord* pathRecord() const { return m_pathRecord; }
    QVector<double>* resultList() const { return m_resultList; }
    const PathValueSettings* settings() const { return m_settings; }

private:
    const PathRecord* m_pathRecord;
    QVector<double>* m_resultList;
    const PathValueSettings* m_settings;
};

// Clears the evaluator's result list and fills it with one value per path element.
void runPathValues(const PathValueEvaluator& evaluator);

} // namespace hmi::geometry
