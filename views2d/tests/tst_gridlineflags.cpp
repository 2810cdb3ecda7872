// The grid over a view's image: which pixels each form draws, mirrored columns and rows,
// empty lists, and the two paths (onto a caller's painter, or onto the context's own image
// under its lock).

#include "views2d/gridlineflags.h"
#include "views2d/paintercontext.h"
#include "views2d/viewimage.h"

#include "model/state/displaypreferences.h"

#include <QObject>
#include <QPainter>
#include <QSet>
#include <QtTest>

using namespace hmi::views2d;

namespace {

// Compares the exact pixels the grid drawing leaves on an image with sets of coordinates built by
// hand. Both images start out white, so a pixel that is not white counts as drawn, and the sets
// ignore drawing order and repeats. The table-driven test sends each case through both paths,
// first a caller's painter and then the context's front image, and expects the same set from both.
// The grid colour is a shared preference, set once before the tests run.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb grid = 0xFF938888;

// The pixels that are not white.
QSet<QPair<int, int>> pixelsDrawn(const QImage& image)
{
    QSet<QPair<int, int>> drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != white)
                drawn.insert({x, y});
    return drawn;
}

QSet<QPair<int, int>> column(int x, int height)
{
    QSet<QPair<int, int>> pixels;
    for (int y = 0; y < height; ++y)
        pixels.insert({x, y});
    return pixels;
}

QSet<QPair<int, int>> row(int y, int width)
{
    QSet<QPair<int, int>> pixels;
    for (int x = 0; x < width; ++x)
        pixels.insert({x, y});
    return pixels;
}

using PixelSet = QSet<QPair<int, int>>;

} // namespace

// The alias is needed because the comma inside the pair type would split the macro's argument,
// here and in QFETCH. The declaration has to stand outside any namespace and lets the set be a
// test table column.
Q_DECLARE_METATYPE(PixelSet)

class tst_GridLineFlags : public QObject
{
    Q_OBJECT
private slots:
    // The preference holds the colour without alpha, 0x938888, while the drawn pixels are expected
    // to be opaque.
    void initTestCase() { hmi::model::DisplayPreferences::instance().gridColor = int(grid & 0xFFFFFF); }

    void drawnPixels_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        QTest::addColumn<PixelSet>("expected");
        const int v = 1 << GridLineFlags::verticalBit;
        const int h = 1 << GridLineFlags::horizontalBit;
        const int c = 1 << GridLineFlags::crossesBit;

        // A cross is its centre and one pixel in each of the four directions, five in all.
        QTest::newRow("crosses only") << c << QList<int>{10} << QList<int>{20} << false << false
                                      << PixelSet{{10, 19}, {10, 20}, {10, 21}, {9, 20}, {11, 20}};
        // Mirroring maps x to 99 - x, so 0 and 99 swap and both stay within the 100 columns. Row 5
        // leaves no trace because its bit is off.
        QTest::newRow("vertical, first mirror flag") << v << QList<int>{0, 99} << QList<int>{5} << true << false
                                                     << (column(99, 50) + column(0, 50));
        // With a height of 50, row 10 lands on 49 - 10 = 39.
        QTest::newRow("horizontal, second mirror flag") << h << QList<int>{3} << QList<int>{10} << false << true
                                                        << row(39, 100);
        // Crosses need both a column and a row, so an empty column list leaves the full-width row
        // alone.
        QTest::newRow("no columns: only the rows") << (v | h | c) << QList<int>{} << QList<int>{7} << false << false
                                                   << row(7, 100);
        // 0x8F sets bits 0 to 3 and bit 7; an empty result requires that none of the three grid
        // bits is among them.
        QTest::newRow("other bits switch nothing") << 0x8F << QList<int>{10} << QList<int>{20} << false << false
                                                   << PixelSet{};
    }
    void drawnPixels()
    {
        QFETCH(int, options);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        QFETCH(PixelSet, expected);
        QObject owner;
        PainterContext context(&owner, 100, 50);
        context.setMirror(mirrorX, mirrorY);
        ViewImage image;
        image.width = 100;
        image.height = 50;
        // The horizontal entries are x positions, which the vertical lines use; the vertical
        // entries are y positions.
        image.horizontalGridEntries = columns;
        image.verticalGridEntries = rows;
        GridLineFlags flags;
        flags.setFromDisplayOptions(options);

        // Onto a caller's painter.
        QImage target(100, 50, QImage::Format_ARGB32);
        target.fill(white);
        {
            // The inner scope ends the painter before the target's pixels are read.
            QPainter painter(&target);
            flags.drawPositionLines(&context, &image, &painter);
        }
        QCOMPARE(pixelsDrawn(target), expected);
        for (const auto& pixel : expected)
            QCOMPARE(target.pixel(pixel.first, pixel.second), grid);

        // Without a painter: onto the context's front image.
        context.setBackground(white);
        // Clearing after the background is set makes the front image white, as pixelsDrawn
        // assumes.
        context.clear();
        flags.drawPositionLines(&context, &image, nullptr);
        context.lock();
        // The deep copy is taken under the lock, so the comparison can run after the lock is
        // released.
        const QImage front = context.frontImage()->copy();
        context.unlock();
        QCOMPARE(pixelsDrawn(front), expected);
    }

    // Nothing is drawn without a context, an image or a flag.
    void nothingToDraw()
    {
        QObject owner;
        PainterContext context(&owner, 20, 20);
        ViewImage image;
        image.width = 20;
        image.height = 20;
        image.horizontalGridEntries = {5};
        image.verticalGridEntries = {5};
        GridLineFlags flags;
        QVERIFY(!flags.isAnyOn());
        QImage target(20, 20, QImage::Format_ARGB32);
        target.fill(white);
        QPainter painter(&target);
        // Context, image and entries are all valid here, so only the flags, which are all off,
        // keep the target white.
        flags.drawPositionLines(&context, &image, &painter);
        flags.m_vertical = true;
        QVERIFY(flags.isAnyOn());
        // With a flag on, each call lacks just one argument. All three calls share one target, so
        // the single check after painter.end() covers them together.
        flags.drawPositionLines(nullptr, &image, &painter);
        flags.drawPositionLines(&context, nullptr, &painter);
        painter.end();
        QVERIFY(pixelsDrawn(target).isEmpty());
        flags.clear();
        QVERIFY(!flags.isAnyOn());
    }
};

QTEST_MAIN(tst_GridLineFlags)
#include "tst_gridlineflags.moc"
