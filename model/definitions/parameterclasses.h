#pragma once
// Parameter classes of the namespace "Parameter": definitions whose texts are translated
// in the context "Parameter::<Class>", and the few computed members such classes add to
// a definition:
//
// - NotedRange<Definition>: a range check that adds the definition's remark (its note
//   text) to the caller's message when the value is refused;
// - ForcedRange<Definition>: the same note, and a switch that refuses every value while
//   it is on;
// - the three limit classes answer constants (their rows): they are written only into
//   state copies and diagnostics (ConstantLeaf);
// - BitFlagsLeaf<Definition>: an int leaf whose values are bits named by its bound node
//   (bitValueList), or one fixed value while the bound node's mode is not 0.
//
// The rows are in parameterclasses.cpp; texts and constants stay in the rows.

#include "model/definitions/defined.h"
#include "model/definitions/leafwriting.h"
#include "model/definitions/parameterleaf.h"
#include "param/leafclasses.h"
#include "param/paramsys.h"

#include <QStringList>

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_PARAMETER_CLASS_DEFINITIONS(X)                                                                          \
    X(MeasureItemSelection, hmi::param::Param)                                                                         \
    X(GainStepLimit, ConstantLeaf<ParameterLeaf<hmi::param::RealLeaf>>)                                                \
    X(IndexStepLimit, ConstantLeaf<ParameterLeaf<hmi::param::LengthLeaf>>)                                             \
    X(ForcedLimit, ConstantLeaf<ParameterLeaf<hmi::param::LengthLeaf>>)                                                \
    X(ChannelFlags, ParameterLeaf<hmi::param::IntegerLeaf>)

namespace hmi::model {

struct ParameterClassDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace parameterclass {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, ParameterClassDefinitions, ParameterClassDefinitions::Name>;
VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace parameterclass

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    extern template class Defined<Base, ParameterClassDefinitions, ParameterClassDefinitions::Name>;
VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

// The framework's range check, run with a null message so that it writes nothing;
// a refusal gets the definition's own note instead.
template <typename Definition>
class NotedRange : public Definition
{
public:
    using Definition::Definition;

    int checkRange(QString& message) const override
    {
        QString silent;
        if (Definition::checkRange(silent) == 2)
            return 2;
        appendNote(message);
        return 0;
    }

protected:
    // A null message asks for no text.
    void appendNote(QString& message) const
    {
        if (!message.isNull())
            message += this->noteText();
    }
};

// While forced, no value is acceptable, whatever the limits say; otherwise the
// framework's check runs with the caller's message.
template <typename Definition>
class ForcedRange : public NotedRange<Definition>
{
public:
    using NotedRange<Definition>::NotedRange;

    bool isForced() const { return m_forced; }
    void setForced(bool forced) { m_forced = forced; }

    int checkRange(QString& message) const override
    {
        if (!m_forced)
            return Definition::checkRange(message);
        this->appendNote(message);
        return 0;
    }

private:
    bool m_forced = false;
};

// The values of a flags leaf: the i-th name (from 0) is the value 2^i, in list order.
hmi::param::NamedValueList bitValueList(const QStringList& names);

// An int leaf of flags. While its bound node's mode is 0 it offers one bit per name the
// bound node gives and answers the flag word 0x20; otherwise it offers the one value 1
// and answers 0x100. Both lists are built on first use and then shared by every leaf of
// the class: names the bound node gains later are not offered.
template <typename Definition>
class BitFlagsLeaf : public Definition
{
public:
    using Definition::Definition;

    static constexpr int bitsFlagWord = 0x20;
    static constexpr int singleFlagWord = 0x100;

    bool offersBits() const { return boundMode() == 0; }
    hmi::param::NamedValueList values(bool /*onlyAccepted*/) const override
    {
        if (!offersBits())
            return singleValueList();
        static const hmi::param::NamedValueList bits = bitValueList(boundNames());
        return bits;
    }
    bool isDiscrete() const override { return true; }
    hmi::param::Param::Flags flags() const override
    {
        return hmi::param::Param::Flags(offersBits() ? bitsFlagWord : singleFlagWord);
    }

protected:
    // What the bound node gives: its names, and its mode (read under the tree lock).
    virtual QStringList boundNames() const = 0;
    virtual int boundMode() const = 0;

private:
    static const hmi::param::NamedValueList& singleValueList()
    {
        static const hmi::param::NamedValueList single = {
            {QCoreApplication::translate("Parameter", QT_TRANSLATE_NOOP("Parameter", "All")), 1}};
        return single;
    }
};

} // namespace hmi::model
