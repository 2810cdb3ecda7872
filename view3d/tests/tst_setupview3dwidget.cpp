// The set-up 3D view on a real display: its two layered renderers and what each holds,
// the file it binds to, probes added and taken down, the display options and the renders
// they ask for, the render pass's rebuilds (probe list, part, scan filter, isolation), wire
// mode, background recolouring, the camera set-up and moves, a file closed under the view,
// and the whole set-up of the sample configuration rendered into
// tst_setupview3dwidget_overall.png in the build folder.

#include "view3d/camerastyle.h"
#include "view3d/elementarray.h"
#include "view3d/legend.h"
#include "view3d/partobject.h"
#include "view3d/probeassembly.h"
#include "view3d/scanassembly.h"
#include "view3d/scanaxisobject.h"
#include "view3d/scenemarkers.h"
#include "view3d/setupview3dwidget.h"
#include "view3d/wedgeshape.h"
#include "view3d/tests/probefilesupport.h"
#include "view3d/tests/viewwidgettestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scannode.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/document/rootsection.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/statemodeltypes.h"
#include "model/state/view3dnode.h"
#include "model/document/fileworkernode.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkAssemblyNode.h>
#include <vtkAssemblyPath.h>
#include <vtkAxesActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QApplication>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace hmi;
using namespace hmi::model;
using hmi::view3d::ProbeAssembly;
using hmi::view3d::SetupView3DWidget;

namespace {

using View = SetupView3DWidget;
using viewtest::renderersIn;
using viewtest::rendererHoldsAll;
using viewtest::rendererHoldsAny;
using viewtest::settle;

// The host's size in pixels. ShownView gives the view the same rectangle from (0, 0), so the view
// covers its host completely.
constexpr int viewWidth = 400;
constexpr int viewHeight = 300;

// Lists the renderer's top-level props only; an assembly is one entry and is not opened. The order
// is the order of adding, which the tests comparing the overlay with "legend, then title" depend
// on. The pointers are borrowed from the renderer and hold no reference.
QList<vtkProp*> propsOf(vtkRenderer* renderer)
{
    QList<vtkProp*> list;
    vtkPropCollection* props = renderer->GetViewProps();
    // A local iterator instead of the collection's own cursor, so another walk over the same props
    // cannot disturb this one.
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it))
        list.append(prop);
    return list;
}

// The props at the ends of the assembly paths of the renderer's actors.
QList<vtkActor*> pathEndsOf(vtkRenderer* renderer)
{
    QList<vtkActor*> list;
    for (vtkProp* prop : propsOf(renderer)) {
        // Props that are not a vtkActor, such as 2D actors and a vtkAxesActor, give null here and
        // are passed over. Callers that check surface representation therefore see 3D actors only.
        auto* actor = vtkActor::SafeDownCast(prop);
        if (!actor)
            continue;
        // The traversal has to be started anew for each actor, since GetNextPath goes on from
        // wherever the last walk stopped. A plain actor yields one path whose last node is the
        // actor itself, so it lands in the list too.
        actor->InitPathTraversal();
        while (vtkAssemblyPath* path = actor->GetNextPath())
            if (auto* end = vtkActor::SafeDownCast(path->GetLastNode()->GetViewProp()))
                list.append(end);
    }
    return list;
}

// A cube actor carrying a specular power, for the marker rules.
vtkSmartPointer<vtkActor> markedActor(double power)
{
    // Mapper and source are local, yet outlive the function: the actor holds the mapper, and the
    // connection to the output port holds the cube source.
    auto cube = vtkSmartPointer<vtkCubeSource>::New();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(cube->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    // Specular power serves as a tag here. The view and isWireframeExempt compare it with the
    // marker constants to decide how an actor is treated, so the number matters for its identity
    // rather than for shininess.
    actor->GetProperty()->SetSpecularPower(power);
    return actor;
}

// The view inside a shown host, as the layout item holds it.
struct ShownView
{
    // Owns the view: as the widget's parent it deletes it when the struct goes out of scope. For
    // that reason view is a plain pointer, and ending a block is enough to destroy a shown view.
    QWidget host;
    View* view = nullptr;

    ShownView()
    {
        // Sizes are set before show(), so that the first frame is already drawn at the final size.
        host.resize(viewWidth, viewHeight);
        view = new View(&host);
        view->setGeometry(0, 0, viewWidth, viewHeight);
        host.show();
    }
    bool exposed()
    {
        // The answer is kept before the events settle and returned afterwards. Settling lets the
        // first render pass run, and tests that look for cleared dirty marks right after exposed()
        // depend on it. A false result means the window never came up, and the tests stop there.
        const bool shown = QTest::qWaitForWindowExposed(&host);
        settle();
        return shown;
    }
};

// How many frames the window renders while fn runs and the events settle.
int rendersDuring(View& view, const std::function<void()>& fn)
{
    // Counts by observing the window's EndEvent, which comes at the end of each Render call, so a
    // frame is counted whoever asked for it.
    int frames = 0;
    auto counter = vtkSmartPointer<vtkCallbackCommand>::New();
    // The callback writes through this pointer into a local variable, so the observer must be
    // removed before the function returns.
    counter->SetClientData(&frames);
    counter->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
    const unsigned long tag = view.renderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    // Renders done inside fn count as well as those it only asks for, which run while the events
    // settle. With an empty fn the result is the number of renders that were already pending.
    fn();
    settle();
    view.renderWindow()->RemoveObserver(tag);
    return frames;
}

// Takes the tree lock itself for the lookup, also when the caller already holds one, as
// fileWithScan and setAxes do. The id must belong to an open file. The node is returned after this
// lock has ended, so it stays usable only while the file stays open.
ConfigNode* configOf(const QString& fileId)
{
    param::ParamSysLocker locker;
    return FilesSection::openFile(fileId)->config();
}

// Two probes and a scan named after the first, which uses the second as its second probe
// when second is set.
QString fileWithScan(QStringList* names, QString* scanName, bool second)
{
    // names is filled here and read again below for the scan's references, so callers must pass a
    // real list and not null.
    const QString fileId = probefiletest::fileWithTwoProbes(names);
    {
        param::ParamSysLocker locker(false);
        // The scan is written inside the locker's block and committed after the block has closed.
        // The other helpers that change the tree keep the same order.
        ScanNode* scan = commonscantest::addCommonScan(configOf(fileId), 0);
        scan->probeRef().setChildName(names->at(0));
        // With second false both references name the same probe, so the scan belongs to one probe.
        // With names A and B the pair is (A, A) or, with second true, (A, B).
        scan->secondProbeRef().setChildName(second ? names->at(1) : names->at(0));
        *scanName = scan->entry()->objectName();
    }
    // Commits what was written above, so that the caller gets a file whose scan is complete before
    // any view reads it.
    param::ParamSys::commitPending();
    return fileId;
}

// Sets start and length of both encoder axes in one locked step with one commit. An axis reaches
// to start + length, so 20 and 280 describe an axis ending at 300.
void setAxes(const QString& fileId, double scanStart, double scanLength, double indexStart, double indexLength)
{
    {
        param::ParamSysLocker locker(false);
        EncoderSetupNode* encoder = configOf(fileId)->encoderSetup();
        encoder->scanAxis()->start()->setValue(scanStart);
        encoder->scanAxis()->length()->setValue(scanLength);
        encoder->indexAxis()->start()->setValue(indexStart);
        encoder->indexAxis()->length()->setValue(indexLength);
    }
    param::ParamSys::commitPending();
}

// Takes the file out of the open files and commits the removal. From then on the id names no open
// file, which is the state the closed-file tests need; pointers to the file's nodes must not be
// used after it.
void closeFile(const QString& fileId)
{
    {
        param::ParamSysLocker locker(false);
        FilesSection::instance()->removeElement(FilesSection::openFile(fileId));
    }
    param::ParamSys::commitPending();
}

// The angle in degrees from the scalar product, between 0 and 180 whatever the vectors' lengths:
// (0, 1, 0) and (0, 0, -1) give cosine 0 and so 90. Neither vector may be zero, because the
// quotient is then NaN, which the clamp turns into 1 and the angle into 0.
double angleBetween(const double a[3], const double b[3])
{
    const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2])
                          / std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
    // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos gives
    // NaN; the clamp keeps it in range.
    return std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180.0 / M_PI;
}

