// The pixel layers on QImage contexts: the colour coding of codes and fractions, the
// per-pixel maps, the strip colours, the strip charts, scrolling and the following
// window, and the layers that skip their pass when the maps or line colours do not cover
// what they would touch.

#include "views2d/layers/imagelayers.h"

#include "layertestsupport.h"

#include "views2d/samples/samplebuffer.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace layertest;

// QTest::addColumn and QFETCH carry values through QVariant, so the layer function type must be a
// registered metatype before stripColours and mismatchSkipsThePass can take a layer as a data
// column. Qt requires the macro outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(hmi::views2d::RenderLayer)

namespace {

// A picture whose pixel (x, y) is 0xFF000000 | (1000 + 100 * y + x).
QImage numbered(int width, int height)
{
    // With up to 100 columns each pixel gets its own number, so a shift by one row changes a value
    // by 100 and a shift by one column by 1. Numbers start at 1000, above the line colours' low
    // parts such as 0xAA (170), so a moved pixel cannot pass for a written one.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, 0xFF000000u | QRgb(1000 + 100 * y + x));
    return picture;
}

} // namespace

// Each test builds its own LayerFixture, sets the image, layout and grid fields the layer reads,
// calls run() and then inspects the front picture, so no state passes between tests. QTest pairs a
// slot with its table by the _data suffix: rename both together.
class TestImageLayers : public QObject
{
    Q_OBJECT

private slots:
    // Codes drop three bits: zero and above give 4095 + (code >> 3), negatives 4094 + (code >> 3)
    // with the shift rounding down. So 8 gives 4096, -8 gives 4093, -9 gives 4092, and entry 4094
    // is reached from neither side.
    void amplitudeColourIndex_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("index");
        QTest::newRow("-32768") << -32768 << 0;
        // Codes under -32752 are held at entry 0, the entry -32752 itself reaches through 4094 -
        // 4094.
        QTest::newRow("-32753 is below full scale") << -32753 << 0;
        QTest::newRow("-32752") << -32752 << 0;
        QTest::newRow("-9") << -9 << 4092;
        QTest::newRow("-8") << -8 << 4093;
        QTest::newRow("-1") << -1 << 4093;
        QTest::newRow("0") << 0 << 4095;
        QTest::newRow("7") << 7 << 4095;
        QTest::newRow("8") << 8 << 4096;
        QTest::newRow("32752") << 32752 << 8189;
        // Codes 32753 to 32755 are markers, not amplitudes, and take the three entries after the
        // largest amplitude's 8189. Codes above them, such as 32760, fall back to 8189.
        QTest::newRow("32753 no data") << 32753 << 8190;
        QTest::newRow("32754") << 32754 << 8191;
        QTest::newRow("32755 below threshold") << 32755 << 8192;
        QTest::newRow("32760") << 32760 << 8189;
        QTest::newRow("32767") << 32767 << 8189;
    }
    void amplitudeColourIndex()
    {
        QFETCH(int, code);
        QFETCH(int, index);
        QCOMPARE(hmi::views2d::amplitudeColourIndex(qint16(code)), index);
    }

    // Fractions use only the upper half of the table: 4095 + 4094 * fraction, so 0.5 gives 4095 +
    // 2047 = 6142. Values outside 0 to 1 are clamped, and NaN lands on the zero entry instead of
    // reaching an integer conversion.
    void fractionColourIndex_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("index");
        QTest::newRow("1.5") << 1.5 << 8189;
        QTest::newRow("1") << 1.0 << 8189;
        QTest::newRow("0.5") << 0.5 << 6142;
        QTest::newRow("0") << 0.0 << 4095;
        QTest::newRow("-0.2") << -0.2 << 4095;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 4095;
    }
    void fractionColourIndex()
    {
        QFETCH(double, fraction);
        QFETCH(int, index);
        QCOMPARE(hmi::views2d::fractionColourIndex(fraction), index);
    }

    // Unmapped pixels and those beyond the frame keep the cleared background.
    void amplitudeImage()
    {
        LayerFixture f(3, 2);
        // The map is row by row, one code index per pixel. Index 7 lies past the three codes and
        // -1 before them, so both must be left unpainted just like unmappedPixel.
        f.image.indexMap = {0, 1, unmappedPixel, 2, 7, -1};
        const QVector<qint16> codes = {-32752, 0, 32752};
        const void* out = nullptr;
        QVERIFY(f.run(amplitudeImageLayer, codes.constData(), codes.size(), &out));
        const QImage front = f.front();
        QCOMPARE(front.pixel(0, 0), tableColour(0));
        QCOMPARE(front.pixel(1, 0), tableColour(4095));
        QCOMPARE(front.pixel(2, 0), background);
        QCOMPARE(front.pixel(0, 1), tableColour(8189));
        QCOMPARE(front.pixel(1, 1), background);
        QCOMPARE(front.pixel(2, 1), background);
        QVERIFY(out != nullptr);
    }

    // Row r shows line r; line 1 has two samples, line 2 has not arrived.
    void lineAmplitudeImage()
    {
        LayerFixture f(4, 3);
        f.image.layout->splitLength = 4;
        // The threshold works on magnitudes, whatever its sign: with -100, code 50 is below it,
        // 100 is not, and -200 shows as 4094 - 25 = 4069.
        f.image.amplitudeThreshold = -100;
        f.identityIndexMap(12);
        SampleBuffer full = SampleBuffer::zeros(4);
        full.set(0, 50);
        full.set(1, 100);
        full.set(2, -200);
        // 32753 is the no-data marker, so it must show as no data and not as a very strong
        // amplitude.
        full.set(3, 32753);
        SampleBuffer shortLine = SampleBuffer::zeros(2);
        shortLine.set(0, 300);
        // This layer takes a pointer to the list of lines and the number of lines, not a pointer
        // to codes. The null entry stands for a line that has not arrived.
        const LineEntries lines = {{&full}, {&shortLine}, {nullptr}};
        QVERIFY(f.run(lineAmplitudeImageLayer, &lines, lines.size()));
        const QImage front = f.front();
        const QRgb noData = tableColour(noDataColourIndex);
        const QRgb expected[3][4] = {
            {tableColour(belowThresholdColourIndex), tableColour(4107),
             tableColour(4069), tableColour(noDataColourIndex)},
            {tableColour(4132), tableColour(belowThresholdColourIndex), noData, noData},
            {noData, noData, noData, noData},
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(front.pixel(x, y), expected[y][x]);
    }

    // The strip layers colour the current line; an empty list is sized on first write.
    void stripColours_data()
    {
        QTest::addColumn<RenderLayer>("layer");
        QTest::addColumn<QVector<int>>("indices");
        // This layer ignores the codes' values: even 100 and -32740, which reach the threshold of
        // 100, get entry 8192.
        QTest::newRow("below threshold") << RenderLayer(belowThresholdStripLayer)
                                         << QVector<int>{8192, 8192, 8192, 8192};
        // Codes 10 and -90 are smaller in magnitude than 100 and become 8192. Code 100 is kept
        // because the limit is inclusive, and -32740 gives 4094 - 4093 = 1.
        QTest::newRow("threshold") << RenderLayer(thresholdStripLayer) << QVector<int>{8192, 4095 + 12, 8192, 1};
        QTest::newRow("amplitude, no line window")
            << RenderLayer(amplitudeStripLayer) << QVector<int>{4095 + 1, 4095 + 12, (32752 - 90) >> 3, 1};
    }
    void stripColours()
    {
        QFETCH(RenderLayer, layer);
        QFETCH(QVector<int>, indices);
        LayerFixture f(4, 4);
        f.image.amplitudeThreshold = 100;
        // Two more colours than codes, so the test can tell entries the layer writes from entries
        // that only get their initial fill.
        f.image.lineColourCount = 6;
        // A cell number that differs from the current axis-1 cell would make the amplitude strip
        // empty the colours, as amplitudeStripNewCell shows with 5.
        f.image.layout->clearedCell1 = 0;
        ImageLayout& layout = *f.image.layout;
        // -1 in all four fields means that no line window is set, so the amplitude strip colours
        // the codes without restricting itself to changed samples.
        layout.firstChangedRow = layout.lastChangedRow = layout.firstChangedSample = layout.lastChangedSample = -1;
        const QVector<qint16> codes = {10, 100, -90, -32740};
        const void* out = nullptr;
        int outCount = 0;
        QVERIFY(f.run(layer, codes.constData(), codes.size(), &out, &outCount));
        // A strip layer only fills lineColours and hands its input on unchanged, same pointer and
        // same count, so a later layer still gets the codes.
        QCOMPARE(out, static_cast<const void*>(codes.constData()));
        QCOMPARE(outCount, codes.size());
        QCOMPARE(f.image.lineColours.size(), 6);
        for (int i = 0; i < indices.size(); ++i)
            QCOMPARE(f.image.lineColours.at(i), tableColour(indices.at(i)));
        // Entry 5 has no code; it holds the background the list was filled with when it was sized.
        QCOMPARE(f.image.lineColours.at(5), background);
    }

    // A pass in another axis-1 cell starts from an empty list in background 0.
    void amplitudeStripNewCell()
    {
        // The reset happens even though the pass brings no codes, and the pass still reports
        // success.
        LayerFixture f(4, 4);
        f.image.lineColours = QVector<QRgb>(4, 0xFF123456);
        f.image.lineColourCount = 4;
        f.image.layout->clearedCell1 = 5;
        QVERIFY(f.run(amplitudeStripLayer, nullptr, 0));
        QVERIFY(f.image.lineColours.isEmpty());
        QCOMPARE(f.image.background, QRgb(0));
    }

    // The old list goes even when its size already equals the new count. Only the count and fill
    // colour are kept; the next strip layer allocates from them, so one code writes entry 0 and
    // entries 1 and 2 show the fill.
    void sizeLineColoursDropsTheList()
    {
        LayerFixture f(2, 2);
        f.image.lineColours = QVector<QRgb>(3, 0xFF123456);
        f.image.lineColourCount = 3;
        sizeLineColours(f.image, 3, 0xFF00FF00);
        QVERIFY(f.image.lineColours.isEmpty());
        QCOMPARE(f.image.lineColourCount, 3);
        const QVector<qint16> codes = {1};
        QVERIFY(f.run(belowThresholdStripLayer, codes.constData(), 1));
        QCOMPARE(f.image.lineColours, (QVector<QRgb>{tableColour(8192), 0xFF00FF00, 0xFF00FF00}));
    }

    // Height 100, step 10: at the bottom the picture moves up ten rows, rows 91 to 99 are
    // cleared and the line lands on row 90; with the scroll flag the line overwrites the
    // previous one.
    void stripChartRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<int>("lineRow");
        QTest::addColumn<int>("shift");
        // Position 40 is written as it stands and advances to 41. With the scroll flag row 39 is
        // rewritten and the position stays at 40, so repeated passes do not advance.
        QTest::newRow("next row") << 40 << false << 40 << 0;
        QTest::newRow("scroll flag rewrites the previous row") << 40 << true << 39 << 0;
        // Position 100 equals the height, so there is no row left: old row 10 moves to row 0, old
        // row 99 to row 89, and the line goes to 100 - 10 = 90. The position then becomes 91,
        // leaving nine free rows before the next move.
        QTest::newRow("bottom reached") << 100 << false << 90 << 10;
    }
    void stripChartRows()
    {
        QFETCH(int, position);
        QFETCH(bool, scroll);
        QFETCH(int, lineRow);
        QFETCH(int, shift);
        LayerFixture f(3, 100);
        f.setBack(numbered(3, 100));
        f.image.layout->writePosition = position;
        f.image.layout->scrollStep = 10;
        f.image.scrollFlag = scroll;
        f.image.lineColours = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC};
        f.identityIndexMap(3);
        QVERIFY(f.run(stripChartRowsLayer, nullptr, 0));
        const QImage front = f.front();
        // Both buffers must end up equal, because the next pass moves the picture held in the back
        // one.
        QCOMPARE(front, f.back());
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 3; ++x) {
                // The shifted number is right only above the line row; at the bottom, rows from 90
                // down are replaced by the line or the background below.
                QRgb expected = 0xFF000000u | QRgb(1000 + 100 * (y + shift) + x);
                if (y == lineRow)
                    expected = f.image.lineColours.at(x);
                else if (shift && y > lineRow)
                    expected = background;
                QCOMPARE(front.pixel(x, y), expected);
            }
        }
        // One rule covers all three cases: the position points just under the row last written.
        QCOMPARE(f.image.layout->writePosition, lineRow + 1);
    }

    void scrollRight_data()
    {
        QTest::addColumn<bool>("scroll");
        QTest::newRow("moves one column") << false;
        QTest::newRow("scroll flag: stays, column 0 rewritten") << true;
    }
    // Here the index map has one entry per row, since the line is drawn as a column. Without the
    // flag old column 4 drops out, and pixel (1, 1) takes old (0, 1), number 1100.
    void scrollRight()
    {
        QFETCH(bool, scroll);
        LayerFixture f(5, 2);
        f.setBack(numbered(5, 2));
        f.image.scrollFlag = scroll;
        f.image.lineColours = {0xFF0000AA, 0xFF0000BB};
        f.identityIndexMap(2);
        QVERIFY(f.run(scrollRightLayer, nullptr, 0));
        const QImage front = f.front();
        QCOMPARE(front, f.back());
        const int s = scroll ? 0 : 1;
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(front.pixel(0, y), f.image.lineColours.at(y));
            for (int x = 1; x < 5; ++x)
                QCOMPARE(front.pixel(x, y), 0xFF000000u | QRgb(1000 + 100 * y + x - s));
        }
    }

    // Cell 1 of three places the band at coordMap's entry 1; the band shows the line's
    // colours once every cell of its pixel run has arrived, the no-data colour before.
    void rowBand_data()
    {
        QTest::addColumn<QVector<int>>("coordMap");
        QTest::addColumn<QVector<char>>("pending");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("ready");
        // Cell 1 starts at row 2 and cell 2 at row 4, so the band is rows 2 and 3. Cell 1's own
        // flag is cleared by this pass, and cell 2 is pending but lies in another run, so the
        // colours show.
        QTest::newRow("own run, ready") << QVector<int>{0, 2, 4} << QVector<char>{0, 1, 1} << 2 << 2 << true;
        // Cells 1 and 2 both start at row 2 and share that single row. Cell 2 is still pending, so
        // the row keeps the no-data colour although cell 1 has arrived.
        QTest::newRow("shared run, a cell pending")
            << QVector<int>{0, 2, 2} << QVector<char>{0, 0, 1} << 2 << 1 << false;
    }
    void rowBand()
    {
        QFETCH(QVector<int>, coordMap);
        QFETCH(QVector<char>, pending);
        QFETCH(int, firstRow);
        QFETCH(int, rows);
        QFETCH(bool, ready);
        LayerFixture f(3, 6);
        f.grid.count0 = 3;
        f.grid.last0 = 2.0;
        f.grid.position0 = 1.0;
        f.image.coordMap = coordMap;
        f.image.pendingFlags = pending;
        f.image.layout->currentRow = 0;
        f.image.layout->currentRowOffset = 0;
        f.image.layout->clearedCell1 = 0;
        f.image.lineColours = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC};
        f.identityIndexMap(3);
        QVERIFY(f.run(rowBandLayer, nullptr, 0));
        QCOMPARE(f.image.pendingFlags.at(1), char(0));
        const QImage front = f.front();
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 3; ++x) {
                QRgb expected = background;
                if (y >= firstRow && y < firstRow + rows)
                    expected = ready ? f.image.lineColours.at(x) : tableColour(noDataColourIndex);
                QCOMPARE(front.pixel(x, y), expected);
            }
        }
    }

    // Eight visible cells of two pixels: the current cell is painted at its own column
    // until it exceeds 6, then at column 6, and near the grid's end the window stops.
    void followingWindow_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("column");
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("6") << 6 << 6;
        // Cell 7 at column 6 means the window now starts at cell 1; cell 12 puts its start at 6.
        QTest::newRow("7 moves the window") << 7 << 6;
        QTest::newRow("12") << 12 << 6;
        // Column 7 means the window starts at cell 11, not at the 12 that holding column 6 would
        // need.
        QTest::newRow("18, window at the end") << 18 << 7;
    }
    void followingWindow()
    {
        QFETCH(int, cell);
        QFETCH(int, column);
        LayerFixture f(16, 3);
        f.grid.first0 = 0.0;
        f.grid.step0 = 1.0;
        f.grid.last0 = 19.0;
        f.grid.count0 = 20;
        f.grid.position0 = cell;
        f.grid.step1 = 1.0;
        f.grid.samplesPerLine = 1;
        f.image.layout->currentRow = 0;
        f.image.layout->previousCell0 = cell;
        f.image.layout->visibleCells = 8;
        f.image.layout->pixelsPerCell = 2.0f;
        // Every row maps to sample 0. With one sample per line, colour entry k belongs to cell k,
        // so the painted colour also proves which cell was read.
        f.image.indexMap = {0, 0, 0};
        for (int k = 0; k < 20; ++k)
            f.image.lineColours << (0xFF00A000u + QRgb(k));
        QVERIFY(f.run(followingWindowLayer, nullptr, 0));
        const QImage front = f.front();
        for (int x = 0; x < 16; ++x) {
            // Cells are two pixels wide, so x / 2 is the window column; for cell 7 that is pixels
            // 12 and 13.
            const bool inCell = x / 2 == column;
            QCOMPARE(front.pixel(x, 1), inCell ? f.image.lineColours.at(cell) : background);
        }
    }

    // Maps and line colours that do not cover what a layer touches: the pass is skipped,
    // the picture and the colours stay as they were.
    void mismatchSkipsThePass_data()
    {
        QTest::addColumn<RenderLayer>("layer");
        QTest::addColumn<int>("indexMapSize");
        QTest::addColumn<int>("lineColours");
        QTest::addColumn<int>("lineColourCount");
        // The 4 by 3 picture needs 12 index entries, one per pixel.
        QTest::newRow("amplitude image, short index map") << RenderLayer(amplitudeImageLayer) << 5 << 0 << 0;
        // The list starts empty and would be sized to two entries, too few for the 12 codes.
        QTest::newRow("threshold strip, too few colours") << RenderLayer(thresholdStripLayer) << 12 << 0 << 2;
        QTest::newRow("below-threshold strip, too few colours")
            << RenderLayer(belowThresholdStripLayer) << 12 << 3 << 3;
        // Four columns are mapped, but indices 2 and 3 point past the two colours.
        QTest::newRow("row band, colours short of the index map") << RenderLayer(rowBandLayer) << 4 << 2 << 2;
        // Colours are plentiful here; the map covers just two of the four columns, so the map
        // length has to be checked on its own.
        QTest::newRow("row band, short index map") << RenderLayer(rowBandLayer) << 2 << 8 << 8;
        QTest::newRow("strip chart, short index map") << RenderLayer(stripChartRowsLayer) << 2 << 8 << 8;
        QTest::newRow("scroll down, colours short of the index map") << RenderLayer(scrollDownLayer) << 4 << 2 << 2;
        QTest::newRow("line band, colours short of the index map") << RenderLayer(lineBandLayer) << 4 << 2 << 2;
    }
    void mismatchSkipsThePass()
    {
        QFETCH(RenderLayer, layer);
        QFETCH(int, indexMapSize);
        QFETCH(int, lineColours);
        QFETCH(int, lineColourCount);
        LayerFixture f(4, 3);
        // The grid, coordMap and flags describe one valid cell, so that the sizes from the table
        // are the reason the pass is refused.
        f.grid.count0 = 1;
        f.grid.step0 = 1.0;
        f.grid.count1 = 1;
        f.grid.step1 = 1.0;
        f.grid.lineCount = 4;
        f.image.coordMap = {0};
        f.image.pendingFlags = {0};
        f.image.layout->currentRow = 0;
        f.image.layout->currentRowOffset = 0;
        f.image.layout->clearedCell1 = 0;
        f.identityIndexMap(indexMapSize);
        f.image.lineColours = QVector<QRgb>(lineColours, 0xFF0000AA);
        f.image.lineColourCount = lineColourCount;
        const QVector<QRgb> coloursBefore = f.image.lineColours;
        const QImage before = f.front();
        const QVector<qint16> codes(12, 500);
        // run() returning false is how a layer reports a skipped pass; both buffers are compared
        // afterwards, so a partial write to either one fails the test.
        QVERIFY(!f.run(layer, codes.constData(), codes.size()));
        QCOMPARE(f.front(), before);
        QCOMPARE(f.back(), before);
        if (lineColours > 0)
            QCOMPARE(f.image.lineColours, coloursBefore);
    }
};

// Generates main(), which runs the private slots. The class is declared in a .cpp file, so the moc
// output has to be included below it, or the members Q_OBJECT declares would have no definitions.
QTEST_MAIN(TestImageLayers)
#include "tst_imagelayers.moc"
