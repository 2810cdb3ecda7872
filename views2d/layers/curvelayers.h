#pragma once
// The render layers that draw lines rather than pixels: the A-scan trace and its pens,
// the envelope and reference traces, peak hold, index, level and gate lines, the gate
// traces of strip views, overlay polygons, labels and the cursor position lines. They
// draw on the front image of the view's painter context, through its self-locking
// primitives or, for long traces, with one painter of their own inside its lock.
//
//     image.layout = std::make_unique<CurveLayout>();
//     image.curveLayer = aScanCurveLayer;
//     plan.layers << clearLayer << aScanPenLayer << aScanCurveLayer << envelopeCurveLayer;
//
// Traces map a sample code through coordMap (65536 entries, indexed by the code as an
// unsigned 16-bit value) and a sample index through indexMap. A layer whose maps do not
// cover what it reads logs the mismatch and skips its pass.

#include "views2d/imagelayout.h"
#include "views2d/viewimage.h"

#include <QList>
#include <QPoint>
#include <QVector>

namespace hmi::views2d {

struct LabelList;

// What the curve layers read of a view kind's layout, besides the A-scan's sample scale.
struct CurveLayout : AScanLayout
{
    // The index lines: position and half-width, in coordMap entries.
    int index = 0;
    int indexHalfWidth = 0;
    // Up to three level values; two value ranges [low, high], the first chosen by
    // rangeSelector 1, the second otherwise (the sector curves always take the second).
    double levels[3] = {0.0, 0.0, 0.0};
    int levelCount = 0;
    double ranges[2][2] = {{0.0, 1.0}, {0.0, 1.0}};
    int rangeSelector = 0;
    const LabelList* labels = nullptr;
    // The A-scan markers: fractions of the sample axis.
    bool markers = false;
    double cursorFraction = 0.0;
    bool box = false;
    double boxFractions[2] = {0.0, 0.0};
    bool band = false;
    double bandFractions[2] = {0.0, 0.0};
    // Above 1: no level line.
    double levelFraction = 2.0;
    // Per line, the window the peak-position curve is drawn within.
    QVector<int> windowStarts;
    QVector<int> windowEnds;
    // The gate traces: the scale of a gate value, the time-based share of the image, the
    // cell of the previous pass and the rows drawn last.
    int gateScale = 0;
    double gateFraction = 1.0;
    int gatePreviousCell = 0;
    int gateRows[4] = {0, 0, 0, 0};
};

// The decimated trace of codes[first..last] (markers skipped) by pixel column: per column
// the peak (peakPolyline) or, for each column left, the segment of its maximum and minimum
// (minMaxSegments, each segment overlapping the next). Points are (column, code).
QVector<QPoint> peakColumns(const qint16* codes, const int* columns, int first, int last);
QVector<QLine> minMaxColumns(const qint16* codes, const int* columns, int first, int last);

// The envelope's fresh state for n samples: a maximum of zeros and, when the envelope
// mode word is 0 (two-sided), a minimum that every amplitude lowers.
void resetEnvelope(ViewImage& image, int n, int envelopeMode);

using CurveLayerFn = bool(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                          const void** output, int* outputCount, void* extra);

CurveLayerFn aScanPenLayer;
CurveLayerFn contrastPenLayer;
CurveLayerFn aScanPolylineLayer;
// Null data ends the pass; markers first when the layout asks, then the trace by column
// (min-max when the samples outnumber the pixels, peaks otherwise) or, anti-aliased, smooth.
CurveLayerFn aScanCurveLayer;
CurveLayerFn referenceCurveLayer;
CurveLayerFn envelopeCurveLayer;
CurveLayerFn envelopeAccumulateLayer;
// extra: the QVector<int> of positions of the current samples.
CurveLayerFn peakHoldLayer;
CurveLayerFn windowCurveLayer;
CurveLayerFn indexLinesLayer;
CurveLayerFn indexAndLevelLinesLayer;
CurveLayerFn levelLinesLayer;
CurveLayerFn sectorLevelCurvesLayer;
// extra: the four gate values of the current line (quint32[4]).
CurveLayerFn gateTraceLayer;
// Input: a LineEntries; a line's four gate values are its buffer's first four results.
CurveLayerFn gateHistoryLayer;
CurveLayerFn polygonsLayer;
CurveLayerFn labelsLayer;
CurveLayerFn positionLinesLayer;

} // namespace hmi::views2d
