/*
 * Builds the lists of parameter paths for the panel's tabs and for single probes, wedges and
 * scans. A builder registers its flags in the file's option list, then turns constant row tables
 * into strings, in which a leading > marks a row below a group. Rows hold a path from the file
 * node, an index into a flag table, or a child name that is completed with the node at hand. A
 * builder given a conditional vector also appends one bool per path, telling whether its node may
 * be absent. Row tables refer to flags by position, so a row table and its flag table have to be
 * changed together.
 */
#include "widgets/panelpathlists.h"

#include "base/exception.h"
#include "model/config/encodersetupnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/param.h"
#include "param/paramsys.h"
#include "widgets/panelflagleaf.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The translation context of the flags' labels.
constexpr char labelContext[] = "hmi::widgets::PanelPaths";

// A Top row enters the list as a bare path, a Child row with > in front. Children follow the top
// row they belong to, so the order of a table is also its grouping.
enum class Level : quint8 { Top, Child };
// File-bound and fixed entries are used as they stand (paths from the file node; the
// file-bound ones name what only an open file has); node-derived ones complete the
// builder's node template with the node and the row's text, in one pass.
enum class Form : quint8 { FileBound, Fixed, NodeDerived, Flag };

// One row of a list, kept as constants until a builder makes a string of it. The form decides
// which member counts: a flag's row has a null text and an index, the other forms have a text and
// -1. Test the form before reading either.
struct PathRow
{
    Level level;
    Form form;
    // The path, the node's child for a node-derived row; the index in the builder's
    // flags for a flag's row.
    const char* text;
    // Position in the flag table that is handed to appendRows along with the rows. It is not
    // checked against the table's length.
    int flag;
    // Names a node only some configurations have.
    bool conditional;
};

// Makes a group row. It is unconditional, so a group of the geometry tab stays unmarked even when
// the probe it stands for may be absent.
constexpr PathRow flag(int index)
{
    return {Level::Top, Form::Flag, nullptr, index, false};
}
// Without a form the row is FileBound; the report, limits and inspection tables rely on that, as
// do the config rows of the probe, wedge and scan tables. FileBound and Fixed produce the same
// string.
constexpr PathRow top(const char* text, Form form = Form::FileBound)
{
    return {Level::Top, form, text, -1, false};
}
constexpr PathRow child(const char* text, Form form = Form::FileBound)
{
    return {Level::Child, form, text, -1, false};
}
constexpr PathRow fixedTop(const char* text)
{
    return top(text, Form::Fixed);
}
constexpr PathRow fixedChild(const char* text)
{
    return child(text, Form::Fixed);
}
constexpr PathRow nodeTop(const char* text)
{
    return top(text, Form::NodeDerived);
}
constexpr PathRow nodeChild(const char* text)
{
    return child(text, Form::NodeDerived);
}
// Works on its own copy, so it can wrap any of the makers above: the row comes back with just the
// mark set. The mark leaves the path as it is and only shows up in a builder's conditional vector.
constexpr PathRow conditionalRow(PathRow row)
{
    row.conditional = true;
    return row;
}

// The name is at once the element's name in the option list, the last step of its path and the end
// of its settings key. It has to be unique across the tables here: on a second use
// registerPanelFlag keeps the first flag and its label, and two groups would share one state. A
// renamed flag no longer finds its stored value. Probes of one file share their flags too, since
// the names do not depend on the probe.
struct FlagRow
{
    const char* name;
    const char* label;
    // Counts only while the settings hold nothing under the flag's name.
    bool defaultValue;
};

// A view of a table that owns nothing, so the table has to outlive it; the tables below have
// static storage. It lets one function take tables of different lengths.
template <typename T>
struct Span
{
    const T* first = nullptr;
    int count = 0;
    // Left implicit so that a table can be passed by its bare name. The length is deduced from the
    // array type, 7 for inspectionHeadRows, so a new row needs no count to be updated.
    template <int N>
    constexpr Span(const T (&rows)[N])
        : first(rows)
        , count(N)
    {
    }
    // Stays empty: a loop over it does not run, since begin and end are both null.
    constexpr Span() = default;
    const T* begin() const { return first; }
    const T* end() const { return first + count; }
};

// What a builder completes its node-derived rows with: template.arg(node, row text).
struct NodeCompletion
{
    // Takes the node as %1 and the row's text as %2.
    QString nodeTemplate;
    // A whole path from the file for nodeChildTemplate, but a single name for wedgeChildTemplate,
    // which spells out the steps before it.
    QString node;
};

// The tables hold source texts; QT_TRANSLATE_NOOP only marks them for extraction, and the look-up
// happens here. The context written in the tables has to equal labelContext, or no translation is
// found and the source text is shown. A flag keeps the label it was created with, so a later
// change of language does not reach flags that already exist.
QString translatedLabel(const char* label)
{
    return QCoreApplication::translate(labelContext, label);
}

