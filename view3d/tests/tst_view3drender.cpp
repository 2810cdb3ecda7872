// The 3D view widget base on a real display: the render pass a repaint runs, a frame
// grabbed as rendered with the legend flush in its top-right corner, a render pass that
// throws, the buttons VTK does and does not see, and the camera style under mouse drags
// and the wheel. It leaves tst_view3drender.png in its build folder.

#include "view3d/camerastyle.h"
#include "view3d/legend.h"
#include "view3d/vtkview3dwidget.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QtTest>

#include <stdexcept>

using namespace hmi;
using hmi::view3d::ViewTerrainCameraStyle;
using hmi::view3d::VtkView3DWidget;

namespace {

constexpr int viewWidth = 320;
constexpr int viewHeight = 240;

// A red sphere on a dark blue background, the legend in an overlay layer; its render
// pass shows the legend and counts itself.
class SphereView : public VtkView3DWidget
{
public:
    explicit SphereView(QWidget* parent = nullptr)
        : VtkView3DWidget(parent)
    {
        auto sphere = vtkSmartPointer<vtkSphereSource>::New();
        sphere->SetRadius(1.0);
        sphere->SetThetaResolution(32);
        sphere->SetPhiResolution(32);
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputConnection(sphere->GetOutputPort());
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        actor->GetProperty()->SetColor(1.0, 0.0, 0.0);
        actor->GetProperty()->SetAmbient(1.0);
        actor->GetProperty()->SetDiffuse(0.0);
        scene->AddActor(actor);
        scene->SetBackground(0.0, 0.0, 0.4);
        scene->SetLayer(0);
        overlay->SetLayer(1);
        // The mouse moves the scene's camera, not the legend's.
        overlay->InteractiveOff();
        overlay->AddViewProp(legendActor());
        renderWindow()->SetNumberOfLayers(2);
        renderWindow()->AddRenderer(scene);
        renderWindow()->AddRenderer(overlay);
        vtkCamera* camera = scene->GetActiveCamera();
        camera->ParallelProjectionOn();
        camera->SetPosition(0.0, 0.0, 10.0);
        camera->SetParallelScale(2.0);
        legend()->addEntry(QStringLiteral("Probe"), QString());
        markLegendDirty();
    }

    void renderNow() override
    {
        ++passes;
        if (throwInPass)
            throw std::runtime_error("broken scene");
        if (legendDirty())
            refreshLegend();
        const int* size = renderWindow()->GetSize();
        placeLegend(size[0], size[1]);
        VtkView3DWidget::renderNow();
    }

    vtkSmartPointer<vtkRenderer> scene = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> overlay = vtkSmartPointer<vtkRenderer>::New();
    int passes = 0;
    bool throwInPass = false;
};

class Parent : public QWidget
{
public:
    QList<Qt::MouseButton> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.append(event->button()); }
};

// Counts one VTK event.
struct EventCounter
{
    int count = 0;
    vtkSmartPointer<vtkCallbackCommand> command = vtkSmartPointer<vtkCallbackCommand>::New();

    EventCounter(vtkObject* object, unsigned long event)
    {
        command->SetClientData(&count);
        command->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
        object->AddObserver(event, command);
    }
};

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, const QPoint& at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

bool isSphereRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40;
}

bool isBackground(QRgb p)
{
    return qRed(p) < 10 && qGreen(p) < 10 && std::abs(qBlue(p) - 102) < 10;
}

// The legend's light text on the dark background.
bool isLegendText(QRgb p)
{
    return qRed(p) > 120 && qGreen(p) > 120 && qBlue(p) > 120;
}

} // namespace

class TestView3DRender : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Parent> m_parent;
    SphereView* m_view = nullptr;

