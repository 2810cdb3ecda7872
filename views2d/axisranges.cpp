/*
 * Turns a data grid and the window an image shows of it into the value range of one screen axis:
 * positions, times, amplitudes, lines, samples or pixels. The range functions hand their result to
 * one setter that writes both ends or neither, and those needing a particular layout return early
 * without it. A caller therefore has to fill lower and upper beforehand, since there is no sign
 * that a range was refused. Only followingWindowRange also changes the layout.
 */
#include "views2d/axisranges.h"

#include "views2d/pixelmath_p.h"

#include "base/unitlabels.h"

#include <utility>

namespace hmi::views2d {

using pixelmath::finite;

namespace {

// Writes both outputs when both are numbers, neither otherwise.
void axisrangesSet(float& lower, float& upper, double low, double high)
{
    const float l = float(low);
    const float h = float(high);
    // Tested after narrowing, so the values checked are the ones stored. Callers rely on this for
    // their divisions: a zero velocity or sample count ends here as a refused range.
    if (!finite(l) || !finite(h))
        return;
    lower = l;
    upper = h;
}

// K x v, the divisor that turns a distance into a time.
double axisrangesTimeDivisor(const DataGrid& grid)
{
    // The same constant is the share of a step that widens the position ranges, so changing it
    // rescales every time here as well.
    return axisRangeMargin * grid.velocity;
}

// Image size in pixels along the metal path. Any orientation other than 0 and 1 counts as turned,
// so callers check for 0 to 3 first.
int axisrangesExtent(const ViewImage& image)
{
    return image.orientation == 0 || image.orientation == 1 ? image.width : image.height;
}

void axisrangesAmplitude(const DataGrid& grid, const ViewImage& image, float& lower, float& upper, double factor)
{
    const double d = grid.fullScaleCode;
    // The last code is inclusive, hence the + 1: codes -100 to 99 with a full scale of 100 and a
    // factor of 100 give -100 to 100.
    axisrangesSet(lower, upper, image.firstCode / d * factor, (double(image.lastCode) + 1.0) / d * factor);
}

// With scanKind set the axis runs over line numbers from 1 to lineCount; otherwise over the first
// and last stored line values, and an empty list leaves the outputs alone.
void axisrangesLineAxis(const DataGrid& grid, float& lower, float& upper, bool reversed)
{
    double first = 1.0;
    double last = grid.lineCount;
    if (!grid.scanKind) {
        if (grid.lineValues.isEmpty())
            return;
        first = grid.lineValues.first();
        last = grid.lineValues.last();
    }
    if (reversed)
        std::swap(first, last);
    axisrangesSet(lower, upper, first, last);
}

} // namespace

void axisValueRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    axisrangesSet(lower, upper, grid.first0 - axisRangeMargin * grid.step0, grid.last0 + axisRangeMargin * grid.step0);
}

void axisValueRangeByMode(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    // Other combinations, such as axisMode 1 with modeFlag clear, leave the outputs as they were.
    if (grid.modeFlag && (grid.axisMode == 1 || grid.axisMode == 2))
        axisValueRange(grid, image, lower, upper);
    else if (grid.axisMode == 2 && !grid.modeFlag)
        layoutLineTimeRange(grid, image, lower, upper);
}

// Spans totalLineCount lines from the layout's firstLine, whereas visibleLineTimeRange takes both
// ends from the image's own lines.
void layoutLineTimeRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return;
    const double kv = axisrangesTimeDivisor(grid);
    const double low = grid.first1 / kv + layout->firstLine * grid.step1 / kv;
    axisrangesSet(lower, upper, low, low + layout->totalLineCount * grid.step1 / kv);
}

void visibleLineTimeRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const double kv = axisrangesTimeDivisor(grid);
    axisrangesSet(lower, upper, grid.first1 / kv + image.firstLine * grid.step1 / kv,
                  grid.first1 / kv + image.lastLine * grid.step1 / kv);
}

