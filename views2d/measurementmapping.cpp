/*
 * Maps a cursor's measurement point to a pixel of a view image. The routines come in two forms: a
 * tree form copies the point's leaves into MeasurementValues under the tree lock, gathers scales
 * or an interval, and passes them to a value form that computes the pixel. The value forms mostly
 * find one pixel along the lines or scan positions and one across them, then let
 * placeByOrientation decide which becomes x. A routine that returns false has left x and y as they
 * were, so callers can keep the previous pixel.
 */
#include "views2d/measurementmapping.h"

#include "views2d/axisranges.h"
#include "views2d/indexmaps.h"
#include "views2d/pixelmath_p.h"

#include "base/logger.h"
#include "model/state/cursormeasurements.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace hmi::views2d {

using pixelmath::finite;
using pixelmath::truncated;

namespace {

// One half: a line or scan index lands in the middle of its pixels, a sample on its
// nearest pixel.
constexpr double half = 0.5;

// Free functions have no tr() of their own, so the context is spelled out; changing it would
// detach the existing translations.
QString mappingText(const char* text)
{
    return QCoreApplication::translate("hmi::views2d::MeasurementMapping", text);
}

// A value leaf's value, or fallback for a leaf the point does not have.
template <typename T>
T leafValue(const hmi::param::Param* leaf, T fallback)
{
    // The cast gives null for a null leaf and also for a leaf of another value type, so asking for
    // the wrong T quietly yields the fallback instead of failing.
    const auto* valued = dynamic_cast<const hmi::param::ValueLeaf<T>*>(leaf);
    return valued ? valued->value() : fallback;
}

// qRound of a value known to fit an int; false, out untouched, for one that does not.
bool rounded(double value, int& out)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well. The check must precede qRound, whose result has to fit an int.
    if (!(value > double(INT_MIN) + 1.0 && value < double(INT_MAX) - 1.0))
        return false;
    out = qRound(value);
    return true;
}

// (value - low) / (high - low); false for an unset or empty interval or no number.
bool fractionOf(double value, const ValueInterval& interval, double& out)
{
    // A reversed interval is allowed: value 4 between low 10 and high 0 gives -6 / -10 = 0.6. The
    // share isn't limited to 0 to 1, so a value outside the interval maps outside the image.
    const double length = interval.high - interval.low;
    if (!finite(value) || !finite(interval.low) || !finite(interval.high) || length == 0.0)
        return false;
    // Written before the last check, which catches a quotient that overflows over a tiny interval;
    // callers may use out only after true.
    out = (value - interval.low) / length;
    return finite(out);
}

// The line angle of the routines that take the sound path across: the line's own on a
// sectorial grid of several lines, else the first; false when the grid has none for it.
bool lineAngleOf(const DataGrid& grid, int line, double& angle)
{
    // On a sectorial grid (scanKind 0) of several lines a line number outside lineAngles is
    // refused, not clamped. In the other cases the line number is ignored and the first angle
    // serves.
    const int index = grid.scanKind == 0 && grid.lineCount > 1 ? line : 0;
    if (index < 0 || index >= grid.lineAngles.size())
        return false;
    angle = grid.lineAngles.at(index);
    return finite(angle);
}

// The orientations the span and extent routines lay out; any other is a caller's fault,
// reported once per call and otherwise ignored.
bool spanOrientation(int orientation, const char* routine)
{
    if (orientation >= 0 && orientation <= 3)
        return true;
    logError(mappingText("%1: a view image of orientation %2 has no measurement pixel")
                 .arg(QLatin1String(routine))
                 .arg(orientation));
    return false;
}

