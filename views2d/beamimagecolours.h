#pragma once
// The colours the true-geometry view's beams are filled with: a frame's samples (law after
// law, the same number of samples each) through the view's colour table become one colour
// per sample, and those are written into the beams' colour image, law k into row k. The
// image's rows are what the beams' texture brushes refer to, so a write shows at the next
// paint without rebuilding a brush.
//
//     const BeamColourJob job = beamColourJob(samples, count, samplesPerLaw, image().colourTable);
//     writeBeamColours(job, colourImage);   // under the view's lock, which the paint takes
//
// A job without values (no frame, or no colour table yet) fills the whole image with its
// fill colour; pixels the values do not reach (fewer laws or samples than the image has)
// take the fill colour too, so no pixel keeps a colour of an earlier frame.

#include <QRgb>
#include <QVector>

#include <optional>

class QImage;

namespace hmi::views2d {

struct BeamColourJob
{
    // One colour per sample, law-major, rowLength colours per law.
    QVector<QRgb> values;
    int rowLength = 0;
    // For every pixel without a value.
    QRgb fill = 0;
    // The one amplitude code of all the samples, when they had one.
    std::optional<qint16> uniformCode;
};

// The colours of count samples of rowLength per law through a colour table of the views'
// size (noDataColourIndex and its neighbours included); the table's no-data colour is the
// fill. A shorter table gives no values and a transparent fill; no samples or a row length
// below 1 give no values.
BeamColourJob beamColourJob(const qint16* samples, qsizetype count, int rowLength, const QVector<QRgb>& table);

// Row k of a 32-bit image takes the job's values k * rowLength onward, as far as the
// image's width and the values reach; an image of another format or a null one is left.
void writeBeamColours(const BeamColourJob& job, QImage& image);

} // namespace hmi::views2d
