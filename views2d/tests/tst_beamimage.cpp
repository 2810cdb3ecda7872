// The beam image renderers and their item: each beam painted with its row of the colour
// image along its centre line, later writes into the image shown without a rebuild, no
// brush for an image that does not fit the grid, a new image handed over for a new size,
// the trimmed outlines of both renderers, painting under the view's mutex, and a frame's
// colours written into the image with no pixel left from an earlier frame.

#include "views2d/beamgeometrygrid.h"
#include "views2d/beamimagecolours.h"
#include "views2d/beamimageitem.h"
#include "views2d/beamimagerenderer.h"
#include "views2d/layers/imagelayers.h"

#include <QPainter>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using hmi::views2d::BeamColourJob;
using hmi::views2d::BeamGeometryGrid;
using hmi::views2d::BeamImageItem;
using hmi::views2d::BeamImageRenderer;
using hmi::views2d::LinearBeamImageRenderer;

namespace {

constexpr QRgb background = 0xFF101010;

// A grid whose boundary rows run along the given lines, `columns` samples each.
BeamGeometryGrid gridAlong(const QVector<QLineF>& boundaries, int columns)
{
    QVector<QVector3D> points;
    for (const QLineF& boundary : boundaries) {
        for (int c = 0; c < columns; ++c) {
            const QPointF p = boundary.pointAt(double(c) / (columns - 1));
            points.append(QVector3D(float(p.x()), 0.0f, float(p.y())));
        }
    }
    BeamGeometryGrid grid;
    grid.setSize(columns, int(boundaries.size()));
    grid.setPoints(points);
    return grid;
}

QRgb colourOf(int beam, int sample, int shift = 0)
{
    return qRgb(40 * beam + 10 + shift, 50 * sample + 20, 200 - shift);
}

// One row per beam, one pixel per sample, each its own colour.
std::unique_ptr<QImage> colourImage(int samples, int beams, int shift = 0)
{
    auto image = std::make_unique<QImage>(samples, beams, QImage::Format_ARGB32);
    for (int i = 0; i < beams; ++i) {
        for (int j = 0; j < samples; ++j)
            image->setPixel(j, i, colourOf(i, j, shift));
    }
    return image;
}

// The item painted as a scene view paints it: the scene's transform on the painter.
QImage paintedBy(BeamImageItem& item, const QTransform& sceneToCanvas = QTransform(), int size = 64)
{
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.setWorldTransform(sceneToCanvas);
    item.paint(&painter, nullptr, nullptr);
    return canvas;
}

// The pixel at the middle of each sample's stretch of each beam's centre line holds that
// sample's colour; the first mismatch is described.
QString firstMismatch(const QImage& canvas, const BeamImageRenderer& renderer, int samples, int shift = 0,
                      const QTransform& sceneToCanvas = QTransform())
{
    const QVector<QLineF> lines = renderer.centreLines();
    for (int i = 0; i < lines.size(); ++i) {
        for (int j = 0; j < samples; ++j) {
            const QPointF point = sceneToCanvas.map(lines.at(i).pointAt((j + 0.5) / samples));
            const QPoint pixel(int(std::floor(point.x())), int(std::floor(point.y())));
            if (canvas.pixel(pixel) != colourOf(i, j, shift)) {
                return QStringLiteral("beam %1 sample %2 at (%3, %4): %5")
                    .arg(i)
                    .arg(j)
                    .arg(pixel.x())
                    .arg(pixel.y())
                    .arg(canvas.pixel(pixel), 8, 16);
            }
        }
    }
    return QString();
}

bool untouched(const QImage& canvas)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y) != background)
                return false;
        }
    }
    return true;
}

const QVector<QLineF> rightwards{QLineF(0, 0, 40, 0), QLineF(0, 10, 40, 10), QLineF(0, 20, 40, 20)};

} // namespace

