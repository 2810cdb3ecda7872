#pragma once
// The scan of two probes that face each other (the pitch-catch scans of kinds 2 and 3):
// a scan built unbound, whose geometry step measures between the two probes' wedges and
// refracts the wedge angle into the part, and the wiring that binds such a scan to its
// probes and to the other two-probe scans of its list.

#include "model/config/scandescriptor.h"
#include "model/config/scannode.h"

#include <QList>
#include <QStringList>

namespace hmi::model {

class FileNode;
class WedgeNode;

class DualProbeScan : public ScanNode
{
public:
    // The scan's children are nodes of entry; kindCode is the concrete class's kind.
    DualProbeScan(ScanEntry* entry, int kindCode);

    // The holder calls it once the scan is built.
    using ScanNode::completeConstruction;

    // This class's part of the set-up record: scan mode 0, the distance between the two
    // wedges' reference points as the first value field (divided by the sine of the
    // beam's refracted angle), and the wedge angle refracted into the part as both angle
    // fields. False when a value it needs is invalid or the refraction has no real angle
    // (the fields written so far stay). Throws when a probe has no wedge.
    bool isChildSetValid(ScanDescriptor& record, ProbeSetupRecord& first, ProbeSetupRecord& second,
                         const ScanBeamArgument& beam) const override;

    // A kind-2 scan whose one law, computed afresh when due, is refracted at exactly no
    // angle; false while the scan has no law.
    bool allowsThicknessView() const override;

    // Binds the scan's entry to its probes, the law table to the probes' wedges, and the
    // probe references of the two-probe scans of the list to each other, then attaches the
    // scan's linked leaves. Run once by the class that builds the scan. A scan whose entry
    // has no parent throws (code 3) before anything is bound.
    void wireScan();

    // The beam the scan sends into the part: the second wedge's angle refracted at the
    // scan's sound velocity (radians), with that velocity. False, leaving beam alone, when
    // a value it needs is invalid, a reference designates no probe or wedge, or the
    // refraction has no real angle.
    bool refractedBeam(ScanBeamArgument& beam) const;
    // The scan's sound velocity.
    double soundVelocity() const;
    // The wedges of the probes the two references designate; the lookups' exceptions
    // reach the caller.
    WedgeNode* firstWedge() const;
    WedgeNode* secondWedge() const;

    // The paths of the wiring: 1 to 5.
    static const QList<QStringList>& wiringPaths(int list);

    // The value fields of a scan that does not use its second probe.
    static constexpr double unreferencedValue = 0.0;
    // The factor of the distance between the wedges.
    static constexpr double distanceFactor = 1.0;
};

// A marker node of the pitch-catch scans: a node that keeps one flag, false.
class ScanMarkerNode : public hmi::param::Param
{
public:
    ScanMarkerNode(hmi::param::Param* parent, const QString& key);
    bool flag() const { return m_flag; }

private:
    bool m_flag;
};

// The part's third and fourth free texts of a file's configuration.
hmi::param::Param* partText3Of(const FileNode* file);
hmi::param::Param* partText4Of(const FileNode* file);

// The distance between two points.
double pointDistance(const hmi::param::Point3& a, const hmi::param::Point3& b);
// Where a wedge's reference point lies on the part: carried through the wedge's own frame
// and its probe's placement (its turn, then its position), so that two probes placed
// apart with like wedges lie apart. Throws what the lookups throw.
hmi::param::Point3 placedReferencePoint(WedgeNode& wedge);
// The wedge of the probe a reference designates; throws when it designates none (code 2)
// or the probe has no wedge (code 4).
WedgeNode* referencedWedge(const ProbeRef& reference);

// The angle whose sine is the argument; false, with nothing written, when the argument is
// not finite or beyond ±1 (no real angle) or the result is not finite.
bool realArcSine(double argument, double& angle);

} // namespace hmi::model
