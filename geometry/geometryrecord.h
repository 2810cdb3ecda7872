#pragma once
// The plain record of a probe's computed geometry: counts, the frame's defaults and,
// per element, its centre (x, y, z first) in the probe's frame: x along the primary
// axis, y along the secondary axis, z zero on the probe's face.

#include <QVector>

namespace hmi::geometry {

struct GeometryElement
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The element's index in the probe (0 to 127).
    int index = 0;
};

struct GeometryRecord
{
    // The process-wide defaults the point fields start from.
    static constexpr double defaultPoint[3] = {0.0, 0.0, 0.0};
    static constexpr double defaultDirection[3] = {0.0, 0.0, 1.0};

    int status = 0;
    double origin[3] = {defaultPoint[0], defaultPoint[1], defaultPoint[2]};
    double direction[3] = {defaultDirection[0], defaultDirection[1], defaultDirection[2]};
    int elementCountPrimary = 0;
    int elementCountSecondary = 0;
    // The selected elements, in element order.
    QVector<GeometryElement> elements;

    // Every field back to its default.
    void reset() { *this = GeometryRecord(); }

    bool operator==(const GeometryRecord& other) const;
    bool operator!=(const GeometryRecord& other) const { return !(*this == other); }
};

// The element layout of a probe, as plain numbers.
struct ElementLayout
{
    int countPrimary = 0;
    int countSecondary = 0;
    double pitchPrimary = 0.0;
    double pitchSecondary = 0.0;
    double sizePrimary = 0.0;
    double sizeSecondary = 0.0;
    double marginPrimary = 0.0;
    double marginSecondary = 0.0;
    // The first element's position among the mask's positions.
    int offset = 0;
};

// Fills record with the centres of the layout's elements that selected(index) answers
// true for, index counted from the layout's offset; elements beyond the last mask
// position (128) are left out. The primary axis counts fastest.
template <typename Selected>
void fillElementCentres(GeometryRecord& record, const ElementLayout& layout, Selected selected);

bool geometryElementsEqual(const GeometryElement& a, const GeometryElement& b);

} // namespace hmi::geometry

#include "geometry/geometryrecord_impl.h"
