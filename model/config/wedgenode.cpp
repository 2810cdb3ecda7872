#include "model/config/wedgenode.h"

#include "model/config/probenode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"

#include <QMatrix4x4>
#include <QVector3D>

#include <cmath>

namespace hmi::model {

using namespace hmi::param;
using D = ProbeDefinitions;

namespace {

constexpr double degreesPerRadian = 57.29577951308232;

double valueOf(const Param* leaf)
{
    return static_cast<const ValueLeaf<double>*>(leaf)->value();
}

} // namespace

// --- the base ---------------------------------------------------------------------------------

WedgeNode::WedgeNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , width(this, QStringLiteral("width"), 0.0, true)
    , length(this, QStringLiteral("length"), 0.0, true)
    , height(this, QStringLiteral("height"), 0.0, true)
    , referenceHeight(this, QStringLiteral("referenceHeight"), 0.0, true)
    , incidenceAngle(this, QStringLiteral("incidenceAngle"), 0.0)
    , rotationAngle(this, QStringLiteral("rotationAngle"), 0.0)
    , sideAngle(this, QStringLiteral("sideAngle"), 0.0)
    , primaryOffset(this, QStringLiteral("primaryOffset"), 0.0, true)
    , secondaryOffset(this, QStringLiteral("secondaryOffset"), 0.0, true)
    , depthOffset(this, QStringLiteral("depthOffset"), 0.0, true)
    , velocity(this, QStringLiteral("velocity"), 2330.0, true)
    , detached(this, QStringLiteral("detached"), false)
    , mode(this, QStringLiteral("mode"), ProbeWedgeMode(1))
    , setting(this, QStringLiteral("setting"), 0)
    , m_probe(dynamic_cast<ProbeNode*>(parent ? parent->parentParam() : nullptr))
{
}

QString WedgeNode::typeNameForKind(const WedgeKind& kind)
{
    switch (int(kind)) {
    case 0: return ProbeSizedWedge::staticClassName();
    case 1: return RotatedWedge::staticClassName();
    case 2: return ZeroAngleWedge::staticClassName();
    default:
        throw Exception(QStringLiteral("No wedge class has the kind %1").arg(enumToString(kind)), InternalError);
    }
}

Param* WedgeNode::probeChild(int row) const
{
    return m_probe ? m_probe->definition(D::Row(row)) : nullptr;
}

bool WedgeNode::fillDescriptor(WedgeDescriptor& descriptor) const
{
    ParamSysLocker locker(true);
    for (const Param* leaf : {static_cast<const Param*>(&width), static_cast<const Param*>(&length),
                              static_cast<const Param*>(&height)})
        if (!leaf->isValid())
            return false;
    descriptor.width = width.value();
    descriptor.length = length.value();
    descriptor.height = height.value();
    return true;
}

bool WedgeNode::referencePoint(Vector3& point) const
{
    point = Vector3::Zero();
    return true;
}

void WedgeNode::touchMode()
{
    ParamSysLocker locker;
    mode.setSerial(nextSerial());
    mode.notifyObservers();
}

// --- zero-angle wedge -------------------------------------------------------------------------------

ZeroAngleWedge::ZeroAngleWedge(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    if (probe()) {
        addDependency(probeChild(D::ProbeWidth));
        addDependency(probeChild(D::ProbeLength));
        addDependency(probeChild(D::ElementShape));
    }
    const int attribute = rotationAngle.attribute();
    if (attribute < 3 || attribute > 5)
        rotationAngle.setValue(0.0);
    incidenceAngle.setValue(0.0);
    sideAngle.setValue(0.0);
    referenceHeight.setValue(height.value());
    addDependency(&height);
    addDependency(&length);
    touchMode();
    if (probe() && !detached.value() && probe()->isSingleElement())
        sizeFromProbe();
}

void ZeroAngleWedge::sizeFromProbe()
{
    width.setValue(valueOf(probeChild(D::ProbeWidth)) + sizeMargin);
    length.setValue(valueOf(probeChild(D::ProbeLength)) + sizeMargin);
    height.setValue(singleElementHeight);
}

void ZeroAngleWedge::dependencyChanged(Param* source)
{
    if (!isDestroying() && !notificationsBlocked() && !detached.value()) {
        ParamSysLocker locker;
        const bool probeExtent = probe() && (source == probeChild(D::ProbeLength) || source == probeChild(D::ProbeWidth));
        if (probeExtent && probe()->isSingleElement())
            sizeFromProbe();
        else if (source == &height)
            referenceHeight.setValue(height.value());
        else if (source == &length && probe() && probe()->intValue(D::ElementShape) == 1)
            width.setValue(length.value());
    }
    ModelNode::dependencyChanged(source);
}

bool ZeroAngleWedge::referencePoint(Vector3& point) const
{
    ParamSysLocker locker(true);
    if (probe() && probe()->isConventional())
        point = Vector3(centreFactor * valueOf(probeChild(D::ProbeLength)) + primaryOffset.value(),
                        centreFactor * valueOf(probeChild(D::ProbeWidth)) + secondaryOffset.value(), 0.0);
    else
        point = Vector3(centreFactor * length.value(), centreFactor * width.value(), 0.0);
    return true;
}

// --- probe-sized wedge ---------------------------------------------------------------------------

ProbeSizedWedge::ProbeSizedWedge(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    primaryOffset.setValue(0.0);
    secondaryOffset.setValue(0.0);
    if (probe()) {
        length.setValue(valueOf(probeChild(D::ProbeLength)));
        width.setValue(valueOf(probeChild(D::ProbeWidth)));
    }
    height.setValue(0.0);
    depthOffset.setValue(0.0);
    touchMode();
    notifyObservers();
}

void ProbeSizedWedge::dependencyChanged(Param* source)
{
    if (!isDestroying() && !notificationsBlocked() && !detached.value() && probe()
        && (source == probeChild(D::ProbeLength) || source == probeChild(D::ProbeWidth))) {
        ParamSysLocker locker;
        length.setValue(valueOf(probeChild(D::ProbeLength)));
        width.setValue(valueOf(probeChild(D::ProbeWidth)));
        WedgeNode::dependencyChanged(source);
        return;
    }
    ZeroAngleWedge::dependencyChanged(source);
}

// --- rotated wedge ---------------------------------------------------------------------------------

RotatedWedge::RotatedWedge(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    touchMode();
    notifyObservers();
}

bool RotatedWedge::fillDescriptor(WedgeDescriptor& descriptor) const
{
    if (!WedgeNode::fillDescriptor(descriptor))
        return false;
    ParamSysLocker locker(true);
    if (!referenceHeight.isValid())
        return false;
    descriptor.height = referenceHeight.value();
    if (!rotationAngle.isValid())
        return false;
    descriptor.rotation = rotationAngle.value() / degreesPerRadian;
    if (!sideAngle.isValid())
        return false;
    descriptor.sideAngle = sideAngle.value() / degreesPerRadian;
    return true;
}

bool RotatedWedge::referencePoint(Vector3& point) const
{
    ParamSysLocker locker(true);
    constexpr double c = ZeroAngleWedge::centreFactor;
    if (!probe() || !probe()->isConventional()) {
        point = Vector3(length.value(), c * width.value(), 0.0);
        return true;
    }
    const QVector3D p(float(c * valueOf(probeChild(D::ProbeLength)) + primaryOffset.value()),
                      float(c * valueOf(probeChild(D::ProbeWidth)) + secondaryOffset.value()),
                      -float(depthOffset.value()));
    QMatrix4x4 m;
    m.rotate(float(-rotationAngle.value()), 0.0f, 1.0f, 0.0f);
    m.rotate(float(sideAngle.value()), 1.0f, 0.0f, 0.0f);
    const QVector3D q = m.map(p);
    point = Vector3(q.x(), q.y(), double(q.z()) + referenceHeight.value());
    // The probe's point moves along the scan by the rotation's shift per unit of height.
    point.x() += std::tan(rotationAngle.value() / degreesPerRadian) * point.z();
    return true;
}

// --- the list -------------------------------------------------------------------------------------

WedgeList::WedgeList(Param* parent, const QString& name)
    : NamedList(parent, name, 0, 1)
{
    ParamSysLocker locker;
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this)); config && config->part())
            m_shape = config->part()->shape();
    } catch (const NoOwnerNodeException&) {
        // A probe outside a configuration gets a wedge sized by the probe.
    }
    if (m_shape)
        addDependency(m_shape);
    addElement(QLatin1String(firstWedgeName), elementTypeName());
}

QString WedgeList::elementTypeName() const
{
    if (m_shape && static_cast<const PartEnumLeaf*>(m_shape)->isValue1or2())
        return RotatedWedge::staticClassName();
    return ProbeSizedWedge::staticClassName();
}

void WedgeList::dependencyChanged(Param* source)
{
    if (source == m_shape && !isDestroying()) {
        ParamSysLocker locker;
        if (WedgeNode* wedge = first(); wedge && !wedge->mode.isValid()) {
            wedge->mode.setValue(ProbeWedgeMode(1));
            wedge->setting.setValue(wedge->computedSetting());
        }
    }
    NamedList::dependencyChanged(source);
}

} // namespace hmi::model
