#pragma once
// The values the A-scan's reference curves (the recorded and the computed curve) publish in
// their file's measurement pool beside their position values. Three tables of rows:
// - the groups of the two measurement slots: the peak over the curve (the node's level
//   relative to the curve) and the first reach of the curve (the second record's amplitude,
//   its path along the sample axis ⇘ and its depth ⇓);
// - the six every reference curve publishes: the first record's amplitude, its depth ⇓, its
//   text ⇓⊻, its path ⇘ and its lateral position ⇒ (the coordinates of its reference point),
//   and the node's scan value;
// - the one the computed curve adds: the node's scan number.
// Each value is a read-only reference to its source, named by the curve's display name and
// a suffix of its own (layouts keep the names), described by its path text; it leaves the
// pool when its source goes.
//
//     PublishedValues values;                      // the cursor keeps what was made
//     publishCurveValues(values, *curve, curveValueRows());

#include "model/state/publishedvalues.h"

namespace hmi::model {

class ExtendedCursorNode;

// Where a curve value's source lies.
enum class CurveValueSource {
    PeakRecord,  // the first measurement record (measurementA)
    ReachRecord, // the second (measurementB)
    Node         // the cursor node itself
};

// Which value of its source a curve value refers to.
enum class CurveValueField {
    Amplitude,  // the record's measured amplitude (sizingAmplitude)
    Depth,      // the reference point's third coordinate
    Text,       // legText
    Path,       // pathDistance
    Lateral,    // the reference point's first coordinate
    Level,      // the node's extra value: the peak's level relative to the curve
    ScanValue,  // the node's copy of its scan's value
    ScanNumber  // the node's number of its scan
};

struct CurveValueRow
{
    // The end of the value's name, after the display name; stored by layouts.
    const char* suffix;
    // The end of its path text, after the display name.
    const char* pathTail;
    CurveValueSource source;
    CurveValueField field;
};

struct CurveValueRows
{
    const CurveValueRow* rows;
    int count;
};
CurveValueRows curveGroupRows();
CurveValueRows curveValueRows();
CurveValueRows computedCurveValueRows();

// Makes the rows' values in the pool of the curve's file, appending each to values as it is
// made; one change of the pool, then its elements are sorted by name. An exception (a
// missing file or source) ends the making: the pool is committed with what was made so far,
// unsorted, and the exception passes on.
void publishCurveValues(PublishedValues& values, ExtendedCursorNode& curve, const CurveValueRows& rows);

} // namespace hmi::model