class TestBeamImage : public QObject
{
    Q_OBJECT

private slots:
    // Beams running along x, down the picture and fanning out: each beam's samples lie
    // in order along its centre line, and colours written into the image later show at
    // the next paint without a rebuild.
    void paintsEachBeamAlongItsCentreLine_data()
    {
        QTest::addColumn<QVector<QLineF>>("boundaries");
        QTest::addColumn<int>("samples");
        QTest::newRow("rightwards") << rightwards << 4;
        QTest::newRow("downwards") << QVector<QLineF>{QLineF(2, 0, 2, 60), QLineF(14, 0, 14, 60), QLineF(26, 0, 26, 60)}
                                   << 5;
        QTest::newRow("leftwards") << QVector<QLineF>{QLineF(60, 30, 4, 30), QLineF(60, 42, 4, 42)} << 6;
        QTest::newRow("fan") << QVector<QLineF>{QLineF(24, 2, 2, 60), QLineF(30, 2, 22, 62), QLineF(36, 2, 44, 62),
                                                QLineF(42, 2, 62, 56)}
                             << 5;
    }

    void paintsEachBeamAlongItsCentreLine()
    {
        QFETCH(QVector<QLineF>, boundaries);
        QFETCH(int, samples);
        const BeamGeometryGrid grid = gridAlong(boundaries, samples);
        std::recursive_mutex mutex;
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, &mutex);
        item.setBeams(&grid, grid.outlines());
        const std::unique_ptr<QImage> colours = colourImage(samples, grid.beamCount());
        item.setImage(colours.get());
        QCOMPARE(renderer.brushes().size(), grid.beamCount());
        QString mismatch = firstMismatch(paintedBy(item), renderer, samples);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        for (int i = 0; i < colours->height(); ++i) {
            for (int j = 0; j < samples; ++j)
                colours->setPixel(j, i, colourOf(i, j, 5));
        }
        mismatch = firstMismatch(paintedBy(item), renderer, samples, 5);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The scene view zooms and mirrors the scene through the painter: the textures follow
    // the beams.
    void followsTheScenesTransform_data()
    {
        QTest::addColumn<QTransform>("sceneToCanvas");
        QTest::newRow("zoomed twice") << QTransform::fromScale(2.0, 2.0);
        QTest::newRow("mirrored") << QTransform(-1.5, 0, 0, 1.5, 100, 0);
        QTest::newRow("zoomed in x only") << QTransform(2.5, 0, 0, 1, 0, 10);
    }

