#pragma once
// A parameter definition: a node class that answers its constants from one row of its
// owner's definition table. Definitions are aliases, one per row:
//
//     using Diameter = Defined<ParameterLeaf<LengthLeaf>, PartDefinitions, PartDefinitions::Diameter>;
//
// The row gives the class name (also the translation context of its texts), the texts,
// and whichever of flags, version, kind, type code, unit, decimals, attribute, limits,
// display limits, step and default the definition overrides; every other member is
// the base's. Texts are translated on every call, in the class name's context (shared
// texts in the owner's). A definition with computed members is a small subclass of its
// alias that overrides only those. Every definition also answers its display kind, its
// qualified label and its unit's text (ParameterTraits).

#include "base/unitlabels.h"
#include "model/definitions/definitionrow.h"
#include "model/definitions/parametertraits.h"
#include "param/enumleaf.h"
#include "param/leaf.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <type_traits>

namespace hmi::model {

template <typename Base, typename = void>
struct HoldsValue : std::false_type
{
};
template <typename Base>
struct HoldsValue<Base, std::void_t<typename Base::ValueType>> : std::true_type
{
};

// A row's number, or its text for a text value, as a value of type T; false when T
// takes no such constant.
template <typename T>
bool definitionValue(double number, const char* text, T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        (void)number;
        if (!text)
            return false;
        value = QString::fromUtf8(text);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        value = number != 0.0;
        return true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = T(number);
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        value = T(int(number));
        return true;
    } else {
        (void)number;
        (void)text;
        (void)value;
        return false;
    }
}

// The members of a value leaf that a row may override; over a leaf without a value, none.
// A class of its own for every definition, so that the library makes its instance once
// with the definition's (VORLAN_DEFINED_INSTANCE) and the headers declare both
// (VORLAN_DEFINED_EXTERN): a test that builds a definition then compiles none of its members.
template <typename Base, typename Table, int Index, bool = HoldsValue<Base>::value>
class DefinedValue : public Base
{
public:
    using Base::Base;
    using T = typename Base::ValueType;

    T defaultValue() const override
    {
        return pick(DefaultMember, row().defaultNumber, [this] { return Base::defaultValue(); }, row().defaultString);
    }
    T minimum() const override { return pick(MinimumMember, row().lowest, [this] { return Base::minimum(); }); }
    T maximum() const override { return pick(MaximumMember, row().highest, [this] { return Base::maximum(); }); }
    T rangeMinimum() const override
    {
        return pick(RangeMinimumMember, row().rangeLowest, [this] { return Base::rangeMinimum(); });
    }
    T rangeMaximum() const override
    {
        return pick(RangeMaximumMember, row().rangeHighest, [this] { return Base::rangeMaximum(); });
    }
    T step() const override { return pick(StepMember, row().stepSize, [this] { return Base::step(); }); }
    int unit() const override { return row().overrides(UnitMember) ? row().unitCode : Base::unit(); }
    int decimals() const override { return row().overrides(DecimalsMember) ? row().decimalPlaces : Base::decimals(); }
    int attribute() const override
    {
        return row().overrides(AttributeMember) ? row().attributeCode : Base::attribute();
    }

private:
    static const DefinitionRow& row() { return Table::rows[Index]; }
    // The base's answer is asked by qualified call: the override must not answer itself.
    template <typename Inherited>
    static T pick(DefinitionMember member, double number, Inherited inherited, const char* text = nullptr)
    {
        T value{};
        if (row().overrides(member) && definitionValue<T>(number, text, value))
            return value;
        return inherited();
    }
};

template <typename Base, typename Table, int Index>
class DefinedValue<Base, Table, Index, false> : public Base
{
public:
    using Base::Base;
};

template <typename Base, typename Table, int Index>
using DefinedBase = DefinedValue<Base, Table, Index>;

// A definition over another definition answers the traits through the inner one's base
// (an empty base of its own per row, so that nested definitions never share one).
template <typename Table, int Index>
struct InheritedParameterTraits
{
};
template <typename Base, typename Table, int Index>
using ParameterTraitsBase = std::conditional_t<std::is_base_of_v<ParameterTraits, Base>,
                                               InheritedParameterTraits<Table, Index>, ParameterTraits>;

template <typename Base, typename Table, int Index>
class Defined : public DefinedBase<Base, Table, Index>, public ParameterTraitsBase<Base, Table, Index>
{
    using Direct = DefinedBase<Base, Table, Index>;

public:
    using Direct::Direct;