private slots:
    void init()
    {
        m_parent = std::make_unique<Parent>();
        m_parent->resize(viewWidth, viewHeight);
        m_view = new SphereView(m_parent.get());
        m_view->setGeometry(0, 0, viewWidth, viewHeight);
        m_parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
        settle();
    }

    void cleanup()
    {
        m_parent.reset();
        m_view = nullptr;
    }

    void grabShowsTheSceneAndTheLegendInItsCorner()
    {
        m_view->renderWindow()->Render();
        const QImage frame = m_view->grabFramebuffer();
        frame.save(QStringLiteral("tst_view3drender.png"));
        QCOMPARE(frame.size(), QSize(viewWidth, viewHeight));
        QVERIFY(isSphereRed(frame.pixel(viewWidth / 2, viewHeight / 2)));
        QVERIFY(isBackground(frame.pixel(3, viewHeight - 3)));
        QVERIFY(isBackground(frame.pixel(3, 3)));

        QVERIFY(m_view->legendImage());
        const QSize legend = m_view->legendImage()->size();
        const QRect corner(viewWidth - legend.width(), 0, legend.width(), legend.height());
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (isLegendText(frame.pixel(x, y)))
                    ++(corner.contains(x, y) ? inside : outside);
        QVERIFY2(inside > 20, qPrintable(QString::number(inside)));
        QCOMPARE(outside, 0);
        // Flush with the corner: text reaches into the corner's last columns' band and
        // its first rows' band.
        int right = 0;
        int top = viewHeight;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (isLegendText(frame.pixel(x, y))) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
        QVERIFY(viewWidth - 1 - right < legend.width() / 2);
        QVERIFY(top < legend.height());
        // Between the text the legend shows the scene through.
        QVERIFY(isBackground(frame.pixel(corner.left(), corner.bottom())));
    }

    // A repaint runs one pass and the pass renders once; nothing repaints on its own.
    void repaintRunsOnePass()
    {
        EventCounter renders(m_view->scene, vtkCommand::StartEvent);
        const int before = m_view->passes;
        m_view->update();
        settle();
        const int passes = m_view->passes - before;
        QCOMPARE(passes, 1);
        QCOMPARE(renders.count, 1);
        settle();
        QCOMPARE(m_view->passes - before, 1);
    }

    void flagsRequestAPass()
    {
        const int before = m_view->passes;
        m_view->markSceneDirty();
        m_view->markItemsDirty();
        m_view->markLegendDirty();
        settle();
        // The three requests come together in one repaint.
        QCOMPARE(m_view->passes - before, 1);
        QVERIFY(!m_view->legendDirty());
    }

    // Nothing may leave a paint handler: the pass's failure is logged and the last frame
    // stays.
    void aThrowingPassLeavesNoPaint()
    {
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        m_view->throwInPass = true;
        m_view->update();
        settle();
        const QByteArray text = errors.text();
        setLogLevel(LogCritical + 1);
        QVERIFY(text.contains("broken scene"));
        m_view->throwInPass = false;
        m_view->update();
        settle();
        QVERIFY(isSphereRed(m_view->grabFramebuffer().pixel(viewWidth / 2, viewHeight / 2)));
    }

    void rightButtonGoesToTheParent()
    {
        EventCounter right(m_view->interactor(), vtkCommand::RightButtonPressEvent);
        EventCounter left(m_view->interactor(), vtkCommand::LeftButtonPressEvent);
        const QPoint at(100, 100);
        sendMouse(m_view, QEvent::MouseButtonPress, Qt::RightButton, at, Qt::RightButton);
        sendMouse(m_view, QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::NoButton);
        QCOMPARE(right.count, 0);
        QCOMPARE(m_parent->presses, QList<Qt::MouseButton>{Qt::RightButton});
        sendMouse(m_view, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        sendMouse(m_view, QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton);
        QCOMPARE(left.count, 1);
        QCOMPARE(m_parent->presses.size(), 1);
    }

    void dragsTurnAndTheWheelZooms()
    {
        auto style = vtkSmartPointer<ViewTerrainCameraStyle>::New();
        style->AutoAdjustCameraClippingRangeOff();
        m_view->interactor()->SetInteractorStyle(style);
        vtkCamera* camera = m_view->scene->GetActiveCamera();
        const double azimuth = camera->GetOrientation()[1];
        sendMouse(m_view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 120), Qt::LeftButton);
        sendMouse(m_view, QEvent::MouseMove, Qt::NoButton, QPoint(160, 120), Qt::LeftButton);
        sendMouse(m_view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(160, 120), Qt::NoButton);
        const double turned = camera->GetOrientation()[1] - azimuth;
        QVERIFY2(std::abs(std::abs(turned) - 60.0 / viewWidth * 180.0) < 1.0, qPrintable(QString::number(turned)));

        const double scale = camera->GetParallelScale();
        QWheelEvent wheel(QPointF(160, 120), QPointF(m_view->mapToGlobal(QPoint(160, 120))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &wheel);
        QVERIFY(camera->GetParallelScale() < scale);
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: this test draws on the X display it
    // is given, whatever the caller's environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    TestView3DRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_view3drender.moc"
