// The layers that colour samples by the scan's geometry. The scan is read under the tree
// lock before the painter context is locked, so no layer holds both.

#include "views2d/layers/scanlayers.h"

#include "views2d/layers/beampaths.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/layers/layersupport_p.h"
#include "views2d/samples/samplebuffer.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace hmi::views2d {

using namespace layers;

namespace {

// What a pass reads of the grid's scan: its samples per record and, for the depth and
// position layers, the sample axis of each law's beam outline.
struct ScanlayersScan
{
    // Divisor of both fraction helpers. scanlayersRead refuses values of 0 or less, so the helpers
    // divide by it without testing it again.
    int samplesPerRecord = 0;
    // One segment per record, filled only when the caller asks for paths. The time difference
    // layers leave it empty.
    QVector<PathSegment> paths;
};

using ScanlayersKindTest = bool (*)(const model::ScanNode& scan);

// Copies what a pass needs out of the parameter tree, so no pointer into the tree outlives the
// call. A null acceptsKind takes a scan of whatever kind. On false, out may already be partly
// filled and must not be used.
bool scanlayersRead(const DataGrid& grid, ScanlayersKindTest acceptsKind, bool withPaths, ScanlayersScan& out,
                    const char* layer)
{
    try {
        // Scoped to the try block: the tree lock is gone before this function returns, and
        // therefore before scanlayersImagePass locks the painter context. Widening its scope into
        // the pass would hold both locks at once.
        hmi::param::ParamSysLocker locker;
        model::FilesSection* files = model::FilesSection::instance();
        auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(grid.fileId)) : nullptr;
        model::ScanListNode* scans = file && file->config() ? file->config()->scans() : nullptr;
        model::ScanNode* scan = scans ? model::scanOf(scans->tryChild(grid.scanId)) : nullptr;
        // Each lookup above yields null when the one before it did, so this single test covers a
        // missing file, configuration, scan list or entry.
        if (!scan)
            return refusePass(layer, QStringLiteral("%1 of %2 is no scan").arg(grid.scanId, grid.fileId));
        if (acceptsKind && !acceptsKind(*scan))
            return refusePass(layer, QStringLiteral("scan %1 is not of a kind it colours").arg(grid.scanId));
        if (withPaths) {
            model::ScanValuesRecord* values = model::ScanValuesRecord::ofOrNull(scan);
            if (!values)
                return refusePass(layer, QStringLiteral("scan %1 holds no beam outlines").arg(grid.scanId));
            // An empty outline list is refused here. Otherwise every event would miss its record
            // and the pass would paint nothing but no-data and below-threshold colours.
            if (!sampleAxisSegments(*values, out.paths) || out.paths.isEmpty())
                return refusePass(layer, QStringLiteral("scan %1 has no beam outline to place samples on").arg(grid.scanId));
        }
        out.samplesPerRecord = scan->samplePoints().value();
    } catch (const Exception& e) {
        // Exceptions from the tree stop here and become a logged refusal, so the layers report
        // them through the same false as the other failures.
        return refusePass(layer, e.message());
    } catch (const std::exception& e) {
        return refusePass(layer, QString::fromLocal8Bit(e.what()));
    }
    // Keeps the division and the modulo of the path lookup, and the division of the time
    // difference, away from 0. The value was copied under the lock, so the test can run after its
    // release.
    if (out.samplesPerRecord <= 0)
        return refusePass(layer, QStringLiteral("scan %1 has %2 samples per record").arg(grid.scanId).arg(out.samplesPerRecord));
    return true;
}

// The test for the image layer of the time difference; the strip layer takes the wider one below.
bool scanlayersKind1or2(const model::ScanNode& scan)
{
    return scan.isKind1() || scan.isKind2();
}

bool scanlayersKind1to3(const model::ScanNode& scan)
{
    return scan.isKind1() || scan.isKind2or3();
}

// Works in int because the code -32768 has the magnitude 32768, which does not fit 16 bits.
inline int scanlayersMagnitude(int code)
{
    return code < 0 ? -code : code;
}

