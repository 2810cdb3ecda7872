/*
 * Builds the parameter tree of the inspected part and keeps its derived values in step. The
 * material sets the two velocities; the diameter gives the radius, which limits the wall thickness
 * of a curved part. Shape, radius, thickness and the feature's side determine the walls, which the
 * geometry node puts into a ray tracer that the display node shares. The PartNode constructor
 * creates the children in the order of the definition table, connects them, and adds the feature
 * last because the feature connects itself to existing leaves. Stored parts are migrated before
 * they are read.
 */
#include "model/config/partnode.h"

#include "base/basicvalues.h"
#include "base/numeric.h"
#include "model/config/partfeature.h"
#include "model/config/partmigration.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Velocities in m/s; a shear velocity of 0: the material carries no shear wave.
constexpr MaterialVelocity materials[] = {
    {"Aluminium", 6320.0, 3130.0},
    {"Aluminium alloy 2024", 6370.0, 3160.0},
    {"Beryllium", 12890.0, 8880.0},
    {"Brass", 4430.0, 2120.0},
    {"Bronze", 3530.0, 2230.0},
    {"Cast iron", 4600.0, 2600.0},
    {"Copper", 4660.0, 2260.0},
    {"Glass", 5640.0, 3280.0},
    {"Steel, carbon", 5920.0, 3230.0},
    {"Steel, stainless 304", 5790.0, 3100.0},
    {"Steel, stainless 316", 5740.0, 3080.0},
    {"Steel, tool", 5870.0, 3200.0},
    {"Gold", 3240.0, 1200.0},
    {"Inconel", 5820.0, 3020.0},
    {"Lead", 2160.0, 700.0},
    {"Magnesium", 5770.0, 3050.0},
    {"Molybdenum", 6250.0, 3350.0},
    {"Nickel", 5630.0, 2960.0},
    {"Nylon", 2620.0, 1080.0},
    {"Acrylic", 2730.0, 1430.0},
    {"Polyethylene", 1950.0, 540.0},
    {"Polystyrene", 2400.0, 1150.0},
    {"Quartz", 5930.0, 3750.0},
    {"Silver", 3600.0, 1590.0},
    {"Tin", 3320.0, 1670.0},
    {"Titanium", 6070.0, 3110.0},
    {"Titanium alloy 6-4", 6100.0, 3120.0},
    {"Tungsten", 5180.0, 2870.0},
    {"Zinc", 4170.0, 2410.0},
    {"Zirconium", 4650.0, 2250.0},
    {"Water", 1480.0, 0.0},
};
// A zero-based index: 8 is "Steel, carbon". Inserting or moving a row above it changes the default
// material, and the size check below does not notice a reordering.
constexpr int defaultMaterial = 8;
static_assert(std::size(materials) == 31);

// How far the second point of a curved part's axis lies from the first.
constexpr float axisOffset = 1.0f;

const MaterialVelocity* findMaterial(const QString& name)
{
    // The name must match exactly, including case; an unknown name gives null, which callers have
    // to test.
    for (const MaterialVelocity& material : materials)
        if (name == QLatin1String(material.name))
            return &material;
    return nullptr;
}

// The material leaf offers every material and starts with the default one.
class MaterialLeaf : public PartParam<part::Material>
{
public:
    using PartParam::PartParam;
    QString defaultValue() const override { return QString::fromLatin1(materials[defaultMaterial].name); }
    NamedValueList values(bool /*onlyAccepted*/) const override
    {
        // Built on first use and shared by all material leaves. The name serves as both parts of
        // each choice, so the stored value is the text findMaterial looks up.
        static const NamedValueList choices = [] {
            NamedValueList list;
            for (const MaterialVelocity& material : materials)
                list << NamedValue(QString::fromLatin1(material.name), QString::fromLatin1(material.name));
            return list;
        }();
        return choices;
    }
};

// A change of a stored value is a change of the file's configuration; a refused one is not.
bool touchingSet(const Param* node, double current, double value)
{
    // Returning false tells the setter to stop before storing. A value within the tolerance of the
    // current one counts as unchanged, so setting it again does not touch the file.
    if (node->isWriteProtected() || fuzzyEqual(current, value, defaultTolerance))
        return false;
    touchOwningFile(node);
    return true;
}

} // namespace

