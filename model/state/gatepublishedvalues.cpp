/*
 * Builds the named values that a gate cursor adds to its file's measurement pool. A constant table
 * gives each row's name suffix, path text, source and field; publishGateValues walks it in order,
 * resolves each row to a leaf of the gate and appends a reference to that leaf. Two length
 * differences are built outside the table and go in first. A source that cannot be resolved ends
 * the walk with an exception, and what was appended before it stays in the caller's list.
 */
#include "model/state/gatepublishedvalues.h"

#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/cursordefinitions.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/cursorvariants.h"
#include "model/state/scanvaluesrecord.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

using hmi::param::ListParam;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char context[] = "hmi::model::GateValues";

// The path symbols: the depth, the text, the path along the sample axis, the lateral position.
#define VORLAN_DEPTH "\u21D3"
#define VORLAN_TEXT "\u21D3\u22BB"
#define VORLAN_PATH "\u21D8"
#define VORLAN_LATERAL "\u21D2"
// What follows the display name in a path: the record's separator, the ends' separator and
// their texts, the wedge's text and the differences' text.
#define VORLAN_RECORD "[G]"
// Adjacent literals join at compile time, so a tail built from several macros is one string: for a
// gate named G1 the _P0_Z row reads "G1:⇓ start".
#define VORLAN_POINT ":"
#define VORLAN_START " start"
#define VORLAN_END " end"
#define VORLAN_WEDGE "[W]"
#define VORLAN_LESS_LENGTH " -L"

// Stored by layouts: the suffixes are the values' names, never change them.
const GateValueRow rows[] = {
    {"_G_Z", VORLAN_RECORD VORLAN_DEPTH, GateValueSource::Record, GateValueField::Depth},
    {"_G_T", VORLAN_RECORD VORLAN_TEXT, GateValueSource::Record, GateValueField::Text},
    {"_G_S", VORLAN_RECORD VORLAN_PATH, GateValueSource::Record, GateValueField::Path},
    {"_G_X", VORLAN_RECORD VORLAN_LATERAL, GateValueSource::Record, GateValueField::Lateral},
    {"_L", " level", GateValueSource::Start, GateValueField::Level},
    {"_P0_Z", VORLAN_POINT VORLAN_DEPTH VORLAN_START, GateValueSource::Start, GateValueField::Depth},
    {"_P0_T", VORLAN_POINT VORLAN_TEXT VORLAN_START, GateValueSource::Start, GateValueField::Text},
    {"_P0_S", VORLAN_POINT VORLAN_PATH VORLAN_START, GateValueSource::Start, GateValueField::Path},
    {"_P0_X", VORLAN_POINT VORLAN_LATERAL VORLAN_START, GateValueSource::Start, GateValueField::Lateral},
    {"_P1_Z", VORLAN_POINT VORLAN_DEPTH VORLAN_END, GateValueSource::End, GateValueField::Depth},
    {"_P1_T", VORLAN_POINT VORLAN_TEXT VORLAN_END, GateValueSource::End, GateValueField::Text},
    {"_P1_S", VORLAN_POINT VORLAN_PATH VORLAN_END, GateValueSource::End, GateValueField::Path},
    {"_P1_X", VORLAN_POINT VORLAN_LATERAL VORLAN_END, GateValueSource::End, GateValueField::Lateral},
    {"_W", VORLAN_POINT VORLAN_PATH "width", GateValueSource::Node, GateValueField::Width},
    {"_T1", " ratio dB", GateValueSource::Node, GateValueField::Term1},
    {"_T2", " scan term", GateValueSource::Node, GateValueField::Term2},
    {"_T3", " path count", GateValueSource::Node, GateValueField::Term3},
    {"_T4", " term balance", GateValueSource::Node, GateValueField::Term4},
    {"_B", " beam value", GateValueSource::Node, GateValueField::BeamValue},
};
// Ties the table to the count in the header. publishGateValues leaves out the beam value by
// stopping one row early, so that row must stay last; the assertion checks the size, not the
// order.
static_assert(std::size(rows) == gateValueAlwaysCount + 1);
// The record's lateral value: the first source of the record's difference.
constexpr int recordLateralRow = 3;

