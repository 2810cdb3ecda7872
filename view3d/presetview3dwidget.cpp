/*
 * Shows a file's probes and part in one of four views, each with its own renderer and camera,
 * under an overlay layer that carries the legend and the title. Changes that need a rebuild raise
 * dirty flags for the legend, the part bodies, the probe assemblies, the scan filter or the
 * camera, and renderNow settles them in that order. An earlier step may raise the flag of a later
 * one, so the camera is fitted last, to what will be drawn. showFile attaches the widget to its
 * file, whose id the rebuilds then use for their lookups.
 */
#include "view3d/presetview3dwidget.h"

#include "view3d/camerastyle.h"
#include "view3d/legend.h"
#include "view3d/markedprops_p.h"
#include "view3d/elementarray.h"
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
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

#include <QResizeEvent>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAssemblyPath.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkMath.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QDebug>

#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace hmi::view3d {

// Only marked for translation here: updateLegend passes the source text on, picking it by index,
// so the order must match the index it computes.
const char* const PresetView3DWidget::captions[4] = {
    QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Probe"),
    QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Elements"),
    QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Part"),
    QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Plan"),
};
const char PresetView3DWidget::diameterTemplate[] = QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Diameter: %1");

namespace {
constexpr char sceneFailedText[] = "Preset 3D view: the probes cannot be read: ";
constexpr char sceneFailedOtherText[] = "Preset 3D view: the probes cannot be read";
constexpr char itemsFailedText[] = "Preset 3D view: the part cannot be read: ";
constexpr char passFailedText[] = "Preset 3D view: the render pass failed: ";
constexpr char noPropsText[] = "Preset 3D view: nothing to fit the camera to";
} // namespace

struct PresetView3DWidgetPrivate
{
    bool partDetail = false;
    QString selectedProbe;
    // Starts at -1, so that the first showFile sees a change and puts the probe view's renderer
    // into the window.
    int displayMode = -1;
    int skipCount = 0;
    bool filterDirty = false;
    bool cameraDirty = false;
    bool partOption = true;
    bool showDiameter = false;
    double partRadius = 0.0;
    // An empty name means no filter: all scans are shown, and filterLaw still applies.
    QString scanFilter;
    int filterLaw = 0;
    bool curvedParts = false;
    // Two bodies of one kind, one for each renderer, because the section and the plan differ in
    // extent, skip count and dimensions. Neither is null once the constructor is through, and the
    // methods below use both unchecked.
    std::unique_ptr<PartObject> sectionPart;
    std::unique_ptr<PartObject> planPart;
    std::vector<std::unique_ptr<ProbeAssembly>> probes;
    std::unique_ptr<ScanAxisObject> scanAxis = std::make_unique<ScanAxisObject>();
    // The turn of the elements view's probe: minus its wedge's angle about x.
    double selectedWedgeTurn = 0.0;
    vtkSmartPointer<vtkRenderer> overlayRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> probeRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> elementsRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> partRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkSmartPointer<vtkRenderer> planRenderer = vtkSmartPointer<vtkRenderer>::New();
    // Borrowed from the four renderers above; null while the mode has no view, which the zoom, pan
    // and label code checks for.
    vtkRenderer* currentRenderer = nullptr;
    vtkSmartPointer<ViewTerrainCameraStyle> interactorStyle;
    vtkSmartPointer<vtkCamera> probeCamera = vtkSmartPointer<vtkCamera>::New();
    vtkSmartPointer<vtkCamera> elementsCamera = vtkSmartPointer<vtkCamera>::New();
    vtkSmartPointer<vtkCamera> partCamera = vtkSmartPointer<vtkCamera>::New();
    vtkSmartPointer<vtkCamera> planCamera = vtkSmartPointer<vtkCamera>::New();

    // Plain pointers copied from the smart pointers above. Members are initialised in order of
    // declaration, so this must stay after them.
    vtkRenderer* viewRenderers[4] = {probeRenderer, elementsRenderer, partRenderer, planRenderer};
};

