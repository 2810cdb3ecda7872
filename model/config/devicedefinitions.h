#pragma once
// The device and option definitions that the start-up entry of the "dev" section holds
// in two containers: what a configuration's inspection settings read from the device
// they are made for (steps and defaults of the stepped values, the scale, the channel
// counts, two lookup tables, the zone tables and the encoder inputs) and the options.
// The containers are made on first use with one built-in device and one option.

#include "model/config/modelnode.h"
#include "param/derivedleaf.h"

namespace hmi::model {

// A linear table: offset + slope × x.
class LookupTable : public ModelNode<LookupTable>
{
public:
    static constexpr char storedClassName[] = "model::LookupTable";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;
    double valueAt(double x) const;

    hmi::param::DoubleLeaf offset{this, QStringLiteral("offset"), 0.0};
    hmi::param::DoubleLeaf slope{this, QStringLiteral("slope"), 1.0};
};

// A step and a default of one stepped value.
class SteppedDefinition : public ModelNode<SteppedDefinition>
{
public:
    static constexpr char storedClassName[] = "model::SteppedDefinition";
    static constexpr int storedVersion = 1;

    SteppedDefinition(hmi::param::Param* parent, const QString& name, double step = 0.5, double initial = 1.0);

    hmi::param::DoubleLeaf step;
    hmi::param::DoubleLeaf initial;
};

// Set while the definition's offered flag is off.
class DefinitionLockLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    DefinitionLockLeaf(hmi::param::Param* parent, const QString& name, hmi::param::BoolValueLeaf* offered);

protected:
    bool recompute() const override;

private:
    hmi::param::BoolValueLeaf* m_offered;
};

class DeviceDefinition : public ModelNode<DeviceDefinition>
{
public:
    static constexpr char storedClassName[] = "model::DeviceDefinition";
    static constexpr int storedVersion = 1;

    DeviceDefinition(hmi::param::Param* parent, const QString& name);

    // Whether the definition may be chosen.
    bool isAvailable() const;

    hmi::param::TextLeaf identifier{this, QStringLiteral("identifier")};
    hmi::param::IntLeaf definitionCount{this, QStringLiteral("definitionCount"), 1};
    hmi::param::DoubleLeaf scale{this, QStringLiteral("scale"), 1.0};
    SteppedDefinition primary{this, QStringLiteral("primary"), 0.5, 1.0};
    SteppedDefinition secondary{this, QStringLiteral("secondary"), 0.5, 2.0};
    hmi::param::Param tables{this, QStringLiteral("tables")};
    LookupTable firstTable{&tables, QStringLiteral("first")};
    LookupTable secondTable{&tables, QStringLiteral("second")};
    hmi::param::Param channels{this, QStringLiteral("channels")};
    hmi::param::IntLeaf firstChannelCount{&channels, QStringLiteral("first"), 2};
    hmi::param::IntLeaf secondChannelCount{&channels, QStringLiteral("second"), 0};
    // Its children are the zone tables (text leaves) the definition offers.
    hmi::param::Param zoneTables{this, QStringLiteral("zoneTables")};
    hmi::param::Param encoderInputs{this, QStringLiteral("encoderInputs")};
    hmi::param::BoolValueLeaf offered{this, QStringLiteral("offered"), true};
    DefinitionLockLeaf locked{this, QStringLiteral("locked"), &offered};
};

// A container of definitions; its children are DeviceDefinition nodes.
class DefinitionContainer : public ModelNode<DefinitionContainer>
{
public:
    static constexpr char storedClassName[] = "model::DefinitionContainer";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;
};

struct DeviceDefinitionNames
{
    static constexpr char devices[] = "deviceDefinitions";
    static constexpr char options[] = "optionDefinitions";
    static constexpr char builtInDevice[] = "standardDevice";
    static constexpr char builtInOption[] = "standardOption";
    static constexpr char clockDirectionInput[] = "clockDirection";
};

// The two containers below the start-up entry, made with their built-in entries on
// first use (under the tree lock); null without a "dev" section.
DefinitionContainer* deviceDefinitionContainer();
DefinitionContainer* optionDefinitionContainer();

} // namespace hmi::model
