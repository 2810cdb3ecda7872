#pragma once
// Rules that a configuration must keep across several nodes (an inspection no longer
// than its encoder axis, ...). Each rule is a boolean derived leaf, true while the rule
// holds and recomputed when a node it observes changes; a check set gathers them and
// names the ones that fail, which the report lists with their explanatory texts. Every
// file owns one check set.

#include "model/definitions/defined.h"
#include "param/derivedleaf.h"

#include <QList>
#include <QStringList>

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_CONFIG_CHECK_DEFINITIONS(X)                                                                             \
    X(CheckSet, param::DerivedLeaf<bool>)                                                                              \
    X(AlwaysHolds, ConfigCheck)                                                                                        \
    X(EncoderLength, ConfigCheck)                                                                                      \
    X(ScanReferenceValues, ScanWalkCheck)                                                                              \
    X(ScanMinimum, ScanWalkCheck)                                                                                      \
    X(ScanTolerances, ScanWalkCheck)                                                                                   \
    X(ProbeWedges, ConfigCheck)

namespace hmi::model {

class ConfigNode;
class ScanNode;
class ProbeNode;

// A rule over the configuration: its value is whether the rule holds now.
class ConfigCheck : public hmi::param::DerivedLeaf<bool>
{
public:
    ConfigCheck(hmi::param::Param* parent, const QString& name);

    // Observes what the rule reads in config, then asks for a new evaluation. A check
    // that reads nothing of the configuration leaves this as it is.
    virtual void attach(ConfigNode* config);
    // The explanatory texts of the failing rule: its description unless the class knows better.
    virtual QStringList messages() const;
    // What the failing rule says of the file as a whole, of one probe and of one scan (by
    // their names in the configuration); nothing unless the rule concerns that subject.
    virtual QStringList fileMessages() const { return {}; }
    virtual QStringList probeMessages(const QString& probeName) const;
    virtual QStringList scanMessagesFor(const QString& scanName) const;

protected:
    // Evaluated under the tree lock.
    virtual bool holds() const = 0;
    bool recompute() const override;
};

// The rule of a check over every scan of the file: what it reads of each scan (children
// of the scan's table), whether a file with acquisition data passes whatever the scans
// hold, and the rule itself. The walk stops at the first scan that fails.
struct ScanCheckRule
{
    const char* name;
    int watched[2];
    bool passesWithData;
    bool (*holds)(const ScanNode& scan);
};

// A check that holds while every scan of the configuration keeps its rule; it follows
// the scan list, and each scan's watched children once the list holds the scan.
class ScanWalkCheck : public ConfigCheck
{
public:
    ScanWalkCheck(hmi::param::Param* parent, const QString& name, const ScanCheckRule& rule);

    void attach(ConfigNode* config) override;
    void dependencyChanged(hmi::param::Param* source) override;
    const ScanCheckRule& rule() const { return m_rule; }
    // For each scan that breaks the rule, its name and what is wrong with it; the rule's
    // description when the scans say nothing more.
    QStringList messages() const override;
    // What is wrong with the named scan when it breaks the rule.
    QStringList scanMessagesFor(const QString& scanName) const override;

protected:
    bool holds() const override;

private:
    void followScans();