// Compares component by component with an absolute, inclusive tolerance. The length of b decides
// how many values are read, so a must point to at least that many.
bool near(const double* a, std::initializer_list<double> b, double tolerance = 1e-9)
{
    int i = 0;
    // Written so that NaN is never near anything.
    for (double value : b)
        if (!(std::abs(a[i++] - value) <= tolerance))
            return false;
    return true;
}

// What the 3D layout item reads of a 3D view's settings for the set-up view. The members
// the settings name no action for stand in for the further settings: the display mode
// for the view direction, the window mode for the scan parameter, the window edges for the
// fourth probe switch, the beam fan for the law values, the profiles for the part detail.
struct AppliedSettings
{
    // The display mode: 3 filters by scan and law, 5 uses the alternative probe dimensions, and 5
    // and 6 both clear the filter. applySettings leaves the filter alone for other values.
    int type = 0;
    QString scan;
    int law = 0;
    int skips = 0;
    // The wanted state of the switches that a display mode may not offer. Each pairs with the
    // member of the same name ending in On.
    bool elements = false, wedge = false, scanArea = false, part4 = false, exitPoint = false, part = false;
    // Whether the setting is available. When one is false, applySettings does not call the
    // matching setter, so the view keeps the state it had instead of being switched off.
    bool elementsOn = true, wedgeOn = true, scanAreaOn = true, part4On = true, exitPointOn = true, partOn = true;
    // Switches handed to the view in every case, without a matching availability flag.
    bool curvedPart = false, profiles = false, beamFan = false, scanAxis = false, wire = false, axes = false,
         dimensions = false;
    int displayMode = 0, windowMode = 0;
};

// Copies everything into plain values under one lock, so the result is one consistent state and
// needs no further access to the tree.
AppliedSettings readSettings(const View3DSettings& settings)
{
    using M = View3DMember;
    param::ParamSysLocker locker;
    AppliedSettings a;
    // Settings come as int; assigned to the bool members below, 0 becomes false and anything else
    // true.
    const auto value = [&](M member) { return settings.intValue(member); };
    const auto offered = [&](M member) { return settings.isAvailable(member); };
    a.type = value(M::ViewType);
    a.scan = settings.scan()->value();
    a.law = value(M::LawIndex);
    a.skips = value(M::Skips);
    // The comma joins two assignments in one statement, which keeps each value beside its
    // availability.
    a.elements = value(M::ShowElements), a.elementsOn = offered(M::ShowElements);
    a.wedge = value(M::ShowWedge), a.wedgeOn = offered(M::ShowWedge);
    a.scanArea = value(M::ShowScanArea), a.scanAreaOn = offered(M::ShowScanArea);
    a.part4 = value(M::WindowEdges), a.part4On = offered(M::WindowEdges);
    a.exitPoint = value(M::ShowExitPoint), a.exitPointOn = offered(M::ShowExitPoint);
    a.part = value(M::ShowPart), a.partOn = offered(M::ShowPart);
    // Value and availability are joined here instead of being stored apart: an unavailable option
    // reaches the view as false, whereas an unavailable switch above is not passed on at all.
    a.curvedPart = value(M::CurvedPart) && offered(M::CurvedPart);
    a.profiles = value(M::Profiles);
    a.beamFan = value(M::BeamFan);
    a.scanAxis = value(M::ShowScanAxis);
    a.wire = value(M::WireMode);
    a.axes = value(M::ShowAxis);
    a.dimensions = value(M::ShowDim);
    a.displayMode = value(M::DisplayMode);
    a.windowMode = value(M::WindowMode);
    return a;
}

// The settings applied in the layout item's order, after the tree lock is released.
void applySettings(View& view, const AppliedSettings& a, bool modeChanged)
{
    // Isolation and the part-only state belong to the mode being left, so they end before the new
    // filter and switches arrive. Isolating the empty name does nothing when no probe is isolated.
    if (modeChanged) {
        view.isolateProbe(QString());
        view.setPartOnly(false);
    }
    // Marks the probe style even when the value is unchanged, so applying the same settings twice
    // still restyles the probes.
    view.setProbeDimensionsAlt(a.type == 5);
    if (a.type == 3)
        view.setScanFilter(a.scan, a.law);
    else if (a.type == 5 || a.type == 6)
        view.setScanFilter(QString(), 0);
    // A changed number marks the items and every probe dirty; the same number again marks nothing.
    view.setSkipCount(a.skips);
    // A switch the mode does not offer is left as the view has it. The five that follow go by the
    // same rule.
    if (a.elementsOn)
        view.setShowElements(a.elements);
    if (a.wedgeOn)
        view.setShowWedge(a.wedge);
    if (a.scanAreaOn)
        view.setShowScanArea(a.scanArea);
    if (a.part4On)
        view.setShowScanPart4(a.part4);
    if (a.exitPointOn)
        view.setShowExitPoint(a.exitPoint);
    if (a.partOn)
        view.setShowPart(a.part);
    // From here on each option is set without a condition.
    view.setPartOption(a.curvedPart);
    view.setViewDirection(a.displayMode);
    // The detail is drawn only together with the part: profiles on with the part off gives false.
    view.setPartDetail(a.profiles && a.part);
    view.setUseLawValues(a.beamFan);
    view.setShowScanAxis(a.scanAxis);
    view.setWireMode(a.wire);
    view.setShowAxes(a.axes);
    view.setShowLegend(true);
    view.setScanParameter(a.windowMode);
    // A dark background: 102 is the highest channel, so labels stay white, as the "dark blue" row
    // of lightBackgroundRecoloursLabels expects.
    view.setBackgroundColor(QColor(0, 0, 102), Qt::white);
    view.setShowDimensions(a.dimensions);
    // Several setters above, among them those for the axes, the legend and the scan path, ask for
    // no render themselves. One request at the end brings them all to the screen.
    view.requestRender();
}

// Adds a 3D view node to the file's worker. The result is null if the new element is not a
// View3DNode, so the caller checks it. Nothing is committed here; the caller commits after it has
// written the settings.
View3DNode* addView3D(const QString& fileId)
{
    param::ParamSysLocker locker;
    auto* views = dynamic_cast<param::ListParam*>(FilesSection::openFile(fileId)->worker()->itemsC);
    return dynamic_cast<View3DNode*>(views->addElement(QStringLiteral("view3d"), View3DNode::staticClassName()));
}

} // namespace