PresetView3DWidget::PresetView3DWidget(QWidget* parent)
    : VtkView3DWidget(parent)
    , d(std::make_unique<PresetView3DWidgetPrivate>())
{
    const double D = sceneLimit;
    d->probeCamera->ParallelProjectionOn();
    d->probeCamera->SetPosition(0.0, 0.0, D);
    d->probeCamera->SetViewUp(0.0, 1.0, 0.0);
    d->elementsCamera->ParallelProjectionOn();
    d->elementsCamera->SetPosition(0.0, 0.0, D);
    d->partCamera->ParallelProjectionOn();
    d->partCamera->SetPosition(0.0, 0.0, D);
    d->planCamera->ParallelProjectionOn();
    d->planCamera->SetPosition(0.0, planCameraHeight, 0.0);
    // This camera looks down the y axis, and the view-up must not be parallel to that direction,
    // so -z is up on the screen.
    d->planCamera->SetViewUp(0.0, 0.0, -1.0);

    // Bodies of the default kind hold the place until the first items rebuild reads the file's own
    // part.
    int kind = 0;
    defaultPartKind(kind);
    d->sectionPart = createPartBody(kind);
    addActors(d->partRenderer, d->sectionPart->actors());
    d->planPart = createPartBody(kind);
    addActors(d->planRenderer, d->planPart->actors());
    // A changed scan axis asks for a pass, which rebuilds it; marking it dirty from its
    // own signal would loop.
    connect(d->scanAxis.get(), &SceneItem::changed, this, [this] { update(); });
    addActors(d->planRenderer, d->scanAxis->actors());

    vtkCamera* cameras[4] = {d->probeCamera, d->elementsCamera, d->partCamera, d->planCamera};
    for (int i = 0; i < 4; ++i) {
        d->viewRenderers[i]->SetActiveCamera(cameras[i]);
        d->viewRenderers[i]->SetBackground(0.0, 0.0, backgroundBlue);
        d->viewRenderers[i]->SetLayer(0);
    }
    d->overlayRenderer->SetLayer(1);
    d->overlayRenderer->SetBackground(0.0, 0.0, 0.0);
    // The mouse moves the view's camera: the overlay on top must not take the events.
    d->overlayRenderer->InteractiveOff();
    // Layers count from 0, so the overlay in layer 1 needs a window with two.
    renderWindow()->SetNumberOfLayers(2);
    renderWindow()->AddRenderer(d->overlayRenderer);

    d->interactorStyle = vtkSmartPointer<ViewTerrainCameraStyle>::New();
    // fitCamera sets the clipping range itself; the style would otherwise replace it during mouse
    // moves.
    d->interactorStyle->AutoAdjustCameraClippingRangeOff();
    interactor()->SetInteractorStyle(d->interactorStyle);

    updateLegend();
    d->overlayRenderer->AddViewProp(legendActor());
    d->overlayRenderer->AddViewProp(titleActor());
}

// Actors leave the renderers while the objects that own them still exist; the members are
// destroyed only after this body.
PresetView3DWidget::~PresetView3DWidget()
{
    // Stops the axis from asking a half-destroyed widget for a pass.
    disconnect(d->scanAxis.get(), nullptr, this, nullptr);
    for (vtkRenderer* renderer : d->viewRenderers)
        renderWindow()->RemoveRenderer(renderer);
    removeActors(d->partRenderer, d->sectionPart->actors());
    removeActors(d->planRenderer, d->planPart->actors());
    removeActors(d->planRenderer, d->scanAxis->actors());
    takeDownProbes();
}

// Works once: a call while a file is attached is ignored. The attachment comes first because the
// work after it relies on the file id.
void PresetView3DWidget::showFile(const QString& fileId)
{
    if (isAttached())
        return;
    attachToFile(fileId);
    d->scanAxis->updateFromFile(fileId);
    if (d->displayMode != ProbeView) {
        d->displayMode = ProbeView;
        applyDisplayMode();
    }
    d->cameraDirty = true;
    markItemsDirty();
}

void PresetView3DWidget::setDisplayMode(const int& mode)
{
    if (mode == d->displayMode)
        return;
    d->displayMode = mode;
    applyDisplayMode();
}

int PresetView3DWidget::displayMode() const
{
    return d->displayMode;
}

// Puts just the mode's renderer into the window; the overlay is not among the four and stays. The
// scene becomes dirty because the assemblies are made with flags, dimensions and actors that suit
// one view.
void PresetView3DWidget::applyDisplayMode()
{
    for (vtkRenderer* renderer : d->viewRenderers)
        renderWindow()->RemoveRenderer(renderer);
    d->currentRenderer = nullptr;
    if (d->displayMode == PlanView)
        d->planRenderer->SetActiveCamera(d->planCamera);
    // A mode without a renderer leaves only the overlay in the window.
    if (vtkRenderer* renderer = rendererOf(d->displayMode)) {
        renderWindow()->AddRenderer(renderer);
        d->currentRenderer = renderer;
    }
    markLegendDirty();
    markSceneDirty();
}

