/*
 * Gives value records the source they evaluate through: a segment, a scan's depths, a beam in a
 * part, or a depth scale for rulers. makeFileValueSource2 finds the scan by its file and scan
 * names and chooses among the setters by the scan's values and state. The setters build the new
 * source first and pass it to setSource, which drops the old source and clears the kind, so each
 * setter writes its kind last. Records copied from one another share one source, but replacing it
 * in one does not touch the others.
 */
#include "model/document/valuerecord.h"

#include "model/config/pathgeometrynode.h"
#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannodecommon.h"
#include "model/config/tofddepthsource.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/partvaluesource.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/numeric.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The scan of that name in the open file of that name; the lookups throw when either is missing.
ScanNode* recordScanOf(const QString& fileId, const QString& scanId)
{
    Param* file = FilesSection::instance()->child(fileId);
    // The cast turns away a child that is no file node, and the second test a file without a
    // configuration, before the scan list is reached through it.
    auto* fileNode = dynamic_cast<FileNode*>(file);
    if (!fileNode || !fileNode->config())
        throw Exception(QCoreApplication::translate("hmi::model::ValueRecord", "%1 is no open file").arg(fileId),
                        WrongTypeError);
    ScanNode* scan = scanOf(fileNode->config()->scans()->child(scanId));
    if (!scan)
        throw Exception(QCoreApplication::translate("hmi::model::ValueRecord", "%1 of %2 is no scan").arg(scanId, fileId),
                        WrongTypeError);
    return scan;
}

} // namespace

DepthScaleSource::DepthScaleSource(const QSharedPointer<const TofdDepthSource>& depth, double displayFactor)
    : m_depth(depth)
    , m_factor(displayFactor)
{
}

double DepthScaleSource::valueAt(double position) const
{
    return m_factor * m_depth->depthAt(position);
}

double DepthScaleSource::valueAt2(double depth) const
{
    // Undoes the factor before asking the source: with a factor of 1/25.4, a displayed depth of 1
    // is looked up as 25.4. The factor must not be 0.
    return m_depth->positionOfDepth(depth / m_factor);
}

double DepthScaleSource::valueAt3(double position) const
{
    // The source's rate is per unit of time; a unit of position is a sample period of it.
    return m_factor * m_depth->depthRateAt(position) * m_depth->samplePeriod();
}

bool DepthScaleSource::equals(const ValueSource* other) const
{
    const auto* scale = dynamic_cast<const DepthScaleSource*>(other);
    // Depth sources are compared by content, not by address, so two scales built separately from
    // the same scan are equal. A null or a source of another class fails the cast and compares
    // unequal.
    return scale && fuzzyEqual(m_factor, scale->m_factor, ValueRecord::epsilon) && m_depth->equals(scale->m_depth.data());
}

bool SegmentValueSource::equals(const ValueSource* other) const
{
    const auto* segment = dynamic_cast<const SegmentValueSource*>(other);
    return segment && m_segment.equals(&segment->m_segment);
}

void ValueRecord::assign(const ValueRecord& other)
{
    m_value = other.m_value;
    m_flag = other.m_flag;
    m_kind = other.m_kind;
    // Copied directly and not through setSource, so no warning is given when a source is
    // overwritten here.
    m_source = other.m_source;
}

bool ValueRecord::operator==(const ValueRecord& other) const
{
    return m_kind == other.m_kind && m_flag == other.m_flag && fuzzyEqual(m_value, other.m_value, epsilon)
        && sameSource(other.m_source.data());
}

bool ValueRecord::sameSource(const ValueSource* other) const
{
    if (!m_source)
        return !other;
    return other && m_source->equals(other);
}

void ValueRecord::reset()
{
    // Only the kind and the source go; the value and the flag survive a reset.
    m_kind = NoSource;
    m_source.reset();
}

void ValueRecord::setSource(const QSharedPointer<ValueSource>& source)
{
    if (m_source)
        qWarning("A value record's source is replaced");
    // This also sets the kind to NoSource, so a caller has to set its kind after this call; one
    // set before would be lost.
    reset();
    m_source = source;
}

void ValueRecord::setSource(ValueSource* source)
{
    // The record takes ownership: the source must come from new and must not belong to another
    // shared pointer.
    setSource(QSharedPointer<ValueSource>(source));
}

void ValueRecord::setSegment(const Vector2& p1, const Vector2& p2)
{
    setSource(new SegmentValueSource(p1, p2));
    m_kind = SegmentKind;
}

void ValueRecord::setScanSource(const QString& fileId, const QString& scanId, bool flag)
{
    // Held over the lookup and all six reads. makeFileValueSource2 already holds a locker when it
    // calls here, so the lockers nest.
    ParamSysLocker locker;
    ScanValuesRecord* values = ScanValuesRecord::of(recordScanOf(fileId, scanId));
    auto member = [values](ScanValuesRecord::DoubleMember m) { return values->doubleMember(m).value(); };
    // Built before the old source goes: a source that cannot be built leaves the record as it was.
    QSharedPointer<ValueSource> source(new TofdDepthSource(
        member(ScanValuesRecord::SamplePeriod), member(ScanValuesRecord::TimeOffset),
        member(ScanValuesRecord::ReferenceTime), member(ScanValuesRecord::TimeCorrection),
        member(ScanValuesRecord::Separation), member(ScanValuesRecord::Velocity), flag));
    setSource(source);
    m_kind = ScanKind;
}

