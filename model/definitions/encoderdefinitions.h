/*
 * Turns two lists of rows into everything that has to agree on them: an enum of row numbers, a
 * class per row and an extern declaration per row, for the encoder setup and for its axes. Each
 * list is expanded three times, so a row added, moved or dropped changes numbers, classes and
 * declarations together. A class is Defined over its base, the owning struct and the row number;
 * that struct also declares the row array and the table the number refers to. The expansions stand
 * inside hmi::model, from where the param:: prefix of the bases must resolve.
 */
#pragma once
// The parameter definitions of the encoder setup and of its two axes. The setup and
// each axis build their children from the placements of their table, in place order;
// the children whose class computes or checks something are subclasses of these
// definitions, built by their owner.

#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "model/definitions/furtherdefinitions.h"
#include "param/derivedleaf.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_ENCODER_SETUP_DEFINITIONS(X)                                                                            \
    X(Label, ParameterLeaf<param::StringLeaf>)                                                                         \
    X(Mode, ParameterLeaf<param::ValueLeaf<param::EncoderModeEnum>>)                                                   \
    X(FrameCount, param::DerivedLeaf<qint32>)                                                                          \
    X(AuxiliaryFlag, ParameterLeaf<param::BooleanLeaf>)                                                                \
    X(OffsetY, ParameterLeaf<param::CoordinateLeaf>)                                                                   \
    X(OffsetX, ParameterLeaf<param::CoordinateLeaf>)                                                                   \
    X(Rotation, ParameterLeaf<param::AngleLeaf>)                                                                       \
    X(UnencodedOption, ParameterLeaf<param::BooleanLeaf>)                                                              \
    X(UnencodedValue, ParameterLeaf<param::TimeLeaf>)                                                                  \
    X(TransformBase, TransformNode)                                                                                    \
    X(BaseTransform, encoder::TransformBase)                                                                           \
    X(Placement, TransformNode)                                                                                        \
    X(WrapFlag, ParameterLeaf<param::BooleanLeaf>)                                                                     \
    X(WrapPeriod, ParameterLeaf<param::LengthLeaf>)

// The preprocessor splits macro arguments at commas without regard to angle brackets, so a Base
// with two template arguments needs an alias before it can stand in a row.
#define VORLAN_ENCODER_AXIS_DEFINITIONS(X)                                                                             \
    X(AxisIndex, param::DerivedLeaf<qint32>)                                                                           \
    X(Source, ParameterLeaf<param::ValueLeaf<param::EncoderAxisEnum>>)                                                 \
    X(Resolution, ParameterLeaf<param::EncoderResolutionLeaf>)                                                         \
    X(Caption, ParameterLeaf<param::StringLeaf>)                                                                       \
    X(Start, ParameterLeaf<param::CoordinateLeaf>)                                                                     \
    X(CountLength, param::DerivedLeaf<double>)                                                                         \
    X(Step, ParameterLeaf<param::LengthLeaf>)                                                                          \
    X(Length, ParameterLeaf<param::LengthLeaf>)                                                                        \
    X(GridMode, ParameterLeaf<param::ValueLeaf<param::EncoderFlagEnum>>)                                               \
    X(SourceFlag, ParameterLeaf<param::BooleanLeaf>)                                                                   \
    X(Origin, param::DerivedLeaf<double>)                                                                              \
    X(Count, param::DerivedLeaf<qint32>)                                                                               \
    X(End, param::DerivedLeaf<double>)                                                                                 \
    X(RefreshFlag, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(Preset, ParameterLeaf<param::CoordinateLeaf>)                                                                    \
    X(UserFlag, ParameterLeaf<param::BooleanLeaf>)                                                                     \
    X(ScaledCountLength, param::DerivedLeaf<double>)                                                                   \
    X(Margin, param::DerivedLeaf<double>)                                                                              \
    X(LowerBound, param::DerivedLeaf<double>)                                                                          \
    X(UpperBound, param::DerivedLeaf<double>)

namespace hmi::model {

// The enumerators stay inside the struct, which lets the classes in namespace encoder carry the
// same names as their rows.
struct EncoderSetupDefinitions
{
    // Label is 0, WrapPeriod 13 and RowCount, one past the last row, 14.
    enum Row {
// Only Name is used; the comma it leaves after the last row separates that row from RowCount.
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_ENCODER_SETUP_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    // Only declared here. The source file that defines it must fill the array in enum order, since
    // a row is found by its number.
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

// One set of rows serves both axes; which axis a node stands for is itself a row, AxisIndex.
struct EncoderAxisDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        // AxisIndex is 0, UpperBound 19 and RowCount 20. A row inserted in between renumbers those
        // after it, so its entry in the row array must go in at the same position.
        VORLAN_ENCODER_AXIS_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace encoder {
// WrapFlag, for example, becomes Defined over ParameterLeaf<param::BooleanLeaf> with row 12. The
// row number keeps definitions with the same base, such as OffsetY and OffsetX, distinct types.
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, EncoderSetupDefinitions, EncoderSetupDefinitions::Name>;
// Order matters here: BaseTransform takes encoder::TransformBase as its base, an alias made by the
// row just before it, so TransformBase must stay above it.
VORLAN_ENCODER_SETUP_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace encoder

namespace encoderaxis {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, EncoderAxisDefinitions, EncoderAxisDefinitions::Name>;
// No axis row builds on another, so their order settles the numbers only.
VORLAN_ENCODER_AXIS_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace encoderaxis

// Expanded outside namespace encoder, which is why the list writes the base of BaseTransform with
// its encoder:: prefix; a bare name would be looked up in hmi::model instead.
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, EncoderSetupDefinitions, EncoderSetupDefinitions::Name)
// The #undef that follows lets the axis block define the same macro name with a different body,
// which would otherwise be an ill-formed redefinition.
VORLAN_ENCODER_SETUP_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, EncoderAxisDefinitions, EncoderAxisDefinitions::Name)
VORLAN_ENCODER_AXIS_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN
} // namespace hmi::model