// The pixel of a share of the span across the image: (vm, H x share) for orientations
// 0 and 1, (W x share, vm) for 2 and 3.
bool placeSpanShare(int orientation, const ViewImage& image, int scanPixel, double share, int& x, int& y)
{
    // With share 0.25 and a height of 400, across is 100 and orientation 0 gives (scanPixel, 100);
    // for orientations 2 and 3 the width is the extent and the two swap.
    int across = 0;
    const int extent = orientation < 2 ? image.height : image.width;
    return truncated(extent * share, across) && placeByOrientation(orientation, scanPixel, across, x, y);
}

// Looks the sample up in the image's index map after adding the layout's offsets: sample offset
// 10, extra offset 5 and flagged sample 100 read entry 115, or 110 with withoutExtra. An index
// before the map gives 0, one past its end the last pixel of extent. It has no failing case; the
// bool lets callers chain it.
bool aScanSampleCoordinate(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                           bool withoutExtra, int extent, int& out)
{
    // The unexpected divisor is just logged; the mapping goes on with the same arithmetic.
    if (grid.sampleDivisor != 1)
        logError(mappingText("An A-scan of sample divisor %1 maps its points as two-byte samples")
                     .arg(grid.sampleDivisor));
    const auto* layout = layoutOf<AScanLayout>(image);
    // The sum starts as a qint64, so large offsets can't overflow before the range checks below.
    const qint64 index = qint64(layout ? layout->sampleOffset : 0)
                         + (withoutExtra || !layout ? 0 : layout->extraSampleOffset) + m.flaggedSample();
    if (index < 0)
        out = 0;
    else if (index >= image.indexMap.size())
        out = extent - 1;
    else
        out = image.indexMap.at(int(index));
    return true;
}

// The amplitude's coordinate through coordMap, clamped into [0, extent - 1]; the caller's
// value (clamped too) where the map has no entry for the code; false for an amplitude
// that gives no code.
bool aScanAmplitudeCoordinate(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image, int extent,
                              int kept, int& out)
{
    // The amplitude is in percent of the unit's full scale.
    const double unitFactor = pixelmath::preferenceUnitFactor() * amplitudeFullScalePercent;
    int code = 0;
    // The negated test stops a zero, negative or NaN factor before the division. With a unitFactor
    // of 100 and a full scale of 1000, an amplitude of 50 gives code 500.
    if (!(unitFactor > 0.0) || !rounded(m.amplitude / unitFactor * amplitudeFullScale(grid), code))
        return false;
    // The map is indexed by the code's 16-bit pattern, so -1 looks up entry 65535; where the map
    // is shorter than that, the kept coordinate is used.
    const int index = quint16(code);
    const int coordinate = index < image.coordMap.size() ? image.coordMap.at(index) : kept;
    // The inner max keeps the upper bound at 0 or more for an empty extent, since std::clamp
    // requires bounds in order.
    out = std::clamp(coordinate, 0, std::max(0, extent - 1));
    return true;
}

} // namespace

// --- inputs and building blocks ----------------------------------------------------------------

MeasurementValues readMeasurementValues(const hmi::model::CursorMeasurements& point)
{
    // Held over all the reads so that the values belong to one state of the point. Several callers
    // below already hold a locker, so this one is then nested.
    hmi::param::ParamSysLocker locker;
    MeasurementValues m;
    m.line = leafValue<qint32>(point.pathIndex, 0);
    m.sample = leafValue<qint32>(point.stepIndex, 0);
    m.sampleFlag = leafValue<bool>(point.hasData, false);
    m.amplitude = leafValue<double>(point.unitScaledValue, 0.0);
    m.scanIndex = leafValue<qint32>(point.yIndex, 0);
    // A point without a scan point leaves first and second at their defaults. Note that second
    // comes from source 2, the depth, while source 1 isn't read.
    if (point.scanPoint) {
        m.first = leafValue<double>(point.scanPoint->source(0), 0.0);
        m.second = leafValue<double>(point.scanPoint->source(2), 0.0);
    }
    if (point.referencePoint)
        m.firstOffset = leafValue<double>(point.referencePoint->source(0), 0.0);
    m.axis0Position = leafValue<double>(point.pointY, 0.0);
    m.soundPath = leafValue<double>(point.pathDistance, 0.0);
    return m;
}

