#pragma once
// The definitions of the quadrant features' parameters (owner "QuadFeature"): the
// feature's width and its four sums, each quadrant's index (its mode: which quadrant it
// is) and the quadrant values of both families. The values of a quadrant are named
// after it: their name and title are formats whose placeholder takes the quadrant's
// text, read from the quadrant's index at every call (`ModeQualified`).
//
//     quadrant->offset->label(); // "Offset, bottom left"

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"
#include "param/leafclasses.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_QUAD_DEFINITIONS(X)                                                                                     \
    X(Width, param::LengthLeaf)                                                                                        \
    X(RightRemainder, param::DerivedLeaf<double>)                                                                      \
    X(LeftRemainder, param::DerivedLeaf<double>)                                                                       \
    X(BottomOffsets, param::DerivedLeaf<double>)                                                                       \
    X(TopOffsets, param::DerivedLeaf<double>)                                                                          \
    X(IndexB, param::IntLeaf)                                                                                          \
    X(IndexA, param::IntLeaf)                                                                                          \
    X(Extent, param::DoubleLeaf)                                                                                       \
    X(Inset, param::DoubleLeaf)                                                                                        \
    X(Shift, param::DoubleLeaf)                                                                                        \
    X(HeightB, param::DerivedLeaf<double>)                                                                             \
    X(OffsetB, param::DoubleLeaf)                                                                                      \
    X(HeightA, param::DerivedLeaf<double>)                                                                             \
    X(OffsetA, param::DoubleLeaf)                                                                                      \
    X(Angle, param::DoubleLeaf)

namespace hmi::model {

struct QuadDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_QUAD_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    static constexpr double valueHighest = 1000.0;  // K2: the width's, an extent's and an offset's upper limit
    static constexpr double valueStep = 0.1;        // K3
    static constexpr double angleHighest = 90.0;    // K5
    static constexpr double angleLowest = 1.0;
    static constexpr double angleStep = 1.0;        // K6
    static constexpr double movedLowest = -1000.0;  // K8: an inset's and a shift's lower limit
};

namespace quaddef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, QuadDefinitions, QuadDefinitions::Name>;
VORLAN_QUAD_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace quaddef

#define VORLAN_DEFINITION_EXTERN(Name, Base) VORLAN_DEFINED_EXTERN(Base, QuadDefinitions, QuadDefinitions::Name)
VORLAN_QUAD_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The text of a quadrant index (0 top left, 1 top right, 2 bottom left, 3 bottom right),
// translated; another value gives "model::QuadrantMode::<n>(BAD)".
QString quadrantText(int index);

// The index of the quadrant that holds a quadrant value: its parent's child "index",
// under the tree lock. Throws code 3 without a parent.
int quadrantIndexOf(const hmi::param::Param* value);

// A quadrant value whose name and title name its quadrant: the definition's texts are
// formats whose first placeholder takes the quadrant's text. Without a parent the
// texts throw (code 3).
template <typename Definition>
class ModeQualified : public Definition
{
public:
    using Definition::Definition;

    QString label() const override
    {
        return Definition::label().arg(quadrantText(quadrantIndexOf(this)), 0, QLatin1Char(' '));
    }
    QString longLabel() const override { return label(); }
    QString shortLabel() const override
    {
        return Definition::shortLabel().arg(quadrantText(quadrantIndexOf(this)), 0, QLatin1Char(' '));
    }
};

} // namespace hmi::model
