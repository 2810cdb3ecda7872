#pragma once
// A shared value record of the views and cursors: a value, a flag, a kind and an
// optional value source (0 segment, 1 scan, 2 part, 3 none). Views and cursors attach
// the source of what they work with and evaluate through the record:
//
//     ValueRecordPtr record = makeValueRecord();
//     record->setSegment(Vector2(0, 1), Vector2(1, 3));
//     const double y = record->valueAt(0.5);           // 0.0 without a source
//
// Copies of a record share its source; handles may be copied and dropped from any
// thread, the fields are not locked.

#include "model/document/valuesource.h"

#include "base/linesegment2d.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace hmi::model {

class PartValueSource;
class TofdDepthSource;

// A segment as a value source: y over x, x over y, the slope.
class SegmentValueSource : public ValueSource
{
public:
    SegmentValueSource(const Vector2& p1, const Vector2& p2)
        : m_segment(p1, p2)
    {
    }
    double valueAt(double x) const override { return m_segment.valueAt(x); }
    double valueAt2(double x) const override { return m_segment.inverseAt(x); }
    double valueAt3(double x) const override { return m_segment.derivativeAt(x); }
    bool equals(const ValueSource* other) const override;
    const LineSegment2D& segment() const { return m_segment; }

private:
    LineSegment2D m_segment;
};

// A scan's depth source read as a scale, as the rulers read their records: a position
// along the trace (0 its first sample, 1 its last) to the depth there, a depth back to its
// position, and the depth's change per unit of position; depths times a display factor.
// Before the lateral wave the depth is 0 and so is its change: the whole stretch reads 0,
// and 0 maps back to the lateral wave's position.
class DepthScaleSource : public ValueSource
{
public:
    // The depth source must be there and the factor a positive number.
    DepthScaleSource(const QSharedPointer<const TofdDepthSource>& depth, double displayFactor);
    double valueAt(double position) const override;
    double valueAt2(double depth) const override;
    double valueAt3(double position) const override;
    bool equals(const ValueSource* other) const override;

private:
    QSharedPointer<const TofdDepthSource> m_depth;
    double m_factor;
};

class ValueRecord
{
public:
    enum Kind { SegmentKind = 0, ScanKind = 1, PartKind = 2, NoSource = 3 };
    // Values this close compare equal.
    static constexpr double epsilon = 1e-9;

    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    int kind() const { return m_kind; }
    const QSharedPointer<ValueSource>& source() const { return m_source; }

    // Value, flag and kind of other, and other's source shared.
    void assign(const ValueRecord& other);
    bool operator==(const ValueRecord& other) const;
    bool operator!=(const ValueRecord& other) const { return !(*this == other); }
    // Without a source: whether other is null too; else the source's equals.
    bool sameSource(const ValueSource* other) const;

    double valueAt(double x) const { return m_source ? m_source->valueAt(x) : 0.0; }
    double valueAt2(double x) const { return m_source ? m_source->valueAt2(x) : 0.0; }
    double valueAt3(double x) const { return m_source ? m_source->valueAt3(x) : 0.0; }

    bool isEmpty() const { return !m_source; }
    bool isScan() const { return m_source && m_kind == ScanKind; }
    bool isPart() const { return m_source && m_kind == PartKind; }
    void reset();
    // Replacing a source warns once; a null source leaves the record without one.
    void setSource(ValueSource* source);
    void setSource(const QSharedPointer<ValueSource>& source);
    void setSegment(const Vector2& p1, const Vector2& p2);
    // The scan source of the scan named scanId in the open file fileId, from the six
    // values of the scan's values record. ParamNotFoundException when either is missing
    // (the record keeps its source); Exception code 1 for a node that is no scan.
    void setScanSource(const QString& fileId, const QString& scanId, bool flag);
    // The part source of beam `index` of the scan scanId in the open file fileId: the
    // file's part (wall thickness, outer radius), the beam's refracted angle in the scan's
    // computed laws, the scan's sample axis (start and width, adjusted by the scan's type,
    // velocity and sample count: adjustScanRange) and the two values given. ParamSysLocker held; the lookups' exceptions as for
    // setScanSource, Exception code 2 for a beam the scan has not computed, and the
    // record keeps its source in every case.
    void setPartSource(double valueA, double valueB, const QString& fileId, const QString& scanId, int index);
    // The part source's wall thickness, outer radius and beam angle; 0.0 without a part
    // source.
    double partSourceValue1() const;
    double partSourceValue2() const;
    double partSourceValue3() const;
    // The part source's unfolded sound paths of the depths; the depths as given without
    // a part source.
    QVector<double> sourceList(const QVector<double>& depths) const;

private:
    const PartValueSource* partSource() const;

    double m_value = 0.0;
    bool m_flag = false;
    int m_kind = NoSource;
    QSharedPointer<ValueSource> m_source;
};

using ValueRecordPtr = QSharedPointer<ValueRecord>;

ValueRecordPtr makeValueRecord();
ValueRecordPtr cloneValueRecord(const ValueRecordPtr& other);
// Drops the handle; the last one deletes the record and releases its source.
void releaseValueSourcePtr(ValueRecordPtr& record);

// The source of a file's scan for its views and cursors: for a line scan (values-record
// kind 3) the segment from (0, start) to (1, end), mapping a fraction of the line to a
// value and back; for a scan in a pipe's cross-section (its flag node set, on a curved
// part) the part source of its current beam once the beam is computed; for any other scan
// its scan source. The flag goes to the scan source.
void makeFileValueSource2(const ValueRecordPtr& record, const QString& fileId, const QString& scanId, bool flag);

// A record of the depth scale of a scan record's depth source (DepthScaleSource), for a
// ruler (a record of none of the named kinds: NoSource with a source); null when the
// record holds no scan source, when that source's pair has no separation (a pulse-echo
// scan, whose depths are its sound paths, linear in the trace) or when the factor is no
// positive number.
ValueRecordPtr makePairDepthScale(const ValueRecordPtr& scanRecord, double displayFactor);

} // namespace hmi::model