bool lineScalesOf(const ViewImage& image, LineScales& scales)
{
    // An image laid out in another way has no line scales; the caller's scales then stay
    // unchanged.
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return false;
    scales.firstLine = layout->firstLine;
    scales.firstSample = layout->firstSample;
    scales.samplesPerPixel = layout->samplesPerPixel;
    scales.linesPerPixel = layout->linesPerPixel;
    scales.pixelsPerLine = layout->pixelsPerLine;
    return true;
}

// Builds scales for an image whose lines fill it evenly: 100 lines over 400 pixels give 0.25 lines
// per pixel and 4 pixels per line, and 1000 samples over 500 pixels give 2 samples per pixel.
// Lengths of zero or less are refused before they can become divisors.
bool composedLineScales(int lines, int lineLength, int acrossExtent, int alongExtent, LineScales& scales)
{
    if (lines <= 0 || lineLength <= 0 || acrossExtent <= 0 || alongExtent <= 0)
        return false;
    // Resetting first drops any firstLine or firstSample left from an earlier use of the caller's
    // object.
    scales = LineScales();
    scales.linesPerPixel = double(lines) / acrossExtent;
    scales.pixelsPerLine = double(acrossExtent) / lines;
    scales.samplesPerPixel = double(lineLength) / alongExtent;
    return true;
}

bool samplePixel(const LineScales& scales, double sample, int& out)
{
    // With firstSample 100 and 2 samples per pixel, sample 151 is 25.5 pixels in, and the added
    // half takes it to pixel 26.
    return truncated((sample - scales.firstSample) / scales.samplesPerPixel + half, out);
}

bool linePixel(const LineScales& scales, double line, int& out)
{
    return truncated((line - scales.firstLine) / scales.linesPerPixel + half * scales.pixelsPerLine + half, out);
}

bool scanPixelByDivision(const LineScales& scales, double scanIndex, int& out)
{
    // Unlike linePixel this doesn't subtract firstLine: the index is counted from the image's
    // start, and callers take off the grid's own offset beforehand.
    return truncated(scanIndex / scales.linesPerPixel + half * scales.pixelsPerLine + half, out);
}

bool scanPixelByMultiplication(const LineScales& scales, double scanIndex, int& out)
{
    // Matches the division form when the two scales are reciprocals, as composedLineScales makes
    // them; a layout that stores them otherwise gets different pixels, so the two aren't
    // interchangeable.
    return truncated(scanIndex * scales.pixelsPerLine + half * scales.pixelsPerLine + half, out);
}

bool fractionPixel(int extent, double value, const ValueInterval& interval, int& out)
{
    double share = 0.0;
    // No clamping: a value at the interval's high end gives extent itself, one past the last pixel
    // index.
    return fractionOf(value, interval, share) && truncated(extent * share, out);
}

bool fractionPixelRounded(int extent, double value, const ValueInterval& interval, int& out)
{
    double share = 0.0;
    // Differs from fractionPixel in the last step: a share of 0.999 over 400 pixels is 399.6,
    // which rounds to 400 here and truncates to 399 there.
    return fractionOf(value, interval, share) && rounded(extent * share, out);
}

// Orientation 1 mirrors both axes, 2 mirrors x, 3 mirrors y, and other values change nothing. In a
// width of 400, x 30 becomes 370. The subtraction is done in 64 bits and checked, so a far
// negative pixel is refused instead of overflowing.
bool mirrorByOrientation(int orientation, int width, int height, int& x, int& y)
{
    qint64 px = x;
    qint64 py = y;
    if (orientation == 1 || orientation == 2)
        px = qint64(width) - px;
    if (orientation == 1 || orientation == 3)
        py = qint64(height) - py;
    if (px < INT_MIN || px > INT_MAX || py < INT_MIN || py > INT_MAX)
        return false;
    x = int(px);
    y = int(py);
    return true;
}

