// A-scan, grid-point and line-position pixels, in orientations 0 to 3 and one outside,
// and the zero scales that must leave the output as it was.

#include "views2d/pixelconversions.h"

#include <QtTest>

#include <climits>

using namespace hmi::views2d;

namespace {

// Marks an output that was not written: no expected pixel in the grid table is negative, so
// finding (-7, -7) after a call proves the function returned without storing.
const QPoint untouched(-7, -7);

// Layout: first line 1, first sample 2, 2 samples per pixel, 0.5 lines per pixel, 2
// pixels per line; 20 x 10 pixels from sample 4; the line axis shifted by 1 pixel.
struct GridFixture
{
    explicit GridFixture(int orientation)
    {
        image.orientation = orientation;
        image.width = 20;
        image.height = 10;
        image.firstSample = 4;
        auto layout = std::make_unique<LineGridLayout>();
        layout->firstLine = 1;
        layout->firstSample = 2;
        layout->samplesPerPixel = 2.0f;
        layout->linesPerPixel = 0.5f;
        layout->pixelsPerLine = 2.0f;
        // The local pointer is empty after this, so the tests change the scales through layoutOf
        // on the image.
        image.layout = std::move(layout);
        grid.lineAxisPixelOffset = 1;
    }
    DataGrid grid;
    ViewImage image;
};

} // namespace

