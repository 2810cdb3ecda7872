#pragma once
// The inspection settings of a configuration: the device and option definitions the
// configuration is made for, free descriptive texts, the defect-zone criteria (depth
// range, amplitude range or attenuation threshold, bonding ratio reference), the
// encoded-axis reference, values derived from the probes, scans and encoder setup, and
// three element lists; then the dev entry the file's data belong to, the entry whose
// data folder acquisitions are written below and the entry count of a loaded data file.
// Its children are addressed by path ("config/inspection/annotationMaxAmpl/@") or
// through the accessors below; every reader takes the tree lock.

#include "model/config/inspectionlists.h"
#include "model/config/modelnode.h"
#include "model/definitions/inspectiondefinitions.h"
#include "param/paramref.h"

#include <QPointer>

namespace hmi::model {

class DeviceDefinition;
class EncoderSetupNode;

// The reference to the device definition the configuration is made for.
class DeviceDefinitionRef : public inspection::DeviceDefinition
{
public:
    DeviceDefinitionRef(hmi::param::Param* parent, const QString& name, hmi::param::Param* identity);

    // What a configuration gets: with no identity (or one whose notices are blocked) no
    // entry; a single-entry device definition; else the first entry whose identifier is
    // one of the configuration's identifier texts; else the current definition.
    QString defaultEntryName() const;
    // A definition entry whose identifier is one of the configuration's identifier texts,
    // or that counts two definitions, and that suits the configuration's product (see
    // suitsProduct), has a valid name and is available.
    bool acceptsTarget(hmi::param::Param* child) const override;
    // An entry that lists product texts suits only a configuration whose product id is
    // one of them; one that lists none suits every product.
    bool suitsProduct(const model::DeviceDefinition* entry) const;
    // A change of the identity gives a file without data its default entry.
    void dependencyChanged(hmi::param::Param* source) override;
    // The configuration's identifier texts: its product's "deviceIds", else its product
    // id; none outside a configuration. Kept until the product's table or id changes.
    QStringList identifierTexts() const;

private:
    hmi::param::Param* m_identity;
    mutable QStringList m_identifierTexts;
    mutable quint64 m_identifierSerial = 0;
};

// A double stepped by its definition: a request is rounded to a whole number of steps
// (halves away from zero, sign applied after rounding). The step and the default come
// from the referenced device definition.
template <typename Definition>
class SteppedLeaf : public Definition
{
public:
    // The value a step of 0 gives, the default when the definition cannot be reached.
    static constexpr double zeroStepValue = 0.0;
    static constexpr double fallbackDefault = 1.0;
    static constexpr double roundingFraction = 0.5;

    // The primary value reads the definition's primary step and default, the other the
    // secondary ones.
    SteppedLeaf(hmi::param::Param* parent, const QString& name, bool primary);
    ~SteppedLeaf() override;

    // Refuses (false, nothing stored) a request that is not finite or lies beyond 2^63
    // steps; otherwise the rule above, stored only when it changes the value.
    bool setValue(const double& value) override;
    double step() const override;
    double defaultValue() const override;

private:
    double definitionValue(bool step) const;

    bool m_primary;
};
using PrimaryStepLeaf = SteppedLeaf<inspection::PrimaryStep>;
using SecondaryStepLeaf = SteppedLeaf<inspection::SecondaryStep>;
extern template class SteppedLeaf<inspection::PrimaryStep>;
extern template class SteppedLeaf<inspection::SecondaryStep>;

// A value of the referenced device definition, followed through a binding of the
// reference; the fallback while no definition is referenced. Never stored: it always
// follows the definition.
template <typename Definition, typename T>
class DefinitionValueLeaf : public Definition
{
public:
    using Reader = T (*)(const DeviceDefinition& definition);
    DefinitionValueLeaf(hmi::param::Param* parent, const QString& name, hmi::param::ParamRef* reference,
                        const QString& path, Reader read, T fallback);
    ~DefinitionValueLeaf() override;

protected:
    bool recompute() const override;

private:
    QPointer<hmi::param::ParamRef> m_reference;
    Reader m_read;
    T m_fallback;
};
using ScanLimitLeaf = DefinitionValueLeaf<inspection::ScanLimit, qint32>;
using SampleModeLeaf = DefinitionValueLeaf<inspection::SampleMode, qint32>;
using SettingLimitLeaf = DefinitionValueLeaf<inspection::SettingLimit, double>;
extern template class DefinitionValueLeaf<inspection::ScanLimit, qint32>;
extern template class DefinitionValueLeaf<inspection::SampleMode, qint32>;
extern template class DefinitionValueLeaf<inspection::SettingLimit, double>;

// The settings one family of scans reads: phased-array (bound) scans one block, the
// others the second. The blocks follow the device definition's blocks.
class ScanSettingsBlock : public inspection::ScanSettingsBlock
{
public:
    ScanSettingsBlock(hmi::param::Param* parent, const QString& name, hmi::param::ParamRef* reference, bool bound);
    // A change of its values is a change of the block, with a serial of its own, so that
    // the derived values that follow the block compute again.
    void dependencyChanged(hmi::param::Param* source) override;