// The name is not checked here: rebuildScene looks it up, and a probe the file does not have gives
// an empty probe or elements view.
void PresetView3DWidget::setSelectedProbe(const QString& name)
{
    if (name == d->selectedProbe)
        return;
    d->selectedProbe = name;
    markSceneDirty();
}

const QString& PresetView3DWidget::selectedProbe() const
{
    return d->selectedProbe;
}

// Selects the probe only if the file has it. An unknown name clears the selection, while a file
// that cannot be found leaves it as it was.
void PresetView3DWidget::selectProbeByName(const QString& name)
{
    bool matched = false;
    {
        // Held for the lookup only and released before the selection changes.
        param::ParamSysLocker locker;
        auto* files = model::FilesSection::instance();
        auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(fileId())) : nullptr;
        if (!file || !file->config())
            return;
        for (param::Param* probe : file->config()->probes()->children())
            matched = matched || probe->objectName() == name;
    }
    setSelectedProbe(matched ? name : QString());
}

// Takes effect on the present bodies at once; the stored value is given again to the bodies that
// rebuildItems makes.
void PresetView3DWidget::setPartDetail(const bool& value)
{
    d->partDetail = value;
    d->sectionPart->setWidenedProfilesVisible(value);
    d->planPart->setWidenedProfilesVisible(value);
}

void PresetView3DWidget::setScanAxisVisible(const bool& value)
{
    d->scanAxis->setVisible(value);
}

void PresetView3DWidget::setPartOption(bool value)
{
    if (value == d->partOption)
        return;
    d->partOption = value;
    d->sectionPart->setConeVisible(value);
    d->planPart->setConeVisible(value);
}

void PresetView3DWidget::setDiameterLegend(bool curved, double radius)
{
    // A NaN radius never equals itself: the legend is drawn again each time.
    if (curved != d->showDiameter || !(radius == d->partRadius))
        markLegendDirty();
    d->showDiameter = curved;
    d->partRadius = radius;
}

// Only stored here. The next pass applies it, after a rebuild of the scene if one is due, so that
// it reaches the new assemblies.
void PresetView3DWidget::setScanFilter(const QString& scanName, int law)
{
    if (scanName == d->scanFilter && law == d->filterLaw)
        return;
    d->scanFilter = scanName;
    d->filterLaw = law;
    d->filterDirty = true;
}

// Passes the count to the section body and to the present assemblies; addProbe and rebuildItems
// give it to later ones. The plan body is left out, as it is built with one skip whatever the
// count.
void PresetView3DWidget::setSkipCount(const int& count)
{
    if (count == d->skipCount)
        return;
    // A true result means that the body cannot take the count as it is, so the pair is made again
    // in the next pass.
    if (d->sectionPart->setSkipCount(count))
        markItemsDirty();
    // Marking an assembly that is already dirty still tells the view.
    for (const auto& probe : d->probes) {
        probe->setSkipCount(count);
        probe->markDirty();
    }
    d->skipCount = count;
}

// Colours the current renderer only; the other three keep theirs. The foreground is not used.
void PresetView3DWidget::setBackgroundColors(const QColor& background, const QColor& /*foreground*/)
{
    const bool old = legendStyleAlternate();
    if (d->currentRenderer)
        d->currentRenderer->SetBackground(background.red() / 255.0, background.green() / 255.0, background.blue() / 255.0);
    // Red alone decides: 255, as in white, picks the alternate legend style, and 254 does not.
    setLegendStyleAlternate(background.red() == 255);
    if (legendStyleAlternate() != old) {
        // The labels get their style at the end of the camera preset, so a new style needs that
        // step to run again.
        d->cameraDirty = true;
        markLegendDirty();
    }
}

void PresetView3DWidget::updateLegend()
{
    legend()->clearEntries();
    // A mode outside the first three gets the plan caption.
    const int captionIndex = d->displayMode == ProbeView       ? 0
                             : d->displayMode == ElementsView ? 1
                             : d->displayMode == PartView     ? 2
                                                              : 3;
    legend()->addEntry(QLatin1String(captions[captionIndex]), QString());
    if (d->displayMode == PartView && d->showDiameter) {
        // A radius of 50 shows as 100, then scaled if the file's unit system is 1. If the unit
        // cannot be read, the error is logged and the row still appears with the unscaled value.
        double value = d->partRadius + d->partRadius;
        try {
            param::ParamSysLocker locker;
            if (locker.root() && param::unitSystemOf(locker.root()) == 1)
                value *= alternativeUnitFactor;
        } catch (const Exception& e) {
            logError(QLatin1String(itemsFailedText) + e.message());
        }
        // The row's source text carries the number: it is translated as it stands.
        legend()->addEntry(QCoreApplication::translate("hmi::view3d::View3DLegend", diameterTemplate).arg(value),
                           QString());
    }
    refreshLegend();
}

