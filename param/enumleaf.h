#pragma once
// The enumerated leaves: the value-leaf template over every catalogued enumeration.
// Texts are the enumeration's value names; a variant is taken only when it holds the
// enumeration itself or an unsigned number within its values (Qt 5 would otherwise
// convert ints, doubles and strings into an enumeration where the stored formats
// expect them refused).

#include "param/enumcatalogue.h"
#include "param/valueleaf.h"

namespace hmi::param {

namespace traits {
// Reads a value name, or the "Type::n(BAD)" text of a value in range that has no name.
bool parseEnumText(const QStringList& names, const QString& typeName, int count, const QString& text, int& value);
} // namespace traits

template <typename E>
struct ValueTraits<E, std::enable_if_t<IsCataloguedEnum<E>::value>>
{
    static int variantType() { return registerEnumeration<E>(); }
    static bool equal(const E& a, const E& b) { return a == b; }
    static QVariant toVariant(const E& value)
    {
        variantType();
        return QVariant::fromValue(value);
    }
    static QString toText(const E& value) { return enumToString(value); }
    // No conversion into an enumeration: another type reads as the first value.
    static E fromVariant(const QVariant& variant)
    {
        return variant.userType() == variantType() ? variant.value<E>() : E(0);
    }
    static bool takeVariant(const QVariant& variant, E& value)
    {
        if (variant.userType() == variantType()) {
            value = variant.value<E>();
            return true;
        }
        if (variant.userType() == QMetaType::UInt && variant.toUInt() <= uint(EnumInfo<E>::count - 1)) {
            value = E(variant.toUInt());
            return true;
        }
        return false;
    }
    static bool parse(const QString& text, E& value)
    {
        int read = 0;
        if (!traits::parseEnumText(enumNames<E>(), storedValueTypeName<E>(), EnumInfo<E>::count, text, read))
            return false;
        value = E(read);
        return true;
    }
    static bool isDiscrete() { return true; }
    static QList<QPair<QString, QVariant>> namedValues()
    {
        QList<QPair<QString, QVariant>> list;
        for (int i = 0; i < EnumInfo<E>::count; ++i)
            list.append({enumToString(E(i)), toVariant(E(i))});
        return list;
    }
    static E lowest() { return E(0); }
    static E highest() { return E(EnumInfo<E>::count - 1); }
    // Only a maximum of the first value would stand for "no limit" in messages.
    static E noLimitMaximum() { return E(0); }
    static E defaultStep() { return E(1); }
    static int defaultDecimals() { return 0; }
    static bool within(const E& value, const E& minimum, const E& maximum, int)
    {
        return int(minimum) <= int(value) && int(value) <= int(maximum);
    }
    static E round(const E& value, int) { return value; }
};

#define VORLAN_EXTERN_ENUM_LEAF(Name, ...) extern template class ValueLeaf<Name>;
VORLAN_ENUMERATIONS(VORLAN_EXTERN_ENUM_LEAF)
#undef VORLAN_EXTERN_ENUM_LEAF

} // namespace hmi::param
