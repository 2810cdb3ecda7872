#pragma once
// Where a scan's beam geometry lives: points are kept in the frame of a probe's wedge, in
// the scene's axes, and placed into the scene through the wedge's placement frame:
//
//     const BeamFrames frames(fileId, scanName);
//     const Vector3f inScene = frames.mapFromWedge(elementPosition, false);
//
// A pass over many points resolves the frames once (under the tree lock) instead of
// looking the file, scan, probe and wedge up again for every point:
//
//     ParamSysLocker locker;
//     ResolvedBeamFrames resolved = frames.resolve();
//     for (const Vector3f& p : points) placed << resolved.mapFromWedge(p, false);

#include "base/numeric.h"
#include "geometry/soundpath.h"
#include "model/state/pathpolyline.h"
#include "param/paramhandle.h"

#include <QMatrix4x4>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace hmi::model {
class PartNode;
class ScanNode;
} // namespace hmi::model

namespace hmi::view3d {

// The frames of one scan's two probe wedges, found once. The handles point into the tree:
// use it only while the tree lock taken around `BeamFrames::resolve` is held.
class ResolvedBeamFrames
{
public:
    // Maps that do nothing: the scan was not found.
    ResolvedBeamFrames() = default;
    explicit ResolvedBeamFrames(const hmi::model::ScanNode* scan);

    bool isBound() const { return m_scan != nullptr; }
    // A role's wedge is looked up at its first use, so a scan without a second probe maps
    // its first probe's points all the same; a role without a wedge throws (code 4) at
    // every use, as the per-point mappings do.
    Vector3f mapFromWedge(const Vector3f& point, bool secondProbe);
    Vector3f mapToWedge(const Vector3f& point, bool secondProbe);
    Vector3f mapFirstToSecond(const Vector3f& point);
    // Every point of a path from the scene into the role's wedge frame, as mapToWedge
    // maps each; the role's frames are looked up once for the whole path.
    void mapToWedge(hmi::geometry::tracing::SoundPath& path, bool secondProbe);

    // A wedge's placement as the matrices of its chain of frames: outwards innermost
    // first, inwards the inverses that exist, outermost first. Mapped as the placement
    // maps, without a lookup or an inversion per point.
    struct FrameChain
    {
        std::vector<QMatrix4x4> toOuter;
        std::vector<QMatrix4x4> toInner;
    };

private:
    const FrameChain& chainOf(bool secondProbe)
    {
        const std::optional<FrameChain>& chain = m_chains[secondProbe ? 1 : 0];
        return chain ? *chain : resolveChain(secondProbe);
    }
    const FrameChain& resolveChain(bool secondProbe);

    const hmi::model::ScanNode* m_scan = nullptr;
    std::optional<FrameChain> m_chains[2];
};

// The mappings of a scan named in a file; each takes the tree lock itself. A file or scan
// that is not there leaves points as they are.
class BeamFrames
{
public:
    BeamFrames(QString fileId, QString scanName);

    // Wedge frame of the probe of the role (false: the scan's first probe) → scene.
    Vector3f mapFromWedge(const Vector3f& point, bool secondProbe) const;
    // Scene → wedge frame of the probe of the role.
    Vector3f mapToWedge(const Vector3f& point, bool secondProbe) const;
    // From the first probe's wedge frame into the second probe's.
    Vector3f mapFirstToSecond(const Vector3f& point) const;
    // Call with the tree lock held and keep it while the answer is used.
    ResolvedBeamFrames resolve() const;

    const QString& fileId() const { return m_fileId; }
    const QString& scanName() const { return m_scanName; }

private:
    QString m_fileId;
    QString m_scanName;
};

// A configuration point (doubles) as a scene point: the axes swapped, narrowed to floats.
// Scene points are singles; the frames map doubles. The swap is exact both ways.
inline Vector3f scenePointOf(const std::array<double, 3>& configPoint)
{
    const std::array<double, 3> swapped = hmi::model::swapAxes(configPoint);
    return Vector3f(float(swapped[0]), float(swapped[1]), float(swapped[2]));
}

// The scan named in the file; null when the file or the scan is not there. Under the tree
// lock.
hmi::model::ScanNode* findScan(const QString& fileId, const QString& scanName);

// The axis of a curved part: along the scene's z, through the centre of the part's circle.
Vector3f partAxisDirection();
Vector3f partAxisPoint(hmi::model::PartNode* part);

} // namespace hmi::view3d
