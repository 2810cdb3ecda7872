#pragma once
// The device and option definitions that the start-up entry of the "dev" section holds
// in two containers: what a configuration's inspection settings read from the device
// they are made for (steps and defaults of the stepped values, the scale, the channel
// counts, two lookup tables, the zone tables and the encoder inputs) and the options.
// The containers are made on first use with one built-in device and one option.

#include "model/config/modelnode.h"
#include "param/derivedleaf.h"

#include <QPointer>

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

// What one family of scans reads from the device: phased-array scans one block, the
// others a second one with the same members.
class ScanSettingsDefinition : public ModelNode<ScanSettingsDefinition>
{
public:
    static constexpr char storedClassName[] = "model::ScanSettingsDefinition";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;

    // The upper limit of the scan setting that each scan of the family reads here.
    hmi::param::DoubleLeaf settingLimit{this, QStringLiteral("settingLimit"), 80.0};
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
    // The device's code: what a configuration made while it is the current device
    // records (3 needs the option).
    hmi::param::IntLeaf code{this, QStringLiteral("code"), 0};
    // The elements a scan may use at once (first), and fire in one group (second).
    hmi::param::Param scanLimits{this, QStringLiteral("scanLimits")};
    hmi::param::IntLeaf firstScanLimit{&scanLimits, QStringLiteral("first"), 128};
    hmi::param::IntLeaf secondScanLimit{&scanLimits, QStringLiteral("second"), 128};
    // How samples are packed: 0 one per point, 1 two per point.
    hmi::param::IntLeaf sampleMode{this, QStringLiteral("sampleMode"), 0};
    hmi::param::Param scanSettings{this, QStringLiteral("scanSettings")};
    ScanSettingsDefinition boundScans{&scanSettings, QStringLiteral("boundScans")};
    ScanSettingsDefinition otherScans{&scanSettings, QStringLiteral("otherScans")};
    // The texts a configuration's product must carry, one of them, for the definition
    // to be offered; empty offers it to every product.
    hmi::param::TextListLeaf productTexts{this, QStringLiteral("productTexts")};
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
// The start-up entry's current device: the first of its device definitions; null without
// one.
DeviceDefinition* currentDeviceDefinition();

// A configuration's device code: the code of the start-up entry's current device,
// followed as it changes (its committed copy keeps the code a transaction started with).
// Not stored: it always follows the device.
class DeviceCodeLeaf : public hmi::param::IntLeaf
{
public:
    // The code of a device that needs the option definition's option.
    static constexpr qint32 optionDeviceCode = 3;

    DeviceCodeLeaf(hmi::param::Param* parent, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;

private:
    void follow();

    QPointer<hmi::param::Param> m_container;
    QPointer<hmi::param::Param> m_code;
};

} // namespace hmi::model
