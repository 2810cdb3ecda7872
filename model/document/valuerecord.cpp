#include "model/document/valuerecord.h"

#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/tofddepthsource.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/numeric.h"

#include <QCoreApplication>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The scan of that name in the open file of that name; the lookups throw when either is missing.
ScanNode* recordScanOf(const QString& fileId, const QString& scanId)
{
    Param* file = FilesSection::instance()->child(fileId);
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
    m_kind = NoSource;
    m_source.reset();
}

void ValueRecord::setSource(const QSharedPointer<ValueSource>& source)
{
    if (m_source)
        qWarning("A value record's source is replaced");
    reset();
    m_source = source;
}

void ValueRecord::setSource(ValueSource* source)
{
    setSource(QSharedPointer<ValueSource>(source));
}

void ValueRecord::setSegment(const Vector2& p1, const Vector2& p2)
{
    setSource(new SegmentValueSource(p1, p2));
    m_kind = SegmentKind;
}

void ValueRecord::setScanSource(const QString& fileId, const QString& scanId, bool flag)
{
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

ValueRecordPtr makeValueRecord()
{
    return ValueRecordPtr::create();
}

ValueRecordPtr cloneValueRecord(const ValueRecordPtr& other)
{
    ValueRecordPtr record = makeValueRecord();
    record->assign(*other);
    return record;
}

void releaseValueSourcePtr(ValueRecordPtr& record)
{
    record.reset();
}

void makeFileValueSource2(const ValueRecordPtr& record, const QString& fileId, const QString& scanId, bool flag)
{
    ParamSysLocker locker;
    ScanValuesRecord* values = ScanValuesRecord::of(recordScanOf(fileId, scanId));
    if (values->intMember(ScanValuesRecord::Kind).value() == 3) {
        record->setSegment(Vector2(0.0, values->doubleMember(ScanValuesRecord::LineStart).value()),
                           Vector2(1.0, values->doubleMember(ScanValuesRecord::LineEnd).value()));
        return;
    }
    record->setScanSource(fileId, scanId, flag);
}

} // namespace hmi::model