// Runs before the paths are put together, so that the flags of an open file exist by the time a
// list names them. A repeated call for the same file creates nothing new.
void registerFlags(const QString& fileId, Span<FlagRow> flags)
{
    for (const FlagRow& row : flags)
        registerPanelFlag(fileId, QLatin1String(row.name), translatedLabel(row.label), row.defaultValue);
}

// Gives the name of the option list, a slash and the flag's name, without the trailing @ that the
// value leaves carry.
QString flagPath(const FlagRow& row)
{
    return QLatin1String(hmi::model::FileNode::Names::secondListChild) + QLatin1Char('/') + QLatin1String(row.name);
}

// Adds one string per row and, if conditional is given, one bool, so that a path and its mark have
// the same index. The flags have to be the table the rows were written for. With nodeChildTemplate
// and the node config/probes/P1, nodeChild("frequency") becomes >config/probes/P1/frequency/@. The
// default completion is meant for tables without node-derived rows.
void appendRows(QStringList& paths, QVector<bool>* conditional, Span<PathRow> rows, Span<FlagRow> flags,
                const NodeCompletion& completion = NodeCompletion())
{
    for (const PathRow& row : rows) {
        QString path;
        switch (row.form) {
        case Form::Flag:
            path = flagPath(flags.first[row.flag]);
            break;
        case Form::NodeDerived:
            // One pass: a node name that holds a placeholder stays as it is.
            path = completion.nodeTemplate.arg(completion.node, QLatin1String(row.text));
            break;
        case Form::FileBound:
        case Form::Fixed:
            path = QLatin1String(row.text);
            break;
        }
        // The mark is put before the finished path, after any template has been filled in, so it
        // stands at the very start of the string whatever the form.
        paths << (row.level == Level::Child ? QLatin1Char('>') + path : path);
        if (conditional)
            *conditional << row.conditional;
    }
}

// Adds a list that another builder has finished. Its strings carry their > marks already and are
// taken as they are. The second list needs one entry per string, or the marks of all rows added
// later would be shifted.
void appendList(QStringList& paths, QVector<bool>* conditional, const QStringList& list,
                const QVector<bool>& listConditional)
{
    paths += list;
    if (conditional)
        *conditional += listConditional;
}

// The path of node from its file's node; a name the path language cannot hold is
// replaced, so that the path names nothing rather than another node.
QString pathFromFile(const Param* node, const Param* file)
{
    // The walk goes from the node upwards, and prepending turns the names into path order. The
    // file's own name is left out, because the paths start below it.
    QStringList names;
    for (const Param* current = node; current && current != file; current = current->parentParam())
        names.prepend(pathlists::isPathSafeName(current->objectName()) ? current->objectName()
                                                                       : QLatin1String(pathlists::unresolvableName));
    // If each name can be used, relativePathTo supplies the path. Otherwise the names collected
    // here are joined with the replacement in place: a probe called a/b below config/probes yields
    // config/probes/ followed by the replacement name, and not a step to a and then to b.
    if (!names.contains(QLatin1String(pathlists::unresolvableName)))
        return relativePathTo(node, file);
    return names.join(QLatin1Char('/'));
}

// For templates that need a single name instead of a path. It makes the same replacement as
// pathFromFile does for each step.
QString safeName(const QString& name)
{
    return pathlists::isPathSafeName(name) ? name : QLatin1String(pathlists::unresolvableName);
}


// The tables. Texts of labels are translated in labelContext on use. Value leaves are
// addressed through "@", their display holder where they have one.

