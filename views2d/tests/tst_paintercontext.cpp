// The painter context on QImages: pens, clearing, contains, drawTo with and without
// mirroring, mirrored text, and a primitive called inside lock() and unlock().

#include "views2d/paintercontext.h"

#include <QPainter>
#include <QtTest>

using hmi::views2d::PainterContext;

namespace {

// The front image's raw pixel at (x, y); the alpha byte as stored, not as pixel() shows it.
quint32 rawPixel(PainterContext& context, int x, int y)
{
    context.lock();
    // Rows are indexed as packed pixels with no padding, so (2, 2) in a 5 x 5 context is element
    // 12. Nothing checks the range: x and y must lie inside the context's size.
    const quint32 value = context.bits()[y * context.size().width() + x];
    context.unlock();
    return value;
}

QImage frontCopy(PainterContext& context)
{
    context.lock();
    // QImage::copy() duplicates the pixels, so the result can be read after unlock() and later
    // drawing on the context does not change it.
    const QImage copy = context.frontImage()->copy();
    context.unlock();
    return copy;
}

// The columns holding a pixel other than the background, and the first such row.
QRect drawnArea(const QImage& image, QRgb background)
{
    // Grows into the bounding rectangle of the differing pixels, since a null QRect united with a
    // 1 x 1 rectangle is that rectangle. If nothing differs it stays null, which mirroredText()
    // catches with isEmpty().
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

// Qt Test runs each test once per row of the _data slot of the same name. Every test builds its
// own context, so no state passes between them, and declares the owner first so that it outlives
// the context.
class TestPainterContext : public QObject
{
    Q_OBJECT

private slots:
    void penWidth_data()
    {
        QTest::addColumn<bool>("throughQPen");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<int>("setting");
        // Qt treats a pen of width 0 as cosmetic, so the pen reports 0 here while the setting
        // still reports the 1 that was asked for.
        QTest::newRow("one is cosmetic") << false << 1 << 0 << 1;
        QTest::newRow("zero") << false << 0 << 0 << 0;
        QTest::newRow("two") << false << 2 << 2 << 2;
        // 300 - 256 = 44. This row has to go through a QPen: the other branch casts to quint8 in
        // the test itself, so the context would never see 300.
        QTest::newRow("300 through a QPen is cut to 8 bits") << true << 300 << 44 << 44;
    }
    void penWidth()
    {
        QFETCH(bool, throughQPen);
        QFETCH(int, width);
        QFETCH(int, penWidth);
        QFETCH(int, setting);
        QObject owner;
        PainterContext context(&owner, 4, 4);
        if (throughQPen)
            context.setPen(QPen(QBrush(Qt::red), width, Qt::DashLine));
        else
            context.setPen(0xff0000u, quint8(width), false);
        QCOMPARE(context.pen().width(), penWidth);
        QCOMPARE(int(context.penWidthSetting()), setting);
        QCOMPARE(context.pen().style(), throughQPen ? Qt::DashLine : Qt::SolidLine);
    }

    void penColour_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<int>("alpha");
        QTest::newRow("no alpha byte draws opaque") << 0x0000ff00u << 255;
        QTest::newRow("alpha 128 is kept") << 0x8000ff00u << 128;
    }
    void penColour()
    {
        QFETCH(quint32, colour);
        QFETCH(int, alpha);
        QObject owner;
        PainterContext context(&owner, 5, 5);
        context.setBackground(0xff000000u);
        context.clear();
        context.setPen(colour, 1, false);
        QCOMPARE(context.pen().color().alpha(), alpha);
        // The pixel read back, (2, 2), is in the middle of the line, so how its ends are drawn
        // does not matter. Over black the green is 255 x alpha / 255, which gives 128 for the
        // half-transparent pen.
        context.drawLine(0, 2, 4, 2);
        // Green over black, at the pen's alpha.
        QCOMPARE(qGreen(rawPixel(context, 2, 2)), alpha);
        QCOMPARE(qRed(rawPixel(context, 2, 2)), 0);
    }

    void clearIsOpaque()
    {
        QObject owner;
        PainterContext context(&owner, 3, 2);
        // The alpha byte is 0 on purpose; the raw value read back must still have 0xff there.
        context.setBackground(0x00123456u);
        context.clear();
        QCOMPARE(rawPixel(context, 0, 0), 0xff123456u);
        context.lock();
        // The opposite corner of the other image, to show that clear() fills both images and
        // reaches their last pixel.
        const quint32 back = context.backImage()->pixel(2, 1);
        context.unlock();
        QCOMPARE(back, 0xff123456u);
    }

    // The outermost pixels are expected to count as outside: in a width of 10, x = 8 is in and x =
    // 9 is out. A 3 x 3 context still has its centre, while both points tried in 2 x 2 are on the
    // edge.
    void contains_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("left column") << QSize(10, 10) << QPoint(0, 5) << false;
        QTest::newRow("right column") << QSize(10, 10) << QPoint(9, 5) << false;
        QTest::newRow("next to the right column") << QSize(10, 10) << QPoint(8, 5) << true;
        QTest::newRow("bottom row") << QSize(10, 10) << QPoint(5, 9) << false;
        QTest::newRow("centre of 3 x 3") << QSize(3, 3) << QPoint(1, 1) << true;
        QTest::newRow("2 x 2, (0, 0)") << QSize(2, 2) << QPoint(0, 0) << false;
        QTest::newRow("2 x 2, (1, 1)") << QSize(2, 2) << QPoint(1, 1) << false;
    }
    void contains()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        QObject owner;
        PainterContext context(&owner, size.width(), size.height());
        QCOMPARE(context.contains(point), inside);
    }

    void drawTo_data()
    {
        QTest::addColumn<QSize>("part");
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        // Where the context's marked top-left pixel lands, and the drawn area.
        QTest::addColumn<QPoint>("marked");
        QTest::addColumn<QRect>("area");
        // A part of -1 x -1 stands for the whole 4 x 3 context, which at (2, 1) covers columns 2
        // to 5 and rows 1 to 3. Mirroring keeps that area and moves the mark to column 2 + 4 - 1 =
        // 5 or row 1 + 3 - 1 = 3.
        QTest::newRow("whole") << QSize(-1, -1) << false << false << QPoint(2, 1) << QRect(2, 1, 4, 3);
        QTest::newRow("top-left part") << QSize(2, 2) << false << false << QPoint(2, 1) << QRect(2, 1, 2, 2);
        QTest::newRow("mirrored left-right") << QSize(-1, -1) << true << false << QPoint(5, 1) << QRect(2, 1, 4, 3);
        QTest::newRow("mirrored top-bottom") << QSize(-1, -1) << false << true << QPoint(2, 3) << QRect(2, 1, 4, 3);
    }
    void drawTo()
    {
        QFETCH(QSize, part);
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        QFETCH(QPoint, marked);
        QFETCH(QRect, area);
        QObject owner;
        PainterContext context(&owner, 4, 3);
        context.setBackground(0xffff0000u);
        context.clear();
        context.lock();
        // Written after clear(), which would overwrite it. Green marks the top-left corner on red,
        // and the blue target differs from both, so drawnArea() finds exactly what was drawn.
        context.bits()[0] = 0xff00ff00u;
        context.unlock();
        context.setMirror(mirrorX, mirrorY);
        QImage target(10, 10, QImage::Format_RGB32);
        target.fill(Qt::blue);
        {
            // The inner scope ends the painter before the target's pixels are read.
            QPainter painter(&target);
            QVERIFY(context.drawTo(2, 1, part.width(), part.height(), &painter));
        }
        QCOMPARE(drawnArea(target, qRgb(0, 0, 255)), area);
        QCOMPARE(target.pixel(marked), qRgb(0, 255, 0));
    }

    // Inside the bracket the primitive must not wait for the mutex its own thread holds.
    void primitiveInsideLockDrawsNothing()
    {
        QObject owner;
        PainterContext context(&owner, 5, 5);
        context.setBackground(0xff000000u);
        context.clear();
        context.setPen(0xffffffffu, 1, false);
        context.lock();
        context.drawLine(0, 0, 4, 4);
        context.unlock();
        QCOMPARE(rawPixel(context, 2, 2), 0xff000000u);
        // The same call outside the bracket does draw, so the black pixel before it came from the
        // lock and not from the pen or the coordinates.
        context.drawLine(0, 0, 4, 4);
        QCOMPARE(rawPixel(context, 2, 2), 0xffffffffu);
    }

    void fillPolygons()
    {
        QObject owner;
        PainterContext context(&owner, 20, 10);
        context.setBackground(0xff000000u);
        context.clear();
        const QList<QPolygonF> polygons{QPolygonF(QRectF(1, 1, 6, 6)), QPolygonF(QRectF(11, 1, 6, 6)),
                                        QPolygonF(QRectF(1, 8, 2, 1))};
        // The third polygon has no colour and is not drawn.
        context.fillPolygons(polygons, {QColor(Qt::red), QColor(Qt::green)});
        // The centres of the two squares, then a point in the gap between x = 7 and x = 11, which
        // must keep the background.
        QCOMPARE(rawPixel(context, 4, 4), 0xffff0000u);
        QCOMPARE(rawPixel(context, 14, 4), 0xff00ff00u);
        QCOMPARE(rawPixel(context, 9, 4), 0xff000000u);
    }

    // With mirror x the text is drawn as a mirrored picture whose top edge lies at y minus
    // the font's ascent: an "L" then has its long stroke on the right.
    void mirroredText()
    {
        QObject owner;
        PainterContext context(&owner, 120, 120);
        QFont font = context.font();
        font.setPixelSize(40);
        context.setFont(font);
        context.setPen(0xffffffffu, 1, false);
        const int ascent = QFontMetrics(font).ascent();
        QRect areas[2];
        // Bright pixels in the left and the right half of what was drawn.
        int leftHalf[2] = {0, 0};
        int rightHalf[2] = {0, 0};
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            context.setMirror(mirrored, false);
            context.setBackground(0xff000000u);
            context.clear();
            context.drawText(20, 80, "L");
            const QImage picture = frontCopy(context);
            areas[mirrored] = drawnArea(picture, qRgb(0, 0, 0));
            QVERIFY(!areas[mirrored].isEmpty());
            const QRect& area = areas[mirrored];
            // Faint edge pixels are left out by the grey threshold. The middle column of an odd
            // width counts as left: in a width of 5, offsets 0 to 2 go left, 3 and 4 right.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(picture.pixel(x, y)) > 128)
                        ++(2 * (x - area.left()) < area.width() ? leftHalf : rightHalf)[mirrored];
        }
        QVERIFY(leftHalf[0] > rightHalf[0]);
        QVERIFY(rightHalf[1] > leftHalf[1]);
        QVERIFY(areas[1].top() >= 80 - ascent);
        QVERIFY(areas[1].top() < 80);
        // Mirrored text still extends to the right from x; it does not flip over to the left of
        // it.
        QVERIFY(areas[1].left() >= 20);
    }
};

// Fonts and text need a QGuiApplication, which the guiless main would not create.
QTEST_MAIN(TestPainterContext)
#include "tst_paintercontext.moc"