const char wedgeDifferenceTail[] = VORLAN_WEDGE VORLAN_LATERAL VORLAN_LESS_LENGTH;
const char recordDifferenceTail[] = VORLAN_RECORD VORLAN_LATERAL VORLAN_LESS_LENGTH;

#undef VORLAN_DEPTH
#undef VORLAN_TEXT
#undef VORLAN_PATH
#undef VORLAN_LATERAL
#undef VORLAN_RECORD
#undef VORLAN_POINT
#undef VORLAN_START
#undef VORLAN_END
#undef VORLAN_WEDGE
#undef VORLAN_LESS_LENGTH

using GateDifferenceLeaf = ForwardedDifferenceLeaf<hmi::param::DerivedLeaf<double>>;

QString translate(const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Finds the measurement record a row reads from. The point count is checked before point() is
// called, so a gate with one point gives its start but throws for its end. Null means the source
// is the node itself, which has no such record.
CursorMeasurements* sourceRecord(ExtendedCursorNode& gate, GateValueSource source)
{
    switch (source) {
    case GateValueSource::Record:
        return &gate.measurementA;
    case GateValueSource::Start:
    case GateValueSource::End: {
        const int index = source == GateValueSource::Start ? 0 : 1;
        if (gate.points->elementCount() <= index)
            throw Exception(translate("%1 has no point %2").arg(gate.path()).arg(index), NotFoundError);
        return gate.point(index);
    }
    case GateValueSource::Node:
        break;
    }
    return nullptr;
}

// Axis 0 is the lateral position and axis 2 the depth, as gateValueLeaf uses them. A record
// without a scan point gives null, which sourceLeaf later turns into an exception.
Param* coordinateOf(const CursorMeasurements* record, int axis)
{
    return record && record->scanPoint ? record->scanPoint->source(axis) : nullptr;
}

} // namespace

// The source is resolved before the field is looked at, so a missing point throws here, while a
// missing leaf comes back as null. The record fields test for a null record because a Node source
// has none; the width, the terms and the beam value ignore the record.
Param* gateValueLeaf(ExtendedCursorNode& gate, GateValueSource source, GateValueField field)
{
    CursorMeasurements* record = sourceRecord(gate, source);
    AnnotationMeasurements& levels = gate.auxiliaryPointA;
    Param* leaf = nullptr;
    switch (field) {
    case GateValueField::Depth:
        leaf = coordinateOf(record, 2);
        break;
    case GateValueField::Text:
        leaf = record ? record->legText : nullptr;
        break;
    case GateValueField::Path:
        leaf = record ? record->pathDistance : nullptr;
        break;
    case GateValueField::Lateral:
        leaf = coordinateOf(record, 0);
        break;
    case GateValueField::Level:
        leaf = record ? record->extractionLevel : nullptr;
        break;
    case GateValueField::Width:
        leaf = &gate.width;
        break;
    case GateValueField::Term1:
        leaf = &levels.levelTerms.ratioDb;
        break;
    case GateValueField::Term2:
        leaf = &levels.levelTerms.scanTerm;
        break;
    case GateValueField::Term3:
        leaf = &levels.levelTerms.pathCount;
        break;
    case GateValueField::Term4:
        leaf = &levels.levelTerms.termBalance;
        break;
    case GateValueField::BeamValue:
        leaf = &levels.beamLookupValue;
        break;
    }
    return leaf;
}

