#pragma once
// The computed geometry of one phased-array probe: the wedge outline and its reference
// points, the normal of the element plane and one ElementRecord per element (centre
// first). The focal-law calculator builds it in the probe's frame and moves it with the
// probe; the configuration keeps one per probe for the 3D scene.

#include "base/numeric.h"

#include <QVector>

#include <array>

namespace hmi::geometry {

using Point = Vector3;

struct ElementRecord
{
    Point centre = Point::Zero();
    // The centre plus the unit normal of the element plane, moved with the element so
    // that its facing survives every transform.
    Point normalTip = Point::Zero();
    // (x - w/2, y + l/2), (x + w/2, y + l/2), (x + w/2, y - l/2), (x - w/2, y - l/2)
    // when built.
    Point corner1 = Point::Zero();
    Point corner2 = Point::Zero();
    Point corner3 = Point::Zero();
    Point corner4 = Point::Zero();
    double lengthX = 0.0;
    double lengthY = 0.0;
    qint32 index = 0;

    bool operator==(const ElementRecord& other) const;
    bool operator!=(const ElementRecord& other) const { return !(*this == other); }
};

struct GeometryRecord
{
    static constexpr int cornerCount = 10;

    qint32 surfaceShape = 0;
    // P0..P9: the contact face P0..P3, the front edge P4 and P5, the top-face points P6
    // and P7 on the sides y = 0 and y = W, the back corners P8 and P9; all zero without
    // a wedge.
    std::array<Point, cornerCount> corners = zeroCorners();
    double partRadius = 0.0;
    // The element centroid without a wedge, the centre of the wedge block with one.
    Point centre = Point::Zero();
    Point curvatureCentre = Point::Zero();
    double arrayOffsetX = 0.0;
    double arrayOffsetY = 0.0;
    // Kept for the record's owner; nothing here reads it.
    bool ownerFlag = false;
    double arrayOffsetZ = 0.0;
    Point normal = Point::Zero();
    QVector<ElementRecord> elements;

    // Every field back to zero, false or empty.
    void reset() { *this = GeometryRecord(); }

    bool operator==(const GeometryRecord& other) const;
    bool operator!=(const GeometryRecord& other) const { return !(*this == other); }

private:
    static std::array<Point, cornerCount> zeroCorners();
};

// The element layout of a probe as the configuration gives it.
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

// The number of element positions of a mask: elements 0 to 127.
inline constexpr qint64 elementPositions = 128;

// Fills record's elements with those of the layout that selected(index) answers true
// for, index counted from the layout's offset, each built like the calculator's grid
// (centre, normal tip, corners, sizes); elements beyond the last mask position are left
// out. The primary axis counts fastest. The normal becomes (0, 0, 1).
template <typename Selected>
void fillElementCentres(GeometryRecord& record, const ElementLayout& layout, Selected selected);

// An element record centred on (x, y, 0) with the sizes w and l, facing +z.
ElementRecord elementAt(double x, double y, double w, double l, qint32 index);

} // namespace hmi::geometry

#include "geometry/geometryrecord_impl.h"