// Silences the assemblies, takes their actors out and only then destroys them. Pointers from
// addProbe or probeAssemblies are dead afterwards.
void PresetView3DWidget::takeDownProbes()
{
    for (const auto& probe : d->probes) {
        disconnect(probe.get(), nullptr, nullptr, nullptr);
        const QList<vtkActor*> actors = probe->actors();
        // The mode may have changed since the actors were added, so all four renderers are gone
        // through, not just the current one.
        for (vtkRenderer* renderer : d->viewRenderers)
            removeActors(renderer, actors);
    }
    d->probes.clear();
}

// Makes an assembly that the widget owns and returns a borrowed pointer, which stays good while
// the list grows because the list holds unique_ptrs. The caller sets flags and dimension mode,
// rebuilds it and adds the actors it wants.
ProbeAssembly* PresetView3DWidget::addProbe(const QString& name, bool standalone)
{
    d->probes.push_back(std::make_unique<ProbeAssembly>(name, fileId(), standalone));
    ProbeAssembly* probe = d->probes.back().get();
    probe->setSkipCount(d->skipCount);
    // A changed assembly only asks for a pass: the pass itself brings it up to date, and
    // calling the pass from here would run it inside itself.
    connect(probe, &SceneItem::changed, this, static_cast<void (VtkView3DWidget::*)()>(&VtkView3DWidget::update),
            Qt::DirectConnection);
    // An assembly whose scans or wedge kind changed must be made again.
    connect(probe, &SceneItem::structureChanged, this, &VtkView3DWidget::markSceneDirty, Qt::UniqueConnection);
    return probe;
}

// Makes the assemblies the mode needs: the selected probe for the probe and elements views, each
// probe of the file for the plan, none for the part view. The flag is cleared first, so a failure
// is logged once and not tried again until something marks the scene dirty.
void PresetView3DWidget::rebuildScene()
{
    clearSceneDirty();
    takeDownProbes();
    // Names and turn are copied out under the lock, so that the assemblies can be built after it
    // is released.
    QStringList names;
    bool hasSelected = false;
    double turn = 0.0;
    try {
        {
            param::ParamSysLocker locker;
            model::ConfigNode* config = configOfOpenFile(fileId());
            model::ProbeListNode* probes = config->probes();
            for (param::Param* probe : probes->children())
                names.append(probe->objectName());
            hasSelected = !d->selectedProbe.isEmpty() && probes->hasChild(d->selectedProbe);
            // A wedge angle of 36 gives a turn of -36. With no selected probe the turn stays 0.
            if (hasSelected) {
                param::ParamSysLocker wedgeLocker;
                if (auto* probe = dynamic_cast<model::ProbeNode*>(probes->child(d->selectedProbe)))
                    turn = -probe->wedge()->wedgeAngle.value();
            }
        }
        d->selectedWedgeTurn = turn;
        switch (d->displayMode) {
        case ProbeView:
            if (hasSelected) {
                ProbeAssembly* probe = addProbe(d->selectedProbe, true);
                probe->setDisplayFlags(true, true, false, false, false, false, false);
                probe->setDimensionMode(1);
                probe->rebuild();
                addActors(d->probeRenderer, probe->actors());
            }
            break;
        case ElementsView:
            if (hasSelected) {
                ProbeAssembly* probe = addProbe(d->selectedProbe, true);
                probe->setDisplayFlags(false, true, false, false, false, false, false);
                probe->setDimensionMode(2);
                probe->rotateBy(Vector3f(float(turn), 0.0f, 0.0f));
                probe->rebuild();
                // Only the element array's actors go in; the assembly's other actors stay out of
                // this view.
                addActors(d->elementsRenderer, probe->elements()->actors());
            }
            break;
        case PlanView:
            for (const QString& name : names) {
                ProbeAssembly* probe = addProbe(name, false);
                probe->setDimensionMode(3);
                probe->setDisplayFlags(true, true, false, false, false, false, false);
                probe->rebuild();
                addActors(d->planRenderer, probe->actors());
            }
            break;
        default:
            break;
        }
        // Taken again just to reach the encoder's nodes. A changed offset or rotation marks the
        // assemblies dirty, so they are brought up to date one by one without the scene being made
        // again.
        param::ParamSysLocker locker;
        model::EncoderSetupNode* encoder = configOfOpenFile(fileId())->encoderSetup();
        for (const auto& probe : d->probes) {
            encoder->offsetX()->connectChanged(probe.get(), SLOT(markDirty()));
            encoder->offsetY()->connectChanged(probe.get(), SLOT(markDirty()));
            encoder->rotation()->connectChanged(probe.get(), SLOT(markDirty()));
        }
    } catch (const Exception& e) {
        logError(QLatin1String(sceneFailedText) + e.message());
        return;
    } catch (const std::exception&) {
        logError(QLatin1String(sceneFailedOtherText));
        return;
    }
    // New assemblies know nothing of the scan filter, so the same pass must apply it to them. The
    // part view has no assemblies.
    if (d->displayMode != PartView)
        d->filterDirty = true;
}