namespace {

// Publishing needs a real leaf, so the null that gateValueLeaf allows becomes an exception naming
// the gate and the value's suffix.
Param* sourceLeaf(ExtendedCursorNode& gate, const GateValueRow& row)
{
    Param* leaf = gateValueLeaf(gate, row.source, row.field);
    if (!leaf)
        throw Exception(translate("%1 has no source for its value %2").arg(gate.path(), QLatin1String(row.suffix)),
                        NotFoundError);
    return leaf;
}

// The lateral position of the wedge of the probe the gate's scan refers to.
Param* wedgeLateral(const ExtendedCursorNode& gate)
{
    // The cast also yields null when the scan refers to no node at all, so both cases end in the
    // exception below.
    auto* probe = dynamic_cast<ProbeNode*>(ScanValuesRecord::of(gate.scan())->referencedNode());
    if (!probe)
        throw Exception(translate("The scan of %1 refers to no probe").arg(gate.path()), NotFoundError);
    return &probe->wedge()->primaryOffset;
}

} // namespace

GateValueRows gateValueRows()
{
    return {rows, int(std::size(rows))};
}

QString gateWedgeDifferencePath(const QString& displayName)
{
    return displayName + QString::fromUtf8(wedgeDifferenceTail);
}

QString gateRecordDifferencePath(const QString& displayName)
{
    return displayName + QString::fromUtf8(recordDifferenceTail);
}

bool scanLevelSettingsOn(const ScanNode& scan)
{
    ScanValuesRecord* values = ScanValuesRecord::ofOrNull(&scan);
    return values && values->intMember(ScanValuesRecord::LevelSwitch).value() != 0;
}

GateValueChoice gateValueChoice(const ExtendedCursorNode& gate)
{
    GateValueChoice choice;
    ConfigNode* config = findOwningFile(&gate)->config();
    // Without a configuration node the test stops at the null pointer and no differences are
    // chosen.
    choice.differences = config && int(config->configurationKind()->value()) == 2;
    choice.beamValue = scanLevelSettingsOn(*gate.scan());
    return choice;
}

void publishGateValues(PublishedValues& values, ExtendedCursorNode& gate, const GateValueChoice& choice)
{
    // gateValueLeaf expects its caller to hold the tree lock; it is taken here for the whole run.
    ParamSysLocker locker;
    ListParam* pool = findOwningFile(&gate)->measurementPool();
    const QString name = gate.primaryTextLeaf.value();
    makeInOneChange(pool, [&] {
        if (choice.differences) {
            Param* length = &gate.length;
            // With a gate named G1 this one is called G1_P0_X_D and its path is "G1[W]⇒ -L". The
            // suffix matches that of the start's lateral row, but the first source is the wedge's
            // offset, not point 0.
            values.append(new GateDifferenceLeaf(
                pool, name + QLatin1String(gateWedgeLateralSuffix) + QLatin1String(gateDifferenceSuffix),
                gateWedgeDifferencePath(name), wedgeLateral(gate), length));
            // Row 3 is _G_X, hence G1_G_X_D for the same gate; moving that row in the table means
            // changing recordLateralRow with it.
            const GateValueRow& record = rows[recordLateralRow];
            values.append(new GateDifferenceLeaf(
                pool, name + QLatin1String(gateRecordLateralSuffix) + QLatin1String(gateDifferenceSuffix),
                gateRecordDifferencePath(name), sourceLeaf(gate, record), length));
        }
        const int count = choice.beamValue ? int(std::size(rows)) : gateValueAlwaysCount;
        for (int i = 0; i < count; ++i) {
            const GateValueRow& row = rows[i];
            Param* source = sourceLeaf(gate, row);
            const QString valueName = name + QLatin1String(row.suffix);
            // The tails hold arrows beyond Latin-1 and need UTF-8 decoding; the suffixes are plain
            // ASCII.
            const QString path = name + QString::fromUtf8(row.pathTail);
            // The text rows carry strings and are referenced as QString; the remaining rows are
            // read as double, the path count included.
            values.append(row.field == GateValueField::Text ? makeValueReference<QString>(pool, valueName, source, path)
                                                            : makeValueReference<double>(pool, valueName, source, path));
        }
    });
}

} // namespace hmi::model
