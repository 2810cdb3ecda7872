#pragma once
// The readings a gate publishes in its file's measurement pool beside its position values:
// four readings of its measurement record and of each of its ends (the depth ⇓, the text
// ⇓⊻, the path along the sample axis ⇘ and the lateral position ⇒), its level, its width,
// the four level terms of the node's own level record and, while the scan's level
// settings are on, that record's beam value. In a configuration of kind 2 two differences
// come first: the lateral position of the scan's probe wedge and that of the gate record,
// each less the gate's length. Each value is named by the gate's display name and a suffix
// of its own (layouts keep the names) and described by its path text; a value leaves the
// pool when its source goes.
//
//     PublishedValues values;                     // the cursor keeps what was made
//     try {
//         publishGateValues(values, *gate, gateValueChoice(*gate));
//     } catch (const Exception& e) {
//         // what was made before the failure stays in the pool and in values
//     }

#include "model/state/publishedvalues.h"

namespace hmi::model {

class ExtendedCursorNode;
class ScanNode;

// Where a gate value's source lies.
enum class GateValueSource {
    Record, // the gate's measurement record (measurementA)
    Start,  // point 0
    End,    // point 1
    Node    // the cursor node itself, or its level record (auxiliaryPointA)
};

// Which value of its source a gate value copies.
enum class GateValueField {
    Depth,   // scanPoint's third coordinate
    Text,    // legText
    Path,    // pathDistance
    Lateral, // scanPoint's first coordinate
    Level,   // extractionLevel
    Width,   // the node's width
    Term1,   // the level record's four terms, in their order
    Term2,
    Term3,
    Term4,
    BeamValue // the level record's beamLookupValue
};

struct GateValueRow
{
    // The end of the value's name, after the display name; stored by layouts.
    const char* suffix;
    // The end of its path text, after the display name.
    const char* pathTail;
    GateValueSource source;
    GateValueField field;
};

// The rows in order of creation: the eighteen every gate publishes, then the beam value
// (published only while the scan's level settings are on).
struct GateValueRows
{
    const GateValueRow* rows;
    int count;
};
GateValueRows gateValueRows();
inline constexpr int gateValueAlwaysCount = 18;

// The two differences: their first source's row (the probe wedge's lateral position for the
// first, the record's for the second), the suffix they add to that row's name and the
// path texts.
inline constexpr char gateDifferenceSuffix[] = "_D";
inline constexpr char gateWedgeLateralSuffix[] = "_P0_X";
inline constexpr char gateRecordLateralSuffix[] = "_G_X";
QString gateWedgeDifferencePath(const QString& displayName);
QString gateRecordDifferencePath(const QString& displayName);

// What a gate publishes besides its eighteen values.
struct GateValueChoice
{
    // The configuration's kind is 2: the two differences.
    bool differences = false;
    // The scan's level settings are on: the beam value.
    bool beamValue = false;
};

// The leaf a gate value copies from its source: null while the source has none (a record
// without a scan point). Caller holds the tree lock.
hmi::param::Param* gateValueLeaf(ExtendedCursorNode& gate, GateValueSource source, GateValueField field);

// The choice as the gate's file and scan make it now. Caller holds the tree lock; throws
// the tree's exception for a gate without a file, view or scan.
GateValueChoice gateValueChoice(const ExtendedCursorNode& gate);
// Whether the scan's level settings are on; false without a values record. Caller holds
// the tree lock.
bool scanLevelSettingsOn(const ScanNode& scan);

// Makes the gate's values in its file's pool, named by its display name: the differences
// (when chosen), the eighteen, then the beam value (when chosen), appending each to values
// as it is made; then the pool's elements are sorted by name. One change of the pool.
// Exception (a missing scan, probe, wedge, point or source) ends the making: the pool is
// committed with what was made so far, unsorted, and the exception passes on.
void publishGateValues(PublishedValues& values, ExtendedCursorNode& gate, const GateValueChoice& choice);

} // namespace hmi::model