// Report options, also inside the inspection tab.
constexpr FlagRow reportFlags[] = {
    {"reportAnnotation", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Annotations"), false},
    {"reportDefinition", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Definition"), false},
};
// Of the three groups the middle one is headed by a value row, inspectionName, so no flag belongs
// to it. The inspection tab takes over all 24 rows as one block.
constexpr PathRow reportRows[] = {
    flag(0),
    child("config/inspection/annotationMinDepth/@"),
    child("config/inspection/annotationMaxDepth/@"),
    child("config/inspection/annotationDetectionMode/@"),
    child("config/inspection/annotationMinAmpl/@"),
    child("config/inspection/annotationMaxAmpl/@"),
    child("config/inspection/annotationAmplAbsolute/@"),
    child("config/inspection/annotationdbAtt/@"),
    child("config/inspection/annotationDbInverted/@"),
    fixedTop("config/inspection/inspectionName/@"),
    fixedChild("config/inspection/infoText1/@"),
    fixedChild("config/inspection/infoText2/@"),
    fixedChild("config/inspection/infoText3/@"),
    fixedChild("config/inspection/infoText4/@"),
    fixedChild("config/inspection/infoText5/@"),
    fixedChild("config/inspection/infoText6/@"),
    fixedChild("config/inspection/inspectionMode/@"),
    fixedChild("config/inspection/encodedAxisReference/@"),
    fixedChild("config/inspection/bondingRatioReference/@"),
    fixedChild("config/inspection/annotationFlagA/@"),
    fixedChild("config/inspection/annotationFlagB/@"),
    fixedChild("config/inspection/listedValue/@"),
    flag(1),
    child("config/inspection/definitionCode/@"),
};

// Indexes are local to each pair of tables: flag(0) of extraRows means inspectionLimits even
// inside the inspection tab, because the rows become strings with their own flags before the lists
// are joined.
constexpr FlagRow extraFlags[] = {
    {"inspectionLimits", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Limits"), false},
};
constexpr PathRow extraRows[] = {
    flag(0),
    child("config/inspection/firstScanLimit/@"),
    child("config/inspection/secondScanLimit/@"),
    child("config/inspection/count/@"),
};

constexpr FlagRow inspectionFlags[] = {
    {"inspectionDevice", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Device"), true},
    {"inspectionScanValues", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Scan values"), false},
    {"inspectionSpans", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Spans"), false},
};
// Kept apart from the tail rows because the limits and report lists go between the two. Both
// halves use inspectionFlags: index 0 here, 1 and 2 in the tail.
constexpr PathRow inspectionHeadRows[] = {
    flag(0),
    child("config/inspection/deviceDefinition/@"),
    child("config/inspection/optionDefinition/@"),
    child("config/inspection/optionActive/@"),
    child("config/inspection/selectionCode/@"),
    child("config/inspection/selectionDetail/@"),
    child("config/deviceCode/@"),
};
constexpr PathRow inspectionTailRows[] = {
    flag(1),
    child("config/inspection/scanValue/@"),
    child("config/inspection/encoderCode/@"),
    child("config/inspection/scanSpan/@"),
    child("config/inspection/combinedSpan/@"),
    flag(2),
    child("config/inspection/spanValue/@"),
    child("config/inspection/encoderSpan/@"),
    child("config/inspection/indexSpan/@"),
    child("config/inspection/acquisitionCode/@"),
};

// The label the probe and wedge lists' first flags share.
constexpr char identificationLabel[] = QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Identification");
// This label and the next one serve the probe's and the wedge's flags alike. Equal labels do no
// harm, since flags are told apart by name.
constexpr char settingsLabel[] = QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Settings");
constexpr char detailsLabel[] = QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Geometry");
// The label of the encoder's index axis and of the scan's counts.
constexpr char countsLabel[] = QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Steps and counts");

// The last flag heads just the conditional rows, features #1 to #7. Feature #0 is listed under
// partShape.
constexpr FlagRow partFlags[] = {
    {"partMaterial", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Material"), true},
    {"partIdentification", identificationLabel, true},
    {"partShape", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Shape"), true},
    {"partFeatures", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Features"), false},
};
// Features beyond the first exist only where the part has them.
constexpr PathRow partRows[] = {
    flag(0),
    fixedChild("config/part/material/@"),
    fixedChild("config/part/longitudinalVelocity/@"),
    fixedChild("config/part/shearVelocity/@"),
    fixedChild("config/part/partValue1/@"),
    fixedChild("config/part/partValue2/@"),
    fixedChild("config/part/partValue3/@"),
    flag(1),
    fixedChild("config/part/partText1/@"),
    fixedChild("config/part/partText2/@"),
    fixedChild("config/part/partText3/@"),
    fixedChild("config/part/partText4/@"),
    fixedChild("config/part/partText5/@"),
    fixedChild("config/part/partText6/@"),
    fixedChild("config/part/partText7/@"),
    fixedChild("config/part/partText8/@"),
    flag(2),
    fixedChild("config/part/shape/@"),
    fixedChild("config/part/shapeOption/@"),
    fixedChild("config/part/diameter/@"),
    fixedChild("config/part/radius/@"),
    fixedChild("config/part/thickness/@"),
    fixedChild("config/part/geometry/@"),
    fixedChild("config/part/display/@"),
    fixedChild("config/part/features"),
    fixedChild("config/part/features/#0"),
    fixedChild("config/part/features/#0/kind/@"),
    fixedChild("config/part/features/#0/side/@"),
    fixedChild("config/hasData/@"),
    fixedChild("config/productId/@"),
    fixedChild("config/validationMode/@"),
    fixedChild("config/configurationKind/@"),
    fixedChild("config/referenceAScans"),
    fixedChild("config/productProperties"),
    fixedChild("config/transforms"),
    fixedChild("config/inspectionFlag/@"),
    fixedChild("config/deviceCode/@"),
    flag(3),
    conditionalRow(fixedChild("config/part/features/#1/kind/@")),
    conditionalRow(fixedChild("config/part/features/#1/side/@")),
    conditionalRow(fixedChild("config/part/features/#2/kind/@")),
    conditionalRow(fixedChild("config/part/features/#2/side/@")),
    conditionalRow(fixedChild("config/part/features/#3/kind/@")),
    conditionalRow(fixedChild("config/part/features/#3/side/@")),
    conditionalRow(fixedChild("config/part/features/#4/kind/@")),
    conditionalRow(fixedChild("config/part/features/#4/side/@")),
    conditionalRow(fixedChild("config/part/features/#5/kind/@")),
    conditionalRow(fixedChild("config/part/features/#5/side/@")),
    conditionalRow(fixedChild("config/part/features/#6/kind/@")),
    conditionalRow(fixedChild("config/part/features/#6/side/@")),
    conditionalRow(fixedChild("config/part/features/#7/kind/@")),
    conditionalRow(fixedChild("config/part/features/#7/side/@")),
};

// The geometry of the first six probes, one group each, then the part's.
constexpr int geometryItemCount = 6;
// Filled with the index from 0, which gives probeGeometry0 to probeGeometry5. The digit also keeps
// these names apart from probeGeometry, the flag in a single probe's list.
constexpr char geometryItemFlagName[] = "probeGeometry%1";
// Translated with the placeholder still in it, as the look-up needs the exact source text; the
// number goes in afterwards. A translation therefore has to keep the %1.
constexpr char geometryItemFlagLabel[] = QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Probe %1");
// The flag(0) in geometryIndexRows does not mean this entry: for that row the builder looks at the
// form alone and makes the flag's name from the probe index. Only geometryFixedRows uses the index
// to reach geometryPart.
constexpr FlagRow geometryFlags[] = {
    {"geometryPart", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Part"), true},
};
// "%1" is the index; the flag row is the index's flag. Probes beyond the first exist
// only where the file has them.
constexpr PathRow geometryIndexRows[] = {
    flag(0),
    conditionalRow(fixedChild("config/probes/#%1/pitchPrimary/@")),
    conditionalRow(fixedChild("config/probes/#%1/elementSizePrimary/@")),
    conditionalRow(fixedChild("config/probes/#%1/elementCountPrimary/@")),
    conditionalRow(fixedChild("config/probes/#%1/elementOffset/@")),
    conditionalRow(fixedChild("config/probes/#%1/probeWidth/@")),
    conditionalRow(fixedChild("config/probes/#%1/probeLength/@")),
};
constexpr PathRow geometryFixedRows[] = {
    flag(0),
    fixedChild("config/part/geometry"),
    fixedChild("config/part/display"),
    fixedChild("config/part/thickness/@"),
};

// The mode whose extra entry the encoder list shows.
constexpr int encoderModeWithOrigin = 2;
constexpr FlagRow encoderFlags[] = {
    {"encoderSetup", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Encoder"), true},
    {"encoderScanAxis", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Scan axis"), true},
    {"encoderIndexAxis", countsLabel, true},
};
// Ends in the middle of the encoderSetup group. The mode row and the first tail row are children
// that carry this group on until flag(1) opens the next, so a top row added at the end here would
// take them over.
constexpr PathRow encoderHeadRows[] = {
    flag(0),
    fixedChild("config/encoder/label/@"),
    fixedChild("config/encoder/mode/@"),
    fixedChild("config/encoder/frameCount/@"),
    fixedChild("config/encoder/offsetX/@"),
    fixedChild("config/encoder/offsetY/@"),
    fixedChild("config/encoder/rotation/@"),
    fixedChild("config/encoder/auxiliaryFlag/@"),
};
// Not marked conditional: outside its mode the row is left out of the list altogether.
constexpr PathRow encoderModeRows[] = {
    fixedChild("config/encoder/unencodedValue/@"),
};
constexpr PathRow encoderTailRows[] = {
    fixedChild("config/encoder/unencodedOption/@"),
    flag(1),
    fixedChild("config/encoder/scanAxis/source/@"),
    fixedChild("config/encoder/scanAxis/resolution/@"),
    fixedChild("config/encoder/scanAxis/start/@"),
    fixedChild("config/encoder/scanAxis/step/@"),
    fixedChild("config/encoder/scanAxis/length/@"),
    fixedChild("config/encoder/scanAxis/count/@"),
    fixedChild("config/encoder/scanAxis/end/@"),
    fixedChild("config/encoder/scanAxis/origin/@"),
    fixedChild("config/encoder/scanAxis/gridMode/@"),
    fixedChild("config/encoder/scanAxis/margin/@"),
    flag(2),
    fixedChild("config/encoder/indexAxis/source/@"),
    fixedChild("config/encoder/indexAxis/resolution/@"),
    fixedChild("config/encoder/indexAxis/start/@"),
    fixedChild("config/encoder/indexAxis/step/@"),
    fixedChild("config/encoder/indexAxis/length/@"),
    fixedChild("config/encoder/indexAxis/count/@"),
    fixedChild("config/encoder/indexAxis/end/@"),
    fixedChild("config/encoder/indexAxis/origin/@"),
    fixedChild("config/encoder/indexAxis/gridMode/@"),
    fixedChild("config/encoder/indexAxis/margin/@"),
    fixedChild("config/encoder/indexAxis/preset/@"),
    fixedChild("config/encoder/indexAxis/lowerBound/@"),
};

constexpr FlagRow fileOptionFlags[] = {
    {"fileState", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "File"), false},
};
// Rows without config/ in front name children of the file node itself, since that is where the
// paths begin.
constexpr PathRow fileOptionRows[] = {
    flag(0),
    fixedChild("modified/@"),
    fixedChild("unsaved/@"),
    fixedChild("unsavedSummary/@"),
    fixedChild("acquisitionTime/@"),
    fixedChild("acquisitionHost/@"),
    fixedChild("writerHost/@"),
    fixedChild("loading/@"),
    fixedChild("config/productId/@"),
};

constexpr FlagRow firstFileFlags[] = {
    {"workerState", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Acquisition"), false},
    {"system", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "System"), true},
    {"position", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Position"), false},
    {"checks", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Checks"), false},
};
// Lists may repeat each other's nodes, as config/productId does here; only the flag names have to
// differ between tables.
constexpr PathRow firstFileRows[] = {
    flag(0),
    fixedChild("worker/runState/@"),
    fixedChild("worker/bindingEnabled/@"),
    fixedChild("worker/deviceStamp/@"),
    fixedChild("worker/scanStamp/@"),
    fixedChild("worker/runStamp/@"),
    flag(1),
    fixedChild("config/deviceCode/@"),
    fixedChild("config/productId/@"),
    fixedChild("config/hasData/@"),
    fixedChild("config/validationMode/@"),
    flag(2),
    fixedChild("worker/position/axis0Position/@"),
    fixedChild("worker/position/axis1Position/@"),
    fixedChild("worker/position/axis0SnappedPosition/@"),
    fixedChild("worker/position/axis1SnappedPosition/@"),
    fixedChild("worker/position/positionTransform"),
    flag(3),
    fixedChild("checks/configurationHolds/@"),
    fixedChild("checks/encoderLength/@"),
    fixedChild("checks/scanReferenceValues/@"),
    fixedChild("checks/scanMinimum/@"),
    fixedChild("checks/scanTolerances/@"),
};

// The probe's members by name; the template puts the probe's path before them.
constexpr FlagRow probeFlags[] = {
    {"probeIdentification", identificationLabel, true},
    {"probeSettings", settingsLabel, true},
    {"probeGeometry", detailsLabel, false},
};
// Mixes two kinds of text. The top rows are full paths from the file and are the same for each
// probe, while the node rows are bare child names that get the probe's path and the closing @ from
// the template, so neither is written here. The last row is a top row again and thus stands
// outside the probeGeometry group.
constexpr PathRow probeRows[] = {
    top("config/validationMode/@"),
    top("config/configurationKind/@"),
    top("config/inspection/probeRangeLow/@"),
    nodeTop("usageKind"),
    flag(0),
    nodeChild("infoText1"),
    nodeChild("infoText2"),
    nodeChild("infoText3"),
    flag(1),
    nodeChild("frequency"),
    nodeChild("pulseWidthMode"),
    nodeChild("pulseWidth"),
    nodeChild("assignedSlot"),
    flag(2),
    nodeChild("wedgeOption"),
    nodeChild("wedgeState"),
    nodeChild("wedgeValue"),
    nodeChild("auxiliaryLength"),
    nodeChild("elementOffset"),
    nodeChild("elementCountPrimary"),
    nodeChild("pitchPrimary"),
    nodeChild("elementSizePrimary"),
    nodeChild("edgeMarginPrimary"),
    nodeChild("elementCountSecondary"),
    nodeChild("pitchSecondary"),
    nodeChild("elementSizeSecondary"),
    nodeChild("edgeMarginSecondary"),
    nodeChild("conventionalMode"),
    top("config/inspection/probeRangeHigh/@"),
};

// The probe's wedge: the first of its wedge list; "%1" the probe, "%2" the wedge's child.
constexpr char wedgeChildTemplate[] = "config/probes/%1/wedges/#0/%2/@";
constexpr FlagRow wedgeFlags[] = {
    {"wedgeIdentification", identificationLabel, true},
    {"wedgeSettings", settingsLabel, true},
    {"wedgeGeometry", detailsLabel, false},
};
// For a probe named P1, width turns into >config/probes/P1/wedges/#0/width/@. The #0 picks the
// wedge by position, so its name plays no part.
constexpr PathRow wedgeRows[] = {
    top("config/validationMode/@"),
    nodeTop("wedgeEnabled"),
    flag(0),
    nodeChild("identText1"),
    nodeChild("identText2"),
    nodeChild("identText3"),
    flag(1),
    nodeChild("width"),
    nodeChild("length"),
    nodeChild("height"),
    nodeChild("elementHeight"),
    nodeChild("roofAngle"),
    flag(2),
    nodeChild("velocity"),
    nodeChild("waveMode"),
    nodeChild("criticalAngleL"),
    nodeChild("criticalAngleS"),
    nodeChild("contactShape"),
    nodeChild("wedgeAngle"),
    nodeChild("refractedAngle"),
    nodeChild("contactDiameter"),
    nodeChild("contactRadius"),
    nodeChild("primaryOffset"),
    nodeChild("secondaryOffset"),
    top("config/configurationKind/@"),
};

// A child of the probe or the scan (through "@", its display holder): "%1" the node's
// path, "%2" the child's name.
constexpr char nodeChildTemplate[] = "%1/%2/@";
// Addressed by position from scanRows, 0 for scanChannels up to 13 for scanWedge. Append new flags
// at the end, or renumber the rows: an entry put in the middle would silently move the later
// groups under the wrong headings.
constexpr FlagRow scanFlags[] = {
    {"scanChannels", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Channels"), true},
    {"scanMode", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Mode"), true},
    {"scanSecondProbe", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Second probe"), false},
    {"scanAcquisition", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Acquisition"), true},
    {"scanExtent", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Extent"), true},
    {"scanRange", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Range"), false},
    {"scanLimits", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Limits"), false},
    {"scanPoints", countsLabel, false},
    {"scanElements", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Elements"), true},
    {"scanPaths", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Paths"), false},
    {"scanRates", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Rates"), false},
    {"scanSwitches", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Switches"), false},
    {"scanAlternative", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Alternative"), false},
    {"scanWedge", QT_TRANSLATE_NOOP("hmi::widgets::PanelPaths", "Wedge"), false},
};
// The top rows scanSettings and sampleMode near the end close the scanWedge group. The node rows
// after them come under those two rows and no longer under a flag, so their order matters as much
// as that of the flags.
constexpr PathRow scanRows[] = {
    top("config/validationMode/@"),
    top("config/configurationKind/@"),
    nodeTop("probeRef"),
    flag(0),
    nodeChild("channelBase"),
    nodeChild("channelStep"),
    flag(1),
    nodeChild("modeFlag"),
    flag(2),
    nodeChild("secondProbeRef"),
    flag(3),
    nodeChild("rateIndex"),
    nodeChild("samplingRate"),
    nodeChild("averaging"),
    nodeChild("scanModeSetting"),
    nodeChild("rectification"),
    nodeChild("filterMode"),
    nodeChild("selectorSetting"),
    nodeChild("velocitySelector"),
    nodeChild("velocity"),
    nodeChild("referenceLevel"),
    flag(4),
    nodeChild("extentEnd"),
    nodeChild("extentLength"),
    nodeChild("extentOffset"),
    nodeChild("extentText"),
    nodeChild("nearExtent"),
    nodeChild("farExtent"),
    nodeChild("extentMargin"),
    nodeChild("extentSpan"),
    flag(5),
    nodeChild("rangeStart"),
    nodeChild("range"),
    nodeChild("rangeEnd"),
    nodeChild("delayValue"),
    nodeChild("delayBase"),
    flag(6),
    nodeChild("lowerLimit"),
    nodeChild("upperValue"),
    nodeChild("upperValueMode"),
    nodeChild("scaleFactor"),
    flag(7),
    nodeChild("pointCount"),
    nodeChild("automaticFactor"),
    nodeChild("countSetting"),
    nodeChild("effectiveCount"),
    nodeChild("samplePoints"),
    flag(8),
    nodeChild("firstElement"),
    nodeChild("lastElement"),
    nodeChild("elementRange"),
    flag(9),
    nodeChild("pathEnd"),
    nodeChild("pathRange"),
    nodeChild("pathTotal"),
    nodeChild("displayOffset"),
    nodeChild("sampleTotal"),
    nodeChild("pointDensity"),
    nodeChild("secondFirstElement"),
    nodeChild("secondLastElement"),
    nodeChild("secondElementRange"),
    nodeChild("elementSpan"),
    nodeChild("lawCount"),
    nodeChild("frameSize"),
    nodeChild("timeOffset"),
    nodeChild("alignedEnd"),
    nodeChild("alignedLength"),
    // A sectorial scan's beam angles; other scans have none of them.
    nodeChild("beamStart"),
    nodeChild("beamEnd"),
    nodeChild("beamStep"),
    nodeChild("cycleTime"),
    flag(10),
    nodeChild("pathTime"),
    nodeChild("maximumRate"),
    nodeChild("rateMode"),
    nodeChild("ratePair"),
    nodeChild("rateBase"),
    nodeChild("pulseRate"),
    nodeChild("ratioSquared"),
    nodeChild("rateRatio"),
    nodeChild("roundedReciprocal"),
    flag(11),
    nodeChild("totalTime"),
    nodeChild("levelFlag"),
    nodeChild("switchFlag"),
    nodeChild("switchValue"),
    nodeChild("displayFlag"),
    nodeChild("tableFlag"),
    nodeChild("linkFlag"),
    nodeChild("subFlag"),
    nodeChild("groupFlag"),
    flag(12),
    nodeChild("alternativeSelected"),
    flag(13),
    nodeChild("wedgeModeFlag"),
    nodeChild("probeWedgeOption"),
    top("config/inspection/scanSettings"),
    nodeChild("boundChild"),
    nodeChild("flagBound"),
    nodeChild("scanBound"),
    nodeChild("channelShift"),
    top("config/inspection/sampleMode/@"),
    nodeChild("mode"),
    nodeChild("flagLeaf"),
    nodeChild("listIndex"),
};

} // namespace

namespace pathlists {

// Tells whether a name can stand as one step of a path. A slash is refused anywhere, since a/b
// would be read as two steps. For # and @ only the first character counts: #2 is refused, B#2
// passes.
bool isPathSafeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // The path language reads these as row numbers, holders and the end of a walk.
    return !name.startsWith(QLatin1Char('#')) && !name.startsWith(QLatin1Char('@'))
           && name != QLatin1String(hmi::param::currentNodeMarker);
}

} // namespace pathlists

QStringList reportOptionPaths(const QString& fileId)
{
    return reportOptionPaths(fileId, nullptr);
}

// Used for the report options alone and as a block of the inspection tab. The conditional vector
// may be null. If given, it is appended to and not cleared, so start with an empty one if its
// indexes are to match the returned list. The same goes for the builders below.
QStringList reportOptionPaths(const QString& fileId, QVector<bool>* conditional)
{
    registerFlags(fileId, reportFlags);
    QStringList paths;
    appendRows(paths, conditional, reportRows, reportFlags);
    return paths;
}

// None of its rows is conditional, so a given vector gains four false entries.
QStringList buildInspectionExtraPaths(const QString& fileId, QVector<bool>* conditional)
{
    registerFlags(fileId, extraFlags);
    QStringList paths;
    appendRows(paths, conditional, extraRows, extraFlags);
    return paths;
}

// Joins four blocks in display order: head, limits, report and tail, 7 + 4 + 24 + 10 = 45 rows.
// The report block therefore starts at index 11 and the tail at 35. The inner blocks come from
// their own builders, which register their flags as well.
QStringList buildInspectionTabPaths(const QString& fileId, QVector<bool>* conditional)
{
    registerFlags(fileId, inspectionFlags);
    // The inner lists are built before the head is appended. Handing them conditional directly
    // would put their marks ahead of the head's, out of step with the paths.
    QVector<bool> reportConditional;
    QVector<bool> extraConditional;
    const QStringList report = reportOptionPaths(fileId, &reportConditional);
    const QStringList extra = buildInspectionExtraPaths(fileId, &extraConditional);
    QStringList paths;
    appendRows(paths, conditional, inspectionHeadRows, inspectionFlags);
    appendList(paths, conditional, extra, extraConditional);
    appendList(paths, conditional, report, reportConditional);
    appendRows(paths, conditional, inspectionTailRows, inspectionFlags);
    return paths;
}

// Keeps the tree lock for the whole build. registerPanelFlag takes it again further down, so the
// builders depend on the lock being able to nest within a thread.
QStringList buildPartTabPaths(const QString& fileId, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    registerFlags(fileId, partFlags);
    QStringList paths;
    appendRows(paths, conditional, partRows, partFlags);
    return paths;
}

// Lists six probes whatever the file holds: 6 times 7 rows, then 4 for the part, 46 in all. For
// index 2 the group is probeGeometry2, labelled Probe 3, with rows such as
// >config/probes/#2/probeWidth/@. The 30 value rows of the later probes are marked conditional.
QStringList buildGeometryTabPaths(const QString& fileId, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    registerFlags(fileId, geometryFlags);
    QStringList paths;
    // Written out instead of calling appendRows, which can neither put an index into a row's text
    // nor name a flag that is in no table.
    for (int index = 0; index < geometryItemCount; ++index) {
        // Labelled from 1, named and addressed from 0.
        registerPanelFlag(fileId, QString::fromLatin1(geometryItemFlagName).arg(index),
                          translatedLabel(geometryItemFlagLabel).arg(qint64(index + 1)), true);
        for (const PathRow& row : geometryIndexRows) {
            const QString path = row.form == Form::Flag
                                     ? QLatin1String(hmi::model::FileNode::Names::secondListChild) + QLatin1Char('/')
                                           + QString::fromLatin1(geometryItemFlagName).arg(index)
                                     : QString::fromLatin1(row.text).arg(index);
            // Has to mark child rows just as appendRows does, because both kinds of rows end up in
            // one list.
            paths << (row.level == Level::Child ? QLatin1Char('>') + path : path);
            // The first probe is always there.
            if (conditional)
                *conditional << (row.conditional && index > 0);
        }
    }
    appendRows(paths, conditional, geometryFixedRows, geometryFlags);
    return paths;
}

// Here the rows depend on a current value of the file. The list has 33 rows, or 34 in mode 2,
// where the extra row takes index 8, between head and tail. It stays empty when there is no file
// node, configuration or encoder setup to be had. The mode is read once, so a list built earlier
// does not follow a later change of mode.
QStringList buildEncoderTabPaths(const QString& fileId, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    registerFlags(fileId, encoderFlags);
    QStringList paths;
    try {
        // The cast gives null for a child that is no file node, which the next line tests. An
        // exception thrown by the look-up ends in the handler below.
        auto* file = dynamic_cast<hmi::model::FileNode*>(locker.root()->child(QStringLiteral("files"))->child(fileId));
        hmi::model::EncoderSetupNode* setup = file && file->config() ? file->config()->encoderSetup() : nullptr;
        if (!setup)
            return paths;
        appendRows(paths, conditional, encoderHeadRows, encoderFlags);
        int mode = 0;
        {
            // Nests inside the lock held since the start of the function; leaving this block does
            // not end the outer one.
            ParamSysLocker nested;
            mode = int(setup->mode()->value());
        }
        if (mode == encoderModeWithOrigin)
            appendRows(paths, conditional, encoderModeRows, encoderFlags);
        appendRows(paths, conditional, encoderTailRows, encoderFlags);
    } catch (const Exception&) {
        // A file without its encoder setup shows what was found so far.
    }
    return paths;
}

// The id only decides which file gets the flags. The paths start at the file node and read the
// same for any file.
QStringList buildFileOptionPaths(const QString& fileId, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    registerFlags(fileId, fileOptionFlags);
    QStringList paths;
    appendRows(paths, conditional, fileOptionRows, fileOptionFlags);
    return paths;
}

QStringList buildFirstFileOptionPaths(QVector<bool>* conditional)
{
    // Taken before the first file is looked up, so that the look-up, the registration and the
    // building of the list happen under one lock.
    ParamSysLocker locker;
    const QString fileId = hmi::model::FilesSection::firstFile()->objectName();
    registerFlags(fileId, firstFileFlags);
    QStringList paths;
    appendRows(paths, conditional, firstFileRows, firstFileFlags);
    return paths;
}

// Takes the node itself and derives the file from it, so the flags go to the file that owns the
// probe. The rows then address that one probe by its path, unlike the geometry tab, which goes by
// position.
QStringList buildProbePaths(const hmi::model::ProbeNode* probe, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    const hmi::model::FileNode* file = hmi::model::findOwningFile(probe);
    registerFlags(file->objectName(), probeFlags);
    QStringList paths;
    // The probe's path is worked out once and serves all node-derived rows; the rows that start
    // with config/ do not use it.
    appendRows(paths, conditional, probeRows, probeFlags,
               {QLatin1String(nodeChildTemplate), pathFromFile(probe, file)});
    return paths;
}

// Takes the probe, not the wedge: the template leads from the probe's name to its first wedge. As
// that name is written into the paths, a list built before the probe is renamed no longer leads to
// it.
QStringList buildWedgePaths(const hmi::model::ProbeNode* probe, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    const hmi::model::FileNode* file = hmi::model::findOwningFile(probe);
    registerFlags(file->objectName(), wedgeFlags);
    QStringList paths;
    appendRows(paths, conditional, wedgeRows, wedgeFlags, {QLatin1String(wedgeChildTemplate), safeName(probe->objectName())});
    return paths;
}

QStringList buildScanPaths(const hmi::model::ScanNode* scan, QVector<bool>* conditional)
{
    ParamSysLocker locker;
    // The rows are resolved below the scan's entry and not below the ScanNode, so the names in
    // scanRows have to be children of the entry. The owning file is found from the entry too.
    const Param* entry = scan ? scan->entry() : nullptr;
    const hmi::model::FileNode* file = hmi::model::findOwningFile(entry);
    registerFlags(file->objectName(), scanFlags);
    QStringList paths;
    appendRows(paths, conditional, scanRows, scanFlags, {QLatin1String(nodeChildTemplate), pathFromFile(entry, file)});
    return paths;
}

} // namespace hmi::widgets
