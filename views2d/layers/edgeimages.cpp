// The edge marker images: XPM sources compiled into the library, read once into images.

#include "views2d/layers/edgeimages.h"

#include <QPaintDevice>
#include <QPainter>

namespace hmi::views2d {

namespace {

#include "views2d/layers/markers/edge-bottom.xpm"
#include "views2d/layers/markers/edge-left.xpm"
#include "views2d/layers/markers/edge-right.xpm"
#include "views2d/layers/markers/edge-top.xpm"

// The device's size; false without a painter or a device.
bool edgeimagesDeviceSize(const QPainter* painter, int& width, int& height)
{
    // QPainter::device() is null while no painting is active, so an idle painter ends here like a
    // null one, with width and height left as they were.
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device)
        return false;
    width = device->width();
    height = device->height();
    return true;
}

} // namespace

const QImage& topEdgeImage()
{
    // The image is decoded from the XPM array on the first call and kept, so later calls cost
    // nothing and the returned reference stays valid between draws.
    static const QImage image(edge_top);
    return image;
}

const QImage& bottomEdgeImage()
{
    static const QImage image(edge_bottom);
    return image;
}

const QImage& leftEdgeImage()
{
    static const QImage image(edge_left);
    return image;
}

const QImage& rightEdgeImage()
{
    static const QImage image(edge_right);
    return image;
}

// Device sizes serve directly as painter coordinates, so the images meet the edges only while the
// painter carries no transform.
void drawTopBottomImages(QPainter* painter)
{
    int width = 0;
    int height = 0;
    if (!edgeimagesDeviceSize(painter, width, height))
        return;
    const QImage& first = topEdgeImage();
    const QImage& second = bottomEdgeImage();
    // Centred by integer division: a 200 wide device and a 21 wide image give x = 89. An image
    // wider than the device gets a negative x and is cropped on both sides.
    painter->drawImage(QPoint((width - first.width()) / 2, edgeImageMargin), first);
    painter->drawImage(QPoint((width - second.width()) / 2, height - edgeImageMargin - second.height()), second);
}

void drawLeftRightImages(QPainter* painter)
{
    int width = 0;
    int height = 0;
    if (!edgeimagesDeviceSize(painter, width, height))
        return;
    const QImage& first = leftEdgeImage();
    const QImage& second = rightEdgeImage();
    painter->drawImage(QPoint(edgeImageMargin, (height - first.height()) / 2), first);
    // Subtracting the image's own width as well leaves the same margin on the right as on the
    // left.
    painter->drawImage(QPoint(width - edgeImageMargin - second.width(), (height - second.height()) / 2), second);
}

} // namespace hmi::views2d