// Makes both part bodies again from the file's part, whose kind decides the class of body and
// cannot be changed in a present one.
void PresetView3DWidget::rebuildItems()
{
    clearItemsDirty();
    removeActors(d->partRenderer, d->sectionPart->actors());
    removeActors(d->planRenderer, d->planPart->actors());
    try {
        int kind = 0;
        defaultPartKind(kind);
        // The plan body must cover both axes: starts of 10 and 0 with lengths of 300 and 200 give
        // a reach of 310. Ends below 0 leave it at 0.
        double reach = 0.0;
        {
            param::ParamSysLocker locker;
            model::ConfigNode* config = configOfOpenFile(fileId());
            model::EncoderSetupNode* encoder = config->encoderSetup();
            // An axis reaches from its origin to its end.
            for (model::EncoderAxisNode* axis : {encoder->scanAxis(), encoder->indexAxis()})
                reach = std::max(reach, axis->start()->value() + axis->length()->value());
            model::PartNode* part = config->part();
            partKind(kind, part);
            part->shape()->connectChanged(this, SLOT(markItemsDirty()));
            // The diameter row is the one legend text that depends on the unit system, so a change
            // of unit must write the legend again.
            if (kind == curvedPartKind)
                param::unitSystemLeaf(config)->connectChanged(this, SLOT(markLegendDirty()));
        }
        // The new bodies are made before the old ones go, so that a failure part-way
        // leaves the last complete pair held and the next pass never meets a null body.
        std::unique_ptr<PartObject> section = createPartBody(kind);
        section->setSkipCount(d->skipCount);
        section->setDimensionMode(1);
        section->update(fileId(), sectionLength / 2.0);
        section->updateProfiles(fileId());
        std::unique_ptr<PartObject> plan = createPartBody(kind);
        // One skip whatever the widget's count is; setSkipCount leaves this body alone for the
        // same reason.
        plan->setSkipCount(1);
        plan->setDimensionMode(0);
        plan->update(fileId(), reach);
        plan->updateProfiles(fileId());
        d->curvedParts = kind == curvedPartKind;
        d->sectionPart = std::move(section);
        d->planPart = std::move(plan);
        connectPartItem();
        // The two switches are kept in the widget, and fresh bodies have to be told their state.
        for (PartObject* part : {d->sectionPart.get(), d->planPart.get()}) {
            part->setWidenedProfilesVisible(d->partDetail);
            part->setConeVisible(d->partOption);
        }
    } catch (const Exception& e) {
        logError(QLatin1String(itemsFailedText) + e.message());
        return;
    }
    addActors(d->partRenderer, d->sectionPart->actors());
    addActors(d->planRenderer, d->planPart->actors());
}

// Brings the visibility of probes and scans in line with the stored filter. It works on the
// present assemblies only, so it has to run after a scene rebuild.
void PresetView3DWidget::applyScanFilter()
{
    d->filterDirty = false;
    if (d->scanFilter.isEmpty()) {
        for (const auto& probe : d->probes) {
            // A probe an earlier filter hid whole comes back with the filter's end.
            probe->setVisible(true);
            probe->showAllScans();
            probe->setCurrentLaw(d->filterLaw);
        }
        return;
    }
    // A probe without a scan of that name stays hidden whole; one with it shows its wedge,
    // its elements and those scans only.
    for (const auto& probe : d->probes)
        probe->setVisible(false);
    for (const auto& probe : d->probes) {
        // A name can match several scans of a probe, hence a list. The scans are all hidden first,
        // so those an earlier filter showed do not linger; an empty list activates nothing.
        const QList<int> indexes = probe->scanIndexes(d->scanFilter);
        probe->hideAllScans();
        for (int index : indexes)
            probe->activateScan(index, d->filterLaw);
    }
}

