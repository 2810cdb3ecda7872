#pragma once
// The scan's option node and the indexed value node with their definitions.
//
// An indexed value node is an element of a list: its first child is its place in the
// list (k, from 0), its second the value defined for that place, titled with k + 1 and
// starting at the constant of its place. The option node holds four switches, a value,
// a count from 0 to 3, a choice, a list of three indexed values, an index and a last
// switch, built from its table in place order.

#include "model/config/modelnode.h"
#include "model/definitions/defined.h"
#include "model/definitions/parameterleaf.h"
#include "param/derivedleaf.h"
#include "param/listparam.h"

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_INDEXED_VALUE_DEFINITIONS(X) X(IndexedValue, IndexedLeaf)

namespace hmi::model {

// A double leaf that keeps the index its owner gives it.
class IndexedLeaf : public hmi::param::ValueLeaf<double>
{
public:
    IndexedLeaf(hmi::param::Param* parent, const QString& name, int index, double initial)
        : hmi::param::ValueLeaf<double>(parent, name, initial)
        , m_index(index)
    {
    }
    int index() const { return m_index; }

private:
    int m_index;
};

struct IndexedValueDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_INDEXED_VALUE_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;

    // The starting values of the places 0 (and every place but 1 and 2), 1 and 2.
    static constexpr double firstDefault = 10.0;
    static constexpr double secondDefault = 20.0;
    static constexpr double thirdDefault = 40.0;
};

namespace indexedvalue {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, IndexedValueDefinitions, IndexedValueDefinitions::Name>;
VORLAN_INDEXED_VALUE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace indexedvalue

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, IndexedValueDefinitions, IndexedValueDefinitions::Name)
VORLAN_INDEXED_VALUE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The value of one place: its default follows the place, its title shows it from 1.
class IndexedValueLeaf : public indexedvalue::IndexedValue
{
public:
    // Starts at the place's constant, stored before anything observes the leaf.
    IndexedValueLeaf(hmi::param::Param* parent, const QString& name, int index);
    // The constant of a place: the second's for 1, the third's for 2, else the first's.
    virtual double defaultForIndex(int index) const;
    double defaultValue() const override { return defaultForIndex(index()); }
    QString label() const override { return numbered(row().longText); }
    QString longLabel() const override { return numbered(row().longText); }
    QString shortLabel() const override { return numbered(row().shortText); }

private:
    QString numbered(const char* text) const;
};

class IndexedValueNode : public ModelNode<IndexedValueNode>
{
public:
    static constexpr char storedClassName[] = "model::IndexedValueNode";
    static constexpr int storedVersion = 1;

    IndexedValueNode(hmi::param::Param* parent, const QString& name);

    // Its place in its list, read once when the node is built.
    hmi::param::OwnerDerivedParam listIndex;
    IndexedValueLeaf value;
};

// The option node's list: three indexed values, named by a prefix and 1, 2, 3.
class IndexedValueList : public NamedList<IndexedValueNode>
{
public:
    IndexedValueList(hmi::param::Param* parent, const QString& name);
    static constexpr char elementPrefix[] = "indexedValue";
    static constexpr int elementCount = 3;
};

} // namespace hmi::model

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_SCAN_OPTION_DEFINITIONS(X)                                                                              \
    X(OptionIndex, ParameterLeaf<param::IntegerLeaf>)                                                                  \
    X(OptionCount, param::ValueLeaf<qint32>)                                                                           \
    X(LastSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                   \
    X(FourthSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                 \
    X(ValueList, IndexedValueList)                                                                                     \
    X(SecondSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                 \
    X(OptionChoice, ParameterLeaf<param::IntegerLeaf>)                                                                 \
    X(FirstSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(ThirdSwitch, ParameterLeaf<param::BooleanLeaf>)                                                                  \
    X(OptionValue, ParameterLeaf<param::RealLeaf>)

namespace hmi::model {

struct ScanOptionDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_SCAN_OPTION_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace scanoption {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ScanOptionDefinitions, ScanOptionDefinitions::Name>;
VORLAN_SCAN_OPTION_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace scanoption

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, ScanOptionDefinitions, ScanOptionDefinitions::Name)
VORLAN_SCAN_OPTION_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The scan's option node: its ten children from its table, in place order.
class ScanOptionNode : public ModelNode<ScanOptionNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanOptionNode";
    static constexpr int storedVersion = 1;

    ScanOptionNode(hmi::param::Param* parent, const QString& name);
    hmi::param::Param* definition(ScanOptionDefinitions::Row row) const;
};

} // namespace hmi::model