// Both outputs get the same time, the upper end of visibleLineTimeRange.
void lineEndTime(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const double kv = axisrangesTimeDivisor(grid);
    const double end = image.lastLine * grid.step1 / kv + grid.first1 / kv;
    axisrangesSet(lower, upper, end, end);
}

void visibleLineRange(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    axisrangesSet(lower, upper, image.firstLine, image.lastLine);
}

void amplitudeRangeScaled(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    axisrangesAmplitude(grid, image, lower, upper, amplitudeFullScalePercent);
}

void amplitudeRangeInUnits(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    axisrangesAmplitude(grid, image, lower, upper, pixelmath::preferenceUnitFactor());
}

void lineAxisRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    axisrangesLineAxis(grid, lower, upper, false);
}

void lineBandRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    // Lines without values give no range, as they give lineAxisRange none.
    if (!grid.scanKind && grid.lineValues.isEmpty())
        return;
    float first = lower;
    float last = upper;
    lineAxisRange(grid, image, first, last);
    // Half the spacing between lines, so each line gets a full band: 5 lines from 40 to 60 give
    // 2.5 and a range of 37.5 to 62.5. Descending values make it negative, which still widens
    // outwards. A single line has no spacing and takes 0.5.
    const double half = grid.lineCount > 1 ? (double(last) - double(first)) / (grid.lineCount - 1) / 2.0 : 0.5;
    axisrangesSet(lower, upper, double(first) - half, double(last) + half);
}

int lineAxisUnit(const DataGrid& grid)
{
    // The unit code whose label is "laws".
    constexpr int lawNumbers = 47;
    return grid.scanKind == 0 ? hmi::Degrees : lawNumbers;
}

void lineAxisRangeReversed(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    axisrangesLineAxis(grid, lower, upper, true);
}

void layoutPairRange(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    const auto* layout = layoutOf<RangeLayout>(image);
    if (!layout)
        return;
    const double* pair = layout->mode == 1 ? layout->pairOne : layout->pairTwo;
    axisrangesSet(lower, upper, pair[0], pair[1]);
}

void pixelRangeToValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper,
                            bool withoutExtra)
{
    const auto* layout = layoutOf<AScanLayout>(image);
    if (!layout)
        return;
    // Samples by which the trace is displaced in the image; subtracting them gives the sample in
    // the data. With values 0 to 100 over 1000 samples, an offset of 50 and a window of 200 to
    // 600, the range is 15 to 55.
    const double o = double(layout->sampleOffset) + (withoutExtra ? 0 : layout->extraSampleOffset);
    const double start = grid.sampleStart;
    const double perSample = (double(grid.sampleEnd) - start) / grid.samplesPerLine;
    axisrangesSet(lower, upper, start + perSample * (image.firstSample - o), start + perSample * (image.lastSample - o));
}

void visibleSampleValueRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    const auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout)
        return;
    const double start = grid.sampleStart;
    const double span = double(grid.sampleEnd) - start;
    const double s = grid.samplesPerLine;
    axisrangesSet(lower, upper, start + span * ((double(image.firstSample) - layout->firstSample) / s),
                  span * ((double(image.lastSample) - layout->firstSample) / s) + start);
}

// Converts in place. Settings 0 and 2 double the value, 2 and 3 turn it into a time: 10 mm at 5000
// m/s becomes 4 µs under 2, 2 µs under 3 and 20 mm under 0. On false the value is unchanged.
bool sampleAxisValue(const DataGrid& grid, double& value)
{
    // mm over m/s is ms: a thousand µs.
    constexpr double microsecondsPerMillisecond = 1000.0;
    const int setting = grid.axisStepSetting;
    const double factor = setting == 0 || setting == 2 ? 2.0 : 1.0;
    if (setting != 2 && setting != 3) {
        value *= factor;
        return true;
    }
    const double time = factor * value / grid.velocity * microsecondsPerMillisecond;
    // Written as a negation so that a NaN velocity is refused too.
    if (!(grid.velocity > 0.0) || !finite(time))
        return false;
    value = time;
    return true;
}

