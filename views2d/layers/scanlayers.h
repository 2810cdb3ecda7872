#pragma once
// The pixel layers that colour a sample by what the scan says about it rather than by its
// amplitude: the distance between a line's two gate times over the scan's samples per
// record (time difference), and the depth or horizontal position the sample's event lies
// at along its sound path (depth, position). Each comes as an image layer over the view's
// line entries and as a strip layer that writes the current line's colours:
//
//     plan.layers << clearLayer << depthImageLayer;
//     plan.layers << timeDifferenceStripLayer << rowBandAxis1Layer;
//
// The layers find the grid's scan under the tree lock before they touch the picture and
// release it again; a missing file or scan, a scan of the wrong kind, a scan without
// sound paths or without samples per record, or a zero line length is logged and the
// pass is skipped with the outputs untouched. Pixels and entries without data take the
// no-data colour.

#include "views2d/viewimage.h"

#include <QtGlobal>

namespace hmi::views2d {

class SampleBuffer;

// The record a strip layer of this family reads as its extra argument: the current line's
// sample count, its four gate values and the line whose time vectors the colours come from.
struct LineHeader
{
    int sampleCount = 0;
    quint32 gates[4] = {0, 0, 0, 0};
    const SampleBuffer* line = nullptr;
};

// Input: a LineEntries. A pixel's colour: the result colour for a no-result sample, else
// |t1 - t2| / D as a fraction (the line's third and fourth side tables, D the scan's
// samples per record). Scans of kinds 1 and 2 only.
bool timeDifferenceImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra);
// Input: a LineEntries. Below the threshold, the below-threshold colour; else the depth
// (or horizontal position) of the sample's event, t in the line's first side table: path
// record t / n at (t mod n) / n, made a fraction by the image's depth window.
bool depthImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                     const void** output, int* outputCount, void* extra);
bool positionImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void* extra);

// Input: the sample codes of the line buffer; extra: a LineHeader. Entries from the
// layout's current row offset, one per sample of the header (time difference) or per
// sample of the view line length (depth, position). Scans of kinds 1 to 3 for the time
// difference.
bool timeDifferenceStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra);
bool depthStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                     const void** output, int* outputCount, void* extra);
bool positionStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void* extra);

} // namespace hmi::views2d