bool placeByOrientation(int orientation, int lineAxis, int otherAxis, int& x, int& y, PixelMirror mirror, int width,
                        int height)
{
    if (orientation < 0 || orientation > 3)
        return false;
    // Orientations 0 and 1 put lineAxis on x, 2 and 3 put it on y. Mirroring comes after this
    // swap, so width and height are those of the image as displayed, not of the line and sample
    // axes.
    const bool alongX = orientation < 2;
    int px = alongX ? lineAxis : otherAxis;
    int py = alongX ? otherAxis : lineAxis;
    if (mirror == PixelMirror::ByOrientation && !mirrorByOrientation(orientation, width, height, px, py))
        return false;
    x = px;
    y = py;
    return true;
}

// --- the routines ------------------------------------------------------------------------------

bool pixelOfLineSample(const MeasurementValues& m, const ViewImage& image, const LineScales& scales, int& x, int& y)
{
    int u = 0;
    int v = 0;
    // The sample is passed as lineAxis here, so it runs along x for orientations 0 and 1; in the
    // scan routines below it is the other way round.
    return samplePixel(scales, m.flaggedSample(), u) && linePixel(scales, m.line, v)
           && placeByOrientation(image.orientation, u, v, x, y);
}

bool pixelOfPathScanSample(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                           const LineScales& scales, int& x, int& y)
{
    double angle = 0.0;
    if (!lineAngleOf(grid, m.line, angle))
        return false;
    // Takes back the sideways travel along the beam to get where the line starts: first 30, a
    // sound path of 20 and an angle of 30 degrees give 30 - 0.5 x 20 = 20. The angle must be in
    // radians for std::sin.
    const double position = m.first - std::sin(angle) * m.soundPath;
    // The axis the grid's mode places its lines along; every other mode puts them at 0.
    int g = 0;
    // Mode 2 with modeFlag 1 counts along the grid's second axis, a non-zero mode with modeFlag 0
    // along its first. For position 20, first0 5 and step0 0.5, g is 30.
    if (grid.axisMode == 2 && grid.modeFlag == 1) {
        if (!truncated((position - grid.first1) / grid.step1, g))
            return false;
    } else if (grid.modeFlag == 0 && grid.axisMode != 0) {
        if (!truncated((position - grid.first0) / grid.step0, g))
            return false;
    }
    int u = 0;
    int v = 0;
    // The offset is in lines, so it has to come off g before linePixel scales it to pixels.
    return samplePixel(scales, m.flaggedSample(), u) && linePixel(scales, double(g) - grid.lineAxisPixelOffset, v)
           && placeByOrientation(image.orientation, v, u, x, y, PixelMirror::ByOrientation, image.width,
                                 image.height);
}

bool pixelOfScanSample(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const LineScales& scales, double scanLength, int& x, int& y)
{
    int v = 0;
    if (!scanPixelByDivision(scales, double(m.scanIndex) - grid.lineAxisPixelOffset, v))
        return false;
    int along = 0;
    // Where the grid derives position from length, the point's depth is placed as a share of
    // scanLength: 5 of 20 over 400 pixels gives 100. Otherwise the sample goes through the line
    // scales.
    const bool placed = grid.positionFromLength
                            ? fractionPixel(image.orientation < 2 ? image.height : image.width, m.second,
                                            ValueInterval{0.0, scanLength}, along)
                            : samplePixel(scales, m.flaggedSample(), along);
    return placed && placeByOrientation(image.orientation, v, along, x, y);
}

