#pragma once
// The scan's definitions that compute something: a limit from the inspection's settings
// block, the wave mode (longitudinal or shear, labelled with the part's two velocities)
// that refuses wedges without an angle (or at their critical angle), the kind's texts and
// flag word, a rate bound by the scan's maximum rate, a value taken from the settings
// block and scaled by the scan's averaging, and the filter mode that only the first scan
// mode may edit. Also the cursor's double with an invalid flag. Each keeps its scan (null
// outside one).
//
// Where the scan builds them: the kind is child 2, the wave mode child 13, the filter
// mode child 25, the kind-bound value (the derived setting) child 72, the rate child 78
// and the settings value child 99. The block-bound value has no place among the scan's
// children.

#include "model/config/probeboundleaf.h"
#include "model/config/scannode.h"
#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"

namespace hmi::model {

// A derived double computed from a node of the scan's settings block: the block that
// the inspection's settings hold for the scan's kind (one for kinds 0 and 1, one for
// the others), at a fixed place inside it. It follows the block as every bound leaf of
// the scan does.
class ScanSettingsBlockLeaf : public ScanBoundLeaf
{
public:
    using ScanBoundLeaf::ScanBoundLeaf;
    // The node at the fixed place of the block; ParamNotFoundException when the
    // settings cannot be reached.
    virtual hmi::param::Param* settingsBlockNode() const;
    // The double the node holds.
    virtual double storedDouble(const hmi::param::Param* node) const;

protected:
    // False (value kept) when the settings cannot be reached.
    bool recompute() const override;
};

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_COMPUTED_DEFINITIONS(X)                                                                            \
    X(DerivedSetting, ScanClassValueLeaf)                                                                              \
    X(BlockBound, param::DoubleLeaf)                                                                                   \
    X(WedgeChoice, ProbeDependentLeaf)                                                                                 \
    X(KindDefinition, ScanKindLeaf)                                                                                    \
    X(RateBound, ScanSettingLeaf<double>)                                                                              \
    X(CursorValue, ParameterLeaf<param::CoordinateLeaf>)                                                               \
    X(BlockValue, ScanSettingsBlockLeaf)                                                                               \
    X(FilterMode, ScanSettingLeaf<qint32>)

struct ScanComputedDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_COMPUTED_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The family's constants.
    static constexpr double blockBoundDefault = 10.0;   // s1
    static constexpr double blockBoundStep = 1.0;       // s2
    static constexpr double rateBoundDefault = 1.0;     // s3, also the rate's initial value
    static constexpr double rateBoundStep = 1.0;        // s4
    static constexpr double blockFallback = 80.0;       // s5
    static constexpr double angleTolerance = 1e-6;      // u
    // The scan children the algorithms read.
    static constexpr int maximumRateChild = 76;
    static constexpr int rateModeChild = 77;
    static constexpr int averagingChild = 15;
    static constexpr int scanModeChild = 16;
};

namespace scancomputed {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ScanComputedDefinitions, ScanComputedDefinitions::Name>;
VORLAN_SCAN_COMPUTED_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scancomputed

// Definition 32: a value bound by the settings block's value for the scan's kind.
class BlockBoundDefinition : public scancomputed::BlockBound
{
public:
    BlockBoundDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // The block's limit; blockFallback without a referenced definition.
    double maximum() const override;

private:
    ScanNode* m_scan;
};

// Definition 33, the wave mode (child 13): 0 longitudinal, 1 shear, labelled with the
// part's two velocities. Shear needs wedges with an angle; for scans of kind 2 or 3 the
// angles must stay below their critical angle for the mode. A copy of the scan's state
// (a change of its kind) leaves it out, so the new scan starts from its default.
class WedgeChoiceDefinition : public scancomputed::WedgeChoice
{
public:
    WedgeChoiceDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // A new value, a stored one read or a rolled-back one moves the scan's first result
    // group to the velocity the value selects.
    bool setValue(const qint32& value) override;
    void revert() override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 1; }
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    bool accepts(const qint32& value) const override;
    int checkRange(QString& message) const override;
    // The value is left out of the summary level.
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    static constexpr int valuelessLevel = 3;
};

// The kind two sources give: 0 while the override is not 0, else the index of the
// mask's lowest set bit. False, with kind unchanged, for a mask without a set bit up to
// bit highestKindBit.
bool kindFromSources(qint32 override, quint32 mask, qint32& kind);
inline constexpr int highestKindBit = 5;

// Definition 34: the kind's texts and its flag word (0x2 for the inspection's second
// mode, 0x6 otherwise). Its value comes from the scan's sources: no override, and the
// kind bit of the item's class (kindFromSources), so that the value is the class's kind
// and an item of no kind keeps it dirty.
class KindDefinitionLeaf : public scancomputed::KindDefinition
{
public:
    using Defined::Defined;
    Flags flags() const override;

protected:
    bool recompute() const override;
};

// Definition 35, the rate (child 78): from 1 up to the scan's maximum rate, applying
// while the rate mode is not 0 (and stored only then); no verdict while it does not
// apply.
class RateBoundDefinition : public scancomputed::RateBound
{
public:
    RateBoundDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    double maximum() const override;
    bool isChildActive(const hmi::param::Param* child) const override;
    int checkRange(QString& message) const override;
};

// The cursor's value: refused, with its own text, while its invalid flag is set. A
// coordinate, but shown without a label (the cursor's texts carry the unit) and not
// marked as a parameter of the configuration.
class CursorValueDefinition : public scancomputed::CursorValue
{
public:
    CursorValueDefinition(hmi::param::Param* parent, const QString& name);
    void setInvalid(bool invalid) { m_invalid = invalid; }
    bool isInvalid() const { return m_invalid; }
    int checkRange(QString& message) const override;
    int unit() const override { return 0; }
    int attribute() const override { return PlainLeaf; }

private:
    bool m_invalid = false;
};

// Definition 36, the settings value (child 99): the settings block's value times the
// scan's averaging; its range check shows only its own text.
class BlockValueDefinition : public scancomputed::BlockValue
{
public:
    BlockValueDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    double maximum() const override;
    int checkRange(QString& message) const override;

protected:
    bool recompute() const override;
};

// Definition 37: the filter mode (the scan's child 25), 3 for the first scan mode and 0
// otherwise, editable only in the first.
class FilterModeDefinition : public scancomputed::FilterMode
{
public:
    FilterModeDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    bool isEditable() const override;
    qint32 defaultValue() const override;
};

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ScanComputedDefinitions, ScanComputedDefinitions::Name)
VORLAN_SCAN_COMPUTED_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
