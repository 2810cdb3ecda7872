/*
 * Supplies the constant data behind a feature made of four quadrants: texts, defaults, limits and
 * steps for each value, and where the feature's own children sit. The rows are built at compile
 * time and published through `QuadDefinitions::rows` and `QuadDefinitions::table`, where a
 * placement refers to its row by enum value. Texts stay as untranslated literals in the rows. Two
 * helpers serve the quadrant values: one reads the index of the quadrant a value belongs to, the
 * other turns such an index into the translated name.
 */
#include "model/definitions/quaddefinitions.h"

#include "param/paramsys.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

namespace {

// Serves both as the table's owner name and as the translation context of the shared texts, so it
// has to equal the literal "QuadFeature" written in their QT_TRANSLATE_NOOP marks.
constexpr char quadOwner[] = "QuadFeature";
// Must equal the context literal in the marks of `quadrantNames`: Qt finds a translation by
// context and source text, and a mismatch would leave the names untranslated.
constexpr char quadrantContext[] = "QuadFeature::Quadrant";
// Appears only in the text `quadrantText` builds for an index outside the names.
constexpr char quadrantTypeName[] = "model::QuadrantMode";
// The position is the quadrant index: 0 is top left, 1 top right, 2 bottom left, 3 bottom right.
// Reordering the entries changes which name a stored index shows. The marks leave the literals as
// they are; translation happens at each call of `quadrantText`.
constexpr const char* quadrantNames[] = {
    QT_TRANSLATE_NOOP("QuadFeature::Quadrant", "top left"),
    QT_TRANSLATE_NOOP("QuadFeature::Quadrant", "top right"),
    QT_TRANSLATE_NOOP("QuadFeature::Quadrant", "bottom left"),
    QT_TRANSLATE_NOOP("QuadFeature::Quadrant", "bottom right"),
};

// Half of this is 10, so the default offset of 5 lies within the half width that the width's note
// names as the bound.
constexpr double widthDefault = 20.0;   // K7
// Shared by the extent row and both offset rows, so a change here moves all three defaults.
constexpr double extentDefault = 5.0;   // K1: an extent's and an offset's default
// Has to stay between `Q::angleLowest` and `Q::angleHighest`, the limits set on the same row.
constexpr double angleDefault = 60.0;   // K4

using Q = QuadDefinitions;
using QuadRow = DefinitionRow;

// The height and the offset of both quadrant families: one row each, under the family's name.
constexpr QuadRow heightRow(const char* name)
{
    // The row's name carries the family, as in "QuadFeature::HeightB", while its texts are marked
    // under the plain owner; `translatedIn` names that context. Only a lower limit is set, since
    // the height is computed from the quadrant's other values.
    return QuadRow(name)
        .translatedIn(quadOwner)
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "Height of the quadrant's face."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature", "Height, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature", "%1 height"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "Computed from the quadrant's values."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(0.0)
        .step(Q::valueStep);
}

// Mirrors `heightRow` for the offsets, with the limit on the other side: a fixed maximum and no
// minimum in the row. The tighter bound, from the width and the quadrant's other values, is not
// part of this constant data.
constexpr QuadRow offsetRow(const char* name)
{
    return QuadRow(name)
        .translatedIn(quadOwner)
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "Distance of the face from the centre line."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature", "Offset, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature", "%1 offset"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "Bounded by the width and the quadrant's other values."))
        .defaultValue(extentDefault)
        .flags(0x42)
        .maximum(Q::valueHighest)
        .step(Q::valueStep);
}

// The texts of a quadrant value: its name and title formats take the quadrant's text.
// Children of one name in both families share their texts, marked in the owner's
// context; so do the extent and the angle their description, the remainders their
// hint, and the sums theirs.
constexpr QuadRow quadRows[] = {
    QuadRow("QuadFeature::Width")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::Width", "Width of the feature across the weld."))
        .label(QT_TRANSLATE_NOOP("QuadFeature::Width", "Width"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature::Width", "The offsets of the quadrants stay within half of it."))
        .defaultValue(widthDefault)
        .flags(0x42)
        .limits(0.0, Q::valueHighest)
        .step(Q::valueStep),
    QuadRow("QuadFeature::RightRemainder")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::RightRemainder", "Wall left on the right beside the faces."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::RightRemainder", "Remaining wall, right"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::RightRemainder", "Right remainder"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "The thickness less the heights of the side's two quadrants."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(0.0)
        .step(Q::valueStep),
    QuadRow("QuadFeature::LeftRemainder")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::LeftRemainder", "Wall left on the left beside the faces."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::LeftRemainder", "Remaining wall, left"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::LeftRemainder", "Left remainder"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "The thickness less the heights of the side's two quadrants."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(0.0)
        .step(Q::valueStep),
    QuadRow("QuadFeature::BottomOffsets")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::BottomOffsets", "Opening of the feature at the bottom."))
        .label(QT_TRANSLATE_NOOP("QuadFeature::BottomOffsets", "Bottom opening"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "The sum of the two quadrants' offsets."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(0.0)
        .step(Q::valueStep),
    QuadRow("QuadFeature::TopOffsets")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::TopOffsets", "Opening of the feature at the top."))
        .label(QT_TRANSLATE_NOOP("QuadFeature::TopOffsets", "Top opening"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature", "The sum of the two quadrants' offsets."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(0.0)
        .step(Q::valueStep),
    QuadRow("QuadFeature::IndexB")
        .translatedIn(quadOwner)
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "Which quadrant of the section the values describe."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature", "Quadrant"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature", "Quadrant of the section"))
        .defaultValue(0.0),
    QuadRow("QuadFeature::IndexA")
        .translatedIn(quadOwner)
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "Which quadrant of the section the values describe."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature", "Quadrant"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature", "Quadrant of the section"))
        .defaultValue(0.0),
    QuadRow("QuadFeature::Extent")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "A value that shapes the quadrant's face."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::Extent", "Extent, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::Extent", "%1 extent"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature::Extent", "Depth the face reaches from its wall."))
        .defaultValue(extentDefault)
        .flags(0x42)
        .maximum(Q::valueHighest)
        .step(Q::valueStep),
    QuadRow("QuadFeature::Inset")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::Inset", "How far the face starts below its wall."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::Inset", "Inset, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::Inset", "%1 inset"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature::Inset", "At most the thickness less the extent."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(Q::movedLowest)
        .step(Q::valueStep),
    QuadRow("QuadFeature::Shift")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature::Shift", "How far the face's foot moves across."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::Shift", "Shift, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::Shift", "%1 shift"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature::Shift", "Negative towards the centre line."))
        .defaultValue(0.0)
        .flags(0x42)
        .minimum(Q::movedLowest)
        .step(Q::valueStep),
    heightRow("QuadFeature::HeightB"),
    offsetRow("QuadFeature::OffsetB"),
    heightRow("QuadFeature::HeightA"),
    offsetRow("QuadFeature::OffsetA"),
    QuadRow("QuadFeature::Angle")
        .infoText(QT_TRANSLATE_NOOP("QuadFeature", "A value that shapes the quadrant's face."))
        .longLabel(QT_TRANSLATE_NOOP("QuadFeature::Angle", "Angle, %1"))
        .shortLabel(QT_TRANSLATE_NOOP("QuadFeature::Angle", "%1 angle"))
        .noteText(QT_TRANSLATE_NOOP("QuadFeature::Angle", "Degrees from the wall, up to a right angle."))
        .defaultValue(angleDefault)
        .flags(0x42)
        .limits(Q::angleLowest, Q::angleHighest)
        .step(Q::angleStep),
};
// Catches a row added or dropped on one side only. It compares counts, not order: two swapped rows
// still compile, and a placement such as `Q::Width` would then pick up another value's texts and
// limits.
static_assert(std::size(quadRows) == Q::RowCount);

// The feature's own children after the kind and the side; the quadrants sit between
// the width and the sums (places 4 to 7). The features build them themselves.
constexpr DefinitionPlacement quadPlacements[] = {
    {3, "width", Q::Width, nullptr},
    {8, "rightRemainder", Q::RightRemainder, nullptr},
    {9, "leftRemainder", Q::LeftRemainder, nullptr},
    {10, "bottomOffsets", Q::BottomOffsets, nullptr},
    {11, "topOffsets", Q::TopOffsets, nullptr},
};

} // namespace

