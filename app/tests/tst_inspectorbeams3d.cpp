// An inspector looks at the sample's set-up in a 3D scan view: the beams the focal laws
// fire leave the wedge, refract into the plate and run to its back wall and through the
// layers drawn for the skips, where the plate's description and Snell's law put them; the
// path's label gives its depth in millimetres; no guide of a curved part's arc stands on
// the plate; another law picked on the view's law bar is drawn instead. A left drag turns
// the camera and leaves the panes as they were, a wheel notch zooms by VTK's own step and
// the labels keep their size on the screen.

#include "wholeprogram.h"
#include "platetruth.h"

#include "app/layoutcontainerview3d.h"
#include "view3d/layoutitemmodel3d.h"
#include "view3d/probeassembly.h"
#include "view3d/scanassembly.h"
#include "view3d/scenemarkers.h"
#include "view3d/sceneobject.h"
#include "view3d/setupview3dwidget.h"

#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/probeplacementnode.h"
#include "model/document/confignode.h"
#include "model/document/filessection.h"
#include "model/state/view3dnode.h"

#include <QDrag>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWheelEvent>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkProperty.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

using namespace wholeprogram;
using hmi::app::LayoutContainerView3D;
using hmi::view3d::LayoutItemModel3D;
using hmi::view3d::SetupView3DWidget;
using sampledata::PlateSetup;
using sampledata::ScanType;

namespace {

struct ScenePoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
using Polyline = std::vector<ScenePoint>;

// The beam paths the view draws, as they lie in the scene: the path object's polylines
// through its actor's placement.
std::vector<Polyline> drawnPaths(SetupView3DWidget* view)
{
    std::vector<Polyline> paths;
    for (int p = 0; p < view->probeCount(); ++p) {
        hmi::view3d::ProbeAssembly* probe = view->probeAt(p);
        for (int s = 0; probe && s < probe->scanCount(); ++s) {
            hmi::view3d::SceneObject* object = probe->scanItem(s, hmi::view3d::ScanAssembly::PathItem);
            if (!object || !object->isVisible())
                continue;
            for (vtkActor* actor : object->actors()) {
                if (!actor->GetVisibility() || !actor->GetMapper())
                    continue;
                actor->GetMapper()->Update();
                auto* data = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInputDataObject(0, 0));
                if (!data || !data->GetLines())
                    continue;
                vtkMatrix4x4* placement = actor->GetMatrix();
                auto ids = vtkSmartPointer<vtkIdList>::New();
                vtkCellArray* lines = data->GetLines();
                lines->InitTraversal();
                while (lines->GetNextCell(ids)) {
                    Polyline line;
                    for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
                        double local[4] = {0.0, 0.0, 0.0, 1.0};
                        data->GetPoint(ids->GetId(k), local);
                        double world[4];
                        placement->MultiplyPoint(local, world);
                        line.push_back({world[0], world[1], world[2]});
                    }
                    paths.push_back(line);
                }
            }
        }
    }
    return paths;
}

// The drawn segments joined where one begins at the other's end: one path per element.
std::vector<Polyline> joined(const std::vector<Polyline>& segments)
{
    std::vector<Polyline> paths;
    for (const Polyline& segment : segments) {
        if (segment.empty())
            continue;
        const bool continues = !paths.empty() && paths.back().back().x == segment.front().x
                               && paths.back().back().y == segment.front().y && paths.back().back().z == segment.front().z;
        if (!continues)
            paths.push_back({segment.front()});
        for (size_t k = 1; k < segment.size(); ++k)
            paths.back().push_back(segment[k]);
    }
    return paths;
}

double distance(const ScenePoint& a, const ScenePoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

QString textOf(const ScenePoint& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'f', 3).arg(p.y, 0, 'f', 3).arg(p.z, 0, 'f', 3);
}

// The angle of the segment from a to b to the surface's normal (the scene's y), degrees.
double angleToNormal(const ScenePoint& a, const ScenePoint& b)
{
    const double across = std::hypot(b.x - a.x, b.z - a.z);
    return std::atan2(across, std::abs(b.y - a.y)) * 180.0 / platetruth::pi;
}