    SettingLimitLeaf* settingLimit() const { return m_settingLimit; }

private:
    SettingLimitLeaf* m_settingLimit;
};

class ScanSettingsNode : public inspection::ScanSettings
{
public:
    ScanSettingsNode(hmi::param::Param* parent, const QString& name, hmi::param::ParamRef* reference);

    ScanSettingsBlock* block(bool bound) const { return bound ? m_bound : m_other; }

private:
    ScanSettingsBlock* m_bound;
    ScanSettingsBlock* m_other;
};

// The inspection's name: any text, offered from a fixed list of names; an empty stored
// name reads as the default.
class InspectionNameLeaf : public inspection::InspectionName
{
public:
    using Defined::Defined;
    // Six names that are their own values, then the default under a label of its own;
    // built once.
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    QString defaultValue() const override;
    // Followed by the name of the file the inspection belongs to.
    QString infoText() const override;
    // The label of the current name in the list, else the name itself.
    QString valueText() const;
    void fromXml(const QDomElement& element) override;
};

class InspectionNode : public ModelNode<InspectionNode>
{
public:
    static constexpr char storedClassName[] = "model::InspectionNode";
    static constexpr int storedVersion = 2;
    // The text version 1 files store for the first inspection mode.
    static constexpr char legacyModeText[] = "Standard";
    // The fixed numbers of the derived spans.
    static constexpr double spanNumerator = 1000.0;    // C1
    static constexpr double spanUnit = 1000.0;         // C2
    static constexpr double spanScale = 1.0;           // C3
    static constexpr double encoderSpanDivisor = 1.0;  // C4
    // What the table lookups answer when the definition cannot be reached.
    static constexpr double tableFallback = 0.0;

    InspectionNode(hmi::param::Param* parent, const QString& name);
    ~InspectionNode() override;

    // The dev entry proposed when the dev reference names no entry.
    static QString defaultEntryName();
    void fromXml(const QDomElement& element) override;

    hmi::param::Param* childAtPlace(int place) const { return m_children[place].data(); }
    template <typename T>
    T* childAs(int place) const
    {
        return static_cast<T*>(m_children[place].data());
    }
    using I = InspectionDefinitions;

