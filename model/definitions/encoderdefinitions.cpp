#include "model/definitions/encoderdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// In place order.
constexpr Row setupRows[] = {
    Row("EncoderSetupNode::Label"),
    Row("EncoderSetupNode::Mode").version(2),
    Row("EncoderSetupNode::FrameCount"),
    Row("EncoderSetupNode::AuxiliaryFlag"),
    Row("EncoderSetupNode::OffsetY"),
    Row("EncoderSetupNode::OffsetX"),
    Row("EncoderSetupNode::Rotation"),
    Row("EncoderSetupNode::UnencodedOption"),
    Row("EncoderSetupNode::UnencodedValue").defaultValue(1.0).minimum(0.0),
    Row("EncoderSetupNode::BaseTransform"),
    Row("EncoderSetupNode::Placement"),
};
static_assert(std::size(setupRows) == EncoderSetupDefinitions::RowCount);

constexpr Row axisRows[] = {
    Row("EncoderAxisNode::AxisIndex"),
    Row("EncoderAxisNode::Source"),
    // Counts per millimetre.
    Row("EncoderAxisNode::Resolution").defaultValue(10.0).minimum(0.0),
    Row("EncoderAxisNode::Caption"),
    Row("EncoderAxisNode::Start"),
    Row("EncoderAxisNode::CountLength"),
    Row("EncoderAxisNode::Step"),
    Row("EncoderAxisNode::Length").defaultValue(100.0),
    Row("EncoderAxisNode::GridMode"),
    Row("EncoderAxisNode::SourceFlag"),
    Row("EncoderAxisNode::Origin"),
    Row("EncoderAxisNode::Count"),
    Row("EncoderAxisNode::End"),
    Row("EncoderAxisNode::RefreshFlag"),
    Row("EncoderAxisNode::Preset"),
    Row("EncoderAxisNode::UserFlag"),
    Row("EncoderAxisNode::ScaledCountLength"),
    Row("EncoderAxisNode::Margin"),
    Row("EncoderAxisNode::LowerBound"),
    Row("EncoderAxisNode::UpperBound"),
};
static_assert(std::size(axisRows) == EncoderAxisDefinitions::RowCount);

// Children 12 of the setup (its timer) is no node; the owners build the children whose
// class computes or checks something themselves.
constexpr DefinitionPlacement setupPlacements[] = {
    {1, "label", EncoderSetupDefinitions::Label, &createDefinition<encoder::Label>},
    {2, "mode", EncoderSetupDefinitions::Mode, nullptr},
    {5, "frameCount", EncoderSetupDefinitions::FrameCount, nullptr},
    {6, "auxiliaryFlag", EncoderSetupDefinitions::AuxiliaryFlag, nullptr},
    {7, "offsetY", EncoderSetupDefinitions::OffsetY, &createDefinition<encoder::OffsetY, true>},
    {8, "offsetX", EncoderSetupDefinitions::OffsetX, &createDefinition<encoder::OffsetX, true>},
    {9, "rotation", EncoderSetupDefinitions::Rotation, nullptr},
    {10, "unencodedOption", EncoderSetupDefinitions::UnencodedOption, &createDefinition<encoder::UnencodedOption>},
    {11, "unencodedValue", EncoderSetupDefinitions::UnencodedValue, nullptr},
    {13, "baseTransform", EncoderSetupDefinitions::BaseTransform, nullptr},
    {14, "placement", EncoderSetupDefinitions::Placement, nullptr},
};

constexpr DefinitionPlacement axisPlacements[] = {
    {1, "axisIndex", EncoderAxisDefinitions::AxisIndex, nullptr},
    {2, "source", EncoderAxisDefinitions::Source, nullptr},
    {3, "resolution", EncoderAxisDefinitions::Resolution, nullptr},
    {4, "caption", EncoderAxisDefinitions::Caption, &createDefinition<encoderaxis::Caption>},
    {5, "start", EncoderAxisDefinitions::Start, &createDefinition<encoderaxis::Start, true>},
    {6, "countLength", EncoderAxisDefinitions::CountLength, nullptr},
    {7, "step", EncoderAxisDefinitions::Step, nullptr},
    {8, "length", EncoderAxisDefinitions::Length, nullptr},
    {9, "gridMode", EncoderAxisDefinitions::GridMode, &createDefinition<encoderaxis::GridMode>},
    {10, "sourceFlag", EncoderAxisDefinitions::SourceFlag, nullptr},
    {11, "origin", EncoderAxisDefinitions::Origin, nullptr},
    {12, "count", EncoderAxisDefinitions::Count, nullptr},
    {13, "end", EncoderAxisDefinitions::End, nullptr},
    {14, "refreshFlag", EncoderAxisDefinitions::RefreshFlag, nullptr},
    {15, "preset", EncoderAxisDefinitions::Preset, nullptr},
    {16, "userFlag", EncoderAxisDefinitions::UserFlag, nullptr},
    {17, "scaledCountLength", EncoderAxisDefinitions::ScaledCountLength, nullptr},
    {18, "margin", EncoderAxisDefinitions::Margin, nullptr},
    {19, "lowerBound", EncoderAxisDefinitions::LowerBound, nullptr},
    {20, "upperBound", EncoderAxisDefinitions::UpperBound, nullptr},
};

} // namespace

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, EncoderSetupDefinitions, EncoderSetupDefinitions::Name>;
VORLAN_ENCODER_SETUP_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    template class Defined<Base, EncoderAxisDefinitions, EncoderAxisDefinitions::Name>;
VORLAN_ENCODER_AXIS_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

const DefinitionRow* const EncoderSetupDefinitions::rows = setupRows;
const DefinitionTable EncoderSetupDefinitions::table = {"EncoderSetupNode", setupRows, int(std::size(setupRows)),
                                                        setupPlacements, int(std::size(setupPlacements))};
const DefinitionRow* const EncoderAxisDefinitions::rows = axisRows;
const DefinitionTable EncoderAxisDefinitions::table = {"EncoderAxisNode", axisRows, int(std::size(axisRows)),
                                                       axisPlacements, int(std::size(axisPlacements))};

} // namespace hmi::model
