#pragma once
// Where a cursor point lies: the record a point keeps its position in, copied and
// compared by value. The point's children show its fields (the two indexes, the eight
// values, the data flag).

#include <QtGlobal>

namespace hmi::model {

struct PointPosition
{
    // The scan's index record the point lies in, and its step along that record; -1 = none.
    qint32 index0 = -1;
    qint32 index1 = -1;
    double value0 = 0.0;
    // The positions on the view's second and first encoder axes.
    double value1 = 0.0;
    double value2 = 0.0;
    // The point in the scan's frame (x and z lie in the scan's plane).
    double value3 = 0.0;
    double value4 = 0.0;
    double value5 = 0.0;
    // The value along the record at the step, and the record's angle value.
    double value6 = 0.0;
    double value7 = 0.0;
    // Both indexes are set.
    bool flag = false;

    // Doubles compare ordered: a NaN makes two records unequal, even to itself.
    bool operator==(const PointPosition& other) const
    {
        return index0 == other.index0 && index1 == other.index1 && value0 == other.value0 && value1 == other.value1
            && value2 == other.value2 && value3 == other.value3 && value4 == other.value4 && value5 == other.value5
            && value6 == other.value6 && value7 == other.value7 && flag == other.flag;
    }
    bool operator!=(const PointPosition& other) const { return !(*this == other); }
};

} // namespace hmi::model