    DeviceDefinitionRef* deviceDefinition() const { return childAs<DeviceDefinitionRef>(I::DeviceDefinitionPlace); }
    hmi::param::ParamRef* optionDefinition() const { return childAs<hmi::param::ParamRef>(I::OptionDefinitionPlace); }
    hmi::param::DerivedLeaf<bool>* optionActive() const
    {
        return childAs<hmi::param::DerivedLeaf<bool>>(I::OptionActivePlace);
    }
    hmi::param::TextLeaf* inspectionName() const { return childAs<hmi::param::TextLeaf>(I::InspectionNamePlace); }
    hmi::param::ValueLeaf<hmi::param::InspectionFlagEnum>* selectionCode() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::InspectionFlagEnum>>(I::SelectionCodePlace);
    }
    hmi::param::IntLeaf* selectionDetail() const { return childAs<hmi::param::IntLeaf>(I::SelectionDetailPlace); }
    // The free texts 1 to 6.
    hmi::param::TextLeaf* infoTextLeaf(int i) const { return childAs<hmi::param::TextLeaf>(I::InfoText1Place + i - 1); }
    hmi::param::ForwardingParam* probeList() const { return childAs<hmi::param::ForwardingParam>(I::ProbeListPlace); }
    hmi::param::ForwardingParam* scanList() const { return childAs<hmi::param::ForwardingParam>(I::ScanListPlace); }
    hmi::param::DerivedLeaf<double>* probeRangeLow() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(I::ProbeRangeLowPlace);
    }
    hmi::param::DerivedLeaf<double>* probeRangeHigh() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(I::ProbeRangeHighPlace);
    }
    ZoneTableList* zoneTableList() const { return childAs<ZoneTableList>(I::ZoneTableListPlace); }
    PrimaryStepLeaf* primaryStep() const { return childAs<PrimaryStepLeaf>(I::PrimaryStepPlace); }
    SecondaryStepLeaf* secondaryStep() const { return childAs<SecondaryStepLeaf>(I::SecondaryStepPlace); }
    hmi::param::ValueLeaf<hmi::param::InspectionFirstEnum>* inspectionMode() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::InspectionFirstEnum>>(I::InspectionModePlace);
    }
    hmi::param::ValueLeaf<hmi::param::InspectionSecondEnum>* encodedAxisReference() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::InspectionSecondEnum>>(I::EncodedAxisReferencePlace);
    }
    hmi::param::DoubleLeaf* bondingRatioReference() const
    {
        return childAs<hmi::param::DoubleLeaf>(I::BondingRatioReferencePlace);
    }
    hmi::param::DoubleLeaf* annotationMinDepth() const { return childAs<hmi::param::DoubleLeaf>(I::AnnotationMinDepthPlace); }
    hmi::param::DoubleLeaf* annotationMaxDepth() const { return childAs<hmi::param::DoubleLeaf>(I::AnnotationMaxDepthPlace); }
    hmi::param::ValueLeaf<hmi::param::AmplitudeDetectionModeEnum>* annotationDetectionMode() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::AmplitudeDetectionModeEnum>>(I::AnnotationDetectionModePlace);
    }
    hmi::param::DoubleLeaf* annotationMinAmpl() const { return childAs<hmi::param::DoubleLeaf>(I::AnnotationMinAmplPlace); }
    hmi::param::DoubleLeaf* annotationMaxAmpl() const { return childAs<hmi::param::DoubleLeaf>(I::AnnotationMaxAmplPlace); }
    hmi::param::BoolValueLeaf* annotationAmplAbsolute() const
    {
        return childAs<hmi::param::BoolValueLeaf>(I::AnnotationAmplAbsolutePlace);
    }
    hmi::param::DoubleLeaf* annotationDbAtt() const { return childAs<hmi::param::DoubleLeaf>(I::AnnotationDbAttPlace); }
    hmi::param::BoolValueLeaf* annotationDbInverted() const
    {
        return childAs<hmi::param::BoolValueLeaf>(I::AnnotationDbInvertedPlace);
    }
    // While set, editors apply only the parameters marked for the inspection option.
    hmi::param::BoolValueLeaf* annotationFlagA() const { return childAs<hmi::param::BoolValueLeaf>(I::AnnotationFlagAPlace); }
    // While set, the advanced parameters are editable too.
    hmi::param::BoolValueLeaf* annotationFlagB() const { return childAs<hmi::param::BoolValueLeaf>(I::AnnotationFlagBPlace); }
    hmi::param::DoubleLeaf* listedValue() const { return childAs<hmi::param::DoubleLeaf>(I::ListedValuePlace); }
    hmi::param::DerivedLeaf<qint32>* definitionCode() const
    {
        return childAs<hmi::param::DerivedLeaf<qint32>>(I::DefinitionCodePlace);
    }
    hmi::param::DerivedLeaf<double>* scanValue() const { return childAs<hmi::param::DerivedLeaf<double>>(I::ScanValuePlace); }
    hmi::param::UIntLeaf* encoderCode() const { return childAs<hmi::param::UIntLeaf>(I::EncoderCodePlace); }
    hmi::param::DerivedLeaf<double>* scanSpan() const { return childAs<hmi::param::DerivedLeaf<double>>(I::ScanSpanPlace); }
    hmi::param::DerivedLeaf<double>* combinedSpan() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(I::CombinedSpanPlace);
    }
    hmi::param::DerivedLeaf<double>* spanValue() const { return childAs<hmi::param::DerivedLeaf<double>>(I::SpanValuePlace); }
    SourceList* sourceList() const { return childAs<SourceList>(I::SourceListPlace); }
    hmi::param::DerivedLeaf<double>* encoderSpan() const
    {
        return childAs<hmi::param::DerivedLeaf<double>>(I::EncoderSpanPlace);
    }
    hmi::param::DerivedLeaf<double>* indexSpan() const { return childAs<hmi::param::DerivedLeaf<double>>(I::IndexSpanPlace); }
    // Writing it writes the scan axis' grid mode (1 for any value but 0).
    hmi::param::DerivedLeaf<qint32>* acquisitionCode() const
    {
        return childAs<hmi::param::DerivedLeaf<qint32>>(I::AcquisitionCodePlace);
    }
    hmi::param::ValueLeaf<hmi::param::InspectionLastEnum>* channelMode() const
    {
        return childAs<hmi::param::ValueLeaf<hmi::param::InspectionLastEnum>>(I::ChannelModePlace);
    }
    ChannelList* channelList() const { return childAs<ChannelList>(I::ChannelListPlace); }
    ZoneTableSelection* zoneTableSelection() const { return childAs<ZoneTableSelection>(I::ZoneTableSelectionPlace); }
    // The dev entry the file's data belong to.
    hmi::param::ParamRef* devReference() const { return childAs<hmi::param::ParamRef>(I::DevReferencePlace); }
    // The dev entry whose data folder acquisitions are written below.
    hmi::param::ParamRef* storageReference() const { return childAs<hmi::param::ParamRef>(I::StorageReferencePlace); }
    // The entry count of a loaded data file.
    hmi::param::IntLeaf* entryCount() const { return childAs<hmi::param::IntLeaf>(I::EntryCountPlace); }
    // The device's scan limits: the elements a scan may use at once, and fire in one
    // group; and how it packs samples (0 one per point, 1 two).
    ScanLimitLeaf* firstScanLimit() const { return childAs<ScanLimitLeaf>(I::FirstScanLimitPlace); }
    ScanLimitLeaf* secondScanLimit() const { return childAs<ScanLimitLeaf>(I::SecondScanLimitPlace); }
    SampleModeLeaf* sampleMode() const { return childAs<SampleModeLeaf>(I::SampleModePlace); }
    ScanSettingsNode* scanSettings() const { return childAs<ScanSettingsNode>(I::ScanSettingsPlace); }
    // What the scan limits and the sample mode answer without a device definition.
    static constexpr qint32 fallbackScanLimit = 128;
    static constexpr qint32 fallbackSampleMode = 0;
    static constexpr double fallbackSettingLimit = 80.0;

    // Whether an editor offers a child: an active one, but the primary step not to a
    // configuration of the second side only (setup kind 2), the secondary step not to one
    // of the first side only (setup kind 1).
    bool isChildAvailable(const hmi::param::Param* child) const;
    // The annotation property dialog's choice: index 0 stores 0, any other 1; true when
    // it stored.
    bool chooseAnnotationDetectionMode(int index);
    // The referenced definition's first (second) table at the lower (upper) probe
    // range; tableFallback when it cannot be evaluated.
    double firstTableValue() const;
    double secondTableValue() const;
    // The configuration's identifier texts: its product's "deviceIds", else its product id.
    QStringList identifierTexts() const;

private:
    // Guarded: a child deleted from outside is not deleted again.
    QPointer<hmi::param::Param> m_children[I::PlaceCount + 1];
};

// The device definition of the configuration a node belongs to; ParamNotFoundException
// (code 2) when the reference does not resolve.
DeviceDefinition* deviceDefinitionOf(const hmi::param::Param* node);

} // namespace hmi::model
