#pragma once
// The styles that bind a coordinate of a cursor point: one class over a table of eight
// accessor sets (the point child that carries the coordinate, the rule of its second
// node, the rule of its shift). createCoordinateStyle binds set k to kind k (0 to 7).
// The views' styles come from one table of the axis kinds (colour, unit code, step, the
// bound set, the value their links join and the rounding of a move): x A, z B, focal
// law C, metal path D, amplitude E, y F, second x H, the plain axis I (the view's y in
// frame steps, moved to whole frames).
//
//     std::unique_ptr<Style> style = createStyle(int(StyleKind::YAxis));   // binds pointY
//     style->shiftCoordinate(point, 2.0);
//     std::unique_ptr<Style> own = createCoordinateStyle(6, 0xff00ff00u, 1, 0.5);

#include "model/state/style.h"

#include <optional>

namespace hmi::model {

// A: scan x, B: scan z, C: path index, D: path distance, E: unit-scaled value,
// F: view y, G: view x, H: y index, I: view y in frame steps (the scan axis of a scan
// that is not encoded, where the view's y counts frames; no createCoordinateStyle kind).
enum class CoordinateSet { A, B, C, D, E, F, G, H, I };
inline constexpr int coordinateSetCount = 8;

// How a move rounds value + delta before it is written: not at all (an integer coordinate
// is still written to the nearest integer), to a multiple of the style's step (a step of 0
// leaves it as it is), to the nearest integer.
enum class CoordinateShift { Plain, ToStep, Nearest };

class CursorMeasurements;
// The child of a point that a style reads or links.
using PointChildOf = hmi::param::Param* (*)(CursorMeasurements*);

class CoordinateStyle : public Style
{
public:
    // Without a shift the set's own rule applies; without a linked child links join the
    // bound coordinate.
    CoordinateStyle(CoordinateSet set, int styleKind, quint32 color, int penWidth, double stepSize,
                    std::optional<CoordinateShift> shift = std::nullopt, PointChildOf linked = nullptr);

    CoordinateSet coordinateSet() const { return m_set; }

    std::unique_ptr<Style> clone() const override;
    // The value that links join is the bound coordinate, unless the style names another
    // (the focal-law axis links the z coordinate, as the z axis does, the y axis the x
    // index). Under the
    // tree lock; Exception code 1 for a node that is no cursor point.
    void linkCursors(hmi::param::Param* a, hmi::param::Param* b) const override;
    double coordinateOf(hmi::param::Param* node) const override;
    // Integer coordinates, and every coordinate of a style whose moves go to the nearest
    // integer (the amplitude axis), take the nearest whole value, halves away from zero; a
    // value that is no number or lies beyond the int range is not written. The path
    // index, the unit-scaled value and the y index of a point that takes no writes (write-
    // protected, or of a locked cursor) keep their value, and the refusal is logged.
    void setCoordinate(hmi::param::Param* node, double value) const override;
    hmi::param::Param* sourceNodeOf(hmi::param::Param* node) const override;
    hmi::param::Param* coordinateLeafOf(hmi::param::Param* node) const override;
    // The path distance steps by one sample of the scan.
    double step(hmi::param::Param* node) const override;
    void shiftCoordinate(hmi::param::Param* node, double delta) const override;
    // One for the integer moves, the step for the stepped ones.
    double wholeCell(hmi::param::Param* node) const override;

    // The value of the point that linkCursors joins.
    hmi::param::Param* linkedValueOf(hmi::param::Param* node) const;

private:
    CoordinateShift shiftRule() const;

    CoordinateSet m_set;
    std::optional<CoordinateShift> m_shift;
    PointChildOf m_linked = nullptr;
};

// The style of a kind 0 to 7 (kind k binds set k); a base style for any other kind.
std::unique_ptr<Style> createCoordinateStyle(int styleKind, quint32 color, int penWidth, double stepSize);
// The same in the axis background colour of the kind from the display preferences.
std::unique_ptr<Style> createCoordinateStyle(int styleKind, int penWidth, double stepSize);

// The style of an axis kind (StyleKind) with the kind's defaults: its colour from the
// display preferences as they are now (black for the plain axis), its unit code (in
// penWidth) and step. Null for 1 and for kinds outside 0 to 8.
std::unique_ptr<Style> createStyle(int kind);

// The maker of the handles' styles; it keeps nothing.
class StyleFactory
{
public:
    std::unique_ptr<Style> createStyle(int kind) const { return hmi::model::createStyle(kind); }
};

// The background colour of the axes of a style kind as opaque ARGB, from the display
// preferences as they are now; opaque black for the plain axis, 1 and any other kind.
quint32 axisBackgroundColor(int styleKind);

} // namespace hmi::model
