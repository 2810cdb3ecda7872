// The true-geometry view's scene view offscreen: fitting, zoom steps, the saved zoom
// restored exactly, mirroring, resizing, the foreground pass; its scroll-bar adapter and
// the wheel's zoom steps.

#include "views2d/beamsceneview.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace hmi::views2d;

namespace {

// Notes how the view paints its foreground.
struct ForegroundRecorder : SceneForeground
{
    void drawSceneForeground(QPainter* painter) override
    {
        ++calls;
        worldMatrixEnabled = painter->worldMatrixEnabled();
    }
    int calls = 0;
    bool worldMatrixEnabled = true;
};

// A 200 x 100 scene in a 400 x 300 viewport, fitted.
struct Shown
{
    Shown()
    {
        scene.setSceneRect(0, 0, 200, 100);
        scene.addRect(0, 0, 200, 100);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.fitToScene();
    }
    double scale() const { return view.transform().m11(); }

    ForegroundRecorder foreground;
    QGraphicsScene scene;
    BeamSceneView view{&foreground, &scene};
};

} // namespace

class TestBeamSceneView : public QObject
{
    Q_OBJECT

private slots:
    void settings()
    {
        Shown shown;
        BeamSceneView& view = shown.view;
        QCOMPARE(view.objectName(), QStringLiteral("beamSceneView"));
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(view.viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(view.frameShape(), QFrame::NoFrame);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.minViewportSide(), 300.0);
        QVERIFY(view.hasUsableSize());
        // Fitted: the scene's width fills the viewport (fitInView keeps a 2-pixel margin).
        QCOMPARE(view.fittedScale(), 396.0 / 200.0);
        QVERIFY(!view.isZoomedByUser());
        QCOMPARE(view.zoomFactor(), -1.0);
    }

    // Steps from the fit (scale 1.98): never below the fit, not beyond the step limit.
    void zoomSteps_data()
    {
        QTest::addColumn<QVector<double>>("steps");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("zoomed");
        const double fit = 396.0 / 200.0;
        QTest::newRow("in") << QVector<double>{1.25} << fit * 1.25 << true;
        QTest::newRow("in twice") << QVector<double>{1.25, 1.25} << fit * 1.25 * 1.25 << true;
        QTest::newRow("out from the fit") << QVector<double>{0.8} << fit << false;
        QTest::newRow("out past the fit lands on it") << QVector<double>{1.25, 0.5} << fit << false;
        QTest::newRow("out onto the fit") << QVector<double>{1.25, 0.8} << fit << false;
        QTest::newRow("beyond the step limit") << QVector<double>{1000.0} << fit << false;
        QTest::newRow("negative mirrors no further") << QVector<double>{-0.5} << fit << false;
    }
    void zoomSteps()
    {
        QFETCH(QVector<double>, steps);
        QFETCH(double, scale);
        QFETCH(bool, zoomed);
        Shown shown;
        QSignalSpy changed(&shown.view, &BeamSceneView::transformChanged);
        for (double step : steps)
            shown.view.zoomBy(step);
        QVERIFY(std::fabs(shown.scale() - scale) < 1e-12);
        QCOMPARE(shown.view.isZoomedByUser(), zoomed);
        QCOMPARE(shown.view.zoomFactor(), zoomed ? scale / 300.0 : -1.0);
        if (steps != QVector<double>{1000.0})
            QCOMPARE(changed.count(), steps.size());
    }

    // What is saved comes back exactly, on this viewport and on one of another size
    // (saved with its base); an unzoomed save leaves the fit.
    void savedZoomReturns()
    {
        Shown shown;
        shown.view.zoomBy(1.5);
        shown.view.zoomBy(1.5);
        const double scale = shown.scale();
        const double factor = shown.view.zoomFactor();
        const double base = shown.view.minViewportSide();
        shown.view.fitToScene();
        shown.view.setZoom(factor, base);
        QCOMPARE(shown.scale(), scale);
        QVERIFY(shown.view.isZoomedByUser());

        Shown other;
        other.view.resize(500, 500);
        QTRY_COMPARE(other.view.minViewportSide(), 500.0);
        other.view.setZoom(factor, base);
        QCOMPARE(other.scale(), scale);
        other.view.setZoom(factor, -1.0);
        QCOMPARE(other.scale(), factor * 500.0);

        const double fit = other.view.fittedScale();
        other.view.fitToScene();
        other.view.setZoom(-1.0, base);
        QCOMPARE(other.scale(), fit);
        // A factor below the fit refits.
        other.view.setZoom(0.1 * fit / 500.0, -1.0);
        QCOMPARE(other.scale(), fit);
        QVERIFY(!other.view.isZoomedByUser());
    }

