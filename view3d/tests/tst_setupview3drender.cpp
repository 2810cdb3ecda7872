// The set-up view on a real display over the sample recording's configuration, driven as
// the 3D layout item drives it in the Overall display: the plate, the probe on its wedge
// with its elements, the scan path's strips, the axes marker and the legend are drawn. It
// leaves tst_setupview3drender_overall.png in its build folder.

#include "view3d/elementarray.h"
#include "view3d/legend.h"
#include "view3d/partobject.h"
#include "view3d/probeassembly.h"
#include "view3d/scanaxisobject.h"
#include "view3d/setupview3dwidget.h"
#include "view3d/wedgeshape.h"
#include "view3d/tests/viewwidgettestsupport.h"

#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkAxesActor.h>
#include <vtkCellArray.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QtTest>

#include <functional>

using namespace hmi;
using hmi::view3d::SetupView3DWidget;

namespace {

using viewtest::isBackground;
using viewtest::settle;

constexpr int viewWidth = 480;
constexpr int viewHeight = 360;

QString sampleConfiguration()
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vlcfg");
}

// The settings the layout item applies in the Overall display, in its order.
void applyOverall(SetupView3DWidget& view)
{
    view.isolateProbe(QString());
    view.setPartOnly(false);
    view.setProbeDimensionsAlt(false);
    view.setScanFilter(QString(), 0);
    view.setSkipCount(1);
    view.setShowElements(true);
    view.setShowWedge(true);
    view.setShowScanArea(true);
    view.setShowScanPart4(true);
    view.setShowExitPoint(true);
    view.setShowPart(true);
    view.setPartOption(true);
    view.setViewDirection(0);
    view.setPartDetail(false);
    view.setUseLawValues(false);
    view.setShowScanAxis(true);
    view.setWireMode(false);
    view.setShowAxes(true);
    view.setShowLegend(true);
    view.setScanParameter(0);
    view.setBackgroundColor(QColor(0, 0, 102), Qt::white);
    view.setShowDimensions(true);
    view.requestRender();
}

int differing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

} // namespace

class TestSetupView3DRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::startModel();
        param::initParamSys();
    }

    void cleanupTestCase()
    {
        model::closeAllFiles();
        param::deinitParamSys();
    }

    void overallViewOfTheSample()
    {
        QVERIFY(QFile::exists(sampleConfiguration()));
        model::FileNode* file = documenttest::addFile();
        file->load(sampleConfiguration(), false);
        param::ParamSys::commitPending();

        QWidget host;
        host.resize(viewWidth, viewHeight);
        auto* view = new SetupView3DWidget(&host);
        view->setGeometry(0, 0, viewWidth, viewHeight);
        view->showFile(file->objectName());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        applyOverall(*view);
        settle();
        // Tilted as the layout item's arrow key tilts it, to see the set-up at a slant.
        view->panVertically(-50.0, false);
        view->requestRender();
        settle();
        const QImage overall = view->grabFramebuffer();
        overall.save(QStringLiteral("tst_setupview3drender_overall.png"));
        QVERIFY(!view->itemsDirty() && !view->sceneDirty() && !view->legendDirty());
        QVERIFY(!view->probeStyleDirty() && !view->cameraDirty());

        // What the pass built: the plate in the main layer, the probe on its wedge with its
        // elements in the overlay, the scan path's strips.
        QVERIFY(dynamic_cast<view3d::FlatPartObject*>(view->partObject()));
        vtkRenderer* main = view->mainRenderer();
        vtkRenderer* overlay = view->overlayRenderer();
        for (vtkActor* actor : view->partObject()->actors())
            QVERIFY(main->HasViewProp(actor));
        QVERIFY(view->probeCount() > 0);
        view3d::ProbeAssembly* probe = view->probeAt(0);
        QVERIFY(probe->wedgeShape());
        QVERIFY(!probe->wedgeShape()->actors().isEmpty());
        QVERIFY(!probe->elements()->actors().isEmpty());
        for (vtkActor* actor : probe->actors())
            QVERIFY(overlay->HasViewProp(actor));
        QVERIFY(view->scanAxis()->layout().mode != 0);
        QVERIFY(view->scanAxis()->stripCells()->GetNumberOfCells() > 0);
        QVERIFY(main->HasViewProp(view->axesActor()));

        // Drawn: a good part of the middle of the frame is not background, and the legend
        // stands in the top-right corner.
        int drawn = 0;
        for (int y = viewHeight / 4; y < 3 * viewHeight / 4; ++y)
            for (int x = viewWidth / 4; x < 3 * viewWidth / 4; ++x)
                drawn += isBackground(overall.pixel(x, y)) ? 0 : 1;
        QVERIFY2(drawn > viewWidth * viewHeight / 32, qPrintable(QString::number(drawn)));
        QVERIFY(view->legendImage());
        const QSize legendSize = view->legend()->size();
        int legendPixels = 0;
        for (int y = 0; y < legendSize.height(); ++y)
            for (int x = viewWidth - legendSize.width(); x < viewWidth; ++x)
                legendPixels += isBackground(overall.pixel(x, y)) ? 0 : 1;
        QVERIFY(legendPixels > 0);

        // Each of the plate, the probe's wedge, its elements, the scan path's strips and the
        // axes marker is in the picture: hiding it changes the frame.
        struct Piece
        {
            const char* what;
            std::function<void(bool)> show;
        };
        const QList<Piece> pieces = {
            {"plate", [&](bool on) { view->partObject()->setVisible(on); }},
            {"wedge", [&](bool on) { probe->wedgeShape()->setVisible(on); }},
            {"elements", [&](bool on) { probe->elements()->setVisible(on); }},
            {"scan strips", [&](bool on) { view->scanAxis()->vtkObjectAt(view3d::ScanAxisObject::StripPart)->SetVisibility(on); }},
            {"axes", [&](bool on) { view->setShowAxes(on); }},
        };
        for (const Piece& piece : pieces) {
            piece.show(false);
            const QImage without = view->grabFramebuffer();
            piece.show(true);
            QVERIFY2(differing(overall, without) > 0, piece.what);
        }
        QCOMPARE(differing(overall, view->grabFramebuffer()), 0);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: this test draws on the X display it
    // is given, whatever the caller's environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    TestSetupView3DRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setupview3drender.moc"
