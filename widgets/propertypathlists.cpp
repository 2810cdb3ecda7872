#include "widgets/propertypathlists.h"

#include "model/state/annotationcursornode.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/curvegroups.h"
#include "model/state/cursorvariants.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/view3dnode.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewnode.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "widgets/panelflagleaf.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <iterator>

namespace hmi::widgets {

using hmi::model::CursorNode;
using hmi::model::View3DMember;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char labelContext[] = "hmi::widgets::PropertyPaths";
#define VORLAN_LABEL(text) QT_TRANSLATE_NOOP("hmi::widgets::PropertyPaths", text)

struct FlagRow
{
    const char* name;
    const char* label;
    bool defaultValue;
};

// The view tab's groups: the view flag, the six groups of a 2D view, the three of a 3D view.
constexpr FlagRow viewFlags[] = {
    {"viewProperties", VORLAN_LABEL("View"), true},
    {"viewDisplay", VORLAN_LABEL("Display"), true},
    {"viewCursors", VORLAN_LABEL("Cursors"), false},
    {"viewLabels", VORLAN_LABEL("Labels"), true},
    {"viewModes", VORLAN_LABEL("Modes"), true},
    {"viewSelectors", VORLAN_LABEL("Selectors"), true},
    {"viewRange", VORLAN_LABEL("Range"), true},
    {"view3DScene", VORLAN_LABEL("Scene"), true},
    {"view3DBeams", VORLAN_LABEL("Beams"), true},
    {"view3DDimensions", VORLAN_LABEL("Dimensions"), true},
    {"viewCurves", VORLAN_LABEL("Curves"), true},
    {"viewSynchronisation", VORLAN_LABEL("Synchronisation"), true},
};
enum ViewFlag {
    ViewFlag0, Group1, Group2, Group3, Group4, Group5, Group6, Scene3D, Beams3D, Dimensions3D, Curves, Synchronisation
};

constexpr FlagRow cursorFlags[] = {
    {"cursorPosition", VORLAN_LABEL("Position"), true},
    {"cursorDetection", VORLAN_LABEL("Detection"), true},
    {"cursorDisplay", VORLAN_LABEL("Display"), true},
    {"cursorOppositeCorner", VORLAN_LABEL("Opposite corner"), true},
    {"cursorBoxFindings", VORLAN_LABEL("In the box"), true},
};
enum CursorFlag { CursorPosition, CursorDetection, CursorDisplay, CursorOppositeCorner, CursorBoxFindings };

#undef VORLAN_LABEL

// The file-bound entries that are no flag: leaves of the file's inspection settings.
constexpr char inspectionMode[] = "config/inspection/inspectionMode/@";
constexpr char encodedAxisReference[] = "config/inspection/encodedAxisReference/@";
constexpr char detectionMode[] = "config/inspection/annotationDetectionMode/@";
constexpr const char* aScanLimits[] = {
    "config/inspection/annotationMinDepth/@", "config/inspection/annotationMaxDepth/@",
    "config/inspection/annotationMinAmpl/@",  "config/inspection/annotationMaxAmpl/@",
    "config/inspection/annotationAmplAbsolute/@",
};
constexpr char gateAttenuation[] = "config/inspection/annotationdbAtt/@";

// The 2D type codes that show the detection mode, and those with the A-scan's group.
constexpr int detectionTypes[] = {0, 1, 4, 7, 8, 9, 14, 16, 30, 36};
constexpr int aScanTypes[] = {1, 30};

template <typename Container>
bool contains(const Container& codes, int code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// The list being built, with the marks of its conditional entries.
class ListBuilder
{
public:
    ListBuilder(const QString& fileId, QVector<bool>* conditional)
        : m_fileId(fileId)
        , m_conditional(conditional)
    {
    }

    QStringList paths;

    void registerFlags(const FlagRow* flags, int count)
    {
        for (int i = 0; i < count; ++i)
            registerPanelFlag(m_fileId, QLatin1String(flags[i].name),
                              QCoreApplication::translate(labelContext, flags[i].label), flags[i].defaultValue);
    }
    void flag(const FlagRow& row)
    {
        append(QLatin1String(hmi::model::FileNode::Names::secondListChild) + QLatin1Char('/')
               + QLatin1String(row.name));
    }
    void fileBound(const char* path, bool child) { append(child ? QLatin1Char('>') + QLatin1String(path) : QLatin1String(path)); }
    // A node of the file, through its display holder.
    void node(const Param* node, bool child)
    {
        const Param* shown = node;
        if (const auto* leaf = qobject_cast<const hmi::param::Leaf*>(node))
            shown = leaf->holder();
        const QString path = hmi::param::relativePathTo(shown, file());
        append(child ? QLatin1Char('>') + path : path);
    }
    void setFile(Param* file) { m_file = file; }
    Param* file() const { return m_file; }

private:
    void append(const QString& path)
    {
        paths << path;
        if (m_conditional)
            *m_conditional << false;
    }

    QString m_fileId;
    QVector<bool>* m_conditional;
    Param* m_file = nullptr;
};

// --- the view list ------------------------------------------------------------------------

// The children of a 2D view's settings by their number from 1, in creation order; the
// range ends' bounds are the ends' own and take no number.
QList<Param*> numberedSettings(const hmi::model::ViewSettingsNode& settings)
{
    const QList<const Param*> bounds{settings.lowBoundA.get(), settings.highBoundA.get(), settings.lowBoundB.get(),
                                     settings.highBoundB.get(), settings.lowBoundC.get(), settings.highBoundC.get(),
                                     settings.lowBoundD.get(), settings.highBoundD.get()};
    QList<Param*> numbered;
    for (Param* child : settings.children()) {
        if (!bounds.contains(child))
            numbered << child;
    }
    return numbered;
}

// An entry of a 2D view's groups: a settings child by number, the view's cursors, or the
// bounds the high range end is kept within.
enum class ViewPart : quint8 { Setting, FollowedCursor, SecondaryCursor, HighBounds };

struct GroupEntry
{
    ViewPart part;
    int number;
};

constexpr GroupEntry s(int number)
{
    return {ViewPart::Setting, number};
}

struct Group
{
    ViewFlag header;
    GroupEntry children[8];
    int count;
};

constexpr Group groups2D[] = {
    {Group1, {s(17), s(30), {ViewPart::HighBounds, 40}}, 3},
    {Group2, {s(22), s(29), {ViewPart::FollowedCursor, 2}, {ViewPart::SecondaryCursor, 3}}, 4},
    {Group3, {s(41), s(42), s(43), s(44), s(45)}, 5},
    {Group4, {s(11), s(24), s(18), s(19), s(20), s(14), s(28)}, 7},
    {Group5, {s(5), s(13), s(6), s(10)}, 4},
    {Group6, {s(26), s(27), s(33), s(31), s(16)}, 5},
};

struct Group3D
{
    ViewFlag header;
    View3DMember children[9];
    int count;
};

constexpr View3DMember top3D[] = {View3DMember::ViewType, View3DMember::DisplayMode, View3DMember::Scan};
constexpr Group3D groups3D[] = {
    {Scene3D,
     {View3DMember::Probe, View3DMember::ShowPart, View3DMember::CurvedPart, View3DMember::ShowWedge,
      View3DMember::ShowAxis, View3DMember::ShowElements, View3DMember::WireMode, View3DMember::ShowScanAxis,
      View3DMember::Profiles},
     9},
    {Beams3D,
     {View3DMember::Skips, View3DMember::ShowExitPoint, View3DMember::LawIndex, View3DMember::WindowMode,
      View3DMember::ShowScanArea, View3DMember::WindowEdges, View3DMember::BeamFan},
     7},
    {Dimensions3D, {View3DMember::ShowDim, View3DMember::DimensionValues, View3DMember::DimensionLabels}, 3},
};

// The A-scan's reference curves: each group's mode and activity in the scan, and the
// view's switch that shows the curve while its group asks for it.
void appendCurveGroups(ListBuilder& list, const hmi::model::ViewNode& view)
{
    const hmi::model::ScanNode* scan = view.scan();
    if (!scan)
        return;
    list.flag(viewFlags[Curves]);
    for (int group = 0; group < hmi::model::CurveGroupCount; ++group) {
        const auto curveGroup = hmi::model::CurveGroup(group);
        const hmi::model::CurveGroupLeaves leaves = hmi::model::curveGroupLeaves(*scan, curveGroup);
        if (leaves.mode)
            list.node(leaves.mode, true);
        if (leaves.active)
            list.node(leaves.active, true);
        const auto switchRow = hmi::model::curveGroupDisplaySwitch(curveGroup);
        if (const Param* display = hmi::model::viewRoleSetting<Param>(view.settings, switchRow))
            list.node(display, true);
    }
}

// The A-scan's own gate: the switch that looks for the synchronisation echo (the scan
// gate cursor shows its window while it is on), the switch that shows the synchronised
// trace, and the window's start, length and threshold.
constexpr hmi::model::ViewRoleDefinitions::Row synchronisationRows[] = {
    hmi::model::ViewRoleDefinitions::Synchronisation, hmi::model::ViewRoleDefinitions::Synchronised,
    hmi::model::ViewRoleDefinitions::SynchronisationStart, hmi::model::ViewRoleDefinitions::SynchronisationLength,
    hmi::model::ViewRoleDefinitions::SynchronisationThreshold};

void appendSynchronisation(ListBuilder& list, const hmi::model::ViewNode& view)
{
    list.flag(viewFlags[Synchronisation]);
    for (const auto row : synchronisationRows)
        if (const Param* setting = hmi::model::viewRoleSetting<Param>(view.settings, row))
            list.node(setting, true);
}

void appendView2D(ListBuilder& list, const hmi::model::ViewNode& view)
{
    const QList<Param*> settings = numberedSettings(view.settings);
    const auto setting = [&](int number) { return settings.at(number - 1); };
    const int type = view.viewType.value();
    list.node(setting(25), false);
    list.fileBound(inspectionMode, false);
    if (contains(detectionTypes, type))
        list.fileBound(detectionMode, false);
    if (contains(aScanTypes, type)) {
        list.fileBound(encodedAxisReference, false);
        list.node(setting(12), true);
        for (const char* limit : aScanLimits)
            list.fileBound(limit, true);
        appendCurveGroups(list, view);
        appendSynchronisation(list, view);
    }
    for (const Group& group : groups2D) {
        list.flag(viewFlags[group.header]);
        for (int i = 0; i < group.count; ++i) {
            const GroupEntry& entry = group.children[i];
            switch (entry.part) {
            case ViewPart::Setting:
                list.node(setting(entry.number), true);
                break;
            case ViewPart::FollowedCursor:
                list.node(&view.followedCursor, true);
                break;
            case ViewPart::SecondaryCursor:
                list.node(&view.secondaryCursor, true);
                break;
            case ViewPart::HighBounds:
                for (const Param* bound : {static_cast<const Param*>(view.settings.highBoundA.get()),
                                           static_cast<const Param*>(view.settings.highBoundB.get()),
                                           static_cast<const Param*>(view.settings.highBoundC.get()),
                                           static_cast<const Param*>(view.settings.highBoundD.get())})
                    list.node(bound, true);
                break;
            }
        }
    }
}

void appendView3D(ListBuilder& list, const hmi::model::View3DSettings& settings)
{
    for (View3DMember member : top3D)
        list.node(settings.member(member), false);
    for (const Group3D& group : groups3D) {
        list.flag(viewFlags[group.header]);
        for (int i = 0; i < group.count; ++i)
            list.node(settings.member(group.children[i]), true);
    }
}

hmi::model::FileWorkerNode* workerOf(Param* file)
{
    auto* node = dynamic_cast<hmi::model::FileNode*>(file);
    if (!node || !node->worker())
        throw Exception(QStringLiteral("%1 has no view state").arg(file->path()), 1);
    return node->worker();
}

// The file of that id; ParamNotFoundException when none is open.
Param* fileNamed(const QString& fileId)
{
    Param* files = hmi::model::FilesSection::instance();
    return files->child(fileId);
}

// --- the cursor list ----------------------------------------------------------------------

// What a block of a cursor kind lists, below the position group.
enum class Piece : quint8 {
    PointMember,   // a member of a point
    CountedPoint,  // the path index of a point while the scan counts records, else its step index
    Coordinate,    // the coordinate leaf of a point in the first or second style
    CursorMember,  // a member of a measuring cursor's node
    FileBound,     // a leaf of the file's inspection settings
    DetectionFlag, // the detection group's flag
    ScanValue,     // a member of the scan's values record
    BoxFigure,     // a figure of a box's last evaluation
    BoxMaximum,    // a member of the point where a box found its maximum
    Group,         // the group row of the cursor flag of that index
};

enum class PointPart : quint8 { PathIndex, StepIndex, UnitScaled };
enum class MeasuringPart : quint8 { ExtraFlag, GateDisplayMode, AbsoluteDetection, Tracking, ExtraReading };

// A piece is left out under its condition.
enum class Unless : quint8 { Always, StyleFiveOrCursorList, StyleFour };

struct PieceRow
{
    Piece piece;
    int index; // the point, the style (0 first, 1 second), the part or the record member
    Unless unless = Unless::Always;
};

constexpr PieceRow point(int index, PointPart part)
{
    return {Piece::PointMember, index * 4 + int(part)};
}
constexpr PieceRow measuring(MeasuringPart part)
{
    return {Piece::CursorMember, int(part)};
}

struct Block
{
    PieceRow pieces[15];
    int count;
};

// One point: where it lies in the scan and its two coordinates.
constexpr Block pointBlock = {
    {{Piece::CountedPoint, 0}, {Piece::Coordinate, 0}, {Piece::Coordinate, 1, Unless::StyleFour}}, 3};
// Two corners: their coordinates, and where the second lies for an annotation's box.
constexpr Block cornerBlock = {
    {{Piece::Coordinate, 0}, {Piece::Coordinate, 1}, {Piece::Coordinate, 2}, {Piece::Coordinate, 3},
     {Piece::CountedPoint, 1, Unless::StyleFiveOrCursorList}},
    5};
// A box: its first corner in the position group; its opposite corner and where the
// second point lies for an annotation's box in a group of their own, so that the two
// corners' rows of one name are told apart; then, grouped, what its last evaluation
// found: the amplitudes, the zone's area, and the law, sample and place on the view's two
// axes of its maximum.
constexpr Block boxBlock = {
    {{Piece::Coordinate, 0}, {Piece::Coordinate, 1}, {Piece::Group, CursorOppositeCorner}, {Piece::Coordinate, 6},
     {Piece::Coordinate, 7}, {Piece::CountedPoint, 1, Unless::StyleFiveOrCursorList}, {Piece::Group, CursorBoxFindings},
     {Piece::BoxFigure, 0}, {Piece::BoxFigure, 1}, {Piece::BoxFigure, 2}, {Piece::BoxFigure, 3},
     {Piece::BoxMaximum, int(PointPart::PathIndex)}, {Piece::BoxMaximum, int(PointPart::StepIndex)},
     {Piece::BoxFigure, 4}, {Piece::BoxFigure, 5}},
    15};
// A gate: its start and end, the display mode, its level, then its detection.
constexpr Block gateBlock = {{point(0, PointPart::StepIndex), point(1, PointPart::StepIndex),
                              measuring(MeasuringPart::GateDisplayMode), point(0, PointPart::UnitScaled),
                              {Piece::DetectionFlag, 0}, measuring(MeasuringPart::ExtraFlag),
                              measuring(MeasuringPart::AbsoluteDetection), measuring(MeasuringPart::Tracking),
                              {Piece::FileBound, 0}, measuring(MeasuringPart::ExtraReading)},
                             10};
// A curve: what the scan's values record gives it to follow.
constexpr Block curveBlock = {{{Piece::ScanValue, 0}, {Piece::ScanValue, 1}, {Piece::ScanValue, 2}}, 3};
constexpr Block noBlock = {{}, 0};

// The block of each cursor kind 0 to 15.
constexpr const Block* kindBlocks[] = {
    &noBlock,    &pointBlock, &pointBlock, &pointBlock,  &cornerBlock, &gateBlock,  &boxBlock,    &boxBlock,
    &noBlock,    &pointBlock, &pointBlock, &pointBlock,  &curveBlock,  &curveBlock, &curveBlock,  &gateBlock,
};
static_assert(std::size(kindBlocks) == 16);

// The cursor kinds that have no colour of their own: the curves and the linked crosshair.
constexpr int colourlessKinds[] = {11, 12, 13, 14};

constexpr hmi::model::ScanValuesRecord::IntMember countedRecords = hmi::model::ScanValuesRecord::RecordCount;

const Param* pointMember(const hmi::model::CursorMeasurements& point, PointPart part)
{
    switch (part) {
    case PointPart::PathIndex:
        return point.pathIndex;
    case PointPart::StepIndex:
        return point.stepIndex;
    case PointPart::UnitScaled:
        return point.unitScaledValue;
    }
    return nullptr;
}

const Param* measuringMember(const CursorNode& cursor, MeasuringPart part)
{
    if (part == MeasuringPart::ExtraFlag)
        return &cursor.extraFlag1;
    const auto* measuring = dynamic_cast<const hmi::model::ExtendedCursorNode*>(&cursor);
    if (!measuring)
        throw Exception(QStringLiteral("%1 is no measuring cursor").arg(cursor.path()), 1);
    switch (part) {
    case MeasuringPart::GateDisplayMode:
        return &measuring->gateDisplayMode;
    case MeasuringPart::AbsoluteDetection:
        return &measuring->absoluteDetection;
    case MeasuringPart::Tracking:
        return &measuring->tracking;
    case MeasuringPart::ExtraReading:
        return &measuring->extraReading;
    case MeasuringPart::ExtraFlag:
        break;
    }
    return nullptr;
}

// A box's figures, as its evaluation leaves them; a cursor of another node has none.
const Param* boxFigure(const CursorNode& cursor, int index)
{
    const auto* box = dynamic_cast<const hmi::model::AnnotationCursorNode*>(&cursor);
    if (!box)
        throw Exception(QStringLiteral("%1 is no box").arg(cursor.path()), 1);
    const Param* positions[] = {&box->evalPosition0, &box->evalPosition1, &box->evalPosition2};
    const Param* figures[] = {&box->evalAmplitude1,
                              &box->evalAmplitudeDb,
                              &box->minimumAmplitude,
                              &box->evalBoxValue,
                              positions[std::clamp(box->horizontalAxis.value(), 0, 2)],
                              positions[std::clamp(box->verticalAxis.value(), 0, 2)]};
    return figures[std::clamp(index, 0, int(std::size(figures)) - 1)];
}

const Param* scanValue(const hmi::model::ScanValuesRecord& values, int index)
{
    using Record = hmi::model::ScanValuesRecord;
    switch (index) {
    case 0:
        return &values.intMember(Record::StepCount);
    case 1:
        return &values.doubleMember(Record::PathStep);
    default:
        return &values.doubleMember(Record::WidthBound);
    }
}

struct CursorContext
{
    const CursorNode* cursor;
    const hmi::model::ScanNode* scan;
    bool inCursorList;
};

bool dropped(const CursorContext& context, Unless unless)
{
    const int first = context.cursor->styles.first.kind();
    const int second = context.cursor->styles.second.kind();
    switch (unless) {
    case Unless::Always:
        return false;
    case Unless::StyleFiveOrCursorList:
        return first == 5 || second == 5 || context.inCursorList;
    case Unless::StyleFour:
        return first == 4 || second == 4;
    }
    return false;
}

const hmi::model::CursorMeasurements& pointAt(const CursorNode& cursor, int index)
{
    if (index < 0 || index >= cursor.points->elementCount())
        throw Exception(QStringLiteral("%1 has no point %2").arg(cursor.path()).arg(index), 1);
    return *cursor.points->element(index);
}

void appendCoordinate(ListBuilder& list, const CursorContext& context, int pointIndex, int style)
{
    const hmi::model::StyleHandle& handle = style == 0 ? context.cursor->styles.first : context.cursor->styles.second;
    const int kind = handle.kind();
    if (kind < 0 || kind > 8) {
        logCritical(QStringLiteral("The cursor %1 has a style of kind %2").arg(context.cursor->objectName()).arg(kind));
        return;
    }
    auto& point = const_cast<hmi::model::CursorMeasurements&>(pointAt(*context.cursor, pointIndex));
    // The plain style has no coordinate leaf.
    if (const Param* coordinate = handle.coordinateLeafOf(&point))
        list.node(coordinate, true);
}

void appendKindBlock(ListBuilder& list, const CursorContext& context, int kind)
{
    if (kind < 0 || kind >= int(std::size(kindBlocks)))
        return;
    const Block& block = *kindBlocks[kind];
    for (int i = 0; i < block.count; ++i) {
        const PieceRow& row = block.pieces[i];
        if (dropped(context, row.unless))
            continue;
        switch (row.piece) {
        case Piece::PointMember:
            list.node(pointMember(pointAt(*context.cursor, row.index / 4), PointPart(row.index % 4)), true);
            break;
        case Piece::CountedPoint: {
            const bool counts = hmi::model::ScanValuesRecord::of(context.scan)->intMember(countedRecords).value() != 0;
            list.node(pointMember(pointAt(*context.cursor, row.index),
                                  counts ? PointPart::PathIndex : PointPart::StepIndex),
                      true);
            break;
        }
        case Piece::Coordinate:
            // Two coordinates per point: the first and the second style's.
            appendCoordinate(list, context, row.index / 2, row.index % 2);
            break;
        case Piece::CursorMember:
            list.node(measuringMember(*context.cursor, MeasuringPart(row.index)), true);
            break;
        case Piece::FileBound:
            list.fileBound(gateAttenuation, true);
            break;
        case Piece::DetectionFlag:
            list.flag(cursorFlags[CursorDetection]);
            break;
        case Piece::ScanValue:
            list.node(scanValue(*hmi::model::ScanValuesRecord::of(context.scan), row.index), true);
            break;
        case Piece::BoxFigure:
            list.node(boxFigure(*context.cursor, row.index), true);
            break;
        case Piece::Group:
            list.flag(cursorFlags[row.index]);
            break;
        case Piece::BoxMaximum: {
            auto* cursor = const_cast<CursorNode*>(context.cursor);
            list.node(pointMember(*cursor->firstMeasurementNode(), PointPart(row.index)), true);
            break;
        }
        }
    }
}

void logFailure(const char* text, const QString& message)
{
    logWarning(QCoreApplication::translate(labelContext, text) + message);
}

} // namespace

QStringList buildViewPropertyPaths(QString fileId, QString viewId, QVector<bool>* conditional)
{
    ListBuilder list(fileId, conditional);
    list.registerFlags(viewFlags, int(std::size(viewFlags)));
    ParamSysLocker locker;
    try {
        list.flag(viewFlags[ViewFlag0]);
        if (viewId.isEmpty())
            return list.paths;
        list.setFile(fileNamed(fileId));
        Param* item = workerOf(list.file())->itemsC->child(viewId);
        auto* view = dynamic_cast<hmi::model::ViewItemNode*>(item);
        const int viewClass = view ? view->nodeKind() : 0;
        if (viewClass == 1)
            appendView2D(list, *static_cast<hmi::model::ViewNode*>(view));
        else if (viewClass == 2)
            appendView3D(list, static_cast<hmi::model::View3DNode*>(view)->settings);
    } catch (const Exception& error) {
        logFailure(QT_TRANSLATE_NOOP("hmi::widgets::PropertyPaths", "The view's properties are incomplete: "),
                   error.message());
    }
    return list.paths;
}

QStringList buildCursorPropertyPaths(QString fileId, QString cursorId, QVector<bool>* conditional)
{
    ListBuilder list(fileId, conditional);
    list.registerFlags(cursorFlags, int(std::size(cursorFlags)));
    ParamSysLocker locker;
    try {
        list.setFile(fileNamed(fileId));
        hmi::model::FileWorkerNode* worker = workerOf(list.file());
        auto* cursor = dynamic_cast<CursorNode*>(worker->itemByName(cursorId));
        if (!cursor)
            throw Exception(QStringLiteral("%1 is no cursor").arg(cursorId), 1);
        list.node(&cursor->secondaryTextLeaf, false);
        list.node(&cursor->kind, false);
        const int kind = cursor->kindValue();
        if (!contains(colourlessKinds, kind))
            list.node(&cursor->color, false);
        list.flag(cursorFlags[CursorPosition]);
        const hmi::model::ViewNode* view = cursor->view();
        if (view && view->scan()) {
            const CursorContext context{cursor, view->scan(), cursor->parentParam() == worker->itemsA};
            appendKindBlock(list, context, kind);
        }
        list.flag(cursorFlags[CursorDisplay]);
    } catch (const Exception& error) {
        logFailure(QT_TRANSLATE_NOOP("hmi::widgets::PropertyPaths", "The cursor's properties are incomplete: "),
                   error.message());
    } catch (const std::exception&) {
        logError(QCoreApplication::translate(labelContext, "The cursor's properties could not be listed."));
    }
    return list.paths;
}

} // namespace hmi::widgets
