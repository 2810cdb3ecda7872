#pragma once
// The tables a scan draws from its law table: the beam outlines (child 63), the beam
// paths through the part for each probe (children 64 and 65) and the scan area (child
// 60); with the closed forms they are computed by.
//
// The scan area is filled by the 3D scene's builder, which the model does not have: the
// area asks the scan for its wedge record and its arrays stay empty.

#include "model/config/scannode.h"
#include "model/config/scansetuprecords.h"

#include <QMatrix4x4>

namespace hmi::param {
class TransformSet;
}

namespace hmi::model {

// One record of the scan area, one per law: what the scan-bound values read of it. Per
// probe (the first, then the second), the law's reference delay and the time of its
// central ray in the wedge, in nanoseconds; a probe without a wedge spends none there.
struct ScanAreaRecord
{
    qint32 firstInt = 0;
    double firstDouble = 0;
    qint32 secondInt = 0;
    double secondDouble = 0;
};

// The outline of each law: near and far points at the start and end distances along the
// beam, boundaries halfway to the neighbouring beams (extrapolated at both ends). One
// beam gets boundaries at its exit point -/+ halfWidth.
QVector<BeamOutlineRecord> beamOutlines(const QVector<LawRecord>& laws, double start, double end, double halfWidth);

// Child 66, the laws' records the law-range groups read their depth limits from: each
// law's outline from the sample axis' start (child 33) over its range (child 34) along
// the beam, boundaries halfway to the neighbouring beams, as the beam outline table draws
// them at the default half width. Without law records, or without sample points (child
// 49), the table is emptied and nothing is computed (false).
class LawRecordsTable : public ScanTableParam<BeamOutlineRecord>
{
public:
    LawRecordsTable(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // As the beam outline table: without law records the law table's check decides.
    bool validate(QString& message) const override;

protected:
    bool recompute() override;
};

// The path of one beam from `from` towards `to` through a plate of the given thickness
// (depth along +z of the part), reflected at its walls, at most `budget` long. The two
// points are mapped into the part by toPart and traced in the scene's axes; the path's
// points come back through the inverse, flattened (x, y, z per point). A thickness of 0
// or less gives the straight path. A budget that is negative or no number gives no path.
QVector<double> beamPath(const double from[3], const double to[3], double thickness, double budget,
                         const QMatrix4x4& toPart = QMatrix4x4());

// The scan area's check: one record per law; a message added unless it is null.
bool scanAreaCountMatches(int areaRecords, int lawRecords, QString& message);

// Child 60. Its computation asks the scan for its wedge record, then fills one record per
// law from the law table and the delays of the scan's path geometry. Without laws (or
// without the wedge record) nothing is computed and the answer is false; an area left
// unbuilt says nothing against the scan while the scan gives its record.
class ScanAreaTable : public DerivedArrayParam<ScanAreaRecord>
{
public:
    ScanAreaTable(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // A built area holds one record per law.
    bool validate(QString& message) const override;
    // The wedge record of the last computation.
    WedgeSetupRecord wedgeRecord() const;

protected:
    bool recompute() override;

private:
    ScanNode* m_scan;
    WedgeSetupRecord m_wedges;
    // The scan gave its wedge record at the last computation.
    bool m_exported = false;
    // The arrays hold the records of the laws.
    bool m_built = false;
};

// Children 64 (first probe) and 65 (second probe), in the scan's coordinates; traced in
// the part placed by the encoder setup's placement frame.
class BeamPathTable : public LawDerivedArray
{
public:
    BeamPathTable(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool firstProbe);
    // The frame that places the scan's points in the part; null outside a configuration.
    static hmi::param::TransformSet* sceneFrameOf(const ScanNode& scan);
    // As the beam outline table: without law records the law table's check decides.
    bool validate(QString& message) const override;

protected:
    // One path per law record; false (nothing computed) without records.
    bool recompute() override;

private:
    ScanNode* m_scan;
    bool m_firstProbe;
};

} // namespace hmi::model
