// The index-map builders and the line-grid scales, each in orientations 0 to 3 and one
// outside, with the zero divisors and overflows that must leave the outputs as they were.

#include "views2d/indexmaps.h"

#include <QtTest>

#include <climits>

using namespace hmi::views2d;

using Map = QVector<int>;
using Builder = bool (*)(const DataGrid&, ViewImage&);
// samples per pixel, lines per pixel, pixels per line, pixels per sample
using Scales = QVector<float>;
// Lets QVariant hold the function pointer, which addColumn<Builder> and QFETCH(Builder) need. Map
// and Scales go without a declaration because Qt registers a QVector of a known element type by
// itself.
Q_DECLARE_METATYPE(Builder)

namespace {

// A view image of w x h pixels (painter and record), with a line-grid layout.
struct Fixture
{
    // The line-grid layout is only the default: a test of another kind replaces image.layout after
    // construction, and from then on lineGrid() and scales() must not be called, since lineGrid()
    // dereferences what layoutOf returns without a check.
    Fixture(int w, int h, int orientation = 0)
    {
        image.painter = std::make_unique<PainterContext>(&owner, w, h);
        // The record carries its own size beside the painter's. sampleAxisScale relies on that: it
        // sets the record to 0 x 0 while the painter stays at 8 x 5.
        image.width = w;
        image.height = h;
        image.orientation = orientation;
        image.layout = std::make_unique<LineGridLayout>();
    }
    LineGridLayout& lineGrid() { return *layoutOf<LineGridLayout>(image); }
    // Returns a copy in the order noted at Scales, so expected rows must list their numbers in
    // that order too.
    Scales scales()
    {
        const LineGridLayout& l = lineGrid();
        return {l.samplesPerPixel, l.linesPerPixel, l.pixelsPerLine, l.pixelsPerSample};
    }

    // Declared before image, so it exists before the painter gets its address and is destroyed
    // only after the painter is gone. Keep this order.
    QObject owner;
    DataGrid grid;
    ViewImage image;
};

} // namespace

