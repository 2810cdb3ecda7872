#pragma once
// What the curve tests share: the device worker that answers gain limits, and the indices
// of a point list.

#include "base/registeredobject.h"
#include "model/curves/curvepointlist.h"

namespace curvetest {

// A device worker registered under the device's name: answers fixed limits (instrument
// units) and keeps what it was asked with.
class LimitWorker : public hmi::RegisteredObject
{
public:
    LimitWorker(const QString& name, int lower, int upper)
        : RegisteredObject(name, QStringLiteral("limits.kdu"))
        , m_lower(lower)
        , m_upper(upper)
    {
    }
    void gainLimits(bool multiBeam, int gain, int& lower, int& upper) const override
    {
        askedMultiBeam = multiBeam;
        askedGain = gain;
        lower = m_lower;
        upper = m_upper;
    }
    mutable bool askedMultiBeam = false;
    mutable int askedGain = 0;

private:
    int m_lower;
    int m_upper;
};

inline QList<int> indicesOf(const hmi::model::AxisPointList& points)
{
    QList<int> indices;
    for (const hmi::model::AxisPoint& point : points)
        indices.append(point.index);
    return indices;
}

} // namespace curvetest
