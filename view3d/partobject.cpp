/*
 * Turns a part's dimensions, read from the parameter tree, into VTK actors for a curved or a flat
 * part, its mirrored layers and its thickness dimension. An update reads the dimension block first
 * and, only if that worked, rebuilds: it sets the shape's geometry, makes the layers afresh and
 * rewrites the dimension. Fresh layers hold profiles that draw nothing, so updateProfiles() has to
 * run again after a rebuild. The dimension and the layers' profiles work from the one block kept
 * in the base class, which a successful read replaces in place.
 */
#include "view3d/partobject.h"

#include "view3d/dimensionset.h"
#include "view3d/look.h"
#include "view3d/partprofilesupport_p.h"
#include "view3d/partskiplayer.h"
#include "view3d/plateparts_p.h"
#include "view3d/scenemarkers.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "param/paramsys.h"

#include <vtkActor.h>
#include <vtkConeSource.h>
#include <vtkCylinderSource.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

namespace hmi::view3d {

namespace {

const char partObjectLogPrefix[] = "Part object: ";
constexpr double originRadius = 1.5;
constexpr double wallGrey = 0.7;
constexpr double innerGrey = 0.5;
constexpr double wallAmbient = 0.3;
constexpr double wallOpacity = 0.4;
constexpr int wallResolution = 100;
constexpr int coneResolution = 40;
// Marks the parts that keep their surfaces in wireframe mode.
constexpr double partMarker = axesMarker;
// The inner wall joins wireframe mode once this many mirrored copies show through it.
constexpr int wireInnerWallFrom = 2;

vtkActor* addSourcePart(SceneObject& owner, vtkAlgorithm* source)
{
    vtkActor* actor = owner.addActorPart();
    owner.currentMapper()->SetInputConnection(source->GetOutputPort(0));
    return actor;
}

void addOriginSphere(SceneObject& owner, vtkSmartPointer<vtkSphereSource>& sphere, double opacity)
{
    sphere = vtkSmartPointer<vtkSphereSource>::New();
    sphere->SetCenter(0.0, 0.0, 0.0);
    sphere->SetRadius(originRadius);
    Look look;
    look.colour = {1.0, 1.0, 0.0};
    look.opacity = opacity;
    look.specularPower = partMarker;
    applyLook(addSourcePart(owner, sphere), look);
}

} // namespace

// --- PartObject ---------------------------------------------------------------------------

PartObject::PartObject()
    : m_dimensionSet(std::make_unique<DimensionSet>(1))
{
    m_relay = connect(m_dimensionSet.get(), &SceneItem::changed, this, &SceneItem::changed);
}

PartObject::~PartObject()
{
    // The relay goes first, so that nothing the dimension set signals during teardown is passed on
    // by an object already being destroyed.
    disconnect(m_relay);
    clearSkipLayers();
}

bool PartObject::readPart(const QString& fileId, double halfLength, bool curved)
{
    // Work on a copy: if the thickness can be read but a later lookup throws, the block must not
    // end up half new. Fields not read for a flat part, such as the radius, keep their earlier
    // values.
    PartDimensions read = m_partDims;
    try {
        param::ParamSysLocker locker;
        model::PartNode* part = partNodeOfFile(fileId);
        read.thickness = part->thickness()->value();
        // The weld cap's length is the side the widened profile adds.
        read.sideWidth = static_cast<param::DoubleLeaf*>(part->definition(model::PartDefinitions::PartValue3))->value();
        if (curved) {
            read.radius = part->radius()->value();
            read.itemAxis = part->currentItem()->side.value() == 1;
            read.flip = part->shape()->isValue2();
            const auto* option = part->childAs<model::ShapeOptionLeaf>(model::PartDefinitions::ShapeOption);
            read.coneTurn = int(option->value()) == 0;
        } else {
            read.flip = false;
            // A change of units rewrites the thickness's text.
            followUnitPreference(this, SLOT(refresh()));
        }
    } catch (const Exception& e) {
        logError(QLatin1String(partObjectLogPrefix) + e.message());
        return false;
    }
    m_partDims = read;
    // A half length of 4 is raised to 10 and gives ends at 10 and -10; one of 25 gives 25 and -25.
    const double h = halfLength < minimumHalfLength ? minimumHalfLength : halfLength;
    m_partDims.backZ = h;
    m_partDims.frontZ = -h;
    return true;
}

void PartObject::rebuildSkipLayers(const PartDimensions& layerDims)
{
    clearSkipLayers();
    // A negative count would become a huge size when converted, so it is raised to 0 here; the
    // loop then makes no layers.
    m_skipLayers.reserve(std::size_t(std::max(0, m_skipCount)));
    for (int i = 1; i <= m_skipCount; ++i) {
        m_skipLayers.push_back(std::make_unique<PartSkipLayer>());
        m_skipLayers.back()->setGeometry(layerDims, i);
    }
}

void PartObject::updateDimension(float z)
{
    // Mode 0 hides the dimension and mode 1 shows and rewrites it; in other modes the entry and
    // its visibility are left alone and only the change is signalled. The pose is applied in each
    // case.
    const int mode = dimensionMode();
    if (mode == 0) {
        m_dimensionSet->setVisible(false);
    } else {
        if (mode == 1) {
            m_dimensionSet->setVisible(true);
            m_dimensionSet->setLinearEntry(0, Vector3f(0, 0, z), Vector3f(0, float(-m_partDims.thickness), z),
                                           Vector3f(15, 0, 0), 3);
        }
        m_dimensionSet->notifyChanged();
    }
    applyPose();
}

void PartObject::updateProfiles(const QString& fileId)
{
    for (std::size_t j = 0; j < m_skipLayers.size(); ++j) {
        PartSkipLayer* layer = m_skipLayers[j].get();
        // Makes new profile objects of the right class, which the update calls below then fill. If
        // the lookup fails, the layer keeps its former profiles and those are updated instead.
        layer->updateProfiles(fileId);
        if (j == 0 && dimensionMode() != 0) {
            layer->plainProfile()->setDimensionMode(dimensionMode());
            layer->widenedProfile()->setDimensionMode(dimensionMode());
        }
        // The profiles get the address of the part's own block, not of the layer's copy: a curved
        // part's layers hold zero for both ends, while this block has the real ones.
        layer->plainProfile()->update(fileId, &m_partDims);
        layer->widenedProfile()->update(fileId, &m_partDims);
    }
}

void PartObject::setWidenedProfilesVisible(const bool& visible)
{
    for (const auto& layer : m_skipLayers)
        layer->widenedProfile()->setVisible(visible);
}

bool PartObject::setSkipCount(const int& count)
{
    if (count == m_skipCount)
        return false;
    m_skipCount = count;
    return true;
}

void PartObject::setVisible(const bool& visible)
{
    SceneObject::setVisible(visible);
    for (const auto& layer : m_skipLayers)
        layer->setVisible(visible);
    m_dimensionSet->setVisible(dimensionMode() != 0);
}

QList<vtkActor*> PartObject::actors() const
{
    QList<vtkActor*> list = SceneObject::actors() + m_dimensionSet->actors();
    for (const auto& layer : m_skipLayers)
        list += layer->actors();
    return list;
}

void PartObject::clearSkipLayers()
{
    m_skipLayers.clear();
}

// --- CurvedPartObject -----------------------------------------------------------------------

struct CurvedPartObject::Private
{
    vtkSmartPointer<vtkSphereSource> origin;
    vtkSmartPointer<vtkCylinderSource> outerWall = vtkSmartPointer<vtkCylinderSource>::New();
    vtkSmartPointer<vtkCylinderSource> innerWall = vtkSmartPointer<vtkCylinderSource>::New();
    vtkSmartPointer<vtkConeSource> cone = vtkSmartPointer<vtkConeSource>::New();
};

CurvedPartObject::CurvedPartObject()
    : d(std::make_unique<Private>())
{
    // The order of adding fixes the indices that rebuild() and setConeVisible() use: sphere, outer
    // wall, inner wall, cone.
    addOriginSphere(*this, d->origin, wallOpacity);

    const auto wall = [this](vtkCylinderSource* source, double colour, double ambient, float lineWidth) {
        source->SetCenter(0.0, 0.0, 0.0);
        source->SetResolution(wallResolution);
        source->CappingOff();
        vtkActor* actor = addSourcePart(*this, source);
        Look look;
        look.colour = {colour, colour, colour};
        look.opacity = wallOpacity;
        look.ambient = ambient;
        look.lineWidth = lineWidth;
        look.edges = true;
        applyLook(actor, look);
        actor->GetProperty()->SetAmbientColor(wallGrey, wallGrey, wallGrey);
        actor->GetProperty()->SetEdgeColor(1.0, 1.0, 1.0);
        actor->GetProperty()->SetShading(0);
        // Keeps the wall out of the bounds VTK computes for the visible scene, so a camera reset
        // is not widened by it.
        actor->SetUseBounds(false);
    };
    wall(d->outerWall, wallGrey, wallAmbient, 3.0f);
    wall(d->innerWall, innerGrey, wallGrey, 2.0f);
    vtkActor* inner = vtkObjectAt(2);
    inner->GetProperty()->SetSpecularPower(partMarker);

    d->cone->SetCenter(0.0, 0.0, 0.0);
    d->cone->SetResolution(coneResolution);
    d->cone->Update();
    vtkActor* cone = addSourcePart(*this, d->cone);
    Look look;
    look.colour = {0.0, 0.0, innerGrey};
    look.opacity = wallOpacity;
    look.ambient = wallGrey;
    look.specularPower = partMarker;
    applyLook(cone, look);
    cone->GetProperty()->SetAmbientColor(0.0, 0.0, wallGrey);
    cone->GetProperty()->SetEdgeColor(0.0, 0.0, wallOpacity);
    cone->GetProperty()->SetShading(0);
    cone->SetUseBounds(false);
    // The construction turns: walls along x, the cone along -z.
    for (int part = 1; part <= 3; ++part)
        vtkObjectAt(part)->SetOrientation(0.0, 0.0, 0.0);
    // VTK builds a cylinder along y and a cone pointing along +x; a quarter turn about z lays the
    // cylinder along x, and one about y takes the cone from +x to -z.
    vtkObjectAt(1)->RotateZ(90.0);
    vtkObjectAt(2)->RotateZ(90.0);
    vtkObjectAt(3)->RotateY(90.0);
}

CurvedPartObject::~CurvedPartObject() = default;

void CurvedPartObject::update(const QString& fileId, double halfLength)
{
    if (readPart(fileId, halfLength, true))
        rebuild();
}

bool CurvedPartObject::rebuild()
{
    const PartDimensions& p = partDims();
    const double length = p.backZ - p.frontZ;
    d->outerWall->SetRadius(p.radius);
    d->outerWall->SetHeight(length);
    d->innerWall->SetRadius(p.radius - p.thickness);
    d->innerWall->SetHeight(length);
    d->cone->SetRadius(p.radius - p.thickness);
    d->cone->SetHeight(length);
    d->cone->Update();

    // With both ends at zero a layer's plate shrinks to a point, so the curved part shows no flat
    // copies; thickness and side width stay for placing and sizing the profiles.
    PartDimensions layerDims = p;
    layerDims.backZ = 0.0;
    layerDims.frontZ = 0.0;
    rebuildSkipLayers(layerDims);
    updateDimension(0.0f);

    // Puts the probed surface at y = 0. With radius 100 and thickness 10, the centre at -100 has
    // the outer wall's top at 0 and the inner's at -10; with flip, the centre at 90 has the inner
    // wall's bottom at 0 and the outer's at -10.
    const double y = p.flip ? p.radius - p.thickness : -p.radius;
    // Each rebuild turns the walls and the cone from their construction turns: a view
    // rebuilds a part again after a unit change, and turning on top of the last turns
    // would swing them off the wall's axis.
    vtkActor* walls[2] = {vtkObjectAt(1), vtkObjectAt(2)};
    vtkActor* cone = vtkObjectAt(3);
    for (vtkActor* actor : {walls[0], walls[1], cone}) {
        actor->SetPosition(0.0, y, 0.0);
        actor->SetOrientation(0.0, 0.0, 0.0);
    }
    for (vtkActor* wall : walls)
        wall->RotateZ(90.0);
    cone->RotateY(90.0);
    // Turns act on an actor's own, already turned axes. With itemAxis the quarter turn about x
    // swings the walls from x to z and merely spins the cone about its own axis, leaving it along
    // -z. Otherwise the walls stay along x, and the second quarter turn about y takes the cone
    // from -z to -x.
    if (p.itemAxis) {
        for (vtkActor* actor : {walls[0], walls[1], cone})
            actor->RotateX(90.0);
    } else {
        cone->RotateY(90.0);
    }
    // Half a turn about its own y axis reverses the cone, from -x to +x or from -z to +z.
    if (p.coneTurn)
        cone->RotateY(coneTurnAngle);
    for (vtkActor* actor : {walls[0], walls[1], cone})
        actor->Modified();
    walls[1]->GetProperty()->SetSpecularPower(skipCount() < wireInnerWallFrom ? partMarker : 1.0);
    return true;
}

void CurvedPartObject::setConeVisible(bool visible)
{
    vtkObjectAt(3)->SetVisibility(visible ? 1 : 0);
}

// --- FlatPartObject -------------------------------------------------------------------------

struct FlatPartObject::Private
{
    std::unique_ptr<PlateParts> plate;
    vtkSmartPointer<vtkSphereSource> origin;
};

FlatPartObject::FlatPartObject()
    : d(std::make_unique<Private>())
{
    d->plate = std::make_unique<PlateParts>(*this);
    addOriginSphere(*this, d->origin, 0.6);
}

FlatPartObject::~FlatPartObject()
{
    disconnect(this, nullptr, nullptr, nullptr);
}

vtkPoints* FlatPartObject::outlinePoints() const
{
    return d->plate->outlinePoints;
}

vtkPolyData* FlatPartObject::surfacePolyData() const
{
    return d->plate->surface.polyData();
}

void FlatPartObject::update(const QString& fileId, double halfLength)
{
    if (readPart(fileId, halfLength, false))
        rebuild();
}

bool FlatPartObject::rebuild()
{
    const PartDimensions& p = partDims();
    const float a = float(p.frontZ), b = float(p.backZ);
    // The half length serves for x as well as z, so ends of -25 and 25 give a square of side 50 at
    // y = 0, its corners listed in order round the edge.
    d->plate->place({Vector3f(a, 0, a), Vector3f(b, 0, a), Vector3f(b, 0, b), Vector3f(a, 0, b)});
    rebuildSkipLayers(p);
    updateDimension(b);
    return true;
}

void FlatPartObject::setConeVisible(bool /*visible*/)
{
}

int FlatPartObject::doRefresh()
{
    // Lengths in the scene do not depend on the display unit, so only the dimension is written
    // again, from the stored block.
    updateDimension(float(partDims().backZ));
    return 1;
}

} // namespace hmi::view3d