const MaterialVelocity* materialVelocities(int* count)
{
    *count = int(std::size(materials));
    return materials;
}

int defaultMaterialIndex()
{
    return defaultMaterial;
}

// --- editing -------------------------------------------------------------------------------

bool isPartParamEditable(const Param* node)
{
    ParamSysLocker locker;
    try {
        // Editing is blocked only when the configuration has data and also a scan test. An owner
        // of another type gives null here and falls through to the ordinary test.
        const auto* config = dynamic_cast<const ConfigNode*>(findOwnerNode(node));
        if (config && config->hasData()->value() && config->anyScanTest())
            return false;
    } catch (const NoOwnerNodeException&) {
        // Outside a configuration: no data to protect.
    }
    return node->isChildActive(nullptr) && !node->isWriteProtected();
}

template <typename Base>
bool CurvedPartParam<Base>::isEditable() const
{
    ParamSysLocker locker;
    // The shape is asked first; a curved part must still pass the test for existing scan data.
    return this->template parentAs<PartNode>()->shape()->isValue1or2() && PartParam<Base>::isEditable();
}

// The member is defined in this file, so each base it is used with needs an instantiation here,
// matched by the extern declarations in the header.
template class CurvedPartParam<part::Diameter>;
template class CurvedPartParam<part::ShapeOption>;

// --- shape ---------------------------------------------------------------------------------

bool PartEnumLeaf::isValue0() const
{
    ParamSysLocker locker(true);
    return int(value()) == 0;
}

bool PartEnumLeaf::isValue1() const
{
    ParamSysLocker locker(true);
    return int(value()) == 1;
}

bool PartEnumLeaf::isValue2() const
{
    ParamSysLocker locker(true);
    return int(value()) == 2;
}

bool PartEnumLeaf::isValue1or2() const
{
    // The value is read once, so both comparisons see the same shape. Users of this test treat a
    // value other than 1 or 2 as flat.
    ParamSysLocker locker(true);
    const int shape = int(value());
    return shape == 1 || shape == 2;
}

void ShapeOptionLeaf::fromXml(const QDomElement& element)
{
    // The element's own version decides whether its text is rewritten before the base class parses
    // it.
    CurvedPartParam::fromXml(migratedShapeOptionElement(element, readXmlVersion(element)));
}

// --- velocities --------------------------------------------------------------------------------

template <typename Definition, double MaterialVelocity::*Member>
VelocityLeaf<Definition, Member>::VelocityLeaf(Param* parent, const QString& name, Param* material)
    : PartParam<Definition>(parent, name, 0.0, true)
    , m_material(material)
{
    ParamSysLocker locker;
    // The base starts at 0, and the default is set before the leaf begins to follow the material.
    setValue(this->defaultValue());
    this->addDependency(material);
}

template <typename Definition, double MaterialVelocity::*Member>
bool VelocityLeaf<Definition, Member>::setValue(const double& value)
{
    ParamSysLocker locker;
    // Typed values and those taken from the material both pass here, so either kind of change
    // touches the owning file.
    if (!touchingSet(this, this->value(), value))
        return false;
    return Definition::setValue(value);
}

template <typename Definition, double MaterialVelocity::*Member>
void VelocityLeaf<Definition, Member>::dependencyChanged(Param* source)
{
    // While notifications are blocked, a material change is dropped here, and the velocity keeps
    // its value.
    if (this->notificationsBlocked())
        return;
    ParamSysLocker locker;
    if (source == m_material) {
        const MaterialVelocity* material = findMaterial(static_cast<StringLeaf*>(m_material)->value());
        // A material the table does not know keeps the velocity the user typed.
        if (material && material->*Member > 0.0)
            setValue(material->*Member);
    }
    Definition::dependencyChanged(source);
}

template class VelocityLeaf<part::LongitudinalVelocity, &MaterialVelocity::longitudinal>;
template class VelocityLeaf<part::ShearVelocity, &MaterialVelocity::shear>;

// --- radius and thickness ------------------------------------------------------------------------

