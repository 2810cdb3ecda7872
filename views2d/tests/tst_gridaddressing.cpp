// Grid cells, segment lengths, filling a pixel row or column from the line's colours, the
// completeness tests, and copying incoming lines into the line buffer.

#include "views2d/gridaddressing.h"

#include <QtTest>

#include <cmath>

using namespace hmi::views2d;

using Lines = QVector<QPair<const qint16*, int>>;
using Samples = QVector<qint16>;

// Checks the arithmetic that links grid positions, segments, pixels and buffer rows. Where a slot
// has a matching _data slot, Qt Test runs it once for each table row, and QFETCH reads the columns
// by name. The tests fill a ViewImage by hand, and a DataGrid where lines are accumulated, setting
// just the fields a case needs; they then call the free function and compare its result or what it
// left in the image. The class has no fields, so no state passes from one run to the next.
class TestGridAddressing : public QObject
{
    Q_OBJECT

private slots:
    // The grid runs from 0 to 10 in steps of 2; cells reach 1 beyond either end.
    void gridCells_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("cell");
        QTest::newRow("first - margin is inside, cell 0") << -1.0 << 2.0 << true << 0;
        // 11 / 2 = 5.5 goes up to cell 6, although the grid's last point, 10, is cell 5. The index
        // alone therefore does not bound a position; gridContains has to be asked as well. Just
        // below, 10.99 / 2 = 5.495 stays in cell 5.
        QTest::newRow("last + margin is outside") << 11.0 << 2.0 << false << 6;
        QTest::newRow("just below last + margin") << 10.99 << 2.0 << true << 5;
        // -1.5 / 2 = -0.75 is nearer to -1 but still gives 0, so a position left of the margin is
        // told apart by gridContains and not by a negative index.
        QTest::newRow("quotient between -1 and 0 is cell 0") << -1.5 << 2.0 << false << 0;
        QTest::newRow("a point of the grid") << 4.0 << 2.0 << true << 2;
        // -1 stands for no cell, here because the position is not a number and in the next row
        // because the step cannot divide. The two answers are independent: with step 0 the
        // position 4 still lies between 0 and 10.
        QTest::newRow("no number") << qQNaN() << 2.0 << false << -1;
        QTest::newRow("zero step gives no cell") << 4.0 << 0.0 << true << -1;
    }
    void gridCells()
    {
        QFETCH(double, p);
        QFETCH(double, step);
        QFETCH(bool, inside);
        QFETCH(int, cell);
        QCOMPARE(gridContains(p, 0.0, 10.0, step), inside);
        QCOMPARE(gridBinIndex(p, 0.0, step), cell);
    }

    void segmentLengths_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("length");
        QTest::newRow("first") << 10 << 0 << 3;
        // A length is the next start minus the segment's own, raised to at least 1: 3 - 3 = 0
        // becomes 1.
        QTest::newRow("start equal to the next") << 10 << 1 << 1;
        QTest::newRow("middle") << 10 << 2 << 5;
        QTest::newRow("last runs to the total") << 10 << 3 << 2;
        // 7 - 8 = -1 is raised to 1 too, so a total that is too small yields no negative length.
        QTest::newRow("last start beyond the total") << 7 << 3 << 1;
    }
    void segmentLengths()
    {
        QFETCH(int, total);
        QFETCH(int, s);
        QFETCH(int, length);
        // With these starts only segment 3 depends on the total; the others end where the next one
        // begins.
        QCOMPARE(segmentLength(4, total, {0, 3, 3, 8}, s), length);
    }

    void fillPixels_data()
    {
        QTest::addColumn<bool>("column");
        QTest::addColumn<bool>("withColours");
        QTest::addColumn<QVector<QRgb>>("expected");
        // Colours 10.. from offset 1: the map picks entries 1 + indexMap[i].
        QTest::newRow("column") << true << true << QVector<QRgb>{13, 11, 12};
        QTest::newRow("row") << false << true << QVector<QRgb>{13, 11, 12, 11};
        QTest::newRow("column without colours") << true << false << QVector<QRgb>{0xff445566u, 0xff445566u, 0xff445566u};
        QTest::newRow("row without colours") << false << false
                                             << QVector<QRgb>{0xff445566u, 0xff445566u, 0xff445566u, 0xff445566u};
    }
    void fillPixels()
    {
        QFETCH(bool, column);
        QFETCH(bool, withColours);
        QFETCH(QVector<QRgb>, expected);
        // Declared before the image so that the painter context, which is given this object's
        // address, is destroyed first.
        QObject owner;
        ViewImage image;
        image.painter = std::make_unique<PainterContext>(&owner, 4, 3);
        image.layout = std::make_unique<ImageLayout>();
        image.layout->colourOffset = 1;
        image.indexMap = {2, 0, 1, 0};
        image.background = 0xff445566u;
        if (withColours)
            image.lineColours = {10, 11, 12, 13};
        QImage picture(4, 3, QImage::Format_RGB32);
        // Opaque black marks the untouched pixels; no expected colour equals it, which the count
        // at the end relies on.
        picture.fill(Qt::black);
        if (column)
            fillImageColumn(image, picture, 2);
        else
            fillImageRow(image, picture, 1);
        QVector<QRgb> written;
        // Reads the stored 32 bits directly, because QImage::pixel() forces the alpha of an RGB32
        // image to 255 and small values such as 13 would no longer compare equal.
        for (int i = 0; i < expected.size(); ++i)
            written << reinterpret_cast<const QRgb*>(picture.constScanLine(column ? i : 1))[column ? 2 : i];
        QCOMPARE(written, expected);
        // Nothing else was written.
        int untouched = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                untouched += reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x] == 0xff000000u;
        // Of the 4 x 3 = 12 pixels, 9 stay black after a column and 8 after a row.
        QCOMPARE(untouched, 12 - expected.size());
    }

    // Segment starts 2, 5, 8 over four pixels and ten lines.
    void segmentLinesPresent_data()
    {
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("present");
        QTest::newRow("first pixel, all there") << 0 << -1 << true;
        QTest::newRow("first pixel, its own line missing") << 0 << 2 << false;
        QTest::newRow("first pixel, line 0 is not its own") << 0 << 0 << true;
        QTest::newRow("middle pixel, a line between missing") << 1 << 4 << false;
        QTest::newRow("middle pixel, the previous start is not its own") << 1 << 2 << true;
        QTest::newRow("last pixel, the last line missing") << 3 << 9 << false;
        QTest::newRow("last pixel, a line of the third missing") << 3 << 6 << true;
    }
    void segmentLinesPresent()
    {
        QFETCH(int, s);
        QFETCH(int, missing);
        QFETCH(bool, present);
        ViewImage image;
        image.segmentStarts = {2, 5, 8, 9};
        const qint16 sample = 0;
        // All ten entries can share one sample, since the cases differ only in whether a pointer
        // is null.
        Lines lines(10, {&sample, 1});
        if (missing >= 0)
            lines[missing].first = nullptr;
        // The qualified name is needed because the slot of the same name hides the free function
        // inside this class. The flag decides which coordinate and which size belong to the
        // segments; the other pair is 0 and 1, and both directions must agree.
        QCOMPARE(hmi::views2d::segmentLinesPresent(image, true, lines, 0, s, 4, 1), present);
        QCOMPARE(hmi::views2d::segmentLinesPresent(image, false, lines, s, 0, 1, 4), present);
    }

    void singleSegmentTestsEveryLine()
    {
        ViewImage image;
        const qint16 sample = 0;
        Lines lines(3, {&sample, 1});
        QVERIFY(hmi::views2d::segmentLinesPresent(image, true, lines, 0, 0, 1, 1));
        lines[0].first = nullptr;
        QVERIFY(!hmi::views2d::segmentLinesPresent(image, true, lines, 0, 0, 1, 1));
        // An empty list counts as incomplete, not as having nothing missing.
        QVERIFY(!hmi::views2d::segmentLinesPresent(image, true, Lines(), 0, 0, 1, 1));
    }

    void pendingRuns()
    {
        const QVector<int> distinct{1, 2, 3};
        QVector<char> pending(3, 1);
        QVERIFY(clearPendingAndTestRun(1, distinct, pending));
        const QVector<int> map{1, 2, 2, 2, 3};
        pending = QVector<char>(5, 1);
        // Indexes 1 to 3 share the value 2 and form one run. Each call clears its own flag, and
        // only the call that clears the run's last flag returns true, whatever the order. The
        // flags carry over between these calls.
        QVERIFY(!clearPendingAndTestRun(2, map, pending));
        QVERIFY(!clearPendingAndTestRun(1, map, pending));
        QVERIFY(clearPendingAndTestRun(3, map, pending));
        QCOMPARE(pending, (QVector<char>{1, 0, 0, 0, 1}));
    }

    // Three rows of four samples (axis 0 from 0 to 2 in steps of 1); the buffer holds 7s
    // and the layout remembers axis-1 cell 0; the incoming line is 1, 2, 3, ...
    void accumulate_data()
    {
        QTest::addColumn<double>("position0");
        QTest::addColumn<double>("position1");
        QTest::addColumn<double>("last0");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<Samples>("buffer");
        QTest::addColumn<int>("outputCount");
        QTest::addColumn<int>("row");
        QTest::newRow("row 1") << 1.0 << 0.0 << 2.0 << 4 << 12 << Samples{7, 7, 7, 7, 1, 2, 3, 4, 7, 7, 7, 7} << 12 << 1;
        QTest::newRow("new axis-1 cell clears first")
            << 1.0 << 1.0 << 2.0 << 4 << 12 << Samples{0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0} << 12 << 1;
        // A rejected line leaves the buffer alone, yet the outputs are reset to null and 0 and the
        // current row to -1.
        QTest::newRow("outside on axis 0") << 5.0 << 0.0 << 2.0 << 4 << 12 << Samples(12, 7) << 0 << -1;
        QTest::newRow("a longer line is cut to its row")
            << 1.0 << 0.0 << 2.0 << 9 << 12 << Samples{7, 7, 7, 7, 1, 2, 3, 4, 7, 7, 7, 7} << 12 << 1;
        // Row 1 begins at 1 x 4 = 4, so a buffer of 6 has room for two samples, and the count
        // reported is the buffer's 6.
        QTest::newRow("a short buffer is not overrun")
            << 1.0 << 0.0 << 2.0 << 4 << 6 << Samples{7, 7, 7, 7, 1, 2} << 6 << 1;
        // Position 8 is inside the range up to 10 but there are only 3 rows, so cell 8 is limited
        // to row 2, offset 8.
        QTest::newRow("a cell beyond the rows goes to the last row")
            << 8.0 << 0.0 << 10.0 << 4 << 12 << Samples{7, 7, 7, 7, 7, 7, 7, 7, 1, 2, 3, 4} << 12 << 2;
    }
    void accumulate()
    {
        QFETCH(double, position0);
        QFETCH(double, position1);
        QFETCH(double, last0);
        QFETCH(int, n);
        QFETCH(int, bufferSize);
        QFETCH(Samples, buffer);
        QFETCH(int, outputCount);
        QFETCH(int, row);
        DataGrid grid;
        grid.first0 = 0.0;
        grid.last0 = last0;
        grid.step0 = 1.0;
        grid.count0 = 3;
        grid.step1 = 1.0;
        grid.samplesPerLine = 4;
        grid.position0 = position0;
        grid.position1 = position1;
        ViewImage image;
        image.viewLineLength = 4;
        image.layout = std::make_unique<ImageLayout>();
        image.layout->lineBuffer = Samples(bufferSize, 7);
        Samples line;
        for (int i = 1; i <= n; ++i)
            line << qint16(i);
        // Both outputs start with values that no case expects, so a call that fails to set them is
        // noticed.
        const qint16* output = line.constData();
        int count = -5;
        accumulateLine(grid, image, line.constData(), n, &output, &count);
        QCOMPARE(image.layout->lineBuffer, buffer);
        QCOMPARE(count, outputCount);
        QCOMPARE(output, outputCount ? image.layout->lineBuffer.constData() : nullptr);
        QCOMPARE(image.layout->currentRow, row);
        QCOMPARE(image.layout->currentRowOffset, row < 0 ? -1 : row * 4);
        if (row >= 0) {
            QCOMPARE(image.layout->firstChangedRow, row);
            QCOMPARE(image.layout->lastChangedRow, row);
            // This is the last sample within a row, 4 - 1, and it holds even where the short
            // buffer took only two samples.
            QCOMPARE(image.layout->lastChangedSample, 3);
        }
    }

    // The grid-length callback takes the grid's samples per line as the row length.
    void accumulateGridLength()
    {
        DataGrid grid;
        grid.last0 = 1.0;
        grid.step0 = 1.0;
        grid.count0 = 2;
        grid.step1 = 1.0;
        grid.samplesPerLine = 2;
        grid.position0 = 1.0;
        ViewImage image;
        // Differs from samplesPerLine on purpose: row 1 must start at 1 x 2 = 2, while a row
        // length of 5 would put it beyond the four-sample buffer.
        image.viewLineLength = 5;
        image.layout = std::make_unique<ImageLayout>();
        image.layout->lineBuffer = Samples(4, 7);
        const Samples line{1, 2};
        const qint16* output = nullptr;
        int count = 0;
        accumulateLineGridLength(grid, image, line.constData(), 2, &output, &count);
        QCOMPARE(image.layout->lineBuffer, (Samples{7, 7, 1, 2}));
        QCOMPARE(count, 4);
    }
};

// A core application is enough, as QImage needs no window system.
QTEST_GUILESS_MAIN(TestGridAddressing)
#include "tst_gridaddressing.moc"