// Qt Test runs a slot once per row of the _data slot with its name plus that suffix; a QFETCH must
// repeat the column's name and type exactly.
class TestPixelConversions : public QObject
{
    Q_OBJECT

private slots:
    // indexMap 5, 6, 7, 8 behind a sample offset of 1 and an extra offset of 1.
    void sampleToPixel_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("withoutExtra");
        QTest::addColumn<int>("pixel");
        // Index 0 + 1 + 1 = 2 holds 7; without the extra offset it is index 1, which holds 6.
        QTest::newRow("both offsets") << 0 << false << 7;
        QTest::newRow("without the extra offset") << 0 << true << 6;
        // 2 + 1 + 1 = 4 is one past the last index 3; the result is the length passed in less one,
        // 30 - 1, not the last map entry 8.
        QTest::newRow("past the end: the last pixel") << 2 << false << 29;
        QTest::newRow("before the start: 0") << -3 << false << 0;
        // INT_MAX plus the offsets does not fit an int; a sum that wrapped negative would give 0
        // instead of 29.
        QTest::newRow("an index beyond int") << INT_MAX << false << 29;
    }
    void sampleToPixel()
    {
        QFETCH(int, k);
        QFETCH(bool, withoutExtra);
        QFETCH(int, pixel);
        ViewImage image;
        auto layout = std::make_unique<AScanLayout>();
        layout->sampleOffset = 1;
        layout->extraSampleOffset = 1;
        image.layout = std::move(layout);
        image.indexMap = {5, 6, 7, 8};
        // Qualified because the slot of the same name hides the function inside the class.
        QCOMPARE(hmi::views2d::sampleToPixel(k, image, 30, withoutExtra), pixel);
    }

    void amplitudeToPixel_data()
    {
        QTest::addColumn<int>("amplitude");
        QTest::addColumn<int>("same");
        QTest::newRow("-32768 as -32752") << -32768 << -32752;
        QTest::newRow("32767 as 32752") << 32767 << 32752;
        QTest::newRow("inside the span") << -5 << -5;
    }
    void amplitudeToPixel()
    {
        QFETCH(int, amplitude);
        QFETCH(int, same);
        ViewImage image;
        image.coordMap.resize(65536);
        for (int i = 0; i < 65536; ++i)
            image.coordMap[i] = i;
        // The map is the identity, so the result shows the index used: the amplitude's 16 bits
        // read as unsigned, -5 giving 65531 and -32752 giving 32784.
        QCOMPARE(hmi::views2d::amplitudeToPixel(amplitude, image), int(quint16(qint16(same))));
        image.coordMap.resize(10);
        QCOMPARE(hmi::views2d::amplitudeToPixel(5, image), 5);
        // Index 20 lies outside the ten entries left, which gives 0 rather than a clamp to the
        // last one.
        QCOMPARE(hmi::views2d::amplitudeToPixel(20, image), 0);
    }

    void ascanPoints()
    {
        ViewImage image;
        image.width = 30;
        image.height = 40;
        image.layout = std::make_unique<AScanLayout>();
        image.indexMap = {5, 6};
        image.coordMap = QVector<int>(65536, 9);
        QPoint out;
        ascanPointToPixel(out, image, 100, 1, false);
        QCOMPARE(out, QPoint(6, 9));
        ascanPointToPixel(out, image, 100, 5, false);
        QCOMPARE(out, QPoint(29, 9));
        // Turned, the samples run along the height, so the end is 40 - 1 = 39.
        ascanPointToPixelTurned(out, image, 100, 5, false);
        QCOMPARE(out, QPoint(9, 39));
    }

    // Line 3, sample 12: u = 5; v = 6 with the line-axis offset added, 3 with it taken
    // from the line; the shifted form gives u 5 and v 4.
    void gridPoints_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("plain");
        QTest::addColumn<QPoint>("mirrored");
        QTest::addColumn<QPoint>("shifted");
        QTest::newRow("0") << 0 << QPoint(5, 6) << QPoint(3, 5) << QPoint(4, 5);
        // Mirrored, orientation 1 counts v back from the width, 20 - 3 = 17; orientation 2 counts
        // back on both axes, 20 - 5 = 15 and 10 - 3 = 7.
        QTest::newRow("1") << 1 << QPoint(5, 6) << QPoint(17, 5) << QPoint(4, 5);
        QTest::newRow("2") << 2 << QPoint(6, 5) << QPoint(15, 7) << QPoint(5, 4);
        QTest::newRow("3") << 3 << QPoint(6, 5) << QPoint(5, 3) << QPoint(5, 4);
        // The shifted form has no refusal here: 4 gives the same pixel as 2 and 3.
        QTest::newRow("outside") << 4 << untouched << untouched << QPoint(5, 4);
    }
    void gridPoints()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, plain);
        QFETCH(QPoint, mirrored);
        QFETCH(QPoint, shifted);
        GridFixture f(orientation);
        QPoint out = untouched;
        gridPointToPixel(out, f.grid, f.image, 3, 12);
        QCOMPARE(out, plain);
        out = untouched;
        gridPointToPixelMirrored(out, f.grid, f.image, 3, 12);
        QCOMPARE(out, mirrored);
        out = untouched;
        gridPointToPixelShifted(out, f.image, 3, 12);
        QCOMPARE(out, shifted);

        // Zero scales give no pixel.
        layoutOf<LineGridLayout>(f.image)->samplesPerPixel = 0.0f;
        out = untouched;
        gridPointToPixel(out, f.grid, f.image, 3, 12);
        gridPointToPixelMirrored(out, f.grid, f.image, 3, 12);
        gridPointToPixelShifted(out, f.image, 3, 12);
        QCOMPARE(out, untouched);
        // Restored so that the lines' zero scale is tested alone; out still holds the marker from
        // the comparison above.
        layoutOf<LineGridLayout>(f.image)->samplesPerPixel = 2.0f;
        layoutOf<LineGridLayout>(f.image)->linesPerPixel = 0.0f;
        gridPointToPixel(out, f.grid, f.image, 3, 12);
        gridPointToPixelMirrored(out, f.grid, f.image, 3, 12);
        gridPointToPixelShifted(out, f.image, 3, 12);
        QCOMPARE(out, untouched);
    }

    // 100 x 50 pixels, visible lines 0 to 11 (the divisor is 10).
    void linePosition_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("line");
        QTest::addColumn<int>("lastLine");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("0, the first line") << 0 << 0.0 << 11 << QPoint(0, -1);
        // 100 - 0 = 100 is the width itself, one past the last column: the position is not
        // clamped.
        QTest::newRow("1, the first line") << 1 << 0.0 << 11 << QPoint(100, -1);
        QTest::newRow("0, line 5") << 0 << 5.0 << 11 << QPoint(50, -1);
        QTest::newRow("1, line 5") << 1 << 5.0 << 11 << QPoint(50, -1);
        QTest::newRow("2, line 2") << 2 << 2.0 << 11 << QPoint(-1, 10);
        // 2 / 10 of 50 is 10, counted from the far end: 50 - 10 = 40. The -1 stands for the axis
        // the line does not fix.
        QTest::newRow("3, line 2") << 3 << 2.0 << 11 << QPoint(-1, 40);
        QTest::newRow("outside") << 4 << 2.0 << 11 << QPoint(-1, -1);
        QTest::newRow("one visible line gives no divisor") << 0 << 0.0 << 1 << QPoint(-1, -1);
    }
    void linePosition()
    {
        QFETCH(int, orientation);
        QFETCH(double, line);
        QFETCH(int, lastLine);
        QFETCH(QPoint, pixel);
        ViewImage image;
        image.width = 100;
        image.height = 50;
        image.orientation = orientation;
        image.lastLine = lastLine;
        // Unlike the grid functions, a refusal here writes (-1, -1), which this start value tells
        // apart from no write.
        QPoint out = untouched;
        linePositionToPixel(out, image, line);
        QCOMPARE(out, pixel);
    }
};

// No GUI application is needed, as the tests handle plain values and paint nothing.
QTEST_GUILESS_MAIN(TestPixelConversions)
#include "tst_pixelconversions.moc"
