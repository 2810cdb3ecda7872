#pragma once
// A view image with a painter context of its own for the render-layer tests: a colour
// table whose entry i is 0xFF000000 | i, a cleared picture in a background no entry has,
// and the front and back images as copies.

#include "views2d/datagrid.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/viewimage.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace layertest {

using namespace hmi::views2d;

inline constexpr QRgb background = 0xFF101010;

inline QRgb tableColour(int index)
{
    return 0xFF000000u | QRgb(index);
}

struct LayerFixture
{
    QObject owner;
    DataGrid grid;
    ViewImage image;

    LayerFixture(int width, int height)
    {
        image.width = width;
        image.height = height;
        image.painter = std::make_unique<PainterContext>(&owner, width, height);
        image.painter->setBackground(background);
        image.painter->clear();
        image.background = background;
        image.colourTable.resize(colourTableSize);
        for (int i = 0; i < colourTableSize; ++i)
            image.colourTable[i] = tableColour(i);
        image.layout = std::make_unique<ImageLayout>();
        // One cell on each axis, the position in cell 0.
        grid.step0 = grid.step1 = 1.0;
        grid.count0 = grid.count1 = 1;
    }

    QImage front()
    {
        image.painter->lock();
        const QImage copy = image.painter->frontImage()->copy();
        image.painter->unlock();
        return copy;
    }
    QImage back()
    {
        image.painter->lock();
        const QImage copy = image.painter->backImage()->copy();
        image.painter->unlock();
        return copy;
    }
    void setBack(const QImage& picture)
    {
        image.painter->lock();
        *image.painter->backImage() = picture.convertToFormat(QImage::Format_RGB32);
        image.painter->unlock();
    }
    // indexMap entry i = i for n entries.
    void identityIndexMap(int n)
    {
        image.indexMap.resize(n);
        for (int i = 0; i < n; ++i)
            image.indexMap[i] = i;
    }
    bool run(RenderLayer layer, const void* input, int count, const void** output = nullptr, int* outputCount = nullptr,
             void* extra = nullptr)
    {
        const void* out = nullptr;
        int outCount = -1;
        const bool ran = layer(grid, image, input, count, &out, &outCount, extra);
        if (output)
            *output = out;
        if (outputCount)
            *outputCount = outCount;
        return ran;
    }
};

} // namespace layertest
