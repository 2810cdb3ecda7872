/*
 * Builds, places and refreshes what is drawn for one probe of an open file: the wedge, the
 * elements, a number label, guide lines, dimensions and an assembly for each role the probe plays
 * in a scan. The constructor creates the objects and marks them dirty; rebuild() later places them
 * in two layers, first the probe's own placement through update(), then the encoder position and
 * skew on top. Model values are read under a ParamSysLocker inside logFailures(), so a failed read
 * is logged and ends that step. Value changes come back as markDirty(), while a change that needs
 * other objects goes out as structureChanged.
 */
#include "view3d/probeassembly.h"

#include "view3d/beampathobject.h"
#include "view3d/elementarray.h"
#include "view3d/look.h"
#include "view3d/probelookup.h"
#include "view3d/probereferenceline.h"
#include "view3d/scanassembly.h"
#include "view3d/scenemarkers.h"
#include "view3d/wedgeshape.h"
#include "view3d/wedgeshapeselection.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/encoderpositionnode.h"
#include "param/paramsys.h"

#include <vtkActor.h>
#include <vtkArcSource.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkFollower.h>
#include <vtkLineSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>
#include <vtkWeakPointer.h>

#include <exception>
#include <vector>

namespace hmi::view3d {

namespace {

constexpr double wedgeLineOpacity = 0.8;
constexpr double numberOpacity = 1.0;
constexpr double guideOpacity = 0.9;
constexpr float guideLineWidth = 5.0f;
// The straight pieces the curved part's arc guide is drawn with.
constexpr int arcGuideSegments = 48;
const char constructorPrefix[] = "Probe assembly: ";
const char rebindPrefix[] = "Probe assembly, wedge: ";
const char updatePrefix[] = "Probe assembly, placement: ";
const char rebuildPrefix[] = "Probe assembly, encoder: ";
const char dimensionsPrefix[] = "Probe assembly, dimensions: ";
const char scansPrefix[] = "Probe assembly, scans: ";
const char otherFailure[] = "an unexpected error";

// Throws instead of returning null, and also when the file has no configuration, so callers can
// use config() unchecked but must be ready for the exception.
model::FileNode* probeAssemblyFile(const QString& fileId)
{
    auto* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<model::FileNode*>(files->child(fileId)) : nullptr;
    if (!file || !file->config())
        throw Exception(QStringLiteral("%1 is no open file").arg(fileId), WrongTypeError);
    return file;
}

// Maps model axes to scene axes: model z runs down the scene's Y, and model y runs against the
// scene's Z. For example (10, 5, 2) becomes (10, -2, -5).
Vector3f probeScenePoint(const param::Point3& p)
{
    return Vector3f(float(p.x), float(-p.z), float(-p.y));
}

// Returns true when the operation ran to its end and false once an exception has been logged. What
// the operation wrote before throwing stays written, so callers test the result before using
// values filled in by reference. Anything not derived from the two caught types passes through.
template <typename Operation>
bool logFailures(const char* prefix, Operation operation)
{
    try {
        operation();
        return true;
    } catch (const Exception& e) {
        logError(QLatin1String(prefix) + e.message());
    } catch (const std::exception&) {
        logError(QLatin1String(prefix) + QLatin1String(otherFailure));
    }
    return false;
}

} // namespace

namespace probeassemblydetail {

// Puts the number on the wedge's reference point as the wedge line's transform shows
// it, lifted above it, whenever the number fires its user event.
class ProbeFollowerCommand : public vtkCommand
{
public:
    // A vtkCommand starts with one reference, which vtkSmartPointer::New() takes over, so a plain
    // new is enough here.
    static ProbeFollowerCommand* New() { return new ProbeFollowerCommand; }

    void Execute(vtkObject* /*caller*/, unsigned long /*event*/, void* /*callData*/) override
    {
        // The pointers are empty until buildProps() sets them and turn null when their objects are
        // deleted.
        if (!moved || !line || !lineTransform)
            return;
        double point[3];
        line->GetPoint2(point);
        double placed[3];
        // The transform is read at the moment of the event, so the line has to be in its final
        // pose before the event is fired.
        lineTransform->TransformPoint(point, placed);
        moved->SetPosition(placed[0], placed[1] + double(ProbeAssembly::labelLift), placed[2]);
    }

