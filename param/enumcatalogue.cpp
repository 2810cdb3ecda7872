/*
 * Turns catalogued enumeration numbers into names and variants through one EnumRow per entry. All
 * rows are built together on the first enumRow() call and never change afterwards, so leaves can
 * hold references to them. The rows and CatalogueIndex expand the same list, which keeps each
 * index on its own row.
 */
#include "param/enumcatalogue.h"

#include <cstring>
#include <vector>

namespace hmi::param {

void registerCatalogueEnumerations()
{
#define VORLAN_ENUM_REGISTER(Name, ...) registerEnumeration<Name>();
    VORLAN_ENUMERATIONS(VORLAN_ENUM_REGISTER)
#undef VORLAN_ENUM_REGISTER
}

QString EnumRow::text(qint32 value) const
{
    if (value >= 0 && value <= count - 1 && value < names->size())
        return names->at(value);
    return QStringLiteral("%1::%2(BAD)").arg(*typeName).arg(value);
}

QVariant EnumRow::variant(qint32 value) const
{
    // The enumeration is a 32-bit integer, so its metatype copies the number as it is.
    return QVariant(metaTypeId, &value);
}

qint32 EnumRow::valueOf(const QVariant& variant)
{
    qint32 value = 0;
    // Copies the raw number without conversion, so the variant must already hold a 32-bit
    // enumeration; EnumLeafBase compares userType() first.
    std::memcpy(&value, variant.constData(), sizeof value);
    return value;
}

namespace {
template <typename E>
EnumRow makeEnumRow()
{
    EnumRow row;
    row.count = EnumInfo<E>::count;
    row.metaTypeId = registerEnumeration<E>();
    row.names = &enumNames<E>();
    row.typeName = &storedValueTypeName<E>();
    // text() and variant() read the fields set above, so this loop comes last.
    for (qint32 i = 0; i < row.count; ++i)
        row.values.append({row.text(i), row.variant(i)});
    return row;
}
} // namespace

const EnumRow& enumRow(int index)
{
    static const std::vector<EnumRow> rows = [] {
        std::vector<EnumRow> list;
#define VORLAN_ENUM_ROW(Name, ...) list.push_back(makeEnumRow<Name>());
        VORLAN_ENUMERATIONS(VORLAN_ENUM_ROW)
#undef VORLAN_ENUM_ROW
        return list;
    }();
    return rows.at(std::size_t(index));
}

} // namespace hmi::param
