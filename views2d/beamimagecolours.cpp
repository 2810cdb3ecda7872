/*
 * Splits recolouring into two steps: one maps samples to colours without touching an image, the
 * other copies the finished colours into the image's rows. Only the second needs the image, so the
 * mapping can be done beforehand.
 */
#include "views2d/beamimagecolours.h"

#include "views2d/layers/imagelayers.h"

#include <QImage>

#include <algorithm>

namespace hmi::views2d {

BeamColourJob beamColourJob(const qint16* samples, qsizetype count, int rowLength, const QVector<QRgb>& table)
{
    BeamColourJob job;
    if (table.size() < colourTableSize)
        return job;
    // Set before the samples are checked, so a job without a frame still blanks the image in the
    // no-data colour.
    job.fill = table.at(noDataColourIndex);
    if (!samples || count <= 0 || rowLength < 1)
        return job;
    job.rowLength = rowLength;
    job.values.resize(count);
    const QRgb* colours = table.constData();
    QRgb* out = job.values.data();
    OneCodeWatch watch;
    for (qsizetype i = 0; i < count; ++i) {
        watch.add(samples[i]);
        out[i] = colours[amplitudeColourIndex(samples[i])];
    }
    job.uniformCode = watch.code();
    return job;
}

void writeBeamColours(const BeamColourJob& job, QImage& image)
{
    if (image.isNull() || image.depth() != 32)
        return;
    const int width = image.width();
    const qsizetype count = job.values.size();
    for (int row = 0; row < image.height(); ++row) {
        // The view's colour image is never shared, so scanLine does not detach it from the
        // rows the brushes refer to.
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        // With 10 values of row length 4, row 2 starts at 8 and has 2 left; an image 6 wide gets 2
        // colours and 4 fill pixels. A row length of 0 leaves nothing to copy.
        const qsizetype first = job.rowLength > 0 ? qsizetype(row) * job.rowLength : count;
        const qsizetype available = first < count ? std::min<qsizetype>(count - first, job.rowLength) : 0;
        const int shown = int(std::min<qsizetype>(available, width));
        if (shown > 0)
            std::copy_n(job.values.constData() + first, shown, pixels);
        std::fill(pixels + shown, pixels + width, job.fill);
    }
}

} // namespace hmi::views2d
