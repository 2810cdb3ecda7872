/*
 * Holds the constant data of the part node's parameters and ties it to their classes. A row gives
 * a definition's texts, default, limits, step and flags, and is found by its position, which must
 * equal the class's enumerator in PartDefinitions. The placements say which definitions become
 * children, under what name and by which create function. Both arrays are private here and are
 * reached through PartDefinitions::rows and PartDefinitions::table.
 */
#include "model/definitions/partdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// Limits of the velocities (m/s); their step is the free number's step.
constexpr float velocityHighest = 20000.0f;
// Used by VelocityBase alone. The rows of the two velocities state no limits or step, since their
// classes derive from part::VelocityBase. A changed bound therefore concerns both, and their
// defaults, 5920 and 3230, have to stay inside 0 to 20000.
constexpr double velocityLowest = 0.0;
// Step of VelocityBase and of PartValue3, so a change here affects the velocities and the weld cap
// length together. As a float, 0.1 would widen to about 0.10000000149; the float constants 20000
// and 10 are whole numbers that both types hold exactly.
constexpr double fineStep = 0.1;
// Diameter step and thickness default are one constant.
constexpr float coarseStep = 10.0f;

// Remarks shared by groups of definitions.
constexpr char describingText[] = QT_TRANSLATE_NOOP("PartNode", "Free text describing the part.");
// Used by PartText5 to PartText8; the other text rows and PartValue1 take describingText. The
// macro leaves only the source text in the constant and marks it for extraction under the context
// PartNode, not under a class such as PartNode::PartText5. A lookup in another context finds no
// translation and gives the English text back.
constexpr char identifyingText[] = QT_TRANSLATE_NOOP("PartNode", "Free text identifying the part.");
// Shared by both velocity rows. Qt finds a translation by its source text, so after a change of
// wording the existing translations no longer match until they are updated.
constexpr char velocityRemark[] = QT_TRANSLATE_NOOP("PartNode", "Follows the material; a typed value stays until the material changes.");