RadiusLeaf::RadiusLeaf(Param* parent, const QString& name, Param* diameter)
    : part::Radius(parent, name)
    , m_diameter(diameter)
{
    ParamSysLocker locker;
    // The radius is derived only: it follows the diameter as its source, and the invalidation
    // makes the first read compute it.
    addSource(diameter);
    invalidate();
}

bool RadiusLeaf::recompute() const
{
    ParamSysLocker locker(true);
    store(static_cast<const ValueLeaf<double>*>(m_diameter)->value() * 0.5);
    return true;
}

bool ThicknessLeaf::setValue(const double& value)
{
    ParamSysLocker locker;
    if (!touchingSet(this, this->value(), value))
        return false;
    return part::Thickness::setValue(value);
}

double ThicknessLeaf::maximum() const
{
    const double own = part::Thickness::maximum();
    const PartNode* part = parentAs<PartNode>();
    if (!part->shape()->isValue1or2())
        return own;
    // A curved part keeps the wall below the radius: a diameter of 100 gives a radius of 50 and a
    // limit of 49.99, unless the definition's own maximum is lower.
    return std::min(own, part->radius()->value() - radiusMargin);
}

// --- geometry and display ----------------------------------------------------------------------

PartGeometryNode::PartGeometryNode(Param* parent, const QString& name)
    : part::Geometry(parent, name)
    , m_tracer(std::make_unique<hmi::geometry::tracing::RayTracer>())
{
}

PartGeometryNode::~PartGeometryNode() = default;

const hmi::geometry::tracing::RayTracer& PartGeometryNode::tracer()
{
    ParamSysLocker locker;
    // The ordinary refresh comes first; recompute is called directly only if the node is still
    // dirty afterwards.
    refresh();
    // A wall as thick as the radius is refused as a value, but the walls still show
    // what the part holds: a solid bar, not the walls of an earlier state.
    if (isDirty() && recompute())
        refresh();
    return *m_tracer;
}

bool PartGeometryNode::recompute()
{
    ParamSysLocker locker(true);
    const auto* part = parentAs<PartNode>();
    const double thickness = part->thickness()->value();
    const float t = float(thickness);
    namespace tracing = hmi::geometry::tracing;
    tracing::Surfaces surfaces;
    // A flat part has two planes whose normals face each other: the scanning surface at y = 0 and
    // the back wall at y = -t.
    if (!part->shape()->isValue1or2()) {
        // The scanning surface is the plane y = 0; depth runs along negative y.
        surfaces.push_back(std::make_unique<tracing::PlaneSurface>(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)));
        surfaces.push_back(std::make_unique<tracing::PlaneSurface>(Vector3f(0.0f, -t, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)));
    } else {
        const float radius = float(part->radius()->value());
        const bool inside = part->shape()->isValue2();
        // Either way the scanning surface touches y = 0.
        const float cy = inside ? radius - t : -radius;
        const PartFeature* feature = part->currentItem();
        // Side 2 turns the axis to the x direction; otherwise, or without a feature, it runs along
        // z.
        const bool alongX = feature && feature->side.value() == 2;
        const Vector3f first(0.0f, cy, 0.0f);
        const Vector3f second = alongX ? Vector3f(axisOffset, cy, 0.0f) : Vector3f(0.0f, cy, axisOffset);
        // The outer wall is met from inside the part: its far crossing.
        auto outer = std::make_unique<tracing::CylinderSurface>(first, second, radius, true);
        if (radius - t <= 0.0f) {
            // A solid bar has no inner wall.
            surfaces.push_back(std::move(outer));
        } else {
            auto inner = std::make_unique<tracing::CylinderSurface>(first, second, radius - t);
            // The scanned wall goes first: the inner one for shape 2, the outer one for shape 1.
            // Swapping them would break the order that tracer() promises.
            surfaces.push_back(inside ? std::move(inner) : std::move(outer));
            surfaces.push_back(inside ? std::move(outer) : std::move(inner));
        }
    }
    m_tracer->setSurfaces(std::move(surfaces), thickness);
    return true;
}

