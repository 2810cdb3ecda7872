#pragma once
// The constants of one parameter definition as a row of data: its stored class name
// (also its translation context), its texts, and the numeric members it overrides.
// Rows are written with the constexpr setters below, each of which also records that
// the definition overrides that member, so that a row reads like its review list:
//
//     DefinitionRow("PartNode::Diameter").caption(QT_TRANSLATE_NOOP("PartNode::Diameter", "Diameter"))
//         .defaultValue(100.0f).limits(1.0, 5000.0f).step(10.0f).flags(0x2)
//
// One table per owner node holds its rows (`DefinitionTable`); `Defined<Base>` answers
// from a row, and the owner builds its children from the table's placements.

#include "param/typeregistry.h"

#include <QVector>
#include <QtGlobal>

namespace hmi::model {

// The members a row can override, one bit each.
enum DefinitionMember : quint32 {
    FlagsMember = 1u << 0,
    VersionMember = 1u << 1,
    KindMember = 1u << 2,
    DataTypeMember = 1u << 3,
    UnitMember = 1u << 4,
    DecimalsMember = 1u << 5,
    MinimumMember = 1u << 6,
    MaximumMember = 1u << 7,
    RangeMinimumMember = 1u << 8,
    RangeMaximumMember = 1u << 9,
    StepMember = 1u << 10,
    DefaultMember = 1u << 11,
    AttributeMember = 1u << 12,
    DisplayKindMember = 1u << 13,
    EditableMember = 1u << 14,
};

struct DefinitionRow
{
    // The stored class name "Owner::Name"; the translation context of the texts
    // unless the row names another one.
    const char* className = nullptr;
    const char* context = nullptr;
    // Untranslated source texts, null where the base's answer stands.
    const char* longText = nullptr;
    const char* shortText = nullptr;
    const char* altText = nullptr;
    const char* info = nullptr;
    const char* note = nullptr;
    // The label shown next to the owner; null shows the caption.
    const char* qualifiedText = nullptr;
    // Untranslated default of a text value.
    const char* defaultString = nullptr;
    // The texts are shown as they are, never translated.
    bool verbatim = false;
    quint32 members = 0;
    int flagWord = 0;
    int versionNumber = 1;
    int kindCode = 0;
    int dataTypeCode = 0;
    int unitCode = 0;
    int decimalPlaces = 0;
    int attributeCode = 0;
    int displayKindCode = 0;
    // Whether the node is editable, whatever its state says.
    bool editableAnswer = true;
    double lowest = 0.0;
    double highest = 0.0;
    double rangeLowest = 0.0;
    double rangeHighest = 0.0;
    double stepSize = 0.0;
    double defaultNumber = 0.0;

    constexpr explicit DefinitionRow(const char* name)
        : className(name)
    {
    }

    // The texts: caption, title, summary, description and remark.
    constexpr DefinitionRow longLabel(const char* text) const { return with(&DefinitionRow::longText, text); }
    constexpr DefinitionRow shortLabel(const char* text) const { return with(&DefinitionRow::shortText, text); }
    // Caption and title are one text.
    constexpr DefinitionRow label(const char* text) const { return longLabel(text).shortLabel(text); }
    constexpr DefinitionRow altLabel(const char* text) const { return with(&DefinitionRow::altText, text); }
    constexpr DefinitionRow infoText(const char* text) const { return with(&DefinitionRow::info, text); }
    constexpr DefinitionRow noteText(const char* text) const { return with(&DefinitionRow::note, text); }
    constexpr DefinitionRow qualifiedLabel(const char* text) const { return with(&DefinitionRow::qualifiedText, text); }
    // The texts are translated in this context instead of the class name's.
    constexpr DefinitionRow translatedIn(const char* name) const { return with(&DefinitionRow::context, name); }

    constexpr DefinitionRow untranslated() const { return with(&DefinitionRow::verbatim, true); }

    constexpr DefinitionRow flags(int word) const { return with(&DefinitionRow::flagWord, word, FlagsMember); }
    constexpr DefinitionRow version(int number) const { return with(&DefinitionRow::versionNumber, number, VersionMember); }
    constexpr DefinitionRow kind(int code) const { return with(&DefinitionRow::kindCode, code, KindMember); }
    constexpr DefinitionRow dataType(int code) const { return with(&DefinitionRow::dataTypeCode, code, DataTypeMember); }
    constexpr DefinitionRow unit(int code) const { return with(&DefinitionRow::unitCode, code, UnitMember); }
    constexpr DefinitionRow decimals(int places) const { return with(&DefinitionRow::decimalPlaces, places, DecimalsMember); }
    constexpr DefinitionRow attribute(int code) const { return with(&DefinitionRow::attributeCode, code, AttributeMember); }
    constexpr DefinitionRow displayKind(int code) const
    {
        return with(&DefinitionRow::displayKindCode, code, DisplayKindMember);
    }
    constexpr DefinitionRow editable(bool answer) const
    {
        return with(&DefinitionRow::editableAnswer, answer, EditableMember);
    }
    constexpr DefinitionRow minimum(double value) const { return with(&DefinitionRow::lowest, value, MinimumMember); }
    constexpr DefinitionRow maximum(double value) const { return with(&DefinitionRow::highest, value, MaximumMember); }
    constexpr DefinitionRow limits(double low, double high) const { return minimum(low).maximum(high); }
    constexpr DefinitionRow rangeMinimum(double value) const
    {
        return with(&DefinitionRow::rangeLowest, value, RangeMinimumMember);
    }
    constexpr DefinitionRow rangeMaximum(double value) const
    {
        return with(&DefinitionRow::rangeHighest, value, RangeMaximumMember);
    }
    constexpr DefinitionRow step(double value) const { return with(&DefinitionRow::stepSize, value, StepMember); }
    constexpr DefinitionRow defaultValue(double value) const
    {
        return with(&DefinitionRow::defaultNumber, value, DefaultMember);
    }
    constexpr DefinitionRow defaultText(const char* text) const
    {
        return with(&DefinitionRow::defaultString, text, DefaultMember);
    }

    constexpr bool overrides(DefinitionMember member) const { return (members & member) != 0; }
    constexpr const char* translationContext() const { return context ? context : className; }

private:
    template <typename Field, typename Value>
    constexpr DefinitionRow with(Field DefinitionRow::*field, Value value, quint32 member = 0) const
    {
        DefinitionRow copy = *this;
        copy.*field = value;
        copy.members |= member;
        return copy;
    }
};

// One child of an owner: its place among the owner's children (from 1), its node name,
// the row of its definition, and how it is made. Children whose class computes its
// value have no creator here: their owner supplies the computation and builds them.
struct DefinitionPlacement
{
    int place;
    const char* nodeName;
    int row;
    hmi::param::NodeCreator create;
};

// The definitions of one owner node and the children it builds from them, in place order.
struct DefinitionTable
{
    const char* owner;
    const DefinitionRow* rows;
    int rowCount;
    const DefinitionPlacement* placements;
    int placementCount;

    const DefinitionRow& row(int index) const { return rows[index]; }
    // Builds the children that have a creator, in place order, under parent.
    void createChildren(hmi::param::Param* parent) const;
};

// Every definition table of the model, for the checks that walk all rows.
const QVector<const DefinitionTable*>& definitionTables();

} // namespace hmi::model