// Either way a pass is asked for, and the axis is rebuilt there, not here. An axis that is already
// dirty only tells its listeners again.
void PresetView3DWidget::markScanAxisDirty()
{
    if (!d->scanAxis->isDirty())
        d->scanAxis->markDirty();
    else
        d->scanAxis->notifyChanged();
    update();
}

// Settles the dirty flags in order and then draws. An exception ends the settling for this pass
// but not the drawing; steps not reached keep their flags for the next one.
void PresetView3DWidget::renderNow()
{
    // Nothing may leave the pass: it runs inside Qt's paint handling.
    try {
        if (legendDirty())
            updateLegend();
        if (itemsDirty()) {
            // New bodies have new extents, so the old fit no longer holds. The same goes for a
            // rebuilt section body, while a rebuilt plan body alone does not move the camera.
            rebuildItems();
            d->cameraDirty = true;
        } else {
            if (d->sectionPart->rebuildIfDirty())
                d->cameraDirty = true;
            d->planPart->rebuildIfDirty();
        }
        if (sceneDirty()) {
            rebuildScene();
            d->cameraDirty = true;
        } else {
            // One assembly rebuild per pass at most: the rest wait for later passes.
            for (const auto& probe : d->probes) {
                if (probe->updateIfDirty()) {
                    d->cameraDirty = true;
                    break;
                }
            }
        }
        // After the scene, whose rebuild raises this flag, and before the camera, whose fit passes
        // over hidden props.
        if (d->filterDirty)
            applyScanFilter();
        d->scanAxis->rebuildIfDirty();
        if (d->cameraDirty) {
            // Lowered before the work, so that a preset that throws is not tried again in each
            // pass.
            d->cameraDirty = false;
            applyCameraPreset();
        }
    } catch (const Exception& e) {
        logError(QLatin1String(passFailedText) + e.message());
    } catch (const std::exception& e) {
        logError(QLatin1String(passFailedText) + QString::fromLocal8Bit(e.what()));
    }
    // Outside the try block, so that the legend is placed and the frame drawn even after a failed
    // step.
    const int* size = renderWindow()->GetSize();
    placeLegend(size[0], size[1]);
    VtkView3DWidget::renderNow();
}

// Sets the mode's camera to its fixed direction, fits it to the visible props and styles the
// labels for the resulting scale. Zooming and panning by the user are lost here, which is why it
// runs only on a dirty camera.
void PresetView3DWidget::applyCameraPreset()
{
    double partPosition[3] = {0.0, 0.0, 0.0};
    // The part view aims at the height of the section body's first actor, so camera and focal
    // point share its y and the view stays level.
    if (vtkActor* first = d->sectionPart->vtkObjectAt(0))
        first->GetPosition(partPosition);
    const double partY = partPosition[1];
    // The preset fixes the direction and the view-up; the fit then moves the camera
    // along that direction. Probe and elements presets keep the last fit's focal point.
    struct Preset
    {
        vtkCamera* camera;
        vtkRenderer* renderer;
        std::array<double, 3> position;
        std::optional<std::array<double, 3>> viewUp;
        std::optional<std::array<double, 3>> focalPoint;
        bool rescaleLabels;
    };
    std::optional<Preset> preset;
    switch (d->displayMode) {
    case ProbeView:
        preset = Preset{d->probeCamera, d->probeRenderer, {probeCameraX, sectionLength, cameraDistance}, {}, {}, false};
        break;
    case ElementsView:
        preset = Preset{d->elementsCamera, d->elementsRenderer, {0.0, sceneLimit, 0.0}, {{0.0, 0.0, -1.0}}, {}, false};
        break;
    case PartView:
        preset = Preset{d->partCamera, d->partRenderer, {0.0, partY, cameraDistance}, {{0.0, 1.0, 0.0}},
                        {{0.0, partY, 0.0}}, true};
        break;
    case PlanView:
        preset = Preset{d->planCamera, d->planRenderer, {0.0, planCameraHeight, 0.0}, {{0.0, 0.0, -1.0}},
                        {{0.0, 0.0, 0.0}}, true};
        break;
    default:
        return;
    }
    // Drops the scale left by the last zoom. It remains at 1 only if the fit finds no props.
    preset->camera->SetParallelScale(1.0);
    preset->camera->SetPosition(preset->position.data());
    if (preset->viewUp)
        preset->camera->SetViewUp(preset->viewUp->data());
    if (preset->focalPoint)
        preset->camera->SetFocalPoint(preset->focalPoint->data());
    fitCamera(preset->camera, preset->renderer);
    updateFollowerLabels(preset->rescaleLabels);
}

