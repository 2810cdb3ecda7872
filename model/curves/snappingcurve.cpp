/*
 * Inserts points into a sampled curve so that a near neighbour is overwritten, not doubled. The
 * tolerance is read from the axis under the lock; a point within reach is replaced, otherwise the
 * new one goes in at its sorted place. The samples are rebuilt before the further curves, and the
 * listener hears last.
 */
#include "model/curves/snappingcurve.h"

#include "model/curves/axismapping.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::model {

int snapTolerance(int count, int count2)
{
    if (count2 <= 0)
        return 1;
    // With count 1000 and count2 2 this is max(4, 5) = 5.
    const double tolerance = std::max(std::ceil(double(snapSpan) / double(count2)), double(count) * snapShare);
    return int(std::clamp(std::trunc(tolerance), 0.0, double(std::numeric_limits<int>::max())));
}

int SnappingCurve::insertPoint(double position, int index, double amplitude)
{
    int tolerance = 0;
    {
        hmi::param::ParamSysLocker locker;
        tolerance = snapTolerance(axis()->count(), axis()->count2());
    }
    const AxisPoint point{position, index, amplitude};
    const AxisPointList& list = points();
    int at = -1;
    for (int i = 0; i < list.size(); ++i) {
        const qint64 near = list.at(i).index;
        // Both bounds are strict: tolerance 5 around index 100 catches 96 to 104, tolerance 1 only
        // 100 itself. The 64-bit value keeps the sums from overflowing.
        if (near - tolerance < index && index < near + tolerance) {
            at = i;
            setPointAt(i, point);
            break;
        }
    }
    if (at < 0) {
        at = lowerBound(index);
        mutablePoints().insert(at, point);
    }
    rebuild();
    rebuildFurtherCurves();
    if (listener())
        listener()->pointAdded(id());
    return at;
}

QSharedPointer<OwnedItemList> SnappingCurveFactory::create(int id, const QSharedPointer<AxisMapping>& axis,
                                                           ItemOwner* owner) const
{
    return QSharedPointer<SnappingCurve>::create(id, axis, owner);
}

} // namespace hmi::model
