// The preset view on a real display over the sample recording's configuration, driven as
// the 3D layout item drives it: the plan view's render pass builds the part and the scan
// path, fits the plan camera over them and shows the caption in the corner; the part
// view follows; the plan's probes are brought up to date one per pass and drawn. It leaves tst_presetview3drender_plan.png and
// tst_presetview3drender_part.png in its build folder.

#include "view3d/elementarray.h"
#include "view3d/legend.h"
#include "view3d/partobject.h"
#include "view3d/presetview3dwidget.h"
#include "view3d/probeassembly.h"
#include "view3d/scanaxisobject.h"
#include "view3d/tests/presetviewsupport.h"
#include "view3d/tests/probefilesupport.h"
#include "view3d/tests/viewwidgettestsupport.h"

#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QtTest>

using namespace hmi;
using hmi::view3d::PresetView3DWidget;

namespace {

using viewtest::isBackground;
using viewtest::settle;

constexpr int viewWidth = 400;
constexpr int viewHeight = 300;

QString sampleConfiguration()
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vlcfg");
}

// How many pixels of a square of side 2r about the display point differ between a and b.
int differingAround(const QImage& a, const QImage& b, const double display[3], int r)
{
    const int cx = int(display[0]);
    const int cy = a.height() - 1 - int(display[1]);
    int count = 0;
    for (int y = std::max(0, cy - r); y < std::min(a.height(), cy + r); ++y)
        for (int x = std::max(0, cx - r); x < std::min(a.width(), cx + r); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

} // namespace

class TestPresetView3DRender : public QObject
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

    void planAndPartViewsOfTheSample()
    {
        QVERIFY(QFile::exists(sampleConfiguration()));
        model::FileNode* file = documenttest::addFile();
        file->load(sampleConfiguration(), false);
        param::ParamSys::commitPending();

        presetviewtest::ShownView shown(file->objectName(), viewWidth, viewHeight);
        QVERIFY(shown.exposed());
        PresetView3DWidget* view = shown.view;

        presetviewtest::applyLiveSettings(*view, PresetView3DWidget::PlanView);
        settle();
        const QImage plan = view->grabFramebuffer();
        plan.save(QStringLiteral("tst_presetview3drender_plan.png"));
        QVERIFY(!view->itemsDirty() && !view->sceneDirty() && !view->legendDirty());
        QVERIFY(!view->cameraDirty());
        // The sample is encoded: its scan path is drawn on the plate.
        QVERIFY(view->scanAxis()->layout().mode != 0);
        QVERIFY(view->scanAxis()->stripCells()->GetNumberOfCells() > 0);
        // The plan camera looks down on what it was fitted to.
        vtkCamera* camera = view->cameraOf(PresetView3DWidget::PlanView);
        QVERIFY(camera->GetParallelScale() > 1.0);
        double normal[3];
        camera->GetViewPlaneNormal(normal);
        QVERIFY(qFuzzyCompare(normal[1], 1.0));
        int drawn = 0;
        for (int y = viewHeight / 4; y < 3 * viewHeight / 4; ++y)
            for (int x = viewWidth / 4; x < 3 * viewWidth / 4; ++x)
                drawn += isBackground(plan.pixel(x, y)) ? 0 : 1;
        QVERIFY2(drawn > viewWidth * viewHeight / 16, qPrintable(QString::number(drawn)));
        QCOMPARE(view->legend()->sourceTexts().first(), QString::fromLatin1(PresetView3DWidget::captions[3]));

        // The passes brought every probe up to date, and the probes are drawn on the plate.
        const QList<view3d::ProbeAssembly*> probes = view->probeAssemblies();
        QVERIFY(!probes.isEmpty());
        for (view3d::ProbeAssembly* probe : probes)
            QVERIFY(!probe->isDirty());
        vtkRenderer* planRenderer = view->rendererOf(PresetView3DWidget::PlanView);
        double bounds[6];
        probes.first()->elements()->actors().first()->GetBounds(bounds);
        planRenderer->SetWorldPoint((bounds[0] + bounds[1]) / 2.0, (bounds[2] + bounds[3]) / 2.0,
                                    (bounds[4] + bounds[5]) / 2.0, 1.0);
        planRenderer->WorldToDisplay();
        double display[3];
        planRenderer->GetDisplayPoint(display);
        for (view3d::ProbeAssembly* probe : probes)
            probe->setVisible(false);
        view->renderWindow()->Render();
        const QImage withoutProbes = view->grabFramebuffer();
        QVERIFY2(differingAround(plan, withoutProbes, display, 6) > 0,
                 qPrintable(QStringLiteral("%1, %2").arg(display[0]).arg(display[1])));
        for (view3d::ProbeAssembly* probe : probes)
            probe->setVisible(true);

        presetviewtest::applyLiveSettings(*view, PresetView3DWidget::PartView);
        settle();
        const QImage part = view->grabFramebuffer();
        part.save(QStringLiteral("tst_presetview3drender_part.png"));
        QCOMPARE(view->legend()->sourceTexts().first(), QString::fromLatin1(PresetView3DWidget::captions[2]));
        vtkCamera* partCamera = view->cameraOf(PresetView3DWidget::PartView);
        double focal[3];
        partCamera->GetFocalPoint(focal);
        double position[3];
        partCamera->GetPosition(position);
        // Straight along the part's axis.
        QVERIFY(std::abs(position[0] - focal[0]) < 1e-6 && std::abs(position[1] - focal[1]) < 1e-6);
        QVERIFY(partCamera->GetParallelScale() > 1.0);
    }

    // One pass rebuilds the first dirty assembly only; the others wait for later passes.
    void onePassRebuildsOneProbe()
    {
        const QString fileId = probefiletest::fileWithTwoProbes();

        presetviewtest::ShownView shown(fileId, viewWidth, viewHeight);
        QVERIFY(shown.exposed());
        PresetView3DWidget* view = shown.view;
        presetviewtest::applyLiveSettings(*view, PresetView3DWidget::PlanView);
        settle();
        const QList<view3d::ProbeAssembly*> probes = view->probeAssemblies();
        QCOMPARE(probes.size(), 2);
        view->setSkipCount(2);
        QVERIFY(probes.at(0)->isDirty() && probes.at(1)->isDirty());
        view->renderNow();
        QVERIFY(!probes.at(0)->isDirty());
        QVERIFY(probes.at(1)->isDirty());
        view->renderNow();
        QVERIFY(!probes.at(1)->isDirty());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: this test draws on the X display it
    // is given, whatever the caller's environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    TestPresetView3DRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_presetview3drender.moc"
