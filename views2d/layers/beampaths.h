#pragma once
// The computations of a view that follow the beam geometry: the sound path from the probe
// to the back wall (leg geometry) and the skip lines drawn at its multiples, and the box
// extraction that lists, for each image column, the samples of a sectorial or linear
// scan that fall into it.
//
//     const double path = legGeometry(part, qDegreesToRadians(angle));
//     const QVector<int> lines = skipLinePositions(path, legs, axis);
//     drawSkipLines(painter, image.size(), lines, axis.horizontal);

#include <QPointF>
#include <QSize>
#include <QVector>

class QPainter;

namespace hmi::model {
class ScanValuesRecord;
}

namespace hmi::views2d {

// The part as the back-wall path needs it: wall thickness, outer radius, and whether the
// wall is curved (a pipe) rather than flat.
struct LegPart
{
    double thickness = 0.0;
    double radius = 0.0;
    bool curved = false;
};

// Angles within this of 0 count as 0: the beam runs along the normal.
inline constexpr double legAngleTolerance = 1e-9;

// The sound path of one leg at a beam angle (radians from the surface normal): through a
// flat wall t / cos(a); through a curved wall to the inner wall, or, when the beam passes
// it (or the part is solid, the thickness reaching the radius), the chord to the outer
// wall, 2R cos(a). Angles of either sign give the same path.
double legGeometry(const LegPart& part, double angle);
// The back-wall path of a view: the thickness itself for the end views (type codes 16
// and 20), else the leg geometry.
double backWallPath(int typeCode, const LegPart& part, double angle);
// The type codes whose views draw skip lines.
bool drawsSkipLines(int typeCode);

// The view axis the skip lines are placed on: the values at its two ends, its extent in
// pixels, whether it runs reversed and whether the lines are vertical.
struct SkipLineAxis
{
    double high = 0.0;
    double low = 0.0;
    int extent = 0;
    bool reversed = false;
    bool horizontal = false;
};
// The value of the first skip line: the surface.
inline constexpr double firstSkipValue = 0.0;
// The pixel positions of the lines at the surface and at each multiple of the path, at
// most `lines` in all; a position at or beyond the extent ends them, one before the axis
// start is left out. None for an axis without a value span or a path that is no number.
QVector<int> skipLinePositions(double path, int lines, const SkipLineAxis& axis);
// Dashed, cosmetic, in the skip-line colour: full-width lines at the positions, or
// full-height ones when horizontal is set.
void drawSkipLines(QPainter& painter, const QSize& size, const QVector<int>& positions, bool horizontal);

// One law's sound path in the scan's frame: start and end as (x, z).
struct PathSegment
{
    QPointF start;
    QPointF end;
};

// The sample axis of each of a scan's laws as a segment in (x, depth): its beam outline,
// from where sample 0 lies (the start distance from the law's exit point) straight to
// where the last sample ends. The caller holds the tree lock. False, with the segments
// unchanged, when a point of an outline is no number.
bool sampleAxisSegments(const model::ScanValuesRecord& values, QVector<PathSegment>& segments);

// What the extraction places samples by.
struct ExtractionBox
{
    // Points 0, 1 and 2 of the box cursor: x0 and z0 of point 0, z1 of point 1, x2 of point 2.
    double x0 = 0.0;
    double x2 = 0.0;
    double z0 = 0.0;
    double z1 = 0.0;
};
enum class ColumnAxis { X, Z, None };
struct ExtractionColumns
{
    ColumnAxis axis = ColumnAxis::X;
    // n columns spanning [start, start + extent) along the axis.
    int count = 0;
    double start = 0.0;
    double extent = 0.0;
    // Where an empty column between two filled ones takes its samples from: the centre
    // of column j is j * bin + origin + binCentre * bin.
    double bin = 0.0;
    double origin = 0.0;
};
// The share of a bin at which a column's centre lies.
inline constexpr double extractionBinCentre = 0.5;
// The steps a sound path is shortened by at each end before it is cut by the box.
inline constexpr double extractionPathShrink = 0.0;

enum class ExtractionResult { Unchanged, Emptied, Built };
// The column lists of the extraction, one per column, each the global sample indices
// (law * samplesPerLaw + sample) whose positions fall into that column; empty columns
// between filled ones copy the nearer neighbour. A box of no width or height, or no
// columns, leaves the lists unchanged; no path or a path count that is not lineCount
// empties them.
ExtractionResult buildExtractionColumns(const QVector<PathSegment>& paths, int lineCount, int samplesPerLaw,
                                        const ExtractionBox& box, const ExtractionColumns& columns,
                                        QVector<QVector<int>>& lists);
// The most samples of a frame extractionDepthCodes gives codes for.
inline constexpr qint64 maxDepthCodeSamples = qint64(1) << 26;
// The depth picture's code of every sample of a frame (index law * samplesPerLaw + sample,
// each placed on its law's segment as the extraction places it): its depth's share of
// [z0, z1], held to [0, 1], times fullScale, rounded. False, codes untouched, for no
// segments, no samples, a depth range that is empty or no number, or a frame of more than
// maxDepthCodeSamples samples.
bool extractionDepthCodes(const QVector<PathSegment>& paths, int samplesPerLaw, double z0, double z1, int fullScale,
                          QVector<qint16>& codes);
// The share of the part's thickness above the back wall that the box a view makes for
// itself leaves out: the back wall's echo lies there, and would otherwise be the
// strongest sample of every column.
inline constexpr double ownBoxBackWallShare = 0.1;
// The box a view that extracts one makes for itself: from the shallowest beam point
// (not above the scanned surface) down to the thickness less ownBoxBackWallShare of it,
// across the x the beam outlines cover within that depth. False, box untouched, without
// outlines, with a thickness that is not positive, or where the outlines cover no width
// or depth there.
bool ownExtractionBox(const QVector<PathSegment>& paths, double thickness, ExtractionBox& box);
// The columns of a view type for a box: along x from x0 over the width for the top views
// (14, 21, 28) and by default, along z from z0 over the height for the end views (16, 20,
// 29); the merged top views (37, 41) span the x extent of the first and last paths with
// n * e / q columns, q = trunc(indexSpan + e). False (no layout) when q is 0 or the
// column count is not positive.
bool extractionColumnsFor(int typeCode, const ExtractionBox& box, int lineLength, const QVector<PathSegment>& paths,
                          double indexSpan, ExtractionColumns& columns);

} // namespace hmi::views2d