// Tests use the view in two ways. A plain View is never shown, so its render pass is played by
// hand with rebuildScene, rebuildItems, restyleProbes or setUpCamera. A ShownView gets its passes
// from the event loop, which is needed where frames are counted, pixels read or the camera moved.
// The model is shared by all tests, but each test that needs a file makes its own, so none depends
// on what another left behind.
class TestSetupView3DWidget : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the first test. The order matters: the root section has
    // to be there when the model starts.
    void initTestCase()
    {
        // The preferences hold the number of skips every 3D view's settings follow.
        installRootSection();
        documenttest::startModel();
        registerStateModelTypes();
    }

    // A new widget: the main layer holds the axes marker and the scan path on the blue
    // background, the overlay layer the legend, both under one parallel camera; no probes,
    // no part.
    void aNewWidgetShowsAxesAndScanPathOnly()
    {
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        // The main renderer must come first in the window's collection, as the comparison is by
        // order too.
        const QList<vtkRenderer*> renderers = renderersIn(view.renderWindow());
        QCOMPARE(renderers, (QList<vtkRenderer*>{view.mainRenderer(), view.overlayRenderer()}));
        QCOMPARE(view.renderWindow()->GetNumberOfLayers(), 2);
        QCOMPARE(view.mainRenderer()->GetLayer(), 0);
        // The higher layer is drawn over the lower one, so legend and probes stay in front of what
        // the main layer holds.
        QCOMPARE(view.overlayRenderer()->GetLayer(), 1);
        // Both renderers must hold the very same camera object. With two cameras a move would
        // shift one layer against the other.
        QCOMPARE(view.mainRenderer()->GetActiveCamera(), view.camera());
        QCOMPARE(view.overlayRenderer()->GetActiveCamera(), view.camera());
        QVERIFY(near(view.mainRenderer()->GetBackground(), {0.0, 0.0, View::backgroundBlue}));

        QVERIFY(view.mainRenderer()->HasViewProp(view.axesActor()));
        QVERIFY(rendererHoldsAll(view.mainRenderer(), view.scanAxis()->actors()));
        // The part object exists from the start, but its actors enter the renderer only when a
        // file is shown and the items are rebuilt.
        QVERIFY(!rendererHoldsAny(view.mainRenderer(), view.partObject()->actors()));
        // Comparing the whole list checks both the order and that the overlay holds nothing else.
        QCOMPARE(propsOf(view.overlayRenderer()), QList<vtkProp*>({view.legendActor(), view.titleActor()}));
        QCOMPARE(view.probeCount(), 0);
        // Tip and shaft of each of the three axes have a property of their own, so the marker has
        // to be set six times; a property left out would not be recognised as part of the axes.
        for (vtkProperty* property :
             {view.axesActor()->GetXAxisTipProperty(), view.axesActor()->GetXAxisShaftProperty(),
              view.axesActor()->GetYAxisTipProperty(), view.axesActor()->GetYAxisShaftProperty(),
              view.axesActor()->GetZAxisTipProperty(), view.axesActor()->GetZAxisShaftProperty()})
            QCOMPARE(property->GetSpecularPower(), hmi::view3d::axesMarker);

        vtkCamera* camera = view.camera();
        QVERIFY(camera->GetParallelProjection());
        QVERIFY(near(camera->GetPosition(), {0.0, 0.0, View::cameraDistance}));
        // The parallel scale is half the visible height in scene units, so it is the inverse of
        // the zoom: doubling the zoom halves the scale.
        QCOMPARE(camera->GetParallelScale(), 1.0 / View::initialZoom);
        QCOMPARE(camera->GetClippingRange()[1], View::farDistance);

        QStringList rows;
        for (const View::LegendRow& row : View::legendRows)
            rows.append(QLatin1String(row.text));
        // The unit text is the last of the legend's texts, after those of the fixed rows.
        rows.append(QLatin1String(hmi::view3d::VtkView3DWidget::unitTexts[0]));
        QCOMPARE(view.legend()->sourceTexts(), rows);
        QVERIFY(view.legendImage());
        // Nothing but the background outside the legend and the axes at the centre.
        QImage frame = view.grabFramebuffer();
        // Image rows count downwards, so this is a point five pixels in from the lower left
        // corner.
        const QRgb corner = frame.pixel(5, frame.height() - 5);
        QCOMPARE(qRed(corner), 0);
        QCOMPARE(qGreen(corner), 0);
        // One step of tolerance, because int() cuts off the fraction while the graphics side may
        // round it up.
        QVERIFY(std::abs(qBlue(corner) - int(View::backgroundBlue * 255)) <= 1);
    }

    // The first file is binding: showing another one later neither changes the id nor marks
    // anything for a rebuild.
    void showFileBindsToTheFirstFileOnly()
    {
        const QString first = documenttest::addFile()->objectName();
        const QString second = documenttest::addFile()->objectName();
        View view;
        view.showFile(first);
        QCOMPARE(view.fileId(), first);
        QCOMPARE(view.scanAxis()->fileId(), first);
        QVERIFY(view.sceneDirty());
        QVERIFY(view.itemsDirty());
        // Both marks are cleared by hand, so that a mark found after the second call can only come
        // from that call.
        view.clearSceneDirty();
        view.clearItemsDirty();
        view.showFile(second);
        QCOMPARE(view.fileId(), first);
        QCOMPARE(view.scanAxis()->fileId(), first);
        QVERIFY(!view.sceneDirty());
        QVERIFY(!view.itemsDirty());
    }

    // The first pass after showFile builds one assembly per probe in list order, in the
    // overlay layer, and the part in the main layer.
    void theFirstPassBuildsProbesAndPart()
    {
        // The file is bound before the window appears, so the first pass finds everything marked
        // dirty and has to build it all.
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        ShownView shown;
        shown.view->showFile(fileId);
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        // The pass must leave none of its marks set; one left behind would cause the same rebuild
        // again with the next frame.
        QVERIFY(!view.sceneDirty() && !view.itemsDirty() && !view.probeStyleDirty());
        QCOMPARE(view.probeCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(view.probeAt(i)->probeName(), names.at(i));
            // Each probe is checked against both renderers, so an actor added to the two layers at
            // once would be noticed.
            QVERIFY(rendererHoldsAll(view.overlayRenderer(), view.probeAt(i)->actors()));
            QVERIFY(!rendererHoldsAny(view.mainRenderer(), view.probeAt(i)->actors()));
            QVERIFY(!view.probeAt(i)->isDirty());
        }
        QVERIFY(rendererHoldsAll(view.mainRenderer(), view.partObject()->actors()));
        QVERIFY(!rendererHoldsAny(view.overlayRenderer(), view.partObject()->actors()));
    }

    // The switches are set while the view has no probe at all, so they have to be remembered and
    // handed to the assembly when it is added. The view is bound to no file; addProbe is told
    // which one to read.
    void addProbeTakesTheCurrentDisplayState()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.setShowElements(false);
        view.setWireMode(true);
        view.addProbe(names.at(1), fileId);
        QCOMPARE(view.probeCount(), 1);
        ProbeAssembly* probe = view.probeAt(0);
        QVERIFY(rendererHoldsAll(view.overlayRenderer(), probe->actors()));
        QVERIFY(!probe->elements()->isVisible());
        // The wedge was not switched, so it shows by default. With the elements hidden, this tells
        // the two switches apart.
        QVERIFY(probe->wedgeShape() && probe->wedgeShape()->isVisible());
        // The assembly's own parts are wireframe at once, its label excepted.
        int switched = 0;
        // Goes through the assembly's own parts only. Exempt ones must stay solid and the others
        // must be wires, with no render pass in between.
        for (int i = 0; i < probe->partCount(); ++i) {
            vtkProperty* property = probe->vtkObjectAt(i)->GetProperty();
            const bool exempt = hmi::view3d::isWireframeExempt(property->GetSpecularPower());
            QCOMPARE(property->GetRepresentation(), exempt ? VTK_SURFACE : VTK_WIREFRAME);
            switched += exempt ? 0 : 1;
        }
        // Without a counted part the loop could pass although nothing had been switched.
        QVERIFY(switched > 0);
    }

    // The probe name is a real one, so the unknown file id is the only reason for the exception.
    // The failed call must leave neither a list entry nor actors in the overlay.
    void addProbeOfAFileNotOpenThrowsAndAddsNone()
    {
        QStringList names;
        probefiletest::fileWithTwoProbes(&names);
        View view;
        QVERIFY_EXCEPTION_THROWN(view.addProbe(names.at(0), QStringLiteral("no such file")), Exception);
        QCOMPARE(view.probeCount(), 0);
        QCOMPARE(propsOf(view.overlayRenderer()), QList<vtkProp*>({view.legendActor(), view.titleActor()}));
    }

    // Destroying a view with probes takes their actors out of the overlay first; the
    // sanitizer sees every scene object go with the view.
    void destructionTakesTheProbesOut()
    {
        const QString fileId = probefiletest::fileWithTwoProbes();
        // Renderer and actors are held by counted references taken inside the block below, so they
        // can still be questioned after the view has been destroyed.
        vtkSmartPointer<vtkRenderer> overlay;
        QList<vtkSmartPointer<vtkActor>> probeActors;
        {
            // Closing the block destroys the host, and with it the view and its probes.
            ShownView shown;
            shown.view->showFile(fileId);
            QVERIFY(shown.exposed());
            QCOMPARE(shown.view->probeCount(), 2);
            overlay = shown.view->overlayRenderer();
            for (int i = 0; i < 2; ++i)
                for (vtkActor* actor : shown.view->probeAt(i)->actors())
                    probeActors.append(actor);
        }
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!probeActors.isEmpty());
        for (vtkActor* actor : probeActors)
            QVERIFY(!overlay->HasViewProp(actor));
    }

    // ---- display options

    void probeSwitchesMarkTheStyleOnlyOnAChange_data()
    {
        // An index into both the setter and the getter array of the test, so the order of the rows
        // and of the two arrays must stay the same.
        QTest::addColumn<int>("which");
        QTest::newRow("wedge") << 0;
        QTest::newRow("elements") << 1;
        QTest::newRow("scan area") << 2;
        QTest::newRow("exit point") << 3;
        QTest::newRow("scan part 4") << 4;
        QTest::newRow("scan part 5") << 5;
        QTest::newRow("law values") << 6;
    }

    // One body for seven switches, reached through member pointers. It starts from the value the
    // view has, so it works for switches that are on by default as well as for those that are off.
    void probeSwitchesMarkTheStyleOnlyOnAChange()
    {
        QFETCH(int, which);
        using Setter = void (View::*)(const bool&);
        using Getter = bool (View::*)() const;
        const Setter setters[] = {&View::setShowWedge,       &View::setShowElements,   &View::setShowScanArea,
                                  &View::setShowExitPoint,   &View::setShowScanPart4,  &View::setShowScanPart5,
                                  &View::setUseLawValues};
        const Getter getters[] = {&View::showWedge,     &View::showElements,  &View::showScanArea, &View::showExitPoint,
                                  &View::showScanPart4, &View::showScanPart5, &View::useLawValues};
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        const bool initial = (view.*getters[which])();
        // Setting the value the view already has must cause no frame and no mark.
        QCOMPARE(rendersDuring(view, [&] { (view.*setters[which])(initial); }), 0);
        QVERIFY(!view.probeStyleDirty());
        (view.*setters[which])(!initial);
        QCOMPARE((view.*getters[which])(), !initial);
        QVERIFY(view.probeStyleDirty());
        // The render asked for by the change is still pending here, as the setter only requests
        // it. The empty function lets the events run, and that frame is the one counted.
        QVERIFY(rendersDuring(view, [] {}) > 0);
        // The render pass restyled the probes.
        QVERIFY(!view.probeStyleDirty());
    }

    // The switches reach every probe whole, in their order: the exit point fills two places.
    void restyleHandsEveryProbeTheSevenSwitches()
    {
        QStringList names;
        QString scanName;
        // The scan belongs to the first probe only, so probe 0 has a scan whose visibility can be
        // checked.
        const QString fileId = fileWithScan(&names, &scanName, false);
        ShownView shown;
        shown.view->showFile(fileId);
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        ProbeAssembly* probe = view.probeAt(0);
        QVERIFY(probe->scanCount() > 0);
        // Scan area and wedge are switched in opposite directions in two rounds: first area off
        // and wedge on, then the reverse. Had the restyle mixed up their places, one of the rounds
        // would show it.
        view.setShowScanArea(false);
        settle();
        QVERIFY(probe->wedgeShape()->isVisible());
        QVERIFY(!probe->scanAt(0)->assemblyVisible());
        view.setShowScanArea(true);
        view.setShowWedge(false);
        settle();
        QVERIFY(!probe->wedgeShape()->isVisible());
        QVERIFY(probe->scanAt(0)->assemblyVisible());
        // The elements were never switched, so they must still be visible after both rounds.
        QVERIFY(probe->elements()->isVisible());
    }

    // Unlike the seven switches, this setter marks the style and asks for a render even when the
    // value stays the same. applySettings calls it each time, so each time the probes are
    // restyled.
    void setProbeDimensionsAltAlwaysRestyles()
    {
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        QVERIFY(!view.probeDimensionsAlt());
        view.setProbeDimensionsAlt(false);
        QVERIFY(view.probeStyleDirty());
        settle();
        QVERIFY(!view.probeStyleDirty());
        QVERIFY(rendersDuring(view, [&] { view.setProbeDimensionsAlt(false); }) > 0);
    }

    // The alternative layout is mode 5 while dimensions are shown; the filter's is 4.
    void dimensionModesOfTheRestyle_data()
    {
        // The first three columns are the inputs, the last the mode expected of the first probe; 0
        // means no dimensions are drawn.
        QTest::addColumn<bool>("alternative");
        QTest::addColumn<bool>("dimensions");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("mode");
        QTest::newRow("alternative, dimensions") << true << true << false << 5;
        QTest::newRow("alternative, no dimensions") << true << false << false << 0;
        QTest::newRow("plain, dimensions") << false << true << false << 0;
        // The filter's mode is reached with the alternative layout off.
        QTest::newRow("filtered, dimensions") << false << true << true << 4;
        // Dimensions off give mode 0 even with a filter set and the alternative layout on, so the
        // dimension switch decides first.
        QTest::newRow("filtered, no dimensions") << true << false << true << 0;
    }

    void dimensionModesOfTheRestyle()
    {
        QFETCH(bool, alternative);
        QFETCH(bool, dimensions);
        QFETCH(bool, filtered);
        QFETCH(int, mode);
        QStringList names;
        QString scanName;
        const QString fileId = fileWithScan(&names, &scanName, false);
        // The view is never shown, so no pass runs by itself. The assemblies must be built first,
        // then the three inputs set, and restyleProbes hands the resulting mode on.
        View view;
        view.showFile(fileId);
        view.rebuildScene();
        view.setProbeDimensionsAlt(alternative);
        view.setShowDimensions(dimensions);
        // The scan was named after the first probe, so with the filter set probe 0 is the one that
        // carries it.
        view.setScanFilter(filtered ? scanName : QString(), 0);
        view.restyleProbes();
        QCOMPARE(view.probeAt(0)->dimensionMode(), mode);
    }

    // The part object's mode follows the switch; the same value again does nothing.
    void setShowDimensionsMarksOnlyWhenThePartChanges()
    {
        View view;
        // The part's mode is 0 without dimensions and 1 with them. It changes within the setter,
        // while the probes have to wait for the restyle.
        QCOMPARE(view.partObject()->dimensionMode(), 0);
        view.setShowDimensions(true);
        QCOMPARE(view.partObject()->dimensionMode(), 1);
        QVERIFY(view.probeStyleDirty());
        // Clears the mark, so that the repeated call below can be seen to set none.
        view.restyleProbes();
        view.setShowDimensions(true);
        QVERIFY(!view.probeStyleDirty());
        view.setShowDimensions(false);
        QCOMPARE(view.partObject()->dimensionMode(), 0);
        QVERIFY(!view.showDimensions());
        QVERIFY(view.probeStyleDirty());
    }

    void partOnlyBringsProbesBackWithTheCurrentSwitches()
    {
        // Both ways take effect at once: after setPartOnly no rebuild or restyle is called before
        // the visibility is checked.
        const QString fileId = probefiletest::fileWithTwoProbes();
        View view;
        view.showFile(fileId);
        view.rebuildScene();
        view.restyleProbes();
        view.setPartOnly(true);
        QVERIFY(view.partOnly());
        QVERIFY(view.partObject()->isVisible());
        QVERIFY(!view.scanAxis()->isVisible());
        for (int i = 0; i < 2; ++i)
            QVERIFY(!view.probeAt(i)->anyVisible());
        // Changed while the probes are hidden. Coming back must use the new value, so the wedges
        // stay hidden and the elements return; bringing back the earlier state would show the
        // wedges.
        view.setShowWedge(false);
        view.setPartOnly(false);
        QVERIFY(view.scanAxis()->isVisible());
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!view.probeAt(i)->wedgeShape()->isVisible());
            QVERIFY(view.probeAt(i)->elements()->isVisible());
        }
    }

    void setSkipCountMarksEveryProbeEvenWhenDirty()
    {
        // A changed number of skips has to reach every probe, including one that is already
        // waiting for its rebuild.
        const QString fileId = probefiletest::fileWithTwoProbes();
        View view;
        view.showFile(fileId);
        view.rebuildScene();
        view.clearItemsDirty();
        // Makes the first probe dirty before the spies are set up, so that this mark is not
        // counted. Exactly one signal from each probe must then come from setSkipCount.
        view.probeAt(0)->markDirty();
        QSignalSpy first(view.probeAt(0), &hmi::view3d::SceneItem::changed);
        QSignalSpy second(view.probeAt(1), &hmi::view3d::SceneItem::changed);
        view.setSkipCount(2);
        QCOMPARE(view.skipCount(), 2);
        QVERIFY(view.itemsDirty());
        QCOMPARE(first.count(), 1);
        QCOMPARE(second.count(), 1);
        QVERIFY(view.probeAt(0)->isDirty() && view.probeAt(1)->isDirty());
        // Cleared again for the second half: the same number must set no mark and send no further
        // signal.
        view.clearItemsDirty();
        view.setSkipCount(2);
        QVERIFY(!view.itemsDirty());
        QCOMPARE(first.count(), 1);
    }

    // Hiding the part is immediate and asks for no render; toggling back asks for one.
    void showPartHidesAtOnceWithoutARender()
    {
        // The two directions differ. Hiding changes the actors but causes no frame, while the
        // toggle that brings the part back does.
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        QCOMPARE(rendersDuring(view, [&] { view.setShowPart(false); }), 0);
        QVERIFY(!view.partObject()->isVisible());
        // Looks at the actors themselves, since the object's own flag alone would not show that
        // they were hidden.
        for (vtkActor* actor : view.partObject()->actors())
            QVERIFY(!actor->GetVisibility());
        QVERIFY(rendersDuring(view, [&] { view.toggleShowPart(); }) > 0);
        QVERIFY(view.showPart());
        QVERIFY(view.partObject()->isVisible());
    }

    // Options that act on their object at once and leave the render to the caller.
    void optionsWithoutRenderRequest()
    {
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        // All five calls run inside one count, so a single render request from any of them would
        // make the total differ from 0. The state is read afterwards and must have changed without
        // a frame.
        const int frames = rendersDuring(view, [&] {
            view.setShowAxes(false);
            view.setShowLegend(false);
            view.setShowScanAxis(false);
            view.setPartOption(false);
            view.setPartDetail(true);
        });
        QCOMPARE(frames, 0);
        QVERIFY(!view.axesActor()->GetVisibility());
        QVERIFY(!view.legendActor()->GetVisibility());
        QVERIFY(!view.showLegend());
        QVERIFY(!view.scanAxis()->isVisible());
        QVERIFY(!view.partOption());
        QVERIFY(view.partDetail());
    }

    void scanParameterAndViewDirectionAskForARenderOnAChange()
    {
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        // 3 is the direction a new view starts with, and 0 its scan parameter. Setting either
        // again is therefore no change and must ask for nothing.
        QCOMPARE(rendersDuring(view, [&] { view.setViewDirection(3); }), 0);
        QVERIFY(!view.cameraDirty());
        QCOMPARE(rendersDuring(view, [&] { view.setScanParameter(0); }), 0);
        view.setViewDirection(2);
        QVERIFY(view.cameraDirty());
        // The frame requested by the new direction is still pending and is counted here. The same
        // pass sets the camera up, which clears the mark checked next.
        QVERIFY(rendersDuring(view, [] {}) > 0);
        QVERIFY(!view.cameraDirty());
        QVERIFY(rendersDuring(view, [&] { view.setScanParameter(1); }) > 0);
        QCOMPARE(view.scanParameter(), 1);
    }

    // ---- render pass and rebuilds

    void aFileWithoutProbesLeavesTheLegendAlone()
    {
        const QString fileId = documenttest::addFile()->objectName();
        {
            param::ParamSysLocker locker(false);
            ConfigNode* config = configOf(fileId);
            // The list is read afresh in each round because removing an element changes it. The
            // loop also copes with a file that has no probes to begin with.
            while (!config->probes()->children().isEmpty())
                config->probes()->removeElement(config->probes()->children().first());
        }
        param::ParamSys::commitPending();
        ShownView shown;
        shown.view->showFile(fileId);
        QVERIFY(shown.exposed());
        QCOMPARE(shown.view->probeCount(), 0);
        // A bound file with no probes must give the same overlay as a view without a file.
        QCOMPARE(propsOf(shown.view->overlayRenderer()), QList<vtkProp*>({shown.view->legendActor(), shown.view->titleActor()}));
    }

    void scanFilterPicksTheProbesThatCarryTheScan_data()
    {
        // pair puts the second probe on the scan, and known chooses between the real scan name and
        // one that does not exist. The two indexes are the first and the second probe found to
        // carry the scan, with -1 for none.
        QTest::addColumn<bool>("pair");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("isolated");
        QTest::addColumn<int>("lastFiltered");
        QTest::addColumn<QList<bool>>("visible");
        // A filter that matches nothing hides both probes instead of being ignored.
        QTest::newRow("scan of no probe") << false << false << -1 << -1 << QList<bool>{false, false};
        QTest::newRow("scan of the first probe") << false << true << 0 << -1 << QList<bool>{true, false};
        // Two probes carry the scan, so the first index is 0, the second 1, and both stay visible.
        QTest::newRow("scan of both probes") << true << true << 0 << 1 << QList<bool>{true, true};
    }

    void scanFilterPicksTheProbesThatCarryTheScan()
    {
        QFETCH(bool, pair);
        QFETCH(bool, known);
        QFETCH(int, isolated);
        QFETCH(int, lastFiltered);
        QFETCH(QList<bool>, visible);
        QStringList names;
        QString scanName;
        const QString fileId = fileWithScan(&names, &scanName, pair);
        View view;
        view.showFile(fileId);
        view.rebuildScene();
        // The setter only stores the filter and marks the style. Indexes and visibility follow
        // from restyleProbes.
        view.setScanFilter(known ? scanName : QStringLiteral("no such scan"), 1);
        QVERIFY(view.probeStyleDirty());
        view.restyleProbes();
        QCOMPARE(view.isolatedProbe(), isolated);
        QCOMPARE(view.lastFilteredProbe(), lastFiltered);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(view.probeAt(i)->anyVisible(), visible.at(i));
            // Uses the real scan name in every row, so a scan must stay active on its probe even
            // when the filter names another scan and hides that probe.
            for (int index : view.probeAt(i)->scanIndexes(scanName))
                QCOMPARE(view.probeAt(i)->isScanActive(index), true);
        }
        // The same filter again changes nothing; an empty one shows every probe.
        view.setScanFilter(view.scanFilter(), 1);
        QVERIFY(!view.probeStyleDirty());
        // Removing the filter must reset the index to -1 and bring back the probe that the filter
        // had hidden.
        view.setScanFilter(QString(), 0);
        view.restyleProbes();
        QCOMPARE(view.isolatedProbe(), -1);
        for (int i = 0; i < 2; ++i)
            QVERIFY(view.probeAt(i)->anyVisible());
    }

    void isolateProbe()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.showFile(fileId);
        view.rebuildScene();
        view.restyleProbes();
        // Switched off to tell two states apart: an isolated probe shows its elements regardless,
        // while a probe brought back follows the switch and keeps them hidden.
        view.setShowElements(false);

        // Nothing isolated: an empty name changes nothing.
        view.probeAt(0)->setVisible(false);
        // The first probe was hidden by hand just before. If the empty name restored anything
        // here, that probe would become visible again.
        view.isolateProbe(QString());
        QVERIFY(!view.probeAt(0)->anyVisible());
        QCOMPARE(view.isolatedProbe(), -1);

        view.isolateProbe(names.at(1));
        // Isolation takes effect within the call. The chosen probe becomes standalone with its
        // wedge and elements showing, while the other probe and the part are hidden.
        QCOMPARE(view.isolatedProbe(), 1);
        QVERIFY(view.probeAt(1)->isStandalone());
        QVERIFY(view.probeAt(1)->wedgeShape()->isVisible());
        QVERIFY(view.probeAt(1)->elements()->isVisible());
        QVERIFY(!view.probeAt(0)->anyVisible());
        QVERIFY(!view.probeAt(0)->isStandalone());
        QVERIFY(!view.partObject()->isVisible());

        // Ending it shows every probe with the current switches, and the part.
        view.isolateProbe(QString());
        QCOMPARE(view.isolatedProbe(), -1);
        // Both probes must have left the standalone state and follow the view's switches again:
        // wedges shown, elements hidden.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!view.probeAt(i)->isStandalone());
            QVERIFY(view.probeAt(i)->wedgeShape()->isVisible());
            QVERIFY(!view.probeAt(i)->elements()->isVisible());
        }
        QVERIFY(view.partObject()->isVisible());

        // A name no probe has does the same.
        view.isolateProbe(names.at(0));
        view.isolateProbe(QStringLiteral("no such probe"));
        QCOMPARE(view.isolatedProbe(), -1);
        QVERIFY(view.probeAt(1)->anyVisible());
        QVERIFY(view.partObject()->isVisible());
    }

    // The part's extent is the larger of the axes' reaches (start + length), not their total.
    void thePartSpansTheLongerAxis_data()
    {
        // Start and length of the scan axis, then start and length of the index axis.
        QTest::addColumn<QList<double>>("axes");
        QTest::addColumn<double>("extent");
        // The scan axis reaches 20 + 280 = 300 and the index axis 0 + 100 = 100, so 300 is
        // expected; adding them would give 400.
        QTest::newRow("scan axis longer") << QList<double>{20.0, 280.0, 0.0, 100.0} << 300.0;
        QTest::newRow("index axis longer") << QList<double>{0.0, 50.0, 40.0, 160.0} << 200.0;
        // Both reach 120, one as 0 + 120 and the other as 20 + 100. The starts differ, so a rule
        // looking at the lengths alone would compare unequal values.
        QTest::newRow("equal") << QList<double>{0.0, 120.0, 20.0, 100.0} << 120.0;
    }

    void thePartSpansTheLongerAxis()
    {
        QFETCH(QList<double>, axes);
        QFETCH(double, extent);
        const QString fileId = documenttest::addFile()->objectName();
        setAxes(fileId, axes[0], axes[1], axes[2], axes[3]);
        View view;
        view.showFile(fileId);
        // Set before the items are rebuilt, as the rebuilt part takes its number of skips from the
        // view.
        view.setSkipCount(2);
        view.rebuildItems();
        QVERIFY(!view.itemsDirty());
        // The part lies evenly about zero: with an extent of 300 it runs from -300 to 300 along z.
        QCOMPARE(view.partObject()->partDims().backZ, extent);
        QCOMPARE(view.partObject()->partDims().frontZ, -extent);
        QCOMPARE(view.partObject()->skipCount(), 2);
        QVERIFY(rendererHoldsAll(view.mainRenderer(), view.partObject()->actors()));
    }

    // The part made again draws the thickness dimension the view was told to show.
    void aRebuiltPartKeepsTheDimensionSwitch()
    {
        const QString fileId = documenttest::addFile()->objectName();
        View view;
        view.showFile(fileId);
        view.setShowDimensions(true);
        view.rebuildItems();
        QCOMPARE(view.partObject()->dimensionMode(), 1);
        // Checked in the other direction as well, so that a rebuilt part that simply starts with
        // dimensions on would fail.
        view.setShowDimensions(false);
        view.rebuildItems();
        QCOMPARE(view.partObject()->dimensionMode(), 0);
    }

    void aPartRebuildOnAClosedFileDrawsNoPart()
    {
        const QString fileId = documenttest::addFile()->objectName();
        View view;
        view.showFile(fileId);
        view.rebuildItems();
        // Kept to compare identities after the file is closed. The view must go on holding the
        // same object and only take its actors out of the main layer.
        hmi::view3d::PartObject* part = view.partObject();
        QVERIFY(rendererHoldsAll(view.mainRenderer(), part->actors()));
        closeFile(fileId);
        view.markItemsDirty();
        view.rebuildItems();
        // Stands before the use of part->actors(): had the object been replaced, the test would
        // end here and not touch the old pointer.
        QCOMPARE(view.partObject(), part);
        QVERIFY(!rendererHoldsAny(view.mainRenderer(), part->actors()));
    }

    // A file closed while the notification that marks the scene is on its way: the pass
    // logs, shows no probes and goes on to the camera and the frame.
    void aSceneRebuildOnAClosedFileShowsNoProbes()
    {
        const QString fileId = probefiletest::fileWithTwoProbes();
        ShownView shown;
        shown.view->showFile(fileId);
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        QCOMPARE(view.probeCount(), 2);
        // Removed while the view still shows two probes built from it, so the next scene rebuild
        // has no file to read.
        closeFile(fileId);
        view.markSceneDirty();
        // Marks the camera too. Its mark can only be gone afterwards if the pass went on beyond
        // the failed rebuild of the probes.
        view.setViewDirection(0);
        // Lets error messages through for the length of the pass, so that the capture on stderr
        // receives the one checked at the end.
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        bool threw = false;
        try {
            // Runs the pass directly in this call. An exception is turned into a flag, so that the
            // log is read and the level set back before any check can leave the test.
            view.renderNow();
        } catch (...) {
            threw = true;
        }
        const QByteArray log = errors.text();
        // Above LogCritical, and set before the checks because a failed check returns from the
        // function at once.
        setLogLevel(LogCritical + 1);
        QVERIFY(!threw);
        QCOMPARE(view.probeCount(), 0);
        QCOMPARE(propsOf(view.overlayRenderer()), QList<vtkProp*>({view.legendActor(), view.titleActor()}));
        QVERIFY(!view.sceneDirty());
        QVERIFY(!view.cameraDirty());
        QVERIFY2(log.contains("the probes cannot be read"), log.constData());
    }

    // A 3D view's settings node drives the view in the scan display: the view shows the
    // chosen scan's probe only, with the switches, skips, wire mode and dimensions the node
    // holds; applying the same settings again sets the camera up no more and rebuilds no part.
    void settingsOfTheViewNodeDriveTheView()
    {
        // Takes the whole way the settings travel: written to the node, committed, read by
        // readSettings into plain values and handed on by applySettings. The view itself is never
        // given the node.
        QStringList names;
        QString scanName;
        const QString fileId = fileWithScan(&names, &scanName, false);
        View3DNode* node = addView3D(fileId);
        QVERIFY(node);
        {
            using M = View3DMember;
            // Held for the block only; the commit follows after its end.
            ViewItemWriteLock locker(node);
            View3DSettings& settings = node->settings;
            // 3 is the mode in which applySettings hands the scan and law to the filter.
            settings.viewType()->setValue(param::ViewSettingsEnumA(3));
            // The only scan: the reference may already name it.
            settings.scan()->setValue(scanName);
            for (M member : {M::ShowElements, M::ShowScanArea, M::ShowExitPoint, M::ShowPart, M::ShowDim, M::ShowAxis,
                             M::ShowScanAxis, M::WireMode})
                settings.flag(member)->setValue(true);
            // The one switch turned off among those turned on, so that the probe must show its
            // elements but not its wedge.
            settings.flag(M::ShowWedge)->setValue(false);
            settings.skips()->setValue(2);
        }
        param::ParamSys::commitPending();
        // Makes sure the node really holds the chosen scan; otherwise a failure further down could
        // be blamed on the view.
        QCOMPARE(readSettings(node->settings).scan, scanName);

        ShownView shown;
        View& view = *shown.view;
        view.showFile(fileId);
        // Bound and set before the window is exposed, so the first pass has to rebuild, restyle
        // and filter in one go. The checks after it find all the marks cleared.
        applySettings(view, readSettings(node->settings), true);
        QVERIFY(shown.exposed());
        QCOMPARE(view.scanFilter(), scanName);
        QCOMPARE(view.skipCount(), 2);
        QCOMPARE(view.partObject()->skipCount(), 2);
        QCOMPARE(view.partObject()->dimensionMode(), 1);
        QVERIFY(view.wireMode());
        QVERIFY(!view.probeStyleDirty() && !view.sceneDirty() && !view.itemsDirty());
        QCOMPARE(view.probeCount(), 2);
        // The filter leaves the first probe as the one shown, and there is no second probe on the
        // scan.
        QCOMPARE(view.isolatedProbe(), 0);
        QCOMPARE(view.lastFilteredProbe(), -1);
        QVERIFY(!view.probeAt(1)->anyVisible());
        ProbeAssembly* probe = view.probeAt(0);
        QVERIFY(!probe->wedgeShape()->isVisible());
        QVERIFY(probe->elements()->isVisible());
        for (int index : probe->scanIndexes(scanName))
            QVERIFY(probe->isScanActive(index));
        for (vtkActor* actor : probe->elements()->actors()) {
            vtkProperty* property = actor->GetProperty();
            if (!hmi::view3d::isWireframeExempt(property->GetSpecularPower()))
                QCOMPARE(property->GetRepresentation(), VTK_WIREFRAME);
        }

        // Remembered so that the second round can show that the same part object is still in use.
        hmi::view3d::PartObject* part = view.partObject();
        // Applying equal settings still restyles the probes, because of setProbeDimensionsAlt, but
        // must mark neither the camera nor the items. A camera the user has turned is thus not
        // reset.
        applySettings(view, readSettings(node->settings), false);
        QVERIFY(!view.cameraDirty());
        QVERIFY(!view.itemsDirty());
        settle();
        QCOMPARE(view.partObject(), part);
        QCOMPARE(view.isolatedProbe(), 0);
    }

    // ---- appearance and camera moves

    // Wire mode turns the probes' surfaces into wires after the next pass, hides
    // see-through parts, and never touches the axes, the scan path or the part.
    void wireModeSwitchesTheProbesOnly()
    {
        const QString fileId = probefiletest::fileWithTwoProbes();
        ShownView shown;
        shown.view->showFile(fileId);
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        // An actor of the test's own, added to the overlay so that a see-through part is there
        // whatever the probes contain.
        auto seeThrough = markedActor(hmi::view3d::seeThroughMarker);
        view.overlayRenderer()->AddActor(seeThrough);
        // Checked to be non-empty, as the later loop over the main layer would otherwise prove
        // nothing.
        QList<vtkActor*> mainParts = pathEndsOf(view.mainRenderer());
        QVERIFY(!mainParts.isEmpty());

        view.setWireMode(true);
        // A new probe list: the pass applies the mode to the new assemblies.
        view.markSceneDirty();
        settle();
        QCOMPARE(view.probeCount(), 2);
        // Each wire adds 1 and each surface left solid takes off 1000, so a single miss turns the
        // sum negative: 12 wires and one solid part give -988.
        int wires = 0;
        for (vtkActor* prop : pathEndsOf(view.overlayRenderer())) {
            vtkProperty* property = prop->GetProperty();
            const double power = property->GetSpecularPower();
            // See-through parts are hidden by opacity 0 and not by wires, so they are sorted out
            // before the representation is looked at.
            if (power == hmi::view3d::seeThroughMarker)
                QCOMPARE(property->GetOpacity(), 0.0);
            else if (hmi::view3d::isWireframeExempt(power))
                QCOMPARE(property->GetRepresentation(), VTK_SURFACE);
            else
                wires += property->GetRepresentation() == VTK_WIREFRAME ? 1 : -1000;
        }
        QVERIFY2(wires > 0, qPrintable(QString::number(wires)));
        for (vtkActor* prop : pathEndsOf(view.mainRenderer()))
            QCOMPARE(prop->GetProperty()->GetRepresentation(), VTK_SURFACE);

        // Going back acts within the call: opacity and surfaces are checked without waiting for a
        // pass.
        view.setWireMode(false);
        QCOMPARE(seeThrough->GetProperty()->GetOpacity(), View::greyLevel);
        for (vtkActor* prop : pathEndsOf(view.overlayRenderer()))
            QCOMPARE(prop->GetProperty()->GetRepresentation(), VTK_SURFACE);
        // The view did not add this actor, so the test takes it out again.
        view.overlayRenderer()->RemoveActor(seeThrough);
    }

    void lightBackgroundRecoloursLabels_data()
    {
        // A light background expects labels and grey parts in black (0), a dark one expects white
        // labels (1) and the normal grey level.
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("light");
        QTest::addColumn<double>("labelLevel");
        QTest::addColumn<double>("greyLevel");
        QTest::newRow("white") << QColor(Qt::white) << true << 0.0 << 0.0;
        // One full channel makes the background count as light, although the mean of the three is
        // only about 88 of 255.
        QTest::newRow("red 255, dark green and blue") << QColor(255, 0, 10) << true << 0.0 << 0.0;
        QTest::newRow("dark blue") << QColor(0, 0, 102) << false << 1.0 << View::greyLevel;
    }

    void lightBackgroundRecoloursLabels()
    {
        QFETCH(QColor, background);
        QFETCH(bool, light);
        QFETCH(double, labelLevel);
        QFETCH(double, greyLevel);
        View view;
        // One marked actor goes into each layer, label in the overlay and grey in the main one, so
        // both renderers have to be searched for the recolouring to succeed.
        auto label = markedActor(hmi::view3d::labelMarker);
        auto grey = markedActor(hmi::view3d::greyMarker);
        // A middle grey that none of the rows expects, so the values found later must have been
        // set by the view.
        label->GetProperty()->SetColor(0.5, 0.5, 0.5);
        grey->GetProperty()->SetColor(0.5, 0.5, 0.5);
        view.overlayRenderer()->AddActor(label);
        view.mainRenderer()->AddActor(grey);
        // Start on the other kind of background, so that this one is a change.
        view.setBackgroundColor(light ? QColor(0, 0, 102) : QColor(Qt::white), Qt::black);
        // Clears the legend's mark left by the first background, so that the mark checked below
        // comes from the second.
        view.updateLegendImage();
        view.setBackgroundColor(background, Qt::black);
        QVERIFY(near(view.mainRenderer()->GetBackground(),
                     {background.red() / 255.0, background.green() / 255.0, background.blue() / 255.0}));
        QCOMPARE(view.legendStyleAlternate(), light);
        QVERIFY(view.legendDirty());
        QVERIFY(near(label->GetProperty()->GetColor(), {labelLevel, labelLevel, labelLevel}));
        QVERIFY(near(grey->GetProperty()->GetColor(), {greyLevel, greyLevel, greyLevel}));
        // The same kind of background again recolours nothing.
        view.updateLegendImage();
        label->GetProperty()->SetColor(0.5, 0.5, 0.5);
        // Another colour of the same kind: (255, 255, 0) is light like white, and (10, 10, 10)
        // dark like the blue. The background changes, but the legend and the label must be left as
        // they are.
        view.setBackgroundColor(light ? QColor(255, 255, 0) : QColor(10, 10, 10), Qt::black);
        QVERIFY(!view.legendDirty());
        QVERIFY(near(label->GetProperty()->GetColor(), {0.5, 0.5, 0.5}));
        view.overlayRenderer()->RemoveActor(label);
        view.mainRenderer()->RemoveActor(grey);
    }

    void setUpCameraByViewDirection_data()
    {
        // The position is taken from the origin, which stays the focal point in every direction.
        // Directions 3 and 1 expect the same camera.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<double>>("position");
        QTest::addColumn<QList<double>>("viewUp");
        QTest::newRow("0: along the second axis, third axis down")
            << 0 << QList<double>{0.0, View::cameraDistance, 0.0} << QList<double>{0.0, 0.0, -1.0};
        // The only row with a camera distance of its own, sideCameraDistance.
        QTest::newRow("2: along the first axis")
            << 2 << QList<double>{View::sideCameraDistance, 0.0, 0.0} << QList<double>{0.0, 1.0, 0.0};
        QTest::newRow("3: along the third axis")
            << 3 << QList<double>{0.0, 0.0, View::cameraDistance} << QList<double>{0.0, 1.0, 0.0};
        QTest::newRow("1: the default") << 1 << QList<double>{0.0, 0.0, View::cameraDistance}
                                        << QList<double>{0.0, 1.0, 0.0};
    }

    void setUpCameraByViewDirection()
    {
        QFETCH(int, direction);
        QFETCH(QList<double>, position);
        QFETCH(QList<double>, viewUp);
        View view;
        vtkCamera* camera = view.camera();
        // A camera the user turned and zoomed.
        camera->Azimuth(30.0);
        camera->Zoom(3.0);
        // Goes to a different direction first. A new view already has direction 3, so setting 3
        // alone would be no change and leave the camera unmarked.
        view.setViewDirection(direction == 3 ? 1 : 3);
        view.setViewDirection(direction);
        QVERIFY(view.cameraDirty());
        view.setUpCamera();
        QVERIFY(!view.cameraDirty());
        QVERIFY(near(camera->GetPosition(), {position[0], position[1], position[2]}, 1e-6));
        QVERIFY(near(camera->GetViewUp(), {viewUp[0], viewUp[1], viewUp[2]}, 1e-6));
        QVERIFY(near(camera->GetFocalPoint(), {0.0, 0.0, 0.0}, 1e-6));
        // The set-up uses viewZoom, whereas a new widget starts with initialZoom.
        QCOMPARE(camera->GetParallelScale(), 1.0 / View::viewZoom);
    }

    void tiltStaysWithinItsLimits_data()
    {
        // The angle is the one between the view-up and the direction of projection. It starts at
        // 90 degrees with up (0, 1, 0) and direction (0, 0, -1), so 30 leads to 120 and -30 to 60.
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("angle");
        const double low = hmi::view3d::TerrainCameraStyle::tiltLowest;
        const double high = hmi::view3d::TerrainCameraStyle::tiltHighest;
        QTest::newRow("small step up") << 30.0 << 120.0;
        QTest::newRow("small step down") << -30.0 << 60.0;
        QTest::newRow("far up") << 1000.0 << high;
        QTest::newRow("far down") << -1000.0 << low;
    }

    void tiltStaysWithinItsLimits()
    {
        QFETCH(double, amount);
        QFETCH(double, angle);
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        vtkCamera* camera = view.camera();
        // With false as second argument the call tilts the camera; with true it moves it, as in
        // pansMoveCameraAndFocalPoint.
        view.panVertically(amount, false);
        // A second, smaller step in the same direction. The small rows must add it, 120 + 3 = 123
        // or 60 - 3 = 57, while the far rows are already at their limit and must stay there.
        view.panVertically(amount / 10.0, false);
        double up[3];
        double dop[3];
        camera->GetViewUp(up);
        camera->GetDirectionOfProjection(dop);
        const double reached = angleBetween(up, dop);
        // Tells the two far rows of 1000 and -1000 from the small ones of 30 and -30. Those expect
        // the limit itself, the others both steps added up.
        if (std::abs(amount) > 100.0)
            QVERIFY2(std::abs(reached - angle) < 1e-6, qPrintable(QString::number(reached)));
        else
            QVERIFY2(std::abs(reached - (angle + amount / 10.0)) < 1e-6, qPrintable(QString::number(reached)));
        QVERIFY(view.subclassFlag());
    }

    // Pans move focal point and position together: up along the view-up, sideways at
    // right angles to the view direction in the horizontal plane.
    void pansMoveCameraAndFocalPoint()
    {
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        vtkCamera* camera = view.camera();
        // A fixed camera on the z axis, so that up is the y direction, sideways is x, and the
        // expected coordinates can be read off directly.
        camera->SetFocalPoint(0.0, 0.0, 0.0);
        camera->SetPosition(0.0, 0.0, 100.0);
        camera->SetViewUp(0.0, 1.0, 0.0);
        view.panVertically(4.0, true);
        QVERIFY(near(camera->GetFocalPoint(), {0.0, 4.0 * View::verticalPanScale, 0.0}, 1e-5));
        // The distance of 100 between camera and focal point has to remain, since both are shifted
        // by the same amount.
        QVERIFY(near(camera->GetPosition(), {0.0, 4.0 * View::verticalPanScale, 100.0}, 1e-5));
        view.panHorizontally(2.0, true);
        // Looking along -z the sideways direction is (1, 0, 0) scaled by -h.z.
        QVERIFY(near(camera->GetFocalPoint(), {2.0 * View::horizontalPanScale, 4.0, 0.0}, 1e-5));
        // The y of 4 comes from the vertical pan before; the sideways pan adds to it and must not
        // reset it.
        QVERIFY(near(camera->GetPosition(), {2.0 * View::horizontalPanScale, 4.0, 100.0}, 1e-5));
        const double azimuth = camera->GetOrientation()[1];
        // With false the horizontal call turns the camera round instead of shifting it: 20 must
        // change the azimuth by 20 degrees. The outer absolute value leaves the sense of rotation
        // open.
        view.panHorizontally(20.0, false);
        QVERIFY(std::abs(std::abs(camera->GetOrientation()[1] - azimuth) - 20.0) < 1e-6);
    }

    // A view-up that has become zero (a camera looking along its own up, orthogonalised)
    // and a view straight down give no direction to move in: the camera stays.
    void pansWithoutADirectionLeaveTheCamera_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("up without view-up") << true;
        QTest::newRow("sideways looking straight down") << false;
    }

    // Both rows look straight down from (0, 500, 0), but lack a different thing: the vertical pan
    // needs a view-up, the horizontal one a view direction with a part in the horizontal plane.
    void pansWithoutADirectionLeaveTheCamera()
    {
        QFETCH(bool, vertical);
        ShownView shown;
        QVERIFY(shown.exposed());
        View& view = *shown.view;
        vtkCamera* camera = view.camera();
        camera->SetFocalPoint(0.0, 0.0, 0.0);
        camera->SetPosition(0.0, 500.0, 0.0);
        camera->SetViewUp(0.0, 1.0, 0.0);
        // Takes from the view-up the part along the view direction. Here they are parallel, so
        // nothing is left and the vector becomes zero.
        camera->OrthogonalizeViewUp();
        // The vertical row confirms that the view-up really is zero. The other row is given a
        // valid one, (0, 0, -1), so that only the direction of view can stop the pan.
        if (vertical)
            QVERIFY(near(camera->GetViewUp(), {0.0, 0.0, 0.0}));
        else
            camera->SetViewUp(0.0, 0.0, -1.0);
        if (vertical)
            view.panVertically(5.0, true);
        else
            view.panHorizontally(5.0, true);
        // Besides not moving, the coordinates must still be numbers: dividing by a zero length
        // would give NaN, which near() rejects.
        QVERIFY(near(camera->GetFocalPoint(), {0.0, 0.0, 0.0}));
        QVERIFY(near(camera->GetPosition(), {0.0, 500.0, 0.0}));
    }

    // Zoom, tilt, turn and both pans are tried on a view that was never shown, and the camera must
    // keep its starting scale, position and focal point.
    void cameraMovesOfAHiddenViewChangeNothing()
    {
        View view;
        QVERIFY(!view.isVisible());
        vtkCamera* camera = view.camera();
        const double scale = camera->GetParallelScale();
        view.zoomBy(2.0);
        view.panVertically(10.0, false);
        view.panVertically(10.0, true);
        view.panHorizontally(10.0, false);
        view.panHorizontally(10.0, true);
        QCOMPARE(camera->GetParallelScale(), scale);
        QVERIFY(near(camera->GetPosition(), {0.0, 0.0, View::cameraDistance}));
        QVERIFY(near(camera->GetFocalPoint(), {0.0, 0.0, 0.0}));
        QVERIFY(view.subclassFlag());

        // The counter-check: the same zoom on a shown view does change the camera, so the
        // unchanged scale above comes from the view being hidden. Zooming by 2 halves the scale.
        ShownView shown;
        QVERIFY(shown.exposed());
        const double shownScale = shown.view->camera()->GetParallelScale();
        shown.view->zoomBy(2.0);
        QCOMPARE(shown.view->camera()->GetParallelScale(), shownScale / 2.0);
    }
};

// Written out by hand in place of a Qt Test main macro, because the platform and the surface
// format must be settled before the application object exists: QApplication picks its platform
// plugin when it is constructed.
int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: this test draws on the X display it
    // is given, whatever the caller's environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The default format applies to contexts created later, so it is set first;
    // QVTKOpenGLNativeWidget needs a context of this format to draw.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    TestSetupView3DWidget test;
    // The result is not zero when a test fails, which is how the caller learns of it. The test
    // object is destroyed before the application, in reverse order of declaration.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setupview3dwidget.moc"
