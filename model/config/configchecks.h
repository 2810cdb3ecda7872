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
    X(EncoderLength, ConfigCheck)

namespace hmi::model {

class ConfigNode;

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

protected:
    // Evaluated under the tree lock.
    virtual bool holds() const = 0;
    bool recompute() const override;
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
    extern template class Defined<Base, ConfigCheckDefinitions, ConfigCheckDefinitions::Name>;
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

protected:
    bool holds() const override;

private:
    ConfigNode* m_config = nullptr;
};

// The encoder length rule: the scan length is not above the axis length, or equal to
// it within the tolerance.
bool lengthFitsAxis(double scanLength, double axisLength);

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

// The allowed range of a length as a message: prefix, then the bounds in the unit system
// of the preferences (5 to 20 in inches with the alternative system, else 127 to 508 mm).
QString lengthRangeMessage(const hmi::param::Param* node, const QString& prefix);

} // namespace hmi::model