// Qt Test runs a slot once per row of the matching _data slot. The rows build a new Fixture each
// time and so share no state. Outputs are filled beforehand with values no builder is expected to
// write there (-1, 7, 77, 99), so an entry that was left alone can be told from one that was
// computed.
class TestIndexMaps : public QObject
{
    Q_OBJECT

private slots:
    // 3 x 2 pixels; grid N 4, layout N 4 and S 5, view line length 6.
    void imageSizedMaps_data()
    {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<Map>("indexMap");
        QTest::addColumn<Map>("segmentStarts");
        // Entries go row by row, three to a row. Samples are x * 5 / 3 = 0, 1, 3 and lines y * 4 /
        // 2 = 0, 2, both cut to whole numbers; an entry is line * 5 + sample, so the second row
        // starts at 10. The 9 is the filler, which the two by-line builders leave in
        // segmentStarts.
        QTest::newRow("rows by line") << Builder(indexMapRowsByLine) << Map{0, 1, 3, 10, 11, 13} << Map{9};
        // Lines now run along x: x * 4 / 3 = 0, 1, 2 gives 0, 5, 10. The second row adds sample 1
        // * 5 / 2 = 2.
        QTest::newRow("columns by line") << Builder(indexMapColumnsByLine) << Map{0, 5, 10, 2, 7, 12} << Map{9};
        // Same indices as the by-line builder, but segmentStarts is replaced by the line of each
        // pixel column: 0, 1, 2.
        QTest::newRow("segmented columns") << Builder(segmentedMapColumns) << Map{0, 5, 10, 2, 7, 12} << Map{0, 1, 2};
        // The view line length 6 takes the place of the layout's 5, both as the stride between
        // lines and as the range of samples: 1 * 6 / 2 = 3 starts the second row.
        QTest::newRow("segmented columns, image length")
            << Builder(segmentedMapColumnsImageLength) << Map{0, 6, 12, 3, 9, 15} << Map{0, 1, 2};
        QTest::newRow("segmented rows") << Builder(segmentedMapRows) << Map{0, 1, 3, 10, 11, 13} << Map{0, 2};
        QTest::newRow("segmented rows, image length")
            << Builder(segmentedMapRowsImageLength) << Map{0, 2, 4, 12, 14, 16} << Map{0, 2};
    }
    void imageSizedMaps()
    {
        QFETCH(Builder, builder);
        QFETCH(Map, indexMap);
        QFETCH(Map, segmentStarts);
        Fixture f(3, 2);
        f.grid.lineCount = 4;
        f.lineGrid().totalLineCount = 4;
        f.lineGrid().lineLength = 5;
        f.image.viewLineLength = 6;
        // Six entries are exactly 3 x 2 pixels, the shortest map that is accepted; the case below
        // with five is refused.
        f.image.indexMap = Map(6, -1);
        f.image.segmentStarts = {9};
        QVERIFY(builder(f.grid, f.image));
        QCOMPARE(f.image.indexMap, indexMap);
        QCOMPARE(f.image.segmentStarts, segmentStarts);

        // A map too short for the picture, entries beyond the int range, or no layout:
        // the maps stay as they were.
        f.image.indexMap = Map(5, -1);
        QVERIFY(!builder(f.grid, f.image));
        QCOMPARE(f.image.indexMap, Map(5, -1));
        f.image.indexMap = Map(6, -1);
        // Both line counts and both line lengths are set, because the builders differ in which
        // length they read. 1073741823 lines of 3 samples make 3221225469 samples, beyond INT_MAX
        // (2147483647).
        f.grid.lineCount = INT_MAX / 2;
        f.lineGrid().totalLineCount = INT_MAX / 2;
        f.lineGrid().lineLength = 3;
        f.image.viewLineLength = 3;
        QVERIFY(!builder(f.grid, f.image));
        QCOMPARE(f.image.indexMap, Map(6, -1));
        // Compared with the row's expected starts, not with the filler: the refused calls must
        // also keep what the first, successful call wrote.
        QCOMPARE(f.image.segmentStarts, segmentStarts);
        f.image.layout = std::make_unique<AScanLayout>();
        QVERIFY(!builder(f.grid, f.image));
        QCOMPARE(f.image.indexMap, Map(6, -1));
    }

    void imageWithoutRowsLeavesTheMap()
    {
        for (Builder builder : {indexMapRowsByLine, segmentedMapRows, segmentedMapColumns}) {
            // A picture of no pixels counts as success, not as a refusal: there is nothing to
            // write, and the two old map entries stay although they fit no pixel.
            Fixture f(0, 0);
            f.lineGrid().totalLineCount = 4;
            f.lineGrid().lineLength = 5;
            f.grid.lineCount = 4;
            f.image.indexMap = Map{1, 2};
            f.image.segmentStarts = {9};
            QVERIFY(builder(f.grid, f.image));
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(f.image.indexMap, (Map{1, 2}));
            // The segmented builders drop the old starts even without pixels, so a caller can't
            // take stale segments for those of this picture.
            if (builder != indexMapRowsByLine)
                QVERIFY(f.image.segmentStarts.isEmpty());
        }
    }

    void sampleMaps()
    {
        Fixture f(4, 4);
        f.grid.samplesPerLine = 10;
        f.image.viewLineLength = 3;
        f.image.indexMap = Map(4, -1);
        QVERIFY(sampleMapFromGrid(f.grid, f.image));
        // Entry i is i * 10 / 4 cut to a whole number: 0, 2.5, 5, 7.5 give 0, 2, 5, 7. The divisor
        // is the size of the map, not of the picture; the two-entry map in coordMapFromExtent
        // shows the difference.
        QCOMPARE(f.image.indexMap, (Map{0, 2, 5, 7}));
        QVERIFY(sampleMapFromImage(f.grid, f.image));
        // The same rule with the view line length: i * 3 / 4 = 0, 0.75, 1.5, 2.25.
        QCOMPARE(f.image.indexMap, (Map{0, 0, 1, 2}));
        // An empty map would make the divisor zero; the builder must succeed and write nothing.
        f.image.indexMap.clear();
        QVERIFY(sampleMapFromGrid(f.grid, f.image));
        QVERIFY(f.image.indexMap.isEmpty());
    }

