// The curve and overlay layers on QImage contexts: the decimated traces and the choice
// between them, the envelope from its reset, the pens, level lines and gate traces.

#include "views2d/layers/curvelayers.h"
#include "views2d/layers/edgeimages.h"

#include "layertestsupport.h"

#include <QPainter>
#include <QtTest>

using namespace layertest;

namespace {

// Fully opaque, because the tests compare it for equality with whole ARGB pixels read back from
// the image.
constexpr QRgb traceColour = 0xFF00FF00;

// Row 50 - code / 100 for every code.
QVector<int> rowsByCode()
{
    // One entry for every 16-bit code, indexed by the code's unsigned bit pattern, so negative
    // codes sit in the upper half. Code 1000 gives 50 - 10 = 40; code -1000, at index 64536, gives
    // 50 + 10 = 60. The division truncates towards zero, so codes from -99 to 99 all share row 50.
    QVector<int> map(65536);
    for (int i = 0; i < map.size(); ++i)
        map[i] = 50 - qint16(quint16(i)) / 100;
    return map;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot of the same name. The class has no data
// members and each layer test builds its own fixture, so nothing drawn or accumulated in one row
// reaches the next.
class TestCurveLayers : public QObject
{
    Q_OBJECT

private slots:
    // Expected points are (column, code). The list opens with the first code that is no marker and
    // then has one point per column at that column's maximum, so column 0 appears twice.
    void peakColumns_data()
    {
        QTest::addColumn<QVector<qint16>>("codes");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QVector<QPoint>>("points");
        QTest::newRow("one column: a point pair ending at its maximum")
            << QVector<qint16>{5, 9, 3} << QVector<int>{0, 0, 0} << QVector<QPoint>{{0, 5}, {0, 9}};
        QTest::newRow("a column per sample")
            << QVector<qint16>{5, -2, 7} << QVector<int>{0, 1, 2}
            << QVector<QPoint>{{0, 5}, {0, 5}, {1, -2}, {2, 7}};
        // 32753 is greater than 5 and would become column 0's maximum if it counted as an
        // amplitude.
        QTest::newRow("a marker is ignored")
            << QVector<qint16>{5, 32753, 7} << QVector<int>{0, 0, 1} << QVector<QPoint>{{0, 5}, {0, 5}, {1, 7}};
        QTest::newRow("a leading marker is skipped")
            << QVector<qint16>{-32755, 4} << QVector<int>{0, 0} << QVector<QPoint>{{0, 4}, {0, 4}};
        // With no usable code there is no opening point either, so the list is empty.
        QTest::newRow("only markers") << QVector<qint16>{32754} << QVector<int>{0} << QVector<QPoint>{};
    }
    void peakColumns()
    {
        QFETCH(QVector<qint16>, codes);
        QFETCH(QVector<int>, columns);
        QFETCH(QVector<QPoint>, points);
        // The last two arguments are the first and last sample, both inclusive, hence size - 1.
        QCOMPARE(hmi::views2d::peakColumns(codes.constData(), columns.constData(), 0, codes.size() - 1), points);
    }

    // Each column's segment starts from the previous column's extremes, so the trace stays
    // connected.
    void minMaxColumns_data()
    {
        QTest::addColumn<QVector<qint16>>("codes");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QVector<QLine>>("segments");
        // Segments run from maximum to minimum. Column 1 spans -4 to 3, which already overlaps
        // column 0's 1 to 10, so it is not lengthened.
        QTest::newRow("two columns") << QVector<qint16>{1, 10, -4, 3} << QVector<int>{0, 0, 1, 1}
                                     << QVector<QLine>{QLine(0, 10, 0, 1), QLine(1, 3, 1, -4)};
        // Column 1 holds only the code 20. Its segment is stretched down to 2, column 0's maximum;
        // otherwise the trace would have a hole between 2 and 20.
        QTest::newRow("a rising step overlaps") << QVector<qint16>{0, 2, 20} << QVector<int>{0, 0, 1}
                                                << QVector<QLine>{QLine(0, 2, 0, 0), QLine(1, 20, 1, 2)};
        QTest::newRow("a marker is ignored") << QVector<qint16>{1, 32755, 2} << QVector<int>{0, 0, 0}
                                             << QVector<QLine>{QLine(0, 2, 0, 1)};
    }
    void minMaxColumns()
    {
        QFETCH(QVector<qint16>, codes);
        QFETCH(QVector<int>, columns);
        QFETCH(QVector<QLine>, segments);
        QCOMPARE(hmi::views2d::minMaxColumns(codes.constData(), columns.constData(), 0, codes.size() - 1), segments);
    }

    // Forty samples alternating +1000 and -1000, five per pixel column: with fewer pixels
    // than samples each column is a segment over rows 40 to 60; with more, the peaks make
    // a line along row 40. An index map shorter than the samples draws nothing.
    void aScanCurveChoosesTheTrace_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("indexMapSize");
        QTest::addColumn<bool>("atPeak");
        QTest::addColumn<bool>("atMiddle");
        // Column 3 holds samples 15 to 19, which have both signs, so its segment runs from row 40
        // to row 60 and crosses the probe at row 50.
        QTest::newRow("fewer pixels: min-max") << 8 << 40 << true << true;
        // Each column's maximum is 1000, and so is the opening sample, so the whole line stays on
        // row 40 and the probe at row 50 finds nothing.
        QTest::newRow("more pixels: peaks") << 64 << 40 << true << false;
        QTest::newRow("short index map: skipped") << 8 << 10 << false << false;
    }
    void aScanCurveChoosesTheTrace()
    {
        QFETCH(int, width);
        QFETCH(int, indexMapSize);
        QFETCH(bool, atPeak);
        QFETCH(bool, atMiddle);
        LayerFixture f(width, 100);
        f.image.coordMap = rowsByCode();
        f.image.firstSample = 0;
        f.image.lastSample = 39;
        // Sample to pixel column: 40 samples fill columns 0 to 7 in both widths, so the width
        // alone switches between the two traces. Ten entries cover only a quarter of the samples.
        for (int i = 0; i < indexMapSize; ++i)
            f.image.indexMap << i / 5;
        f.image.aScanColour = traceColour;
        // The colour has to be set before the pen layer runs, and the pen layer before the curve
        // that is expected in that colour.
        QVERIFY(f.run(aScanPenLayer, nullptr, 0));
        QVector<qint16> codes;
        for (int i = 0; i < 40; ++i)
            codes << qint16(i % 2 ? -1000 : 1000);
        const void* out = nullptr;
        QVERIFY(f.run(aScanCurveLayer, codes.constData(), codes.size(), &out));
        // The codes are handed on by pointer, not copied, even in the row where the curve is
        // skipped.
        QCOMPARE(out, static_cast<const void*>(codes.constData()));
        const QImage front = f.front();
        QCOMPARE(front.pixel(3, 40) == traceColour, atPeak);
        QCOMPARE(front.pixel(3, 50) == traceColour, atMiddle);
    }

    // The anti-aliased trace joins neighbouring samples; a marker between them leaves a gap.
    void smoothTraceBreaksAtMarkers()
    {
        // Five samples at two pixels each fill the width of 10. Code 0 lies midway between
        // firstCode and lastCode, hence row 5 of 11; the coordinate map would put it on row 50,
        // outside this image.
        LayerFixture f(10, 11);
        auto layout = std::make_unique<CurveLayout>();
        layout->pixelsPerSample = 2.0f;
        f.image.layout = std::move(layout);
        f.image.antiAliasing = true;
        f.image.coordMap = rowsByCode();
        f.image.firstCode = -100;
        f.image.lastCode = 100;
        f.image.firstSample = 0;
        f.image.lastSample = 4;
        f.identityIndexMap(5);
        f.image.aScanColour = traceColour;
        QVERIFY(f.run(aScanPenLayer, nullptr, 0));
        const QVector<qint16> codes = {0, 0, 32753, 0, 0};
        QVERIFY(f.run(aScanCurveLayer, codes.constData(), codes.size()));
        const QImage front = f.front();
        // Compared with the background, not with the trace colour, since anti-aliasing may blend
        // the two.
        QVERIFY(front.pixel(1, 5) != background);
        QVERIFY(front.pixel(7, 5) != background);
        QCOMPARE(front.pixel(4, 5), background);
    }

    void aScanCurveEndsOnNullData()
    {
        // The outputs start as a non-null pointer and 7, so the checks pass only if the layer
        // itself clears them.
        LayerFixture f(4, 4);
        const void* out = &f;
        int count = 7;
        QVERIFY(f.run(aScanCurveLayer, nullptr, 0, &out, &count));
        QCOMPARE(out, static_cast<const void*>(nullptr));
        QCOMPARE(count, 0);
    }

    // After a reset, amplitudes above 255 lower the two-sided minimum; unsigned amplitudes
    // and the one-sided mode leave it alone.
    void envelopeFromReset_data()
    {
        // Mind the values: 0 is the signed case and 1 the unsigned one.
        QTest::addColumn<int>("signedAmplitude");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<qint16>>("minimum");
        // The smaller code of the two runs at each position: 280 of 300 and 280, 450 of 500 and
        // 450, -350 of 400 and -350.
        QTest::newRow("signed, two-sided") << 0 << 0 << QVector<qint16>{280, 450, -350};
        // 32752 is the value the reset leaves in each entry; seeing it afterwards shows that
        // neither run touched the minimum.
        QTest::newRow("unsigned") << 1 << 0 << QVector<qint16>{32752, 32752, 32752};
        // The seeded single entry survives, so in this mode the reset does not even resize the
        // minimum to three.
        QTest::newRow("one-sided mode keeps the minimum") << 0 << 1 << QVector<qint16>{7};
    }
    void envelopeFromReset()
    {
        QFETCH(int, signedAmplitude);
        QFETCH(int, mode);
        QFETCH(QVector<qint16>, minimum);
        LayerFixture f(4, 4);
        f.grid.signedAmplitude = signedAmplitude;
        f.image.envelopeMinimum = {7};
        f.image.envelopeSwitches[1] = true;
        resetEnvelope(f.image, 3, mode);
        QCOMPARE(f.image.envelopeMaximum, (QVector<qint16>{0, 0, 0}));
        const QVector<qint16> first = {300, 500, 400};
        const QVector<qint16> second = {280, 450, -350};
        QVERIFY(f.run(envelopeAccumulateLayer, first.constData(), first.size()));
        QVERIFY(f.run(envelopeAccumulateLayer, second.constData(), second.size()));
        // Each code of the second run is smaller than the first run's at its position, so the
        // maximum stays at the first run.
        QCOMPARE(f.image.envelopeMaximum, first);
        QCOMPARE(f.image.envelopeMinimum, minimum);
    }

    void contrastPen_data()
    {
        QTest::addColumn<QRgb>("contextBackground");
        QTest::addColumn<QRgb>("penColour");
        QTest::newRow("opaque black: the trace colour") << QRgb(0xFF000000) << QRgb(0xFF00FF00);
        QTest::newRow("white: the high-contrast colour") << QRgb(0xFFFFFFFF) << QRgb(0xFF0000FF);
    }
    void contrastPen()
    {
        QFETCH(QRgb, contextBackground);
        QFETCH(QRgb, penColour);
        LayerFixture f(4, 4);
        f.image.painter->setBackground(contextBackground);
        // The colours carry no alpha, yet the expected pens are opaque: the layer has to supply
        // the alpha itself.
        f.image.aScanColour = 0x00FF00;
        f.image.aScanContrastColour = 0x0000FF;
        f.image.aScanWidth = 3;
        QVERIFY(f.run(contrastPenLayer, nullptr, 0));
        QCOMPARE(f.image.painter->pen().color().rgba(), penColour);
        QCOMPARE(f.image.painter->pen().width(), 3);
    }

    // Range [0, 100] on an image 50 high: a level at 50 lands on row 25; outside the range
    // nothing is drawn; exactly at its end the row is 50, one below the image.
    void levelLines_data()
    {
        QTest::addColumn<double>("level");
        // The only row that may be drawn; -1 matches no y, so all of column 5 must remain
        // background.
        QTest::addColumn<int>("row");
        QTest::newRow("inside") << 50.0 << 25;
        QTest::newRow("beyond the range") << 150.0 << -1;
        QTest::newRow("below the range") << -0.5 << -1;
        QTest::newRow("at the range end") << 100.0 << -1;
    }
    void levelLines()
    {
        QFETCH(double, level);
        QFETCH(int, row);
        LayerFixture f(10, 50);
        auto layout = std::make_unique<CurveLayout>();
        // Below the range that starts at 0, so this level adds no line and the row under test
        // comes from levels[1] alone.
        layout->levels[0] = -1.0;
        layout->levels[1] = level;
        layout->levelCount = 2;
        layout->rangeSelector = 1;
        layout->ranges[0][0] = 0.0;
        layout->ranges[0][1] = 100.0;
        f.image.layout = std::move(layout);
        f.image.indexMap = {9};
        QVERIFY(f.run(levelLinesLayer, nullptr, 0));
        const QImage front = f.front();
        for (int y = 0; y < 50; ++y)
            QCOMPARE(front.pixel(5, y) != background, y == row);
    }

    // Cell 3 of ten on a 100 x 100 image, the previous cell 2: the first gate goes to row
    // 50 in red; a gate whose colour is negative draws neither halo nor trace.
    void gateTrace_data()
    {
        QTest::addColumn<QRgb>("fourthGateColour");
        QTest::addColumn<QRgb>("onItsLine");
        // As a signed number 0xFFFFFFFF is -1, the negative colour that switches a gate off.
        QTest::newRow("switched off") << QRgb(0xFFFFFFFF) << background;
        QTest::newRow("blue") << QRgb(0x000000FF) << QRgb(0xFF0000FF);
    }
    void gateTrace()
    {
        QFETCH(QRgb, fourthGateColour);
        QFETCH(QRgb, onItsLine);
        LayerFixture f(100, 100);
        // Ten cells on 100 pixels are 10 wide, so cells 2 and 3 have their middles at x = 25 and x
        // = 35, the ends of each gate's new piece of line.
        f.grid.count0 = 10;
        f.grid.last0 = 9.0;
        f.grid.position0 = 3.0;
        auto layout = std::make_unique<CurveLayout>();
        layout->gateScale = 100;
        layout->gatePreviousCell = 2;
        f.image.layout = std::move(layout);
        // Colours and rows are stored one slot round from the values: slot 0 belongs to the fourth
        // value and slot 1 to the first.
        f.image.gateColours[0] = fourthGateColour;
        f.image.gateColours[1] = 0x00FF0000;
        f.image.gateColours[2] = 0xFFFFFFFF;
        f.image.gateColours[3] = 0xFFFFFFFF;
        quint32 values[4] = {50, 0, 0, 80};
        QVERIFY(f.run(gateTraceLayer, nullptr, 0, nullptr, nullptr, values));
        const QImage front = f.front();
        // Halfway from (25, 0) to (35, 50). The rows start at 0, and with a gate scale equal to
        // the image height a value is its own row.
        QCOMPARE(front.pixel(30, 25), QRgb(0xFFFF0000));
        // The fourth gate runs from (25, 0) to (35, 80); at x = 33 it has covered 8/10 of the way,
        // which is row 64.
        QCOMPARE(front.pixel(33, 64), onItsLine);
        const auto* stored = static_cast<CurveLayout*>(f.image.layout.get());
        // The layer stores the rows and the cell it has reached, so that the next call can
        // continue the line from there.
        QCOMPARE(stored->gateRows[1], 50);
        QCOMPARE(stored->gateRows[0], 80);
        QCOMPARE(stored->gatePreviousCell, 3);
    }

    void peakHoldSkipsShortVectors()
    {
        LayerFixture f(4, 4);
        f.image.envelopeMaximum = {0, 0};
        f.image.peakPositions = {0, 0};
        const QVector<qint16> codes = {5, 6, 7};
        const QVector<int> positions = {10, 11, 12};
        // Two entries cannot hold three codes: the layer reports failure and leaves the maximum as
        // it was.
        QVERIFY(!f.run(peakHoldLayer, codes.constData(), codes.size(), nullptr, nullptr,
                       const_cast<QVector<int>*>(&positions)));
        QCOMPARE(f.image.envelopeMaximum, (QVector<qint16>{0, 0}));
        f.image.envelopeMaximum = {0, 9, 0};
        f.image.peakPositions = {0, 0, 0};
        const void* out = nullptr;
        int count = 0;
        QVERIFY(f.run(peakHoldLayer, codes.constData(), codes.size(), &out, &count,
                      const_cast<QVector<int>*>(&positions)));
        // Codes 5 and 7 exceed the held 0 and take their positions 10 and 12; code 6 does not
        // exceed 9, so its position stays 0.
        QCOMPARE(f.image.peakPositions, (QVector<int>{10, 0, 12}));
        QCOMPARE(out, static_cast<const void*>(f.image.peakPositions.constData()));
        QCOMPARE(count, 3);
    }

    // The marker images at two opposite edges: the first centred across at the margin from
    // its edge, the second centred across with its far side the margin inside the other
    // edge (odd sizes centre by integer halves). Read back as the box of drawn pixels in
    // each half of the picture.
    void edgeImages_data()
    {
        QTest::addColumn<bool>("topBottom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("top and bottom") << true << QSize(40, 30);
        QTest::newRow("top and bottom, odd") << true << QSize(41, 33);
        QTest::newRow("left and right") << false << QSize(40, 30);
        QTest::newRow("left and right, odd") << false << QSize(57, 31);
    }

    void edgeImages()
    {
        QFETCH(bool, topBottom);
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            QPainter painter(&picture);
            topBottom ? drawTopBottomImages(&painter) : drawLeftRightImages(&painter);
        }
        const QImage& first = topBottom ? topEdgeImage() : leftEdgeImage();
        const QImage& second = topBottom ? bottomEdgeImage() : rightEdgeImage();
        QVERIFY(!first.isNull() && !second.isNull());
        const int w = size.width();
        const int h = size.height();
        const QRect firstBox = topBottom ? QRect(QPoint((w - first.width()) / 2, edgeImageMargin), first.size())
                                         : QRect(QPoint(edgeImageMargin, (h - first.height()) / 2), first.size());
        const QRect secondBox =
            topBottom ? QRect(QPoint((w - second.width()) / 2, h - edgeImageMargin - second.height()), second.size())
                      : QRect(QPoint(w - edgeImageMargin - second.width(), (h - second.height()) / 2), second.size());
        // Default rectangles are null, and uniting a null rectangle with a pixel gives just that
        // pixel, so each box grows from the first one found.
        QRect drawn[2];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (picture.pixel(x, y) != qRgb(0, 0, 0)) {
                    // The split works only while neither image reaches across the middle; a
                    // smaller picture or a larger image would mix the two boxes. The boxes also
                    // rely on each image having non-black pixels out to all four of its sides.
                    const int half = (topBottom ? y >= h / 2 : x >= w / 2) ? 1 : 0;
                    drawn[half] |= QRect(x, y, 1, 1);
                }
        QCOMPARE(drawn[0], firstBox);
        QCOMPARE(drawn[1], secondBox);
        // Nothing to draw on: no painter, or a painter without a device.
        drawTopBottomImages(nullptr);
        // Never begun, so it has no device. Nothing is compared here; the test is that both calls
        // return.
        QPainter idle;
        drawLeftRightImages(&idle);
    }
};

// The macro creates the application object before the slots run. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestCurveLayers)
#include "tst_curvelayers.moc"