vtkCamera* sceneCamera(SetupView3DWidget* view)
{
    vtkRendererCollection* renderers = view->renderWindow()->GetRenderers();
    return renderers->GetFirstRenderer() ? renderers->GetFirstRenderer()->GetActiveCamera() : nullptr;
}

// The scales of the view's labels (the camera-facing texts), one per label.
std::vector<double> labelScales(SetupView3DWidget* view)
{
    std::vector<double> scales;
    vtkRendererCollection* renderers = view->renderWindow()->GetRenderers();
    renderers->InitTraversal();
    while (vtkRenderer* renderer = renderers->GetNextItem()) {
        vtkActorCollection* actors = renderer->GetActors();
        actors->InitTraversal();
        while (vtkActor* actor = actors->GetNextActor())
            if (actor->GetProperty()->GetSpecularPower() == hmi::view3d::labelMarker)
                scales.push_back(actor->GetScale()[0]);
    }
    return scales;
}

std::array<double, 3> positionOf(vtkCamera* camera)
{
    std::array<double, 3> p{};
    camera->GetPosition(p.data());
    return p;
}

// Where the polyline first reaches the depth (the scene's depth runs along -y), by
// straight interpolation on the segment that crosses it; nothing when it never does. The
// scene holds floats: a path that ends on the depth may end a float's step short of it.
std::optional<ScenePoint> crossingAt(const Polyline& line, double depth)
{
    constexpr double floatStep = 1e-4;
    for (size_t k = 1; k < line.size(); ++k) {
        const double a = -line[k - 1].y;
        const double b = k + 1 == line.size() && std::abs(-line[k].y - depth) < floatStep ? depth : -line[k].y;
        if ((a - depth) * (b - depth) > 0.0 || a == b)
            continue;
        const double t = (depth - a) / (b - a);
        return ScenePoint{line[k - 1].x + t * (line[k].x - line[k - 1].x), -depth,
                          line[k - 1].z + t * (line[k].z - line[k - 1].z)};
    }
    return std::nullopt;
}

double deepest(const Polyline& line)
{
    double depth = -std::numeric_limits<double>::infinity();
    for (const ScenePoint& p : line)
        depth = std::max(depth, -p.y);
    return depth;
}

} // namespace

class TestInspectorBeams3D : public WholeProgramTest
{
    Q_OBJECT

    // The pane the 3D scan view was dropped into and its frame.
    struct Shown
    {
        hmi::app::VLChildSheet* pane = nullptr;
        QPointer<LayoutContainerView3D> frame;
        SetupView3DWidget* view = nullptr;
    };

