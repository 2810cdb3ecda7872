// The true-geometry view on the sample recording's sectorial scan, offscreen: its beams
// laid out from the scan's laws, the outline and labels over them, and what a person
// does with it: the wheel zooms (by its sign, touchpad deltas adding up), a drag pans,
// and a view opened on the saved state comes back where the first one was left.

#include "views2d/beamimageitem.h"
#include "views2d/sceneoverlays.h"
#include "views2d/truegeometryview.h"

#include "model/config/overlayoutline.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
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
            samples = scan->samplePoints().value();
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
                QVERIFY2(std::abs(index - (k * samples + qRound(share * samples))) <= 1, qPrintable(QString::number(index)));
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
