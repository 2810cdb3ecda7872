/*
 * Keeps one hash table that turns a text key into a label, a long text and a medium text, and
 * answers lookups in it. The texts stand as plain literals in a constant array; keyedTexts()
 * copies them into the table, and a file-level pointer calls it during static initialisation. From
 * then on the three lookup functions go through one helper that returns the stored entry, or a
 * shared empty one for an unknown key. The texts come out as untranslated source texts, so whoever
 * shows them has to translate them in the context hmi::KeyedText.
 */
#include "base/keyedtext.h"

#include <QtGlobal>

namespace hmi {

namespace {

// One line of the constant source array. It holds bare pointers to string literals, so the array
// needs no code to run before it is filled, and keyedTexts() can read it at any point of the
// program's start. The table's own entries are QByteArray copies, made when a row is inserted.
struct Row
{
    // Compared exactly, case included, after a Latin-1 conversion, so a key must stay within
    // Latin-1. It must also be unique among the rows, since a later row with the same key would
    // replace the earlier one in the table.
    const char* key;
    // Not unique: "Index offset" stands for both indexOffset and wedgeIndexOffset, and "Skew" for
    // both skew and annotationSkew. Equal labels in one context share one translation, and a label
    // cannot be used to find its key again.
    const char* label;
    // An empty literal means that the key has no long text, as for soundPath, reference and U(r).
    // The lookup then gives the same empty text as for an unknown key.
    const char* longText;
    // Filled for ten rows only: the eight gate measurements, soundPath and thickness. The
    // remaining rows carry an empty literal here, so a caller must be ready for a known key
    // without a medium text.
    const char* mediumText;
};

// Shared by the gate measurement entries.
const char gateLong[] = QT_TRANSLATE_NOOP("hmi::KeyedText", "Value measured inside the gate; it follows the gate whenever its start or its width is edited.");
// The eight rows that use this text also use gateLong, so editing either array changes
// peakAmplitudeA, depthB, A% and the other gate measurements together. Both arrays have static
// storage, which keeps the pointers in the rows valid for the whole run.
const char gateMedium[] = QT_TRANSLATE_NOOP("hmi::KeyedText", "Measured inside the gate");

// The fields of a row are key, label, long text, medium text; all four are plain strings, so
// swapped texts still compile. QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for
// extraction, so changing a wording detaches it from its existing translations. Labels such as
// "A%" and "U(r)" are left unmarked. Axis numbers in the texts count from 1 while the final digit
// of the axis keys counts from 0: extent0 is axis 1 and boundStart2 is axis 3. boxValue4 departs
// from this and describes axis 1.
const Row rows[] = {
    {"peakAmplitudeA", QT_TRANSLATE_NOOP("hmi::KeyedText", "Peak amplitude A"), gateLong, gateMedium},
    {"peakAmplitudeB", QT_TRANSLATE_NOOP("hmi::KeyedText", "Peak amplitude B"), gateLong, gateMedium},
    {"soundPath", QT_TRANSLATE_NOOP("hmi::KeyedText", "Sound path"), "", QT_TRANSLATE_NOOP("hmi::KeyedText", "Along the beam")},
    {"peakPositionA", QT_TRANSLATE_NOOP("hmi::KeyedText", "Peak position A"), gateLong, gateMedium},
    {"A%", "A%", gateLong, gateMedium},
    {"B%", "B%", gateLong, gateMedium},
    {"depthA", QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth A"), gateLong, gateMedium},
    {"depthB", QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth B"), gateLong, gateMedium},
    {"reference", QT_TRANSLATE_NOOP("hmi::KeyedText", "Reference"), "", ""},
    {"thickness", QT_TRANSLATE_NOOP("hmi::KeyedText", "Thickness"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Wall thickness measured between the interface echo and the back-wall echo."),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Between two echoes")},
    {"surfaceDistanceA", QT_TRANSLATE_NOOP("hmi::KeyedText", "Surface distance A"), gateLong, gateMedium},
    {"U(r)", "U(r)", "", ""},
    {"U(m)", "U(m)", "", ""},
    {"S(r)", "S(r)", "", ""},
    {"S(m)", "S(m)", "", ""},
    {"I(r)", "I(r)", "", ""},
    {"I(m)", "I(m)", "", ""},
    {"gateStart", QT_TRANSLATE_NOOP("hmi::KeyedText", "Gate start"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Start of the gate along the ultrasonic axis."), ""},
    {"gateWidth", QT_TRANSLATE_NOOP("hmi::KeyedText", "Gate width"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Width of the gate along the ultrasonic axis."), ""},
    {"gateThreshold", QT_TRANSLATE_NOOP("hmi::KeyedText", "Gate threshold"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Amplitude the signal must cross to be detected in the gate."), ""},
    {"gain", QT_TRANSLATE_NOOP("hmi::KeyedText", "Gain"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Amplification applied to the received signal."), ""},
    {"velocity", QT_TRANSLATE_NOOP("hmi::KeyedText", "Velocity"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Sound velocity in the part material."), ""},
    {"wedgeDelay", QT_TRANSLATE_NOOP("hmi::KeyedText", "Wedge delay"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Time the sound spends in the wedge before it enters the part."), ""},
    {"probeDelay", QT_TRANSLATE_NOOP("hmi::KeyedText", "Probe delay"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Time between the pulse and the sound leaving the probe face."), ""},
    {"indexOffset", QT_TRANSLATE_NOOP("hmi::KeyedText", "Index offset"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Position of the probe along the index axis."), ""},
    {"scanOffset", QT_TRANSLATE_NOOP("hmi::KeyedText", "Scan offset"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Position of the probe along the scan axis."), ""},
    {"skew", QT_TRANSLATE_NOOP("hmi::KeyedText", "Skew"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Angle between the beam direction and the scan axis."), ""},
    {"refractedAngle", QT_TRANSLATE_NOOP("hmi::KeyedText", "Refracted angle"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Angle of the beam in the part, measured from the normal of its surface."), ""},
    {"focusDepth", QT_TRANSLATE_NOOP("hmi::KeyedText", "Focus depth"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth at which the focal law concentrates the beam."), ""},
    {"elementCount", QT_TRANSLATE_NOOP("hmi::KeyedText", "Element count"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Number of elements of the probe."), ""},
    {"elementPitch", QT_TRANSLATE_NOOP("hmi::KeyedText", "Element pitch"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Distance between the centres of two neighbouring elements."), ""},
    {"firstElement", QT_TRANSLATE_NOOP("hmi::KeyedText", "First element"), QT_TRANSLATE_NOOP("hmi::KeyedText", "First element of the active aperture."), ""},
    {"apertureSize", QT_TRANSLATE_NOOP("hmi::KeyedText", "Aperture size"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Number of elements fired together."), ""},
    {"pulseWidth", QT_TRANSLATE_NOOP("hmi::KeyedText", "Pulse width"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Duration of the excitation pulse."), ""},
    {"pulseVoltage", QT_TRANSLATE_NOOP("hmi::KeyedText", "Pulse voltage"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Voltage of the excitation pulse."), ""},
    {"filter", QT_TRANSLATE_NOOP("hmi::KeyedText", "Filter"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Band-pass filter applied to the received signal."), ""},
    {"rectification", QT_TRANSLATE_NOOP("hmi::KeyedText", "Rectification"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Which half-waves of the signal are kept."), ""},
    {"averaging", QT_TRANSLATE_NOOP("hmi::KeyedText", "Averaging"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Number of acquisitions averaged into one A-scan."), ""},
    {"digitisingFrequency", QT_TRANSLATE_NOOP("hmi::KeyedText", "Digitising frequency"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Rate at which the received signal is sampled."), ""},
    {"compression", QT_TRANSLATE_NOOP("hmi::KeyedText", "Compression"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Number of samples merged into one stored point."), ""},
    {"partThickness", QT_TRANSLATE_NOOP("hmi::KeyedText", "Part thickness"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Nominal wall thickness of the inspected part."), ""},
    {"partDiameter", QT_TRANSLATE_NOOP("hmi::KeyedText", "Part diameter"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Outside diameter of a cylindrical part."), ""},
    {"encoderResolution", QT_TRANSLATE_NOOP("hmi::KeyedText", "Encoder resolution"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Encoder steps per unit of travel."), ""},
    {"scanSpeed", QT_TRANSLATE_NOOP("hmi::KeyedText", "Scan speed"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Highest probe speed at which no position is missed."), ""},
    {"wedgeIndexOffset", QT_TRANSLATE_NOOP("hmi::KeyedText", "Index offset"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Position of the wedge along the index axis."), ""},
    {"wedgeAngle", QT_TRANSLATE_NOOP("hmi::KeyedText", "Wedge angle"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Angle between the wedge face and the probe face."), ""},
    {"wedgeVelocity", QT_TRANSLATE_NOOP("hmi::KeyedText", "Wedge velocity"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Sound velocity in the wedge material."), ""},
    {"wedgeScanOffset", QT_TRANSLATE_NOOP("hmi::KeyedText", "Scan offset"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Position of the wedge along the scan axis."), ""},
    {"annotationLength", QT_TRANSLATE_NOOP("hmi::KeyedText", "Annotation length"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Length of the recorded defect zone along the scan axis."), ""},
    {"annotationDepth", QT_TRANSLATE_NOOP("hmi::KeyedText", "Annotation depth"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth of the recorded defect zone below the surface."), ""},
    {"annotationSkew", QT_TRANSLATE_NOOP("hmi::KeyedText", "Skew"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Skew of the beam that recorded the defect zone."), ""},
    {"annotationAngle", QT_TRANSLATE_NOOP("hmi::KeyedText", "Refracted angle"), QT_TRANSLATE_NOOP("hmi::KeyedText", "Refracted angle of the beam that recorded the defect zone."), ""},
    // The annotation column switches, keyed by their names.
    {"viewName", QT_TRANSLATE_NOOP("hmi::KeyedText", "View"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The view the annotation was drawn on."), ""},
    {"cursorType", QT_TRANSLATE_NOOP("hmi::KeyedText", "Type"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The kind of cursor that marks the annotation."), ""},
    {"customColumn1", QT_TRANSLATE_NOOP("hmi::KeyedText", "User text 1"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The first text the inspector writes for each annotation; edited in the table."), ""},
    {"customColumn2", QT_TRANSLATE_NOOP("hmi::KeyedText", "User text 2"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The second text the inspector writes for each annotation; edited in the table."), ""},
    {"customColumn3", QT_TRANSLATE_NOOP("hmi::KeyedText", "User text 3"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The third text the inspector writes for each annotation; edited in the table."), ""},
    {"customColumn4", QT_TRANSLATE_NOOP("hmi::KeyedText", "User text 4"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The fourth text the inspector writes for each annotation; edited in the table."), ""},
    {"customColumnExtra", QT_TRANSLATE_NOOP("hmi::KeyedText", "Further user text"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "A user text beyond the fourth; shown only when switched on."), ""},
    {"extent0", QT_TRANSLATE_NOOP("hmi::KeyedText", "Extent (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Distance between the box's opposite corners along data axis 1."), ""},
    {"extent1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Extent (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Distance between the box's opposite corners along data axis 2."), ""},
    {"extent2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Extent (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Distance between the box's opposite corners along data axis 3."), ""},
    {"planeArea", QT_TRANSLATE_NOOP("hmi::KeyedText", "Area"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Area of the box in the plane of the two axes its view shows."), ""},
    {"boxValue4", QT_TRANSLATE_NOOP("hmi::KeyedText", "Box point (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box's measurement point stands along data axis 1."), ""},
    {"boxPosition1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Box point (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box's measurement point stands along data axis 2."), ""},
    {"boxPosition2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Box point (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box's measurement point stands along data axis 3."), ""},
    {"boxValue17", QT_TRANSLATE_NOOP("hmi::KeyedText", "Box point depth (leg)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth of the box's measurement point, with the leg of the sound path it lies in."), ""},
    {"evalAmplitude1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Amplitude"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The first amplitude found when the box was last evaluated."), ""},
    {"evalAmplitudeDb", QT_TRANSLATE_NOOP("hmi::KeyedText", "Amplitude (dB)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The evaluated amplitude in decibels of the view's reference."), ""},
    {"evalAmplitude2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Second amplitude"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The second amplitude found when the box was last evaluated."), ""},
    {"evalPosition0", QT_TRANSLATE_NOOP("hmi::KeyedText", "Evaluated point (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the point found by the last evaluation stands along data axis 1."), ""},
    {"eval1Position2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Point 1 (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the first point measured by the last evaluation stands along data axis 3."), ""},
    {"eval1Value17", QT_TRANSLATE_NOOP("hmi::KeyedText", "Point 1 depth (leg)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Depth of the first point measured by the last evaluation, with the leg of the sound path it lies in."), ""},
    {"eval2Position2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Point 2 (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the second point measured by the last evaluation stands along data axis 3."), ""},
    {"eval3Position2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Point 3 (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the third point measured by the last evaluation stands along data axis 3."), ""},
    {"evalPosition1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Evaluated point (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the point found by the last evaluation stands along data axis 2."), ""},
    {"evalPosition2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Evaluated point (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the point found by the last evaluation stands along data axis 3."), ""},
    {"boundStart0", QT_TRANSLATE_NOOP("hmi::KeyedText", "Start (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box starts along data axis 1."), ""},
    {"boundEnd0", QT_TRANSLATE_NOOP("hmi::KeyedText", "End (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box ends along data axis 1."), ""},
    {"boundLength0", QT_TRANSLATE_NOOP("hmi::KeyedText", "Length (axis 1)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "End minus start of the box along data axis 1; negative when the end lies before the start."), ""},
    {"boundStart1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Start (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box starts along data axis 2."), ""},
    {"boundEnd1", QT_TRANSLATE_NOOP("hmi::KeyedText", "End (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box ends along data axis 2."), ""},
    {"boundLength1", QT_TRANSLATE_NOOP("hmi::KeyedText", "Length (axis 2)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "End minus start of the box along data axis 2; negative when the end lies before the start."), ""},
    {"boundStart2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Start (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box starts along data axis 3."), ""},
    {"boundEnd2", QT_TRANSLATE_NOOP("hmi::KeyedText", "End (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "Where the box ends along data axis 3."), ""},
    {"boundLength2", QT_TRANSLATE_NOOP("hmi::KeyedText", "Length (axis 3)"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "End minus start of the box along data axis 3; negative when the end lies before the start."), ""},
    {"evalBoxValue", QT_TRANSLATE_NOOP("hmi::KeyedText", "Zone area"),
     QT_TRANSLATE_NOOP("hmi::KeyedText", "The area of the defect zone the box found at its last evaluation."), ""},
};
// Checked by the compiler, so a row added or dropped without changing this number stops the build.
// It counts rows, not distinct keys: two rows with the same key would both be counted here but
// leave one entry in the table.
static_assert(std::size(rows) == 87);

// Set before main runs so that the table is complete before any node exists.
QHash<QString, StByteArrayTriple>* const installedTable = keyedTexts();

// Shared by the three public lookups. The result refers into the table or to the empty entry, so
// it must be copied before the table changes; the callers do so by returning a QByteArray by
// value. It reads through installedTable, which has to be set first, so a lookup belongs after
// static initialisation.
const StByteArrayTriple& entry(const QString& key)
{
    // Static because the function returns a reference: a local or temporary entry would be gone
    // when the caller reads it. Its three members are null byte arrays.
    static const StByteArrayTriple none;
    // constFind neither adds an entry for an unknown key, as operator[] on a non-const hash would,
    // nor detaches the hash. The lookup therefore writes nothing to the table, which reading
    // without a lock depends on.
    const auto it = installedTable->constFind(key);
    return it == installedTable->constEnd() ? none : it.value();
}

} // namespace

// Each call runs through all the rows again and writes to the table, so it must not run while
// another thread looks up a text. The call that sets installedTable is made during static
// initialisation, which keeps this writing ahead of the normal lookups.
QHash<QString, StByteArrayTriple>* keyedTexts()
{
    // A local static is constructed when control first reaches it, so the hash exists for
    // whichever static initialiser calls this function first, whatever the order in which files
    // are initialised.
    static QHash<QString, StByteArrayTriple> table;
    // Inserting an existing key replaces its value. A second call therefore still leaves 87
    // entries, and it puts back the source texts of an entry that was altered through the returned
    // pointer. The braces fill the triple by position, so their order must follow the order of its
    // members.
    for (const Row& row : rows)
        table.insert(QString::fromLatin1(row.key), {row.label, row.longText, row.mediumText});
    // The same address on each call. The table belongs to this function and lives until static
    // objects are destroyed, so the caller must not delete it.
    return &table;
}

// For "wedgeAngle" this gives "Wedge angle"; for "WedgeAngle" the lookup misses and gives an empty
// text. Each row has a label, so an empty label means that the key is unknown.
QByteArray keyedLabelText(const QString& key)
{
    return entry(key).label;
}

// An empty result does not prove the key unknown: "soundPath" has a label and a medium text but no
// long one. Check the label when that difference matters.
QByteArray keyedLongText(const QString& key)
{
    // Returned by value, which shares the stored bytes; a caller that changes its copy detaches it
    // and leaves the table as it was.
    return entry(key).longText;
}

// "depthB" gives "Measured inside the gate", while "gain" gives an empty text although the key
// exists.
QByteArray keyedMediumText(const QString& key)
{
    // A text stored from an empty literal is empty but not null, whereas the one for an unknown
    // key is null, so callers should test with isEmpty().
    return entry(key).mediumText;
}

} // namespace hmi