    const ScanCheckRule& m_rule;
    ConfigNode* m_config = nullptr;
};

struct ConfigCheckDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_CONFIG_CHECK_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace configcheck {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name = Defined<Base, ConfigCheckDefinitions, ConfigCheckDefinitions::Name>;
VORLAN_CONFIG_CHECK_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace configcheck

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ConfigCheckDefinitions, ConfigCheckDefinitions::Name)
VORLAN_CONFIG_CHECK_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The rule that always holds: the file's own check, before any rule is added.
class AlwaysHoldsCheck : public configcheck::AlwaysHolds
{
public:
    using Defined::Defined;

protected:
    bool holds() const override { return true; }
};

// The inspection's scan length does not exceed the encoder's scan axis (equal within
// the default tolerance counts as not exceeding).
class EncoderLengthCheck : public configcheck::EncoderLength
{
public:
    using Defined::Defined;
    void attach(ConfigNode* config) override;
    QStringList fileMessages() const override { return messages(); }

protected:
    bool holds() const override;

private:
    ConfigNode* m_config = nullptr;
};

// The encoder length rule: the scan length is not above the axis length, or equal to
// it within the tolerance.
bool lengthFitsAxis(double scanLength, double axisLength);

// The rules over the scans: the averaging (child 15) at its default unless the file
// holds data; the range (34) not below the sound path of the delay (44, which the scan
// classes compute); the far end of the range, start (33) plus range (34), within the
// scan tolerance along the beams.
struct ScanCheckRules
{
    static constexpr double extentTolerance = 10000.0;

    static bool referenceValueHolds(const ScanNode& scan);
    static bool minimumHolds(const ScanNode& scan);
    static bool tolerancesHold(const ScanNode& scan);

    static const ScanCheckRule referenceValues;
    static const ScanCheckRule minimum;
    static const ScanCheckRule tolerances;
};

// Every probe whose wedge is rotated (wedge mode 1) has a wedge no narrower than the
// probe, within the tolerance. It follows the probe list, each probe's wedge list and
// the values the rule reads of the current wedges.
class ProbeWedgeCheck : public configcheck::ProbeWedges
{
public:
    static constexpr double widthTolerance = 0.01;

    using Defined::Defined;
    void attach(ConfigNode* config) override;
    void dependencyChanged(hmi::param::Param* source) override;
    // The rule's description when the named probe's rotated wedge is narrower than it.
    QStringList probeMessages(const QString& probeName) const override;

protected:
    bool holds() const override;

private:
    void followProbes();

    ConfigNode* m_config = nullptr;
};

// The wedge rule on plain values.
bool rotatedWedgeFits(double wedgeWidth, double probeWidth);

// An ordered list of checks (not owned: they are nodes of the tree), itself true while
// every check holds.
class ConfigCheckSet : public configcheck::CheckSet
{
public:
    static constexpr char fileCheckName[] = "configurationHolds";

    // With the one check every set carries.
    ConfigCheckSet(hmi::param::Param* parent, const QString& name);

    // Observes check and appends it.
    void addCheck(hmi::param::Param* check);
    // Builds the configuration's rules as children of the set, attached to config, and
    // adds them after the checks the set holds.
    void addConfigurationChecks(ConfigNode* config);
    QList<hmi::param::Param*> checks() const { return m_checks; }
    // The checks whose value is false now, in list order; each is recomputed first when
    // one of its sources changed.
    QList<hmi::param::Param*> failingChecks() const;

protected:
    bool recompute() const override;

private:
    AlwaysHoldsCheck m_alwaysHolds;
    QList<hmi::param::Param*> m_checks;
};

// A length shown in the display unit of the preferences that node is found under:
// millimetres, or inches with the alternative system.
double displayedLength(const hmi::param::Param* node, double millimetres);

// The value message: the length that value reads of the node reference designates, in
// display units, put into the translated format (one placeholder). A reference that
// designates nothing throws as its target does.
QStringList referencedValueMessage(const hmi::param::ParamRef& reference,
                                   double (*value)(const hmi::param::Param& target), const char* format);

// The scan message: what a scan's settings break, each a translated text: a range that
// is shorter than the sound path of the delay (and not equal to it within the default
// tolerance), a range of a scan over several elements that does not reach through the
// part's wall, and a rotated wedge on the scan's first probe that is narrower than the
// probe (read through the scan's probe reference).
QStringList scanMessages(const ScanNode& scan);

// The allowed range of a length as a message: prefix, then the bounds in the unit system
// of the preferences (5 to 20 in inches with the alternative system, else 127 to 508 mm).
QString lengthRangeMessage(const hmi::param::Param* node, const QString& prefix);

} // namespace hmi::model