void ValueRecord::setPartSource(double valueA, double valueB, const QString& fileId, const QString& scanId, int index)
{
    ParamSysLocker locker;
    ScanNode* scan = recordScanOf(fileId, scanId);
    // The static cast is enough because recordScanOf has just checked the same child with a
    // dynamic cast, under the same locker.
    const auto* file = static_cast<FileNode*>(FilesSection::instance()->child(fileId));
    PartNode* part = file->config()->part();
    WedgeContactGeometry* geometry = pathGeometryOf(*scan);
    const PathRecord laws = geometry ? geometry->record() : PathRecord();
    // A scan without geometry has an empty record and fails here just like an index out of range;
    // with three laws, 0 to 2 pass.
    if (!part || !laws || index < 0 || index >= laws->laws.size())
        throw Exception(QCoreApplication::translate("hmi::model::ValueRecord", "%1 of %2 has no beam %3")
                            .arg(scanId, fileId)
                            .arg(index),
                        NotFoundError);
    const double beamAngle = laws->laws[index].sides[1].refractedAngle;
    ScanValuesRecord* values = ScanValuesRecord::of(scan);
    double first = values->doubleMember(ScanValuesRecord::PathOrigin).value();
    double last = values->doubleMember(ScanValuesRecord::PathStep).value();
    // Start and width go in as stored and are adjusted in place, so the source must be built after
    // this call.
    adjustScanRange(first, last, scan->mode().value(), scan->velocity().value(),
                    values->intMember(ScanValuesRecord::StepCount).value());
    // Built before the old source goes: a source that cannot be built leaves the record as it was.
    QSharedPointer<ValueSource> source(new PartValueSource(part->thickness()->value(), part->radius()->value(),
                                                           beamAngle, first, last, valueA, valueB));
    setSource(source);
    m_kind = PartKind;
}

const PartValueSource* ValueRecord::partSource() const
{
    // The pointer is borrowed: it is good only while the record or another holder keeps the
    // source.
    return isPart() ? dynamic_cast<const PartValueSource*>(m_source.data()) : nullptr;
}

double ValueRecord::partSourceValue1() const
{
    const PartValueSource* part = partSource();
    return part ? part->wallThickness() : 0.0;
}

double ValueRecord::partSourceValue2() const
{
    const PartValueSource* part = partSource();
    return part ? part->outerRadius() : 0.0;
}

double ValueRecord::partSourceValue3() const
{
    const PartValueSource* part = partSource();
    return part ? part->beamAngle() : 0.0;
}

QVector<double> ValueRecord::sourceList(const QVector<double>& depths) const
{
    const PartValueSource* part = partSource();
    return part ? part->list(depths) : depths;
}

ValueRecordPtr makeValueRecord()
{
    return ValueRecordPtr::create();
}

ValueRecordPtr cloneValueRecord(const ValueRecordPtr& other)
{
    ValueRecordPtr record = makeValueRecord();
    // Dereferenced without a test, so the handle to clone must not be null.
    record->assign(*other);
    return record;
}

void releaseValueSourcePtr(ValueRecordPtr& record)
{
    // Resets the handle, not the record: calling the record's own reset would take the source from
    // every other holder of it.
    record.reset();
}

void makeFileValueSource2(const ValueRecordPtr& record, const QString& fileId, const QString& scanId, bool flag)
{
    ParamSysLocker locker;
    ScanNode* scan = recordScanOf(fileId, scanId);
    ScanValuesRecord* values = ScanValuesRecord::of(scan);
    if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
        // A line from 10 to 30 answers 20 at the fraction 0.5, and 0.5 back for 20.
        record->setSegment(Vector2(0.0, values->doubleMember(ScanValuesRecord::LineStart).value()),
                           Vector2(1.0, values->doubleMember(ScanValuesRecord::LineEnd).value()));
        return;
    }
    // A scan in a pipe's cross-section reads its depths through the wall along its current
    // beam, once that beam is computed.
    const auto* common = dynamic_cast<const ScanNodeCommon*>(scan);
    if (common && scan->isFlaggedKind0or1() && scan->partValueIs1or2()) {
        const WedgeContactGeometry* geometry = pathGeometryOf(*scan);
        const bool computed = geometry && geometry->status().code == focal::Success;
        const PathRecord laws = computed ? geometry->record() : PathRecord();
        const int beam = common->rangeA.first.value();
        // setPartSource throws for a beam that is not there; testing first lets such a scan fall
        // through to its scan source instead.
        if (laws && beam >= 0 && beam < laws->laws.size()) {
            record->setPartSource(0.0, 0.0, fileId, scanId, beam);
            return;
        }
    }
    record->setScanSource(fileId, scanId, flag);
}

ValueRecordPtr makePairDepthScale(const ValueRecordPtr& scanRecord, double displayFactor)
{
    // The negated comparison also refuses a factor that is not a number, since any comparison with
    // NaN is false; infinity would pass it and needs the second test.
    if (!scanRecord || !scanRecord->isScan() || !(displayFactor > 0.0) || !std::isfinite(displayFactor))
        return nullptr;
    // The scale shares this depth source, so it goes on working unchanged after the scan record
    // gets another source or is dropped.
    const auto depth = qSharedPointerDynamicCast<const TofdDepthSource>(scanRecord->source());
    if (!depth || !(depth->halfSeparation() > 0.0))
        return nullptr;
    ValueRecordPtr scale = makeValueRecord();
    // The kind stays NoSource although a source is set: isEmpty and isScan both answer false, and
    // a scale passed in as the scan record gives null.
    scale->setSource(new DepthScaleSource(depth, displayFactor));
    return scale;
}

} // namespace hmi::model