bool pixelOfScanDepth(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                      const LineScales& scales, int& x, int& y)
{
    double angle = 0.0;
    double share = 0.0;
    // Dividing by the cosine turns a depth into a length along the slanted line: depth 10 at 60
    // degrees is 20, which is a share of 0.5 between sampleStart 0 and sampleEnd 40.
    if (!lineAngleOf(grid, m.line, angle)
        || !fractionOf(m.second / std::cos(angle), ValueInterval{grid.sampleStart, grid.sampleEnd}, share))
        return false;
    int sample = 0;
    int u = 0;
    int v = 0;
    // The share is cut to a whole sample before scaling, so points within one sample get the same
    // pixel; with 1000 samples per line, 0.5 is sample 500.
    return truncated(double(grid.samplesPerLine) * share, sample) && samplePixel(scales, sample, u)
           && linePixel(scales, double(m.scanIndex) - grid.lineAxisPixelOffset, v)
           && placeByOrientation(image.orientation, v, u, x, y);
}

bool pixelOfSectorScan(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const ValueInterval& sector, int& x, int& y)
{
    const bool alongX = image.orientation < 2;
    // Widened by half a step at both ends so that positions fall in the middle of their cells:
    // first0 0, last0 10 and step0 1 span -0.5 to 10.5, and position 0 over 1100 pixels lands on
    // 50, the middle of a 100-pixel cell.
    const ValueInterval cells{grid.first0 - half * grid.step0, grid.last0 + half * grid.step0};
    int across = 0;
    int along = 0;
    return fractionPixelRounded(alongX ? image.height : image.width, m.first, sector, across)
           && fractionPixelRounded(alongX ? image.width : image.height, m.axis0Position, cells, along)
           && placeByOrientation(image.orientation, along, across, x, y);
}

bool pixelOfScanCursorSpan(const MeasurementValues& m, double coordinate, const DataGrid& grid,
                           const ViewImage& image, const LineScales& scales, const ValueInterval& span, int& x,
                           int& y)
{
    // Tested before the arithmetic, so a bad orientation is logged even when the coordinate or
    // span would have failed too.
    if (!spanOrientation(image.orientation, "pixelOfScanCursorSpan"))
        return false;
    double share = 0.0;
    int v = 0;
    return fractionOf(coordinate, span, share)
           && scanPixelByMultiplication(scales, double(m.scanIndex) - grid.lineAxisPixelOffset, v)
           && placeSpanShare(image.orientation, image, v, share, x, y);
}

bool pixelOfRawScanShiftedSample(const MeasurementValues& m, const ViewImage& image, const LineScales& scales,
                                 int& x, int& y)
{
    int u = 0;
    // Rebases the sample from the image's first sample to the layout's: sample 500 with image
    // first 100 and layout first 20 gives 420, then pixel 210 at 2 samples per pixel. This is why
    // samplePixel, which subtracts the layout's first sample, isn't used.
    const double shifted = double(m.flaggedSample()) - image.firstSample + scales.firstSample;
    if (!truncated(shifted / scales.samplesPerPixel + half, u))
        return false;
    // An orientation other than 0 or 1 is laid out like 2 and 3 here, without the refusal
    // placeByOrientation would give.
    const bool alongX = image.orientation == 0 || image.orientation == 1;
    x = alongX ? m.scanIndex : u;
    y = alongX ? u : m.scanIndex;
    return true;
}

bool pixelOfRawScanCursorSpan(const MeasurementValues& m, double coordinate, const ViewImage& image,
                              const ValueInterval& span, int& x, int& y)
{
    if (!spanOrientation(image.orientation, "pixelOfRawScanCursorSpan"))
        return false;
    double share = 0.0;
    // The scan index is used as the pixel directly, with no line scales, so one scan position
    // takes one pixel.
    return fractionOf(coordinate, span, share) && placeSpanShare(image.orientation, image, m.scanIndex, share, x, y);
}

bool pixelOfRawScanSector(const MeasurementValues& m, const ViewImage& image, const ValueInterval& sector, int& x,
                          int& y)
{
    int across = 0;
    return fractionPixelRounded(image.orientation < 2 ? image.height : image.width, m.first, sector, across)
           && placeByOrientation(image.orientation, m.scanIndex, across, x, y);
}

