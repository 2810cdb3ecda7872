/*
 * Describes the wedge's definitions as constant data: one row per definition with its texts,
 * default, bounds and step, and a second list that gives each child its place and name and points
 * to its row. The two lists are ordered differently, rows by enumerator and placements by place,
 * and are linked by the enumerator alone. The table publishes both together, while childName
 * searches the placements directly. No placement carries a creating function, so the table says
 * where the wedge's children stand but offers no means to create them.
 */
#include "model/definitions/wedgedefinitions.h"

#include "param/derivedleaf_impl.h"

#include <iterator>

namespace hmi::param {
// An explicit instantiation that names its template unqualified has to stand in the template's own
// namespace, which is why this block comes before hmi::model opens. It makes the compiler emit the
// members of DerivedLeaf for WedgeKind in this translation unit, with derivedleaf_impl.h included
// above.
template class DerivedLeaf<WedgeKind>;
}

namespace hmi::model {

namespace {

using Row = DefinitionRow;
using W = WedgeDefinitions;

// Remarks shared by groups of definitions.
constexpr char identRemark[] = QT_TRANSLATE_NOOP("WedgeNode", "Free text identifying the wedge.");
// Used by the rows of both heights, the wedge's own and that of the first element.
// QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for the translation tools, so a
// lookup has to pass the same context. For the shared remarks that is "WedgeNode", not the
// "WedgeNode::Height" form used by the texts inside the rows.
constexpr char heightRemark[] = QT_TRANSLATE_NOOP("WedgeNode", "Measured from the contact face.");
// Used by the width and length rows. Changing the wording here changes both notes, and since the
// source text is the key of a translation, existing translations have to be updated along with it.
constexpr char extentRemark[] = QT_TRANSLATE_NOOP("WedgeNode", "Follows the probe while the wedge is not set by hand.");

// In definition order; the column "child" of each row is its placement below.
constexpr Row wedgeRows[] = {
    Row("WedgeNode::ElementHeight")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::ElementHeight", "Height of the probe's first element above the contact face."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::ElementHeight", "Element height"))
        .noteText(heightRemark)
        .defaultValue(W::elementHeightDefault)
        .flags(0x20)
        .maximum(W::lengthHighest)
        .minimum(0.0)
        .step(W::lengthStep),
    Row("WedgeNode::Velocity")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::Velocity", "Speed of sound in the wedge's material."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::Velocity", "Wedge velocity"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::Velocity", "Longitudinal waves; the wave mode only selects the part's velocity."))
        .defaultValue(W::velocityDefault)
        .maximum(W::velocityHighest)
        .minimum(1.0)
        .step(W::velocityStep)
        .decimals(3),
    Row("WedgeNode::NormalOffset")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::NormalOffset", "How far the probe's face lies inside the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::NormalOffset", "Normal offset"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::NormalOffset", "Along the normal of the probe's face."))
        .defaultValue(0.0)
        .flags(0x20)
        .maximum(W::offsetHighest)
        .minimum(0.0)
        .step(W::lengthStep),
    Row("WedgeNode::ProbeOrigin"),
    Row("WedgeNode::ProbePlacement"),
    Row("WedgeNode::CurvatureLift"),
    Row("WedgeNode::IdentText1")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::IdentText1", "Model of the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::IdentText1", "Wedge model"))
        .noteText(identRemark)
        .flags(0x2),
    Row("WedgeNode::CriticalAngle")
        .label(QT_TRANSLATE_NOOP("WedgeNode::CriticalAngle", "Critical angle"))
        .unit(hmi::Degrees)
        .decimals(2),
    Row("WedgeNode::WedgeAngle")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::WedgeAngle", "Angle between the probe's face and the contact face."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::WedgeAngle", "Wedge angle"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::WedgeAngle", "Below the critical angle of the wave mode while the probe couples the angles."))
        .defaultValue(W::wedgeAngleDefault)
        .flags(0x20)
        .step(W::lengthStep),
    Row("WedgeNode::ContactShape")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::ContactShape", "Shape of the contact face: flat, or curved to the part's outer or inner surface, across or along the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::ContactShape", "Contact face"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::ContactShape", "Must suit the part unless the probe couples the angles.")),
    Row("WedgeNode::RefractedAngle")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::RefractedAngle", "Angle of the beam in the part, from the surface's normal."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::RefractedAngle", "Refracted angle"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::RefractedAngle", "Writing it sets the wedge angle by Snell's law."))
        .defaultValue(W::angleBound)
        .maximum(W::refractedAngleHighest)
        .minimum(0.0)
        .step(W::lengthStep),
    Row("WedgeNode::ElevationOnCurve"),
    Row("WedgeNode::SecondaryOffset")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::SecondaryOffset", "Offset of the probe across the wedge."))
        .longLabel(QT_TRANSLATE_NOOP("WedgeNode::SecondaryOffset", "Secondary offset"))
        .shortLabel(QT_TRANSLATE_NOOP("WedgeNode::SecondaryOffset", "Offset across"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::SecondaryOffset", "Centred on the probe while the wedge follows it."))
        .defaultValue(0.0)
        .flags(0x20)
        .maximum(W::lengthHighest)
        .minimum(-W::lengthHighest)
        .step(W::lengthStep),
    Row("WedgeNode::WedgeMode")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::WedgeMode", "Kind of wedge: sized by the probe, rotated, or without angle."))
        .longLabel(QT_TRANSLATE_NOOP("WedgeNode::WedgeMode", "Wedge kind"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::WedgeMode", "Changing it replaces the wedge."))
        .attribute(1),
    Row("WedgeNode::IdentText2")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::IdentText2", "Serial number of the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::IdentText2", "Wedge serial number"))
        .noteText(identRemark)
        .flags(0x2),
    Row("WedgeNode::Width")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::Width", "Extent of the wedge across the probe's elements."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::Width", "Wedge width"))
        .noteText(extentRemark)
        .defaultValue(W::widthDefault)
        .flags(0x20)
        .maximum(W::lengthHighest)
        .step(W::lengthStep),
    Row("WedgeNode::ReferencePoint"),
    Row("WedgeNode::Height")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::Height", "Height of the wedge at its front."))
        .noteText(heightRemark)
        .defaultValue(W::heightDefault)
        .flags(0x20)
        .maximum(W::lengthHighest)
        .minimum(0.0)
        .step(W::lengthStep),
    Row("WedgeNode::Length")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::Length", "Extent of the wedge along the probe's elements."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::Length", "Wedge length"))
        .noteText(extentRemark)
        .defaultValue(W::lengthDefault)
        .flags(0x20)
        .step(W::lengthStep),
    Row("WedgeNode::ReferenceFrame"),
    Row("WedgeNode::ContactRadius")
        .label(QT_TRANSLATE_NOOP("WedgeNode::ContactRadius", "Contact radius"))
        .attribute(0)
        .unit(hmi::LengthMm)
        .decimals(2),
    Row("WedgeNode::IdentText3")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::IdentText3", "Maker of the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::IdentText3", "Wedge maker"))
        .noteText(identRemark)
        .flags(0x2),
    Row("WedgeNode::Elevation")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::Elevation", "Distance from the wedge's front to where the beam leaves it."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::Elevation", "Elevation"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::Elevation", "Writing it fits the wedge's length, heights and primary offset."))
        .defaultValue(W::elevationDefault)
        .flags(0x20)
        .step(W::lengthStep),
    Row("WedgeNode::ContactDiameter")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::ContactDiameter", "Diameter the curved contact face is made for."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::ContactDiameter", "Contact diameter"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::ContactDiameter", "Near the part's diameter, or its inner one for an inner contact."))
        .defaultValue(W::offsetHighest)
        .step(W::lengthStep),
    Row("WedgeNode::WaveMode")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::WaveMode", "Waves used in the part: longitudinal (0) or shear (1)."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::WaveMode", "Wave mode"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::WaveMode", "Shear waves need a rotated wedge.")),
    Row("WedgeNode::RoofAngle")
        .infoText(QT_TRANSLATE_NOOP("WedgeNode::RoofAngle", "Tilt of the probe's face across the wedge."))
        .label(QT_TRANSLATE_NOOP("WedgeNode::RoofAngle", "Roof angle"))
        .noteText(QT_TRANSLATE_NOOP("WedgeNode::RoofAngle", "Zero for a wedge without side tilt."))
        .defaultValue(0.0)
        .flags(0x20)
        .maximum(W::angleBound)
        .minimum(-W::angleBound)
        .step(W::lengthStep),
};
// 26 rows for 26 enumerators. Rows such as ProbeOrigin or ReferenceFrame carry a name and nothing
// else, yet they have to stay: an enumerator is the index of its row, and dropping one would shift
// the rows after it. The check compares counts alone, so the order has to be kept by hand when a
// row is added or moved.
static_assert(std::size(wedgeRows) == WedgeDefinitions::RowCount);

// The wedge's children that are definitions, at their places among its 32 children (the
// owner link, the enable flag, the primary offset's input and value, and the reference
// point's proxy are none).
constexpr DefinitionPlacement wedgePlacements[] = {
    {2, "wedgeMode", W::WedgeMode, nullptr},
    {3, "identText1", W::IdentText1, nullptr},
    {4, "identText2", W::IdentText2, nullptr},
    {5, "identText3", W::IdentText3, nullptr},
    {7, "velocity", W::Velocity, nullptr},
    {8, "waveMode", W::WaveMode, nullptr},
    {9, "criticalAngleL", W::CriticalAngle, nullptr},
    {10, "criticalAngleS", W::CriticalAngle, nullptr},
    {11, "contactShape", W::ContactShape, nullptr},
    {12, "wedgeAngle", W::WedgeAngle, nullptr},
    {13, "refractedAngle", W::RefractedAngle, nullptr},
    {14, "contactDiameter", W::ContactDiameter, nullptr},
    {15, "contactRadius", W::ContactRadius, nullptr},
    {16, "width", W::Width, nullptr},
    {17, "length", W::Length, nullptr},
    {18, "curvatureLift", W::CurvatureLift, nullptr},
    {19, "height", W::Height, nullptr},
    {20, "elementHeight", W::ElementHeight, nullptr},
    {21, "roofAngle", W::RoofAngle, nullptr},
    {24, "secondaryOffset", W::SecondaryOffset, nullptr},
    {25, "elevation", W::Elevation, nullptr},
    {26, "elevationOnCurve", W::ElevationOnCurve, nullptr},
    {27, "normalOffset", W::NormalOffset, nullptr},
    {28, "referencePoint", W::ReferencePoint, nullptr},
    {29, "referenceFrame", W::ReferenceFrame, nullptr},
    {31, "probePlacement", W::ProbePlacement, nullptr},
    {32, "probeOrigin", W::ProbeOrigin, nullptr},
};
// One more placement than rows, because CriticalAngle is placed twice: as criticalAngleL at 9 and
// criticalAngleS at 10, which share texts, unit and decimals. That makes 27 placements for 26
// rows. With the five places that hold no definition (1, 6, 22, 23 and 30) they fill the 32
// children. A new definition needs its row and its placement, or one of the two checks stops the
// build; a wrong place number passes both.
static_assert(std::size(wedgePlacements) == WedgeDefinitions::RowCount + 1);

} // namespace

// Turns one entry of the header's X list into the instantiation of its definition class; the
// enumerator passed along selects the class's row in WedgeDefinitions.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, WedgeDefinitions, WedgeDefinitions::Name)
// The list is expanded once per definition, not per child, so the two critical angles share a
// single class. A definition added to the X list is instantiated here without further change.
VORLAN_WEDGE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const WedgeDefinitions::rows = wedgeRows;
// Both sizes are taken from the arrays, so a new row or placement needs no edit here. The two
// counts differ (26 rows, 27 placements), so each has to stay beside its own array.
const DefinitionTable WedgeDefinitions::table = {"WedgeNode", wedgeRows, int(std::size(wedgeRows)), wedgePlacements,
                                                 int(std::size(wedgePlacements))};

// Gives the node name of the definition at a place counted from 1, as in the placements: 2 gives
// "wedgeMode" and 10 gives "criticalAngleS". Works on the constant array and not on the table, so
// it needs no wedge and does not depend on the table having been initialised.
QString WedgeDefinitions::childName(int place)
{
    // A search and not an index, because the places have gaps: place 7, "velocity", is the fifth
    // entry. The first match wins, so places have to be unique.
    for (const DefinitionPlacement& placement : wedgePlacements)
        if (placement.place == place)
            return QString::fromLatin1(placement.nodeName);
    // Reached for the wedge's children that are no definitions, such as place 6, and for numbers
    // outside 1 to 32. The string is null, so a caller can test the result with isNull before
    // using it as a name.
    return QString();
}

} // namespace hmi::model