// |t1 - t2| / D at index i of a line's gate times; false when either table lacks it.
bool scanlayersTimeFraction(const SampleBuffer& line, int i, int divisor, double& fraction)
{
    // Both times become double before the subtraction, so distant values cannot overflow an int.
    // Times 300 and 100 with a divisor of 400 give 0.5. The result may exceed 1;
    // fractionColourIndex clamps it.
    const QVector<int>& t1 = line.side(SampleBuffer::ThirdSide);
    const QVector<int>& t2 = line.side(SampleBuffer::FourthSide);
    if (i < 0 || i >= t1.size() || i >= t2.size())
        return false;
    fraction = std::fabs(double(t1.at(i)) - double(t2.at(i))) / divisor;
    return true;
}

// Depth (y) or horizontal position (x) of event t: record t / n at (t mod n) / n, as a
// fraction of the image's depth window; false when t names no record.
template <bool Depth>
bool scanlayersPathFraction(const ViewImage& image, const ScanlayersScan& scan, int t, double& fraction)
{
    // With 100 samples per record, event 250 belongs to record 2 at f = 0.5. If that record runs
    // from depth 0 to 40, the event lies at 20, and a depth window with offset 10 and span 20
    // makes it the fraction 0.5. Fractions outside [0, 1] are left to the colour lookup to clamp.
    if (t < 0 || t / scan.samplesPerRecord >= scan.paths.size())
        return false;
    const PathSegment& record = scan.paths.at(t / scan.samplesPerRecord);
    const double f = double(t % scan.samplesPerRecord) / scan.samplesPerRecord;
    const double start = Depth ? record.start.y() : record.start.x();
    const double end = Depth ? record.end.y() : record.end.x();
    fraction = (start + (end - start) * f - image.depthOffset) / image.depthSpan;
    return true;
}

// The pass of the image layers: every pixel located in the line entries (no-data colour
// without a sample), the others coloured by colourOf(line, sample, table).
template <typename ColourOf>
bool scanlayersImagePass(ViewImage& image, const LineEntries& lines, int inputCount, const void** output,
                         int* outputCount, const char* layer, ColourOf colourOf)
{
    // Taken before the picture's size is read and held until the last pixel is written, so the
    // size checked against the map is the size the loop uses. The early returns release it too.
    ContextBracket bracket(*image.painter);
    const unsigned lineLength = unsigned(std::max(image.layout->splitLength, 0));
    if (lineLength == 0)
        return refusePass(layer, QStringLiteral("the line length is 0"));
    const QImage* front = image.painter->frontImage();
    const int w = front->width();
    const int h = front->height();
    // The loop reads the table and the map through raw pointers, so both must be proved long
    // enough first. The product is formed in 64 bits, as w * h can exceed an int.
    if (!colourTableReady(image, layer) || !mapCovers(image.indexMap, qint64(w) * h, layer, "indexMap"))
        return false;
    quint32* pixels = image.painter->bits();
    const QRgb* table = image.colourTable.constData();
    const int* map = image.indexMap.constData();
    const unsigned lineCount = unsigned(lines.size());
    const qint64 n = qint64(w) * h;
    for (qint64 i = 0; i < n; ++i) {
        const unsigned k = unsigned(map[i]);
        const unsigned line = k / lineLength;
        const unsigned sample = k % lineLength;
        const SampleBuffer* buffer = line < lineCount ? lines.at(int(line)).first : nullptr;
        // The sample is checked against the buffer's count before colourOf runs, so the callbacks
        // may call line.at(sample) without a test. They must still check the side tables, whose
        // lengths are not compared here.
        pixels[i] = buffer && sample < buffer->count() ? colourOf(*buffer, sample, table) : table[noDataColourIndex];
    }
    *output = pixels;
    *outputCount = inputCount;
    return true;
}

// Must come before scanlayersImagePass, which dereferences the painter and the layout without
// testing them.
bool scanlayersImageReady(const ViewImage& image, const char* layer)
{
    if (!image.painter || !image.layout)
        return refusePass(layer, QStringLiteral("the image has no painter context or layout"));
    return true;
}

