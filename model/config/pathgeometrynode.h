#pragma once
// The sound-path geometry of a scan: the law table the focal-law calculator makes from
// the scan's set-up, with the exit points of the two probes and the points they are
// measured from (their anchors), and the status of the computation. For a pitch-catch
// scan on a curved part, the two exit points are then moved onto the contact circle of
// the second wedge, from the triangle of the two wedges' reference points.

#include "base/numeric.h"
#include "geometry/delaylaws.h"
#include "model/config/focallawtypes.h"
#include "param/derivednodes.h"

#include <QSharedData>

#include <functional>

namespace hmi::model {

class ScanNode;
struct LawRecord;
struct ProbeSetupRecord;
struct ScanDescriptor;

// The two exit points and their anchors.
struct ContactPoints
{
    Vector3 exit1 = Vector3::Zero();
    Vector3 anchor1 = Vector3::Zero();
    Vector3 exit2 = Vector3::Zero();
    Vector3 anchor2 = Vector3::Zero();
};

struct PathRecordData : QSharedData
{
    focal::LawTable laws;
    ContactPoints contact;
    // The delays of the laws, one record per law; empty unless the laws were computed and
    // the scan gave what the delays are computed with.
    hmi::geometry::DelayTable delays;
};

// Shared with readers; a write detaches a shared copy first.
using PathRecord = QSharedDataPointer<PathRecordData>;

// The calculator's inputs from the scan's set-up records; `mode` allows matrix arrays to
// step their aperture. The same record twice is one probe.
focal::LawSetup lawSetupOf(const ScanDescriptor& scan);
focal::ProbeSetup probeSetupOf(const ProbeSetupRecord& probe);
focal::LawStatus pathGeometryService(const ScanDescriptor& scan, const ProbeSetupRecord& first,
                                     const ProbeSetupRecord& second, PathRecord& record, bool mode);

// The half of the chord between the two reference points (K1).
inline constexpr double contactChordShare = 0.5;

// Moves each exit point along the line from its anchor, onto the triangle the reference
// points p1 and p2 make on the contact circle of radius r with the refracted angles
// (degrees). False, leaving the points alone, when the triangle gives no finite point
// (r below half the distance, a flat triangle, an exit point on its anchor).
bool updateContactPoints(const Vector3& p1, const Vector3& p2, double r, double angle1, double angle2,
                         ContactPoints& points);

// The law table's records of computed laws: each law's exit points and focal points (the
// first probe's side, then the second's), its refracted angle (degrees) as the beam angle
// and its position columns (the exit point along the index axis, the steering angle the
// scan asked for, in degrees), and
// which elements of each probe fire. A single law takes the exit points of `contact`,
// which the pitch-catch correction may have moved.
QVector<LawRecord> scanLawRecords(const PathRecordData& record);

class WedgeContactGeometry : public hmi::param::DerivedParam
{
    Q_OBJECT
public:
    using Service = std::function<focal::LawStatus(const ScanDescriptor&, const ProbeSetupRecord&,
                                                   const ProbeSetupRecord&, PathRecord&, bool)>;

    WedgeContactGeometry(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~WedgeContactGeometry() override;

    PathRecord record() const;
    focal::LawStatus status() const;
    // 2 when acceptable, else 0 with the status's text in the message: what the scan's
    // readers (the report, the panel) ask.
    int checkRange(QString& message) const;
    // The geometry is a computed view of the scan: a computation that fails never refuses
    // a change of the scan, and nothing is computed to validate one.
    bool validate(QString& message) const override;
    void dependencyChanged(hmi::param::Param* source) override;
    // The calculator the geometry is computed with.
    void setService(Service service);
    // Whether a computation is under way (the scan's checks it runs may ask for the laws).
    bool isComputing() const { return m_computing; }

    // The status codes of a scan without its set-up and of a failed computation.
    static constexpr int noInputCode = 26;
    static constexpr int failedCode = 25;
    static constexpr int valueErrorCode = 1;

protected:
    bool recompute() override;

private:
    void correctContactPoints();
    void followSetupLeaves(ScanNode* scan);
    // The delays of a computed law table, from the scan's delay settings; none when the
    // scan cannot give them.
    void updateDelayLaws();

    ScanNode* m_scan;
    // The computation validates the scan, whose checks may read the laws again.
    bool m_computing = false;
    PathRecord m_record;
    focal::LawStatus m_status;
    Service m_service;
};

// The scan's path geometry: a child of its path node (child 86) named pathGeometryName,
// made once the scan is built (`ensurePathGeometry`); null before.
inline constexpr char pathGeometryName[] = "pathGeometry";
WedgeContactGeometry* ensurePathGeometry(ScanNode& scan);
WedgeContactGeometry* pathGeometryOf(const ScanNode& scan);

} // namespace hmi::model