// The list macro expands this once per entry, so a new entry gets its instance without an edit
// here; it still needs its row in `quadRows`, at the matching position.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, QuadDefinitions, QuadDefinitions::Name)
VORLAN_QUAD_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const QuadDefinitions::rows = quadRows;
// The lengths are passed along because the arrays decay to pointers. There are fewer placements
// than rows: the rows of the quadrants' own values have no place here.
const DefinitionTable QuadDefinitions::table = {quadOwner, quadRows, int(std::size(quadRows)), quadPlacements,
                                                int(std::size(quadPlacements))};

// Gives the translated name for 0 to 3, or the source text if no translation is loaded. Any other
// index yields a visible marker instead of reading past the array: 4 becomes
// "model::QuadrantMode::4(BAD)". The -1 from `quadrantIndexOf` ends up there too.
QString quadrantText(int index)
{
    if (index >= 0 && index < int(std::size(quadrantNames)))
        return QCoreApplication::translate(quadrantContext, quadrantNames[index]);
    // The first `arg` fills %1 with the type name, the second fills %2 with the index.
    return QStringLiteral("%1::%2(BAD)").arg(QLatin1String(quadrantTypeName)).arg(index);
}

// Finds the quadrant by going up to the value's parent and reading that node's child "index". The
// value therefore has to be a direct child of a quadrant; a deeper descendant would look in the
// wrong node.
int quadrantIndexOf(const hmi::param::Param* value)
{
    hmi::param::Param* quadrant = value->parentAs<hmi::param::Param>();
    // Held until the function returns, so the child lookup and the read of its value happen under
    // the same lock.
    hmi::param::ParamSysLocker locker(true);
    // The cast gives null both for a null child and for one that is not an `IntLeaf`, so one test
    // covers both cases.
    const auto* index = dynamic_cast<const hmi::param::IntLeaf*>(quadrant->tryChild(QStringLiteral("index")));
    // -1 is never a valid position in `quadrantNames`, which keeps "no index" distinct from
    // quadrant 0.
    return index ? index->value() : -1;
}

} // namespace hmi::model