// Shared body of the depth and position image layers; Depth picks the y or x coordinate at compile
// time. A null input ends the pass before the checks, so a view without data logs nothing about
// its scan.
template <bool Depth>
bool scanlayersPathImage(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, const char* layer)
{
    ScanlayersScan scan;
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    // The order matters: the image is checked first, then the scan is read and the tree lock
    // released, and only then does the pass below lock the painter context.
    if (!scanlayersImageReady(image, layer)
        || !scanlayersRead(grid, nullptr, true, scan, layer))
        return false;
    // A negative threshold acts like its positive counterpart, and a threshold of 0 lets every
    // sample through.
    const int threshold = scanlayersMagnitude(image.amplitudeThreshold);
    return scanlayersImagePass(image, *static_cast<const LineEntries*>(input), inputCount, output, outputCount, layer,
                               [&](const SampleBuffer& line, unsigned sample, const QRgb* table) {
                                   // Tested before the event is looked up, so a weak sample takes
                                   // the below-threshold colour even when it has no event. A
                                   // magnitude equal to the threshold is coloured by its path.
                                   if (scanlayersMagnitude(line.at(sample)) < threshold)
                                       return table[belowThresholdColourIndex];
                                   const QVector<int>& events = line.side(SampleBuffer::FirstSide);
                                   double fraction = 0.0;
                                   // The event table may be shorter than the sample list. Such a
                                   // sample, like one whose event names no record, takes the
                                   // no-data colour.
                                   if (sample >= unsigned(events.size())
                                       || !scanlayersPathFraction<Depth>(image, scan, events.at(int(sample)), fraction))
                                       return table[noDataColourIndex];
                                   return table[fractionColourIndex(fraction)];
                               });
}

// The pass of the strip layers: entries [o, o + count) of the line colours, o the layout's
// current row offset, each colourOf(i, code, table) with code the input at o + i.
template <typename ColourOf>
bool scanlayersStripPass(ViewImage& image, const void* input, int inputCount, int count, const void** output,
                         int* outputCount, const char* layer, ColourOf colourOf)
{
    // A missing layout and a negative offset both count as row 0.
    const int offset = image.layout ? std::max(image.layout->currentRowOffset, 0) : 0;
    count = std::max(count, 0);
    // Summed in 64 bits so that a large offset cannot wrap past the test. Offset 900 with count
    // 200 over 1000 samples is refused, since 1100 exceeds 1000; nothing is written in that case.
    if (qint64(offset) + count > inputCount)
        return refusePass(layer, QStringLiteral("samples %1 to %2 of %3 are read").arg(offset).arg(offset + count - 1).arg(inputCount));
    // Must precede the data() call below: an empty colour list gets its entries here, and a
    // pointer taken earlier would not refer to them.
    if (!colourTableReady(image, layer) || !lineColoursWritable(image, offset, count, layer))
        return false;
    // The offset moves the codes and the colours together, but colourOf receives i counted from 0.
    // With offset 100, entry 0 pairs the code at 100 with index 0 of the line's side tables.
    const auto* codes = static_cast<const qint16*>(input) + offset;
    const QRgb* table = image.colourTable.constData();
    QRgb* colours = image.lineColours.data() + offset;
    for (int i = 0; i < count; ++i)
        colours[i] = colourOf(i, int(codes[i]), table);
    // The result lies in image.lineColours, so the samples are handed on unchanged. That is also
    // why this pass needs no painter lock.
    passThrough(input, inputCount, output, outputCount);
    return true;
}

// The pointer carries no type, so null is all that can be detected. Whoever runs a strip layer of
// this family must pass a LineHeader.
bool scanlayersStripReady(void* extra, const char* layer)
{
    if (!extra)
        return refusePass(layer, QStringLiteral("no current line"));
    return true;
}

