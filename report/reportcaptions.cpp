// The small texts of the report's per-view tables: a view's caption, the titles and names
// of its measurement columns, and the leaf that holds a measured value. The choices by
// view kind, source group and quantity are tables, one row per code.

#include "report/reportgenerator.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "report/reporttexts.h"

#include <QCoreApplication>

#include <array>
#include <typeinfo>

namespace hmi::report {

using hmi::model::CursorMeasurements;
using hmi::model::CursorNode;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The captions share the context of the configuration-details tables.
constexpr char captionContext[] = "ReportTables";
constexpr const char* captionFormats[] = {
    QT_TRANSLATE_NOOP("ReportTables", "True geometry (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "A-scan (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "B-scan (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Thickness B-scan (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "C-scan (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Top view (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "End view (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Merged top view (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Merged C-scan (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Line trace (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Focal laws (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "Depth section (scan %1)"),
    QT_TRANSLATE_NOOP("ReportTables", "View (scan %1)"),
};
enum CaptionFormat : int8_t {
    TrueGeometry,
    AScan,
    BScan,
    ThicknessBScan,
    CScan,
    TopView,
    EndView,
    MergedTopView,
    MergedCScan,
    LineTrace,
    FocalLaws,
    DepthSection,
    OtherView,
    CaptionFormatCount
};
static_assert(std::size(captionFormats) == CaptionFormatCount, "one format per caption");

// The caption of each view type code, by the view families: the images over the scan
// axis, the plan and top views, the end views, the traces and depth sections, the views
// in the beams' geometry; codes without a view class of their own take the plain one.
constexpr std::array<int8_t, 42> captionOfKind = {
    TrueGeometry, AScan,     BScan,         OtherView,    ThicknessBScan, ThicknessBScan, ThicknessBScan, // 0-6
    CScan,        BScan,     TrueGeometry,  OtherView,    OtherView,      OtherView,      OtherView,      // 7-13
    TopView,      OtherView, EndView,       FocalLaws,    LineTrace,      CScan,          EndView,        // 14-20
    TopView,      BScan,     LineTrace,     ThicknessBScan, CScan,        BScan,          DepthSection,   // 21-27
    TopView,      EndView,   AScan,         DepthSection, OtherView,      OtherView,      OtherView,      // 28-34
    OtherView,    MergedCScan, MergedTopView, OtherView,  OtherView,      CScan,          MergedTopView,  // 35-41
};
// The focal-law frame of a scan whose data follow the sound paths is drawn in the beams'
// true geometry and titled so.
constexpr int focalLawFrameKind = 17;

// Between the entry's number and the caption; never translated.
constexpr char captionNumberSeparator[] = ". ";
// What a title or name is where no table row serves; never translated.
constexpr char measurementDefault[] = "?";
constexpr char referenceOpening[] = " (";
constexpr char referenceClosing[] = ")";

constexpr char measurementContext[] = "ReportGenerator";
constexpr const char* groupTitles[] = {
    QT_TRANSLATE_NOOP("ReportGenerator", "first corner"),
    QT_TRANSLATE_NOOP("ReportGenerator", " corner 1"),
    QT_TRANSLATE_NOOP("ReportGenerator", "second corner"),
    QT_TRANSLATE_NOOP("ReportGenerator", " corner 2"),
    QT_TRANSLATE_NOOP("ReportGenerator", " gate"),
    QT_TRANSLATE_NOOP("ReportGenerator", " second gate"),
};

// How a group's line title is made (long / short):
enum class TitleForm : int8_t {
    // the referenced cursor, separator, title A / the cursor, title B
    ReferenceWithTitles,
    // the cursor, a title, in both
    OwnWithTitle,
    // the referenced cursor (the cursor) / the cursor
    ReferenceAndOwn,
    // the group has no title of its own
    None
};
struct GroupRow
{
    // The point the group reads (-1: a measurement record).
    int8_t point;
    TitleForm form;
    // The titles of the form: long and short, indexes into groupTitles.
    int8_t longTitle;
    int8_t shortTitle;
};
constexpr int firstRecordGroup = 5;
constexpr int secondRecordGroup = 6;
constexpr GroupRow groupRows[] = {
    {0, TitleForm::ReferenceAndOwn, -1, -1},  // 0: the cursor's point
    {0, TitleForm::ReferenceWithTitles, 0, 1}, // 1: a box's first corner
    {2, TitleForm::None, -1, -1},              // 2
    {1, TitleForm::None, -1, -1},              // 3
    {3, TitleForm::ReferenceWithTitles, 2, 3}, // 4: a box's second corner
    {-1, TitleForm::OwnWithTitle, 4, 4},       // 5: the gate's record
    {-1, TitleForm::OwnWithTitle, 5, 5},       // 6: the second record
};

constexpr const char* quantityNames[] = {
    QT_TRANSLATE_NOOP("ReportGenerator", "Cursor"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Index"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Depth"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Amplitude"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Angle"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Sound path"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Step"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Frame index"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scan position"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Index position"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Path"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Sample"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Scaled value"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Mode value"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Leg"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Part depth"),
    QT_TRANSLATE_NOOP("ReportGenerator", "Extent"),
};
constexpr int quantityCount = int(std::size(quantityNames));
// The amplitude of a measurement record is the gate's.
constexpr int amplitudeQuantity = 4;
constexpr char recordAmplitudeName[] = QT_TRANSLATE_NOOP("ReportGenerator", "Gate amplitude");

// Which member of a point or record a quantity reads.
enum class Member : int8_t {
    None,
    PositionX,
    PositionY,
    PositionZ,
    Amplitude,
    BeamAngle,
    PathDistance,
    StepIndex,
    XIndex,
    FramePositionX,
    FramePositionY,
    PathIndex,
    LinearIndex,
    ScaledValue,
    ModeValue,
    // Only on a scan whose data follow the sound paths, and only on one whose do not.
    LegTextOnPathScan,
    DepthOffPathScan
};
constexpr Member quantityMembers[] = {
    Member::None,          Member::PositionX,    Member::PositionY,         Member::PositionZ,
    Member::Amplitude,     Member::BeamAngle,    Member::PathDistance,      Member::StepIndex,
    Member::XIndex,        Member::FramePositionX, Member::FramePositionY,  Member::PathIndex,
    Member::LinearIndex,   Member::ScaledValue,  Member::ModeValue,         Member::LegTextOnPathScan,
    Member::DepthOffPathScan,
};
static_assert(std::size(quantityMembers) == 17, "quantities 0 to 16 name a member; 17 is composed");

Param* memberLeaf(CursorMeasurements& point, Member member)
{
    switch (member) {
    case Member::PositionX:
    case Member::PositionY:
    case Member::PositionZ:
        return point.scanPoint ? point.scanPoint->source(int(member) - int(Member::PositionX)) : nullptr;
    case Member::Amplitude:
        return point.sizingAmplitude;
    case Member::BeamAngle:
        return point.beamAngle;
    case Member::PathDistance:
        return point.pathDistance;
    case Member::StepIndex:
        return point.stepIndex;
    case Member::XIndex:
        return point.xIndex;
    case Member::FramePositionX:
        return point.frameX;
    case Member::FramePositionY:
        return point.frameY;
    case Member::PathIndex:
        return point.pathIndex;
    case Member::LinearIndex:
        return point.linearIndex;
    case Member::ScaledValue:
        return point.unitScaledValue;
    case Member::ModeValue:
        return point.scanModeValue;
    case Member::LegTextOnPathScan:
        return point.scanFlag() ? point.legText : nullptr;
    case Member::DepthOffPathScan:
        return point.scanFlag() ? nullptr : point.partDepth;
    case Member::None:
        break;
    }
    return nullptr;
}

} // namespace

int indexOfQuantity(const QList<MeasurementDescriptor>& descriptors, const MeasurementDescriptor& descriptor)
{
    for (int i = 0; i < descriptors.size(); ++i) {
        if (descriptors.at(i).quantity == descriptor.quantity)
            return i;
    }
    return -1;
}

QString ReportGenerator::viewCaption(const ViewEntry& entry) const
{
    ParamSysLocker locker;
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw hmi::Exception(QStringLiteral("no files section"), 2);
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(m_fileId));
    hmi::model::FileWorkerNode* worker = file ? file->worker() : nullptr;
    if (!worker)
        throw hmi::Exception(QStringLiteral("file %1 has no view list").arg(m_fileId), 2);
    auto& view = dynamic_cast<hmi::model::ViewNode&>(*worker->itemsC->child(entry.viewName));
    hmi::model::ScanNode* scan = view.scan();
    if (!scan || entry.kind < 0 || entry.kind >= int(captionOfKind.size()))
        return QString();
    const hmi::model::ScanEntry* scanEntry = scan->entry();
    const Param* list = scanEntry ? scanEntry->parentParam() : nullptr;
    const int number = list ? int(list->children().indexOf(const_cast<hmi::model::ScanEntry*>(scanEntry))) + 1 : 1;
    int format = captionOfKind[size_t(entry.kind)];
    if (entry.kind == focalLawFrameKind && view.scanFlag())
        format = TrueGeometry;
    QString caption = QCoreApplication::translate(captionContext, captionFormats[format]).arg(number, 0, 10);
    if (entry.number > 0)
        caption.prepend(QString::number(entry.number) + QLatin1String(captionNumberSeparator));
    return caption;
}

QString ReportGenerator::measurementGroupTitle(const MeasurementDescriptor& descriptor, const CursorNode& cursor,
                                               bool longForm)
{
    if (descriptor.group < 0 || descriptor.group >= int(std::size(groupRows)))
        return QLatin1String(measurementDefault);
    const GroupRow& row = groupRows[descriptor.group];
    QString own;
    QString reference;
    {
        ParamSysLocker locker;
        own = reportCursorName(cursor);
        reference = cursor.secondaryText();
    }
    const auto title = [](int index) { return QCoreApplication::translate(measurementContext, groupTitles[index]); };
    switch (row.form) {
    case TitleForm::ReferenceWithTitles:
        return longForm ? reference + reportText(CaptionSeparator) + title(row.longTitle) : own + title(row.shortTitle);
    case TitleForm::OwnWithTitle:
        return own + title(row.longTitle);
    case TitleForm::ReferenceAndOwn:
        return longForm ? reference + QLatin1String(referenceOpening) + own + QLatin1String(referenceClosing) : own;
    case TitleForm::None:
        break;
    }
    return QLatin1String(measurementDefault);
}

QString ReportGenerator::measurementName(const MeasurementDescriptor& descriptor)
{
    if (descriptor.quantity < 0 || descriptor.quantity >= quantityCount)
        return QLatin1String(measurementDefault);
    if (descriptor.quantity == amplitudeQuantity
        && (descriptor.group == firstRecordGroup || descriptor.group == secondRecordGroup))
        return QCoreApplication::translate(measurementContext, recordAmplitudeName);
    return QCoreApplication::translate(measurementContext, quantityNames[descriptor.quantity]);
}

Param* ReportGenerator::measurementLeaf(const MeasurementDescriptor& descriptor, CursorNode& cursor)
{
    if (descriptor.group < 0 || descriptor.group >= int(std::size(groupRows)) || descriptor.quantity < 0
        || descriptor.quantity >= int(std::size(quantityMembers)))
        return nullptr;
    ParamSysLocker locker;
    CursorMeasurements* source = nullptr;
    const GroupRow& row = groupRows[descriptor.group];
    if (row.point >= 0) {
        const QList<Param*> points = cursor.points->children();
        if (row.point < points.size())
            source = dynamic_cast<CursorMeasurements*>(points.at(row.point));
    } else if (cursor.measurementEnabled.value()) {
        if (descriptor.group == firstRecordGroup)
            source = cursor.firstMeasurementNode();
        else if (auto* extended = dynamic_cast<hmi::model::ExtendedCursorNode*>(&cursor))
            source = &extended->measurementB;
    }
    return source ? memberLeaf(*source, quantityMembers[descriptor.quantity]) : nullptr;
}

} // namespace hmi::report