    // Weak: the number owns this command as its observer.
    vtkWeakPointer<vtkActor> moved;
    vtkWeakPointer<vtkLineSource> line;
    vtkWeakPointer<vtkTransform> lineTransform;
};

} // namespace probeassemblydetail

using probeassemblydetail::ProbeFollowerCommand;

// Lists the scans that use the probe, in the order of the file's scan list, with the flag telling
// whether it is their second probe. An unknown file makes it throw.
QList<ScanRole> scanRolesOf(const QString& probeName, const QString& fileId)
{
    param::ParamSysLocker locker;
    model::FileNode* file = probeAssemblyFile(fileId);
    QList<ScanRole> roles;
    for (param::Param* element : file->config()->scans()->children()) {
        model::ScanNode* scan = model::scanOf(element);
        if (!scan)
            continue;
        const bool first = scan->probeRef().value() == probeName;
        const bool second = scan->secondProbeRef().value() == probeName;
        const int kind = int(scan->kind().value());
        // Only here does one scan give two roles: kind 0 or 1, the same probe named twice, and the
        // second probe in use. With both names equal but another kind, the next branch gives the
        // first role alone.
        if (first && second && (kind == 0 || kind == 1) && scan->usesSecondProbe()) {
            roles.append(ScanRole{element->objectName(), false});
            roles.append(ScanRole{element->objectName(), true});
        } else if (first) {
            roles.append(ScanRole{element->objectName(), false});
        } else if (second) {
            roles.append(ScanRole{element->objectName(), true});
        }
    }
    return roles;
}

// One scan that uses the probe, in one role.
struct ScanEntry
{
    // Owned here; pointers handed out by scanAt() stay valid as long as the entry does.
    std::unique_ptr<ScanAssembly> assembly;
    // Inactive scans are passed over by the visibility setters, except showAllScans() and
    // hideAllScans().
    bool active = true;
    bool secondProbe = false;
};

struct ProbeAssembly::Private
{
    // Follows the order of scanRoles, but a scan whose assembly could not be built is left out, so
    // an index here need not match one there.
    std::vector<ScanEntry> scanEntries;
    // May be null, after a failed rebind() or for a wedge kind that has no shape, so each use
    // checks it.
    std::unique_ptr<WedgeObject> wedgeShape;
    std::unique_ptr<ElementArrayObject> elements = std::make_unique<ElementArrayObject>();
    QList<ScanRole> scanRoles;
    QString fileId = QStringLiteral("---");
    QString probeName;
    vtkSmartPointer<vtkPoints> guidePoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkLineSource> wedgeLine = vtkSmartPointer<vtkLineSource>::New();
    vtkSmartPointer<vtkArcSource> arcGuide = vtkSmartPointer<vtkArcSource>::New();
    vtkSmartPointer<vtkVectorText> number = vtkSmartPointer<vtkVectorText>::New();
    vtkSmartPointer<ProbeFollowerCommand> follower = vtkSmartPointer<ProbeFollowerCommand>::New();
    bool anyVisible = true;
    bool useLawValues = false;
    int skipCount = 0;
    bool standalone = false;
    QString probeKey;
    // The turn about Y now on the guides, in degrees, kept so that rebuild() can take it off
    // before applying the next one.
    double guideAngle = 0.0;
    // The kind wedgeShape was made for; update() compares it with the model to notice that another
    // shape is needed.
    int wedgeKind = 0;
    bool curvedPart = false;
    double partRadius = 0.0;
    // The wedge's reference point as the probe's placement puts it (the number's anchor).
    Vector3f placedReference = Vector3f::Zero();
};

// Leaves the assembly without props, wedge shape or scans, since buildProps() and rebind() are run
// by the other constructor.
ProbeAssembly::ProbeAssembly()
    : DimensionedSceneObject(2)
    , d(std::make_unique<Private>())
{
}

// The order matters: rebind() needs the file and probe names, createScanEntries() needs the roles,
// and buildProps() needs to know whether the part is curved. Nothing is placed yet; that waits for
// the first rebuild.
ProbeAssembly::ProbeAssembly(const QString& probeName, const QString& fileId, const bool& standalone)
    : DimensionedSceneObject(2)
    , d(std::make_unique<Private>())
{
    d->fileId = fileId;
    d->standalone = standalone;
    d->probeKey = probeName;
    d->probeName = probeName;
    rebind();

    logFailures(constructorPrefix, [this] {
        param::ParamSysLocker locker;
        model::FileNode* file = probeAssemblyFile(d->fileId);
        model::PartNode* part = file->config()->part();
        // Shape and radius are read once, here: the guide's points and cells are laid out for them
        // in buildProps() and keep that layout for the life of the assembly.
        d->curvedPart = part->shape()->isValue1or2();
        d->partRadius = part->radius()->value();
        // A standalone probe takes no scans, so scanRoles stays empty and createScanEntries() adds
        // nothing.
        if (d->standalone)
            return;
        d->scanRoles = scanRolesOf(d->probeName, d->fileId);
        for (const ScanRole& role : d->scanRoles) {
            auto* scan = model::scanOf(file->config()->scans()->child(role.scanName));
            if (!scan)
                continue;
            // A change of a scan's probes asks the view to make the probe's objects again.
            connect(&scan->probeRef(), SIGNAL(signalChanged()), this, SIGNAL(structureChanged()),
                    Qt::UniqueConnection);
            // A scan using the probe in both roles comes up twice in this loop; the unique
            // connection keeps one change from being signalled twice.
            connect(&scan->secondProbeRef(), SIGNAL(signalChanged()), this, SIGNAL(structureChanged()),
                    Qt::UniqueConnection);
            // A new scan kind marks this assembly for a rebuild instead of asking the view for new
            // objects.
            scan->kind().connectChanged(this, SLOT(markDirty()));
        }
    });
    createScanEntries();

    param::Point3 reference;
    int probeNumber = 0;
    logFailures(constructorPrefix, [&] {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(d->fileId, d->probeKey);
        reference = probe->wedge()->referencePoint.value();
        probeNumber = probe->probeNumber()->value();
    });
    // Probe numbers count from zero and the label from one: 0 is shown as 1. A failed read leaves
    // 0, so the label then also shows 1.
    d->number->SetText(QByteArray::number(probeNumber + 1).constData());
    buildProps(d->partRadius);
    // Both ends share Y and Z, so the line runs parallel to X. With a reference point of x 30 and
    // y 5 it ends at (30, 0, -5). The end point is set again by update(), while the start stays.
    d->wedgeLine->SetPoint1(wedgeLineStart, 0.0, -reference.y);
    d->wedgeLine->SetPoint2(reference.x, 0.0, -reference.y);
    // Makes the next rebuildIfDirty() do the first placement.
    markDirty();
}

// The owned objects are destroyed together with d, after this body; cutting their signals first
// keeps anything they emit on the way out from reaching a half-destroyed assembly.
ProbeAssembly::~ProbeAssembly()
{
    for (const ScanEntry& entry : d->scanEntries)
        disconnect(entry.assembly.get(), nullptr, this, nullptr);
    if (d->wedgeShape)
        disconnect(d->wedgeShape.get(), nullptr, this, nullptr);
    disconnect(d->elements.get(), nullptr, this, nullptr);
    disconnect(this, nullptr, nullptr, nullptr);
}

void ProbeAssembly::createScanEntries()
{
    for (const ScanRole& role : d->scanRoles) {
        std::unique_ptr<ScanAssembly> assembly;
        // Each scan has its own guard, so one that fails is logged and left out while the others
        // are still built.
        logFailures(scansPrefix, [&] {
            assembly = std::make_unique<ScanAssembly>(d->probeName, role.scanName, d->fileId, role.secondProbe);
        });
        if (!assembly)
            continue;
        assembly->setSkipCount(d->skipCount);
        // The signals are passed on as this object's own, so the view needs to listen to the probe
        // assembly alone.
        connect(assembly.get(), &SceneItem::changed, this, &SceneItem::changed);
        connect(assembly.get(), &SceneItem::structureChanged, this, &SceneItem::structureChanged,
                Qt::UniqueConnection);
        d->scanEntries.push_back(ScanEntry{std::move(assembly), true, role.secondProbe});
    }
}

// Selects the law whose beam the scan shows. Scans of kinds 4 to 6 keep their state.
void ProbeAssembly::applyLawToScan(int index, int law)
{
    ScanAssembly* assembly = scanAt(index);
    if (!assembly)
        return;
    const int kind = assembly->scanKind();
    if (kind >= 4 && kind <= 6)
        return;
    // The cast is unchecked: the PathItem slot must hold a BeamPathObject or null. An unchanged
    // law skips the refresh of the paths.
    if (auto* paths = static_cast<BeamPathObject*>(assembly->item(ScanAssembly::PathItem));
        paths && paths->selectedBeam != law) {
        paths->selectedBeam = law;
        paths->doRefresh();
    }
    // The gates are refreshed for any law but 0, even when the paths already showed that law.
    if (law != 0) {
        if (SceneObject* gates = assembly->item(ScanAssembly::GateItem))
            gates->doRefresh();
    }
}

// Adds the number, the wedge line, the guide and the arc, in that order. Later code finds them by
// prop index, so the order must stay in step with the prop constants. currentMapper(),
// currentTransformFilter() and currentTransform() refer to the part just added and have to be used
// before the next add.
void ProbeAssembly::buildProps(double partRadius)
{
    // The number: a camera-facing label the wedge line's end carries.
    vtkActor* text = addFollowerPart();
    currentMapper()->SetInputConnection(d->number->GetOutputPort(0));
    Look textLook;
    textLook.opacity = numberOpacity;
    textLook.specularPower = labelMarker;
    applyLook(text, textLook);
    text->SetScale(labelScale);
    // The number moves when this event is invoked on it; rebuild() does so after the wedge line
    // has its final pose.
    text->AddObserver(vtkCommand::UserEvent, d->follower);

    vtkActor* line = addTransformedActorPart();
    currentTransformFilter()->SetInputConnection(d->wedgeLine->GetOutputPort(0));
    Look lineLook;
    lineLook.colour = {1.0, 0.0, 0.0};
    lineLook.opacity = wedgeLineOpacity;
    applyLook(line, lineLook);
    d->follower->moved = text;
    d->follower->line = d->wedgeLine;
    // Has to be taken while the wedge line is still the latest part, or the number would follow
    // another part's transform.
    d->follower->lineTransform = currentTransform();

    Look guideLook;
    guideLook.colour = {0.0, 1.0, 0.0};
    guideLook.opacity = guideOpacity;
    guideLook.lineWidth = guideLineWidth;
    auto guide = vtkSmartPointer<vtkPolyData>::New();
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    // On a curved part the arc shows the way round, so the guide needs one straight piece along
    // the axis. On a flat part it has three pieces, 0-1, 1-2 and 2-3, one for each scene axis.
    if (d->curvedPart) {
        d->guidePoints->SetNumberOfPoints(2);
        const vtkIdType segment[2] = {0, 1};
        cells->InsertNextCell(2, segment);
    } else {
        d->guidePoints->SetNumberOfPoints(4);
        for (vtkIdType k = 0; k < 3; ++k) {
            const vtkIdType segment[2] = {k, k + 1};
            cells->InsertNextCell(2, segment);
        }
    }
    // All points start at the origin, so the guide has no length until update() sets them.
    for (vtkIdType k = 0; k < d->guidePoints->GetNumberOfPoints(); ++k)
        d->guidePoints->SetPoint(k, 0.0, 0.0, 0.0);
    // The poly data shares guidePoints instead of copying them, which lets update() move the guide
    // by changing the points.
    guide->SetPoints(d->guidePoints);
    guide->SetLines(cells);
    applyLook(addActorPart(), guideLook);
    currentMapper()->SetInputData(guide);

    // A quarter circle to start with. For a radius of 50 it runs from (0, 0) to (50, -50) about
    // (0, -50), both ends 50 from the centre; update() then moves the far end.
    d->arcGuide->SetPoint1(0.0, 0.0, 0.0);
    d->arcGuide->SetPoint2(partRadius, -partRadius, 0.0);
    d->arcGuide->SetCenter(0.0, -partRadius, 0.0);
    // VTK's arc is one straight chord until given more segments.
    d->arcGuide->SetResolution(arcGuideSegments);
    vtkActor* arc = addActorPart();
    currentMapper()->SetInputConnection(d->arcGuide->GetOutputPort(0));
    applyLook(arc, guideLook);
    arc->SetVisibility(d->curvedPart ? 1 : 0);
    setPartVisible(ArcGuideProp, d->curvedPart);
}

// Replaces the wedge shape with one for the probe's present wedge kind. The old shape goes first,
// so if the probe can't be read there is no shape at all rather than a stale one.
void ProbeAssembly::rebind()
{
    if (d->wedgeShape)
        disconnect(d->wedgeShape.get(), nullptr, this, nullptr);
    d->wedgeShape.reset();
    int kind = 0;
    const bool bound = logFailures(rebindPrefix, [&] {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(d->fileId, d->probeKey);
        classifyWedge(kind, probe);
        probe->wedge()->wedgeMode.connectChanged(this, SLOT(markDirty()));
        probe->geometry()->connectChanged(this, SLOT(markDirty()));
    });
    if (!bound)
        return;
    d->wedgeShape = createWedgeShape(kind);
    // Stored only after a successful read, together with the shape made for it.
    d->wedgeKind = kind;
    if (d->wedgeShape)
        connect(d->wedgeShape.get(), &SceneItem::changed, this, &SceneItem::changed);
}

// Places the parts by the probe's position and angles on the part, without the encoder's share. It
// checks the wedge kind, clears the old poses, rebuilds the shapes, reads the placement and then
// poses parts, guides, apertures and scans. Each stage that fails returns at once, so later parts
// keep what they had.
void ProbeAssembly::update(const QString& probeKey)
{
    bool stop = false;
    Vector3f position = Vector3f::Zero();
    Vector3f turn = Vector3f::Zero();
    Vector3f pivot = Vector3f::Zero();
    const bool read = logFailures(updatePrefix, [&] {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(d->fileId, probeKey);
        int kind = 0;
        classifyWedge(kind, probe);
        // Another kind needs another shape object, which update() does not create.
        if (kind != d->wedgeKind) {
            // The return leaves just the lambda; the flag carries the decision out, and the signal
            // is sent after the lock has been released.
            stop = true;
            return;
        }
        model::WedgeNode* wedge = probe->wedge();
        wedge->referencePoint.connectChanged(this, SLOT(markDirty()));
        wedge->width.connectChanged(this, SLOT(markDirty()));
    });
    if (!read)
        return;
    if (stop) {
        notifyStructureChanged();
        return;
    }
    // Each placement starts afresh.
    resetAllParts();
    // Placements add up, as rebuild() puts the encoder's pose on top of this one, so the wedge
    // shape and the elements must drop the last round's poses as well.
    if (d->wedgeShape) {
        d->wedgeShape->clear();
        d->wedgeShape->resetAllParts();
    }
    d->elements->resetAllParts();
    const bool built = logFailures(updatePrefix, [&] {
        if (d->wedgeShape)
            d->wedgeShape->buildFromProbe(probeKey, d->fileId);
        d->elements->loadFromProbe(probeKey, d->fileId);
    });
    if (!built)
        return;
    const bool placed = logFailures(updatePrefix, [&] {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(d->fileId, probeKey);
        const param::Point3 reference = probe->wedge()->referencePoint.value();
        // A standalone probe stays in its own coordinates: it gets the line's end but no position,
        // turn or pivot.
        if (d->standalone) {
            d->wedgeLine->SetPoint2(reference.x, 0.0, -reference.y);
            return;
        }
        // The reference point is both the pivot and the end of the wedge line, so the placed line
        // ends where the placement puts the probe.
        pivot = probeScenePoint(reference);
        d->wedgeLine->SetPoint2(double(pivot.x()), double(pivot.y()), double(pivot.z()));
        model::ProbePlacementNode* placement = probe->beam();
        const double x = placement->positionX.value();
        const double y = placement->positionY.value();
        const double z = placement->positionZ.value();
        const double angleA = placement->angleAboutX.value();
        const double angleB = placement->skew.value();
        const double angleC = placement->angleAboutY.value();
        // The same axis change as in probeScenePoint(): x 100, y 20, z 5 gives (100, -5, -20).
        position = Vector3f(float(x), float(-z), float(-y));
        const double aboutUp = skewReference - angleB;
        // The sign of the tilt depends on the turn about the up axis: an angleA of 10 stays 10
        // while aboutUp is at most turnLimit and becomes -10 beyond it.
        turn = Vector3f(float(-angleC), float(aboutUp), float(aboutUp <= turnLimit ? angleA : -angleA));
        for (param::Param* leaf : {static_cast<param::Param*>(&placement->positionX),
                                   static_cast<param::Param*>(&placement->positionY),
                                   static_cast<param::Param*>(&placement->positionZ)})
            leaf->connectChanged(this, SLOT(markDirty()));
    });
    if (!placed)
        return;
    if (d->standalone) {
        updateDimensions();
        return;
    }

    // The dimensions stay where the guides put them.
    const bool enabled = dimensionsEnabled();
    setDimensionsEnabled(false);
    placeAllParts(position, turn, pivot);
    setDimensionsEnabled(enabled);
    setTransform(position, turn, pivot);
    applyPose();

    // The pivot lands on the position: the number's anchor and the guides' end.
    d->placedReference = position;
    const Vector3f c = d->placedReference;
    // Traces the way from the part's origin to the reference point. On a curved part the arc
    // covers X and Y and the guide covers Z. On a flat part the guide goes one axis at a time: for
    // (100, 0, -20) its points are the origin, (100, 0, 0) twice and (100, 0, -20), the middle
    // piece having no length.
    if (d->curvedPart) {
        d->arcGuide->SetPoint1(0.0, 0.0, 0.0);
        d->arcGuide->SetPoint2(double(c.x()), double(c.y()), 0.0);
        d->arcGuide->Update();
        d->guidePoints->SetPoint(0, double(c.x()), double(c.y()), 0.0);
        d->guidePoints->SetPoint(1, double(c.x()), double(c.y()), double(c.z()));
    } else {
        d->guidePoints->SetPoint(0, 0.0, 0.0, 0.0);
        d->guidePoints->SetPoint(1, double(c.x()), 0.0, 0.0);
        d->guidePoints->SetPoint(2, double(c.x()), double(c.y()), 0.0);
        d->guidePoints->SetPoint(3, double(c.x()), double(c.y()), double(c.z()));
    }
    // vtkPoints does not note changes made by SetPoint(); without this call the old guide would
    // stay on screen.
    d->guidePoints->Modified();

    if (d->wedgeShape)
        d->wedgeShape->placeAllParts(position, turn, pivot);
    d->elements->placeAllParts(position, turn, pivot);
    // Apertures are collected anew from all scans, so those of the last round have to go first.
    d->elements->clearAperture();
    for (const ScanEntry& entry : d->scanEntries) {
        ScanAssembly* assembly = entry.assembly.get();
        auto* paths = static_cast<BeamPathObject*>(assembly->item(ScanAssembly::PathItem));
        const int law = paths ? paths->selectedBeam : 0;
        // Without a path object law 0 is taken. A law the scan does not have adds no aperture.
        if (law < 0 || law >= assembly->lawCount())
            continue;
        const int count = int(assembly->lawAt(law).elements.size());
        QList<double> values;
        values.reserve(count);
        // One value per element of the law: its delay when law values are in use, otherwise zero.
        for (int element = 0; element < count; ++element)
            values.append(d->useLawValues ? assembly->lawElementDelay(law, element) : 0.0);
        d->elements->setAperture(assembly->lawFirstActive(law), assembly->lawLastActive(law), entry.active, values,
                                 entry.secondProbe);
    }
    d->elements->update();
    for (const ScanEntry& entry : d->scanEntries) {
        entry.assembly->resetAllParts();
        entry.assembly->placeAllParts(position, turn, pivot);
    }
    updateDimensions();
}

// Brings the whole assembly to the current model state. Returns false when the encoder can't be
// read, or when an active scan of a standalone probe fails to rebuild.
bool ProbeAssembly::rebuild()
{
    if (d->standalone) {
        // The constructor makes no scans for a standalone probe, but setStandalone() can turn an
        // assembly that has some into one.
        for (const ScanEntry& entry : d->scanEntries) {
            if (entry.active && !entry.assembly->rebuild())
                return false;
        }
        update(d->probeKey);
        // The lines that show a placement on the part are switched off, since there is none.
        for (int prop : {int(WedgeLineProp), int(GuideProp), int(ArcGuideProp)})
            vtkObjectAt(prop)->SetVisibility(0);
        applyPose();
        return true;
    }
    double a = 0.0;
    double b = 0.0;
    double scanOffset = 0.0;
    double indexOffset = 0.0;
    double skew = 0.0;
    const bool read = logFailures(rebuildPrefix, [&] {
        param::ParamSysLocker locker;
        model::FileNode* file = probeAssemblyFile(d->fileId);
        // With no worker or no current position, a and b stay 0 and the probe is drawn at the
        // encoder offsets alone.
        if (model::FileWorkerNode* worker = file->worker(); worker && worker->currentPosition) {
            model::EncoderPositionNode* cursor = worker->currentPosition;
            a = cursor->axis0Position->value();
            b = cursor->axis1Position->value();
            cursor->axis0Position->connectChanged(this, SLOT(markDirty()));
            cursor->axis1Position->connectChanged(this, SLOT(markDirty()));
        }
        model::EncoderSetupNode* encoder = file->config()->encoderSetup();
        scanOffset = encoder->offsetX()->value();
        indexOffset = encoder->offsetY()->value();
        skew = encoder->rotation()->value();
    });
    // Checked before update(), so a failed read leaves the last poses as they were.
    if (!read)
        return false;
    // The scan axis runs along X and the index axis against Z. With a 120, scanOffset 5, b 30 and
    // indexOffset 10 the position is (125, 0, -40).
    const Vector3f position(float(a + scanOffset), 0.0f, float(-indexOffset - b));
    const Vector3f turn(0.0f, float(-skew), 0.0f);
    const Vector3f zero = Vector3f::Zero();
    // Must come before the encoder's pose: update() resets the parts and would wipe it out.
    update(d->probeKey);
    for (const ScanEntry& entry : d->scanEntries) {
        entry.assembly->rebuild();
        entry.assembly->placeAllParts(position, turn, zero);
    }
    placeAllParts(position, turn, zero);
    if (d->wedgeShape)
        d->wedgeShape->placeAllParts(position, turn, zero);
    d->elements->placeAllParts(position, turn, zero);
    // The guides turn with the skew: the last turn is undone first.
    for (int prop : {int(GuideProp), int(ArcGuideProp)}) {
        vtkActor* guide = vtkObjectAt(prop);
        // Actor rotations accumulate. Going from a skew of 30 to 45, guideAngle is -30, so this
        // turns by 30 back to zero and the next line by -45. The position below is absolute and
        // needs no undoing.
        guide->RotateY(-d->guideAngle);
        guide->RotateY(-skew);
        guide->SetPosition(double(position.x()), 0.0, double(position.z()));
    }
    // Fired after placeAllParts() above, so the number picks up the wedge line's final transform.
    vtkObjectAt(NumberProp)->InvokeEvent(vtkCommand::UserEvent, nullptr);
    d->guideAngle = -skew;
    applyPose();
    return true;
}

// Fills the two dimension entries from the placed reference point. Mode 3 shows the way along X,
// or round the arc, and then the way along Z; mode 5 shows the direct way in the XY plane; mode 1
// shows the distance to the probe's reference line. Other modes hide both.
void ProbeAssembly::updateDimensions()
{
    DimensionSet* set = dimensionSet();
    const int mode = dimensionMode();
    const auto hide = [set] {
        set->setEntryVisible(0, false);
        set->setEntryVisible(1, false);
    };
    const Vector3f c = d->placedReference;
    const Vector3f o = Vector3f::Zero();
    const Vector3f a(c.x(), 0.0f, 0.0f);
    const Vector3f b(c.x(), c.y(), 0.0f);
    // The limit is a squared length, so no root is taken; legs below it are hidden instead of
    // drawn with almost no extent.
    const auto longEnough = [](const Vector3f& p, const Vector3f& q) {
        return double((q - p).squaredNorm()) >= shortSquaredLength;
    };
    const auto firstLeg = [&](int entry, const Vector3f& to, const Vector3f& extra, int placement) {
        if (!longEnough(o, to)) {
            set->setEntryVisible(entry, false);
            return;
        }
        set->setEntryVisible(entry, true);
        if (d->curvedPart) {
            ArcDimension arc;
            arc.radius = d->partRadius;
            // Points from the surface at the origin to the part's axis, one radius down.
            arc.side = Vector3f(0.0f, float(-d->partRadius), 0.0f);
            set->setArcEntry(entry, o, to, extra, arc, placement);
        } else {
            set->setLinearEntry(entry, o, to, extra, placement);
        }
    };
    // Modes 3 and 5 measure the placement, which a standalone probe lacks, so it falls through to
    // the branch that hides both entries.
    if (mode == 3 && !d->standalone) {
        firstLeg(0, d->curvedPart ? b : a, Vector3f::Zero(), 4);
        if (longEnough(b, c)) {
            set->setEntryVisible(1, true);
            // For a reference point at (100, 0, -20) on a flat part, entry 0 spans 100 along X and
            // this one 20 along Z.
            set->setLinearEntry(1, b, c, Vector3f(-20.0f, 0.0f, 0.0f), 0);
        } else {
            set->setEntryVisible(1, false);
        }
    } else if (mode == 5 && !d->standalone) {
        firstLeg(0, b, Vector3f::Zero(), 0);
        set->setEntryVisible(1, false);
    } else if (mode == 1) {
        set->setEntryVisible(1, false);
        showReferenceDistance(set);
    } else {
        hide();
    }
    set->notifyChanged();
    applyPose();
}

// Shows the perpendicular distance from the placed reference point to the probe's reference line,
// in the plane Y = 0.
void ProbeAssembly::showReferenceDistance(DimensionSet* set)
{
    // Hidden first, so that each early return below leaves it hidden.
    set->setEntryVisible(0, false);
    std::optional<ProbeReferenceLine> line;
    const bool read = logFailures(dimensionsPrefix, [&] {
        param::ParamSysLocker locker;
        line = probeReferenceLine(*probeNodeOfFile(d->fileId, d->probeKey));
    });
    if (!read || !line)
        return;
    setDimensionsEnabled(true);
    // Measured on the part's surface: the line's ends flattened onto it.
    const Vector3f p(line->first.x(), 0.0f, line->first.z());
    const Vector3f q(line->second.x(), 0.0f, line->second.z());
    // A line that shrinks to a point when flattened has no direction, and the projection below
    // would divide by zero.
    if (p == q)
        return;
    const Vector3f c = d->placedReference;
    const Vector3f s(c.x(), 0.0f, c.z());
    // The foot on the whole line, not only between its ends.
    const Vector3f along = q - p;
    // For p (0, 0, 0), q (10, 0, 0) and s (4, 0, -3) the factor is 40 / 100, the foot (4, 0, 0)
    // and the distance 3. An s with x 14 gives the foot (14, 0, 0), past the end of the line.
    const Vector3f foot = p + along * (along.dot(s - p) / along.squaredNorm());
    if (double((foot - s).squaredNorm()) < shortSquaredLength)
        return;
    set->setEntryVisible(0, true);
    set->setLinearEntry(0, s, foot, Vector3f::Zero(), 0);
}

// The wedge flag also governs the number, line and guides of this object. All arguments are bools
// and the item flags are not in numeric order, so a swapped pair compiles unnoticed.
void ProbeAssembly::setDisplayFlags(const bool& wedge, const bool& elements, const bool& scanArea, const bool& item3,
                                    const bool& item1, const bool& item2, const bool& item4)
{
    d->anyVisible = wedge || elements || scanArea || item3 || item1 || item2 || item4;
    SceneObject::setVisible(wedge);
    if (d->wedgeShape)
        d->wedgeShape->setVisible(wedge);
    d->elements->setVisible(elements);
    for (const ScanEntry& entry : d->scanEntries) {
        // An inactive scan keeps the visibility it had.
        if (!entry.active)
            continue;
        entry.assembly->setVisible(scanArea);
        entry.assembly->setItemVisible(ScanAssembly::SurfaceItem, item3);
        entry.assembly->setItemVisible(ScanAssembly::PointItem, item1);
        entry.assembly->setItemVisible(ScanAssembly::PathItem, item2);
        entry.assembly->setItemVisible(ScanAssembly::GateItem, item4);
    }
}

// Switches the parts as a whole; the flags of the single scan items are not touched here.
void ProbeAssembly::setVisible(const bool& visible)
{
    SceneObject::setVisible(visible);
    d->anyVisible = visible;
    if (d->wedgeShape)
        d->wedgeShape->setVisible(visible);
    d->elements->setVisible(d->anyVisible);
    for (const ScanEntry& entry : d->scanEntries) {
        if (entry.active)
            entry.assembly->setVisible(d->anyVisible);
    }
}

// Acts on the coverage item of the active scans.
void ProbeAssembly::setFirstPartVisible(const bool& visible)
{
    for (const ScanEntry& entry : d->scanEntries) {
        if (entry.active)
            entry.assembly->setItemVisible(ScanAssembly::CoverageItem, visible);
    }
}

// Includes inactive scans and leaves their active flag as it is; hideAllScans() does the same.
void ProbeAssembly::showAllScans()
{
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->setVisible(true);
}

void ProbeAssembly::hideAllScans()
{
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->setVisible(false);
}

void ProbeAssembly::setScanParameter(const int& index)
{
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->setCoverageIndex(index);
}

void ProbeAssembly::setSkipCount(int count)
{
    d->skipCount = count;
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->setSkipCount(count);
}

// Goes to all scans, active or not. The law is not checked against a scan's law count here;
// update() skips the aperture of a law out of range.
void ProbeAssembly::setCurrentLaw(int law)
{
    for (int index = 0; index < scanCount(); ++index)
        applyLawToScan(index, law);
}

// Makes the scan active and shows it along with the wedge and elements it belongs to. The law is
// set before the scan is shown. An index out of range does nothing.
void ProbeAssembly::activateScan(int index, int law)
{
    if (index < 0 || index >= scanCount())
        return;
    d->scanEntries[std::size_t(index)].active = true;
    if (d->wedgeShape)
        d->wedgeShape->setVisible(true);
    d->elements->setVisible(true);
    applyLawToScan(index, law);
    d->scanEntries[std::size_t(index)].assembly->setVisible(true);
}

// Can return two indexes for one name, when the scan uses the probe in both roles; empty if the
// probe has no such scan.
QList<int> ProbeAssembly::scanIndexes(const QString& scanName) const
{
    QList<int> indexes;
    for (int index = 0; index < scanCount(); ++index) {
        if (d->scanEntries[std::size_t(index)].assembly->scanName() == scanName)
            indexes.append(index);
    }
    return indexes;
}

// Gives -1 when no scan is active or there are none.
int ProbeAssembly::firstActiveIndex() const
{
    for (int index = 0; index < scanCount(); ++index) {
        if (d->scanEntries[std::size_t(index)].active)
            return index;
    }
    return -1;
}

int ProbeAssembly::scanCount() const
{
    return int(d->scanEntries.size());
}

// Null for an index out of range; the assembly keeps ownership.
ScanAssembly* ProbeAssembly::scanAt(int index) const
{
    if (index < 0 || index >= scanCount())
        return nullptr;
    return d->scanEntries[std::size_t(index)].assembly.get();
}

bool ProbeAssembly::isScanActive(int index) const
{
    return index >= 0 && index < scanCount() && d->scanEntries[std::size_t(index)].active;
}

bool ProbeAssembly::isSecondProbeScan(int index) const
{
    return index >= 0 && index < scanCount() && d->scanEntries[std::size_t(index)].secondProbe;
}

SceneObject* ProbeAssembly::scanItem(int index, int slot) const
{
    ScanAssembly* assembly = scanAt(index);
    if (!assembly || slot < 0 || slot >= ScanAssembly::ItemCount)
        return nullptr;
    return assembly->item(slot);
}

// Moves nothing itself: the poses are already set by placeAllParts(), and this tells listeners
// that they changed.
void ProbeAssembly::applyPose()
{
    notifyChanged();
}

void ProbeAssembly::setDimensionMode(const int& mode)
{
    SceneItem::setDimensionMode(mode);
    if (d->wedgeShape)
        d->wedgeShape->setDimensionMode(mode);
    d->elements->setDimensionMode(mode);
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->setDimensionMode(mode);
}

// Returns true when the whole assembly was rebuilt, in which case rebuild() has already gone
// through the parts. Otherwise the parts refresh themselves one by one and the result is false,
// even if some of them did change.
bool ProbeAssembly::updateIfDirty()
{
    if (rebuildIfDirty())
        return true;
    if (d->wedgeShape)
        d->wedgeShape->rebuildIfDirty();
    d->elements->rebuildIfDirty();
    for (const ScanEntry& entry : d->scanEntries)
        entry.assembly->updateItems();
    return false;
}

// Gathers the list afresh on each call. It goes out of date when rebind() replaces the wedge
// shape.
QList<vtkActor*> ProbeAssembly::actors() const
{
    QList<vtkActor*> list;
    if (d->wedgeShape)
        list += d->wedgeShape->actors();
    list += d->elements->actors();
    list += DimensionedSceneObject::actors();
    for (const ScanEntry& entry : d->scanEntries) {
        list += entry.assembly->actors();
        for (int slot = 0; slot < ScanAssembly::ItemCount; ++slot) {
            if (SceneObject* item = entry.assembly->item(slot))
                list += item->actors();
        }
    }
    return list;
}

WedgeObject* ProbeAssembly::wedgeShape() const { return d->wedgeShape.get(); }
ElementArrayObject* ProbeAssembly::elements() const { return d->elements.get(); }
QString ProbeAssembly::probeName() const { return d->probeName; }
// Changes just the names: the wedge shape follows with rebind(), the placement with the next
// rebuild().
void ProbeAssembly::setProbe(const QString& name)
{
    d->probeKey = name;
    d->probeName = name;
}
bool ProbeAssembly::anyVisible() const { return d->anyVisible; }
bool ProbeAssembly::isStandalone() const { return d->standalone; }
// Takes effect at the next rebuild; scans already built stay in place.
void ProbeAssembly::setStandalone(const bool& standalone) { d->standalone = standalone; }
// The beam paths are refreshed at once, where the setting differs, but the delays shown on the
// elements change with the next update().
void ProbeAssembly::setUseLawValues(const bool& use)
{
    d->useLawValues = use;
    // The beam fan: every law's beams drawn, not the selected law's alone.
    for (const ScanEntry& entry : d->scanEntries) {
        auto* paths = static_cast<BeamPathObject*>(entry.assembly->item(ScanAssembly::PathItem));
        if (paths && paths->showAllBeams != use) {
            paths->showAllBeams = use;
            paths->doRefresh();
        }
    }
}
int ProbeAssembly::wedgeKind() const { return d->wedgeKind; }
bool ProbeAssembly::isCurvedPart() const { return d->curvedPart; }
double ProbeAssembly::guideAngle() const { return d->guideAngle; }
const QList<ScanRole>& ProbeAssembly::scanRoles() const { return d->scanRoles; }
vtkPoints* ProbeAssembly::guidePoints() const { return d->guidePoints; }

} // namespace hmi::view3d
