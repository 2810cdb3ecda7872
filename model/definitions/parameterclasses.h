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
//   (bitValueList), or one fixed value while the bound node's mode is not 0;
// - MeasureItemSelection: the measurement nodes a selection offers (`items`);
// - ScanProbeUseState: a title that names how the scan uses its probes (`stateTitle`).
//
// SettingsGroup is a group row of the parameter trees: no value and no editor of its own
// (flags 0x203), a caption and a description; the trees fold it with one click.
//
// The rows are in parameterclasses.cpp; texts and constants stay in the rows.

#include "model/definitions/defined.h"
#include "model/definitions/leafwriting.h"
#include "model/definitions/parameterleaf.h"
#include "param/leafclasses.h"
#include "param/paramsys.h"

#include <QList>
#include <QSet>
#include <QStringList>

// X(Name, Base): one definition class per row, in the order of the table's rows.
#define VORLAN_PARAMETER_CLASS_DEFINITIONS(X)                                                                          \
    X(MeasureItemSelection, hmi::param::Param)                                                                         \
    X(GainStepLimit, ConstantLeaf<ParameterLeaf<hmi::param::RealLeaf>>)                                                \
    X(IndexStepLimit, ConstantLeaf<ParameterLeaf<hmi::param::LengthLeaf>>)                                             \
    X(ForcedLimit, ConstantLeaf<ParameterLeaf<hmi::param::LengthLeaf>>)                                                \
    X(ChannelFlags, ParameterLeaf<hmi::param::IntegerLeaf>)                                                            \
    X(ProbeUseState, hmi::param::Param)                                                                                \
    X(SettingsGroup, hmi::param::Param)

namespace hmi::model {

class ScanNode;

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
    VORLAN_DEFINED_EXTERN(Base, ParameterClassDefinitions, ParameterClassDefinitions::Name)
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

// The measurement nodes of the three groups of a measurement node that a selection
// offers: the accepted children of the first group, then of the second unless mode is 2,
// then of the third unless mode is 1; each group in child order.
QList<hmi::param::Param*> measurementItems(const hmi::param::Param* measurement, int mode);

// The selection of measurement nodes; its parent is the reference that designates the
// measurement node.
class MeasureItemSelection : public parameterclass::MeasureItemSelection
{
public:
    // The one node name a selection accepts.
    static constexpr char acceptedName[] = "measurement";
    static const QSet<QString>& acceptedNames();

    using Defined::Defined;
    // Built on every call, under the tree lock. Throws when the parent designates no
    // node or the selection has no configuration above it.
    QList<hmi::param::Param*> items() const;

protected:
    // The target of the parent reference.
    virtual hmi::param::Param* measurementNode() const;
    // The mode of the configuration's encoder setup.
    virtual int selectionMode() const;
};

// The title of a scan's probe use: the first text while the scan's second-probe flag
// (child 6) is set, the second while it is clear.
class ScanProbeUseState : public parameterclass::ProbeUseState
{
public:
    static constexpr char secondProbeTitle[] = QT_TRANSLATE_NOOP("Parameter::ProbeUseState", "Pitch-catch");
    static constexpr char oneProbeTitle[] = QT_TRANSLATE_NOOP("Parameter::ProbeUseState", "Pulse-echo");

    ScanProbeUseState(hmi::param::Param* parent, const QString& name, const ScanNode* scan);
    static QString stateTitle(bool secondProbeUsed);
    QString stateTitle() const;

private:
    const ScanNode* m_scan;
};

} // namespace hmi::model
