#include "view3d/beamframes.h"

#include "model/config/dualprobescan.h"
#include "model/config/partnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/pathpolyline.h"
#include "param/paramsys.h"

namespace hmi::view3d {

using hmi::param::ParamHandle;
using hmi::param::ParamSysLocker;

namespace {

ParamHandle wedgeHandleOf(const hmi::model::ScanNode& scan, bool secondProbe)
{
    const hmi::model::ProbeRef& reference = secondProbe ? scan.secondProbeRef() : scan.probeRef();
    return hmi::model::referencedWedge(reference)->placementHandle();
}

using Triple = std::array<double, 3>;

Vector3f fromWedge(const ParamHandle& wedge, const Vector3f& point)
{
    const Triple local = hmi::model::swapAxes(point);
    Triple global{};
    wedge.mapToGlobal(local.data(), global.data());
    return scenePointOf(global);
}

Vector3f toWedge(const ParamHandle& wedge, const Vector3f& point)
{
    const Triple global = hmi::model::swapAxes(point);
    Triple local{};
    wedge.mapFromGlobal(global.data(), local.data());
    return scenePointOf(local);
}

} // namespace

Vector3f scenePointOf(const std::array<double, 3>& configPoint)
{
    // Scene points are singles; the frames map doubles. The swap is exact both ways.
    const Triple swapped = hmi::model::swapAxes(configPoint);
    return Vector3f(float(swapped[0]), float(swapped[1]), float(swapped[2]));
}

hmi::model::ScanNode* findScan(const QString& fileId, const QString& scanName)
{
    ParamSysLocker locker;
    hmi::param::Param* files = locker.root()->child(QStringLiteral("files"));
    if (!files || !files->hasChild(fileId))
        return nullptr;
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    if (!file || !file->config())
        return nullptr;
    hmi::model::ScanListNode* scans = file->config()->scans();
    if (!scans->hasChild(scanName))
        return nullptr;
    return hmi::model::scanOf(scans->child(scanName));
}

ResolvedBeamFrames::ResolvedBeamFrames(const hmi::model::ScanNode* scan)
    : m_scan(scan)
{
}

const ParamHandle& ResolvedBeamFrames::handleOf(bool secondProbe)
{
    std::optional<ParamHandle>& handle = m_handles[secondProbe ? 1 : 0];
    if (!handle)
        handle = wedgeHandleOf(*m_scan, secondProbe);
    return *handle;
}

Vector3f ResolvedBeamFrames::mapFromWedge(const Vector3f& point, bool secondProbe)
{
    return m_scan ? fromWedge(handleOf(secondProbe), point) : point;
}

Vector3f ResolvedBeamFrames::mapToWedge(const Vector3f& point, bool secondProbe)
{
    return m_scan ? toWedge(handleOf(secondProbe), point) : point;
}

Vector3f ResolvedBeamFrames::mapFirstToSecond(const Vector3f& point)
{
    return mapToWedge(mapFromWedge(point, false), true);
}

BeamFrames::BeamFrames(QString fileId, QString scanName)
    : m_fileId(std::move(fileId))
    , m_scanName(std::move(scanName))
{
}

ResolvedBeamFrames BeamFrames::resolve() const
{
    const hmi::model::ScanNode* scan = findScan(m_fileId, m_scanName);
    return scan ? ResolvedBeamFrames(scan) : ResolvedBeamFrames();
}

Vector3f BeamFrames::mapFromWedge(const Vector3f& point, bool secondProbe) const
{
    ParamSysLocker locker;
    return resolve().mapFromWedge(point, secondProbe);
}

Vector3f BeamFrames::mapToWedge(const Vector3f& point, bool secondProbe) const
{
    ParamSysLocker locker;
    return resolve().mapToWedge(point, secondProbe);
}

Vector3f BeamFrames::mapFirstToSecond(const Vector3f& point) const
{
    return mapToWedge(mapFromWedge(point, false), true);
}

Vector3f partAxisDirection()
{
    return Vector3f(0.0f, 0.0f, 1.0f);
}

Vector3f partAxisPoint(hmi::model::PartNode* part)
{
    ParamSysLocker locker;
    const double radius = part->radius()->value();
    return Vector3f(0.0f, float(-radius), 0.0f);
}

} // namespace hmi::view3d
