#pragma once
// The part a 2D view draws over its picture through its PartOverlay: which view kinds
// draw it and how its lines reach the view's pixels. The lines are placed on the view's
// screen axes as the skip lines are, so the groove of every leg sits between the skip
// lines that bound it.
//
//     SkipLineAxis depth, position;             // the view's axis info, by orientation
//     paintPartOverlay(*painter, *overlay, depth, position);

#include "views2d/layers/beampaths.h"

#include <QPointF>
#include <QRgb>

class QPainter;

namespace hmi::views2d {

class PartOverlay;

// The groove's flanks in the plain profile's grey and the reference line in the widened
// profile's red: the colours the 3D part gives its profile.
inline constexpr QRgb partProfileGrey = 0xFFBFBFBF;
inline constexpr QRgb partReferenceRed = 0xFF990000;

// The kinds that draw skip lines down a depth axis: the part's depth is one of their
// screen axes and the position along the part the other.
bool drawsPartOverlay(int typeCode);

// The pixel of a value on a screen axis as the skip lines place it: from the axis's low
// end over its extent, from the far edge when the axis runs reversed.
double axisPixel(double value, const SkipLineAxis& axis);

// The pixel of an overlay point (x along the part, y its depth).
QPointF partOverlayPixel(const QPointF& point, const SkipLineAxis& depth, const SkipLineAxis& position);

// Gives the overlay the rectangle the two axes span (it computes again when that
// changed) and draws its reference line and the groove of every leg. Its leg lines are
// left out: the view's skip lines already mark where each leg begins.
void paintPartOverlay(QPainter& painter, PartOverlay& overlay, const SkipLineAxis& depth,
                      const SkipLineAxis& position);

} // namespace hmi::views2d
