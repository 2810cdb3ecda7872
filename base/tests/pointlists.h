#pragma once
// Builds the point lists that the point-list tests compare against.

#include "base/eigenpointlist.h"

#include <initializer_list>

inline hmi::EigenPointList listOf(double value, std::initializer_list<hmi::Vector2> points)
{
    hmi::EigenPointList list(value);
    for (const hmi::Vector2& point : points)
        list.appendPoint(point);
    return list;
}
