/*
 * Maps points between a probe's wedge frame and the scene, and finds the scan whose wedges are
 * meant. BeamFrames looks the scan up by name for each point and maps through the wedge's
 * placement handle. ResolvedBeamFrames keeps the scan and, per probe role, the matrices of its
 * chain of frames, so that a pass over many points only multiplies. Both swap the axes before
 * mapping and swap them back through scenePointOf. Pointers and handles lead into the parameter
 * tree, so its lock has to be held while they are in use.
 */
#include "view3d/beamframes.h"

#include "model/config/dualprobescan.h"
#include "model/config/partnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/pathpolyline.h"
#include "param/paramsys.h"
#include "param/transformset.h"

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

// The lock taken here ends on return, so a caller that uses the scan has to hold its own around
// the call, as the BeamFrames mappings do. Each level is tested before it is entered, and anything
// absent gives null.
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

// Walks from the wedge's own frame out to the one without a parent. For frames 1, 2, 3 from the
// inside out, toOuter becomes 1, 2, 3 and toInner the inverses of 3, 2, 1. If 2 has no inverse,
// toInner holds only those of 3 and 1.
const ResolvedBeamFrames::FrameChain& ResolvedBeamFrames::resolveChain(bool secondProbe)
{
    std::optional<FrameChain>& chain = m_chains[secondProbe ? 1 : 0];
    const ParamHandle handle = wedgeHandleOf(*m_scan, secondProbe);
    FrameChain made;
    for (hmi::param::TransformSet* frame = handle.frame; frame;
         frame = frame->hasParentFrame() ? frame->parentFrame(handle.selector) : nullptr) {
        // Refreshed before its matrix is read, so that the stored copy reflects the frame's
        // current state.
        frame->refresh();
        bool invertible = false;
        made.toOuter.push_back(frame->frameMatrix());
        // A frame without an inverse is passed over on the way in, as the placement does.
        const QMatrix4x4 inverse = frame->frameMatrix().inverted(&invertible);
        if (invertible)
            made.toInner.insert(made.toInner.begin(), inverse);
    }
    // Stored only once the walk is complete: if a lookup throws, the role stays unresolved and the
    // next use tries again.
    chain = std::move(made);
    return *chain;
}

namespace {

// The steps of the placement's own mappings, in single precision as they map.
QVector3D placementPointOf(const Vector3f& point)
{
    const Triple swapped = hmi::model::swapAxes(point);
    return QVector3D(float(swapped[0]), float(swapped[1]), float(swapped[2]));
}

// The matrices apply in list order, the wedge's own frame first. With an empty chain the two axis
// swaps cancel and the point comes back unchanged, narrowed to floats.
Vector3f outwards(const ResolvedBeamFrames::FrameChain& chain, const Vector3f& point)
{
    QVector3D q = placementPointOf(point);
    for (const QMatrix4x4& matrix : chain.toOuter)
        q = matrix.map(q);
    return scenePointOf({double(q.x()), double(q.y()), double(q.z())});
}

Vector3f inwards(const ResolvedBeamFrames::FrameChain& chain, const Vector3f& point)
{
    QVector3D q = placementPointOf(point);
    for (const QMatrix4x4& matrix : chain.toInner)
        q = matrix.map(q);
    return scenePointOf({double(q.x()), double(q.y()), double(q.z())});
}

} // namespace

Vector3f ResolvedBeamFrames::mapFromWedge(const Vector3f& point, bool secondProbe)
{
    return m_scan ? outwards(chainOf(secondProbe), point) : point;
}

Vector3f ResolvedBeamFrames::mapToWedge(const Vector3f& point, bool secondProbe)
{
    return m_scan ? inwards(chainOf(secondProbe), point) : point;
}

void ResolvedBeamFrames::mapToWedge(hmi::geometry::tracing::SoundPath& path, bool secondProbe)
{
    // An empty path returns before the lookup, so it does not throw even for a role without a
    // wedge.
    if (!m_scan || path.isEmpty())
        return;
    const FrameChain& chain = chainOf(secondProbe);
    // Only the position of each path point is replaced; its other values stay as they are.
    for (hmi::geometry::tracing::PathPoint& point : path)
        point.point = inwards(chain, point.point);
}

Vector3f ResolvedBeamFrames::mapFirstToSecond(const Vector3f& point)
{
    // Goes by way of the scene, so both roles need a wedge.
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
    // Held across the lookup and the mapping, because the handle still refers to the tree while it
    // maps.
    ParamSysLocker locker;
    const hmi::model::ScanNode* scan = findScan(m_fileId, m_scanName);
    return scan ? fromWedge(wedgeHandleOf(*scan, secondProbe), point) : point;
}

Vector3f BeamFrames::mapToWedge(const Vector3f& point, bool secondProbe) const
{
    ParamSysLocker locker;
    const hmi::model::ScanNode* scan = findScan(m_fileId, m_scanName);
    return scan ? toWedge(wedgeHandleOf(*scan, secondProbe), point) : point;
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
    // The circle touches the scene's origin from below: a radius of 50 puts its centre at y -50.
    return Vector3f(0.0f, float(-radius), 0.0f);
}

} // namespace hmi::view3d