    // Mirroring turns the scene left to right; twice gives the transform back. A
    // mirrored fit is still the fit, and a zoom saved mirrored comes back mirrored.
    void mirroring()
    {
        Shown shown;
        const QTransform start = shown.view.transform();
        QSignalSpy changed(&shown.view, &BeamSceneView::transformChanged);
        shown.view.setMirrored(true);
        QCOMPARE(shown.scale(), -start.m11());
        QVERIFY(!shown.view.isZoomedByUser());
        shown.view.setMirrored(true);
        QCOMPARE(changed.count(), 1);
        shown.view.zoomBy(2.0);
        const double factor = shown.view.zoomFactor();
        QCOMPARE(factor, 2.0 * start.m11() / 300.0);
        shown.view.setZoom(factor, 300.0);
        QCOMPARE(shown.scale(), -2.0 * start.m11());
        shown.view.zoomBy(0.1);
        shown.view.setMirrored(false);
        QCOMPARE(shown.view.transform(), start);
    }

    // A resize refits a fitted view, keeps a user's zoom, and refits that too once the
    // scene no longer overfills the viewport; a tiny viewport is left alone.
    void resizing()
    {
        Shown shown;
        QSignalSpy changed(&shown.view, &BeamSceneView::transformChanged);
        shown.view.resize(600, 300);
        QTRY_VERIFY(changed.count() >= 1);
        QCOMPARE(shown.scale(), 296.0 / 100.0);
        shown.view.zoomBy(2.0);
        const double zoomed = shown.scale();
        shown.view.resize(620, 320);
        QTRY_COMPARE(shown.view.viewport()->width(), 620);
        QCOMPARE(shown.scale(), zoomed);
        shown.view.zoomBy(1.0 / 1.5);
        shown.view.resize(2000, 1500);
        QTRY_COMPARE(shown.view.viewport()->width(), 2000);
        QCOMPARE(shown.scale(), 1996.0 / 200.0);
        const double fit = shown.scale();
        changed.clear();
        shown.view.resize(25, 25);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(shown.scale(), fit);
        QVERIFY(!shown.view.hasUsableSize());
    }

    void foregroundInViewportPixels()
    {
        Shown shown;
        shown.view.grab();
        QVERIFY(shown.foreground.calls >= 1);
        QVERIFY(!shown.foreground.worldMatrixEnabled);
    }

    // Range 0..100 with a page of 20: positions over 120.
    void scrollBarFractions()
    {
        QScrollBar bar(Qt::Horizontal);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        ScrollBarAdapter adapter(&bar);
        bar.setValue(30);
        QCOMPARE(adapter.position(), 0.25);
        adapter.setPosition(0.0);
        QCOMPARE(bar.value(), 30);
        adapter.setPosition(0.5);
        QCOMPARE(bar.value(), 60);
        adapter.setPosition(1.0);
        QCOMPARE(bar.value(), 100);
        // value + delta truncated toward zero.
        adapter.scrollBy(-2.7);
        QCOMPARE(bar.value(), 97);
        adapter.scrollBy(0.9);
        QCOMPARE(bar.value(), 97);
        bar.setRange(10, 10);
        bar.setPageStep(0);
        QCOMPARE(adapter.position(), 0.0);
    }

    // Zoom steps of wheel deltas in turn.
    void wheelSteps_data()
    {
        QTest::addColumn<QVector<int>>("deltas");
        QTest::addColumn<QVector<int>>("steps");
        QTest::newRow("a notch up") << QVector<int>{120} << QVector<int>{1};
        QTest::newRow("a notch down") << QVector<int>{-120} << QVector<int>{-1};
        QTest::newRow("short of a notch up") << QVector<int>{119} << QVector<int>{0};
        QTest::newRow("a touchpad up") << QVector<int>{40, 40, 40, 40} << QVector<int>{0, 0, 1, 0};
        QTest::newRow("a touchpad down") << QVector<int>{-60, -60, -1} << QVector<int>{0, -1, 0};
        QTest::newRow("a turn back drops the rest") << QVector<int>{100, -30, 100} << QVector<int>{0, 0, 0};
        QTest::newRow("two notches at once") << QVector<int>{240, -360} << QVector<int>{2, -3};
        QTest::newRow("the largest deltas") << QVector<int>{INT_MAX, INT_MAX} << QVector<int>{INT_MAX / 120, INT_MAX / 120};
    }
    void wheelSteps()
    {
        QFETCH(QVector<int>, deltas);
        QFETCH(QVector<int>, steps);
        WheelZoomSteps wheel;
        QVector<int> actual;
        for (int delta : deltas)
            actual << wheel.add(delta);
        QCOMPARE(actual, steps);
    }
};

QTEST_MAIN(TestBeamSceneView)
#include "tst_beamsceneview.moc"