bool pixelOfScanExtent(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                       const LineScales& scales, const ValueInterval& extent, int& x, int& y)
{
    if (!spanOrientation(image.orientation, "pixelOfScanExtent"))
        return false;
    double share = 0.0;
    int v = 0;
    // The reference point's lateral offset is added first, so extent must be given in the same
    // shifted coordinate as the sum.
    return fractionOf(m.firstOffset + m.first, extent, share)
           && scanPixelByMultiplication(scales, double(m.scanIndex) - grid.lineAxisPixelOffset, v)
           && placeSpanShare(image.orientation, image, v, share, x, y);
}

bool pixelOfAScanPoint(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image, bool withoutExtra,
                       int& x, int& y)
{
    int sample = 0;
    int amplitude = 0;
    // The incoming y is passed as the kept coordinate, so it must hold a meaningful pixel on
    // entry: it is used, clamped to the image, when the coordinate map has no entry for the
    // amplitude.
    if (!aScanSampleCoordinate(m, grid, image, withoutExtra, image.width, sample)
        || !aScanAmplitudeCoordinate(m, grid, image, image.height, y, amplitude))
        return false;
    x = sample;
    y = amplitude;
    return true;
}

bool pixelOfAScanPointTurned(const MeasurementValues& m, const DataGrid& grid, const ViewImage& image,
                             bool withoutExtra, int& x, int& y)
{
    int sample = 0;
    int amplitude = 0;
    // The turned trace runs its samples down the height and its amplitude across the width, so
    // here the incoming x is the coordinate that may be kept.
    if (!aScanSampleCoordinate(m, grid, image, withoutExtra, image.height, sample)
        || !aScanAmplitudeCoordinate(m, grid, image, image.width, x, amplitude))
        return false;
    x = amplitude;
    y = sample;
    return true;
}

// --- the tree forms ----------------------------------------------------------------------------

bool pixelOfLineSample(const hmi::model::CursorMeasurements& point, const DataGrid& /*grid*/, const ViewImage& image,
                       int& x, int& y)
{
    LineScales scales;
    // The scales are checked first, so an image without a line grid returns before the tree is
    // read.
    return lineScalesOf(image, scales) && pixelOfLineSample(readMeasurementValues(point), image, scales, x, y);
}

bool pixelOfPathScanSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                           const ViewImage& image, int& x, int& y)
{
    LineScales scales;
    return lineScalesOf(image, scales)
           && pixelOfPathScanSample(readMeasurementValues(point), grid, image, scales, x, y);
}

bool pixelOfScanSample(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       double scanLength, int& x, int& y)
{
    LineScales scales;
    return lineScalesOf(image, scales)
           && pixelOfScanSample(readMeasurementValues(point), grid, image, scales, scanLength, x, y);
}

bool pixelOfScanDepth(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                      int& x, int& y)
{
    LineScales scales;
    return lineScalesOf(image, scales) && pixelOfScanDepth(readMeasurementValues(point), grid, image, scales, x, y);
}