    static const DefinitionRow& row() { return Table::rows[Index]; }

    // The name: the caption where the row gives one. Range checks and the tree's views
    // show it too.
    QString label() const override { return row().longText ? translated(row().longText) : Base::label(); }
    QString longLabel() const override
    {
        return row().longText ? translated(row().longText) : Base::longLabel();
    }
    // The title of lists and reports; a row without one is shown by its name.
    QString shortLabel() const override
    {
        if (row().shortText)
            return translated(row().shortText);
        return row().longText ? translated(row().longText) : Base::shortLabel();
    }
    QString altLabel() const override { return row().altText ? translated(row().altText) : Base::altLabel(); }
    QString infoText() const override { return row().info ? translated(row().info) : Base::infoText(); }
    QString noteText() const override { return row().note ? translated(row().note) : Base::noteText(); }
    hmi::param::Param::Flags flags() const override
    {
        return row().overrides(FlagsMember) ? hmi::param::Param::Flags(row().flagWord) : Base::flags();
    }
    bool isEditable() const override
    {
        return row().overrides(EditableMember) ? row().editableAnswer : Base::isEditable();
    }
    int version() const override { return row().overrides(VersionMember) ? row().versionNumber : Base::version(); }
    int kind() const override { return row().overrides(KindMember) ? row().kindCode : Base::kind(); }
    int dataType() const override
    {
        return row().overrides(DataTypeMember) ? row().dataTypeCode : Base::dataType();
    }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    // Over another definition, what the row leaves open is that definition's answer
    // (which may be computed).
    int displayKind() const override
    {
        if (row().overrides(DisplayKindMember))
            return row().displayKindCode;
        if constexpr (std::is_base_of_v<ParameterTraits, Base>)
            return Base::displayKind();
        else
            return 0;
    }
    QString qualifiedLabel() const override
    {
        if (row().qualifiedText)
            return translated(row().qualifiedText);
        if constexpr (std::is_base_of_v<ParameterTraits, Base>)
            return Base::qualifiedLabel();
        else
            return this->label();
    }
    // The text of the unit code the leaf answers (the row's, else its class's).
    QString unitText() const override
    {
        if constexpr (std::is_base_of_v<ParameterTraits, Base>) {
            if (!row().overrides(UnitMember))
                return Base::unitText();
        }
        if constexpr (std::is_base_of_v<hmi::param::Leaf, Base>) {
            const int code = this->unit();
            return code > 0 ? labelTableText(code, false) : QString();
        } else {
            return QString();
        }
    }

    static const QString& staticClassName()
    {
        static const QString name = QString::fromLatin1(row().className);
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }

private:
    // Texts shared by several definitions of one owner are marked for translation in the
    // owner's context; they are looked up there when the class's own context has none.
    static QString translated(const char* source)
    {
        if (row().verbatim)
            return QString::fromUtf8(source);
        const QString text = QCoreApplication::translate(row().translationContext(), source);
        if (text != QLatin1String(source))
            return text;
        static const QByteArray owner = [] {
            const QByteArray name(row().className);
            return name.left(name.indexOf("::"));
        }();
        return QCoreApplication::translate(owner.constData(), source);
    }
};

// The explicit instances of a definition, Defined<Base, Table, Index>: declared after its
// alias in the header, made once in the library's source of its table.
#define VORLAN_DEFINED_EXTERN(...)                                                                                     \
    extern template class hmi::model::DefinedValue<__VA_ARGS__>;                                                       \
    extern template class hmi::model::Defined<__VA_ARGS__>;
#define VORLAN_DEFINED_INSTANCE(...)                                                                                   \
    template class hmi::model::DefinedValue<__VA_ARGS__>;                                                              \
    template class hmi::model::Defined<__VA_ARGS__>;

// The creator of a definition's child: built with (parent, name), with the row's
// display side when WithHolder, and given its default through its ordinary setter.
template <typename Definition, bool WithHolder = false>
hmi::param::Param* createDefinition(hmi::param::Param* parent, const QString& name)
{
    hmi::param::ParamSysLocker locker;
    Definition* node = nullptr;
    if constexpr (WithHolder)
        node = new Definition(parent, name, typename Definition::ValueType(), true);
    else
        node = new Definition(parent, name);
    if constexpr (HoldsValue<Definition>::value)
        node->setValue(node->defaultValue());
    return node;
}

} // namespace hmi::model
