#pragma once
// The sampled curve the amplitude curve sets make for each beam: a point inserted within
// the snap tolerance of an existing point's sample index overwrites that point instead
// of adding a second one next to it. Every insertion rebuilds the samples and the
// further curves and tells the listener once.
//
//     SnappingCurve curve(beam, axis, owner);
//     int at = curve.insertPoint(x, axis->indexOf(x), 40.0);

#include "model/curves/itemmap.h"
#include "model/curves/sampledcurve.h"

namespace hmi::model {

// The snap tolerance in samples of an axis of count points and the second count count2:
// max(ceil(snapSpan / count2), count · snapShare), truncated. A second count of 0 or
// below snaps onto equal indices only (1); the result stays within the int range.
int snapTolerance(int count, int count2);
inline constexpr float snapSpan = 8.0f;
inline constexpr double snapShare = 0.005;

class SnappingCurve : public SampledCurve
{
public:
    using SampledCurve::SampledCurve;
    using OwnedItemList::insertPoint;
    int insertPoint(double position, int index, double amplitude) override;
};

// Makes snapping curves.
class SnappingCurveFactory : public ItemFactory
{
public:
    QSharedPointer<OwnedItemList> create(int id, const QSharedPointer<AxisMapping>& axis,
                                         ItemOwner* owner) const override;
};

} // namespace hmi::model