    void followsTheScenesTransform()
    {
        QFETCH(QTransform, sceneToCanvas);
        const BeamGeometryGrid grid = gridAlong(
            {QLineF(24, 2, 2, 60), QLineF(30, 2, 22, 62), QLineF(36, 2, 44, 62), QLineF(42, 2, 62, 56)}, 5);
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, nullptr);
        item.setBeams(&grid, grid.outlines());
        const std::unique_ptr<QImage> colours = colourImage(5, grid.beamCount());
        item.setImage(colours.get());
        const QString mismatch = firstMismatch(paintedBy(item, sceneToCanvas, 160), renderer, 5, 0, sceneToCanvas);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Brushes only for a 32-bit image of the grid's samples per beam and beam count, with
    // one outline per beam; without them the item paints nothing.
    void brushesNeedAFittingImage_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("outlines");
        QTest::addColumn<bool>("withGrid");
        QTest::addColumn<int>("brushes");
        const int argb = QImage::Format_ARGB32;
        QTest::newRow("fitting") << QSize(4, 2) << argb << 2 << true << 2;
        QTest::newRow("premultiplied") << QSize(4, 2) << int(QImage::Format_ARGB32_Premultiplied) << 2 << true << 2;
        QTest::newRow("a sample short") << QSize(3, 2) << argb << 2 << true << 0;
        QTest::newRow("a sample more") << QSize(5, 2) << argb << 2 << true << 0;
        QTest::newRow("a beam more") << QSize(4, 3) << argb << 2 << true << 0;
        QTest::newRow("8-bit pixels") << QSize(4, 2) << int(QImage::Format_Grayscale8) << 2 << true << 0;
        QTest::newRow("24-bit pixels") << QSize(4, 2) << int(QImage::Format_RGB888) << 2 << true << 0;
        QTest::newRow("no image") << QSize() << argb << 2 << true << 0;
        QTest::newRow("an outline fewer") << QSize(4, 2) << argb << 1 << true << 0;
        QTest::newRow("no outlines") << QSize(4, 2) << argb << 0 << true << 0;
        QTest::newRow("no grid") << QSize(4, 2) << argb << 2 << false << 0;
    }

    void brushesNeedAFittingImage()
    {
        QFETCH(QSize, imageSize);
        QFETCH(int, format);
        QFETCH(int, outlines);
        QFETCH(bool, withGrid);
        QFETCH(int, brushes);
        const BeamGeometryGrid grid = gridAlong(rightwards, 4);
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, nullptr);
        item.setBeams(withGrid ? &grid : nullptr, grid.outlines().mid(0, outlines));
        QImage image;
        if (imageSize.isValid()) {
            image = QImage(imageSize, QImage::Format(format));
            image.fill(Qt::white);
            item.setImage(&image);
        }
        QCOMPARE(renderer.brushes().size(), brushes);
        QCOMPARE(untouched(paintedBy(item)), brushes == 0);
        if (outlines == 0) {
            QCOMPARE(item.boundingRect(), QRectF(0, 0, 0, 0));
            QVERIFY(renderer.paths().isEmpty());
        }
    }

    // A new grid size takes a new image, handed over before the old one goes: the brushes
    // then refer to the new image's rows only (the old one's memory is freed).
    void newSizeTakesANewImage()
    {
        std::recursive_mutex mutex;
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, &mutex);
        BeamGeometryGrid grid = gridAlong(rightwards, 4);
        item.setBeams(&grid, grid.outlines());
        auto first = colourImage(4, 2, 9);
        item.setImage(first.get());
        QVERIFY(renderer.hasBrushes());

        grid = gridAlong(rightwards, 5);
        item.setBeams(&grid, grid.outlines());
        QVERIFY(!renderer.hasBrushes());
        QVERIFY(untouched(paintedBy(item)));
        const std::unique_ptr<QImage> second = colourImage(5, 2);
        item.setImage(second.get());
        first.reset();
        const QString mismatch = firstMismatch(paintedBy(item), renderer, 5);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        item.setImage(nullptr);
        QVERIFY(!renderer.hasBrushes());
    }

    // The bounds hold the whole outlines, the paths only their trimmed part, and the
    // centre lines join the midpoints of the untrimmed near and far edges.
    void boundsCoverTheUntrimmedOutlines()
    {
        const BeamGeometryGrid grid = gridAlong(rightwards, 4);
        BeamImageRenderer renderer(0.5);
        renderer.setBeams(&grid, grid.outlines());
        QCOMPARE(renderer.boundingRect(), QRectF(0, 0, 40, 20));
        QCOMPARE(renderer.paths().at(1).boundingRect(), QRectF(0, 10, 20, 10));
        QCOMPARE(renderer.centreLines(), QVector<QLineF>({QLineF(0, 5, 40, 5), QLineF(0, 15, 40, 15)}));
    }

    // Both renderers' trimmed outlines, worked by hand: the linear one cuts staggered
    // beams to the depth band their boundaries share, downwards and upwards, and keeps
    // the plain trim where its surface line meets no second boundary.
    void trimmedOutlines_data()
    {
        QTest::addColumn<bool>("linear");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QPolygonF>("outline");
        QTest::addColumn<QPolygonF>("trimmed");
        const QPolygonF plain({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
        QTest::newRow("whole beam") << false << 1.0 << plain << plain;
        QTest::newRow("near half") << false << 0.5 << plain << QPolygonF({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        QTest::newRow("slanted, near quarter")
            << false << 0.25 << QPolygonF({{0, 0}, {8, 40}, {20, 40}, {4, 0}})
            << QPolygonF({{0, 0}, {2, 10}, {8, 10}, {4, 0}});
        QTest::newRow("linear, level beam")
            << true << 1.0 << QPolygonF({{0, 0}, {5, 10}, {7, 10}, {2, 0}})
            << QPolygonF({{0, 0}, {5, 10}, {7, 10}, {2, 0}});
        QTest::newRow("linear, next beam deeper")
            << true << 1.0 << QPolygonF({{0, 0}, {5, 10}, {7.5, 11}, {2.5, 1}})
            << QPolygonF({{0.5, 1}, {5, 10}, {7, 10}, {2.5, 1}});
        QTest::newRow("linear, next beam shallower")
            << true << 1.0 << QPolygonF({{0, 0}, {5, 10}, {7.5, 9}, {2.5, -1}})
            << QPolygonF({{0, 0}, {4.5, 9}, {7.5, 9}, {3, 0}});
        QTest::newRow("linear, second boundary a point")
            << true << 1.0 << QPolygonF({{0, 0}, {5, 10}, {2, 0}, {2, 0}})
            << QPolygonF({{0, 0}, {5, 10}, {2, 0}, {2, 0}});
        QTest::newRow("not four points") << true << 0.5 << QPolygonF({{0, 0}, {5, 10}, {2, 0}})
                                         << QPolygonF({{0, 0}, {5, 10}, {2, 0}});
    }

    void trimmedOutlines()
    {
        QFETCH(bool, linear);
        QFETCH(double, fraction);
        QFETCH(QPolygonF, outline);
        QFETCH(QPolygonF, trimmed);
        std::unique_ptr<BeamImageRenderer> renderer = std::make_unique<BeamImageRenderer>(fraction);
        if (linear)
            renderer = std::make_unique<LinearBeamImageRenderer>(fraction);
        const QPolygonF result = renderer->trimOutline(outline);
        QCOMPARE(result.size(), trimmed.size());
        for (int i = 0; i < result.size(); ++i) {
            const QPointF& p = result.at(i);
            QVERIFY2(qAbs(p.x() - trimmed.at(i).x()) < 1e-12 && qAbs(p.y() - trimmed.at(i).y()) < 1e-12,
                     qPrintable(QStringLiteral("point %1: (%2, %3)").arg(i).arg(p.x()).arg(p.y())));
        }
    }

    // A beam whose centre line has no length gets a brush that maps nothing; the other
    // beams paint as before.
    void beamWithoutLength()
    {
        const BeamGeometryGrid grid = gridAlong(rightwards, 4);
        QVector<QPolygonF> outlines = grid.outlines();
        outlines[1] = QPolygonF({{50, 50}, {50, 50}, {50, 50}, {50, 50}});
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, nullptr);
        item.setBeams(&grid, outlines);
        const std::unique_ptr<QImage> colours = colourImage(4, 2);
        item.setImage(colours.get());
        QCOMPARE(renderer.brushes().size(), 2);
        QVERIFY(!renderer.brushes().at(1).transform().isInvertible());
        const QImage canvas = paintedBy(item);
        QCOMPARE(canvas.pixel(5, 5), colourOf(0, 0));
        QCOMPARE(canvas.pixel(35, 5), colourOf(0, 3));
        QCOMPARE(canvas.pixel(50, 50), background);
        QCOMPARE(canvas.pixel(20, 15), background);
    }

    // A frame's colours into an image of 3 samples x 2 beams that still shows an earlier
    // frame: law k's trace into row k, cut to the image's width; every pixel the frame
    // does not reach takes the no-data colour, and without a colour table every pixel is
    // transparent. Expected: per pixel the frame's sample shown, -1 the fill.
    void coloursFillEveryPixel_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("rowLength");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("traces as wide as the image") << 6 << 3 << true << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("longer traces cut") << 8 << 4 << true << QVector<int>{0, 1, 2, 4, 5, 6};
        QTest::newRow("shorter traces") << 4 << 2 << true << QVector<int>{0, 1, -1, 2, 3, -1};
        QTest::newRow("fewer laws") << 3 << 3 << true << QVector<int>{0, 1, 2, -1, -1, -1};
        QTest::newRow("a law cut short") << 5 << 3 << true << QVector<int>{0, 1, 2, 3, 4, -1};
        QTest::newRow("no frame") << 0 << 3 << true << QVector<int>(6, -1);
        QTest::newRow("no colour table") << 6 << 3 << false << QVector<int>(6, -1);
    }
    void coloursFillEveryPixel()
    {
        QFETCH(int, samples);
        QFETCH(int, rowLength);
        QFETCH(bool, withTable);
        QFETCH(QVector<int>, expected);
        // Each entry of the table its own colour; codes that land on different entries.
        QVector<QRgb> table(withTable ? hmi::views2d::colourTableSize : 0);
        for (int i = 0; i < table.size(); ++i)
            table[i] = qRgb(i >> 8, i & 0xff, 0x80);
        QVector<qint16> frame;
        for (int i = 0; i < samples; ++i)
            frame << qint16(4000 * i - 16000);
        const BeamColourJob job = hmi::views2d::beamColourJob(frame.constData(), frame.size(), rowLength, table);
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(qRgb(1, 2, 3));
        hmi::views2d::writeBeamColours(job, image);
        const QRgb fill = withTable ? table.at(hmi::views2d::noDataColourIndex) : 0;
        for (int p = 0; p < 6; ++p) {
            const int sample = expected.at(p);
            const QRgb want =
                sample < 0 ? fill : table.at(hmi::views2d::amplitudeColourIndex(frame.at(sample)));
            QCOMPARE(image.pixel(p % 3, p / 3), want);
        }
    }

    // The colouring notices a frame whose samples are all one amplitude; marker codes (no
    // data) are no amplitude.
    void oneAmplitudeIsNoticed_data()
    {
        QTest::addColumn<QVector<qint16>>("frame");
        QTest::addColumn<int>("uniform");  // -40000: none
        QTest::newRow("all zero") << QVector<qint16>(6, 0) << 0;
        QTest::newRow("one value and no data") << QVector<qint16>{-700, 32753, -700, -700} << -700;
        QTest::newRow("the last sample differs") << QVector<qint16>{5, 5, 5, 6} << -40000;
        QTest::newRow("no data only") << QVector<qint16>{32753, 32754} << -40000;
        QTest::newRow("no frame") << QVector<qint16>() << -40000;
    }
    void oneAmplitudeIsNoticed()
    {
        QFETCH(QVector<qint16>, frame);
        QFETCH(int, uniform);
        const QVector<QRgb> table(hmi::views2d::colourTableSize, qRgb(10, 20, 30));
        const BeamColourJob job = hmi::views2d::beamColourJob(frame.constData(), frame.size(), 2, table);
        QCOMPARE(job.uniformCode.has_value(), uniform != -40000);
        if (job.uniformCode)
            QCOMPARE(int(*job.uniformCode), uniform);
    }

    // The paint holds the view's mutex: it goes on inside an operation of the same thread
    // that holds it, and waits while another thread holds it.
    void paintHoldsTheViewsMutex()
    {
        const BeamGeometryGrid grid = gridAlong(rightwards, 4);
        std::recursive_mutex mutex;
        BeamImageRenderer renderer;
        BeamImageItem item(&renderer, &mutex);
        item.setBeams(&grid, grid.outlines());
        const std::unique_ptr<QImage> colours = colourImage(4, 2);
        item.setImage(colours.get());
        {
            std::lock_guard<std::recursive_mutex> held(mutex);
            QCOMPARE(paintedBy(item).pixel(5, 5), colourOf(0, 0));
        }

        QImage canvas(64, 64, QImage::Format_ARGB32);
        canvas.fill(background);
        std::atomic<bool> painted{false};
        std::unique_lock<std::recursive_mutex> held(mutex);
        std::thread painter([&] {
            QPainter p(&canvas);
            item.paint(&p, nullptr, nullptr);
            painted = true;
        });
        QTest::qWait(50);
        const bool paintedWhileHeld = painted;
        held.unlock();
        painter.join();
        QVERIFY(!paintedWhileHeld);
        QVERIFY(painted);
        QCOMPARE(canvas.pixel(5, 5), colourOf(0, 0));
    }
};

QTEST_MAIN(TestBeamImage)
#include "tst_beamimage.moc"
