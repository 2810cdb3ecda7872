#pragma once
// The fixed marker images a scan image view draws at two opposite edges of its picture:
// at the top and bottom when its lines run along y, at the left and right when they run
// along x. The images are loaded once, on first use, and kept until the process ends.
//
//     QPainter painter(&picture);
//     drawLeftRightImages(&painter);

#include <QImage>

class QPainter;

namespace hmi::views2d {

// How far the first image sits from its edge, and the second inside the opposite one.
inline constexpr int edgeImageMargin = 5;

// The first image centred across at edgeImageMargin from the top, the second centred
// across with its bottom edgeImageMargin above the bottom. Nothing without a painter or
// a device.
void drawTopBottomImages(QPainter* painter);
// The same along x: the first at edgeImageMargin from the left, the second with its right
// edge edgeImageMargin inside the right edge, both centred vertically.
void drawLeftRightImages(QPainter* painter);

// The two images of each pair, first and second.
const QImage& topEdgeImage();
const QImage& bottomEdgeImage();
const QImage& leftEdgeImage();
const QImage& rightEdgeImage();

} // namespace hmi::views2d
