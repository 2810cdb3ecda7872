#pragma once
// The scan's definitions that compute something: a limit from the inspection's settings
// block, a choice labelled with the part's dimensions that refuses wedges without an
// angle (or at their critical angle), the kind's texts and flag word, a rate bound by the
// scan's maximum rate, a value taken from the settings block and scaled by the scan's
// averaging, and the filter mode that only the first scan mode may edit. Also the
// cursor's double with an invalid flag. Each keeps its scan (null outside one).

#include "model/config/scannode.h"
#include "model/definitions/defined.h"
#include "param/derivedleaf.h"

namespace hmi::model {

// A derived double computed from a node of the scan's settings block: the block that
// the inspection's settings hold for the scan's kind (one for kinds 0 and 1, one for
// the others), at a fixed place inside it.
class ScanSettingsBlockLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    ScanSettingsBlockLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ScanNode* scan() const { return m_scan; }
    // The node at the fixed place of the block; ParamNotFoundException when the
    // settings cannot be reached.
    virtual hmi::param::Param* settingsBlockNode() const;
    // The double the node holds.
    virtual double storedDouble(const hmi::param::Param* node) const;

protected:
    // False (value kept) when the settings cannot be reached.
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_COMPUTED_DEFINITIONS(X)                                                                            \
    X(DerivedSetting, param::DerivedLeaf<double>)                                                                      \
    X(BlockBound, param::DoubleLeaf)                                                                                   \
    X(WedgeChoice, ScanSettingLeaf<qint32>)                                                                            \
    X(KindDefinition, ScanKindLeaf)                                                                                    \
    X(RateBound, param::DoubleLeaf)                                                                                    \
    X(CursorValue, param::DoubleLeaf)                                                                                  \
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
    static constexpr double rateBoundDefault = 1.0;     // s3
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

// Definition 33: 0 or 1, labelled with the part's thickness and radius. 1 needs wedges
// with an angle; for scans of kind 2 or 3 the angles must stay below their critical
// angle.
class WedgeChoiceDefinition : public scancomputed::WedgeChoice
{
public:
    WedgeChoiceDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return 1; }
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    bool accepts(const qint32& value) const override;
    int checkRange(QString& message) const override;
    // The value is left out of the summary level.
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    static constexpr int valuelessLevel = 3;
};

// Definition 34: the kind's texts and its flag word (0x2 for the inspection's second
// mode, 0x6 otherwise). The value stays the class's kind.
class KindDefinitionLeaf : public scancomputed::KindDefinition
{
public:
    using Defined::Defined;
    Flags flags() const override;
};

// Definition 35: a rate from 1 up to the scan's maximum rate, applying while the rate
// mode is not 0; no verdict while it does not apply.
class RateBoundDefinition : public scancomputed::RateBound
{
public:
    RateBoundDefinition(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    double maximum() const override;
    bool isChildActive(const hmi::param::Param* child) const override;
    int checkRange(QString& message) const override;

private:
    ScanNode* m_scan;
};

// The cursor's value: refused, with its own text, while its invalid flag is set.
class CursorValueDefinition : public scancomputed::CursorValue
{
public:
    using Defined::Defined;
    void setInvalid(bool invalid) { m_invalid = invalid; }
    bool isInvalid() const { return m_invalid; }
    int checkRange(QString& message) const override;

private:
    bool m_invalid = false;
};

// Definition 36: the settings block's value times the scan's averaging; its range check
// shows only its own text.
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
    extern template class Defined<Base, ScanComputedDefinitions, ScanComputedDefinitions::Name>;
VORLAN_SCAN_COMPUTED_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model