PartDisplayNode::PartDisplayNode(Param* parent, const QString& name, PartGeometryNode* geometry)
    : part::Display(parent, name)
    , m_geometry(geometry)
{
    ParamSysLocker locker;
    m_preference = findParamByPath(QLatin1String(preferencePath));
    // The preference may be absent; recompute then uses the default setting.
    if (m_preference)
        addSource(m_preference);
    addSource(geometry);
}

bool PartDisplayNode::recompute()
{
    ParamSysLocker locker(true);
    int setting = defaultSetting;
    if (const auto* preference = dynamic_cast<const IntLeaf*>(m_preference))
        setting = preference->value();
    // The mode is written to the geometry node's own tracer, so the walls are brought up to date
    // before the tracer is used.
    m_geometry->refresh();
    hmi::geometry::tracing::RayTracer& tracer = m_geometry->tracerForDisplay();
    if (tracer.mode != setting)
        tracer.mode = setting;
    return true;
}

// --- the part ------------------------------------------------------------------------------------

PartNode::PartNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    const DefinitionTable& table = PartDefinitions::table;
    // The table order matters: a case that reads m_children needs that child to exist already.
    // Material must precede the velocities, diameter the radius, radius the thickness, and
    // geometry the display; otherwise a null pointer is passed on.
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        const QString key = QString::fromLatin1(placement.nodeName);
        Param* node = nullptr;
        switch (placement.row) {
        case PartDefinitions::Material:
            node = createDefinition<MaterialLeaf>(this, key);
            break;
        case PartDefinitions::LongitudinalVelocity:
            node = new LongitudinalVelocityLeaf(this, key, m_children[PartDefinitions::Material]);
            break;
        case PartDefinitions::ShearVelocity:
            node = new ShearVelocityLeaf(this, key, m_children[PartDefinitions::Material]);
            break;
        case PartDefinitions::Shape:
            node = createDefinition<PartEnumLeaf>(this, key);
            break;
        case PartDefinitions::ShapeOption:
            node = createDefinition<ShapeOptionLeaf>(this, key);
            break;
        case PartDefinitions::Diameter:
            node = createDefinition<DiameterLeaf, true>(this, key);
            break;
        case PartDefinitions::Radius:
            node = new RadiusLeaf(this, key, m_children[PartDefinitions::Diameter]);
            break;
        case PartDefinitions::Thickness:
            node = createDefinition<ThicknessLeaf, true>(this, key);
            // The thickness limit is computed from the radius, so the thickness has to hear of
            // radius changes.
            node->addDependency(m_children[PartDefinitions::Radius]);
            break;
        case PartDefinitions::Geometry:
            node = new PartGeometryNode(this, key);
            break;
        case PartDefinitions::Display:
            node = new PartDisplayNode(this, key, static_cast<PartGeometryNode*>(m_children[PartDefinitions::Geometry]));
            break;
        default:
            node = placement.create(this, key);
            break;
        }
        m_children[placement.row] = node;
    }
    // Both leaves are editable only on a curved part, so their state depends on the shape.
    definition(PartDefinitions::Diameter)->addDependency(shape());
    definition(PartDefinitions::ShapeOption)->addDependency(shape());
    // These are the part's own values that the geometry's recompute reads. The feature's side is
    // added as a further source by the PartFeature constructor.
    geometry()->addSource(thickness());
    geometry()->addSource(shape());
    geometry()->addSource(radius());

    // Created after the leaves, because the feature's constructor calls shape() and geometry() on
    // this part.
    m_features = new PartFeatureList(this, QStringLiteral("features"));
    m_features->addElement(QLatin1String(featureName), PartFeature::staticClassName());
}

PartNode::~PartNode()
{
    // The feature is bound to the part's leaves: it goes first.
    delete m_features;
}

void PartNode::fromXml(const QDomElement& element)
{
    // The base class sees only the migrated element, so its reading code needs no knowledge of
    // older forms.
    ModelNode::fromXml(migratedPartElement(element, readXmlVersion(element)));
}

PartFeature* PartNode::currentItem() const
{
    // The list pointer is null until the constructor's last steps, and the list can be empty; the
    // geometry then uses its default axis direction.
    if (!m_features || m_features->elementCount() == 0)
        return nullptr;
    return m_features->element(0);
}

} // namespace hmi::model
