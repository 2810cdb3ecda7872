/*
 * Turns constant tables of rows into named reference values in a measurement pool. The row getters
 * hand out a table as a pointer and a count; publishCurveValues walks it, sourceLeaf resolves each
 * row to a parameter of the curve node, and makeValue creates a reference of the fitting type to
 * that parameter. The tables have static storage, so rows handed out stay valid after the getter
 * returns. The tree lock is held from finding the file until the last value is made.
 */
#include "model/curves/curvepublishedvalues.h"

#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursorvariants.h"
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

// Translations are looked up by this context together with the text, so changing it loses the
// existing ones.
constexpr char context[] = "hmi::model::CurveValues";

// The path symbols: the depth, the text, the path along the sample axis, the lateral position.
#define VORLAN_DEPTH "\u21D3"
#define VORLAN_TEXT "\u21D3\u22BB"
#define VORLAN_PATH "\u21D8"
#define VORLAN_LATERAL "\u21D2"
// What follows the display name in the paths of the curve's record.
#define VORLAN_CURVE "[C]"

// Stored by layouts: the suffixes are the values' names, never change them.
const CurveValueRow groupRows[] = {
    {"_M_L", " peak level", CurveValueSource::Node, CurveValueField::Level},
    {"_R_A", " reach amplitude", CurveValueSource::ReachRecord, CurveValueField::Amplitude},
    {"_R_S", " reach" VORLAN_PATH, CurveValueSource::ReachRecord, CurveValueField::Path},
    {"_R_Z", " reach" VORLAN_DEPTH, CurveValueSource::ReachRecord, CurveValueField::Depth},
};

// With the display name K1 the first row makes the value K1_A, whose path text is "K1[C]
// amplitude".
const CurveValueRow valueRows[] = {
    {"_A", VORLAN_CURVE " amplitude", CurveValueSource::PeakRecord, CurveValueField::Amplitude},
    {"_Z", VORLAN_CURVE VORLAN_DEPTH, CurveValueSource::PeakRecord, CurveValueField::Depth},
    {"_T", VORLAN_CURVE VORLAN_TEXT, CurveValueSource::PeakRecord, CurveValueField::Text},
    {"_S", VORLAN_CURVE VORLAN_PATH, CurveValueSource::PeakRecord, CurveValueField::Path},
    {"_X", VORLAN_CURVE VORLAN_LATERAL, CurveValueSource::PeakRecord, CurveValueField::Lateral},
    {"_V", VORLAN_CURVE " scan value", CurveValueSource::Node, CurveValueField::ScanValue},
};

const CurveValueRow computedRows[] = {
    {"_N", " scan number", CurveValueSource::Node, CurveValueField::ScanNumber},
};

#undef VORLAN_DEPTH
#undef VORLAN_TEXT
#undef VORLAN_PATH
#undef VORLAN_LATERAL
#undef VORLAN_CURVE

QString translate(const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Null when the record has no reference point; sourceLeaf turns that into its exception.
Param* coordinateOf(const CursorMeasurements& record, int axis)
{
    return record.referencePoint ? record.referencePoint->source(axis) : nullptr;
}

// The row's source picks the record and its field the parameter. The record's pointers may be
// null, while the node's own members are taken by address, so only a record's field can end in the
// exception below.
Param* sourceLeaf(ExtendedCursorNode& curve, const CurveValueRow& row)
{
    // A Node row gets the first record here too, without effect: its fields are taken from the
    // curve itself.
    CursorMeasurements& record = row.source == CurveValueSource::ReachRecord ? curve.measurementB : curve.measurementA;
    Param* leaf = nullptr;
    switch (row.field) {
    case CurveValueField::Amplitude:
        leaf = record.sizingAmplitude;
        break;
    case CurveValueField::Depth:
        leaf = coordinateOf(record, 2);
        break;
    case CurveValueField::Text:
        leaf = record.legText;
        break;
    case CurveValueField::Path:
        leaf = record.pathDistance;
        break;
    case CurveValueField::Lateral:
        leaf = coordinateOf(record, 0);
        break;
    case CurveValueField::Level:
        leaf = &curve.extraValue;
        break;
    case CurveValueField::ScanValue:
        leaf = &curve.scanValueCopy;
        break;
    case CurveValueField::ScanNumber:
        leaf = &curve.scanIntValue;
        break;
    }
    // Checked before makeValue, so that a reference is never made to a null source.
    if (!leaf)
        throw Exception(translate("%1 has no source for its value %2").arg(curve.path(), QLatin1String(row.suffix)),
                        NotFoundError);
    return leaf;
}

// The field alone decides the reference's type, which has to fit the value type of the source.
Param* makeValue(ListParam* pool, const QString& name, const CurveValueRow& row, Param* source, const QString& path)
{
    switch (row.field) {
    case CurveValueField::Text:
        return makeValueReference<QString>(pool, name, source, path);
    case CurveValueField::ScanNumber:
        return makeValueReference<qint32>(pool, name, source, path);
    // A new field becomes a double here unless it is given a case of its own.
    default:
        return makeValueReference<double>(pool, name, source, path);
    }
}

} // namespace

CurveValueRows curveGroupRows()
{
    // The count follows the array, so a row added to the table is published without another
    // change.
    return {groupRows, int(std::size(groupRows))};
}

CurveValueRows curveValueRows()
{
    return {valueRows, int(std::size(valueRows))};
}

CurveValueRows computedCurveValueRows()
{
    return {computedRows, int(std::size(computedRows))};
}

void publishCurveValues(PublishedValues& values, ExtendedCursorNode& curve, const CurveValueRows& rows)
{
    ParamSysLocker locker;
    ListParam* pool = findOwningFile(&curve)->measurementPool();
    // Read once before the change, so the values of one call share the same display name.
    const QString name = curve.primaryTextLeaf.value();
    makeInOneChange(pool, [&] {
        for (int i = 0; i < rows.count; ++i) {
            const CurveValueRow& row = rows.rows[i];
            // A row without a source throws while the arguments are evaluated: nothing is appended
            // for it, and the rows before it stay in values.
            values.append(makeValue(pool, name + QLatin1String(row.suffix), row, sourceLeaf(curve, row),
                                    name + QString::fromUtf8(row.pathTail)));
        }
    });
}

} // namespace hmi::model
