#include "base/keyedtext.h"

#include <QtGlobal>

namespace hmi {

namespace {

struct Row
{
    const char* key;
    const char* label;
    const char* longText;
    const char* mediumText;
};

// Shared by the gate measurement entries.
const char gateLong[] = QT_TRANSLATE_NOOP("hmi::KeyedText", "Value measured inside the gate; it follows the gate whenever its start or its width is edited.");
const char gateMedium[] = QT_TRANSLATE_NOOP("hmi::KeyedText", "Measured inside the gate");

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
};
static_assert(std::size(rows) == 52);

// Set before main runs so that the table is complete before any node exists.
QHash<QString, StByteArrayTriple>* const installedTable = keyedTexts();

const StByteArrayTriple& entry(const QString& key)
{
    static const StByteArrayTriple none;
    const auto it = installedTable->constFind(key);
    return it == installedTable->constEnd() ? none : it.value();
}

} // namespace

QHash<QString, StByteArrayTriple>* keyedTexts()
{
    static QHash<QString, StByteArrayTriple> table;
    for (const Row& row : rows)
        table.insert(QString::fromLatin1(row.key), {row.label, row.longText, row.mediumText});
    return &table;
}

QByteArray keyedLabelText(const QString& key)
{
    return entry(key).label;
}

QByteArray keyedLongText(const QString& key)
{
    return entry(key).longText;
}

QByteArray keyedMediumText(const QString& key)
{
    return entry(key).mediumText;
}

} // namespace hmi