// In place order; VelocityBase only serves as the base of the two velocities.
constexpr Row partRows[] = {
    Row("PartNode::Material")
        .infoText(QT_TRANSLATE_NOOP("PartNode::Material", "Material of the part; it sets both sound velocities."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::Material", "Material"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::Material", "Choose from the list or type a name."))
        .flags(0x2),
    Row("PartNode::PartText1")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText1", "Code of the standard the part is made to."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartText1", "Standard code"))
        .noteText(describingText)
        .flags(0x2),
    Row("PartNode::PartValue1")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartValue1", "A free number recorded with the part."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartValue1", "Part number value"))
        .noteText(describingText)
        .flags(0x2),
    Row("PartNode::PartText2")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText2", "Drawing reference of the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::PartText2", "Drawing"))
        .noteText(describingText)
        .flags(0x2)
        .decimals(100), // the longest drawing reference
    Row("PartNode::PartText3")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText3", "Name of the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::PartText3", "Part name"))
        .noteText(describingText)
        .flags(0x2),
    Row("PartNode::PartText4")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText4", "Serial number of the part."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartText4", "Serial"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartText4", "Serial number"))
        .noteText(describingText)
        .flags(0x2),
    Row("PartNode::VelocityBase").flags(0x42).limits(velocityLowest, velocityHighest).step(fineStep),
    Row("PartNode::LongitudinalVelocity")
        .infoText(QT_TRANSLATE_NOOP("PartNode::LongitudinalVelocity", "Speed of longitudinal waves in the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::LongitudinalVelocity", "Longitudinal velocity"))
        .noteText(velocityRemark)
        .defaultValue(5920.0)
        .flags(0x42),
    Row("PartNode::ShearVelocity")
        .infoText(QT_TRANSLATE_NOOP("PartNode::ShearVelocity", "Speed of shear waves in the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::ShearVelocity", "Shear velocity"))
        .noteText(velocityRemark)
        .defaultValue(3230.0)
        .flags(0x42),
    Row("PartNode::PartValue2")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartValue2", "Length of the inspected zone."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartValue2", "Zone"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartValue2", "Zone length"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::PartValue2", "Used in reports only."))
        .defaultValue(50.0f)
        .flags(0x42)
        .limits(0.0, 10000.0f)
        .step(1.0),
    Row("PartNode::PartText5")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText5", "Heat or batch of the part's material."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartText5", "Batch"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartText5", "Material batch"))
        .noteText(identifyingText)
        .flags(0x2),
    Row("PartNode::PartText6")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText6", "Surface condition of the part."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartText6", "Surface"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartText6", "Surface condition"))
        .noteText(identifyingText)
        .flags(0x2),
    Row("PartNode::PartText7")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText7", "Heat treatment of the part."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartText7", "Treatment"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartText7", "Heat treatment"))
        .noteText(identifyingText)
        .flags(0x2),
    Row("PartNode::PartText8")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartText8", "Weld or joint type of the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::PartText8", "Joint"))
        .noteText(identifyingText)
        .flags(0x2),
    Row("PartNode::PartValue3")
        .infoText(QT_TRANSLATE_NOOP("PartNode::PartValue3", "Length of the weld cap."))
        .shortLabel(QT_TRANSLATE_NOOP("PartNode::PartValue3", "Cap"))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::PartValue3", "Weld cap length"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::PartValue3", "Zero when the part has no weld."))
        .defaultValue(0.0)
        .flags(0x57)
        .limits(0.0, 1000.0f)
        .step(fineStep)
        .decimals(4),
    Row("PartNode::Shape")
        .infoText(QT_TRANSLATE_NOOP("PartNode::Shape", "Whether the part is flat or curved, and on which side it is scanned."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::Shape", "Shape"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::Shape", "A curved part also needs its diameter."))
        .flags(0x2),
    Row("PartNode::ShapeOption")
        .infoText(QT_TRANSLATE_NOOP("PartNode::ShapeOption", "How a curved part is inspected: along or around its axis."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::ShapeOption", "Scan direction"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::ShapeOption", "Only used for curved parts."))
        .flags(0x42)
        .version(2),
    Row("PartNode::Diameter")
        .infoText(QT_TRANSLATE_NOOP("PartNode::Diameter", "Outer diameter of a curved part."))
        .longLabel(QT_TRANSLATE_NOOP("PartNode::Diameter", "Diameter"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::Diameter", "The radius is half of it."))
        .defaultValue(100.0f)
        .flags(0x2)
        .limits(1.0, 10000.0f)
        .step(coarseStep)
        .decimals(1),
    Row("PartNode::Radius")
        .label(QT_TRANSLATE_NOOP("PartNode::Radius", "Radius"))
        .attribute(0)
        .unit(hmi::LengthMm)
        .decimals(2),
    Row("PartNode::Thickness")
        .infoText(QT_TRANSLATE_NOOP("PartNode::Thickness", "Wall thickness of the part."))
        .label(QT_TRANSLATE_NOOP("PartNode::Thickness", "Thickness"))
        .noteText(QT_TRANSLATE_NOOP("PartNode::Thickness", "Less than the radius for a curved part."))
        .defaultValue(coarseStep)
        .flags(0x46)
        .maximum(500.0f)
        .minimum(0.01),
    Row("PartNode::Geometry"),
    Row("PartNode::Display"),
};
// Compares counts only: 22 rows against the enumerators before RowCount. A row or list entry added
// alone stops the build, but rows in the wrong order still pass. Swapping the two velocity rows,
// for example, would give LongitudinalVelocity the default 3230 and ShearVelocity 5920. A new
// definition needs its row and its entry in VORLAN_PART_DEFINITIONS at the same position.
static_assert(std::size(partRows) == PartDefinitions::RowCount);

// The definitions' namespace is opened for this table alone: the library compiles its
// sources in batches, where a directive in the unnamed namespace reaches the whole batch.
namespace partplacements {
using namespace part;
// Places count from 1 and are separate from row positions, which count from 0. VelocityBase is row
// 6 and has no placement, so partText4 is row 5 at place 6, while longitudinalVelocity is row 7 at
// place 7. The enumerator selects the row, and the create function must name the same class.
// Radius, geometry and display are computed by the part node and have a null create function, so
// the pointer has to be tested before a call. The default diameter of 100 means a radius of 50.
constexpr DefinitionPlacement partPlacements[] = {
    {1, "material", PartDefinitions::Material, &createDefinition<Material>},
    {2, "partText1", PartDefinitions::PartText1, &createDefinition<PartText1>},
    {3, "partValue1", PartDefinitions::PartValue1, &createDefinition<PartValue1>},
    {4, "partText2", PartDefinitions::PartText2, &createDefinition<PartText2>},
    {5, "partText3", PartDefinitions::PartText3, &createDefinition<PartText3>},
    {6, "partText4", PartDefinitions::PartText4, &createDefinition<PartText4>},
    {7, "longitudinalVelocity", PartDefinitions::LongitudinalVelocity, &createDefinition<LongitudinalVelocity, true>},
    {8, "shearVelocity", PartDefinitions::ShearVelocity, &createDefinition<ShearVelocity, true>},
    {9, "partValue2", PartDefinitions::PartValue2, &createDefinition<PartValue2, true>},
    {10, "partText5", PartDefinitions::PartText5, &createDefinition<PartText5>},
    {11, "partText6", PartDefinitions::PartText6, &createDefinition<PartText6>},
    {12, "partText7", PartDefinitions::PartText7, &createDefinition<PartText7>},
    {13, "partText8", PartDefinitions::PartText8, &createDefinition<PartText8>},
    {14, "partValue3", PartDefinitions::PartValue3, &createDefinition<PartValue3, true>},
    {15, "shape", PartDefinitions::Shape, &createDefinition<Shape>},
    {16, "shapeOption", PartDefinitions::ShapeOption, &createDefinition<ShapeOption>},
    {17, "diameter", PartDefinitions::Diameter, &createDefinition<Diameter, true>},
    {18, "radius", PartDefinitions::Radius, nullptr},
    {19, "thickness", PartDefinitions::Thickness, &createDefinition<Thickness, true>},
    {20, "geometry", PartDefinitions::Geometry, nullptr},
    {21, "display", PartDefinitions::Display, nullptr},
};
} // namespace partplacements
using partplacements::partPlacements;

} // namespace

// Passes on the three arguments that identify a definition type: base, table struct and
// enumerator. It has to be expanded outside the unnamed namespace, because an explicit
// instantiation must stand in a namespace that encloses its template.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, PartDefinitions, PartDefinitions::Name)
// Supplies the instances that the header announces as extern from the same list. Without them,
// other sources would still compile but fail to link.
VORLAN_PART_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const PartDefinitions::rows = partRows;
// Pointers carry no array length, so the table also stores the counts, 22 rows and 21 placements,
// taken from the arrays to stay right when entries are added. The rows member is the address of a
// constexpr array and is therefore set before any dynamic initialisation runs.
const DefinitionTable PartDefinitions::table = {"PartNode", partRows, int(std::size(partRows)), partPlacements,
                                                int(std::size(partPlacements))};

} // namespace hmi::model