// Centres the camera on the box around the visible props and backs it off along its present
// direction. If no prop counts, the camera stays at its preset.
void PresetView3DWidget::fitCamera(vtkCamera* camera, vtkRenderer* renderer)
{
    // The normal points from the focal point back to the camera, so adding it to the centre keeps
    // the camera on its side.
    double viewNormal[3];
    camera->GetViewPlaneNormal(viewNormal);
    // Turned inside out, so that the first prop replaces all six sides. VTK_DOUBLE_MIN is a huge
    // negative number, not the smallest positive one.
    double box[6] = {VTK_DOUBLE_MAX, VTK_DOUBLE_MIN, VTK_DOUBLE_MAX, VTK_DOUBLE_MIN, VTK_DOUBLE_MAX, VTK_DOUBLE_MIN};
    bool merged = false;
    vtkPropCollection* props = renderer->GetViewProps();
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it)) {
        if (!prop->GetVisibility() || !prop->GetUseBounds())
            continue;
        // A prop without an extent returns null, and VTK marks empty bounds with a maximum below
        // the minimum; merging either would spoil the box.
        const double* bounds = prop->GetBounds();
        if (!bounds || bounds[1] - bounds[0] < 0.0)
            continue;
        const bool within = bounds[0] >= sceneLowest && bounds[2] >= sceneLowest && bounds[4] >= sceneLowest
                            && bounds[1] <= sceneLimit && bounds[3] <= sceneLimit && bounds[5] <= sceneLimit;
        if (!within) {
            // Out of every later fit too, and out of VTK's own bounds; it stays visible.
            prop->UseBoundsOff();
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            box[2 * i] = std::min(box[2 * i], bounds[2 * i]);
            box[2 * i + 1] = std::max(box[2 * i + 1], bounds[2 * i + 1]);
        }
        merged = true;
    }
    if (!merged) {
        qDebug() << noPropsText;
        return;
    }
    const double centre[3] = {(box[0] + box[1]) / 2.0, (box[2] + box[3]) / 2.0, (box[4] + box[5]) / 2.0};
    camera->SetFocalPoint(centre);
    // Squared until the root is taken below: a box of 30 by 40 by 0 gives 2500 and a radius of 25.
    // A single point gives 0, which becomes 1, so the scale is 0.5 and not 0.
    double diagonal = (box[1] - box[0]) * (box[1] - box[0]) + (box[3] - box[2]) * (box[3] - box[2])
                      + (box[5] - box[4]) * (box[5] - box[4]);
    if (diagonal == 0.0)
        diagonal = 1.0;
    const double radius = std::sqrt(diagonal) / 2.0;
    // The distance at which a sphere of that radius fills the view angle: 25 at VTK's default of
    // 30 degrees gives about 96.6. In parallel projection it does not alter the size on the
    // screen.
    const double distance = radius / std::sin(vtkMath::RadiansFromDegrees(camera->GetViewAngle()) / 2.0);
    camera->SetPosition(centre[0] + distance * viewNormal[0], centre[1] + distance * viewNormal[1],
                        centre[2] + distance * viewNormal[2]);
    // The parallel scale is half the height of the view, so a radius of 25 shows 50 units from
    // bottom to top.
    camera->SetParallelScale(radius);
    camera->SetClippingRange(1.0, distance * viewNormal[1] + farPlaneOffset);
}

// Turns the labels to the current camera's style and, if asked, its scale. Without rescale no size
// is passed on, as in the probe and elements presets.
void PresetView3DWidget::updateFollowerLabels(bool rescale)
{
    if (!d->currentRenderer)
        return;
    vtkCamera* camera = d->currentRenderer->GetActiveCamera();
    // Grows in a straight line with the parallel scale, so that labels stay readable when zoomed
    // out, up to the maximum.
    const double scale = std::min(camera->GetParallelScale() / labelScaleDivisor * labelScaleMaximum + labelScaleOffset,
                                  labelScaleMaximum);
    styleMarkedProps(d->currentRenderer, camera, rescale ? std::optional<double>(scale) : std::nullopt,
                     legendStyleAlternate(), greyLabelLevel);
}

