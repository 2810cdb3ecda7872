#pragma once
// The render layers that produce pixels: the colour coding of 16-bit sample codes, the
// layer that clears the picture, the per-pixel colour maps, the strip layers that turn one
// line of samples into a row of colours (ViewImage::lineColours), and the layers that
// assemble those colours into the picture (bands, a following window, strip charts,
// scrolling). A view kind appends the ones it needs to its render plan:
//
//     plan.layers << clearLayer << thresholdStripLayer << rowBandLayer;
//
// Every layer has the RenderLayer signature and answers true when it ran its pass. A
// layer that sets both outputs to null and 0 ends the pass; one that leaves them alone
// hands its own input on. The colours of the current line and the maps are checked
// against the picture once per pass: a layer whose lineColours, indexMap or coordMap does
// not cover what it would read or write logs the mismatch and skips its pass.

#include "views2d/viewimage.h"

#include <QVector>

namespace hmi::views2d {

class SampleBuffer;

// Entries of ViewImage::colourTable.
inline constexpr int colourTableSize = 8193;
inline constexpr int noDataColourIndex = 8190;
inline constexpr int noResultColourIndex = 8191;
inline constexpr int belowThresholdColourIndex = 8192;
// A pixel that shows no sample: its indexMap entry.
inline constexpr int unmappedPixel = 2147483647;

// The colour-table index of a sample code: negative amplitudes 0 to 4093, positive ones
// 4095 to 8189, the three marker codes 8190 to 8192.
int amplitudeColourIndex(qint16 code);
// The colour-table index of a fraction, clamped to [0, 1] (no number counts as 0): 4095
// to 8189.
int fractionColourIndex(double fraction);

// One line of a view's line list: its samples (null when the line has not arrived).
struct LineEntry
{
    const SampleBuffer* first = nullptr;
};
using LineEntries = QVector<LineEntry>;

// Sets the line-colour count and the background colour and drops the colours held, so the
// next read sees the new background everywhere and the next write makes n entries of it.
void sizeLineColours(ViewImage& image, int n, QRgb colour);

bool clearLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                int* outputCount, void* extra);
// Input: the sample codes of one frame, addressed by indexMap.
bool amplitudeImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra);
// The same with the below-threshold colour for a code whose magnitude is under the image's
// amplitudeThreshold.
bool thresholdImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra);
// Input: a LineEntries; a pixel's sample is indexMap's entry split by the layout's line length.
bool lineAmplitudeImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                             const void** output, int* outputCount, void* extra);

bool belowThresholdStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra);
bool amplitudeStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra);
bool thresholdStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra);
bool windowedThresholdStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                                 const void** output, int* outputCount, void* extra);

bool lineBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                   int* outputCount, void* extra);
// Lines along x (rowBandLayer) or y (columnBandLayer); extra is the data-grid axis whose
// cell and count place the band, as an integer in the pointer. The wrappers pass axis 1.
bool rowBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                  int* outputCount, void* extra);
bool columnBandLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                     const void** output, int* outputCount, void* extra);
bool rowBandAxis1Layer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                       const void** output, int* outputCount, void* extra);
bool columnBandAxis1Layer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void* extra);
bool followingWindowLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void* extra);
bool stripChartRowsLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra);
bool stripChartColumnsLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                            const void** output, int* outputCount, void* extra);
bool scrollRightLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                      const void** output, int* outputCount, void* extra);
bool scrollDownLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                     const void** output, int* outputCount, void* extra);

} // namespace hmi::views2d
