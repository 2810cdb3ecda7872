/*
 * Draws one mirrored copy of the part: a plate at its layer's depth with a plain and a widened
 * profile. setGeometry() has to come first, because updateProfiles() takes the layer's index,
 * thickness and side width from what it stored. The profiles made there are posed but still empty;
 * the owner fills them by calling their update.
 */
#include "view3d/partskiplayer.h"

#include "view3d/arcprofileobject.h"
#include "view3d/partprofilesupport_p.h"
#include "view3d/plateparts_p.h"
#include "view3d/polygonprofileobject.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/partprofile.h"
#include "param/paramsys.h"

#include <vtkPolyData.h>

namespace hmi::view3d {

namespace {
const char skipLayerLogPrefix[] = "Part skip layer: ";
constexpr float skipLayerHalfTurn = 180.0f;

std::unique_ptr<PartProfileObject> makeProfile(model::ProfileClass profileClass, const double* side)
{
    switch (profileClass) {
    case model::ProfileClass::Arc: return std::make_unique<ArcProfileObject>(side);
    case model::ProfileClass::Polygon: return std::make_unique<PolygonProfileObject>(side);
    case model::ProfileClass::None: break;
    }
    // For ProfileClass::None the base object stands in, which draws nothing, so callers get an
    // object to work with rather than null.
    return std::make_unique<PartProfileObject>(side);
}
} // namespace

PartSkipLayer::PartSkipLayer()
    : m_plate(std::make_unique<PlateParts>(*this))
{
    const double plain = 0.0;
    m_plainProfile = std::make_unique<PartProfileObject>(&plain);
    m_widenedProfile = std::make_unique<PartProfileObject>(&plain);
}

PartSkipLayer::~PartSkipLayer() = default;

vtkPoints* PartSkipLayer::outlinePoints() const
{
    return m_plate->outlinePoints;
}

vtkPolyData* PartSkipLayer::surfacePolyData() const
{
    return m_plate->surface.polyData();
}

void PartSkipLayer::setGeometry(const PartDimensions& dims, const int& i)
{
    m_layerDims = dims;
    m_layerIndex = i;
    rebuild();
}

bool PartSkipLayer::rebuild()
{
    // With thickness 10, layer 1 lies at y = -10 and layer 2 at -20.
    const float y = float(-(m_layerIndex * m_layerDims.thickness));
    const float a = float(m_layerDims.backZ), b = float(m_layerDims.frontZ);
    m_plate->place({Vector3f(b, y, b), Vector3f(a, y, b), Vector3f(a, y, a), Vector3f(b, y, a)});
    m_plate->surface.polyData()->Modified();
    applyPose();
    return true;
}

void PartSkipLayer::updateProfiles(const QString& fileId)
{
    model::ProfileClass profileClass = model::ProfileClass::None;
    try {
        param::ParamSysLocker locker;
        profileClass = model::profileClassOf(partNodeOfFile(fileId)->currentItem()->classCode());
    } catch (const Exception& e) {
        logError(QLatin1String(skipLayerLogPrefix) + e.message());
        // The former profiles stay in place and keep their pose.
        return;
    }
    const double plain = 0.0;
    m_plainProfile = makeProfile(profileClass, &plain);
    m_widenedProfile = makeProfile(profileClass, &m_layerDims.sideWidth);
    // Every second layer is the part seen in the back wall's mirror: down to its own
    // depth, turned half about x (half about y and half about z together).
    const int i = m_layerIndex;
    // With thickness 10, layer 1 is neither moved nor turned. Layer 2 goes down 20 and turns by
    // -180 degrees, so its profile fills -20 up to -10. Layer 3 also goes down 20 but makes a full
    // turn, and so reaches from -20 to -30.
    const float down = float((i - i % 2) * m_layerDims.thickness);
    const float turn = float(1 - i) * skipLayerHalfTurn;
    for (PartProfileObject* profile : {m_plainProfile.get(), m_widenedProfile.get()}) {
        // These moves add to a pose, so they are made just once, on the newly made objects.
        profile->translateBy(Vector3f(0, -down, 0));
        profile->rotateBy(Vector3f(0, turn, turn));
    }
}

void PartSkipLayer::setVisible(const bool& visible)
{
    SceneObject::setVisible(visible);
    m_plainProfile->setVisible(visible);
    // This shows the widened profile too, so a call to hide it has to come after this one.
    m_widenedProfile->setVisible(visible);
}

QList<vtkActor*> PartSkipLayer::actors() const
{
    return SceneObject::actors() + m_plainProfile->actors() + m_widenedProfile->actors();
}

} // namespace hmi::view3d