    void linearMaps()
    {
        Fixture f(4, 4);
        f.image.layout = std::make_unique<ScalePairLayout>();
        auto* scales = layoutOf<ScalePairLayout>(f.image);
        scales->firstScale = 1.5f;
        scales->secondScale = 2.0f;
        f.image.firstCode = 0;
        f.image.lastCode = 4;
        f.image.coordMap = Map(3, -1);
        f.image.indexMap = Map(3, -1);
        QVERIFY(linearCoordMaps(f.grid, f.image));
        // The coordinates fall by secondScale, 2 per entry, while the index map rises by
        // firstScale: 0, 1.5, 3 cut to 0, 1, 3.
        QCOMPARE(f.image.coordMap, (Map{6, 4, 2}));
        QCOMPARE(f.image.indexMap, (Map{0, 1, 3}));
        // An infinite scale gives products that no int can hold, and converting those is undefined
        // in C++, so the builder has to refuse before it writes the index map.
        scales->firstScale = std::numeric_limits<float>::infinity();
        f.image.indexMap = Map(3, -1);
        QVERIFY(!linearCoordMaps(f.grid, f.image));
        QCOMPARE(f.image.indexMap, Map(3, -1));
    }

    // Three lines of 2.5 pixels from line 1; the fourth entry is not the builder's.
    void lineCoordMap_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Map>("indexMap");
        // Entry i is (i - 1) * 2.5 = -2.5, 0, 2.5. Halves round upwards, hence -2 and 3 and not -3
        // and 3.
        QTest::newRow("0") << 0 << Map{-2, 0, 3, 99};
        // Counts down instead: 2, 1 and 0 lines of 2.5 pixels are 5, 2.5 and 0, with 2.5 again
        // rounded up to 3.
        QTest::newRow("1, one line further than the mirror") << 1 << Map{5, 3, 0, 99};
        QTest::newRow("2") << 2 << Map{-2, 0, 3, 99};
        QTest::newRow("3") << 3 << Map{5, 3, 0, 99};
        QTest::newRow("outside") << 4 << Map(4, 99);
    }
    void lineCoordMap()
    {
        QFETCH(int, orientation);
        QFETCH(Map, indexMap);
        Fixture f(4, 4, orientation);
        f.image.layout = std::make_unique<LinePositionLayout>();
        layoutOf<LinePositionLayout>(f.image)->pixelsPerLine = 2.5;
        f.grid.lineCount = 3;
        f.image.firstLine = 1;
        // One entry more than the grid's three lines, to show that the builder stops at the line
        // count and not at the end of the map.
        f.image.indexMap = Map(4, 99);
        // The full qualification is needed: inside the class the plain name finds this test slot,
        // which hides the function under test. Other slots named after their function do the same.
        QCOMPARE(hmi::views2d::lineCoordMap(f.grid, f.image), orientation < 4);
        QCOMPARE(f.image.indexMap, indexMap);
    }

    // A 10 x 4 picture: E is its width for orientations 0 and 1, else its height; the
    // chained sample map follows.
    void coordMapFromExtent_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Map>("coordMap");
        // Entry i is i * E / 4 cut to a whole number: with E = 10 this gives 0, 2, 5, 7, with E =
        // 4 simply i.
        QTest::newRow("0") << 0 << Map{0, 2, 5, 7};
        QTest::newRow("1") << 1 << Map{0, 2, 5, 7};
        QTest::newRow("2") << 2 << Map{0, 1, 2, 3};
        QTest::newRow("3") << 3 << Map{0, 1, 2, 3};
        // An orientation outside 0 to 3 is no refusal here: it takes the height, like 2 and 3.
        QTest::newRow("outside") << 4 << Map{0, 1, 2, 3};
    }
    void coordMapFromExtent()
    {
        QFETCH(int, orientation);
        QFETCH(Map, coordMap);
        Fixture f(10, 4, orientation);
        f.image.coordMap = Map(4, -1);
        f.image.indexMap = Map(2, -1);
        f.grid.samplesPerLine = 4;
        QVERIFY(hmi::views2d::coordMapFromExtent(f.grid, f.image));
        QCOMPARE(f.image.coordMap, coordMap);
        // With no chained map set, the index map is not touched.
        QCOMPARE(f.image.indexMap, Map(2, -1));
        f.lineGrid().chainedMap = sampleMapFromGrid;
        QVERIFY(hmi::views2d::coordMapFromExtent(f.grid, f.image));
        // The chained builder runs on the same grid and image: 4 samples over 2 entries give i * 4
        // / 2 = 0, 2.
        QCOMPARE(f.image.indexMap, (Map{0, 2}));
    }

    // Without preferences the unit factor is 1: full scale 1280 codes. The picture is
    // 11 x 11; codes -32768 and 32767 lie outside the span and keep their entries.
    void amplitudeMaps_data()
    {
        QTest::addColumn<int>("orientation");
        // Mind the sense of the flag: 0 gives the signed axis, with code 0 in the middle, and 1
        // the unsigned one, with code 0 at the edge.
        QTest::addColumn<int>("signedFlag");
        // Pixels of codes -1280, 0, 1280, -32752, -32768.
        QTest::addColumn<Map>("pixels");
        // Eleven pixels have ten steps, five on either side of the middle: 5 - code * 5 / 1280.
        // Code -32752 gives 5 + 127.94, rounded to 133. Codes past full scale are not clamped to
        // the picture.
        QTest::newRow("0, signed: -m at the bottom, m at the top") << 0 << 0 << Map{10, 5, 0, 133, 77};
        QTest::newRow("1, signed") << 1 << 0 << Map{10, 5, 0, 133, 77};
        QTest::newRow("2, signed") << 2 << 0 << Map{0, 5, 10, -123, 77};
        // Unsigned, the ten steps cover 0 to 1280: code * 10 / 1280, so -32752 gives -255.9,
        // rounded to -256. Orientation 0 counts the same distance from the bottom, 10 + 255.9,
        // hence 266 there.
        QTest::newRow("3, unsigned") << 3 << 1 << Map{-10, 0, 10, -256, 77};
        QTest::newRow("0, unsigned") << 0 << 1 << Map{20, 10, 0, 266, 77};
        QTest::newRow("outside") << 4 << 0 << Map{77, 77, 77, 77, 77};
    }
    void amplitudeMaps()
    {
        QFETCH(int, orientation);
        QFETCH(int, signedFlag);
        QFETCH(Map, pixels);
        Fixture f(11, 11, orientation);
        f.image.layout = std::make_unique<AScanLayout>();
        layoutOf<AScanLayout>(f.image)->pixelsPerSample = 2.0f;
        f.image.firstSample = 1;
        f.grid.signedAmplitude = signedFlag;
        f.grid.samplesPerLine = 3;
        // The axis spans the samples' full scale, whatever it is.
        f.grid.fullScaleCode = 1280;
        // One entry for each 16-bit code, indexed by the code cast to quint16: a negative code
        // lands in the upper half, for example -1280 at 64256.
        f.image.coordMap = Map(65536, 77);
        f.image.indexMap = Map(4, 99);
        QCOMPARE(buildAmplitudeMaps(f.grid, f.image), orientation < 4);
        const Map& c = f.image.coordMap;
        QCOMPARE((Map{c[quint16(-1280)], c[0], c[1280], c[quint16(-32752)], c[quint16(-32768)]}), pixels);
        QCOMPARE(c[32767], 77);
        // Expected for the outside orientation too, where the builder returns false and the code
        // map keeps its 77s: the sample positions, (i - 1) * 2, don't depend on the orientation.
        // The fourth entry lies past the three samples of the line.
        QCOMPARE(f.image.indexMap, (Map{-2, 0, 2, 99}));
    }

    // The full scale is the samples' own; one that is no amplitude code gives no axis.
    void amplitudeFullScaleOfTheSamples()
    {
        DataGrid grid;
        // A grid whose full scale was not set has 16377.
        QCOMPARE(amplitudeFullScale(grid), 16377);
        // Both ends of the accepted range, 1 and 32752, are included.
        for (const int code : {1, 16377, 32752}) {
            grid.fullScaleCode = code;
            QCOMPARE(amplitudeFullScale(grid), code);
        }
        // Zero is the answer for no axis, so a caller must test for it before dividing by the full
        // scale. 70000 would not fit a 16-bit code at all.
        for (const int code : {0, -16377, 32753, 70000}) {
            grid.fullScaleCode = code;
            QCOMPARE(amplitudeFullScale(grid), 0);
        }
    }

    // Layout S 11 and N 4 on 8 x 5 pixels.
    void lineGridScales_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("lines");
        QTest::addColumn<Scales>("scales");
        const Scales untouched{-1, -1, -1, -1};
        // Samples run over the height here: (11 - 1) / 5 = 2 samples per pixel. Lines run over the
        // width: 4 / 8 = 0.5 lines per pixel. The last two numbers are the reciprocals.
        QTest::newRow("0") << 0 << 11 << 4 << Scales{2.0f, 0.5f, 2.0f, 0.5f};
        QTest::newRow("1") << 1 << 11 << 4 << Scales{2.0f, 0.5f, 2.0f, 0.5f};
        // The two sides change places: 10 / 8 = 1.25 samples and 4 / 5 = 0.8 lines per pixel.
        QTest::newRow("2") << 2 << 11 << 4 << Scales{1.25f, 0.8f, 1.25f, 0.8f};
        QTest::newRow("3") << 3 << 11 << 4 << Scales{1.25f, 0.8f, 1.25f, 0.8f};
        QTest::newRow("outside") << 4 << 11 << 4 << untouched;
        // One sample leaves S - 1 = 0 steps to divide by. The refusal covers the line scales as
        // well, although those could be computed.
        QTest::newRow("one-sample line") << 0 << 1 << 4 << untouched;
        QTest::newRow("no lines") << 0 << 11 << 0 << untouched;
    }
    void lineGridScales()
    {
        QFETCH(int, orientation);
        QFETCH(int, lineLength);
        QFETCH(int, lines);
        QFETCH(Scales, scales);
        Fixture f(8, 5, orientation);
        LineGridLayout& l = f.lineGrid();
        l.lineLength = lineLength;
        l.totalLineCount = lines;
        l.samplesPerPixel = l.linesPerPixel = l.pixelsPerLine = l.pixelsPerSample = -1;
        // A row that expects the filler -1 thereby also expects the call to return false.
        QCOMPARE(computeLineGridScales(l, f.image), scales.first() != -1);
        QCOMPARE(f.scales(), scales);
    }

    // 8 x 5 pixels, x = 10: samples per pixel x / E', the mark at 0.8 of E.
    void sampleAxisScale_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<float>("perPixel");
        QTest::addColumn<int>("mark");
        // 10 / 5 = 2 samples per pixel over the height; the mark is 0.8 * 8 = 6.4 along the width,
        // cut to 6.
        QTest::newRow("0") << 0 << 2.0f << 6;
        QTest::newRow("1") << 1 << 2.0f << 6;
        QTest::newRow("2") << 2 << 1.25f << 4;
        QTest::newRow("3") << 3 << 1.25f << 4;
        // As in coordMapFromExtent, an orientation outside the range behaves like 2 and 3 and
        // still succeeds.
        QTest::newRow("outside") << 4 << 1.25f << 4;
    }
    void sampleAxisScale()
    {
        QFETCH(int, orientation);
        QFETCH(float, perPixel);
        QFETCH(int, mark);
        Fixture f(8, 5, orientation);
        QVERIFY(setSampleAxisScale(f.image, 10.0));
        QCOMPARE(f.lineGrid().samplesPerPixel, perPixel);
        QCOMPARE(f.lineGrid().markPosition, mark);
        QCOMPARE(f.lineGrid().sampleAxisModeB, 3);
        // With no extent to divide by, the call fails and the earlier scale stays.
        f.image.width = f.image.height = 0;
        f.lineGrid().samplesPerPixel = -1;
        QVERIFY(!setSampleAxisScale(f.image, 10.0));
        QCOMPARE(f.lineGrid().samplesPerPixel, -1.0f);
    }

    // Grid: axis 0 from 0 to 6 in steps of 2 (count 4), axis 1 count 2, N 3 lines of 11
    // samples; 8 x 5 pixels, view line length 6, visible samples 1 to 6.
    void lineGridBuilders_data()
    {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QVector<int>>("counts"); // n, N, S
        QTest::addColumn<Scales>("scales");
        // N comes from count1 = 2, not from the grid's 3 lines: 2 / 8 = 0.25 lines per pixel. The
        // samples follow the rule of lineGridScales.
        QTest::newRow("from axis 1") << Builder(lineGridFromAxis1) << 0 << QVector<int>{2, 2, 11}
                                     << Scales{2.0f, 0.25f, 4.0f, 0.5f};
        QTest::newRow("from axis 0, turned") << Builder(lineGridFromAxis0) << 2 << QVector<int>{4, 4, 11}
                                             << Scales{1.25f, 0.8f, 1.25f, 0.8f};
        // S is the view line length 6. The first scale is its own value, not the reciprocal of the
        // last one, which follows the usual rule: 5 pixels / 5 steps = 1.
        QTest::newRow("image length") << Builder(lineGridImageLength) << 0 << QVector<int>{4, 4, 6}
                                      << Scales{0.2f, 0.5f, 2.0f, 1.0f};
        // S = 1 gives no steps, so three scales keep the filler; samples per pixel is set apart
        // from them, 6 / 5 = 1.2.
        QTest::newRow("single sample") << Builder(lineGridSingleSample) << 1 << QVector<int>{4, 4, 1}
                                       << Scales{1.2f, -1, -1, -1};
        // Samples per pixel is 5 / 8 = 0.625, while pixels per sample still comes from the full
        // line: 8 / 10 = 0.8. These two are therefore no reciprocals.
        QTest::newRow("visible samples") << Builder(lineGridVisibleSamples) << 3 << QVector<int>{4, 4, 11}
                                         << Scales{0.625f, 0.8f, 1.25f, 0.8f};
        // Differs from the other builders twice: it divides by S and not by S - 1, and in
        // orientations 0 and 1 the samples run over the width. So 11 / 8 = 1.375 and 3 / 5 = 0.6.
        QTest::newRow("from the record, 0") << Builder(lineGridFromRecord) << 0 << QVector<int>{3, 3, 11}
                                            << Scales{1.375f, 0.6f, 5.0f / 3.0f, 8.0f / 11.0f};
        QTest::newRow("from the record, 1") << Builder(lineGridFromRecord) << 1 << QVector<int>{3, 3, 11}
                                            << Scales{1.375f, 0.6f, 5.0f / 3.0f, 8.0f / 11.0f};
        QTest::newRow("from the record, 2") << Builder(lineGridFromRecord) << 2 << QVector<int>{3, 3, 11}
                                            << Scales{2.2f, 0.375f, 8.0f / 3.0f, 5.0f / 11.0f};
        QTest::newRow("from the record, 3") << Builder(lineGridFromRecord) << 3 << QVector<int>{3, 3, 11}
                                            << Scales{2.2f, 0.375f, 8.0f / 3.0f, 5.0f / 11.0f};
        // The counts are written before or regardless of the orientation check, so they change
        // even where the scales don't.
        QTest::newRow("from the record, outside: counts only")
            << Builder(lineGridFromRecord) << 4 << QVector<int>{3, 3, 11} << Scales{-1, -1, -1, -1};
    }
    void lineGridBuilders()
    {
        QFETCH(Builder, builder);
        QFETCH(int, orientation);
        QFETCH(QVector<int>, counts);
        QFETCH(Scales, scales);
        Fixture f(8, 5, orientation);
        f.grid.first0 = 0.0;
        f.grid.last0 = 6.0;
        f.grid.step0 = 2.0;
        f.grid.count0 = 4;
        f.grid.count1 = 2;
        f.grid.lineCount = 3;
        f.grid.samplesPerLine = 11;
        f.image.viewLineLength = 6;
        f.image.firstSample = 1;
        f.image.lastSample = 6;
        LineGridLayout& l = f.lineGrid();
        l.samplesPerPixel = l.linesPerPixel = l.pixelsPerLine = l.pixelsPerSample = -1;
        l.firstLine = l.firstSample = 7;
        // The return value is not compared: rows with partly or wholly untouched scales are judged
        // by the fields alone.
        builder(f.grid, f.image);
        QCOMPARE((QVector<int>{l.lineCount, l.totalLineCount, l.lineLength}), counts);
        const Scales got = f.scales();
        // Compared one by one with a tolerance, since values such as 5 / 3 are rounded and
        // QVector's == is exact. qFuzzyCompare doesn't work against 0, so a row must not expect a
        // scale of 0.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qFuzzyCompare(got[i], scales[i]), qPrintable(QString::number(i)));
        // lineGridVisibleSamples is left out because it isn't held to resetting the first line;
        // the others must turn the filler 7 into 0.
        if (builder != lineGridVisibleSamples)
            QCOMPARE(l.firstLine, 0);
    }

    void gridPointCount_data()
    {
        QTest::addColumn<int>("axisMode");
        QTest::addColumn<int>("modeFlag");
        QTest::addColumn<double>("step1");
        QTest::addColumn<int>("count");
        // Both ends count: 6 / 2 + 1 = 4 points on axis 0, and 2 / 0.5 + 1 = 5 on axis 1.
        QTest::newRow("axis 0") << 0 << 0 << 0.5 << 4;
        QTest::newRow("mode 2, flag clear: axis 1") << 2 << 0 << 0.5 << 5;
        QTest::newRow("mode 2, flag set: axis 0") << 2 << 1 << 0.5 << 4;
        // The zero step belongs to the axis that mode 2 with a clear flag selects, so it would be
        // the divisor.
        QTest::newRow("zero step gives none") << 2 << 0 << 0.0 << 0;
    }
    void gridPointCount()
    {
        QFETCH(int, axisMode);
        QFETCH(int, modeFlag);
        QFETCH(double, step1);
        QFETCH(int, count);
        DataGrid grid;
        grid.last0 = 6.0;
        grid.step0 = 2.0;
        grid.last1 = 2.0;
        grid.step1 = step1;
        grid.axisMode = axisMode;
        grid.modeFlag = quint16(modeFlag);
        QCOMPARE(hmi::views2d::gridPointCount(grid), count);
    }

    void scrollingLineGrid_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("lines");
        QTest::addColumn<float>("pixelsPerLine");
        QTest::addColumn<int>("visible");
        QTest::addColumn<float>("perPixel");
        QTest::newRow("0, 50 lines over 300") << 0 << 50 << 6.0f << 50 << 0.5f;
        // 300 / 200 would be 1.5 pixels per line; the floor of 3 applies, and only 300 / 3 = 100
        // lines fit. With 50 lines the 6 pixels are above the floor and all 50 show.
        QTest::newRow("1, 200 lines: never narrower than 3") << 1 << 200 << 3.0f << 100 << 0.5f;
        QTest::newRow("2, 50 lines") << 2 << 50 << 6.0f << 50 << 0.5f;
        QTest::newRow("3, 200 lines") << 3 << 200 << 3.0f << 100 << 0.5f;
        QTest::newRow("outside") << 4 << 50 << 6.0f << 50 << 0.5f;
        // Without lines the call returns false and the line fields keep -1, but the sample scale
        // and the mark are set even so.
        QTest::newRow("no lines") << 0 << 0 << -1.0f << -1 << 0.5f;
    }
    void scrollingLineGrid()
    {
        QFETCH(int, orientation);
        QFETCH(int, lines);
        QFETCH(float, pixelsPerLine);
        QFETCH(int, visible);
        QFETCH(float, perPixel);
        // E = 300 whichever way the lines run.
        const bool turned = orientation >= 2;
        // The samples get the other side, 30 pixels: (20 - 5) / 30 = 0.5 per pixel in both shapes.
        // Orientation 4 also gets the turned shape, as it is treated like 2 and 3.
        Fixture f(turned ? 30 : 300, turned ? 300 : 30, orientation);
        f.grid.count0 = lines;
        f.image.firstSample = 5;
        f.image.lastSample = 20;
        LineGridLayout& l = f.lineGrid();
        l.pixelsPerLine = -1;
        l.visibleLineCount = -1;
        QCOMPARE(computeScrollingLineGrid(f.grid, f.image), lines > 0);
        QCOMPARE(l.pixelsPerLine, pixelsPerLine);
        QCOMPARE(l.visibleLineCount, visible);
        QVERIFY(qFuzzyCompare(l.samplesPerPixel, perPixel));
        // 0.8 of 300, the mark rule of sampleAxisScale.
        QCOMPARE(l.markPosition, 240);
        if (lines > 0)
            QVERIFY(qFuzzyCompare(l.linesPerPixel, 1.0f / pixelsPerLine));
    }

    // 11 x 21 pixels, lines 0 to 5, codes 0 to 4, samples 0 to 6.
    void rangeScales_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Scales>("pair");     // computeRangeScales
        QTest::addColumn<double>("perLine");  // computeRangeScale
        QTest::addColumn<Scales>("withUnit"); // computeScalesWithUnit
        // Pixels count as steps, one fewer than their number: 10 / 5 lines = 2 and 20 / 4 codes =
        // 5. Turned, it is 20 / 5 = 4 and 10 / 4 = 2.5. With the unit, the second scale is 128
        // times smaller.
        QTest::newRow("0") << 0 << Scales{2.0f, 5.0f} << 2.0 << Scales{2.0f, 5.0f / 128.0f};
        QTest::newRow("1") << 1 << Scales{2.0f, 5.0f} << 2.0 << Scales{2.0f, 5.0f / 128.0f};
        QTest::newRow("2") << 2 << Scales{4.0f, 2.5f} << 4.0 << Scales{4.0f, 2.5f / 128.0f};
        QTest::newRow("3") << 3 << Scales{4.0f, 2.5f} << 4.0 << Scales{4.0f, 2.5f / 128.0f};
        QTest::newRow("outside") << 4 << Scales{4.0f, 2.5f} << 4.0 << Scales{4.0f, 2.5f / 128.0f};
    }
    void rangeScales()
    {
        QFETCH(int, orientation);
        QFETCH(Scales, pair);
        QFETCH(double, perLine);
        QFETCH(Scales, withUnit);
        Fixture f(11, 21, orientation);
        f.image.lastLine = 5;
        f.image.lastCode = 4;
        f.image.lastSample = 6;
        f.image.layout = std::make_unique<ScalePairLayout>();
        // Points into the layout the image owns, so it must not be used once image.layout is
        // replaced further down.
        auto* scales = layoutOf<ScalePairLayout>(f.image);
        QVERIFY(computeRangeScales(f.grid, f.image));
        QCOMPARE((Scales{scales->firstScale, scales->secondScale}), pair);
        QVERIFY(computeScalesWithUnit(f.grid, f.image));
        QCOMPARE((Scales{scales->firstScale, scales->secondScale}), withUnit);
        // Empty ranges leave the scales.
        f.image.lastLine = 0;
        f.image.lastCode = 0;
        // Last sample 1 counts as empty, whereas for lines and codes it is 0.
        f.image.lastSample = 1;
        QVERIFY(!computeRangeScales(f.grid, f.image));
        QVERIFY(!computeScalesWithUnit(f.grid, f.image));
        QCOMPARE((Scales{scales->firstScale, scales->secondScale}), withUnit);

        // Only the line range is restored: computeRangeScale must succeed although codes and
        // samples are still empty.
        f.image.lastLine = 5;
        f.image.layout = std::make_unique<LinePositionLayout>();
        QVERIFY(computeRangeScale(f.grid, f.image));
        QCOMPARE(layoutOf<LinePositionLayout>(f.image)->pixelsPerLine, perLine);
        f.image.lastLine = 0;
        QVERIFY(!computeRangeScale(f.grid, f.image));
        QCOMPARE(layoutOf<LinePositionLayout>(f.image)->pixelsPerLine, perLine);
    }
};

// Supplies main(). The moc file has to be included after it because a class with Q_OBJECT defined
// in a .cpp has no header from which its meta-object code could be built.
QTEST_MAIN(TestIndexMaps)
#include "tst_indexmaps.moc"
