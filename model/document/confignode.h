#pragma once
// The configuration "config" of an open file: the target product, the part, the encoder
// setup, the probes, the scans, the inspection settings, the reference A-scans and the
// values derived from them, and the switch that decides whether the file's subtree is
// validated when a transaction commits. Only the file node builds it, below itself.

#include "model/config/devicedefinitions.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/defined.h"
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/nodeclasses.h"
#include "model/document/ownerlookup.h"
#include "model/document/referenceascanlist.h"
#include "param/computedvalue.h"
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/enumleaf.h"

#include <QHash>
#include <QPair>
#include <QVariant>

namespace hmi::param {
// The stored name of the property tables' value type.
template <>
struct StoredValueTypeName<QVariantHash>
{
    static constexpr char text[] = "QHash<QString,QVariant>";
};
} // namespace hmi::param

namespace hmi::model {

class ConfigNode;

// The configuration's product definition table: the definition of its target product,
// copied from the catalogue and recomputed from the id after it changed (a rolled-back
// change only makes the next read recompute). An id without a definition file is
// reported (a critical message and a critical log line) and the default product's
// definition stands in. A definition file that cannot be read makes the refresh throw
// (code 5), the table left empty: each reader catches it and takes its own defaults.
// The node's saved value, a second table, is left to its users.
class ProductProperties : public hmi::param::ComputedValue<QVariantHash>
{
public:
    using ComputedValue::ComputedValue;

    QVariantHash properties() const;
    // Refreshes the table and answers it; empty, with the failure logged, when the
    // definition cannot be read: the readers' way to the table, each with its own
    // defaults for a missing key.
    QVariantHash refreshedProperties();
    // The id used when a product has no definition.
    static QString fallbackProductId();

protected:
    // True when the table holds a definition with entries.
    bool recompute() override;
};

// Switches the file's commit-time validation: 0 off, any other mode on. The mode is
// applied to the file node whenever the leaf's stored value is set, rolled back or built.
class ValidationModeLeaf : public hmi::param::ValueLeaf<hmi::param::ConfigStateEnum>
{
public:
    using Mode = hmi::param::ConfigStateEnum;

    ValidationModeLeaf(hmi::param::Param* parent, const QString& name);

    bool setValue(const Mode& value) override;
    void revert() override;
    int checkRange(QString& message) const override;
    // The name the configuration's lists show it by.
    QString label() const override;
    QString longLabel() const override { return label(); }
    QString shortLabel() const override { return label(); }

private:
    void applyValidationMode();
};

class InspectionFlagLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    InspectionFlagLeaf(hmi::param::Param* parent, const QString& name, InspectionNode* const& inspection);

protected:
    bool recompute() const override;

private:
    InspectionNode* const& m_inspection;
};

// The definition of the configuration's kind (owner "ConfigNode").
struct ConfigKindDefinitions
{
    enum Row { ConfigEnumParam, RowCount };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};
using ConfigEnumParam = Defined<hmi::param::DerivedLeaf<hmi::param::ConfigFamilyEnum>, ConfigKindDefinitions,
                                ConfigKindDefinitions::ConfigEnumParam>;
VORLAN_DEFINED_EXTERN(hmi::param::DerivedLeaf<hmi::param::ConfigFamilyEnum>, ConfigKindDefinitions,
                      ConfigKindDefinitions::ConfigEnumParam)

// What the file's probes and scans are: 2 when every one is of the second side (a probe
// whose kind test holds, a scan of kind 2 or 3), 1 when none is, 0 when both kinds are
// present; without probes and scans it keeps what it was.
class ConfigurationKindLeaf : public ConfigEnumParam
{
public:
    using ConfigEnumParam::ConfigEnumParam;

    // Within the limits, as the leaf answers them: the minimum is asked first, and the
    // maximum only for a value not below it.
    bool accepts(const hmi::param::ConfigFamilyEnum& value) const override;

protected:
    bool recompute() const override;
};

class ConfigNode : public hmi::param::Param
{
    Q_OBJECT
public:
    // The product id is the target product's; empty takes the default product.
    ConfigNode(hmi::param::Param* parent, const QString& name, const QString& productId);
    ~ConfigNode() override;

    int kind() const override { return ownerNodeKind; }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticTypeName();
    void fromXml(const QDomElement& element) override;

    // The configuration's own check: 0 with the reason when a value of it is refused, else 2.
    int checkConfiguration(QString& reason) const;

    bool anyScanTest() const;
    bool hasScanOfKind0or1() const;
    // The scan element that names name through either reference; ParamNotFoundException else.
    hmi::param::Param* findScanReferencing(const QString& name) const;
    bool hasScanReferencing(const QString& name) const;
    QString kindLabel() const;

    hmi::param::BoolValueLeaf* hasData() const { return m_ptrHasData; }
    hmi::param::TextLeaf* productId() const { return m_ptrProductId; }
    ProductProperties* productProperties() const { return m_ptrProductProperties; }
    TransformNode* transforms() const { return m_ptrTransforms; }
    ValidationModeLeaf* validationMode() const { return m_ptrValidationMode; }
    InspectionFlagLeaf* inspectionFlag() const { return m_ptrInspectionFlag; }
    PartNode* part() const { return m_ptrPart; }
    EncoderSetupNode* encoderSetup() const { return m_ptrEncoderSetup; }
    ProbeListNode* probes() const { return m_ptrProbes; }
    ScanListNode* scans() const { return m_ptrScans; }
    ConfigurationKindLeaf* configurationKind() const { return m_ptrConfigurationKind; }
    InspectionNode* inspection() const { return m_ptrInspection; }
    // The code of the device the configuration is made for, following the start-up entry.
    DeviceCodeLeaf* deviceCode() const { return m_ptrDeviceCode; }
    ReferenceAScanList* referenceAScans() const { return m_ptrReferenceAScans; }

    // The product id a configuration of the first format gets.
    static QString firstFormatProductId();
    // The dev entry's leaf that the inspection flag mirrors.
    static const char inspectionFlagPath[];

private:
    // Clears the member that points to child, which is about to be deleted.
    void forgetChild(const hmi::param::Param* child);

    hmi::param::BoolValueLeaf* m_ptrHasData = nullptr;
    hmi::param::TextLeaf* m_ptrProductId = nullptr;
    ProductProperties* m_ptrProductProperties = nullptr;
    TransformNode* m_ptrTransforms = nullptr;
    ValidationModeLeaf* m_ptrValidationMode = nullptr;
    InspectionFlagLeaf* m_ptrInspectionFlag = nullptr;
    PartNode* m_ptrPart = nullptr;
    EncoderSetupNode* m_ptrEncoderSetup = nullptr;
    ProbeListNode* m_ptrProbes = nullptr;
    ScanListNode* m_ptrScans = nullptr;
    ConfigurationKindLeaf* m_ptrConfigurationKind = nullptr;
    InspectionNode* m_ptrInspection = nullptr;
    DeviceCodeLeaf* m_ptrDeviceCode = nullptr;
    ReferenceAScanList* m_ptrReferenceAScans = nullptr;
};

// The selectable target products (display text, id), built once.
const QList<QPair<QString, QVariant>>& knownProductsTable();

// The probe list of the configuration a node is built in; null for a node outside any
// configuration (a scan or placement built alone).
hmi::param::Param* probesOfConfiguration(hmi::param::Param* node);

} // namespace hmi::model