namespace {

// sectorRange's interval; unset where it gives none.
ValueInterval sectorOf(const DataGrid& grid, const ViewImage& image)
{
    // Starts as NaN so that, if sectorRange writes nothing, fractionOf refuses the interval and
    // the routine returns false instead of dividing by a made-up range.
    float low = std::numeric_limits<float>::quiet_NaN();
    float high = low;
    sectorRange(grid, image, low, high);
    return ValueInterval{low, high};
}

// The span routines over the followed cursor's coordinate along the scan frame's axis
// (0 the lateral, 2 the depth).
template <int Axis>
bool scanCursorSpan(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                    int& x, int& y)
{
    LineScales scales;
    if (!lineScalesOf(image, scales))
        return false;
    // Held over both the span and the point's values, so that the coordinate is measured against
    // the span of the same tree state.
    hmi::param::ParamSysLocker locker;
    const ValueInterval span = followedCursorSpan(grid, Axis);
    const MeasurementValues m = readMeasurementValues(point);
    return pixelOfScanCursorSpan(m, Axis == 0 ? m.first : m.second, grid, image, scales, span, x, y);
}

template <int Axis>
bool rawScanCursorSpan(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       int& x, int& y)
{
    // No line scales are fetched, so this form also works on images without a LineGridLayout.
    hmi::param::ParamSysLocker locker;
    const ValueInterval span = followedCursorSpan(grid, Axis);
    const MeasurementValues m = readMeasurementValues(point);
    return pixelOfRawScanCursorSpan(m, Axis == 0 ? m.first : m.second, image, span, x, y);
}

} // namespace

bool pixelOfSectorScan(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       int& x, int& y)
{
    // One lock covers the sector and the point's values, which keeps them consistent; the lock
    // inside readMeasurementValues nests in it.
    hmi::param::ParamSysLocker locker;
    const ValueInterval sector = sectorOf(grid, image);
    return pixelOfSectorScan(readMeasurementValues(point), grid, image, sector, x, y);
}

bool pixelOfScanCursorSpanFirst(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                const ViewImage& image, int& x, int& y)
{
    return scanCursorSpan<0>(point, grid, image, x, y);
}

bool pixelOfScanCursorSpanSecond(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                 const ViewImage& image, int& x, int& y)
{
    return scanCursorSpan<2>(point, grid, image, x, y);
}

bool pixelOfRawScanShiftedSample(const hmi::model::CursorMeasurements& point, const DataGrid& /*grid*/,
                                 const ViewImage& image, int& x, int& y)
{
    LineScales scales;
    // Although the scan index needs no scaling, the sample does, so this raw form still fails on
    // an image without a line grid.
    return lineScalesOf(image, scales)
           && pixelOfRawScanShiftedSample(readMeasurementValues(point), image, scales, x, y);
}

bool pixelOfRawScanCursorSpanFirst(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                   const ViewImage& image, int& x, int& y)
{
    return rawScanCursorSpan<0>(point, grid, image, x, y);
}

bool pixelOfRawScanCursorSpanSecond(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                                    const ViewImage& image, int& x, int& y)
{
    return rawScanCursorSpan<2>(point, grid, image, x, y);
}

bool pixelOfRawScanSector(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                          int& x, int& y)
{
    hmi::param::ParamSysLocker locker;
    const ValueInterval sector = sectorOf(grid, image);
    return pixelOfRawScanSector(readMeasurementValues(point), image, sector, x, y);
}

bool pixelOfScanExtent(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       const ValueInterval& extent, int& x, int& y)
{
    LineScales scales;
    // The extent comes ready from the caller, so the one tree read is that of the point, under its
    // own lock.
    return lineScalesOf(image, scales)
           && pixelOfScanExtent(readMeasurementValues(point), grid, image, scales, extent, x, y);
}

bool pixelOfAScanPoint(const hmi::model::CursorMeasurements& point, const DataGrid& grid, const ViewImage& image,
                       bool withoutExtra, int& x, int& y)
{
    // Sample and amplitude go through the image's own index and coordinate maps, so no line scales
    // are needed. Initialise y before the call, as it can be kept.
    return pixelOfAScanPoint(readMeasurementValues(point), grid, image, withoutExtra, x, y);
}

bool pixelOfAScanPointTurned(const hmi::model::CursorMeasurements& point, const DataGrid& grid,
                             const ViewImage& image, bool withoutExtra, int& x, int& y)
{
    // The same as the upright form, except that x is the coordinate to initialise.
    return pixelOfAScanPointTurned(readMeasurementValues(point), grid, image, withoutExtra, x, y);
}

} // namespace hmi::views2d