void PresetView3DWidget::zoomBy(double factor)
{
    if (!isVisible() || !d->currentRenderer)
        return;
    // In parallel projection Zoom divides the parallel scale: a factor of 2 halves the height
    // shown. The labels are sized from that scale, so they have to follow.
    d->currentRenderer->GetActiveCamera()->Zoom(factor);
    updateFollowerLabels(true);
}

void PresetView3DWidget::panHorizontally(double amount, bool /*pan*/)
{
    shiftCamera(0, amount);
}

void PresetView3DWidget::panVertically(double amount, bool /*pan*/)
{
    // The views along the second axis move along the third.
    if (d->displayMode == ElementsView || d->displayMode == PlanView)
        shiftCamera(2, -amount);
    else
        shiftCamera(1, amount);
}

// Moves focal point and position by the same amount, which keeps direction and distance. The shift
// lasts until the next camera fit centres the view again.
void PresetView3DWidget::shiftCamera(int axis, double amount)
{
    if (!isVisible() || !d->currentRenderer)
        return;
    vtkCamera* camera = d->currentRenderer->GetActiveCamera();
    double focal[3];
    double position[3];
    camera->GetFocalPoint(focal);
    camera->GetPosition(position);
    focal[axis] += amount;
    position[axis] += amount;
    camera->SetFocalPoint(focal);
    camera->SetPosition(position);
}

// Only marks the camera and the legend; the next pass fits and places them for the new size.
void PresetView3DWidget::resizeEvent(QResizeEvent* event)
{
    VtkView3DWidget::resizeEvent(event);
    d->cameraDirty = true;
    markLegendDirty();
}

bool PresetView3DWidget::filterDirty() const
{
    return d->filterDirty;
}

bool PresetView3DWidget::cameraDirty() const
{
    return d->cameraDirty;
}

const QString& PresetView3DWidget::scanFilter() const
{
    return d->scanFilter;
}

int PresetView3DWidget::filterLaw() const
{
    return d->filterLaw;
}

int PresetView3DWidget::skipCount() const
{
    return d->skipCount;
}

bool PresetView3DWidget::showsDiameter() const
{
    return d->showDiameter;
}

double PresetView3DWidget::partRadius() const
{
    return d->partRadius;
}

// Follows the last scene rebuild, not the last selection: a newly chosen probe counts only after
// the next pass.
double PresetView3DWidget::selectedWedgeTurn() const
{
    return d->selectedWedgeTurn;
}

// Gives null for a mode without a view; applyDisplayMode and cameraOf both rely on that.
vtkRenderer* PresetView3DWidget::rendererOf(int mode) const
{
    switch (mode) {
    case ProbeView:
        return d->probeRenderer;
    case ElementsView:
        return d->elementsRenderer;
    case PartView:
        return d->partRenderer;
    case PlanView:
        return d->planRenderer;
    default:
        return nullptr;
    }
}

vtkRenderer* PresetView3DWidget::currentRenderer() const
{
    return d->currentRenderer;
}

vtkRenderer* PresetView3DWidget::overlayRenderer() const
{
    return d->overlayRenderer;
}

vtkCamera* PresetView3DWidget::cameraOf(int mode) const
{
    vtkRenderer* renderer = rendererOf(mode);
    return renderer ? renderer->GetActiveCamera() : nullptr;
}

// Borrowed: the next items rebuild replaces the body, so the pointer must not be kept across
// passes. The same holds for planPart.
PartObject* PresetView3DWidget::sectionPart() const
{
    return d->sectionPart.get();
}

PartObject* PresetView3DWidget::planPart() const
{
    return d->planPart.get();
}

ScanAxisObject* PresetView3DWidget::scanAxis() const
{
    return d->scanAxis.get();
}

// A new list of borrowed pointers in the order the assemblies were made; the next scene rebuild
// destroys what they point to.
QList<ProbeAssembly*> PresetView3DWidget::probeAssemblies() const
{
    QList<ProbeAssembly*> list;
    for (const auto& probe : d->probes)
        list.append(probe.get());
    return list;
}

} // namespace hmi::view3d
