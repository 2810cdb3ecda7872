/*
 * Draws a part, its probes and a scan axis in two renderer layers that share one camera: part,
 * scan axis and axes below, probes, legend and title above. Setters either act on the scene
 * objects at once or store a value, raise a dirty flag and ask for an update. renderNow consumes
 * these flags in a fixed order: part, probes, probe style, wire mode, scan axis, camera, labels,
 * legend. The file's configuration is read under a ParamSysLocker. Scene objects belong to the
 * private struct, so their actors must leave the renderers before the objects are replaced or
 * destroyed.
 */
#include "view3d/setupview3dwidget.h"

#include "view3d/camerastyle.h"
#include "view3d/legend.h"
#include "view3d/markedprops_p.h"
#include "view3d/partobject.h"
#include "view3d/probeassembly.h"
#include "view3d/scanaxisobject.h"
#include "view3d/scenemarkers.h"
#include "view3d/vtkview3dwidget_p.h"
#include "view3d/wedgeshapeselection.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/document/confignode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkAxesActor.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkMath.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace hmi::view3d {

// QT_TRANSLATE_NOOP marks a text for translation but yields it untranslated, so the table can be
// built before a translator is installed. The constructor adds the rows in this order.
const SetupView3DWidget::LegendRow SetupView3DWidget::legendRows[4] = {
    {QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Overall"), ""},
    {QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Probe"), "probe"},
    {QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Scan path"), "scanpath"},
    {QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Beams"), "beams"},
};

namespace {
// This prefix is followed by the message of the caught Exception; the shorter text below stands
// alone for other standard exceptions.
constexpr char setupSceneFailedText[] = "Set-up 3D view: the probes cannot be read: ";
constexpr char setupSceneFailedOtherText[] = "Set-up 3D view: the probes cannot be read";
} // namespace

// Setters keep their values here so that probes and part objects made by a later rebuild can be
// given the same state as the ones they replace.
struct SetupView3DWidgetPrivate
{
    vtkSmartPointer<vtkAxesActor> axesActor = vtkSmartPointer<vtkAxesActor>::New();
    std::unique_ptr<ScanAxisObject> scanAxis;
    std::vector<std::unique_ptr<ProbeAssembly>> probes;
    int scanParameter = 0;
    std::unique_ptr<PartObject> partObject;
    vtkSmartPointer<vtkRenderer> mainRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> overlayRenderer = vtkSmartPointer<vtkRenderer>::New();
    // Null until the constructor creates the style, after both renderers are in the window.
    vtkSmartPointer<TerrainCameraStyle> interactorStyle;
    vtkSmartPointer<vtkCamera> camera = vtkSmartPointer<vtkCamera>::New();
    bool partOnly = false;
    bool partDetail = false;
    bool probeDimensionsAlt = false;
    bool showDimensions = true;
    // Index into probes, or -1 for none. It is set by isolateProbe and, while a scan filter is
    // active, by restyleProbes.
    int isolatedProbe = -1;
    // Stays -1 unless the scan filter matches at least two probes.
    int lastFilteredProbe = -1;
    // Neither 0 nor 2, so setUpCamera takes its default branch and looks along the z axis.
    int viewDirection = 3;
    bool showLegend = true;
    bool wireMode = false;
    bool showWedge = true;
    bool showElements = true;
    bool showScanArea = true;
    bool showExitPoint = true;
    bool showScanPart4 = true;
    bool showScanPart5 = true;
    bool useLawValues = false;
    int skipCount = 0;
    bool showPart = true;
    bool partOption = true;
    // Raised by markProbeStyle and rebuildScene, cleared by restyleProbes.
    bool probeStyleDirty = false;
    // Starts false because the constructor places the camera itself; setViewDirection raises it.
    bool cameraDirty = false;
    // The camera's parallel scale the labels were last sized for.
    double labelsAtScale = 0.0;
    // Empty means that no filter is active and all scans are shown.
    QString scanFilter;
    int filterLaw = 0;
};

SetupView3DWidget::SetupView3DWidget(QWidget* parent)
    : VtkView3DWidget(parent)
    , d(std::make_unique<SetupView3DWidgetPrivate>())
{
    // With parallel projection the distance does not change the size of things; Zoom divides the
    // parallel scale instead, which is why labels are sized from that scale.
    d->camera->ParallelProjectionOn();
    d->camera->SetPosition(0.0, 0.0, cameraDistance);
    d->camera->SetClippingRange(1.0, farDistance);
    d->camera->Zoom(initialZoom);

    // A part object exists from the start, so setters can use it before a file is shown. Its
    // actors are not added here: rebuildItems replaces the object and adds the actors of the new
    // one.
    int kind = 0;
    defaultPartKind(kind);
    d->partObject = createPartBody(kind);
    // A changed scene object asks for a pass, which rebuilds what is dirty.
    connect(d->partObject.get(), &SceneItem::changed, this,
            static_cast<void (VtkView3DWidget::*)()>(&VtkView3DWidget::update));
    d->scanAxis = std::make_unique<ScanAxisObject>();
    connect(d->scanAxis.get(), &SceneItem::changed, this,
            static_cast<void (VtkView3DWidget::*)()>(&VtkView3DWidget::update));

    d->axesActor->SetTotalLength(axesLength, axesLength, axesLength);
    d->axesActor->SetOrigin(0.0, 0.0, 0.0);
    d->axesActor->AxisLabelsOff();
    // The specular power serves as a tag rather than as a shading value; setWireMode reads it in
    // the same way to decide how to treat a prop.
    for (vtkProperty* property :
         {d->axesActor->GetXAxisTipProperty(), d->axesActor->GetXAxisShaftProperty(), d->axesActor->GetYAxisTipProperty(),
          d->axesActor->GetYAxisShaftProperty(), d->axesActor->GetZAxisTipProperty(),
          d->axesActor->GetZAxisShaftProperty()})
        property->SetSpecularPower(axesMarker);

    d->mainRenderer->AddActor(d->axesActor);
    addActors(d->mainRenderer, d->scanAxis->actors());
    // Both renderers use this one camera, so a move or zoom keeps the probes aligned with the
    // part.
    d->mainRenderer->SetActiveCamera(d->camera);
    d->mainRenderer->SetBackground(0.0, 0.0, backgroundBlue);
    d->mainRenderer->SetLayer(0);
    d->overlayRenderer->SetActiveCamera(d->camera);
    d->overlayRenderer->SetLayer(1);
    // VTK draws layer 1 after layer 0, so probes and legend appear over the part. The window needs
    // a layer count of 2 before layer 1 is valid.
    renderWindow()->SetNumberOfLayers(2);
    renderWindow()->AddRenderer(d->mainRenderer);
    renderWindow()->AddRenderer(d->overlayRenderer);

    d->interactorStyle = vtkSmartPointer<TerrainCameraStyle>::New();
    // Otherwise the style would recompute the clipping range during interaction and override the
    // fixed one set above.
    d->interactorStyle->AutoAdjustCameraClippingRangeOff();
    interactor()->SetInteractorStyle(d->interactorStyle);

    legend()->clearEntries();
    for (const LegendRow& row : legendRows)
        legend()->addEntry(QLatin1String(row.text), QLatin1String(row.icon));
    refreshLegend();
    d->overlayRenderer->AddViewProp(legendActor());
    d->overlayRenderer->AddViewProp(titleActor());
}

// Signals are cut first so that the teardown cannot call back into the view. Actors leave their
// renderer while the object that lists them still exists, and the renderers leave the window last.
SetupView3DWidget::~SetupView3DWidget()
{
    disconnect(d->partObject.get(), nullptr, this, nullptr);
    disconnect(d->scanAxis.get(), nullptr, this, nullptr);
    disconnect(this, nullptr, nullptr, nullptr);
    takeDownProbes();
    removeActors(d->mainRenderer, d->partObject->actors());
    d->partObject.reset();
    removeActors(d->mainRenderer, d->scanAxis->actors());
    d->scanAxis.reset();
    renderWindow()->RemoveRenderer(d->overlayRenderer);
    renderWindow()->RemoveRenderer(d->mainRenderer);
}

// A view is attached to one file: a call while attached changes nothing. Marking both scene and
// items makes the next pass build the probes and the part.
void SetupView3DWidget::showFile(const QString& fileId)
{
    if (isAttached())
        return;
    attachToFile(fileId);
    d->scanAxis->updateFromFile(fileId);
    markSceneDirty();
    markItemsDirty();
}

void SetupView3DWidget::addProbe(const QString& probeName, const QString& fileId)
{
    auto probe = std::make_unique<ProbeAssembly>(probeName, fileId, false);
    {
        // The lock covers the access to the encoder node and ends with this block, before the
        // assembly is connected and styled.
        param::ParamSysLocker locker;
        model::EncoderSetupNode* encoder = configOfOpenFile(fileId)->encoderSetup();
        // The encoder's offsets and skew place every probe.
        encoder->offsetX()->connectChanged(probe.get(), SLOT(markDirty()));
        encoder->offsetY()->connectChanged(probe.get(), SLOT(markDirty()));
        encoder->rotation()->connectChanged(probe.get(), SLOT(markDirty()));
    }
    // Moving the unique_ptr into the vector does not move the assembly, so this pointer stays
    // valid after the push.
    ProbeAssembly* added = probe.get();
    d->probes.push_back(std::move(probe));
    // A changed assembly only asks for a pass: the pass brings it up to date, and running
    // the pass from here would run it inside itself.
    connect(added, &SceneItem::changed, this, static_cast<void (VtkView3DWidget::*)()>(&VtkView3DWidget::update),
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    // An assembly whose scans or wedge kind changed must be made again.
    connect(added, &SceneItem::structureChanged, this, &VtkView3DWidget::markSceneDirty, Qt::UniqueConnection);
    // Setters reach the assemblies that exist when they are called, so a new one must be given the
    // present state here.
    applyDisplayFlags(added);
    added->setUseLawValues(d->useLawValues);
    added->setWireframe(d->wireMode);
    added->setScanParameter(d->scanParameter);
    added->setSkipCount(d->skipCount);
    addActors(d->overlayRenderer, added->actors());
}

int SetupView3DWidget::probeCount() const
{
    return int(d->probes.size());
}

// An axis already dirty is notified instead of marked again. The update asks for a pass in either
// case, and renderNow then calls rebuildIfDirty on the axis.
void SetupView3DWidget::markScanAxisDirty()
{
    if (!d->scanAxis->isDirty())
        d->scanAxis->markDirty();
    else
        d->scanAxis->notifyChanged();
    update();
}

// ---- display options

void SetupView3DWidget::applyDisplayFlags(ProbeAssembly* probe) const
{
    // The exit point switch fills two neighbouring arguments, and showScanPart4 comes before them.
    // All are plain bools, so the compiler would not notice a swapped order.
    probe->setDisplayFlags(d->showWedge, d->showElements, d->showScanArea, d->showScanPart4, d->showExitPoint,
                           d->showExitPoint, d->showScanPart5);
}

// The work waits for the next pass, so several switches flipped in a row cost one restyle.
void SetupView3DWidget::markProbeStyle()
{
    d->probeStyleDirty = true;
    update();
}

// The field is a reference into the private struct. Storing the value it already has causes no
// restyle and no pass.
void SetupView3DWidget::storeSwitch(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    markProbeStyle();
}

// The cone is set after the part as a whole, so that partOption decides its final state. The
// stored showPart is left as it is.
void SetupView3DWidget::showPartWithOption(bool visible)
{
    d->partObject->setVisible(visible);
    d->partObject->setConeVisible(d->partOption);
}

// This switch and those below take effect in restyleProbes on the next pass, not on return.
void SetupView3DWidget::setShowWedge(const bool& show) { storeSwitch(d->showWedge, show); }
void SetupView3DWidget::setShowElements(const bool& show) { storeSwitch(d->showElements, show); }
void SetupView3DWidget::setShowScanArea(const bool& show) { storeSwitch(d->showScanArea, show); }
void SetupView3DWidget::setShowExitPoint(const bool& show) { storeSwitch(d->showExitPoint, show); }
void SetupView3DWidget::setShowScanPart4(const bool& show) { storeSwitch(d->showScanPart4, show); }
void SetupView3DWidget::setShowScanPart5(const bool& show) { storeSwitch(d->showScanPart5, show); }
void SetupView3DWidget::setUseLawValues(const bool& use) { storeSwitch(d->useLawValues, use); }

void SetupView3DWidget::setShowPart(const bool& show)
{
    d->showPart = show;
    d->partObject->setVisible(show);
}

void SetupView3DWidget::toggleShowPart()
{
    d->showPart = !d->showPart;
    d->partObject->setVisible(d->showPart);
    // When the part comes back, its widened profiles are set again to match partDetail.
    if (d->showPart)
        d->partObject->setWidenedProfilesVisible(d->partDetail);
    update();
}

void SetupView3DWidget::setPartDetail(const bool& detail)
{
    d->partDetail = detail;
    d->partObject->setWidenedProfilesVisible(detail);
}

void SetupView3DWidget::setPartOption(bool option)
{
    if (option == d->partOption)
        return;
    d->partOption = option;
    d->partObject->setConeVisible(option);
}

void SetupView3DWidget::setShowScanAxis(const bool& show)
{
    d->scanAxis->setVisible(show);
}

void SetupView3DWidget::setShowAxes(const bool& show)
{
    d->axesActor->SetVisibility(show);
}

void SetupView3DWidget::setShowLegend(const bool& show)
{
    if (show == d->showLegend)
        return;
    d->showLegend = show;
    legendActor()->SetVisibility(show);
}

void SetupView3DWidget::setShowDimensions(const bool& show)
{
    const int mode = show ? 1 : 0;
    // The old mode must be read before the next line overwrites it. The mode is kept in the part
    // object, and rebuildItems carries it over to a new one.
    const bool changed = d->partObject->dimensionMode() != mode;
    d->partObject->setDimensionMode(mode);
    d->showDimensions = show;
    // The probes' own dimension mode is chosen from showDimensions in restyleProbes, so they need
    // a restyle too.
    if (changed)
        markProbeStyle();
}

// The part gets the count when rebuildItems makes it again; existing assemblies get it here and
// later ones in addProbe.
void SetupView3DWidget::setSkipCount(const int& count)
{
    if (count == d->skipCount)
        return;
    d->skipCount = count;
    markItemsDirty();
    // Marking an assembly that is already dirty still tells the view.
    for (const auto& probe : d->probes) {
        probe->setSkipCount(count);
        probe->markDirty();
    }
}

void SetupView3DWidget::setScanParameter(const int& parameter)
{
    if (parameter == d->scanParameter)
        return;
    d->scanParameter = parameter;
    for (const auto& probe : d->probes)
        probe->setScanParameter(parameter);
    update();
}

// Asking for the current direction again does not reset a camera that has since been turned or
// zoomed.
void SetupView3DWidget::setViewDirection(int direction)
{
    if (direction == d->viewDirection)
        return;
    d->cameraDirty = true;
    d->viewDirection = direction;
    update();
}

void SetupView3DWidget::setProbeDimensionsAlt(bool alternative)
{
    d->probeDimensionsAlt = alternative;
    markProbeStyle();
}

// The law is compared as well as the name because it counts without a filter too: restyleProbes
// passes it to setCurrentLaw for unfiltered probes.
void SetupView3DWidget::setScanFilter(const QString& scanName, int law)
{
    if (scanName == d->scanFilter && law == d->filterLaw)
        return;
    d->scanFilter = scanName;
    d->filterLaw = law;
    markProbeStyle();
}

void SetupView3DWidget::setPartOnly(const bool& partOnly)
{
    if (partOnly == d->partOnly)
        return;
    if (partOnly) {
        d->partObject->setVisible(true);
        for (const auto& probe : d->probes)
            probe->setVisible(false);
        d->scanAxis->setVisible(false);
    } else {
        // Restoring through the stored switches, rather than showing whole assemblies, keeps what
        // was switched off before from coming back.
        for (const auto& probe : d->probes)
            applyDisplayFlags(probe.get());
        d->scanAxis->setVisible(true);
    }
    d->partObject->setConeVisible(d->partOption);
    d->partOnly = partOnly;
}

// ---- render pass and rebuilds

void SetupView3DWidget::renderNow()
{
    // Tells the branch without a scene rebuild whether anything was made again, since new or
    // restyled actors need the wire mode applied once more.
    bool sceneChanged = false;
    if (itemsDirty()) {
        rebuildItems();
        sceneChanged = true;
    } else {
        d->partObject->rebuildIfDirty();
    }
    if (sceneDirty()) {
        // This raises probeStyleDirty, so the new assemblies are restyled in the same pass. The
        // wire mode follows because the restyle rebuilds them.
        rebuildScene();
        if (d->probeStyleDirty)
            restyleProbes();
        setWireMode(d->wireMode);
    } else {
        for (const auto& probe : d->probes)
            probe->updateIfDirty();
        if (d->probeStyleDirty) {
            restyleProbes();
            sceneChanged = true;
        }
        // Besides the wire mode this reapplies the part's visibility, detail and cone switches,
        // which a part object fresh from rebuildItems needs.
        if (sceneChanged)
            setWireMode(d->wireMode);
    }
    d->scanAxis->rebuildIfDirty();
    if (d->cameraDirty)
        setUpCamera();
    // This comes after setUpCamera, which changes the scale. Comparing the scale catches a zoom
    // from whatever source, and the initial 0.0 makes the first pass size the labels.
    if (d->camera->GetParallelScale() != d->labelsAtScale)
        prepareLabels();
    if (legendDirty())
        updateLegendImage();
    // Read on each pass, so the legend follows a resized window.
    const int* size = renderWindow()->GetSize();
    placeLegend(size[0], size[1]);
    VtkView3DWidget::renderNow();
}

void SetupView3DWidget::rebuildItems()
{
    // Cleared before the work, so that a mark raised while rebuilding is kept for the next pass.
    clearItemsDirty();
    removeActors(d->mainRenderer, d->partObject->actors());
    int kind = 0;
    defaultPartKind(kind);
    double extentA = 0.0;
    double extentB = 0.0;
    {
        param::ParamSysLocker locker;
        auto* files = model::FilesSection::instance();
        // With the file gone the old object stays in partObject, so callers still have a valid
        // pointer, but its actors are already out of the renderer.
        if (!files || !files->hasChild(fileId()))
            return;
        model::ConfigNode* config = configOfOpenFile(fileId());
        model::EncoderSetupNode* encoder = config->encoderSetup();
        {
            param::ParamSysLocker axisLocker;
            extentA = encoder->scanAxis()->start()->value() + encoder->scanAxis()->length()->value();
        }
        {
            param::ParamSysLocker axisLocker;
            extentB = encoder->indexAxis()->start()->value() + encoder->indexAxis()->length()->value();
        }
        model::PartNode* part = config->part();
        partKind(kind, part);
        // The shape helps decide which kind of part object is made, so a change must lead back
        // here for a new one.
        part->shape()->connectChanged(this, SLOT(markItemsDirty()));
    }
    // The new object draws the dimension the old one was told to.
    const int dimensionMode = d->partObject->dimensionMode();
    // The assignment below destroys the old object, so its connections to the view are cut first.
    disconnect(d->partObject.get(), nullptr, this, nullptr);
    d->partObject = createPartBody(kind);
    d->partObject->setDimensionMode(dimensionMode);
    d->partObject->setSkipCount(d->skipCount);
    // The larger axis end is passed on, not the larger length. With a scan axis from 10 of length
    // 200 and an index axis from -20 of length 100 the ends are 210 and 80, so update gets 210.
    d->partObject->update(fileId(), extentA >= extentB ? extentA : extentB);
    d->partObject->updateProfiles(fileId());
    d->partObject->setConeVisible(d->partOption);
    connectPartItem();
    // The actors are fetched after both updates, so that parts added by them are in the list.
    addActors(d->mainRenderer, d->partObject->actors());
    d->partObject->setWidenedProfilesVisible(d->partDetail);
}

// The actor list comes from the assembly, so it must be read before clear destroys it. Pointers
// from probeAt are invalid afterwards.
void SetupView3DWidget::takeDownProbes()
{
    for (const auto& probe : d->probes) {
        disconnect(probe.get(), nullptr, nullptr, nullptr);
        removeActors(d->overlayRenderer, probe->actors());
    }
    d->probes.clear();
}

void SetupView3DWidget::rebuildScene()
{
    clearSceneDirty();
    takeDownProbes();
    // The file may have been closed while the notification that brought us here was on
    // its way: then there are no probes to show.
    try {
        // Names are copied under the lock and the probes made after its release, so the child list
        // is not being walked while assemblies are created; addProbe locks for itself.
        QStringList names;
        {
            param::ParamSysLocker locker;
            for (param::Param* probe : configOfOpenFile(fileId())->probes()->children())
                names.append(probe->objectName());
        }
        for (const QString& name : names)
            addProbe(name, fileId());
    } catch (const Exception& e) {
        logError(QLatin1String(setupSceneFailedText) + e.message());
        // A failure halfway leaves some assemblies added; they are dropped so that the view shows
        // no probes rather than a part of them.
        takeDownProbes();
    } catch (const std::exception&) {
        logError(QLatin1String(setupSceneFailedOtherText));
        takeDownProbes();
    }
    d->mainRenderer->Modified();
    d->probeStyleDirty = true;
    // Needed even if the camera has not zoomed: renderNow compares scales and would not notice
    // that there are new props to size.
    prepareLabels();
}

// Without a filter each probe shows all its scans. With one, the scans named by it are activated
// and probes that have none are hidden. The isolated indexes are worked out anew, as they may
// refer to assemblies that are gone.
void SetupView3DWidget::restyleProbes()
{
    d->probeStyleDirty = false;
    d->isolatedProbe = -1;
    d->lastFilteredProbe = -1;
    if (d->scanFilter.isEmpty()) {
        // Mode 5 needs both switches; with dimensions off the result is 0 whatever
        // probeDimensionsAlt says.
        const int mode = d->probeDimensionsAlt && d->showDimensions ? 5 : 0;
        for (const auto& probe : d->probes) {
            probe->showAllScans();
            probe->setCurrentLaw(d->filterLaw);
            probe->setStandalone(false);
            applyDisplayFlags(probe.get());
            probe->setUseLawValues(d->useLawValues);
            probe->setDimensionMode(mode);
            probe->rebuild();
        }
        return;
    }
    int count = 0;
    for (int i = 0; i < probeCount(); ++i) {
        ProbeAssembly* probe = d->probes[std::size_t(i)].get();
        const QList<int> indexes = probe->scanIndexes(d->scanFilter);
        // All scans are hidden first, so those activated below are the only ones shown.
        probe->hideAllScans();
        if (indexes.isEmpty()) {
            probe->setVisible(false);
            continue;
        }
        for (int index : indexes)
            probe->activateScan(index, d->filterLaw);
        applyDisplayFlags(probe);
        probe->setUseLawValues(d->useLawValues);
        probe->setDimensionMode(d->showDimensions ? 4 : 0);
        probe->rebuild();
        ++count;
        // If probes 0, 1 and 2 match, isolatedProbe is 0 and lastFilteredProbe ends as 2, because
        // later matches overwrite it. If just probe 1 matches, they are 1 and -1.
        if (count == 1)
            d->isolatedProbe = i;
        else
            d->lastFilteredProbe = i;
    }
}

// Shows one probe alone and hides the part. An empty name ends the isolation, and does nothing if
// none is in force.
void SetupView3DWidget::isolateProbe(const QString& probeName)
{
    const auto showEvery = [this] {
        d->isolatedProbe = -1;
        for (const auto& probe : d->probes) {
            applyDisplayFlags(probe.get());
            probe->setStandalone(false);
        }
        showPartWithOption(true);
    };
    if (probeName.isEmpty()) {
        if (d->isolatedProbe != -1)
            showEvery();
        return;
    }
    bool matched = false;
    for (int i = 0; i < probeCount(); ++i) {
        ProbeAssembly* probe = d->probes[std::size_t(i)].get();
        if (probe->probeName() == probeName) {
            matched = true;
            d->isolatedProbe = i;
            probe->setStandalone(true);
            // Wedge and elements are shown and the rest hidden, whatever the stored switches say;
            // showEvery goes back to the switches.
            probe->setDisplayFlags(true, true, false, false, false, false, false);
        } else {
            probe->setVisible(false);
            probe->setStandalone(false);
        }
    }
    // For an unknown name the loop has hidden all probes, so showEvery must bring them back.
    if (matched)
        showPartWithOption(false);
    else
        showEvery();
}

void SetupView3DWidget::prepareLabels()
{
    // The labels keep their size on the screen: labelScale at the framing's parallel scale,
    // grown and shrunk with it as the camera zooms.
    const double scale = labelScale * d->camera->GetParallelScale() * viewZoom;
    // After setUpCamera the parallel scale is 1 / viewZoom, so the product is just labelScale.
    // Zooming in by 2 halves the parallel scale and with it this value, which keeps the size on
    // the screen.
    for (vtkRenderer* renderer : {d->mainRenderer.Get(), d->overlayRenderer.Get()})
        styleMarkedProps(renderer, renderer->GetActiveCamera(), scale, legendStyleAlternate(), greyLevel);
    d->labelsAtScale = d->camera->GetParallelScale();
}

// ---- appearance and camera moves

void SetupView3DWidget::setWireMode(const bool& on)
{
    // The overlay's props are switched one by one by their specular power tag. The exempt test
    // comes first, so such props keep both opacity and representation.
    d->wireMode = on;
    forEachPathEnd(d->overlayRenderer, [on](vtkActor* prop) {
        vtkProperty* property = prop->GetProperty();
        const double power = property->GetSpecularPower();
        if (isWireframeExempt(power))
            return;
        if (power == seeThroughMarker) {
            // Gone in wire mode; its own opacity and a surface outside it.
            if (on) {
                property->SetOpacity(0.0);
            } else {
                property->SetOpacity(greyLevel);
                property->SetRepresentationToSurface();
            }
            return;
        }
        if (on)
            property->SetRepresentationToWireframe();
        else
            property->SetRepresentationToSurface();
    });
    d->partObject->setVisible(d->showPart);
    d->partObject->setWidenedProfilesVisible(d->partDetail);
    d->partObject->setConeVisible(d->partOption);
}

void SetupView3DWidget::setBackgroundColor(const QColor& background, const QColor& /*second*/)
{
    // Read before the setter below, so that a recolouring happens just when the style really
    // flips.
    const bool old = legendStyleAlternate();
    // QColor channels run from 0 to 255 and VTK expects 0 to 1: 51 becomes 0.2.
    d->mainRenderer->SetBackground(background.red() / 255.0, background.green() / 255.0, background.blue() / 255.0);
    setLegendStyleAlternate(background.red() == 255);
    if (legendStyleAlternate() != old)
        recolourForBackground(legendStyleAlternate());
}

void SetupView3DWidget::recolourForBackground(const bool& light)
{
    // Colours alone are at stake, so no camera or scale is passed, unlike in prepareLabels. The
    // legend is an image and is drawn again on the next pass.
    for (vtkRenderer* renderer : {d->mainRenderer.Get(), d->overlayRenderer.Get()})
        styleMarkedProps(renderer, nullptr, std::nullopt, light, greyLevel);
    markLegendDirty();
}

void SetupView3DWidget::setUpCamera()
{
    // Zoom works relative to the current scale, so without this reset repeated changes of
    // direction would add up.
    d->camera->SetParallelScale(1.0);
    switch (d->viewDirection) {
    case 0:
        // Looking along the y axis, y cannot also be the up direction, so -z takes its place.
        d->camera->SetViewUp(0.0, 0.0, -1.0);
        d->camera->SetPosition(0.0, cameraDistance, 0.0);
        break;
    case 2:
        d->camera->SetPosition(sideCameraDistance, 0.0, 0.0);
        d->camera->SetViewUp(0.0, 1.0, 0.0);
        break;
    default:
        d->camera->SetPosition(0.0, 0.0, cameraDistance);
        d->camera->SetViewUp(0.0, 1.0, 0.0);
        break;
    }
    d->camera->Zoom(viewZoom);
    d->cameraDirty = false;
}

void SetupView3DWidget::zoomBy(double factor)
{
    if (!isVisible())
        return;
    // No label work is needed here: the next pass sees the changed parallel scale and calls
    // prepareLabels.
    d->camera->Zoom(factor);
}

namespace {
// Normalised in place; a vector of length zero stays as it is.
void normaliseIfLong(double v[3])
{
    const double length = vtkMath::Norm(v);
    if (length > 0.0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// Moves the focal point first, then the position, by shift.
void shiftCamera(vtkCamera* camera, const float shift[3])
{
    // Moving both points by the same vector keeps the viewing direction and distance.
    double focal[3];
    double position[3];
    camera->GetFocalPoint(focal);
    camera->GetPosition(position);
    camera->SetFocalPoint(focal[0] + shift[0], focal[1] + shift[1], focal[2] + shift[2]);
    camera->SetPosition(position[0] + shift[0], position[1] + shift[1], position[2] + shift[2]);
}
} // namespace

// Tilts the camera about the focal point, or with pan set moves it along its up direction. A
// hidden widget's camera is left alone.
void SetupView3DWidget::panVertically(double amount, bool pan)
{
    if (isVisible()) {
        if (!pan) {
            double dop[3];
            double up[3];
            d->camera->GetDirectionOfProjection(dop);
            d->camera->GetViewUp(up);
            normaliseIfLong(dop);
            normaliseIfLong(up);
            // Rounding can push the product of two unit vectors slightly past 1, for which acos
            // gives NaN.
            const double cosine = std::clamp(vtkMath::Dot(up, dop), -1.0, 1.0);
            const double angle = vtkMath::DegreesFromRadians(std::acos(cosine));
            const double high = TerrainCameraStyle::tiltHighest;
            const double low = TerrainCameraStyle::tiltLowest;
            // The amount is cut to what is left up to the limit: were tiltHighest 150, an angle of
            // 140 and an amount of 20 would give 10. At 0 or 180 degrees up and viewing direction
            // would be parallel, leaving no axis to tilt about.
            if (angle + amount > high)
                amount = high - angle;
            else if (angle + amount < low)
                amount = low - angle;
            d->camera->Elevation(amount);
        } else {
            double up[3];
            d->camera->GetViewUp(up);
            const float u[3] = {float(up[0]), float(up[1]), float(up[2])};
            const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            // Without a view-up there is no up to move along.
            if (length > 0.0f) {
                // Dividing by the length makes the step independent of how long the up vector is:
                // for (0, 2, 0) the shift is verticalPanScale * amount along y.
                const float step = float(verticalPanScale / double(length) * amount);
                const float shift[3] = {u[0] * step, u[1] * step, u[2] * step};
                shiftCamera(d->camera, shift);
            }
        }
    }
    setSubclassFlag();
}

void SetupView3DWidget::panHorizontally(double amount, bool pan)
{
    if (isVisible()) {
        if (!pan) {
            d->camera->Azimuth(amount);
        } else {
            double focal[3];
            double position[3];
            d->camera->GetFocalPoint(focal);
            d->camera->GetPosition(position);
            // The viewing direction is flattened into the xz plane, so panning sideways keeps the
            // camera's height.
            const float h[3] = {float(focal[0] - position[0]), 0.0f, float(focal[2] - position[2])};
            const float length = std::sqrt(h[0] * h[0] + h[2] * h[2]);
            // Looking straight up or down there is no sideways direction.
            if (length > 0.0f) {
                const float step = float(horizontalPanScale / double(length) * amount);
                // (-hz, 0, hx) is at right angles to h. Looking along -z from a distance of 10, h
                // is (0, 0, -10) and the shift is horizontalPanScale * amount along +x.
                const float shift[3] = {-h[2] * step, 0.0f, h[0] * step};
                shiftCamera(d->camera, shift);
            }
        }
    }
    setSubclassFlag();
}

// ---- state

bool SetupView3DWidget::showWedge() const { return d->showWedge; }
bool SetupView3DWidget::showElements() const { return d->showElements; }
bool SetupView3DWidget::showScanArea() const { return d->showScanArea; }
bool SetupView3DWidget::showExitPoint() const { return d->showExitPoint; }
bool SetupView3DWidget::showScanPart4() const { return d->showScanPart4; }
bool SetupView3DWidget::showScanPart5() const { return d->showScanPart5; }
bool SetupView3DWidget::useLawValues() const { return d->useLawValues; }
bool SetupView3DWidget::showPart() const { return d->showPart; }
bool SetupView3DWidget::partDetail() const { return d->partDetail; }
bool SetupView3DWidget::partOption() const { return d->partOption; }
bool SetupView3DWidget::partOnly() const { return d->partOnly; }
bool SetupView3DWidget::showDimensions() const { return d->showDimensions; }
bool SetupView3DWidget::probeDimensionsAlt() const { return d->probeDimensionsAlt; }
bool SetupView3DWidget::showLegend() const { return d->showLegend; }
bool SetupView3DWidget::wireMode() const { return d->wireMode; }
int SetupView3DWidget::skipCount() const { return d->skipCount; }
int SetupView3DWidget::scanParameter() const { return d->scanParameter; }
int SetupView3DWidget::viewDirection() const { return d->viewDirection; }
const QString& SetupView3DWidget::scanFilter() const { return d->scanFilter; }
int SetupView3DWidget::filterLaw() const { return d->filterLaw; }
bool SetupView3DWidget::probeStyleDirty() const { return d->probeStyleDirty; }
bool SetupView3DWidget::cameraDirty() const { return d->cameraDirty; }
int SetupView3DWidget::isolatedProbe() const { return d->isolatedProbe; }
int SetupView3DWidget::lastFilteredProbe() const { return d->lastFilteredProbe; }

// Gives null outside the range, so the -1 of isolatedProbe or lastFilteredProbe can be passed in
// directly. The assembly stays owned by the view and lives until the probes are next taken down.
ProbeAssembly* SetupView3DWidget::probeAt(int index) const
{
    return index >= 0 && index < probeCount() ? d->probes[std::size_t(index)].get() : nullptr;
}

// Fetch this again after a pass rather than keeping it: rebuildItems replaces the object.
PartObject* SetupView3DWidget::partObject() const { return d->partObject.get(); }
// Made once in the constructor and kept until the destructor, unlike the part object.
ScanAxisObject* SetupView3DWidget::scanAxis() const { return d->scanAxis.get(); }
vtkAxesActor* SetupView3DWidget::axesActor() const { return d->axesActor; }
vtkRenderer* SetupView3DWidget::mainRenderer() const { return d->mainRenderer; }
vtkRenderer* SetupView3DWidget::overlayRenderer() const { return d->overlayRenderer; }
vtkCamera* SetupView3DWidget::camera() const { return d->camera; }

} // namespace hmi::view3d