// Shared body of the depth and position strip layers. Unlike the time difference strip, it colours
// image.viewLineLength entries and does not use the header's sample count.
template <bool Depth>
bool scanlayersPathStrip(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                         const void** output, int* outputCount, void* extra, const char* layer)
{
    ScanlayersScan scan;
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    if (!scanlayersStripReady(extra, layer)
        || !scanlayersRead(grid, nullptr, true, scan, layer))
        return false;
    const LineHeader& header = *static_cast<const LineHeader*>(extra);
    // Gives the reference below something to bind to when the header has no line. Every entry then
    // falls under the first test of the callback and takes the below-threshold colour.
    static const QVector<int> noEvents;
    const QVector<int>& events = header.line ? header.line->side(SampleBuffer::FirstSide) : noEvents;
    const int threshold = scanlayersMagnitude(image.amplitudeThreshold);
    return scanlayersStripPass(image, input, inputCount, image.viewLineLength, output, outputCount, layer,
                               [&](int i, int code, const QRgb* table) {
                                   // An entry without an event counts as below the threshold here,
                                   // whereas scanlayersPathImage gives it the no-data colour. The
                                   // size test also guards the events.at(i) further down.
                                   if (i >= events.size() || scanlayersMagnitude(code) < threshold)
                                       return table[belowThresholdColourIndex];
                                   double fraction = 0.0;
                                   if (!scanlayersPathFraction<Depth>(image, scan, events.at(i), fraction))
                                       return table[noDataColourIndex];
                                   return table[fractionColourIndex(fraction)];
                               });
}

} // namespace

bool timeDifferenceImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void*)
{
    const char* layer = "timeDifferenceImageLayer";
    ScanlayersScan scan;
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    if (!scanlayersImageReady(image, layer)
        || !scanlayersRead(grid, &scanlayersKind1or2, false, scan, layer))
        return false;
    return scanlayersImagePass(image, *static_cast<const LineEntries*>(input), inputCount, output, outputCount, layer,
                               [&](const SampleBuffer& line, unsigned sample, const QRgb* table) {
                                   // This layer applies no amplitude threshold; only the no-result
                                   // code is singled out, ahead of the gate times.
                                   if (line.at(sample) == noResultSample)
                                       return table[noResultColourIndex];
                                   double fraction = 0.0;
                                   if (!scanlayersTimeFraction(line, int(sample), scan.samplesPerRecord, fraction))
                                       return table[noDataColourIndex];
                                   return table[fractionColourIndex(fraction)];
                               });
}

bool depthImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                     int* outputCount, void*)
{
    return scanlayersPathImage<true>(grid, image, input, inputCount, output, outputCount, "depthImageLayer");
}

bool positionImageLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void*)
{
    return scanlayersPathImage<false>(grid, image, input, inputCount, output, outputCount, "positionImageLayer");
}

bool timeDifferenceStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                              const void** output, int* outputCount, void* extra)
{
    const char* layer = "timeDifferenceStripLayer";
    ScanlayersScan scan;
    if (!input) {
        endPass(output, outputCount);
        return true;
    }
    if (!scanlayersStripReady(extra, layer)
        || !scanlayersRead(grid, &scanlayersKind1to3, false, scan, layer))
        return false;
    const LineHeader& header = *static_cast<const LineHeader*>(extra);
    // Required because the callback dereferences the line for its gate times. The depth and
    // position strips do without this test, as they fall back to an empty event table.
    if (!header.line)
        return refusePass(layer, QStringLiteral("the current line has no samples"));
    const int threshold = scanlayersMagnitude(image.amplitudeThreshold);
    return scanlayersStripPass(image, input, inputCount, header.sampleCount, output, outputCount, layer,
                               [&](int i, int code, const QRgb* table) {
                                   // A no-result code shares the below-threshold colour here,
                                   // while the image layer has a colour of its own for it.
                                   if (scanlayersMagnitude(code) < threshold || code == noResultSample)
                                       return table[belowThresholdColourIndex];
                                   double fraction = 0.0;
                                   if (!scanlayersTimeFraction(*header.line, i, scan.samplesPerRecord, fraction))
                                       return table[noDataColourIndex];
                                   return table[fractionColourIndex(fraction)];
                               });
}

bool depthStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount, const void** output,
                     int* outputCount, void* extra)
{
    return scanlayersPathStrip<true>(grid, image, input, inputCount, output, outputCount, extra, "depthStripLayer");
}

bool positionStripLayer(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                        const void** output, int* outputCount, void* extra)
{
    return scanlayersPathStrip<false>(grid, image, input, inputCount, output, outputCount, extra,
                                      "positionStripLayer");
}

} // namespace hmi::views2d
