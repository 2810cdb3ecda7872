// The true-geometry view on the sample recording's sectorial scan, offscreen: its beams
// laid out from the scan's laws, the outline and labels over them, and what a person
// does with it: the wheel zooms (by its sign, touchpad deltas adding up), a drag pans,
// and a view opened on the saved state comes back where the first one was left.

#include "views2d/beamimageitem.h"
#include "views2d/beamimagerenderer.h"
#include "views2d/cursorframe.h"
#include "views2d/cursors/angularcursor.h"
#include "views2d/layers/edgeimages.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/sceneoverlays.h"
#include "views2d/truegeometryview.h"

#include "model/config/overlayoutline.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/palettes/palettestore.h"
#include "model/state/truegeometryviewnode.h"

#include "ui/currentfileid.h"

#include "viewtestsupport.h"

#include <QScrollBar>

#include <cmath>

using namespace viewtest;
using hmi::model::TrueGeometryViewNode;

namespace {

// A type-0 view of the file as the factory makes one, hosted in a shown widget.
struct ShownView
{
    ShownView(FileNode* file, QSize size, const std::function<void(TrueGeometryViewNode*)>& before = {})
        : view(dynamic_cast<TrueGeometryView*>(createView(0, file->objectName(), firstScanId(file), QString())))
    {
        if (!view)
            return;
        if (before) {
            ParamSysLocker locker;
            TrueGeometryViewNode* node = view->viewStateNode();
            hmi::model::ViewItemWriteLock write(node);
            before(node);
        }
        view->setInitialising(true);
        view->registerDependencies();
        view->applyConfiguration();
        view->setInitialising(false);
        view->setHost(&widget);
        widget.setView(view.get());
        widget.resize(size);
        widget.show();
        view->resize(size.width(), size.height(), nullptr);
        view->resumeRenderPlan();
        view->start();
    }
    ~ShownView()
    {
        widget.setView(nullptr);
        if (view)
            view->shutdown();
    }
    double scale() const { return std::fabs(view->sceneView()->transform().m11()); }
    // Shown, painted once, and the queued fits and labels done.
    bool settle()
    {
        widget.grab();
        QTest::qWait(50);
        return view->labelOverlay()->childItems().size() == 7;
    }
    void wheel(int delta, QPoint at = QPoint(200, 150))
    {
        QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent first(QEvent::MouseMove, from + QPoint(1, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &first);
        QMouseEvent last(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &last);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
    }

    TestLayoutItem item;
    ViewWidget widget{&item};
    std::unique_ptr<TrueGeometryView> view;
};

// The first pixel along a beam's centre line that does not show the colour of the sample
// of its law's trace (stride samples of the frame) that the pixel's middle falls on,
// described; empty when every one does and the pixels checked show more than two colours.
// The whole trace lies along the centre line, one texture pixel per sample; a middle
// within a hundredth of a sample of the next one may show either.
QString firstWrongColour(TrueGeometryView& view, const QVector<qint16>& frame, int stride)
{
    const QImage shot = view.sceneView()->viewport()->grab().toImage();
    const QTransform toScene = view.sceneView()->viewportTransform().inverted();
    const QTransform toPort = view.sceneView()->viewportTransform();
    const BeamImageRenderer& renderer = *view.beamItem()->renderer();
    const QVector<QLineF> lines = renderer.centreLines();
    const QVector<QPainterPath> paths = renderer.paths();
    const QVector<QRgb> table = view.image().colourTable;
    // Each law's whole trace lies along its beam.
    const int samples = stride;
    const auto colourOf = [&](int law, int sample) {
        return table.at(amplitudeColourIndex(frame.at(law * stride + sample))) & RGB_MASK;
    };
    QSet<QRgb> expected;
    for (int law = 0; law < lines.size(); ++law) {
        const QLineF line = lines.at(law);
        QPoint previous(-1, -1);
        for (int step = 0; step < 8 * samples; ++step) {
            const QPointF at = toPort.map(line.pointAt((step + 0.5) / (8 * samples)));
            const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
            if (pixel == previous || !shot.rect().contains(pixel))
                continue;
            previous = pixel;
            const QPointF middle = toScene.map(QPointF(pixel) + QPointF(0.5, 0.5));
            if (!paths.at(law).contains(middle))
                continue;
            const QPointF along = middle - line.p1();
            const QPointF unit = (line.p2() - line.p1()) / line.length();
            const double u = QPointF::dotProduct(along, unit) / line.length() * samples;
            const int sample = int(std::floor(u));
            if (sample < 0 || sample >= samples)
                continue;
            const QRgb shown = shot.pixel(pixel) & RGB_MASK;
            const double fraction = u - sample;
            const bool either = (fraction < 0.01 && sample > 0 && shown == colourOf(law, sample - 1))
                || (fraction > 0.99 && sample + 1 < samples && shown == colourOf(law, sample + 1));
            expected.insert(colourOf(law, sample));
            if (shown != colourOf(law, sample) && !either)
                return QStringLiteral("law %1 sample %2 at (%3, %4): %5, expected %6")
                    .arg(law)
                    .arg(sample)
                    .arg(pixel.x())
                    .arg(pixel.y())
                    .arg(shown, 6, 16)
                    .arg(colourOf(law, sample), 6, 16);
        }
    }
    return expected.size() > 2 ? QString() : QStringLiteral("the pixels checked show %1 colours").arg(expected.size());
}

struct SavedState
{
    double zoomFactor = 0;
    double zoomBase = 0;
    double horizontal = 0;
    double vertical = 0;
    hmi::param::Point2 contentSize;
};

SavedState savedState(TrueGeometryView& view)
{
    ParamSysLocker locker;
    TrueGeometryViewNode* node = view.viewStateNode();
    return {node->zoomFactor.value(), node->zoomBase.value(), node->horizontalPosition.value(),
            node->verticalPosition.value(), node->contentSize.value()};
}

} // namespace

class TestTrueGeometryView : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    FileNode* m_file = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
        QVERIFY(hmi::model::paletteStore().contains(QLatin1String(ViewBase::defaultPaletteName)));
        m_file = openFile(runFile("vldata"));
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    // Each law's beam lies along the law: a point on its path, halfway down the sound
    // path's window, is in that beam at the middle sample; the outline and the labels
    // stand over the beams.
    void beamsFollowTheLaws()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVector<hmi::model::LawRecord> laws;
        int samples = 0;
        double start = 0;
        double end = 0;
        int layers = 0;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = shown.view->viewNode()->scan();
            laws = scan->lawTable().records();
            layers = hmi::model::unfoldedLayerCount(scan->rangeStart().value() + scan->range().value(),
                                                    scan->config()->part()->thickness()->value());
            // The samples of the traces the frames hold.
            samples = scan->childAs<hmi::model::PointCountLeaf>(40)->value();
            start = scan->rangeStart().value();
            end = scan->childAs<hmi::param::DerivedLeaf<double>>(35)->value();
        }
        const BeamGeometryGrid& grid = shown.view->grid();
        QCOMPARE(grid.beamCount(), laws.size());
        QCOMPARE(grid.samplesPerBeam(), samples);
        QVERIFY(samples > 10);
        QVERIFY(shown.view->colourImage());
        QCOMPARE(shown.view->colourImage()->size(), QSize(samples, laws.size()));
        for (int k = 0; k < laws.size(); ++k) {
            const double angle = qDegreesToRadians(laws[k].beamAngle);
            for (double share : {0.25, 0.5, 0.75}) {
                const double along = start + share * (end - start);
                const QPointF p(laws[k].exitPoint[0] + along * std::sin(angle),
                                laws[k].exitPoint[2] + along * std::cos(angle));
                QCOMPARE(grid.beamAt(p), k);
                const int index = grid.sampleIndexAt(p);
                // Within a hundredth of the beam: the law's path runs near, not on, the
                // middle between the beam's boundaries.
                QVERIFY2(std::abs(index - (k * samples + qRound(share * samples))) <= samples / 100,
                         qPrintable(QString::number(index)));
            }
        }
        // The plate's surfaces, once per layer the window reaches.
        QTRY_COMPARE(shown.view->geometryOverlay()->lines().size(), layers + 1);
        QVERIFY(shown.view->geometryOverlay()->isVisible());
        QTRY_COMPARE(shown.view->labelOverlay()->childItems().size(), 7);
        QVERIFY(shown.view->labelOverlay()->isVisible());
        // The content holds the beams and the labels.
        QVERIFY(shown.view->contentRect().contains(shown.view->beamItem()->boundingRect()));
        QVERIFY(shown.view->contentRect().contains(shown.view->labelOverlay()->labelsRect()));
    }

    // Each beam is filled along its centre line with the palette's colours of its law's
    // samples in the frame the view's cursor stands on, as the file stores them.
    void beamsShowTheirLawsColours()
    {
        ShownView shown(m_file, QSize(400, 300), [](TrueGeometryViewNode* node) { node->showOverlay.setValue(false); });
        QVERIFY(shown.view);
        // The palette changes after the first frame was coloured, and the view colours it
        // again when asked to refresh, as a change of its palette setting asks.
        QTRY_VERIFY(std::any_of(shown.view->sampleImage().cbegin(), shown.view->sampleImage().cend(), [](qint16 v) { return v != 0; }));
        shown.view->applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
        shown.view->requestRefresh();
        QTRY_VERIFY(shown.view->sceneView()->hasUsableSize());
        const QVector<qint16> frame = storedFrame(m_file, int(boundCursorFrame(*shown.view)));
        const int laws = shown.view->grid().beamCount();
        QVERIFY(laws > 0);
        QCOMPARE(frame.size() % laws, 0);
        const int stride = frame.size() / laws;
        QString wrong;
        const bool painted = QTest::qWaitFor([&] {
            wrong = firstWrongColour(*shown.view, frame, stride);
            return wrong.isEmpty();
        }, flowTimeoutMs);
        QVERIFY2(painted, qPrintable(wrong));
    }

    // The peaks of the shown frame: over a window holding every law, each law's first
    // sample of the largest magnitude in its whole trace as the file stores it; a window
    // past every law's end, none.
    void peaksOfTheShownFrame()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        const QVector<qint16> frame = storedFrame(m_file, int(boundCursorFrame(*shown.view)));
        QVector<hmi::model::LawRecord> laws;
        {
            ParamSysLocker locker;
            laws = shown.view->viewNode()->scan()->lawTable().records();
        }
        QVERIFY(!laws.isEmpty());
        QCOMPARE(frame.size() % laws.size(), 0);
        const int stride = frame.size() / laws.size();
        double deepest = 0;
        for (const hmi::model::LawRecord& law : laws)
            deepest = std::max({deepest, law.exitPoint[2], law.endPoint[2]});
        LawPeaks peaks;
        QTRY_VERIFY_WITH_TIMEOUT((peaks = shown.view->peakPerLaw(-1e6, 1e6)).size() == laws.size(), flowTimeoutMs);
        for (int k = 0; k < laws.size(); ++k) {
            const auto trace = frame.mid(k * stride, stride);
            const auto strongest = std::max_element(trace.cbegin(), trace.cend(), [](qint16 a, qint16 b) {
                return std::abs(int(a)) < std::abs(int(b));
            });
            QCOMPARE(peaks.value(k).sample, int(strongest - trace.cbegin()));
            QCOMPARE(peaks.value(k).magnitude, std::abs(int(*strongest)));
        }
        QVERIFY(shown.view->peakPerLaw(deepest + 1.0, deepest + 2.0).isEmpty());
        // Reset, the kept frame is zeros of a whole frame's size.
        shown.view->imageBufferResized();
        QCOMPARE(shown.view->sampleImage(), QVector<qint16>(frame.size(), 0));
    }

    // Moved to another frame and followed, the beams show that frame's colours.
    void followsTheCursorsFrame()
    {
        ShownView shown(m_file, QSize(400, 300), [](TrueGeometryViewNode* node) { node->showOverlay.setValue(false); });
        QVERIFY(shown.view);
        shown.view->applyPalette(QLatin1String(ViewBase::defaultPaletteName), 0.0, 10000.0, 0.0, true);
        // A frame coloured before the palette changed is coloured again.
        shown.view->requestRefresh();
        QTRY_VERIFY(shown.view->sceneView()->hasUsableSize());
        const int first = int(boundCursorFrame(*shown.view));
        const int laws = shown.view->grid().beamCount();
        QVERIFY(laws > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view->peakPerLaw(-1e6, 1e6).isEmpty(), flowTimeoutMs);
        const int other = qMin(first + 7, plate().positions - 1);
        const QVector<qint16> frame = storedFrame(m_file, other);
        QVERIFY(other != first && frame != storedFrame(m_file, first));
        {
            ParamSysLocker locker(false);
            shown.view->boundCursorNode()->point(0)->yIndex->setValue(other);
        }
        QCOMPARE(boundCursorFrame(*shown.view), qint64(other));
        shown.view->followBoundCursor();
        QString wrong;
        const bool painted = QTest::qWaitFor([&] {
            wrong = firstWrongColour(*shown.view, frame, frame.size() / laws);
            return wrong.isEmpty();
        }, flowTimeoutMs);
        QVERIFY2(painted, qPrintable(wrong));
    }

    // The cursors' pixels: a law's point lies in its beam at its sample, a sample beyond
    // the beam is held to it, and a law the scan does not have gives the default pixel.
    void pixelsOfTheBeams()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVERIFY(shown.settle());
        TrueGeometryView& view = *shown.view;
        const BeamGeometryGrid& grid = view.grid();
        const int laws = grid.beamCount();
        const int samples = grid.samplesPerBeam();
        QVERIFY(laws > 2 && samples > 100);
        const int middle = laws / 2;
        for (const QPoint& at : {QPoint(0, samples / 4), QPoint(middle, samples / 2), QPoint(laws - 1, 3 * samples / 4)}) {
            const QPoint pixel = view.pixelOfGridPoint(at.x(), at.y());
            const QPointF scene = view.sceneView()->mapToScene(pixel);
            QCOMPARE(grid.beamAt(scene), at.x());
            // Within the samples one pixel spans.
            QVERIFY2(std::abs(grid.sampleIndexAt(scene) - (at.x() * samples + at.y())) <= samples / 100,
                     qPrintable(QStringLiteral("law %1 sample %2: %3").arg(at.x()).arg(at.y()).arg(grid.sampleIndexAt(scene))));
        }
        QCOMPARE(view.pixelOfGridPoint(middle, -5), view.pixelOfGridPoint(middle, 0));
        QCOMPARE(view.pixelOfGridPoint(middle, samples + 10), view.pixelOfGridPoint(middle, samples - 1));
        QVERIFY(view.pixelOfGridPoint(middle, 0) != view.pixelOfGridPoint(middle, samples - 1));
        QCOMPARE(view.pixelOfGridPoint(-1, 0), TrueGeometryView::defaultPixel);
        QCOMPARE(view.pixelOfGridPoint(laws, 0), TrueGeometryView::defaultPixel);
    }

    // A measured point stands on the pixel that shows its place in the scan's plane (its
    // x and its depth z), inside the beam of the law it lies on.
    void measuredPointOnItsPixel()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVERIFY(shown.settle());
        TrueGeometryView& view = *shown.view;
        hmi::model::LawRecord law;
        double start = 0;
        double end = 0;
        {
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = view.viewNode()->scan();
            law = scan->lawTable().records().at(view.grid().beamCount() / 2);
            start = scan->rangeStart().value();
            end = scan->childAs<hmi::param::DerivedLeaf<double>>(35)->value();
        }
        const double along = (start + end) / 2;
        const double angle = qDegreesToRadians(law.beamAngle);
        const double x = law.exitPoint[0] + along * std::sin(angle);
        const double z = law.exitPoint[2] + along * std::cos(angle);
        hmi::model::CursorMeasurements* point = nullptr;
        QPointF placed;
        {
            ParamSysLocker locker(false);
            point = view.boundCursorNode()->point(0);
            point->setPosition(x, 0.0, z);
            placed = QPointF(point->scanPoint->source(0)->toVariant().toDouble(),
                             point->scanPoint->source(2)->toVariant().toDouble());
        }
        QVERIFY2(std::abs(placed.x() - x) < 1e-6 && std::abs(placed.y() - z) < 1e-6,
                 qPrintable(QStringLiteral("placed at (%1, %2)").arg(placed.x()).arg(placed.y())));
        int px = -1;
        int py = -1;
        view.measurementToPixel(*point, px, py);
        // A pixel stands for the scene points that round to it.
        const QPointF scene = view.sceneView()->mapToScene(QPoint(px, py));
        const double pixelSize = 1.0 / shown.scale();
        QVERIFY2(QLineF(scene, placed).length() <= pixelSize,
                 qPrintable(QStringLiteral("(%1, %2) shows (%3, %4), not (%5, %6)").arg(px).arg(py).arg(scene.x()).arg(scene.y()).arg(placed.x()).arg(placed.y())));
        QCOMPARE(view.grid().beamAt(scene), view.grid().beamCount() / 2);
    }

    // The axes' ranges are what the scene view shows: the whole beams when fitted, a
    // notch of the wheel narrows them by its factor, mirrored they run the other way.
    void axisRangesAsShown()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVERIFY(shown.settle());
        TrueGeometryView& view = *shown.view;
        const QRectF beams = view.beamItem()->boundingRect();
        float left = 0, right = 0, top = 0, bottom = 0;
        view.horizontalValueRange(left, right);
        view.verticalValueRange(top, bottom);
        QVERIFY2(left <= beams.left() + 1e-3 && right >= beams.right() - 1e-3,
                 qPrintable(QStringLiteral("[%1, %2] against [%3, %4]").arg(left).arg(right).arg(beams.left()).arg(beams.right())));
        QVERIFY(top <= beams.top() + 1e-3 && bottom >= beams.bottom() - 1e-3);
        shown.wheel(120);
        float zoomedLeft = 0, zoomedRight = 0;
        view.horizontalValueRange(zoomedLeft, zoomedRight);
        QVERIFY(std::abs((right - left) / (zoomedRight - zoomedLeft) - TrueGeometryView::zoomInFactor) < 0.01);
        view.setOrientation(1, true);
        view.updateScene(false);
        float mirroredLeft = 0, mirroredRight = 0;
        view.horizontalValueRange(mirroredLeft, mirroredRight);
        QVERIFY(mirroredLeft > mirroredRight);
    }

    // A cursor stays on its law when the picture is zoomed or scrolled: the angular
    // cursor's ray runs along the middle of its beam, as painted before and after.
    void cursorsFollowZoomAndScroll()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVERIFY(shown.settle());
        TrueGeometryView& view = *shown.view;
        const QString id = view.addAngularCursor(-1);
        auto* cursor = qobject_cast<AngularCursor*>(view.cursors().at(view.cursors().indexOfId(id)));
        QVERIFY(cursor);
        int law = 0;
        {
            ParamSysLocker locker;
            law = cursor->node()->point(0)->pathIndex->value();
        }
        const int last = view.grid().samplesPerBeam() - 1;
        QWidget* port = view.sceneView()->viewport();
        const auto rayAlongItsBeam = [&] {
            port->grab();
            return cursor->rayStart() == view.pixelOfGridPoint(law, 0)
                && cursor->rayEnd() == view.pixelOfGridPoint(law, last);
        };
        QVERIFY(rayAlongItsBeam());
        const QPoint fitted = cursor->rayEnd();
        shown.wheel(120);
        QVERIFY(view.pixelOfGridPoint(law, last) != fitted);
        QVERIFY(rayAlongItsBeam());
        const QPoint zoomed = cursor->rayEnd();
        view.horizontalScroll().scrollBy(-40);
        QVERIFY(view.pixelOfGridPoint(law, last) != zoomed);
        QVERIFY(rayAlongItsBeam());
    }

    // The cursors the view's menus add here: angular, angular box and freehand.
    void addsItsCursors()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        const int before = shown.view->cursors().count();
        const QString ids[3] = {shown.view->addAngularCursor(-1), shown.view->addAngularBoxCursor(-1),
                                shown.view->addFreehandCursor(-1)};
        for (const QString& id : ids) {
            QVERIFY(!id.isNull());
            QVERIFY(shown.view->cursors().indexOfId(id) >= 0);
        }
        QCOMPARE(shown.view->cursors().count(), before + 3);
    }

    // In the navigation mode the marker images stand at all four edges of the scene view
    // and nothing else changes; out of it they go. (The images are white: the scene's
    // background is made black to see them.)
    void navigationImagesAtEveryEdge()
    {
        ShownView shown(m_file, QSize(400, 300));
        QVERIFY(shown.view);
        QVERIFY(shown.settle());
        // The frame's colours in, so that only the markers change the picture.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view->peakPerLaw(-1e6, 1e6).isEmpty(), flowTimeoutMs);
        shown.view->scene()->setBackgroundBrush(Qt::black);
        QWidget* port = shown.view->sceneView()->viewport();
        const QImage before = port->grab().toImage();
        shown.view->setHighlightMode(true);
        QVERIFY(shown.view->isHighlightMode());
        const QImage during = port->grab().toImage();
        const int w = port->width();
        const int h = port->height();
        struct Marker
        {
            const QImage& image;
            QPoint at;
        };
        const Marker markers[4] = {
            {topEdgeImage(), QPoint((w - topEdgeImage().width()) / 2, edgeImageMargin)},
            {bottomEdgeImage(), QPoint((w - bottomEdgeImage().width()) / 2, h - edgeImageMargin - bottomEdgeImage().height())},
            {leftEdgeImage(), QPoint(edgeImageMargin, (h - leftEdgeImage().height()) / 2)},
            {rightEdgeImage(), QPoint(w - edgeImageMargin - rightEdgeImage().width(), (h - rightEdgeImage().height()) / 2)}};
        QImage expected = before;
        for (const Marker& marker : markers) {
            for (int y = 0; y < marker.image.height(); ++y)
                for (int x = 0; x < marker.image.width(); ++x)
                    if (qAlpha(marker.image.pixel(x, y)) == 255)
                        expected.setPixel(marker.at + QPoint(x, y), marker.image.pixel(x, y));
        }
        QVERIFY(expected != before);
        QCOMPARE(during, expected);
        shown.view->setHighlightMode(false);
        QCOMPARE(port->grab().toImage(), before);
    }

    // The wheel: a notch zooms in, a notch back zooms out to the fit, touchpad deltas
    // add up to a notch; what the view shows is written to its node.
    void wheelZoomsBySign()
    {
        ShownView shown(m_file, QSize(400, 300));
        QTRY_VERIFY(shown.view->sceneView()->hasUsableSize());
        QVERIFY(shown.settle());
        const double fit = shown.view->sceneView()->fittedScale();
        QCOMPARE(shown.scale(), fit);
        shown.wheel(60);
        QCOMPARE(shown.scale(), fit);
        shown.wheel(60);
        QVERIFY(std::fabs(shown.scale() - fit * TrueGeometryView::zoomInFactor) < 1e-9 * fit);
        shown.wheel(30);
        shown.wheel(90);
        QVERIFY(std::fabs(shown.scale() - fit * std::pow(TrueGeometryView::zoomInFactor, 2)) < 1e-9 * fit);
        QCOMPARE(savedState(*shown.view).zoomFactor, shown.scale() / shown.view->sceneView()->minViewportSide());
        shown.wheel(-120);
        shown.wheel(-120);
        QCOMPARE(shown.scale(), fit);
        QCOMPARE(savedState(*shown.view).zoomFactor, TrueGeometryViewNode::notZoomed);
    }

    // A person zooms in, drags the picture, and opens the view again on what was saved:
    // the same scale and the same scroll positions.
    void stateReturnsAfterReopening()
    {
        SavedState saved;
        double scale = 0;
        int horizontal = 0;
        int vertical = 0;
        {
            ShownView shown(m_file, QSize(400, 300));
            QTRY_VERIFY(shown.view->sceneView()->hasUsableSize());
            QVERIFY(shown.settle());
            shown.wheel(120, QPoint(300, 200));
            shown.wheel(120, QPoint(300, 200));
            shown.wheel(120, QPoint(300, 200));
            QScrollBar* bar = shown.view->sceneView()->horizontalScrollBar();
            const int before = bar->value();
            shown.drag(QPoint(390, 290), QPoint(340, 270));
            QVERIFY(bar->maximum() > 0);
            // Panning starts at the first move (391, 291): 51 pixels to the left.
            QCOMPARE(bar->value(), std::min(bar->maximum(), before + 51));
            scale = shown.scale();
            horizontal = bar->value();
            vertical = shown.view->sceneView()->verticalScrollBar()->value();
            saved = savedState(*shown.view);
            QVERIFY(saved.zoomFactor > 0);
            QCOMPARE(saved.zoomBase, 300.0);
            QVERIFY(saved.horizontal > 0);
        }
        ShownView reopened(m_file, QSize(400, 300), [&](TrueGeometryViewNode* node) {
            node->zoomFactor.setValue(saved.zoomFactor);
            node->zoomBase.setValue(saved.zoomBase);
            node->horizontalPosition.setValue(saved.horizontal);
            node->verticalPosition.setValue(saved.vertical);
            node->contentSize.setValue(saved.contentSize);
        });
        QTRY_VERIFY(reopened.view->sceneView()->hasUsableSize());
        QVERIFY(reopened.settle());
        QCOMPARE(reopened.scale(), scale);
        QCOMPARE(reopened.view->sceneView()->horizontalScrollBar()->value(), horizontal);
        QCOMPARE(reopened.view->sceneView()->verticalScrollBar()->value(), vertical);
    }

    // The export writes the followed cursor's frame with every law of the scan.
    void exportsEveryLawOfTheFrame()
    {
        ShownView shown(m_file, QSize(400, 300));
        // As the main window says which file it shows.
        shown.item.setProperty(hmi::ui::currentFileIdProperty, m_file->objectName());
        shown.widget.setParent(&shown.item);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("trueGeometry.csv"));
        QVERIFY(shown.view->exportToCsv(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Law 1")), qPrintable(text.left(800)));
        QVERIFY(text.contains(QStringLiteral("Law 7")));
        QVERIFY(!text.contains(QStringLiteral("Law 8")));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("laws:\\D*7"))), qPrintable(text.left(600)));
    }

    // Turned (orientation 1) the scene is mirrored left to right; turned back, not.
    void orientationMirrors()
    {
        ShownView shown(m_file, QSize(400, 300));
        QTRY_VERIFY(shown.view->sceneView()->hasUsableSize());
        shown.view->setOrientation(1, true);
        shown.view->updateScene(false);
        QVERIFY(shown.view->sceneView()->isMirrored());
        QVERIFY(shown.view->sceneView()->transform().m11() < 0);
        shown.view->setOrientation(0, true);
        shown.view->updateScene(false);
        QVERIFY(!shown.view->sceneView()->isMirrored());
    }
};

QTEST_MAIN(TestTrueGeometryView)
#include "tst_truegeometryview.moc"