void sampleAxisRange(const DataGrid& grid, const ViewImage& /*image*/, float& lower, float& upper)
{
    const double start = grid.sampleStart;
    axisrangesSet(lower, upper,
                  start + (double(grid.sampleEnd) - start) * (sampleAxisStartSamples / grid.samplesPerLine),
                  grid.sampleEnd);
}

void horizontalPixelRange(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    const double h = float(image.horizontalScale);
    axisrangesSet(lower, upper, h * image.offsetX, h * (double(image.offsetX) + image.width));
}

void horizontalPixelRangeExact(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    // Only the start is rounded to float; horizontalPixelRange rounds the scale first, so the two
    // can differ in the last digits.
    const double low = float(image.offsetX * image.horizontalScale);
    axisrangesSet(lower, upper, low, low + image.horizontalScale * image.width);
}

void horizontalPixelRangeShifted(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    float low = lower;
    float high = upper;
    horizontalPixelRange(grid, image, low, high);
    const double shift = float(grid.position1 / axisrangesTimeDivisor(grid));
    // With a scale that is not finite, low and high still hold the caller's numbers, which must
    // not be shifted.
    if (finite(shift) && finite(float(image.horizontalScale)))
        axisrangesSet(lower, upper, low + shift, high + shift);
}

void horizontalPixelRangeAtPosition(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    float low = lower;
    float high = upper;
    horizontalPixelRangeExact(grid, image, low, high);
    const double shift = float(grid.position1);
    if (finite(shift) && finite(image.horizontalScale))
        axisrangesSet(lower, upper, low + shift, high + shift);
}

void verticalPixelRange(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    const double s = float(image.verticalScale);
    axisrangesSet(lower, upper, s * image.offsetY, s * (double(image.offsetY) + image.height));
}

void imageExtentRange(const DataGrid& /*grid*/, const ViewImage& image, float& lower, float& upper)
{
    if (image.orientation < 0 || image.orientation > 3)
        return;
    axisrangesSet(lower, upper, 0.0, axisrangesExtent(image));
}

void followingWindowRange(const DataGrid& grid, const ViewImage& image, float& lower, float& upper)
{
    auto* layout = layoutOf<LineGridLayout>(image);
    if (!layout || image.orientation < 0 || image.orientation > 3)
        return;
    // Value per position times the lines that fit: 100 positions from 0 to 99 in steps of 1, with
    // 400 pixels at 10 per line, show 40.
    const double visible =
        (grid.last0 - grid.first0 + grid.step0) / grid.count0 * (axisrangesExtent(image) / double(layout->pixelsPerLine));
    if (!finite(visible) || grid.step0 == 0.0)
        return;
    const double share = followingWindowShare * visible;
    // The window rests at the start, then follows with the position held share above its lower
    // end, then rests at the end. With visible 40, share 10 and data from 0 to 99, position 5
    // gives low 0, 50 gives 40 and 75 gives 59.
    double low = 0.0;
    if (grid.position0 - grid.first0 <= share)
        low = grid.first0;
    else if (grid.position0 + visible - share < grid.last0 - followingWindowEndTolerance)
        low = grid.position0 - share;
    else
        low = grid.last0 - visible > 0.0 ? grid.last0 - visible : 0.0;
    low = float(low);
    const double margin = axisRangeMargin * grid.step0;
    // Checked before firstLine is written, so a refused range does not leave the layout moved.
    if (!finite(float(low - margin)) || !finite(float(low + visible - margin)))
        return;
    // layoutLineTimeRange starts from this field, so it has to run after this function to match
    // the moved window.
    pixelmath::truncated((low - grid.first0) / grid.step0, layout->firstLine);
    // Both ends move down by the margin, keeping the width; at the start the lower end equals that
    // of axisValueRange.
    axisrangesSet(lower, upper, low - margin, low + visible - margin);
}

} // namespace hmi::views2d
