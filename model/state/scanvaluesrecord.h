#pragma once
// What the cursor model reads of a scan: its values record. The record lives below the
// scan's list element under a fixed name, made as soon as the scan is built (it is
// working state: not stored with the configuration). The index geometry (one record per
// law: the law's outline) and the sound paths (one per law) follow the scan's laws: they
// are computed on the first read after the laws changed, and the record count follows
// the geometry. An owner that sets a table or the count itself keeps what it set. The
// scan's timing (its sampling rate, sound velocity, window start and range and its
// samples per trace) is written into the sample axis and the depth source's members
// whenever one of them changes, on build and on load alike; the other members are plain
// values their owner sets.
//
// Distances along the sample axis and the sound paths are sound paths in the part, at
// the part's velocity, counted from where each law leaves the wedge (its exit point): the
// scan's start distance, its beam outlines and each path's first point (at length 0) all
// count from there, as an instrument that delays each law by its wedge time records.
//
//     ScanValuesRecord* values = ScanValuesRecord::of(scan);   // code 1 when there is none
//     values->indexGeometry().refresh();                       // computed when due
//     const int records = values->intMember(ScanValuesRecord::RecordCount).value();
//     const int steps = values->intMember(ScanValuesRecord::StepCount).value();

#include "model/state/pathpolyline.h"
#include "param/param.h"
#include "param/valueleaf.h"

#include <QPointer>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

namespace hmi::model {

class ScanNode;

// The footprint of one index of a scan, 21 doubles: the first edge line (anchor 0, 2;
// direction 5, 4), the second edge line (anchor 6, 8; direction 11, 10), the start line's
// anchor (12, 14), the end line's anchor (15, 17), the angle value (18, radians), the
// direction of the start and end lines (-19, 20). Double 12 also orders the records.
struct IndexGeometryRecord
{
    std::array<double, 21> v{};
};

// A table the scan computes: an array of records, brought up to date on every read.
// While it follows a source, a change of the source makes it due (a new serial, observers
// told) and the next read computes it; the read itself tells nobody. Records set by the
// owner end the following: the table keeps them.
template <typename Record>
class RecordTableParam : public hmi::param::Param
{
public:
    using Compute = std::function<QVector<Record>()>;
    using hmi::param::Param::Param;

    // Computes the table from the source's state from now on; due at once.
    void follow(hmi::param::Param* source, Compute compute);
    bool followsSource() const { return bool(m_compute); }
    // Computes the table when it is due; a computation that throws leaves it due.
    void refresh();
    const QVector<Record>& records() const;
    int count() const { return records().size(); }
    // Replaces the table with the owner's records and ends the following: a new serial,
    // observers told.
    void setRecords(const QVector<Record>& records);
    // A table that follows its source is due again (something else it reads changed);
    // told once until the next read, as a change of the source.
    void markDue();

    void dependencyChanged(hmi::param::Param* source) override;
    // A computation made inside a rolled-back transaction is made again.
    void revert() override;

private:
    QVector<Record> m_records;
    QPointer<hmi::param::Param> m_source;
    Compute m_compute;
    bool m_due = false;
};

class ScanValuesRecord : public hmi::param::Param
{
public:
    static constexpr char nodeName[] = "valuesRecord";

    enum IntMember {
        Kind,        // the kind of the record, 0 to 3 (3: a line scan)
        ScanInt,     // copied by a cursor's scanIntValue
        UnitBound,   // while not 0 a cursor's scan flag is not accessible
        RecordCount, // the records a point may fall into: the index geometry's, unless set
        StepCount,   // the steps along a record
        LevelSwitch, // the scan's level settings are on
        ScanFlag,    // not 0: the scan's data follow sound paths (its path list)
        IntMemberCount
    };
    enum DoubleMember {
        ScanValue,  // copied by a cursor's scanValueCopy
        WidthBound, // bounds the width of a gate
        LineStart,  // kind 3: the start and end values, the origin point, the divisor,
        LineEnd,    // the path origin and the path step
        OriginX,
        OriginY,
        OriginZ,
        Divisor,
        PathOrigin,
        PathStep,
        SamplePeriod, // the six values of the scan's value source: sample period,
        TimeOffset,   // time offset, reference time, time correction, probe separation
        ReferenceTime, // and sound velocity
        TimeCorrection,
        Separation,
        Velocity,
        LevelFirst, // the scan's three level values
        LevelSecond,
        LevelThird,
        SampleStep,    // the step of the sample axis (its start is the path origin)
        DistanceLimit, // a path distance at or below which a point moves no further back
        ModeLow,       // the bounds and the step of a point's scan-mode value
        ModeHigh,
        ModeStep,
        DoubleMemberCount
    };

    ScanValuesRecord(hmi::param::Param* parent, const QString& name);
    ~ScanValuesRecord() override;

    // The record of a scan; Exception code 1 when the scan has none.
    static ScanValuesRecord* of(const ScanNode* scan);
    // The record of a scan, null without a scan or a record.
    static ScanValuesRecord* ofOrNull(const ScanNode* scan);
    // The record of a scan, made when it has none (a scan that was never completed).
    static ScanValuesRecord* attach(ScanNode* scan);
    // Computes the index geometry and the sound paths from the scan's laws, and the
    // timing members from the scan's settings, from now on.
    void followScan(ScanNode* scan);
    void dependencyChanged(hmi::param::Param* source) override;
    // The node that holds the scan's frame: the target of the scan's probe reference.
    // Throws what the reference throws when it names nothing; code 1 outside a scan.
    hmi::param::Param* referencedNode() const;

    hmi::param::IntLeaf& intMember(IntMember member) const { return *m_ints[size_t(member)]; }
    hmi::param::DoubleLeaf& doubleMember(DoubleMember member) const { return *m_doubles[size_t(member)]; }
    RecordTableParam<IndexGeometryRecord>& indexGeometry() const { return *m_indexGeometry; }
    // A second table read as doubles (the double at index 38 gives a point's y).
    RecordTableParam<double>& secondTable() const { return *m_secondTable; }
    // The scan's sound paths, one per record of the index geometry.
    RecordTableParam<PathPolyline>& pathList() const { return *m_pathList; }
    // The scan's optional node member; null when the scan has none.
    hmi::param::Param* optionalMember() const { return m_optionalMember.data(); }
    void setOptionalMember(hmi::param::Param* node) { m_optionalMember = node; }
    // The end of the sample axis: its start (the path origin) plus its width (the path step).
    double sampleEnd() const;

private:
    std::array<std::unique_ptr<hmi::param::IntLeaf>, IntMemberCount> m_ints;
    std::array<std::unique_ptr<hmi::param::DoubleLeaf>, DoubleMemberCount> m_doubles;
    std::unique_ptr<RecordTableParam<IndexGeometryRecord>> m_indexGeometry;
    std::unique_ptr<RecordTableParam<double>> m_secondTable;
    std::unique_ptr<RecordTableParam<PathPolyline>> m_pathList;
    QPointer<hmi::param::Param> m_optionalMember;
    // The scan's settings the timing members are computed from, in `TimingSource` order.
    QVector<QPointer<hmi::param::Param>> m_timingSources;
    // A pitch-catch scan's probe separation, which its depths are read through; none for a
    // pulse-echo scan.
    QPointer<hmi::param::Param> m_separationSource;
    // The timing last written: a notice of the scan that leaves it as it was leaves what
    // an owner set since.
    QVector<double> m_writtenTiming;

    void updateTiming();
};

extern template class RecordTableParam<IndexGeometryRecord>;
extern template class RecordTableParam<double>;
extern template class RecordTableParam<PathPolyline>;

} // namespace hmi::model