    // The drawn paths once they stay the same over a moment and differ from `before`.
    static std::vector<Polyline> settledPaths(SetupView3DWidget* view, const std::vector<Polyline>& before)
    {
        QDeadlineTimer deadline(stepTimeoutMs);
        const auto same = [](const std::vector<Polyline>& a, const std::vector<Polyline>& b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].size() != b[i].size())
                    return false;
                for (size_t k = 0; k < a[i].size(); ++k)
                    if (distance(a[i][k], b[i][k]) != 0.0)
                        return false;
            }
            return true;
        };
        std::vector<Polyline> last = joined(drawnPaths(view));
        while (!deadline.hasExpired()) {
            QTest::qWait(150);
            const std::vector<Polyline> now = joined(drawnPaths(view));
            if (same(now, last) && !now.empty() && !same(now, before))
                return now;
            last = now;
        }
        return last;
    }

    // Drops the views tree's 3D entry of the file's scan onto the first pane of the sheet
    // that takes it: a scan view of the set-up, once it draws beams.
    Shown showScanView(VorlanMainWindow* window)
    {
        Shown shown;
        auto* tree = viewsTree(window);
        QString label;
        for (QTreeWidgetItemIterator it(tree); *it && label.isEmpty(); ++it)
            if ((*it)->type() == hmi::widgets::ScanItem)
                label = (*it)->text(hmi::widgets::LabelColumn);
        // The drop names its entry by label: the 3D entry must be the first of that label.
        if (label.isEmpty() || treeEntry(tree, label)->type() != hmi::widgets::ScanItem)
            return shown;
        const auto leaves = panes(window);
        if (leaves.size() < 2)
            return shown;
        // A pane whose view has none extracted from it takes the drop without a question.
        for (hmi::app::VLChildSheet* pane : leaves) {
            if (dropFromTree(window, label, pane)) {
                shown.pane = pane;
                break;
            }
        }
        if (!shown.pane)
            return shown;
        shown.frame = qobject_cast<LayoutContainerView3D*>(shown.pane->content());
        auto* item = shown.frame ? qobject_cast<LayoutItemModel3D*>(shown.frame->item()) : nullptr;
        shown.view = item ? item->setupView() : nullptr;
        if (!shown.view)
            return shown;
        QDeadlineTimer deadline(stepTimeoutMs);
        while (drawnPaths(shown.view).empty() && !deadline.hasExpired())
            QTest::qWait(100);
        return shown;
    }

    // Where the law's elements focus on the back wall in the scene, as the plate's
    // description and the probe's heading on it put it.
    static ScenePoint focusOf(VorlanMainWindow* window, const PlateSetup& plate, const platetruth::Beam& beam)
    {
        double skew = 0.0;
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::FileNode* file = hmi::model::FilesSection::openFile(window->currentFileId());
            auto* probe = file && file->config()
                              ? dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->children().value(0))
                              : nullptr;
            skew = probe ? probe->beam()->skew.value() : 0.0;
        }
        const double heading = platetruth::radians(90.0 - skew);
        const double along = beam.exit + plate.thickness * std::tan(platetruth::radians(beam.angle));
        return ScenePoint{along * std::cos(heading), -plate.thickness, -along * std::sin(heading)};
    }

    // Whether every path the view draws meets the back wall at the focus.
    static bool drawsFocus(const std::vector<Polyline>& paths, const ScenePoint& focus, double thickness)
    {
        if (paths.empty())
            return false;
        for (const Polyline& path : paths) {
            const std::optional<ScenePoint> wall = crossingAt(path, thickness);
            if (!wall || distance(*wall, focus) >= 0.05)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // Law by law as the scan view's law bar picks them, every element's path leaves its
    // element, meets the plate's surface, and crosses the back wall where the law focuses,
    // at the law's angle from its exit point: each leg on the surface bent by Snell's law
    // between the wedge's and the part's velocities. Below, the path runs on through each
    // layer drawn for the skips and ends on the last one's bottom.
    void beamsRunIntoThePlate_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("views");
        QTest::newRow("sectorial") << QStringLiteral("sectorial") << int(ScanType::Sectorial) << 4;
        QTest::newRow("linear") << QStringLiteral("linear") << int(ScanType::Linear) << 3;
    }
    void beamsRunIntoThePlate()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        const PlateSetup plate = PlateSetup::defaults(ScanType(scanType), true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(plate);
        QCOMPARE(int(beams.size()), platetruth::lawCountOf(plate));

        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        waitForViews(window, views);
        const Shown shown = showScanView(window);
        QVERIFY(shown.view);
        QCOMPARE(shown.frame->analysisBars().size(), 1);
        hmi::app::AnalysisBar* bar = shown.frame->analysisBars().first();
        QVERIFY(bar->isEnabled());

        // What the configuration says of the probe's placement and the view of its layers:
        // the beam's heading on the plate (skew 90 along the scan axis, x) and the layers
        // drawn below the part.
        double skew = 0.0;
        int skips = 0;
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::FileNode* file = hmi::model::FilesSection::openFile(window->currentFileId());
            QVERIFY(file && file->config());
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->children().value(0));
            QVERIFY(probe);
            skew = probe->beam()->skew.value();
            skips = shown.frame->view3DNode()->settings.intValue(hmi::model::View3DMember::Skips);
        }
        // The sample's part is a plate: the guide of a curved part's arc has no place on it.
        for (int p = 0; p < shown.view->probeCount(); ++p)
            QVERIFY(!shown.view->probeAt(p)->vtkObjectAt(hmi::view3d::ProbeAssembly::ArcGuideProp)->GetVisibility());
        const double heading = platetruth::radians(90.0 - skew);
        // The scene's y is up; along the plate, the beam heads this way from the probe's
        // position, which stands at the scene's origin in the recording's first frame.
        const auto onPlate = [heading](double along, double depth) {
            return ScenePoint{along * std::cos(heading), -depth, -along * std::sin(heading)};
        };
        const double wedgeVelocity = plate.inContact() ? plate.partVelocity() : plate.wedgeVelocity;
        const double t = plate.thickness;
        const double bottom = t * (skips + 1);
        QVERIFY(skips >= 1);

        std::vector<Polyline> before;
        for (int law = 0; law < int(beams.size()); ++law) {
            const platetruth::Beam& beam = beams[size_t(law)];
            if (law > 0)
                typeInto(bar, law + int(bar->spinBox()->minimum()));
            const std::vector<Polyline> paths = settledPaths(shown.view, before);
            QVERIFY2(!paths.empty(), qPrintable(QStringLiteral("law %1 draws no path").arg(law)));
            // A law's elements focus on the back wall on the law's own ray.
            const ScenePoint focus = onPlate(beam.exit + t * std::tan(platetruth::radians(beam.angle)), t);
            for (const Polyline& path : paths) {
                const std::optional<ScenePoint> entry = crossingAt(path, 0.0);
                QVERIFY2(entry, qPrintable(QStringLiteral("law %1: a path never reaches the part").arg(law)));
                const std::optional<ScenePoint> wall = crossingAt(path, t);
                QVERIFY2(wall && distance(*wall, focus) < 0.05,
                         qPrintable(QStringLiteral("law %1 (%2 deg): the back wall is met at %3, not at %4")
                                        .arg(law).arg(beam.angle)
                                        .arg(wall ? textOf(*wall) : QStringLiteral("no point"), textOf(focus))));
                // Snell's law where the element's leg meets the surface (in contact the
                // element sits on it: nothing bends).
                const ScenePoint element = path.front();
                if (element.y > 0.5) {
                    const double incidence = platetruth::radians(angleToNormal(element, *entry));
                    const double refraction = platetruth::radians(angleToNormal(*entry, *wall));
                    QVERIFY2(std::abs(std::sin(incidence) / wedgeVelocity - std::sin(refraction) / plate.partVelocity())
                                 < 1e-3 / plate.partVelocity(),
                             qPrintable(QStringLiteral("law %1: %2 deg in the wedge, %3 deg in the part")
                                            .arg(law).arg(incidence * 180.0 / platetruth::pi)
                                            .arg(refraction * 180.0 / platetruth::pi)));
                }
                // On through each layer along the same line, to the last layer's bottom.
                for (int layer = 2; layer <= skips + 1; ++layer) {
                    const ScenePoint expected{entry->x + layer * (wall->x - entry->x), -layer * t,
                                              entry->z + layer * (wall->z - entry->z)};
                    const std::optional<ScenePoint> crossing = crossingAt(path, layer * t);
                    QVERIFY2(crossing && distance(*crossing, expected) < 0.05,
                             qPrintable(QStringLiteral("law %1: layer %2 is crossed at %3, not at %4")
                                            .arg(law).arg(layer)
                                            .arg(crossing ? textOf(*crossing) : QStringLiteral("no point"),
                                                 textOf(expected))));
                }
                QVERIFY2(std::abs(deepest(path) - bottom) < 0.05,
                         qPrintable(QStringLiteral("law %1: the path ends %2 deep, the layers %3")
                                        .arg(law).arg(deepest(path)).arg(bottom)));
            }
            if (law == 0) {
                keepPicture(shown.frame->item()->grabImage().toImage(), run + QStringLiteral("-law0"));
                // The label at the selected path's end gives its depth in the view's unit.
                hmi::view3d::ScanAssembly* scan = shown.view->probeAt(0)->scanAt(0);
                QVERIFY(scan);
                const QString label = scan->dimensionSet()->entryText(1);
                const QRegularExpressionMatch reading =
                    QRegularExpression(QStringLiteral("^Path ([0-9.]+)  Depth ([0-9.]+)$")).match(label);
                QVERIFY2(reading.hasMatch(), qPrintable(label));
                QVERIFY2(std::abs(reading.captured(2).toDouble() - bottom) < 0.051, qPrintable(label));
            }
            before = paths;
        }
    }

    // A left drag in the 3D view of a sheet of several panes turns its camera and leaves
    // every pane's item where it was; no drag of the pane's item starts. After the
    // release, a move with no button held turns nothing.
    void leftDragTurnsTheCameraOnly()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        waitForViews(window, 4);
        const Shown shown = showScanView(window);
        QVERIFY(shown.view);
        QList<QPointer<QObject>> contents;
        for (hmi::app::VLChildSheet* pane : panes(window))
            contents << QPointer<QObject>(pane->content());
        QVERIFY(contents.size() >= 2);
        vtkCamera* camera = sceneCamera(shown.view);
        QVERIFY(camera);
        const std::array<double, 3> before = positionOf(camera);

        // A drag of the pane's item would hold the drag loop until the pointer is let go:
        // seen, it is called off.
        bool dragStarted = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (hmi::app::VLChildSheet* pane : panes(window))
                if (pane->findChild<QDrag*>()) {
                    dragStarted = true;
                    QDrag::cancel();
                }
        });
        watch.start(200);
        QWidget* widget = shown.view;
        const QPoint from = widget->rect().center();
        drag(widget, from, from + QPoint(widget->width() / 4, 0));
        const std::array<double, 3> turned = positionOf(camera);
        QVERIFY2(turned != before, "the camera did not turn");
        QList<QPointer<QObject>> after;
        for (hmi::app::VLChildSheet* pane : panes(window))
            after << QPointer<QObject>(pane->content());
        QCOMPARE(after, contents);

        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + QPoint(-step * 20, step * 10);
            QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &move);
        }
        QTest::qWait(100);
        watch.stop();
        QVERIFY2(positionOf(camera) == turned, "the camera turns with no button held");
        QVERIFY(!dragStarted);
        keepPicture(shown.frame->item()->grabImage().toImage(), QStringLiteral("turned"));
        // For a look at the beams from the side: a quarter turn in all, closer in.
        drag(widget, from, from + QPoint(widget->width() / 4, 0));
        for (int notch = 0; notch < 4; ++notch) {
            QWheelEvent wheel(QPointF(from), QPointF(widget->mapToGlobal(from)), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(widget, &wheel);
        }
        QTest::qWait(300);
        keepPicture(shown.frame->item()->grabImage().toImage(), QStringLiteral("side"));
    }

    // One wheel notch zooms the view as far as one notch of VTK's own camera style, either
    // way, and the labels keep their size on the screen.
    void wheelNotchZoomsByVtksStep()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        waitForViews(window, 4);
        const Shown shown = showScanView(window);
        QVERIFY(shown.view);
        vtkCamera* camera = sceneCamera(shown.view);
        QVERIFY(camera && camera->GetParallelProjection());

        // VTK's own step: its trackball style's notch on a camera of its own.
        auto reference = vtkSmartPointer<vtkRenderer>::New();
        auto referenceWindow = vtkSmartPointer<vtkRenderWindow>::New();
        referenceWindow->SetOffScreenRendering(1);
        referenceWindow->AddRenderer(reference);
        auto interactor = vtkSmartPointer<vtkRenderWindowInteractor>::New();
        interactor->SetRenderWindow(referenceWindow);
        auto vtkStyle = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
        interactor->SetInteractorStyle(vtkStyle);
        reference->GetActiveCamera()->ParallelProjectionOn();
        reference->GetActiveCamera()->SetParallelScale(10.0);
        interactor->SetEventInformation(10, 10);
        interactor->InvokeEvent(vtkCommand::MouseWheelForwardEvent, nullptr);
        const double vtkStep = 10.0 / reference->GetActiveCamera()->GetParallelScale();
        QVERIFY(vtkStep > 1.0);

        QWidget* widget = shown.view;
        const QPoint middle = widget->rect().center();
        std::vector<double> labels = labelScales(shown.view);
        for (const int delta : {120, -120}) {
            const double scale = camera->GetParallelScale();
            QWheelEvent notch(QPointF(middle), QPointF(widget->mapToGlobal(middle)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(widget, &notch);
            QTest::qWait(100);
            const double zoom = scale / camera->GetParallelScale();
            const double expected = delta > 0 ? vtkStep : 1.0 / vtkStep;
            QVERIFY2(std::abs(zoom - expected) < 1e-6,
                     qPrintable(QStringLiteral("a notch zooms by %1, VTK's by %2").arg(zoom).arg(expected)));
            // The labels keep their size on the screen: they grow in the scene as the view
            // takes more of it in, and shrink as it closes in.
            QTRY_VERIFY(!labels.empty() && labelScales(shown.view).size() == labels.size());
            QTRY_VERIFY2(std::abs(labelScales(shown.view).front() * zoom - labels.front()) < 1e-6 * labels.front(),
                         qPrintable(QStringLiteral("a label scaled %1 after the notch, %2 before")
                                        .arg(labelScales(shown.view).front()).arg(labels.front())));
            labels = labelScales(shown.view);
        }
    }

    // The law bar's three controls move one another and the drawn beam: the spin box's
    // up arrow, a step of the slider from the keyboard, the play button's replay. After
    // each, the spin box and the slider show the same law and the view draws that law's
    // beam, where the plate's description puts it.
    void lawBarControlsMoveTogether_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("spin box's up arrow") << QStringLiteral("arrow");
        QTest::newRow("slider step") << QStringLiteral("slider");
        QTest::newRow("play") << QStringLiteral("play");
    }
    void lawBarControlsMoveTogether()
    {
        QFETCH(QString, control);
        const PlateSetup plate = PlateSetup::defaults(ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(plate);
        QVERIFY(beams.size() >= 3);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        waitForViews(window, 4);
        const Shown shown = showScanView(window);
        QVERIFY(shown.view);
        QCOMPARE(shown.frame->analysisBars().size(), 1);
        hmi::app::AnalysisBar* bar = shown.frame->analysisBars().first();
        QDoubleSpinBox* box = bar->spinBox();
        QSlider* slider = bar->slider();
        const int first = int(box->minimum());
        QCOMPARE(slider->minimum(), first);
        QCOMPARE(int(box->value()), first);
        const std::vector<Polyline> before = settledPaths(shown.view, {});
        QVERIFY(drawsFocus(before, focusOf(window, plate, beams.front()), plate.thickness));

        if (control == QLatin1String("arrow")) {
            QStyleOptionSpinBox option;
            option.initFrom(box);
            option.rect = box->rect();
            option.subControls = QStyle::SC_All;
            option.buttonSymbols = box->buttonSymbols();
            option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            option.frame = box->hasFrame();
            const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
            QVERIFY(!up.isEmpty());
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, up.center());
        } else if (control == QLatin1String("slider")) {
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        } else {
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(slider->value() != first, stepTimeoutMs);
            QTest::mouseClick(bar->playButton(), Qt::LeftButton);
            QCOMPARE(bar->timerId(), int(hmi::app::AnalysisBar::noTimer));
        }
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(slider->value() != first || int(box->value()) != first, stepTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(box->value()), slider->value(), stepTimeoutMs);
        const int law = slider->value() - first;
        QVERIFY2(law > 0 && law < int(beams.size()), qPrintable(QString::number(law)));
        const std::vector<Polyline> after = settledPaths(shown.view, before);
        keepPicture(shown.frame->item()->grabImage().toImage(), QStringLiteral("law-bar-%1").arg(control));
        QVERIFY2(drawsFocus(after, focusOf(window, plate, beams[size_t(law)]), plate.thickness),
                 qPrintable(QStringLiteral("the bar shows law %1, the view draws another").arg(law)));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorBeams3D)
#include "tst_inspectorbeams3d.moc"
